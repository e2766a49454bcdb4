// What the player, weapon, order, speech and pick-up builtins do to a game
// without a graphics mode, read back once the script has ended. No frame
// runs, so nothing moves, falls or fires on its own.
#include "game/AIPlayer.h"
#include "game/Game.h"
#include "game/ObjectList.h"
#include "game/Player.h"
#include "game/PresentBox.h"
#include "game/TextBox.h"
#include "game/Weapon.h"
#include "scripthost/ScriptMutex.h"
#include "HeadlessGameTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using PlayerBuiltinsTest = HeadlessGameTest;

namespace {

// Gives null when the object is not a T, and when the lookup itself gives null, since dynamic_cast
// passes null through. The tests therefore assert the result before they use it.
template <class T>
T* objectAs(Game& game, int id)
{
    return dynamic_cast<T*>(game.getObjectList().findById(id));
}

// The script prints the ids it made as "name=id" lines; this reads one.
int printedId(const std::string& out, const std::string& name)
{
    // Takes the first match anywhere in the output, not just at a line start, so no earlier text
    // may end in the same name and "=". In "p=7\nbox=9\n" the name "box" is found at 4, and the
    // number is read from 4 + 3 + 1 = 8, giving 9.
    const std::size_t at = out.find(name + "=");
    // A name that was not printed gives -1. stoi stops at the line end after the digits, and
    // throws if no number follows the "=".
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + name.size() + 1));
}

} // namespace

TEST_F(PlayerBuiltinsTest, AddPlayerMakesAHumanTheLocalPlayerAndAComputerPlayerNot)
{
    Game game;
    // In a raw string the \n stays a backslash and an n, so it is the script's own string literal
    // that turns it into a line end.
    const std::string out = runScript(game, R"(
FUNCTION Main
    a = addPlayer(0, 111, "soldier", "First", 100, 200)
    c = addPlayer(1, 222, "raider", "Bot", 300, 400)
    b = addPlayer(0, 333, "soldier", "Second", 10, 20)
    print "a=", a, "\nb=", b, "\nc=", c, "\n"
    endgame
END FUNCTION
)");
    auto* first = objectAs<Brenmoor::Player>(game, printedId(out, "a"));
    auto* second = objectAs<Brenmoor::Player>(game, printedId(out, "b"));
    auto* bot = objectAs<Brenmoor::AIPlayer>(game, printedId(out, "c"));
    ASSERT_TRUE(first && second && bot) << out;
    // The lookup as Player would accept an AIPlayer as well, so this is what shows that type 0
    // makes no computer player.
    EXPECT_EQ(dynamic_cast<Brenmoor::AIPlayer*>(first), nullptr);
    // The later human takes over the controls; the first stays in the world.
    EXPECT_EQ(game.getPlayer(), second);
    ASSERT_EQ(game.getPlayers().size(), 3u);
    // The script adds the bot between the two humans, so index 1 also shows that the list keeps
    // the order of the calls.
    EXPECT_EQ(game.getPlayers()[1], bot);
    EXPECT_EQ(game.findPlayer(bot->getPlayerId()), bot);
    EXPECT_EQ(bot->getX(), 300);
    EXPECT_EQ(bot->getY(), 400);
    EXPECT_EQ(bot->getColor(), 222);
    EXPECT_EQ(bot->getRoleName(), "raider");
    EXPECT_FALSE(bot->isVisible()) << "shown only by showObject";
}

TEST_F(PlayerBuiltinsTest, WeaponsAreMadeOncePerKindAndCollectTheirRounds)
{
    Game game;
    // Kind 2 is added twice and must end as one weapon holding 60 + 30 = 90 rounds. Kinds 4 and 0
    // are added as well, to show what such calls leave behind.
    const std::string out = runScript(game, R"(
FUNCTION Main
    p = addPlayer(0, 111, "soldier", "P", 0, 0)
    addPlayerWeapon p, 2, 60
    addPlayerWeapon p, 2, 30
    addPlayerWeapon p, 3, 2
    addPlayerWeapon p, 4, 10
    addPlayerWeapon p, 0, 10
    switchWeapon p, 2
    switchWeapon p, 4
    switchWeapon p, -1
    print "p=", p, "\n"
    endgame
END FUNCTION
)");
    auto* player = objectAs<Brenmoor::Player>(game, printedId(out, "p"));
    ASSERT_NE(player, nullptr) << out;
    EXPECT_EQ(player->getWeapon(1), nullptr);
    ASSERT_NE(player->getWeapon(2), nullptr);
    EXPECT_EQ(player->getWeapon(2)->getTotalAmmo(), 90);
    EXPECT_EQ(player->getWeapon(2)->getClip(), 0) << "rounds go to the reserve";
    ASSERT_NE(player->getWeapon(3), nullptr);
    EXPECT_EQ(player->getWeapon(3)->getTotalAmmo(), 2);
    EXPECT_EQ(player->getWeapon(0), nullptr);
    // The script switches to 2, then 4, then -1. An index of 2 means that the last two calls
    // changed nothing.
    EXPECT_EQ(player->getWeaponIndex(), 2);
    EXPECT_EQ(player->getCurrentWeapon(), player->getWeapon(2));
}

