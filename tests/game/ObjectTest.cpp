#include "game/FrontSight.h"
#include "game/Game.h"
#include "game/Object.h"
#include "Place.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using Brenmoor::Object;

namespace {

// Records the collisions it is told about.
class Probe : public Object {
public:
    void onCollision(int side, Object* other) override
    {
        lastSide = side;
        lastOther = other;
        ++calls;
    }
    int lastSide = -1;
    Object* lastOther = nullptr;
    int calls = 0;
};

} // namespace

TEST(ObjectTest, IdsComeFromOneCounterStartingAtOne)
{
    // Only a fresh process shows where the counter starts. The game that the
    // test main builds constructs the aiming cross before any other object.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Object first;
            Object second;
            const int sight = Game::getInstance()->getCrosshair().getSight()->getId();
            std::exit(sight == 1 && first.getId() == 2 && second.getId() == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    Object a;
    Object b;
    EXPECT_GT(a.getId(), 0);
    EXPECT_EQ(b.getId(), a.getId() + 1);
    EXPECT_EQ(Object::nextId, b.getId() + 1);
}

TEST(ObjectTest, PositionRoundsHalfUpAndTruncatesTowardZero)
{
    struct Case {
        float position;
        int rounded;
    };
    // Adding 0.5 and truncating toward zero puts a whole negative position
    // one pixel to the right: -5 reads as -4.
    const Case cases[] = {{2.5f, 3}, {2.4f, 2}, {-0.7f, 0}, {-1.6f, -1}, {10.4f, 10}, {-5.0f, -4}};
    for (const Case& c : cases) {
        Object object;
        object.setVelocity(Vector(c.position, c.position));
        object.update(); // from (0, 0) by the velocity
        EXPECT_EQ(object.getX(), c.rounded) << c.position;
        EXPECT_EQ(object.getY(), c.rounded) << c.position;
    }
}

TEST(ObjectTest, BoundsAndCentreFollowPositionAndSize)
{
    Object object;
    place(object, 10, 20, 31, 41);
    Rect r = object.getBounds();
    EXPECT_EQ(r, (Rect{10, 41, 20, 61}));
    EXPECT_EQ(object.getCenterX(), 25);
    EXPECT_EQ(object.getCenterY(), 40);
    object.setX(25);
    EXPECT_EQ(object.getBounds(), (Rect{25, 56, 20, 61}));
}

TEST(ObjectTest, UpdateMovesThenAcceleratesThenClampsTheSpeed)
{
    Object object;
    object.setVelocity(Vector(6.0f, 8.0f)); // length 10
    object.update();
    EXPECT_EQ(object.getX(), 6); // the full old velocity was applied
    EXPECT_EQ(object.getY(), 8);
    EXPECT_NEAR(object.getVelocity().length(), 8.0f, 1e-5f);
    EXPECT_NEAR(object.getVelocity().x, 4.8f, 1e-5f);

    object.stop();
    EXPECT_EQ(object.getVelocity().length(), 0.0f);
    EXPECT_EQ(object.getAcceleration().length(), 0.0f);
    EXPECT_FLOAT_EQ(object.getFriction(), 1.0f);
}

TEST(ObjectTest, FlagsStartClearedAndKillOnlyMarks)
{
    Object object;
    EXPECT_FALSE(object.isVisible());
    EXPECT_FALSE(object.isDead());
    EXPECT_FALSE(object.isBlocking());
    object.show();
    object.setBlocking(true);
    object.kill();
    EXPECT_TRUE(object.isVisible());
    EXPECT_TRUE(object.isBlocking());
    EXPECT_TRUE(object.isDead());
    object.hide();
    EXPECT_FALSE(object.isVisible());
}

// Moving object A (first) against still object B (second): where A ends, the
// result, and which sides each one is told.
TEST(ObjectTest, CollidePushesTheMovingObjectOutOfTheShallowerOverlap)
{
    struct Case {
        const char* what;
        int ax, ay, aw, ah;
        bool result;
        int endX, endY, sideA, sideB;
    };
    // B is 100 x 100 at (100, 100): edges 100..200.
    const Case cases[] = {
        {"landing on top", 120, 60, 20, 45, true, 120, 56, 3, 2},
        {"hitting the underside", 120, 195, 20, 40, true, 120, 201, 2, 3},
        {"hitting the left side", 85, 120, 20, 20, true, 79, 120, 0, 1},
        {"hitting the right side", 195, 120, 20, 20, true, 201, 120, 1, 0},
        {"v equals h: pushed sideways", 96, 96, 8, 8, true, 91, 96, 0, 1},
        {"d1 equals d2: put on top", 0, 110, 300, 80, true, 0, 21, 3, 2},
        {"d3 equals d4: pushed to the left", 110, 0, 80, 300, true, 19, 0, 0, 1},
        {"edges only touch", 60, 120, 40, 20, false, 60, 120, -1, -1},
        {"one pixel overlap is ignored", 120, 60, 20, 41, false, 120, 60, -1, -1},
        {"apart", 0, 0, 10, 10, false, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        Probe a;
        Probe b;
        place(a, c.ax, c.ay, c.aw, c.ah);
        place(b, 100, 100, 100, 100);
        EXPECT_EQ(a.collide(&b), c.result) << c.what;
        EXPECT_EQ(a.getX(), c.endX) << c.what;
        EXPECT_EQ(a.getY(), c.endY) << c.what;
        EXPECT_EQ(a.lastSide, c.sideA) << c.what;
        EXPECT_EQ(b.lastSide, c.sideB) << c.what;
        if (c.result) {
            EXPECT_EQ(a.lastOther, &b);
            EXPECT_EQ(b.lastOther, &a);
        }
    }
}

TEST(ObjectTest, PointSizedObjectOverlapsOnAnEdge)
{
    Probe point;
    Probe box;
    place(point, 200, 150, 0, 0);
    place(box, 100, 100, 100, 100);
    // The closed test finds the point on the right edge, but the overlap is
    // not deep enough to push anything.
    EXPECT_FALSE(point.collide(&box));
    EXPECT_EQ(point.calls, 0);
    EXPECT_EQ(point.getX(), 200);
}

TEST(ObjectTest, LoadBitmapTakesThePictureSizeOrKeepsTheOldOne)
{
    Object object;
    object.setWidth(7);
    object.setHeight(9);
    ::testing::internal::CaptureStdout(); // where the box goes without a display
    EXPECT_FALSE(object.loadBitmap(BRENMOOR_TEST_DATA "/no-such-picture.bmp"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Failed to load bitmap " BRENMOOR_TEST_DATA "/no-such-picture.bmp");
    EXPECT_EQ(object.getWidth(), 7);
    EXPECT_EQ(object.getHeight(), 9);

    std::string path = std::string(BRENMOOR_REPO_DATA) + "/image/object/crate.bmp";
    ASSERT_TRUE(object.loadBitmap(path.c_str()));
    EXPECT_EQ(object.getWidth(), 40);
    EXPECT_EQ(object.getHeight(), 40);
    ASSERT_TRUE(object.loadBitmap(path.c_str())); // a second load replaces it
}

// Objects that name the same file draw one decoded copy of it, kept while any
// of them lives: a file rewritten meanwhile shows only once all are gone. A
// file that fails to load is tried, and reported, by each object anew.
TEST(ObjectTest, ObjectsShareTheirPictureFileWhileOneOfThemLives)
{
    std::string path = ::testing::TempDir() + "brenmoor-shared-picture.bmp";
    auto save = [&](int red) {
        BITMAP* picture = create_bitmap(4, 3);
        clear_to_color(picture, makecol(red, 0, 0));
        save_bmp(path.c_str(), picture, nullptr);
        destroy_bitmap(picture);
    };
    auto drawnRed = [](Object& object) {
        BITMAP* target = create_bitmap(4, 3);
        clear_to_color(target, makecol(0, 0, 0));
        object.draw(target, 0, 0);
        int red = getr(getpixel(target, 3, 2));
        destroy_bitmap(target);
        return red;
    };

    save(100);
    auto first = std::make_unique<Object>();
    ASSERT_TRUE(first->loadBitmap(path.c_str()));
    save(200);
    auto second = std::make_unique<Object>();
    ASSERT_TRUE(second->loadBitmap(path.c_str()));
    EXPECT_EQ(drawnRed(*second), 100);
    first.reset();
    auto third = std::make_unique<Object>();
    ASSERT_TRUE(third->loadBitmap(path.c_str()));
    EXPECT_EQ(drawnRed(*third), 100);
    EXPECT_EQ(third->getWidth(), 4);
    EXPECT_EQ(third->getHeight(), 3);

    second.reset();
    third->loadBitmap(path.c_str()); // its own last user: the old copy goes
    EXPECT_EQ(drawnRed(*third), 200);

    third.reset();
    std::remove(path.c_str());
    Object missing[2];
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(missing[0].loadBitmap(path.c_str()));
    EXPECT_FALSE(missing[1].loadBitmap(path.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Failed to load bitmap " + path + "Failed to load bitmap " + path);
    save(50);
    ASSERT_TRUE(missing[0].loadBitmap(path.c_str()));
    EXPECT_EQ(drawnRed(missing[0]), 50);
    std::remove(path.c_str());
}

TEST(ObjectTest, DrawPlacesTheSpriteShiftedByTheScroll)
{
    Object object;
    std::string path = std::string(BRENMOOR_REPO_DATA) + "/image/object/crate.bmp";
    ASSERT_TRUE(object.loadBitmap(path.c_str()));
    object.setX(110);
    object.setY(205);
    BITMAP* target = create_bitmap(200, 200);
    ASSERT_NE(target, nullptr);
    clear_to_color(target, makecol(0, 0, 0));
    object.draw(target, 100, 200);
    // The crate's picture has no mask colour: every pixel of it is drawn.
    EXPECT_NE(getpixel(target, 10, 5), makecol(0, 0, 0));
    EXPECT_NE(getpixel(target, 49, 44), makecol(0, 0, 0));
    EXPECT_EQ(getpixel(target, 50, 45), makecol(0, 0, 0));
    EXPECT_EQ(getpixel(target, 9, 4), makecol(0, 0, 0));

    Object empty; // no sprite: draws nothing
    empty.draw(target, 0, 0);
    EXPECT_EQ(getpixel(target, 0, 0), makecol(0, 0, 0));
    destroy_bitmap(target);
}
