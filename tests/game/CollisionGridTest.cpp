#include "game/CollisionGrid.h"

#include "game/Object.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Brenmoor::Object;

namespace {

std::unique_ptr<Object> block(int x, int y, int width, int height, bool blocking = true)
{
    auto object = std::make_unique<Object>();
    object->setX(x);
    object->setY(y);
    object->setWidth(width);
    object->setHeight(height);
    object->setBlocking(blocking);
    return object;
}

// Counts the collision tests it takes part in as the moving object.
class CountingObject : public Object {
public:
    bool collide(Object* other) override
    {
        ++tries;
        return Object::collide(other);
    }
    int tries = 0;
};

bool hits(CollisionGrid& grid, int x1, int y1, int x2, int y2, int& hitX, int& hitY, int ignore = 0)
{
    return grid.lineHit(ignore, x1, y1, x2, y2, hitX, hitY);
}

} // namespace

TEST(CollisionGridTest, WithoutAreaOrTooLargeItFindsNothingAndPaintsNothing)
{
    auto wall = block(0, 0, 100, 100);
    auto mover = block(50, 50, 20, 20);
    auto check = [&](CollisionGrid& grid) {
        grid.addObject(wall.get());
        EXPECT_FALSE(grid.collideObject(mover.get()));
        EXPECT_EQ(grid.objectAt(10, 10), nullptr);
        EXPECT_EQ(grid.objectAt(-10, -10), nullptr);
        int hitX = -7, hitY = -7;
        EXPECT_FALSE(grid.lineHit(0, -50, 50, 150, 50, hitX, hitY));
        EXPECT_EQ(hitX, -7);
        grid.removeObject(wall.get());
        EXPECT_EQ(mover->getX(), 50);
    };
    CollisionGrid never;
    check(never);
    for (auto size : {std::pair{0, 600}, std::pair{800, 0}, std::pair{-400, 600}, std::pair{800, -1}}) {
        CollisionGrid grid;
        grid.init(size.first, size.second);
        check(grid);
    }
    // Cells for a map this large would take gigabytes: it gets no grid, and
    // says so.
    {
        CollisionGrid grid;
        ::testing::internal::CaptureStdout();
        grid.init(2000000000, 2000000000);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Map too large for the collision grid: 2000000000 x 2000000000\n");
        check(grid);
    }
    CollisionGrid shrunk; // a real map, then one without area
    shrunk.init(800, 600);
    shrunk.init(0, 0);
    check(shrunk);
}

TEST(CollisionGridTest, MapTooLargeForAPictureKeepsItsCellsButSeesThroughEverything)
{
    // Past the picture's budget (256 MB) there is none, whether or not the
    // library's byte count would wrap around an int; the bodies still need
    // their floor. A map of 40000 x 13000 would take 2 GB.
    for (auto size : {std::pair{32767, 32767}, std::pair{40000, 40000}, std::pair{40000, 33000}}) {
        SCOPED_TRACE(size.first);
        CollisionGrid grid;
        ::testing::internal::CaptureStdout();
        grid.init(size.first, size.second);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Map too large for the line of sight picture: " + std::to_string(size.first) + " x " +
                      std::to_string(size.second) + "\n");
        auto floor = block(0, 32000, 32767, 40);
        auto body = block(100, 31980, 20, 40); // its lowest rows in the floor
        grid.addObject(floor.get());
        EXPECT_EQ(grid.objectAt(30000, 32020), floor.get());
        // Pushed up to rest with its lowest row on the floor's top row.
        EXPECT_TRUE(grid.collideObject(body.get()));
        EXPECT_EQ(body->getY() + body->getHeight(), 32001);
        int hitX = -7, hitY = -7;
        EXPECT_FALSE(grid.lineHit(0, 100, 31000, 100, 32767, hitX, hitY));
        EXPECT_EQ(hitY, -7);
        grid.removeObject(floor.get());
        EXPECT_EQ(grid.objectAt(30000, 32020), nullptr);
    }
}

