#include "game/AIPlayer.h"

#include "FloorWorld.h"
#include "game/Camera.h"
#include "game/CollisionGrid.h"
#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/Pistol.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;
using Brenmoor::AIPlayer;
using Brenmoor::Object;
using Brenmoor::Player;

namespace {

// The floor world with a computer player standing on the floor at x 100 with
// a recording weapon in hand, and the local player standing at x 500 (off the
// floor's end, held up by hand) in a view of 800 x 600. Every body is 20 x 40.
class ComputerPlayerTest : public FloorWorld {
protected:
    void SetUp() override
    {
        FloorWorld::SetUp();
        Camera& camera = game->getCamera();
        camera.setViewWidth(800);
        camera.setViewHeight(600);
        camera.setWorldSize(1000, 600);
        camera.follow(0, 0);
        folder.config("tester", "1\n0 0 1 " + walkSheet + " " + RoleFolder::strip(4, 20, 40) + "\n");

        ai = new AIPlayer("Bot", "tester");
        ai->setColor(makecol(200, 0, 0));
        standOn(ai, 100, floor);
        weapon = new RecordingWeapon(ai);
        ai->setWeapon(1, weapon);
        ai->setWeaponIndex(1);
        list().add(ai);

        local = new Player("Hero", "tester");
        local->setColor(makecol(0, 0, 200));
        shelf = place(new Object, 480, 100, 60, 20);
        standOn(local, 500, shelf);
        list().add(local);
        game->setPlayer(local);
    }

    void TearDown() override
    {
        FloorWorld::TearDown();
        game->getCamera().setViewWidth(0);
        game->getCamera().setViewHeight(0);
        game->getCamera().setWorldSize(640, 480);
        game->getCamera().follow(0, 0);
    }

