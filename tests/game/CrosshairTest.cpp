/*
 * Checks how the crosshair recoils and how it is drawn. A kick widens the gap and gives the sight
 * a velocity; updates then narrow the gap by two a frame down to five, while the sight swings back
 * and forth ever more weakly. The early cases drive a bare FrontSight, the later ones mostly a
 * Crosshair, read through the sight it holds. Cases that need a player or a view use the shared
 * Game instance and must leave it as they found it.
 */
#include "game/Crosshair.h"

#include "game/FrontSight.h"
#include "game/Game.h"
#include "game/Player.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using Brenmoor::FrontSight;

namespace {

// Compares the separate channels instead of the packed value, so the result does not depend on the
// bitmap's pixel layout.
bool isGreenAt(BITMAP* bmp, int x, int y)
{
    int c = getpixel(bmp, x, y);
    return getr(c) == 0 && getg(c) == 255 && getb(c) == 0;
}

} // namespace

TEST(CrosshairTest, AKickOpensTheGapWhichClosesByTwoAFrameBackToFive)
{
    FrontSight sight;
    EXPECT_EQ(sight.getSpread(), 5);
    sight.kick(30);
    EXPECT_EQ(sight.getSpread(), 35);
    for (int frame = 1; frame <= 15; ++frame) {
        sight.update();
        EXPECT_EQ(sight.getSpread(), 35 - 2 * frame);
    }
    // Fifteen steps of 2 took 35 down to 5; one more shows that the gap stops there.
    sight.update();
    EXPECT_EQ(sight.getSpread(), 5);
}

TEST(CrosshairTest, TheGapOpensOnlyWhileBelowItsMaximum)
{
    FrontSight sight;
    sight.kick(20);
    sight.kick(20);
    EXPECT_EQ(sight.getSpread(), 45);
    sight.kick(30); // 45 is below 50: it opens past the maximum
    EXPECT_EQ(sight.getSpread(), 75);
    sight.update();
    sight.kick(30); // 73 is not below 50
    EXPECT_EQ(sight.getSpread(), 73);
    // Twelve updates take 73 down by 24 to 49, just under the limit of 50, so the next kick counts
    // again with its full 20.
    for (int i = 0; i < 12; ++i)
        sight.update();
    EXPECT_EQ(sight.getSpread(), 49);
    sight.kick(20);
    EXPECT_EQ(sight.getSpread(), 69);
}

TEST(CrosshairTest, AKickThrowsTheCrossByAtMostItsAmountAndTheRecoilSwingsBackUntilItDiesDown)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        srand(seed);
        FrontSight sight;
        sight.kick(30);
        Vector kicked = sight.getVelocity();
        EXPECT_LE(std::fabs(kicked.x), 30.0f);
        EXPECT_LE(std::fabs(kicked.y), 30.0f);
        EXPECT_EQ(sight.getX(), 0); // the kick itself moves nothing yet

        Vector before = kicked;
        for (int frame = 0; frame < 200; ++frame) {
            sight.update();
            Vector after = sight.getVelocity();
            // Each swing points against the last and is no larger.
            if (std::fabs(before.x) > 0.1f || std::fabs(before.y) > 0.1f) {
                // Opposite signs make the product negative; zero is let through for an axis that
                // has no speed.
                EXPECT_LE(after.x * before.x, 0.0f);
                EXPECT_LE(after.y * before.y, 0.0f);
                EXPECT_LE(std::fabs(after.x), std::fabs(before.x));
                EXPECT_LE(std::fabs(after.y), std::fabs(before.y));
            }
            // The swing is clamped to 8 pixels only after it has moved.
            EXPECT_LE(after.length(), 8.0f + 1e-4f);
            before = after;
        }
        EXPECT_LE(std::fabs(before.x), 0.1f);
        EXPECT_LE(std::fabs(before.y), 0.1f);
    }
}