TEST(CollisionGridTest, PictureStaysWithinItsBudget)
{
    // 8192 x 8192 at 32 bits is the budget to the byte; one more column is
    // past it, and so is the 40000 x 13000 of a 71-byte map file.
    struct Case {
        int width, height;
        bool picture;
    };
    for (const Case c : {Case{8192, 8192, true}, Case{8193, 8192, false}, Case{40000, 13000, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CollisionGrid grid;
        ::testing::internal::CaptureStdout();
        grid.init(c.width, c.height);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  c.picture ? "" : "Map too large for the line of sight picture: " + std::to_string(c.width) +
                                       " x " + std::to_string(c.height) + "\n");
        auto wall = block(4000, 100, 40, 4000);
        grid.addObject(wall.get());
        EXPECT_EQ(grid.objectAt(4010, 200), wall.get());
        int hitX = -7, hitY = -7;
        EXPECT_EQ(grid.lineHit(0, 100, 200, 6000, 200, hitX, hitY), c.picture);
        EXPECT_EQ(hitX, c.picture ? 4000 : -7);
    }
}

TEST(CollisionGridTest, MapOf1000By600HasSevenColumnsAndFiveRows)
{
    CollisionGrid grid;
    grid.init(1000, 600);
    // Objects sticking out past the right and bottom edges, into the spare
    // cells and beyond them.
    auto right = block(1390, 100, 20, 20);
    auto low = block(100, 990, 20, 20);
    grid.addObject(right.get());
    grid.addObject(low.get());
    EXPECT_EQ(grid.objectAt(1399, 110), right.get()); // column 6
    EXPECT_EQ(grid.objectAt(1400, 110), nullptr);     // column 7: none
    EXPECT_EQ(grid.objectAt(110, 999), low.get());    // row 4
    EXPECT_EQ(grid.objectAt(110, 1000), nullptr);     // row 5: none
}

TEST(CollisionGridTest, RectangleCoversEveryCellItsEdgesReach)
{
    CollisionGrid grid;
    grid.init(1000, 600);
    auto across = block(190, 300, 20, 20);   // columns 0 and 1
    auto upToEdge = block(150, 100, 50, 20); // right exactly 200: column 1 too
    grid.addObject(across.get());
    grid.addObject(upToEdge.get());
    EXPECT_EQ(grid.objectAt(195, 310), across.get());
    EXPECT_EQ(grid.objectAt(205, 310), across.get());
    EXPECT_EQ(grid.objectAt(200, 110), upToEdge.get());
    // Closed rectangle: the far edges belong to it, one pixel beyond not.
    EXPECT_EQ(grid.objectAt(210, 320), across.get());
    EXPECT_EQ(grid.objectAt(211, 320), nullptr);
    EXPECT_EQ(grid.objectAt(210, 321), nullptr);
}

TEST(CollisionGridTest, RectanglePartlyLeftOfOrAboveTheMapKeepsTheCellsItOverlaps)
{
    CollisionGrid grid;
    grid.init(1000, 600);
    auto nearLeft = block(-150, 100, 100, 20);
    auto farLeft = block(-250, 300, 300, 20); // reaches into the map
    auto above = block(300, -250, 20, 300);
    auto wayOff = block(-700, 100, 100, 20);  // entirely beyond the spare cell
    for (Object* object : {nearLeft.get(), farLeft.get(), above.get(), wayOff.get()})
        grid.addObject(object);
    EXPECT_EQ(grid.objectAt(-100, 110), nearLeft.get());
    EXPECT_EQ(grid.objectAt(10, 310), farLeft.get());
    EXPECT_EQ(grid.objectAt(-190, 310), farLeft.get());
    EXPECT_EQ(grid.objectAt(310, 30), above.get());
    EXPECT_EQ(grid.objectAt(-650, 110), nullptr);

    // And it is tested against them: a body moving into farLeft collides.
    auto mover = block(-20, 305, 30, 30);
    EXPECT_TRUE(grid.collideObject(mover.get()));
    EXPECT_EQ(mover->getY(), 321);

    // Removing takes it out of the same cells.
    grid.removeObject(farLeft.get());
    EXPECT_EQ(grid.objectAt(10, 310), nullptr);
}

TEST(CollisionGridTest, CollidesWithAnObjectOncePerSharedCell)
{
    CollisionGrid grid;
    grid.init(1000, 600);
    auto wall = block(150, 0, 100, 400); // columns 0 and 1, rows 0 to 2
    grid.addObject(wall.get());
    CountingObject mover;
    mover.setX(190);
    mover.setY(50);
    mover.setWidth(40);
    mover.setHeight(40);
    mover.setBlocking(true);
    grid.addObject(&mover);
    // Shares columns 0 and 1 of row 0 with the wall; it is never tried against itself.
    EXPECT_TRUE(grid.collideObject(&mover));
    EXPECT_EQ(mover.tries, 2);
    EXPECT_EQ(mover.getX(), 251); // pushed out by the first try; the second finds no overlap
}

TEST(CollisionGridTest, NonBlockingObjectsAreNotEntered)
{
    CollisionGrid grid;
    grid.init(400, 400);
    auto decoration = block(10, 10, 50, 50, false);
    grid.addObject(decoration.get());
    EXPECT_EQ(grid.objectAt(20, 20), nullptr);
    int hitX = 0, hitY = 0;
    EXPECT_FALSE(hits(grid, 0, 30, 100, 30, hitX, hitY));
}

TEST(CollisionGridTest, EnteringWhileWalkingIsRefused)
{
    CollisionGrid grid;
    grid.init(400, 400);
    auto late = block(300, 300, 10, 10);
    // Tries to enter another object in the middle of a walk.
    class Meddler : public Object {
    public:
        bool collide(Object*) override
        {
            grid->addObject(late);
            grid->removeObject(wall);
            return false;
        }
        CollisionGrid* grid = nullptr;
        Object* late = nullptr;
        Object* wall = nullptr;
    };
    auto wall = block(0, 0, 100, 100);
    grid.addObject(wall.get());
    Meddler meddler;
    meddler.grid = &grid;
    meddler.late = late.get();
    meddler.wall = wall.get();
    meddler.setWidth(10);
    meddler.setHeight(10);
    ::testing::internal::CaptureStdout(); // where the boxes go without a display
    grid.collideObject(&meddler);
    std::string boxes = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(boxes.find("You should not addObject while iterating."), std::string::npos);
    EXPECT_NE(boxes.find("You should not removeObject while iterating."), std::string::npos);
    EXPECT_EQ(grid.objectAt(305, 305), nullptr);
    EXPECT_EQ(grid.objectAt(50, 50), wall.get());
}

TEST(CollisionGridTest, PictureHoldsTheOutlinesOfEnteredObjects)
{
    CollisionGrid grid;
    grid.init(400, 300);
    auto box = block(100, 100, 50, 40); // outline 100..149 x 100..139
    grid.addObject(box.get());
    const int white = makecol(255, 255, 255);
    int hitX = -1, hitY = -1;

    ASSERT_TRUE(hits(grid, 0, 120, 399, 120, hitX, hitY));
    EXPECT_EQ(hitX, 100);
    EXPECT_EQ(hitY, 120);
    ASSERT_TRUE(hits(grid, 399, 120, 0, 120, hitX, hitY)); // from the other side
    EXPECT_EQ(hitX, 149);
    ASSERT_TRUE(hits(grid, 125, 0, 125, 299, hitX, hitY));
    EXPECT_EQ(hitY, 100);
    // From inside the outline the line leaves through it.
    ASSERT_TRUE(hits(grid, 125, 120, 125, 299, hitX, hitY));
    EXPECT_EQ(hitY, 139);
    // The outline is only one pixel wide, and its own colour can be ignored.
    EXPECT_FALSE(hits(grid, 101, 101, 148, 138, hitX, hitY));
    EXPECT_FALSE(hits(grid, 0, 120, 399, 120, hitX, hitY, white));

    // Removing paints the outline black again.
    grid.removeObject(box.get());
    hitX = hitY = -5;
    EXPECT_FALSE(hits(grid, 0, 120, 399, 120, hitX, hitY));
    EXPECT_EQ(hitX, -5);
    EXPECT_EQ(hitY, -5);
}

namespace {

// Whether the picture's pixel at (x, y) is painted in a colour other than
// `ignore`: a line of one pixel reads just that pixel.
bool painted(CollisionGrid& grid, int x, int y, int ignore = 0)
{
    int hitX = 0, hitY = 0;
    return grid.lineHit(ignore, x, y, x, y, hitX, hitY);
}

} // namespace

TEST(CollisionGridTest, RemovingAnObjectLeavesTheOutlinesItLayOn)
{
    // A box with outline 100..199 x 100..139, spanning the cell boundary at
    // x 200 with its right edge; the objects below lie on its outline and
    // are removed again. The picture must look as if they had never been.
    struct Case {
        const char* name;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"a drop on the top edge", 120, 100, 0, 0},
        {"a drop on the bottom edge", 150, 140, 0, 0},
        {"a drop on a corner", 100, 100, 0, 0},
        {"a drop in the next cell whose block reaches back onto the edge", 200, 120, 0, 0},
        {"a body standing on the top edge", 130, 61, 20, 40},
        {"a wall sharing the left edge", 60, 80, 41, 80},
    };
    const int white = makecol(255, 255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionGrid alone;
        CollisionGrid grid;
        alone.init(400, 300);
        grid.init(400, 300);
        auto box = block(100, 100, 100, 40);
        auto other = block(c.x, c.y, c.width, c.height);
        alone.addObject(box.get());
        grid.addObject(box.get());
        grid.addObject(other.get());
        grid.removeObject(other.get());
        int differing = 0;
        for (int y = 50; y < 170; ++y)
            for (int x = 40; x < 220; ++x)
                if (painted(grid, x, y) != painted(alone, x, y) ||
                    painted(grid, x, y, white) != painted(alone, x, y, white))
                    ++differing;
        EXPECT_EQ(differing, 0);
        // A line to the box's centre meets its outline, not the gap.
        const int x = std::clamp(c.x, 100, 199);
        int hitX = 0, hitY = 0;
        ASSERT_TRUE(grid.lineHit(0, x, 0, x, 120, hitX, hitY));
        EXPECT_EQ(grid.objectAt(hitX, hitY), box.get());
    }
}

