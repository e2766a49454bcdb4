/*
 * Drives the Fade states, and the Screen that uses them, without opening a graphics mode. fadeIn()
 * and fadeOut() start a fade, and each step() or Screen::present() takes it one frame further,
 * until the state settles on Shown or Hidden. A frame's level runs from 0, fully visible, to 255,
 * black. blendedLevels() collects the levels of a fade and range() builds the list they are
 * compared with. The overlay and depth checks call static functions of Screen and need no object.
 */
#include "game/Fade.h"
#include "game/Screen.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Steps the fade until it stops blending; returns the levels of the blended
// frames and checks that the state read FadingIn/FadingOut exactly while
// they were presented.
std::vector<int> blendedLevels(Fade& fade, int fadingState)
{
    std::vector<int> levels;
    // A whole fade takes 52 frames; the limit ends the loop if the state never changes.
    for (int i = 0; i < 300; ++i) {
        // The state is read before the step, so the last blended frame is still collected although
        // that same step ends the fade.
        if (fade.getState() != fadingState)
            break;
        Fade::Frame frame = fade.step();
        EXPECT_TRUE(frame.present);
        EXPECT_TRUE(frame.blend);
        levels.push_back(frame.level);
    }
    return levels;
}

std::vector<int> range(int from, int to, int step)
{
    std::vector<int> values;
    // The sign of step picks the direction, and `to` is included when it is hit exactly: 255 down
    // to 0 by 5 gives 255 / 5 + 1 = 52 values. A step of 0 would never move v.
    for (int v = from; step > 0 ? v <= to : v >= to; v += step)
        values.push_back(v);
    return values;
}

} // namespace

TEST(Fade, StartsHiddenAndPresentsNothing)
{
    Fade fade;
    EXPECT_EQ(fade.getState(), Fade::Hidden);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(fade.step().present);
}

TEST(Fade, FadeInBlendsFiftyTwoFramesThenShows)
{
    Fade fade;
    fade.fadeIn();
    std::vector<int> levels = blendedLevels(fade, Fade::FadingIn);
    EXPECT_EQ(levels.size(), 52u);
    EXPECT_EQ(levels, range(255, 0, -5));
    EXPECT_EQ(fade.getState(), Fade::Shown);
    Fade::Frame plain = fade.step();
    EXPECT_TRUE(plain.present);
    EXPECT_FALSE(plain.blend);
    EXPECT_EQ(fade.getState(), Fade::Shown);
}

TEST(Fade, FadeOutBlendsFiftyTwoFramesThenHides)
{
    Fade fade;
    fade.fadeOut();    // from hidden: the first frame is fully visible
    std::vector<int> levels = blendedLevels(fade, Fade::FadingOut);
    EXPECT_EQ(levels.size(), 52u);
    EXPECT_EQ(levels, range(0, 255, 5));
    EXPECT_EQ(fade.getState(), Fade::Hidden);
    EXPECT_FALSE(fade.step().present);
}

TEST(Fade, EachFadeRestartsFromItsFirstLevelInAnyState)
{
    // States reached by: nothing, half a fade-in, half a fade-out, a whole
    // fade-in.
    struct Start {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*reach)(Fade&);
    };
    // 20 steps stop inside a fade of 52 frames, while 60 run past its end.
    const Start starts[] = {
        {"hidden", [](Fade&) {}},
        {"fading in", [](Fade& f) { f.fadeIn(); for (int i = 0; i < 20; ++i) f.step(); }},
        {"fading out", [](Fade& f) { f.fadeOut(); for (int i = 0; i < 20; ++i) f.step(); }},
        {"shown", [](Fade& f) { f.fadeIn(); for (int i = 0; i < 60; ++i) f.step(); }},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        Fade in;
        start.reach(in);
        in.fadeIn();
        EXPECT_EQ(blendedLevels(in, Fade::FadingIn), range(255, 0, -5));
        EXPECT_EQ(in.getState(), Fade::Shown);

        Fade out;
        start.reach(out);
        out.fadeOut();
        EXPECT_EQ(blendedLevels(out, Fade::FadingOut), range(0, 255, 5));
        EXPECT_EQ(out.getState(), Fade::Hidden);
    }
}

TEST(Screen, WithoutAModeHasNoBufferAndPresentOnlyStepsTheFade)
{
    Screen screen;
    EXPECT_EQ(screen.getBuffer(), nullptr);
    EXPECT_EQ(screen.getFadeState(), Fade::Hidden);
    screen.fadeIn();
    int fadingFrames = 0;
    // The second condition keeps the loop finite if present() should not move the fade on.
    while (screen.getFadeState() == Fade::FadingIn && fadingFrames < 100) {
        screen.present();
        ++fadingFrames;
    }
    EXPECT_EQ(fadingFrames, 52);
    EXPECT_EQ(screen.getFadeState(), Fade::Shown);
    screen.fadeOut();
    EXPECT_EQ(screen.getFadeState(), Fade::FadingOut);
}

TEST(Screen, FadeOverlayCoversTheFrameByItsLevel)
{
    BITMAP* frame = create_bitmap(32, 16);
    ASSERT_NE(frame, nullptr);
    const int red = 200, green = 100, blue = 40;

    clear_to_color(frame, makecol(red, green, blue));
    Screen::drawFade(frame, 0);
    // The corner furthest from the origin is read here and the origin below, so the overlay is
    // checked at both ends of the bitmap. Exact equality needs 8 bits per channel; at 15 or 16
    // bits a red of 200 would be rounded.
    int pixel = getpixel(frame, 31, 15);
    EXPECT_EQ(getr(pixel), red);
    EXPECT_EQ(getg(pixel), green);
    EXPECT_EQ(getb(pixel), blue);

    clear_to_color(frame, makecol(red, green, blue));
    Screen::drawFade(frame, 255);
    pixel = getpixel(frame, 0, 0);
    EXPECT_EQ(getr(pixel), 0);
    EXPECT_EQ(getg(pixel), 0);
    EXPECT_EQ(getb(pixel), 0);

    clear_to_color(frame, makecol(red, green, blue));
    Screen::drawFade(frame, 128);
    pixel = getpixel(frame, 10, 5);
    // 128 is not exactly half of 255: 200 * 127 / 255 is about 99.6, hence the tolerance of 2.
    EXPECT_NEAR(getr(pixel), red / 2, 2);
    EXPECT_NEAR(getg(pixel), green / 2, 2);
    EXPECT_NEAR(getb(pixel), blue / 2, 2);

    destroy_bitmap(frame);
}

TEST(Screen, AsksForTheDesktopDepthOrTruecolourOnEightBitAndUnknownDesktops)
{
    struct Case {
        int desktop;
        std::vector<int> asked;
    };
    // The lists are compared in order, so for desktops of 8 and 0 a depth of 32 has to come before
    // 16.
    const std::vector<Case> cases = {
        {32, {32}}, {24, {24}}, {16, {16}}, {15, {15}}, {8, {32, 16}}, {0, {32, 16}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Screen::depthsFor(c.desktop), c.asked) << "desktop depth " << c.desktop;
}