TEST_F(PlayerBuiltinsTest, OrdersReachThePlayerWithTheirArgumentsInPlace)
{
    Game game;
    // The coordinates in each order differ, so swapped arguments show up. Read x first, the aim
    // would go to x 100, y 400, mostly up or down from the player, and the angle would not be 0.
    // playerDoMove does take x first.
    const std::string out = runScript(game, R"(
FUNCTION Main
    p = addPlayer(0, 111, "soldier", "P", 100, 100)
    c = addPlayer(1, 222, "raider", "C", 500, 100)
    addPlayerWeapon p, 1, 10
    switchWeapon p, 1
    ' y first: the world point x 400, y 100 lies to the right.
    playerDoAim p, 100, 400
    playerDoMove c, 250, 77
    setPlayerAIMode c, 1
    setPlayerAIMode p, 1
    setPlayerHealth p, 42
    playerDoMove p, 900, 0
    playerDoStop p
    print "p=", p, "\nc=", c, "\n"
    print "x ", playerX(p), " y ", playerY(c), "\n"
    endgame
END FUNCTION
)");
    auto* player = objectAs<Brenmoor::Player>(game, printedId(out, "p"));
    auto* bot = objectAs<Brenmoor::AIPlayer>(game, printedId(out, "c"));
    ASSERT_TRUE(player && bot) << out;
    EXPECT_EQ(player->getCurrentWeapon()->getAngle(), 0) << "aimed straight right";
    EXPECT_TRUE(bot->hasMoveOrder());
    EXPECT_EQ(bot->getMoveOrder().mode, 1);
    EXPECT_EQ(bot->getMoveOrder().targetX, 250);
    EXPECT_EQ(bot->getMoveOrder().targetY, 77);
    EXPECT_TRUE(bot->isScripted());
    // The script sets this after calling setPlayerAIMode on p, who is no AIPlayer, so 42 also
    // shows that the script ran on past that call.
    EXPECT_EQ(player->getHealth(), 42);
    // The script gives p a move order just before the stop, so there is an order to end.
    EXPECT_FALSE(player->hasMoveOrder()) << "playerDoStop ends the order";
    // playerX and playerY give the centre, not the corner passed to addPlayer. With no frame
    // moving anyone, the positions read here are still those the script printed.
    EXPECT_NE(out.find("x " + std::to_string(player->getCenterX()) + " y " + std::to_string(bot->getCenterY())),
              std::string::npos)
        << out;
}

TEST_F(PlayerBuiltinsTest, DieKillsWithoutAnEventAndIdsOfOtherObjectsAreIgnored)
{
    Game game;
    const std::string out = runScript(game, R"(
FUNCTION Main
    p = addPlayer(0, 111, "soldier", "P", 0, 0)
    box = addHiddenPresent(100, 200, 50, 80)
    die p
    die box
    setPlayerHealth box, 5
    playerDoMove box, 10, 10
    print "p=", p, "\nbox=", box, "\n"
    print isNull(playerX(box)), isNull(playerY(box)), isNull(playerX(99999)), "\n"
    endgame
END FUNCTION
)");
    EXPECT_NE(out.find("add hidden present 100, 200, 50, 80\n"), std::string::npos) << out;
    // Three isNull results of 1 printed without a separator: the box's x, the box's y, and the x
    // of an id that names nothing.
    EXPECT_NE(out.find("111\n"), std::string::npos) << "playerX of a box is undefined: " << out;
    auto* player = objectAs<Brenmoor::Player>(game, printedId(out, "p"));
    auto* box = objectAs<Brenmoor::PresentBox>(game, printedId(out, "box"));
    ASSERT_TRUE(player && box) << out;
    EXPECT_FALSE(player->isAlive());
    EXPECT_EQ(player->getState(), 6);
    EXPECT_FALSE(box->isDead());
    EXPECT_EQ(box->getWidth(), 50);
    EXPECT_EQ(box->getHeight(), 80);
    // The box counts as visible although the script never calls showObject, unlike a player fresh
    // from addPlayer.
    EXPECT_TRUE(box->isVisible());
    // The event queue is shared with the script thread, hence the lock. The check inside is an
    // EXPECT because a failing ASSERT would leave the function with the mutex still held.
    lockScriptMutex();
    EXPECT_TRUE(game.getScriptHost().getEvents().empty()) << "die posts no OnKill";
    unlockScriptMutex();
}