TEST(CollisionGridTest, LineLeavingThePictureIsBlockedAtItsEdge)
{
    CollisionGrid grid;
    grid.init(400, 300);
    int hitX = 0, hitY = 0;
    ASSERT_TRUE(hits(grid, 390, 10, 420, 10, hitX, hitY));
    EXPECT_EQ(hitX, 400);
    EXPECT_EQ(hitY, 10);
}

TEST(CollisionGridTest, PointSizedObjectPaintsATwoByTwoBlock)
{
    CollisionGrid grid;
    grid.init(400, 300);
    auto drop = block(50, 60, 0, 0);
    grid.addObject(drop.get());
    int hitX = 0, hitY = 0;
    ASSERT_TRUE(hits(grid, 0, 59, 399, 59, hitX, hitY));
    EXPECT_EQ(hitX, 49);
    ASSERT_TRUE(hits(grid, 0, 60, 399, 60, hitX, hitY));
    EXPECT_EQ(hitX, 49);
    EXPECT_FALSE(hits(grid, 0, 61, 399, 61, hitX, hitY));
    EXPECT_FALSE(hits(grid, 0, 58, 399, 58, hitX, hitY));
}

TEST(CollisionGridTest, ReinitForgetsTheEarlierMap)
{
    CollisionGrid grid;
    grid.init(400, 300);
    auto box = block(100, 100, 50, 40);
    grid.addObject(box.get());
    grid.init(800, 600);
    EXPECT_EQ(grid.objectAt(120, 120), nullptr);
    int hitX = 0, hitY = 0;
    EXPECT_FALSE(hits(grid, 0, 120, 399, 120, hitX, hitY));
}