    // Puts the body on the ground as a landing leaves it: lowest row on the
    // ground's top row.
    static void standOn(Player* player, int x, Object* ground)
    {
        player->setX(x);
        player->setY(ground->getY() - player->getHeight() + 1);
        player->setFalling(false);
        player->setGround(ground);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    // A seed after which the C library's draws satisfy the test; the draws
    // are the decision's, in the order the decision takes them.
    static unsigned seedWhere(const std::function<bool()>& draws)
    {
        for (unsigned seed = 1; seed < 100000; ++seed) {
            srand(seed);
            if (draws())
                return seed;
        }
        ADD_FAILURE() << "no seed found";
        return 1;
    }

    // Runs the 49 updates before the first decision, then the deciding
    // frame with the draws of the seed.
    void decideWith(unsigned seed)
    {
        frames(49);
        ASSERT_EQ(ai->getThinkTimer(), 1);
        srand(seed);
        frames(1);
        ASSERT_EQ(ai->getThinkTimer(), 20);
    }

    Object* shelf = nullptr;
    AIPlayer* ai = nullptr;
    RecordingWeapon* weapon = nullptr;
    Player* local = nullptr;
};

TEST_F(ComputerPlayerTest, DecidesOnTheFiftiethUpdateThenEveryTwentieth)
{
    EXPECT_EQ(ai->getThinkTimer(), 50);
    std::vector<int> decided;
    for (int update = 1; update <= 110; ++update) {
        int before = ai->getThinkTimer();
        frames(1);
        if (ai->getThinkTimer() > before)
            decided.push_back(update);
    }
    EXPECT_EQ(decided, (std::vector<int>{50, 70, 90, 110}));
}

TEST_F(ComputerPlayerTest, WithoutALivingLocalPlayerTheTimerRunsOnBelowZero)
{
    game->setPlayer(nullptr);
    frames(60);
    EXPECT_EQ(ai->getThinkTimer(), -10);
    game->setPlayer(local);
    local->kill();
    frames(5);
    EXPECT_EQ(ai->getThinkTimer(), -15);
    // The next decision comes with the first update that finds one alive.
    local->setHealth(100);
    frames(1);
    EXPECT_EQ(ai->getThinkTimer(), 20);

    // A dead computer player goes on deciding.
    ai->kill();
    frames(20);
    EXPECT_EQ(ai->getThinkTimer(), 20);
}

TEST_F(ComputerPlayerTest, ScriptedPlayerStopsItsTimerAndResumesWhereItStood)
{
    frames(10);
    ai->setScripted(true);
    EXPECT_TRUE(ai->isScripted());
    frames(100);
    EXPECT_EQ(ai->getThinkTimer(), 40);
    ai->setScripted(false);
    frames(40);
    EXPECT_EQ(ai->getThinkTimer(), 20);
}

TEST_F(ComputerPlayerTest, ShootsOnSightNearTheLocalPlayersCentreForOneUpdate)
{
    int offsetY = 0;
    int offsetX = 0;
    unsigned seed = seedWhere([&] {
        if (rand() % 7 > 3)
            return false;
        offsetY = rand() % 120 - 60;
        offsetX = rand() % 120 - 60;
        // Far enough off the centre to tell the axes apart.
        return offsetX != offsetY && offsetX != 0 && offsetY != 0;
    });
    decideWith(seed);
    EXPECT_EQ(weapon->shots, 1);
    EXPECT_EQ(weapon->lastTargetX, local->getCenterX() + offsetX);
    EXPECT_EQ(weapon->lastTargetY, local->getCenterY() + offsetY);
    EXPECT_FALSE(ai->isFiring());
    frames(19);
    EXPECT_EQ(weapon->shots, 1);
}

TEST_F(ComputerPlayerTest, HoldsFireWhenOffScreenOrWithoutASightOfTheLocalPlayer)
{
    unsigned seed = seedWhere([] { return rand() % 7 <= 3; });
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"its centre outside the view",
         [&] {
             game->getCamera().setViewWidth(300);
             game->getCamera().follow(600, 300);
             ASSERT_FALSE(game->getCamera().isInView(ai->getCenterX(), ai->getCenterY()));
             ASSERT_TRUE(game->getCamera().isInView(local->getCenterX(), local->getCenterY()));
         }},
        {"a wall between", [&] { place(new Object, 300, 0, 20, 100); }},
        // The line starts at the top-left corner: a ledge just above the
        // line between the centres still blocks it.
        {"a ledge across the line from its corner", [&] { place(new Object, 250, 66, 40, 6); }},
        // Its line of sight passes pixels of its own colour, the local
        // player's body with them.
        {"the local player's colour", [&] { ai->setColor(local->getColor()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setUp();
        decideWith(seed);
        EXPECT_EQ(weapon->shots, 0);
    }
    // Without any of these, the same draws shoot.
    TearDown();
    SetUp();
    decideWith(seed);
    EXPECT_EQ(weapon->shots, 1);
}

TEST_F(ComputerPlayerTest, WandersTowardAnEndOfTheWorldOnlyFromTheGround)
{
    for (int side : {1, 0}) {
        SCOPED_TRACE(side);
        TearDown();
        SetUp();
        unsigned seed = seedWhere([side] { return rand() % 7 == 4 && (rand() & 1) == side; });
        decideWith(seed);
        ASSERT_TRUE(ai->hasMoveOrder());
        EXPECT_EQ(ai->getMoveOrder().mode, 1);
        EXPECT_EQ(ai->getMoveOrder().targetX, side ? 1000 : -1000);
        EXPECT_EQ(ai->getX(), side ? 103 : 97);
    }

    TearDown();
    SetUp();
    // High in the air, where it is still falling when it decides.
    game->getCollisionGrid().removeObject(ai);
    ai->setY(-300);
    ai->setFalling(true);
    game->getCollisionGrid().addObject(ai);
    unsigned seed = seedWhere([] { return rand() % 7 == 4; });
    decideWith(seed);
    EXPECT_FALSE(ai->hasMoveOrder());
}

TEST_F(ComputerPlayerTest, EdgeGuardStopsAWalkABodyWidthBeforeEitherEdge)
{
    // No local player: no decisions, but the guard still watches the
    // script's order.
    game->setPlayer(nullptr);
    ai->setMoveOrder({1, 1000, 0});
    for (int i = 0; i < 200 && ai->hasMoveOrder(); ++i)
        frames(1);
    EXPECT_FALSE(ai->hasMoveOrder());
    // Stopped within one body width of the floor's right end, still on it.
    EXPECT_GT(ai->getX() + 2 * ai->getWidth(), 400);
    EXPECT_LE(ai->getX() + ai->getWidth(), 400);
    EXPECT_FLOAT_EQ(ai->getVelocity().x, 0.0f);
    EXPECT_FALSE(ai->isAnimating());
    EXPECT_EQ(ai->getGround(), floor);

    // Near the left edge even a walk to the right ends in the guard's first
    // update.
    game->getCollisionGrid().removeObject(ai);
    standOn(ai, 15, floor);
    game->getCollisionGrid().addObject(ai);
    ai->setMoveOrder({1, 300, 0});
    frames(1);
    EXPECT_FALSE(ai->hasMoveOrder());
    EXPECT_FLOAT_EQ(ai->getVelocity().x, 0.0f);
    EXPECT_EQ(ai->getX(), 15);
}

TEST_F(ComputerPlayerTest, ScriptedPlayerWalksPastTheEdge)
{
    game->setPlayer(nullptr);
    ai->setScripted(true);
    ai->setMoveOrder({1, 450, 0});
    for (int i = 0; i < 200 && ai->hasMoveOrder(); ++i)
        frames(1);
    EXPECT_FALSE(ai->hasMoveOrder());
    EXPECT_GT(ai->getX(), 400);
}

TEST_F(ComputerPlayerTest, WalkingTurnsTheWeaponTheWayItGoes)
{
    ai->setScripted(true);
    ai->setMoveLeft(true);
    frames(1);
    EXPECT_EQ(weapon->getAngle(), 128);
    ai->setMoveRight(true);
    frames(1);
    EXPECT_EQ(weapon->getAngle(), 0);
}

TEST_F(ComputerPlayerTest, WithARealPistolItKeepsShootingAStillLocalPlayerUntilTheKill)
{
    // The local player stands still on the floor 150 pixels away. Every hit
    // spills drops on its outline, where the next line of sight meets it;
    // the drops fall away and the computer player must still see it.
    folder.sheet("tester", "pistol.bmp", 1, 10, 4);
    auto* pistol = new Brenmoor::Pistol(ai);
    ai->setWeapon(1, pistol);
    ai->setWeaponIndex(1);
    pistol->addAmmo(1000);
    game->getCollisionGrid().removeObject(local);
    standOn(local, 250, floor);
    game->getCollisionGrid().addObject(local);
    local->setHealth(40);
    srand(7);

    // Failures inside a capture of standard output would be swallowed: the
    // outcome is noted and checked afterwards.
    CaptureStdout(); // the sounds are missing here
    int hits = 0;
    int health = local->getHealth();
    int frame = 0;
    for (; frame < 30000 && local->isAlive(); ++frame) {
        frames(1);
        if (local->getHealth() < health)
            ++hits;
        health = local->getHealth();
    }
    GetCapturedStdout();
    EXPECT_FALSE(local->isAlive()) << "after " << hits << " hits in " << frame << " frames";
    EXPECT_GE(hits, 2);
    EXPECT_EQ(ai->getKills(), 1);
    const auto& posted = game->getScriptHost().getEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front()->name, "OnKill");
    EXPECT_EQ(posted.front()->args[0], local->getId());
}

} // namespace
