/*
 * Checks how a camera turns a followed point into a scroll position, which points count as in
 * view, and how the background is filled. The view and world sizes are set before follow, since
 * both enter the clamping.
 */
#include "game/Camera.h"

#include <allegro.h>
#include <gtest/gtest.h>

namespace {

Camera makeCamera(int worldWidth, int worldHeight)
{
    Camera camera;
    camera.setViewWidth(800);
    camera.setViewHeight(600);
    camera.setWorldSize(worldWidth, worldHeight);
    return camera;
}

} // namespace

TEST(CameraTest, FollowKeepsThePointCentredWithinTheWorld)
{
    struct Case {
        int pointX, pointY, scrollX, scrollY;
    };
    // View 800 x 600 over a world of 2000 x 1000.
    const Case cases[] = {
        {1000, 300, 600, 0},
        {100, 100, 0, 0},     // clamped at the left and top edges
        {1900, 990, 1200, 400}, // clamped at the right and bottom edges
        {450, 700, 50, 400},
    };
    // The scroll is the point less half the view, 400 and 300, held to 0..1200 and 0..400. For
    // (1900, 990) that turns 1500 and 690 into 1200 and 400.
    for (const Case& c : cases) {
        Camera camera = makeCamera(2000, 1000);
        camera.follow(c.pointX, c.pointY);
        EXPECT_EQ(camera.getX(), c.scrollX) << "x " << c.pointX;
        EXPECT_EQ(camera.getY(), c.scrollY) << "y " << c.pointY;
    }
}

TEST(CameraTest, FollowMovesOnlyAsFarAsTheMargin)
{
    Camera camera = makeCamera(2000, 600);
    camera.follow(1000, 300);
    ASSERT_EQ(camera.getX(), 600);
    camera.follow(1000, 300); // at the middle already: stays
    EXPECT_EQ(camera.getX(), 600);
    camera.follow(1010, 300);
    EXPECT_EQ(camera.getX(), 610);
    camera.follow(990, 300);
    EXPECT_EQ(camera.getX(), 590);
}

TEST(CameraTest, WorldSmallerThanTheViewAlignsItsFarEdges)
{
    Camera camera = makeCamera(640, 480); // the size before any map
    camera.follow(320, 240);
    // World less view, 640 - 800 and 480 - 600: the limit at the far edges wins over the one at 0,
    // so the scroll turns negative.
    EXPECT_EQ(camera.getX(), -160);
    EXPECT_EQ(camera.getY(), -120);
}

TEST(CameraTest, OddViewSizeUsesHalfTheViewAsMargin)
{
    Camera camera;
    EXPECT_EQ(&camera.setViewWidth(801), &camera);
    camera.setViewHeight(601);
    camera.setWorldSize(4000, 4000);
    camera.follow(1000, 1000);
    // The point rests one pixel right of and below the middle.
    EXPECT_EQ(camera.getX(), 1000 - 401);
    EXPECT_EQ(camera.getY(), 1000 - 301);
    EXPECT_EQ(camera.getViewWidth(), 801);
    EXPECT_EQ(camera.getViewHeight(), 601);
}

TEST(CameraTest, InViewExcludesTheEdges)
{
    Camera camera = makeCamera(2000, 600);
    camera.follow(1000, 300); // scroll (600, 0)
    EXPECT_TRUE(camera.isInView(601, 1));
    EXPECT_TRUE(camera.isInView(1399, 599));
    // The view spans 600 to 1400 and 0 to 600, and a point exactly on any of the four limits
    // counts as outside.
    EXPECT_FALSE(camera.isInView(600, 300));
    EXPECT_FALSE(camera.isInView(1400, 300));
    EXPECT_FALSE(camera.isInView(1000, 0));
    EXPECT_FALSE(camera.isInView(1000, 600));
}

TEST(CameraTest, BackgroundIsClearedToTheLevelColour)
{
    Camera camera = makeCamera(2000, 600);
    camera.setBackgroundColor(10, 20, 30);
    EXPECT_EQ(camera.getWorldWidth(), 2000);
    BITMAP* target = create_bitmap(4, 4);
    ASSERT_NE(target, nullptr);
    // White first, so that the level colour can only come from drawBackground.
    clear_to_color(target, makecol(255, 255, 255));
    camera.drawBackground(target);
    int pixel = getpixel(target, 3, 3);
    EXPECT_EQ(getr(pixel), 10);
    EXPECT_EQ(getg(pixel), 20);
    EXPECT_EQ(getb(pixel), 30);
    destroy_bitmap(target);
}
