/*
 * Checks the speech bubble from outside: how a text is split and cut into lines, how big the
 * picture is, where it stands, which pixels it holds and how long it stays up. A test sets the
 * anchor first and the text second, because setText builds the picture and moves the box from its
 * anchor to its final place. Pixels are then read from the box's own bitmap or, after draw, from
 * an off-screen target. Showing, counting frames and dismissing are driven by hand, one update per
 * frame. The camera belongs to the one Game that all tests in the process share.
 */
#include "game/TextBox.h"

#include "game/Camera.h"
#include "game/Game.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

namespace {

// Google Test builds a new fixture for each test, so the box starts fresh every time, while the
// camera carries over.
class TextBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera = &Game::getInstance()->getCamera();
        previousViewWidth = camera->getViewWidth();
        // The right-edge tests count on a view 800 pixels wide, whatever width the camera had
        // before.
        camera->setViewWidth(800);
        target = create_bitmap(800, 600);
    }

    void TearDown() override
    {
        destroy_bitmap(target);
        // Without this the width of 800 would leak into later tests through the shared Game.
        camera->setViewWidth(previousViewWidth);
    }

    static bool isColor(int pixel, int red, int green, int blue)
    {
        // Comparing channels spares the tests from knowing how a 32-bit pixel orders its colours.
        return getr(pixel) == red && getg(pixel) == green && getb(pixel) == blue;
    }

    // Twelve characters of the built-in 8-pixel font: 96 pixels.
    const std::string line96 = "Hello there!";

    Camera* camera = nullptr;
    int previousViewWidth = 0;
    BITMAP* target = nullptr;
    TextBox box;
};

TEST_F(TextBoxTest, SplitsAtLineFeedsAndSizesTheBubble)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // An empty text still gives one empty line, and a feed at the very end opens no further line,
    // while leading and doubled feeds do leave empty ones.
    const Case cases[] = {
        {"", {""}},
        {"Hello", {"Hello"}},
        {"one\ntwo\nthree", {"one", "two", "three"}},
        {"ends with a feed\n", {"ends with a feed"}},
        {"\nstarts with one", {"", "starts with one"}},
        {"two\n\nfeeds", {"two", "", "feeds"}},
    };
    for (const Case& c : cases) {
        // Needed in each round: setText lifts the box from where it stands, so the cases would
        // otherwise climb from one to the next.
        box.setPosition(0, 500);
        box.setText(c.text);
        EXPECT_EQ(box.getLines(), c.lines) << c.text;
        int widest = 0;
        for (const std::string& line : c.lines)
            widest = std::max(widest, text_length(font, line.c_str()));
        // The text has 18 pixels on either side. "one\ntwo\nthree" is 5 * 8 = 40 wide at most, so
        // the bubble is 76 by 3 * 16 + 28 = 76.
        EXPECT_EQ(box.getWidth(), widest + 36) << c.text;
        EXPECT_EQ(box.getHeight(), static_cast<int>(c.lines.size()) * 16 + 28) << c.text;
        ASSERT_NE(box.getBitmap(), nullptr);
        EXPECT_EQ(box.getBitmap()->w, box.getWidth());
        EXPECT_EQ(box.getBitmap()->h, box.getHeight());
    }
}

