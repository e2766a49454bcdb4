/*
 * Exercises the map's tile table directly through its count, its array and its add, find and
 * delete calls. Each test builds its own MapInfo on the heap, so nothing carries over between
 * tests. Tiles in use fill the indexes below tileCount without gaps: adding appends there, finding
 * scans in index order, and deleting refills the hole from the end.
 */
#include "editor/MapInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

MapTile tileAt(int x, int y, int width, int height, int layer = 0)
{
    MapTile tile;
    tile.x = static_cast<std::int16_t>(x);
    tile.y = static_cast<std::int16_t>(y);
    tile.width = static_cast<std::int16_t>(width);
    tile.height = static_cast<std::int16_t>(height);
    tile.layer = static_cast<std::uint8_t>(layer);
    return tile;
}

} // namespace

TEST(MapInfo, AddTileStopsAtOneThousandAndLeavesTheTableAlone)
{
    auto map = std::make_unique<MapInfo>();
    for (int i = 0; i < 999; ++i)
        ASSERT_TRUE(map->AddTile(tileAt(i, 0, 1, 1)));
    EXPECT_TRUE(map->AddTile(tileAt(999, 0, 1, 1)));
    EXPECT_EQ(map->tileCount, 1000);

    // Index 1000 is where a 1001st tile would land, so comparing it before and after shows that a
    // refused add writes nothing.
    const MapTile slot1000 = map->tiles[1000];
    EXPECT_FALSE(map->AddTile(tileAt(5000, 0, 1, 1)));
    EXPECT_EQ(map->tileCount, 1000);
    EXPECT_EQ(map->tiles[1000], slot1000);
    EXPECT_STREQ(MapInfo::TileCountTooMany, "tile count too many!");
}

TEST(MapInfo, AFullTableOfOneThousandAndOneRefusesEveryTile)
{
    auto map = std::make_unique<MapInfo>();
    // The count is now 1001, past the limit of 1000, so a limit test for equality alone would miss
    // it.
    map->tileCount = MapInfo::SlotCount; // as an opened file can leave it
    EXPECT_FALSE(map->AddTile(tileAt(0, 0, 1, 1)));
    EXPECT_EQ(map->tileCount, 1001);
}

TEST(MapInfo, FindTileAtUsesHalfOpenAreas)
{
    auto map = std::make_unique<MapInfo>();
    map->AddTile(tileAt(10, 20, 30, 40));
    struct Case {
        int x, y;
        int expected;
    };
    // The tile covers x 10 to 39 and y 20 to 59, since 10 + 30 = 40 and 20 + 40 = 60 are already
    // outside.
    const Case cases[] = {
        {10, 20, 0},  // top left corner
        {39, 59, 0},  // last pixel inside
        {40, 20, -1}, // right edge
        {10, 60, -1}, // bottom edge
        {9, 20, -1},  {10, 19, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map->FindTileAt(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(MapInfo, FindTileAtNeverFindsAnEmptyArea)
{
    auto map = std::make_unique<MapInfo>();
    map->AddTile(tileAt(0, 0, 0, 10));
    map->AddTile(tileAt(0, 0, 10, 0));
    EXPECT_EQ(map->FindTileAt(0, 0), -1);
}

TEST(MapInfo, FindTileAtPrefersTheLowestIndexWhateverTheLayer)
{
    auto map = std::make_unique<MapInfo>();
    map->AddTile(tileAt(0, 0, 50, 50, 0));
    map->AddTile(tileAt(10, 10, 50, 50, 1));
    // Both tiles cover (20,20), but (55,55) is past the first one's edge at 50 and inside the
    // second, which ends at 60.
    EXPECT_EQ(map->FindTileAt(20, 20), 0);
    EXPECT_EQ(map->FindTileAt(55, 55), 1);
}

TEST(MapInfo, FindTileAtDoesNotWrapNearTheTopOfTheRange)
{
    auto map = std::make_unique<MapInfo>();
    // The right edge is 32760 + 100 = 32860, above the 16-bit maximum of 32767; kept in 16 bits it
    // would turn negative and the point would be missed.
    map->AddTile(tileAt(32760, 32760, 100, 100));
    EXPECT_EQ(map->FindTileAt(32767, 32767), 0);
    EXPECT_EQ(map->FindTileAt(-32768, -32768), -1);
}

TEST(MapInfo, DeleteTileMovesTheLastTileIntoTheHole)
{
    auto map = std::make_unique<MapInfo>();
    for (int i = 0; i < 3; ++i)
        map->AddTile(tileAt(i * 100, 0, 10, 10));
    map->DeleteTile(0);
    EXPECT_EQ(map->tileCount, 2);
    // Deleting changes the order, so an index kept across a delete may name another tile.
    EXPECT_EQ(map->tiles[0].x, 200);
    EXPECT_EQ(map->tiles[1].x, 100);

    map->DeleteTile(1); // the last one: only the count drops
    EXPECT_EQ(map->tileCount, 1);
    EXPECT_EQ(map->tiles[0].x, 200);
    EXPECT_EQ(map->tiles[1].x, 100);
}

TEST(MapInfo, DeleteTileIgnoresIndexesNotInUse)
{
    auto map = std::make_unique<MapInfo>();
    map->AddTile(tileAt(0, 0, 10, 10));
    // Index 1 equals tileCount, the first one not in use.
    for (int index : {-1, 1, 1000, -5})
        map->DeleteTile(index);
    EXPECT_EQ(map->tileCount, 1);
}
