#include "game/MapFile.h"

#include "game/Camera.h"
#include "game/CollisionGrid.h"
#include "game/Game.h"
#include "game/Object.h"
#include "game/ObjectList.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace {

const std::string maps = BRENMOOR_TEST_DATA "/maps/";

struct Expected {
    const char* name;
    int layer, objectType, x, y, srcX, srcY, width, height;
};

// The records of tests/data/golden.map, which the editor writes byte for byte.
const Expected golden[] = {
    {"ground.bmp", 1, 0, -5, 560, 0, 0, 400, 40},
    {"crate.bmp", 1, 0, 300, 520, 8, 8, 24, 24},
    {"bush.bmp", 0, 1, 120, 528, 0, 0, 64, 32},
    {"tree.bmp", 2, 2, 500, 400, 0, 0, 96, 160},
    {"platform.bmp", 2, 1, 200, -10, 0, 0, 160, 20},
};

void expectGolden(const MapFile& map)
{
    EXPECT_EQ(map.getWidth(), 800);
    EXPECT_EQ(map.getHeight(), 600);
    EXPECT_EQ(map.getRed(), 30);
    EXPECT_EQ(map.getGreen(), 40);
    EXPECT_EQ(map.getBlue(), 50);
    ASSERT_EQ(map.getRecords().size(), std::size(golden));
    for (size_t i = 0; i < std::size(golden); ++i) {
        const MapFile::Record& r = map.getRecords()[i];
        const Expected& e = golden[i];
        EXPECT_EQ(r.imageName, e.name);
        EXPECT_EQ(r.layer, e.layer) << i;
        EXPECT_EQ(r.objectType, e.objectType) << i;
        EXPECT_EQ(r.x, e.x) << i;
        EXPECT_EQ(r.y, e.y) << i;
        EXPECT_EQ(r.srcX, e.srcX) << i;
        EXPECT_EQ(r.srcY, e.srcY) << i;
        EXPECT_EQ(r.width, e.width) << i;
        EXPECT_EQ(r.height, e.height) << i;
    }
}

// The world a map is built into, with the pictures' folder as the working
// directory, the way the game runs.
class MapBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(BRENMOOR_REPO_DATA), 0);
        game.getObjectList().clear();
        savedCamera = game.getCamera();
        game.getCamera().setViewWidth(800);
        game.getCamera().setViewHeight(600);
    }
    void TearDown() override
    {
        // Leave the shared game with an empty world and grid.
        game.getObjectList().clear();
        game.getCollisionGrid().init(0, 0);
        game.getCamera() = savedCamera;
        ASSERT_EQ(chdir(previous.c_str()), 0);
    }

    bool load(const std::string& path)
    {
        MapFile map;
        if (!map.read(path.c_str()))
            return false;
        game.getObjectList().clear();
        map.build(game.getCamera(), game.getCollisionGrid(), game.getObjectList());
        return true;
    }

    std::vector<Brenmoor::Object*> objects()
    {
        std::vector<Brenmoor::Object*> found;
        for (int id = firstId; id < Brenmoor::Object::nextId; ++id) {
            if (Brenmoor::Object* object = game.getObjectList().findById(id))
                found.push_back(object);
        }
        return found;
    }

    // The test program's one game, reached as every part reaches it.
    Game& game = *Game::getInstance();
    int firstId = Brenmoor::Object::nextId;
    std::string previous;
    Camera savedCamera;
};

} // namespace

TEST(MapFileTest, ReadsTheWrittenForm)
{
    MapFile map;
    ASSERT_TRUE(map.read(BRENMOOR_TEST_DATA "/../../data/golden.map"));
    expectGolden(map);
}

TEST(MapFileTest, AnyWhitespaceSeparatesTheFields)
{
    MapFile map;
    ASSERT_TRUE(map.read((maps + "spaced.map").c_str()));
    expectGolden(map);
}

TEST(MapFileTest, RecordCountZeroGivesNoRecords)
{
    MapFile map;
    ASSERT_TRUE(map.read((maps + "empty.map").c_str()));
    EXPECT_EQ(map.getWidth(), 1000);
    EXPECT_TRUE(map.getRecords().empty());
}