TEST_F(TextBoxTest, StandsAboveTheAnchorWithTheTailAtItsBottomLeft)
{
    ASSERT_EQ(text_length(font, line96.c_str()), 96);
    int left = camera->getX() + 100;
    box.setPosition(left, 300);
    box.setText(line96);
    EXPECT_EQ(box.getWidth(), 132);
    EXPECT_EQ(box.getHeight(), 44);
    EXPECT_EQ(box.getX(), left);
    // The anchor is the bubble's bottom: 300 - 44 = 256.
    EXPECT_EQ(box.getY(), 256);

    BITMAP* picture = box.getBitmap();
    int w = picture->w;
    int h = picture->h;
    // Magenta is Allegro's mask colour, which masked drawing skips.
    EXPECT_TRUE(isColor(getpixel(picture, 0, 0), 255, 0, 255)) << "margin left out";
    EXPECT_TRUE(isColor(getpixel(picture, 10, 10), 0, 0, 0)) << "box";
    EXPECT_TRUE(isColor(getpixel(picture, 0, h - 1), 0, 0, 0)) << "tail tip";
    EXPECT_TRUE(isColor(getpixel(picture, 9, h - 10), 0, 0, 0)) << "tail";
    // The bottom right corner stays empty here because the tail is on the left; the next test
    // expects the reverse.
    EXPECT_TRUE(isColor(getpixel(picture, w - 1, h - 1), 255, 0, 255));
    EXPECT_TRUE(isColor(getpixel(picture, w - 10, h - 10), 255, 0, 255));

    // The text begins at (18, 18): white there, none in the row above.
    bool whiteInFirstRow = false;
    for (int y = 18; y < 26; ++y)
        for (int x = 18; x < 18 + 96; ++x)
            whiteInFirstRow |= isColor(getpixel(picture, x, y), 255, 255, 255);
    EXPECT_TRUE(whiteInFirstRow);
    for (int x = 0; x < w; ++x)
        EXPECT_FALSE(isColor(getpixel(picture, x, 17), 255, 255, 255)) << x;
}

TEST_F(TextBoxTest, EndsAtTheAnchorWhenItWouldPassTheViewsRightEdge)
{
    int scroll = camera->getX();
    box.setPosition(scroll + 700, 300);
    box.setText(line96);
    // From 700 the bubble would reach 832, past 800, so it is put to the left of its anchor, at
    // 568.
    EXPECT_EQ(box.getX(), scroll + 700 - 132);
    EXPECT_EQ(box.getY(), 256);
    BITMAP* picture = box.getBitmap();
    int w = picture->w;
    int h = picture->h;
    EXPECT_TRUE(isColor(getpixel(picture, w - 1, h - 1), 0, 0, 0)) << "tail tip";
    EXPECT_TRUE(isColor(getpixel(picture, w - 10, h - 10), 0, 0, 0)) << "tail";
    EXPECT_TRUE(isColor(getpixel(picture, 0, h - 1), 255, 0, 255));

    // Exactly reaching the edge is still inside; one pixel more is not.
    box.setPosition(scroll + 800 - 132, 300);
    box.setText(line96);
    // 668 + 132 = 800 still fits; from 669 it would end at 801, so it flips to 537.
    EXPECT_EQ(box.getX(), scroll + 800 - 132);
    box.setPosition(scroll + 800 - 131, 300);
    box.setText(line96);
    EXPECT_EQ(box.getX(), scroll + 800 - 131 - 132);
}

TEST_F(TextBoxTest, SettingTheTextAgainLiftsTheBubbleAgain)
{
    box.setPosition(100, 300);
    box.setText("one\ntwo\nthree");
    EXPECT_EQ(box.getHeight(), 76);
    EXPECT_EQ(box.getY(), 300 - 76);
    box.setText("one\ntwo\nthree");
    // No setPosition came between the two calls, so the second starts from 224 and ends at 148.
    EXPECT_EQ(box.getY(), 300 - 2 * 76);
}

TEST_F(TextBoxTest, ColourIsAlwaysWhiteOnBlack)
{
    box.setPosition(100, 300);
    box.setText(line96);
    box.setColor(makecol(255, 0, 0));
    box.setText(line96);
    // (12, 12) is inside the box, which starts at 10, but before the text at 18, so it shows the
    // background alone.
    EXPECT_TRUE(isColor(getpixel(box.getBitmap(), 12, 12), 0, 0, 0));
}

