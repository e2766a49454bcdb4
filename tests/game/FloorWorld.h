#pragma once

// A test fixture for the player and computer player tests: the shared game
// with an empty 1000 x 600 grid and no posted events, a floor 400 pixels wide
// whose top is at y 100, and in a throw-away working folder the pictures of
// the role "tester": a sheet of four 20 x 40 walking images (walkSheet) and a
// 10 x 4 weapon picture. Each test writes the role's description file itself.
#include "PlayerTestSupport.h"
#include "game/CollisionGrid.h"
#include "game/Game.h"
#include "game/Object.h"
#include "game/ObjectList.h"

#include <gtest/gtest.h>

#include <string>

class FloorWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = Game::getInstance();
        list().clear();
        game->getCollisionGrid().init(1000, 600);
        game->getScriptHost().clearEvents();
        walkSheet = folder.sheet("tester", "walk.bmp", 4, 20, 40);
        folder.sheet("tester", "recording.bmp", 1, 10, 4);
        floor = place(new Brenmoor::Object, 0, 100, 400, 20);
    }

    void TearDown() override
    {
        game->setPlayer(nullptr);
        list().clear();
        game->getCollisionGrid().init(0, 0);
        game->getScriptHost().clearEvents();
    }

    ObjectList& list() { return game->getObjectList(); }

    // A blocking object spanning (x, y) to (x + width, y + height), in the
    // world.
    Brenmoor::Object* place(Brenmoor::Object* object, int x, int y, int width, int height)
    {
        object->setX(x);
        object->setY(y);
        object->setWidth(width);
        object->setHeight(height);
        object->setBlocking(true);
        list().add(object);
        return object;
    }

    // One frame of the world without drawing: update, removal and admission.
    void frame()
    {
        list().update();
        list().removeDead();
    }

    RoleFolder folder;
    Game* game = nullptr;
    std::string walkSheet;
    Brenmoor::Object* floor = nullptr;
};
