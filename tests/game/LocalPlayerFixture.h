#pragma once

// A test fixture for the parts that act on the local player: the one Game of
// the test program with a fresh local player in its world, and everything the
// tests change (the level, the queued actions, the speech bubble, the control
// flag, the posted events, the polled input state) put back afterwards.
#include "game/Game.h"
#include "game/Player.h"
#include "game/TextBox.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class LocalPlayerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = Game::getInstance();
        ASSERT_NE(game, nullptr);
        folder = std::filesystem::temp_directory_path() /
                 ("brenmoor-ui-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        emptyMap = (folder / "empty.map").string();
        std::ofstream(emptyMap, std::ios::binary) << " 0 \r\n 640  480 \r\n 0  0  0 \r\n 0 \r\n";
        ASSERT_TRUE(game->loadMap(emptyMap.c_str()));
        // The view at the world's top-left corner, however far an earlier
        // test scrolled it.
        game->getCamera().follow(0, 0);
        player = addPlayer(100, 100);
        game->setPlayer(player);
        resetInput();
    }

    void TearDown() override
    {
        TextBox& textBox = game->getTextBox();
        while (textBox.isActive())
            textBox.update();
        game->unlockControl();
        game->getScriptHost().clearEvents();
        resetInput();
        game->loadMap(emptyMap.c_str());
        std::filesystem::remove_all(folder);
    }

    // A standing 20 x 40 player at (x, y) in the world; no role pictures.
    Brenmoor::Player* addPlayer(int x, int y)
    {
        auto* added = new Brenmoor::Player("Tester", "no-such-role");
        added->setWidth(20);
        added->setHeight(40);
        added->setX(x);
        added->setY(y);
        added->show();
        game->addPlayer(added);
        return added;
    }

    static void resetInput()
    {
        for (int i = 0; i < KEY_MAX; ++i)
            key[i] = 0;
        mouse_b = 0;
    }

    Game* game = nullptr;
    Brenmoor::Player* player = nullptr;
    std::filesystem::path folder;
    std::string emptyMap;
};