TEST_F(TextBoxTest, DrawsTranslucentlyOnlyWhileActiveAndLeavesTheMarginOut)
{
    clear_to_color(target, makecol(255, 255, 255));
    box.setPosition(camera->getX() + 100, camera->getY() + 300);
    box.setText(line96);
    box.draw(target, camera->getX(), camera->getY());
    // The point is 12 pixels right of and below the bubble's corner at (100, 256), so it would
    // darken if the box were drawn.
    EXPECT_TRUE(isColor(getpixel(target, 112, 268), 255, 255, 255)) << "inactive: not drawn";

    box.show();
    box.draw(target, camera->getX(), camera->getY());
    // On screen the bubble's top-left is (100, 256); its box starts 10 in.
    // Black at 200 of 255 over white: a dark grey, not black.
    int boxPixel = getpixel(target, 112, 268);
    // White shows through at 55 of 255, so each channel should be near 55; the limits leave room
    // for rounding.
    for (int channel : {getr(boxPixel), getg(boxPixel), getb(boxPixel)}) {
        EXPECT_GT(channel, 40);
        EXPECT_LT(channel, 70);
    }
    EXPECT_TRUE(isColor(getpixel(target, 101, 257), 255, 255, 255)) << "margin";
    // The bubble's last pixel, at (131, 43) within its 132 by 44 picture.
    EXPECT_TRUE(isColor(getpixel(target, 100 + 131, 256 + 43), 255, 255, 255)) << "no tail there";
}

TEST_F(TextBoxTest, StaysUpThreeHundredFrames)
{
    box.setText("Hi");
    EXPECT_FALSE(box.isActive());
    box.show();
    int framesDrawn = 0;
    // The limit of 1000 ends the test even if the bubble never closes.
    for (int frame = 0; frame < 1000; ++frame) {
        box.update();
        // Checked after update and before counting: 300 updates leave the bubble up and the 301st
        // closes it.
        if (!box.isActive())
            break;
        ++framesDrawn;
    }
    EXPECT_EQ(framesDrawn, 300);

    // A new show restarts the count.
    box.show();
    for (int frame = 0; frame < 200; ++frame)
        box.update();
    box.show();
    for (int frame = 0; frame < 200; ++frame)
        box.update();
    // 400 updates have run since the first show, more than 300, but only 200 since the second.
    EXPECT_TRUE(box.isActive());
}

TEST_F(TextBoxTest, AClickClosesItOnlyAfterThirtyFrames)
{
    box.setText("Hi");
    box.show();
    box.dismiss();
    for (int frame = 0; frame < 29; ++frame)
        box.update();
    // With 29 updates done the click is ignored; the next update makes it 30, and the same call
    // closes the bubble.
    box.dismiss();
    EXPECT_TRUE(box.isActive());
    box.update();
    box.dismiss();
    EXPECT_FALSE(box.isActive());
}

} // namespace