TEST(CrosshairTest, AVelocityOfOneTenthIsNotReversed)
{
    FrontSight sight;
    sight.setVelocity(Vector(0.1f, 0.1f));
    sight.update();
    EXPECT_FLOAT_EQ(sight.getVelocity().x, 0.1f);
    EXPECT_FLOAT_EQ(sight.getVelocity().y, 0.1f);
}

TEST(CrosshairTest, DrawsFourGreenArmsAroundTheGap)
{
    BITMAP* bmp = create_bitmap(100, 100);
    // A new bitmap's pixels are undefined, so it is blackened before the checks for pixels that
    // are not green.
    clear_to_color(bmp, makecol(0, 0, 0));
    Crosshair crosshair;
    crosshair.setX(50);
    crosshair.setY(40);
    crosshair.kick(20); // gap 25
    crosshair.draw(bmp);
    int gap = crosshair.getSight()->getSpread();
    ASSERT_EQ(gap, 25);
    // Arm to the left: from x - gap - 6 to x - gap.
    EXPECT_TRUE(isGreenAt(bmp, 50 - gap - 6, 40));
    EXPECT_TRUE(isGreenAt(bmp, 50 - gap, 40));
    // With a gap of 25 the left arm covers x 19 to 25, so 18 and 26 must stay black.
    EXPECT_FALSE(isGreenAt(bmp, 50 - gap - 7, 40));
    EXPECT_FALSE(isGreenAt(bmp, 50 - gap + 1, 40));
    EXPECT_TRUE(isGreenAt(bmp, 50 + gap, 40));
    EXPECT_TRUE(isGreenAt(bmp, 50 + gap + 6, 40));
    EXPECT_TRUE(isGreenAt(bmp, 50, 40 - gap - 6));
    EXPECT_TRUE(isGreenAt(bmp, 50, 40 + gap + 6));
    EXPECT_FALSE(isGreenAt(bmp, 50, 40));
    destroy_bitmap(bmp);
}

TEST(CrosshairTest, WithoutALocalPlayerTheCrossStillShakesAndCloses)
{
    Game& game = *Game::getInstance();
    // The instance outlives each test, so a player left behind by another one would invalidate
    // this case.
    ASSERT_EQ(game.getPlayer(), nullptr);
    Crosshair crosshair;
    crosshair.setX(100);
    crosshair.setY(100);
    srand(7);
    crosshair.kick(30);
    Vector kicked = crosshair.getSight()->getVelocity();
    crosshair.update();
    EXPECT_EQ(crosshair.getSight()->getSpread(), 33);
    // The first move goes against the kick.
    EXPECT_LE((crosshair.getX() - 100) * kicked.x, 0.0f);
    EXPECT_LE((crosshair.getY() - 100) * kicked.y, 0.0f);
}

TEST(CrosshairTest, TheGamesSightIsTheFirstWorldObject)
{
    EXPECT_EQ(Game::getInstance()->getCrosshair().getSight()->getId(), 1);
}

TEST(CrosshairTest, WithALivingLocalPlayerTheCrossInsideTheViewKeepsShakingHeadless)
{
    // Headless there is no mouse to move; the pointer step must be harmless.
    Game& game = *Game::getInstance();
    Camera& camera = game.getCamera();
    int width = camera.getViewWidth();
    int height = camera.getViewHeight();
    camera.setViewWidth(800);
    camera.setViewHeight(600);
    auto* local = new Brenmoor::Player("local", "no-such-role");
    game.setPlayer(local);

    Crosshair crosshair;
    crosshair.setX(400);
    crosshair.setY(300);
    crosshair.kick(20);
    // The gap starts at 25 and loses 2 a frame, so ten updates bring it exactly to 5.
    for (int frame = 0; frame < 10; ++frame)
        crosshair.update();
    EXPECT_EQ(crosshair.getSight()->getSpread(), 5);

    // The game must let go of the player before it is deleted, or the shared instance would keep a
    // dangling pointer.
    game.setPlayer(nullptr);
    delete local;
    camera.setViewWidth(width);
    camera.setViewHeight(height);
}
