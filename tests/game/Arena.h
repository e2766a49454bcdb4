#pragma once

// A small fixture world for the weapon tests: the shared game with an empty
// 1000 x 600 map, players and walls placed by hand, and frames run the way
// the frame loop runs them.
#include "game/CollisionGrid.h"
#include "game/Crosshair.h"
#include "game/FrontSight.h"
#include "game/Game.h"
#include "game/Object.h"
#include "game/ObjectList.h"
#include "game/Player.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

class Arena : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.loadMap(BRENMOOR_TEST_DATA "/maps/empty.map"));
        buffer = create_bitmap(1000, 600);
        clear_to_color(buffer, makecol(0, 0, 0));
    }
    void TearDown() override
    {
        destroy_bitmap(buffer);
        // Leave the shared game with an empty world, no players and no grid,
        // and its aiming cross settled from whatever recoil a shot gave it.
        game.loadMap(BRENMOOR_TEST_DATA "/maps/empty.map");
        game.getCollisionGrid().init(0, 0);
        Brenmoor::FrontSight* sight = game.getCrosshair().getSight();
        for (int previous = -1; sight->getSpread() != previous;) {
            previous = sight->getSpread();
            sight->update();
        }
    }

    // A player of the given colour whose body spans (x, y) to (x + w, y + h).
    // Its role has no pictures: the size is set by hand.
    Brenmoor::Player* addPlayer(int x, int y, int w, int h, int color)
    {
        auto* player = new Brenmoor::Player("tester", "no-such-role");
        player->setX(x);
        player->setY(y);
        player->setWidth(w);
        player->setHeight(h);
        player->setColor(color);
        player->show();
        game.addPlayer(player);
        return player;
    }

    Brenmoor::Object* addWall(int x, int y, int w, int h)
    {
        auto* wall = new Brenmoor::Object;
        wall->setX(x);
        wall->setY(y);
        wall->setWidth(w);
        wall->setHeight(h);
        wall->setBlocking(true);
        wall->show();
        list().add(wall);
        return wall;
    }

    // One frame of the world: update, draw, removal and admission.
    void frame()
    {
        list().update();
        list().draw(buffer, 0, 0);
        list().removeDead();
    }

    // The object most recently constructed, when it went into the list.
    template <class T>
    T* newest()
    {
        return dynamic_cast<T*>(list().findById(Brenmoor::Object::nextId - 1));
    }

    ObjectList& list() { return game.getObjectList(); }
    CollisionGrid& grid() { return game.getCollisionGrid(); }

    Game& game = *Game::getInstance();
    BITMAP* buffer = nullptr;
    const int red = makecol(200, 0, 0);
    const int blue = makecol(0, 0, 200);
};