// However long the text, the bubble shows at most maxLines lines of at most
// maxTextWidth pixels; what is cut is marked with "...", and the picture
// stays small.
TEST_F(TextBoxTest, CutsTextLongerThanTheBubbleShows)
{
    auto repeat = [](const std::string& piece, std::size_t times) {
        std::string out;
        out.reserve(piece.size() * times);
        for (std::size_t i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const int fullWidth = TextBox::maxTextWidth / 8; // characters of the 8-pixel font
    const int most = static_cast<int>(TextBox::maxLines);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines; // empty: only the bounds are checked
    };
    std::vector<std::string> fullLines(TextBox::maxLines, "x");
    std::vector<std::string> cutLines = fullLines;
    // Dropped lines are marked on the last line kept, even though that line itself was short
    // enough.
    cutLines.back() = "x...";
    const std::string widest(static_cast<std::size_t>(fullWidth), 'w');
    // The dots count towards the width, so three characters give way to them.
    const std::string cutWidest = std::string(static_cast<std::size_t>(fullWidth - 3), 'w') + "...";
    const Case cases[] = {
        {"as many lines as shown", repeat("x\n", TextBox::maxLines), fullLines},
        {"one line more", repeat("x\n", TextBox::maxLines + 1), cutLines},
        {"1 525 201 lines", repeat("x\n", 1525201), cutLines},
        {"a line as wide as shown", widest, {widest}},
        {"a line one character wider", widest + "w", {cutWidest}},
        {"one line of 2^20 characters", std::string(1 << 20, 'x'),
         {std::string(static_cast<std::size_t>(fullWidth - 3), 'x') + "..."}},
        {"2^20 two-byte characters", repeat("\xC3\xA9", 1 << 20), {}},
        {"both at once", repeat(std::string(5000, 'y') + "\n", 100), {}},
    };
    for (const Case& c : cases) {
        box.setPosition(0, 500);
        box.setText(c.text);
        if (!c.lines.empty()) {
            EXPECT_EQ(box.getLines(), c.lines) << c.what;
        }
        EXPECT_LE(box.getLines().size(), TextBox::maxLines) << c.what;
        for (const std::string& line : box.getLines())
            EXPECT_LE(text_length(font, line.c_str()), TextBox::maxTextWidth) << c.what;
        EXPECT_LE(box.getWidth(), TextBox::maxTextWidth + 36) << c.what;
        EXPECT_LE(box.getHeight(), most * 16 + 28) << c.what;
        ASSERT_NE(box.getBitmap(), nullptr) << c.what;
        EXPECT_EQ(box.getBitmap()->h, box.getHeight()) << c.what;
    }
    // Cut between whole characters: "é" is two bytes.
    box.setText(repeat("\xC3\xA9", 1000));
    // The width counts characters, not bytes: each "é" takes two bytes but one place, so the same
    // number stays as with plain letters.
    EXPECT_EQ(box.getLines().front(), repeat("\xC3\xA9", static_cast<std::size_t>(fullWidth - 3)) + "...");
}

// A bubble that would pass the view's top edge starts at it, so that every
// line it shows is on the screen: the 24 lines of a cut bubble anchored near
// the top too.
TEST_F(TextBoxTest, StaysBelowTheViewsTopEdge)
{
    std::string cut;
    for (int i = 0; i < 40; ++i)
        cut += "line\n";
    const int top = camera->getY();
    struct Case {
        const char* what;
        std::string text;
        int anchorY;
        int expectedY; // relative to the view's top
    };
    // The cut bubble is 24 * 16 + 28 = 412 high and would start 372 above the view, so it is held
    // at 0. One line is 44 high: anchored at 44 it reaches 0 without being held, and at 300 it
    // starts at 256.
    const Case cases[] = {
        {"a cut bubble near the top", cut, top + 40, 0},
        {"a line above the view", line96, top - 200, 0},
        {"a line just fitting", line96, top + 44, 0},
        {"a line well below", line96, top + 300, 256},
    };
    for (const Case& c : cases) {
        box.setPosition(100, c.anchorY);
        box.setText(c.text);
        EXPECT_EQ(box.getY() - top, c.expectedY) << c.what;
        // Comparing addresses picks out the first case, the only one with more lines than the
        // bubble shows; it works because c is a reference into the array.
        if (&c == cases) {
            EXPECT_EQ(box.getLines().size(), TextBox::maxLines);
        }
    }
}

// The bubble keeps what it shows, not the text it was given: a text of
// 16 MiB of bytes that are not UTF-8 (64 MiB once escaped) leaves nothing of
// that size behind.
TEST_F(TextBoxTest, KeepsOnlyWhatItShows)
{
    // Bytes in use, those of mapped blocks (large ones) included.
    const auto inUse = [] {
        // mallinfo2 is glibc's; its fields are size_t, so large heaps do not overflow them. The
        // sum is made signed because usage may also fall.
        const struct mallinfo2 info = mallinfo2();
        return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
    };
    box.setPosition(100, 300);
    // A first bubble is built before measuring, so that what any bubble needs is already in the
    // baseline.
    box.setText("warm up");
    const long long before = inUse();
    {
        std::string text(std::size_t{16} << 20, '\xFF');
        text[100] = '\n';
        box.setText(std::move(text));
    }
    EXPECT_LT(inUse() - before, 1LL << 20);
    ASSERT_EQ(box.getLines().size(), 2u);
    // Each invalid byte is shown as four visible characters, so eight characters cover the first
    // two bytes.
    EXPECT_EQ(box.getLines()[0].substr(0, 8), "\\xFF\\xFF");
}
