// The shipped demo map against the game's own physics: every surface a
// player can stand on is within reach of a jump or a drop from the ground.
#include "FloorWorld.h"
#include "game/MapFile.h"
#include "game/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using Brenmoor::Object;
using Brenmoor::Player;

namespace {

// Where a jump has taken the player: pixels across from the take-off, how
// far its feet are above their height at the take-off, and whether it is
// still going up.
struct Point {
    int across = 0;
    int rise = 0;
    bool rising = false;
};

// The top of a blocking map object, from left to right.
struct Surface {
    int left = 0;
    int right = 0;
    int top = 0;
    bool reached = false;
};

// A landing needs the feet a little above the top, not level with it: a body
// that meets the top edge from the side is pushed back, not carried up.
constexpr int clearance = 4;

class DemoMapTest : public FloorWorld {
protected:
    void SetUp() override
    {
        FloorWorld::SetUp();
        folder.config("tester", "1\n0 0 1 " + walkSheet + " " + RoleFolder::strip(4, 20, 40) + "\n");
    }

    // A real player's jump: it walks from a standstill across 160 pixels (as
    // wide as a platform of the demo), jumps, and keeps walking in the air;
    // its path until it is back at the take-off height.
    std::vector<Point> runningJump()
    {
        place(new Object, 0, 500, 1000, 20);
        auto* player = new Player("Jumper", "tester");
        player->setX(0);
        player->setY(440);
        list().add(player);
        for (int i = 0; i < 200 && player->isFalling(); ++i)
            frame();
        EXPECT_FALSE(player->isFalling());
        player->setMoveRight(true);
        for (int i = 0; i < 500 && player->getX() < 160; ++i)
            frame();
        const int startX = player->getX();
        const int startFeet = player->getY() + player->getHeight();
        player->setJumping(true);
        std::vector<Point> path;
        for (int i = 0; i < 500; ++i) {
            frame();
            player->setJumping(false);
            const Point point{player->getX() - startX, startFeet - (player->getY() + player->getHeight()),
                              player->getVelocity().y < 0.0f};
            if (point.rise < 0 || (!path.empty() && !player->isFalling()))
                break;
            path.push_back(point);
        }
        return path;
    }
};

TEST_F(DemoMapTest, EverySurfaceIsWithinReachFromTheGround)
{
    const std::vector<Point> path = runningJump();
    int highest = 0;
    for (const Point& point : path)
        highest = std::max(highest, point.rise);
    // Jump speed 6 against gravity 0.12 a frame.
    ASSERT_GT(highest, 150);

    MapFile map;
    ASSERT_TRUE(map.read(BRENMOOR_REPO_DATA "/maps/demo.map"));
    std::vector<Surface> surfaces;
    for (const MapFile::Record& record : map.getRecords()) {
        // The walls at the map's sides are its bounds, not a place to go.
        if (record.objectType != 0 || record.x <= 0 || record.x + record.width >= map.getWidth())
            continue;
        surfaces.push_back({record.x, record.x + record.width, record.y});
    }
    ASSERT_FALSE(surfaces.empty());
    // The players start on the lowest surface, the ground.
    int ground = 0;
    for (const Surface& surface : surfaces)
        ground = std::max(ground, surface.top);
    for (Surface& surface : surfaces)
        surface.reached = surface.top == ground;

    // A higher surface is reached from a reached one when the jump, still
    // going up, is high enough above it at least as far across as the gap
    // between the two (a leap that only gets there on its way down asks for
    // a take-off at the last pixel); a lower one by stepping off, as far
    // across as the whole jump.
    const auto reaches = [&path](const Surface& from, const Surface& to) {
        const int gap = std::max({0, to.left - from.right, from.left - to.right});
        const int rise = from.top - to.top + clearance;
        return std::any_of(path.begin(), path.end(), [&](const Point& point) {
            return point.across >= gap && (to.top >= from.top || (point.rising && point.rise >= rise));
        });
    };
    for (bool grown = true; grown;) {
        grown = false;
        for (Surface& to : surfaces) {
            if (to.reached)
                continue;
            for (const Surface& from : surfaces) {
                if (from.reached && reaches(from, to)) {
                    to.reached = true;
                    grown = true;
                    break;
                }
            }
        }
    }
    std::ostringstream missed;
    for (const Surface& surface : surfaces) {
        if (!surface.reached)
            missed << " (" << surface.left << ", " << surface.top << ")";
    }
    EXPECT_EQ(missed.str(), "") << "no jump of " << highest << " pixels reaches these tops";
}

} // namespace