TEST_F(PlayerBuiltinsTest, TheDeadNeitherFireNorAimOnOrdersUntilTheirHealthComesBack)
{
    // Armed with an empty clip and rounds in reserve, a fire order that
    // reaches the weapon starts a reload: no frame runs here to end it.
    Game game;
    // Both players get the same weapon, rounds and orders, and both die; only "back" has its
    // health restored before the orders. Any difference below comes from that one call.
    const std::string out = runScript(game, R"(
FUNCTION Main
    dead = addPlayer(1, 222, "raider", "Dead", 500, 100)
    back = addPlayer(1, 333, "raider", "Back", 700, 100)
    addPlayerWeapon dead, 1, 40
    switchWeapon dead, 1
    addPlayerWeapon back, 1, 40
    switchWeapon back, 1
    die dead
    die back
    setPlayerHealth back, 50
    playerDoFire dead, 100, 100
    playerDoAim dead, 100, 100
    playerDoFire back, 100, 100
    playerDoAim back, 100, 100
    print "dead=", dead, "\nback=", back, "\n"
    endgame
END FUNCTION
)");
    auto* dead = objectAs<Brenmoor::Player>(game, printedId(out, "dead"));
    auto* back = objectAs<Brenmoor::Player>(game, printedId(out, "back"));
    ASSERT_TRUE(dead && back) << out;
    EXPECT_FALSE(dead->getCurrentWeapon()->isReloading()) << "the fire order reached the weapon";
    // The target lies to the left of this player too, so an aim that got through would have left
    // 128 here, as it does for "back".
    EXPECT_EQ(dead->getCurrentWeapon()->getAngle(), 0);
    EXPECT_TRUE(back->isAlive());
    // This is the counterpart to the check on "dead": the same order does start a reload on a
    // living player, so its absence there means the order was refused.
    EXPECT_TRUE(back->getCurrentWeapon()->isReloading());
    EXPECT_EQ(back->getCurrentWeapon()->getAngle(), 128) << "aimed to the left";
}

TEST_F(PlayerBuiltinsTest, AddPresentWithAMissingPictureStillAddsTheBox)
{
    Game game;
    const std::string out = runScript(game, R"(
FUNCTION Main
    box = addPresent("no-such-picture", 30, 40)
    print "box=", box, "\n"
    endgame
END FUNCTION
)");
    auto* box = objectAs<Brenmoor::PresentBox>(game, printedId(out, "box"));
    ASSERT_NE(box, nullptr) << out;
    EXPECT_EQ(box->getX(), 30);
    EXPECT_EQ(box->getY(), 40);
    // The script passes no size, and without the picture the width is 0; the box still gets its id
    // and its place.
    EXPECT_EQ(box->getWidth(), 0);
    EXPECT_TRUE(box->isVisible());
}

TEST_F(PlayerBuiltinsTest, SayFillsTheBubbleAboveThePlayerAndWaitsUntilTheGameStops)
{
    // No frame runs here, so the bubble never closes by itself: say returns
    // only once the game stops.
    Game game;
    // A view wide enough that the bubble opens to the right of its anchor.
    game.getCamera().setViewWidth(800);
    game.getCamera().setViewHeight(600);
    // The first say names nobody and must return at once. If it waited, p would not be added while
    // the game runs, and the two-line bubble checked below would not appear.
    writeScript(R"(
FUNCTION Main
    say 99999, "nobody"
    p = addPlayer(0, 111, "soldier", "P", 100, 300)
    print "p=", p, "\n"
    say p, "one\ntwo"
    print "said\n"
END FUNCTION
)");
    bool shown = false;
    std::size_t lines = 0;
    int boxX = 0;
    int boxBottom = 0;
    // These start values differ from those of boxX and boxBottom, so if no player is found the
    // position checks fail instead of comparing 0 with 0.
    int centerX = -1;
    int top = -1;
    const std::string out = runUntilQuit(game, [&] {
        bool active = false;
        // Polls for up to 500 * 5 ms = 2.5 s. The sleep stands outside the lock so that the script
        // thread can take it and open the bubble.
        for (int i = 0; i < 500 && !active; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lockScriptMutex();
            active = game.getTextBox().isActive();
            unlockScriptMutex();
        }
        // Read under the lock, checked once the console is back.
        lockScriptMutex();
        // A reference to the live bubble, so what the checks need is copied out before the unlock;
        // the game is stopped before they run.
        const TextBox& box = game.getTextBox();
        shown = box.isActive();
        lines = box.getLines().size();
        boxX = box.getX();
        boxBottom = box.getY() + box.getHeight();
        if (Brenmoor::Player* player = game.getPlayer()) {
            centerX = player->getCenterX();
            top = player->getY();
        }
        unlockScriptMutex();
    }).out;

    EXPECT_TRUE(shown) << out;
    EXPECT_EQ(lines, 2u);
    // The tail points at the middle of the player's top edge.
    EXPECT_EQ(boxX, centerX);
    // Y grows downwards, so the bubble's y plus its height is its lower edge, which must meet the
    // player's top.
    EXPECT_EQ(boxBottom, top);
    // Printed right after say, so it shows that the wait ended and the script went on.
    EXPECT_NE(out.find("said\n"), std::string::npos) << out;
}