TEST(MapFileTest, UnopenableFileFailsQuietly)
{
    MapFile map;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(map.read((maps + "no-such.map").c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(MapFileTest, UnreadableFileIsRefusedWithOneLineNamingFileAndRecord)
{
    struct Case {
        const char* file;
        const char* where;
    };
    const Case cases[] = {
        {"truncated.map", "record 3 of 3"},
        {"text-number.map", "record 2 of 2"},
        {"text-header.map", "header"},
        // A UTF-8 byte-order mark before the first number, as some text
        // editors write it: refused, as the map editor refuses it.
        {"byte-order-mark.map", "header"},
        {"negative-count.map", "-1"},
        {"bad-name-parent.map", "record 2 of 2"},
        {"bad-name-folder.map", "record 2 of 2"},
        {"bad-name-backslash.map", "record 2 of 2"},
        {"bad-name-dot.map", "record 2 of 2"},
        {"bad-name-dotdot.map", "record 2 of 2"},
    };
    for (const Case& c : cases) {
        MapFile map;
        ASSERT_TRUE(map.read(BRENMOOR_TEST_DATA "/../../data/golden.map"));
        std::string path = maps + c.file;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(map.read(path.c_str())) << c.file;
        std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(path), std::string::npos) << output;
        EXPECT_NE(output.find(c.where), std::string::npos) << output;
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
        expectGolden(map); // what was read before is kept
    }
}

TEST_F(MapBuildTest, GoldenMapBuildsItsObjectsInFileOrder)
{
    ASSERT_TRUE(load(BRENMOOR_TEST_DATA "/../../data/golden.map"));
    EXPECT_EQ(game.getCamera().getWorldWidth(), 800);

    // The free-fall record (objectType 2) makes nothing.
    std::vector<Brenmoor::Object*> built = objects();
    ASSERT_EQ(built.size(), 4u);
    ASSERT_EQ(game.getObjectList().count(), 4);
    struct Want {
        int x, y, width, height;
        bool blocking;
    };
    // Negative whole coordinates read back one pixel further right or down
    // (getX and getY add 0.5 and truncate toward zero).
    const Want want[] = {
        {-4, 560, 400, 40, true},   // ground at -5
        {300, 520, 40, 40, true},   // crate: whole picture, source rectangle dropped
        {120, 528, 64, 32, false},  // bush
        {200, -9, 160, 20, false},  // platform at y -10
    };
    for (size_t i = 0; i < built.size(); ++i) {
        EXPECT_EQ(built[i]->getX(), want[i].x) << i;
        EXPECT_EQ(built[i]->getY(), want[i].y) << i;
        EXPECT_EQ(built[i]->getWidth(), want[i].width) << i;
        EXPECT_EQ(built[i]->getHeight(), want[i].height) << i;
        EXPECT_EQ(built[i]->isBlocking(), want[i].blocking) << i;
        EXPECT_TRUE(built[i]->isVisible()) << i;
    }

    // Blocking objects are in the grid, the others are not.
    CollisionGrid& grid = game.getCollisionGrid();
    EXPECT_EQ(grid.objectAt(0, 580), built[0]);
    EXPECT_EQ(grid.objectAt(320, 540), built[1]);
    EXPECT_EQ(grid.objectAt(150, 540), nullptr);

    // The background colour is the file's.
    BITMAP* target = create_bitmap(8, 8);
    ASSERT_NE(target, nullptr);
    game.getCamera().drawBackground(target);
    int pixel = getpixel(target, 0, 0);
    EXPECT_EQ(getr(pixel), 30);
    EXPECT_EQ(getg(pixel), 40);
    EXPECT_EQ(getb(pixel), 50);
    destroy_bitmap(target);
}

TEST_F(MapBuildTest, EmptyMapSizesTheWorldAndMakesNothing)
{
    ASSERT_TRUE(load(BRENMOOR_TEST_DATA "/../../data/golden.map"));
    ASSERT_TRUE(load(maps + "empty.map"));
    EXPECT_EQ(game.getObjectList().count(), 0);
    EXPECT_EQ(game.getCamera().getWorldWidth(), 1000);
    // The grid is the new map's: 1000 wide, nothing in it.
    EXPECT_EQ(game.getCollisionGrid().objectAt(0, 580), nullptr);
    int hitX = 0, hitY = 0;
    EXPECT_FALSE(game.getCollisionGrid().lineHit(0, 0, 580, 999, 580, hitX, hitY));
}

TEST_F(MapBuildTest, MissingPictureStillMakesAnObjectOfSizeZero)
{
    ::testing::internal::CaptureStdout(); // the box's text goes to the console here
    ASSERT_TRUE(load(maps + "missing-picture.map"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Failed to load bitmap image/object/missing.bmp");
    std::vector<Brenmoor::Object*> built = objects();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0]->getX(), 10);
    EXPECT_EQ(built[0]->getWidth(), 0);
    EXPECT_EQ(built[0]->getHeight(), 0);
    EXPECT_TRUE(built[0]->isVisible());
    EXPECT_EQ(built[1]->getWidth(), 40);
}

// Each record still makes its object, but a picture that failed is reported
// once per map load, not once per record (each report is a box to click
// while the world is locked).
TEST_F(MapBuildTest, PictureThatFailsIsReportedOncePerLoad)
{
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ::testing::internal::CaptureStdout();
        firstId = Brenmoor::Object::nextId;
        ASSERT_TRUE(this->load(maps + "missing-many-times.map"));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Failed to load bitmap image/object/missing.bmp"
                  "Failed to load bitmap image/object/gone.bmp");
        std::vector<int> widths;
        for (Brenmoor::Object* object : objects())
            widths.push_back(object->getWidth());
        EXPECT_EQ(widths, (std::vector<int>{0, 0, 0, 40, 0, 0}));
    }
}

TEST_F(MapBuildTest, DemoMapIsWiderThanTheScreenAndAllItsPicturesLoad)
{
    MapFile map;
    ASSERT_TRUE(map.read("maps/demo.map"));
    EXPECT_GT(map.getWidth(), 800);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(load("maps/demo.map"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ""); // no picture failed
    for (Brenmoor::Object* object : objects())
        EXPECT_GT(object->getWidth(), 0);
    game.getCamera().follow(map.getWidth() - 10, 0);
    EXPECT_EQ(game.getCamera().getX(), map.getWidth() - 800);
}
