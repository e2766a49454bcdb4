/*
 * Drives the shared Game through its public calls and checks the control lock, map loading and
 * what a pass of updateAndDraw paints and reports. The level tests write small map files and one
 * crate picture into a temporary folder, load them with loadMap and read pixels back from an 800 x
 * 600 memory bitmap. The Game instance outlives each test, so a test has to undo what it changes:
 * it unlocks the controls and moves the cross back, and the fixture's teardown loads an empty
 * level.
 */
#include "game/Action.h"
#include "game/Game.h"
#include "game/Player.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A level folder of its own, made current for the test: maps load their
// pictures from "image/object/" relative to the working directory.
class GameLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        // The process id in the name keeps two test programs running at the same time out of each
        // other's folder.
        folder = fs::temp_directory_path() / ("brenmoor-game-test-" + std::to_string(getpid()));
        fs::create_directories(folder / "image" / "object");
        // Has to come before save_bmp and before any map is loaded, since both use paths relative
        // to the working directory.
        fs::current_path(folder);

        // The crate is 40 x 30, the size that the map records below give for it, in a green that
        // no map uses as its background.
        BITMAP* crate = create_bitmap(40, 30);
        clear_to_color(crate, makecol(0, 200, 0));
        save_bmp("image/object/crate.bmp", crate, nullptr);
        destroy_bitmap(crate);

        game = Game::getInstance();
        ASSERT_NE(game, nullptr);
        frame = create_bitmap(800, 600);
    }

    // The order matters: the empty map is written and loaded while the level folder is still
    // current, and the working directory is put back before that folder is deleted.
    void TearDown() override
    {
        destroy_bitmap(frame);
        // Leave an empty level behind for the other tests.
        write("empty.map", " 0 \r\n 640  480 \r\n 0  0  0 \r\n 0 \r\n");
        game->loadMap("empty.map");
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    static void write(const char* name, const std::string& text)
    {
        // Binary mode keeps each \r\n exactly as given on every platform. The stream is a
        // temporary that closes at the end of the statement, so the file is complete before
        // loadMap reads it.
        std::ofstream(name, std::ios::binary) << text;
    }

    // Draws one pass into the frame and returns the colour at (x, y).
    int colorAt(int x, int y)
    {
        // A whole frame runs for each call, so reading a colour also moves the game on by one
        // frame.
        game->updateAndDraw(frame);
        return getpixel(frame, x, y);
    }

    static void expectColor(int pixel, int red, int green, int blue)
    {
        // Comparing channel by channel lets a failure tell which part of the colour is off.
        EXPECT_EQ(getr(pixel), red);
        EXPECT_EQ(getg(pixel), green);
        EXPECT_EQ(getb(pixel), blue);
    }

    // A 1600 x 800 level on a dark blue background: a blocking crate, a
    // decoration crate and a record of a type the game skips.
    const std::string goodMap = " 0 \r\n 1600  800 \r\n 10  20  90 \r\n 3 \r\n"
                                "crate.bmp\r\n 1  0  100  200  0  0  40  30 \r\n"
                                "crate.bmp\r\n 0  1  300  100  0  0  40  30 \r\n"
                                "crate.bmp\r\n 2  2  500  100  0  0  40  30 \r\n"
                                "Gridsmith for Brenmoor 1.0\r\n";

    // The working directory from before the test, restored in TearDown.
    fs::path previous;
    fs::path folder;
    Game* game = nullptr;
    // Owned by the fixture and reused for all passes of a test.
    BITMAP* frame = nullptr;
};

} // namespace

TEST(Game, ControlStartsEnabledAndFollowsLockAndUnlock)
{
    Game* game = Game::getInstance();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->isControlEnabled());
    game->lockControl();
    EXPECT_FALSE(game->isControlEnabled());
    // Besides being checked, this leaves the shared game unlocked for the tests that follow.
    game->unlockControl();
    EXPECT_TRUE(game->isControlEnabled());
}

