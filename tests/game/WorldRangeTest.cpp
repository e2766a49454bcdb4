#include "Arena.h"

#include "game/Coordinate.h"
#include "game/Explosion.h"
#include "game/Gun.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

using Brenmoor::Object;
using Brenmoor::Player;

namespace {

constexpr int limit = Coordinate::limit;
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

// The shared world, with the working directory on the repo's data so that
// players find their role's pictures.
class WorldRangeTest : public Arena {
protected:
    void SetUp() override
    {
        Arena::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(BRENMOOR_REPO_DATA);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        Arena::TearDown();
    }

    // Number of the target's pixels that are not black.
    static int litPixels(BITMAP* target)
    {
        int lit = 0;
        for (int y = 0; y < target->h; ++y)
            for (int x = 0; x < target->w; ++x)
                lit += getpixel(target, x, y) != makecol(0, 0, 0);
        return lit;
    }

    std::filesystem::path previous;
};

} // namespace

TEST(Coordinate, RoundsLikeAnObjectPositionAndHoldsValuesToTheRange)
{
    const std::vector<std::pair<float, int>> rounded = {
        {2.5f, 3}, {-0.7f, 0}, {-1.6f, -1}, {1000.4f, 1000}, {-16777000.0f, -16777000},
        {2147483600.0f, limit}, {1.0e20f, limit}, {-1.0e20f, -limit},
        {std::numeric_limits<float>::infinity(), limit}, {std::nanf(""), 0},
    };
    for (auto [value, expected] : rounded)
        EXPECT_EQ(Coordinate::round(value), expected) << value;

    const std::vector<std::pair<long long, int>> clamped = {
        {0, 0}, {-5, -5}, {limit, limit}, {-limit, -limit}, {limit + 1, limit},
        {2147483600, limit}, {intMax, limit}, {intMin, -limit},
    };
    for (auto [value, expected] : clamped)
        EXPECT_EQ(Coordinate::clamp(value), expected) << value;
}

TEST_F(WorldRangeTest, ObjectsPlacedFarOutAreHeldAtTheEdgeOfTheRangeAndStillRun)
{
    struct Case {
        int x, y, w, h;
        Rect bounds;
    };
    const std::vector<Case> cases = {
        // In range: exactly as given.
        {100, 16777000, 30, 40, {100, 130, 16777000, 16777040}},
        {0, 0, 0, 0, {0, 0, 0, 0}},
        // A script's x 2147483600 or 1.0e20 (which reaches the game as the
        // smallest int), a map record's huge x, a size past the range.
        {2147483600, 300, 10, 10, {limit, limit + 10, 300, 310}},
        {intMin, intMax, 10, 10, {-limit, -limit + 10, limit, limit + 10}},
        {100, 100, intMax, intMin, {100, 100 + limit, 100, 100 - limit}},
    };
    for (const Case& c : cases) {
        Object object;
        object.setX(c.x);
        object.setY(c.y);
        object.setWidth(c.w);
        object.setHeight(c.h);
        EXPECT_EQ(object.getBounds(), c.bounds) << c.x << ", " << c.y << " size " << c.w << " x " << c.h;
    }

    // Bodies at the corners of the range and walls at its edges live through
    // frames of updates, collisions and drawing; the one at the bottom edge
    // keeps falling and stays held there.
    Player* falling = addPlayer(intMax, intMax, 20, 40, makecol(0, 0, 255));
    Player* far = addPlayer(intMin, 100, 20, 40, makecol(0, 255, 0));
    addWall(2147483600, 300, 50, 50);
    addWall(intMin, intMin, intMax, intMax);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(falling->getX(), limit);
    EXPECT_EQ(falling->getY(), limit);
    EXPECT_EQ(far->getX(), -limit);
    EXPECT_EQ(litPixels(buffer), 0);
}

TEST_F(WorldRangeTest, DrawingLeavesOutWhatLiesWhollyOffTheTargetAndKeepsWhatTouchesIt)
{
    BITMAP* target = create_bitmap(200, 200);
    ASSERT_NE(target, nullptr);
    clear_to_color(target, makecol(0, 0, 0));

    // An armed player and a crate at one corner of the range, seen from the
    // other: nothing of them reaches the target, not even the turned weapon.
    auto* player = new Player("tester", "soldier");
    player->setX(limit);
    player->setY(limit);
    game.addPlayer(player);
    auto* gun = new Brenmoor::Gun(player);
    player->setWeapon(2, gun);
    player->setWeaponIndex(2);
    Object crate;
    ASSERT_TRUE(crate.loadBitmap("image/object/crate.bmp"));
    crate.setX(limit);
    crate.setY(-limit);
    for (int camera : {-limit, 0, limit - 100000}) {
        player->draw(target, camera, camera);
        crate.draw(target, camera, -camera);
        Brenmoor::Explosion blast(nullptr, limit, limit);
        blast.draw(target, camera, camera);
    }
    EXPECT_EQ(litPixels(target), 0);

    // Partly on the target: the part that is on it is drawn.
    crate.setX(-10);
    crate.setY(-10);
    crate.draw(target, 0, 0);
    EXPECT_NE(getpixel(target, 0, 0), makecol(0, 0, 0));
    player->setX(180);
    player->setY(170);
    clear_to_color(target, makecol(0, 0, 0));
    player->draw(target, 0, 0);
    EXPECT_GT(litPixels(target), 0);
    destroy_bitmap(target);
}

TEST_F(WorldRangeTest, ABlastReachesNoPlayerAWholeWrapOfTheIntsAway)
{
    // 65536 pixels to the right: the square of the distance is 2^32.
    Player* farRight = addPlayer(500 + 65536, 280, 20, 40, makecol(0, 0, 255)); // centre (66046, 300)
    Player* farDown = addPlayer(limit, limit, 20, 40, makecol(0, 0, 255));
    Brenmoor::Explosion blast(nullptr, 510, 300);
    for (int frame = 0; frame < 10; ++frame)
        blast.update();
    EXPECT_EQ(farRight->getHealth(), 100);
    EXPECT_EQ(farDown->getHealth(), 100);
}
