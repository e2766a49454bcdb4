#include "game/Game.h"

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
        folder = fs::temp_directory_path() / ("brenmoor-game-test-" + std::to_string(getpid()));
        fs::create_directories(folder / "image" / "object");
        fs::current_path(folder);

        BITMAP* crate = create_bitmap(40, 30);
        clear_to_color(crate, makecol(0, 200, 0));
        save_bmp("image/object/crate.bmp", crate, nullptr);
        destroy_bitmap(crate);

        game = Game::getInstance();
        ASSERT_NE(game, nullptr);
        frame = create_bitmap(800, 600);
    }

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
        std::ofstream(name, std::ios::binary) << text;
    }

    // Draws one pass into the frame and returns the colour at (x, y).
    int colorAt(int x, int y)
    {
        game->updateAndDraw(frame);
        return getpixel(frame, x, y);
    }

    static void expectColor(int pixel, int red, int green, int blue)
    {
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

    fs::path previous;
    fs::path folder;
    Game* game = nullptr;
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
    game->unlockControl();
    EXPECT_TRUE(game->isControlEnabled());
}

TEST_F(GameLevel, LoadedMapIsWhatTheNextFrameDraws)
{
    write("level.map", goodMap);
    ASSERT_TRUE(game->loadMap("level.map"));
    EXPECT_EQ(game->getObjectList().count(), 2);
    EXPECT_EQ(game->getCamera().getWorldWidth(), 1600);

    Game::FrameStats stats = game->updateAndDraw(frame);
    EXPECT_EQ(stats.objectCount, 2);
    expectColor(getpixel(frame, 5, 5), 10, 20, 90);
    expectColor(getpixel(frame, 120, 215), 0, 200, 0);   // blocking crate
    expectColor(getpixel(frame, 320, 115), 0, 200, 0);   // decoration crate
    expectColor(getpixel(frame, 520, 115), 10, 20, 90);  // skipped record
}

TEST_F(GameLevel, MapThatCannotBeReadLeavesTheLevelAsItWas)
{
    write("level.map", goodMap);
    ASSERT_TRUE(game->loadMap("level.map"));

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
        SCOPED_TRACE(bad.what);
        write("bad.map", bad.text);
        EXPECT_FALSE(game->loadMap("bad.map"));
        EXPECT_EQ(game->getObjectList().count(), 2);
        EXPECT_EQ(game->getCamera().getWorldWidth(), 1600);
        expectColor(colorAt(5, 5), 10, 20, 90);
    }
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
    expectColor(colorAt(120, 215), 200, 150, 100);
}