TEST_F(GameLevel, LoadedMapIsWhatTheNextFrameDraws)
{
    write("level.map", goodMap);
    ASSERT_TRUE(game->loadMap("level.map"));
    // The map has three records, but the one of the skipped type makes no object.
    EXPECT_EQ(game->getObjectList().count(), 2);
    EXPECT_EQ(game->getCamera().getWorldWidth(), 1600);

    Game::FrameStats stats = game->updateAndDraw(frame);
    EXPECT_EQ(stats.objectCount, 2);
    // The points are read as world positions, which works while the camera stands at the origin.
    // The first lies outside all crates; the others are near the middle of a record's rectangle,
    // such as 100 + 20 and 200 + 15 for the blocking crate.
    expectColor(getpixel(frame, 5, 5), 10, 20, 90);
    expectColor(getpixel(frame, 120, 215), 0, 200, 0);   // blocking crate
    expectColor(getpixel(frame, 320, 115), 0, 200, 0);   // decoration crate
    expectColor(getpixel(frame, 520, 115), 10, 20, 90);  // skipped record
}

// A failed load must change nothing, so loadMap may not touch the current level until the whole
// file has proved readable. The good map is loaded once, and after each bad one the object count,
// world width and background must still be the good map's.
TEST_F(GameLevel, MapThatCannotBeReadLeavesTheLevelAsItWas)
{
    write("level.map", goodMap);
    ASSERT_TRUE(game->loadMap("level.map"));

    // Three of these maps start with a valid header of width 900 and a red background, so a load
    // applied halfway would show up as a changed width or colour. The second announces two records
    // but holds one.
    const struct {
        const char* what;
        std::string text;
    } badMaps[] = {
        {"text where a number belongs", " 0 \r\n 1600  eight \r\n"},
        {"ends before its records", " 0 \r\n 900  600 \r\n 255  0  0 \r\n 2 \r\ncrate.bmp\r\n 1  0  0  0  0  0  40  30 \r\n"},
        {"negative count", " 0 \r\n 900  600 \r\n 255  0  0 \r\n-1 \r\n"},
        {"picture name with a path", " 0 \r\n 900  600 \r\n 255  0  0 \r\n 1 \r\n../crate.bmp\r\n 1  0  0  0  0  0  40  30 \r\n"},
    };
    for (const auto& bad : badMaps) {
        // Adds the case's description to any failure inside this round of the loop.
        SCOPED_TRACE(bad.what);
        write("bad.map", bad.text);
        EXPECT_FALSE(game->loadMap("bad.map"));
        EXPECT_EQ(game->getObjectList().count(), 2);
        EXPECT_EQ(game->getCamera().getWorldWidth(), 1600);
        expectColor(colorAt(5, 5), 10, 20, 90);
    }
    // A file that does not exist is refused in the same way as a malformed one.
    EXPECT_FALSE(game->loadMap("no-such.map"));
    EXPECT_EQ(game->getObjectList().count(), 2);
}

TEST_F(GameLevel, EmptyMapClearsTheWorldAndSetsItsBackground)
{
    write("level.map", goodMap);
    ASSERT_TRUE(game->loadMap("level.map"));
    write("empty.map", " 0 \r\n 1000  600 \r\n 200  150  100 \r\n 0 \r\n");
    ASSERT_TRUE(game->loadMap("empty.map"));
    EXPECT_EQ(game->getObjectList().count(), 0);
    EXPECT_EQ(game->getCamera().getWorldWidth(), 1000);
    // This point was inside the blocking crate of the first map; showing the background now proves
    // that the crate is gone from the picture as well as from the list.
    expectColor(colorAt(120, 215), 200, 150, 100);
}

namespace {

// A player of a role that has no files: a body of the size it is given.
Brenmoor::Player* newPlayer(int x, int y)
{
    auto* player = new Brenmoor::Player("P", "none");
    player->setWidth(32);
    player->setHeight(48);
    player->setX(x);
    player->setY(y);
    return player;
}

bool isGreen(int pixel)
{
    // Full green, 255, is the colour of the aiming cross. The crates use 200, so a crate is not
    // mistaken for it.
    return getr(pixel) == 0 && getg(pixel) == 255 && getb(pixel) == 0;
}

} // namespace