TEST(CollisionGridTest, EntriesPastTheBoundAreRefusedWithOneLinePerMap)
{
    // Each filler covers 200 rows of 201 cells of a map too large for a
    // line of sight picture (so that filling it is quick); the small objects
    // lie in the spare row below, one cell each.
    constexpr long long fillerCells = 200 * 201;
    constexpr long long fillers = CollisionGrid::maxEntries / fillerCells;
    constexpr long long room = CollisionGrid::maxEntries - fillers * fillerCells;
    std::vector<std::unique_ptr<Object>> objects;
    auto enter = [&](CollisionGrid& grid, int x, int y, int width, int height) {
        objects.push_back(block(x, y, width, height));
        grid.addObject(objects.back().get());
        return objects.back().get();
    };
    const std::string line = "Too many blocking objects for the collision grid: later ones do not block\n";
    CollisionGrid grid;
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ::testing::internal::CaptureStdout();
        grid.init(40000, 40000);
        ::testing::internal::GetCapturedStdout();
        objects.clear();
        ::testing::internal::CaptureStdout();
        Object* firstFiller = enter(grid, 0, 0, 40000, 39999);
        for (long long i = 1; i < fillers; ++i)
            enter(grid, 0, 0, 40000, 39999);
        for (long long i = 0; i < room; ++i)
            enter(grid, 50, 40250, 10, 10);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(grid.objectAt(55, 40255), room > 0 ? objects[fillers].get() : nullptr);

        // Full: a further object is left out, whatever its size, and the
        // console says so once.
        ::testing::internal::CaptureStdout();
        Object* refused = enter(grid, 2050, 40250, 10, 10);
        enter(grid, 0, 0, 40000, 39999);
        enter(grid, 2450, 40250, 10, 10);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), line);
        EXPECT_EQ(grid.objectAt(2055, 40255), nullptr);
        EXPECT_EQ(grid.objectAt(2455, 40255), nullptr);
        auto mover = block(2045, 40245, 20, 20);
        EXPECT_FALSE(grid.collideObject(mover.get()));

        // A removed object gives its entries back.
        ::testing::internal::CaptureStdout();
        grid.removeObject(firstFiller);
        grid.removeObject(refused);
        Object* again = enter(grid, 2050, 40250, 10, 10);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(grid.objectAt(2055, 40255), again);
    }
}