// Fills the player list, the local player, the action queue and the text box before loading a map,
// then checks what is left of each. The player pointer is not used again after the load, because
// the game has dropped that player by then.
TEST_F(GameLevel, LoadingAMapRemovesThePlayersTheQueueAndTheBubble)
{
    Brenmoor::Player* player = newPlayer(100, 100);
    game->addPlayer(player);
    game->setPlayer(player);
    // Proves that the player was registered, so that the empty list after the load means
    // something.
    ASSERT_EQ(game->findPlayer(player->getPlayerId()), player);
    // The queue is not processed before the load, so the action is still waiting when the map
    // arrives.
    auto* action = new Action;
    action->type = Action::KeyQ;
    game->getActionQueue().push(action);
    game->getTextBox().setText("hello");
    game->getTextBox().show();

    write("level.map", goodMap);
    ASSERT_TRUE(game->loadMap("level.map"));
    EXPECT_EQ(game->getPlayer(), nullptr);
    EXPECT_TRUE(game->getPlayers().empty());
    EXPECT_TRUE(game->getActionQueue().getActions().empty());
    EXPECT_EQ(game->getObjectList().count(), 2) << "the map's objects only";
    // Dismissing closes a bubble only once it has been up 30 frames.
    EXPECT_TRUE(game->getTextBox().isActive());
    for (int i = 0; i < 30; ++i)
        game->getTextBox().update();
    // The text box belongs to the shared game, so closing it here also keeps the bubble out of the
    // next tests' frames.
    game->getTextBox().dismiss();
    EXPECT_FALSE(game->getTextBox().isActive());
}

TEST_F(GameLevel, TheFrameFollowsTheLocalPlayerAndReportsItsLine)
{
    write("level.map", goodMap);
    ASSERT_TRUE(game->loadMap("level.map"));
    // With a view 800 wide in a world 1600 wide, a player at x 1200 stands beyond the right edge,
    // so the camera has to move to follow.
    game->getCamera().setViewWidth(800);
    game->getCamera().setViewHeight(600);
    EXPECT_FALSE(game->updateAndDraw(frame).hasPlayer) << "no local player, no second line";

    Brenmoor::Player* player = newPlayer(1200, 300);
    game->addPlayer(player);
    game->setPlayer(player);
    player->addKill();
    player->addKill();
    player->addHeadshot();
    Game::FrameStats stats = game->updateAndDraw(frame);
    ASSERT_TRUE(stats.hasPlayer);
    // The headshot is counted on its own and does not raise the kills, which stay at the two added
    // above.
    EXPECT_EQ(stats.kills, 2);
    EXPECT_EQ(stats.headshots, 1);
    // Compared with the centre after the frame, since the update may have moved the player from
    // where it was placed.
    EXPECT_EQ(stats.playerX, player->getCenterX());
    EXPECT_EQ(stats.playerY, player->getCenterY());
    // The two crates of the map and the player.
    EXPECT_EQ(stats.objectCount, 3);
    EXPECT_GT(game->getCamera().getX(), 0) << "the camera has moved toward the player";
}

TEST_F(GameLevel, LockingTheControlsStandsTheLocalPlayer)
{
    Brenmoor::Player* player = newPlayer(100, 100);
    game->addPlayer(player);
    game->setPlayer(player);
    player->setMoveRight(true);
    // Setting the move flag alone puts the player in state 1. Locking must bring back state 0 and
    // clear the flag too, otherwise the player would still count as moving right.
    ASSERT_EQ(player->getState(), 1);
    game->lockControl();
    EXPECT_EQ(player->getState(), 0);
    EXPECT_FALSE(player->isMovingRight());
    game->unlockControl();
}

TEST_F(GameLevel, TheAimingCrossIsHiddenWhileASpeechBubbleIsUp)
{
    write("level.map", goodMap);
    ASSERT_TRUE(game->loadMap("level.map"));
    game->getCamera().setViewWidth(800);
    game->getCamera().setViewHeight(600);
    Crosshair& cross = game->getCrosshair();
    cross.setX(400);
    cross.setY(300);
    // The left arm of the cross ends a gap of 5 pixels left of its centre.
    EXPECT_TRUE(isGreen(colorAt(400 - 6, 300)));

    TextBox& bubble = game->getTextBox();
    bubble.setPosition(100, 500);
    bubble.setText("hello");
    bubble.show();
    // This call already runs one frame with the bubble up, so the loop below takes it past its 300
    // frames.
    EXPECT_FALSE(isGreen(colorAt(400 - 6, 300)));
    // It closes by itself after 300 frames; the cross is back.
    for (int i = 0; i < 300; ++i)
        game->updateAndDraw(frame);
    EXPECT_TRUE(isGreen(colorAt(400 - 6, 300)));
    // The cross is shared with the other tests, so it goes back to the corner.
    cross.setX(0);
    cross.setY(0);
}
