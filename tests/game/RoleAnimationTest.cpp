/*
 * Feeds small description files to Animation and checks the sequences, timing and drawing that
 * result. SetUp writes a sheet, entry() composes text naming it, load() stores that text as the
 * role's config and returns what was printed, and frames() steps the animation. A sequence has to
 * be loaded before it can be chosen by id, and a newly chosen one starts at frame 0. The last test
 * steps the role data of the repository instead.
 */
#include "game/Animation.h"

#include "PlayerTestSupport.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using Brenmoor::Animation;

namespace {

class RoleAnimationTest : public ::testing::Test {
protected:
    // A role "r" whose sheet a.bmp holds four 10 x 20 images.
    void SetUp() override { sheet = folder.sheet("r", "a.bmp", 4, 10, 20); }

    // Loads a description file of the given text, returning what the
    // loader printed (headless, its message boxes).
    std::string load(Animation& animation, const std::string& text)
    {
        std::string path = folder.config("r", text);
        return capturedMessages([&] { animation.load(path.c_str()); });
    }

    // One entry: id, delay, loop, this test's sheet and its first n images.
    std::string entry(int id, int delay, int loop, int n = 4) const
    {
        std::ostringstream text;
        // The order has to match what the loader reads: id, delay, loop, sheet path, image count,
        // then x1 y1 x2 y2 for each image.
        text << id << ' ' << delay << ' ' << loop << ' ' << sheet << ' ' << RoleFolder::strip(n, 10, 20) << '\n';
        return text.str();
    }

    // The frames shown by `count` advances after the sequence was chosen.
    static std::vector<int> frames(Animation& animation, int count)
    {
        std::vector<int> shown;
        for (int i = 0; i < count; ++i) {
            // Recorded after the advance, so the frame 0 shown on choosing is not in the list:
            // four looping images with delay 0 give 1, 2, 3, 0.
            animation.advance();
            shown.push_back(animation.getFrame());
        }
        return shown;
    }

    RoleFolder folder;
    std::string sheet;
};

TEST_F(RoleAnimationTest, LoadsEntriesInFileOrderWhateverTheLayoutOfTheLines)
{
    Animation animation;
    // Tokens may be split over lines and separated by tabs and runs of blanks.
    std::string text = "2\n0 1\t1 " + sheet + "\n2 0 0 10 20\n10   0 20 20\n" + entry(3, 0, 0);
    EXPECT_EQ(load(animation, text), "");
    EXPECT_EQ(animation.getSequenceCount(), 2);
    // Loading chooses nothing: the id stays -1 and the size 0 until a sequence is set.
    EXPECT_EQ(animation.getCurrentId(), -1);
    EXPECT_EQ(animation.frameWidth(), 0);

    // The argument is the id from the file, not a position: 3 is the second of two entries here.
    animation.setSequence(3);
    EXPECT_EQ(animation.getCurrentId(), 3);
    EXPECT_EQ(animation.frameWidth(), 10);
    EXPECT_EQ(animation.frameHeight(), 20);
    EXPECT_FALSE(animation.isLooping());
    animation.setSequence(0);
    EXPECT_TRUE(animation.isLooping());
}

TEST_F(RoleAnimationTest, ImageRectanglesCutTheirPartOfTheSheet)
{
    Animation animation;
    // The second image is 6 x 12 from (12, 3): x2 and y2 lie just outside.
    load(animation, "1\n0 0 1 " + sheet + " 2 0 0 10 20 12 3 18 15\n");
    animation.setSequence(0);
    // The delay is 0, so one advance is enough to reach the second image.
    animation.advance();
    ASSERT_EQ(animation.getFrame(), 1);
    EXPECT_EQ(animation.frameWidth(), 6);
    EXPECT_EQ(animation.frameHeight(), 12);

    BITMAP* target = create_bitmap(20, 20);
    clear_to_color(target, makecol(0, 0, 0));
    animation.draw(target, 0, 0);
    // Image 1 of the sheet starts at x 10, so (12, 3) lies in it.
    EXPECT_EQ(getpixel(target, 0, 0), RoleFolder::imageColor(1));
    // (5, 11) is the last pixel of the 6 x 12 image and comes from (17, 14) on the sheet, still
    // inside image 1.
    EXPECT_EQ(getpixel(target, 5, 11), RoleFolder::imageColor(1));
    // If x2 counted as part of the image, the width would be 7 and this pixel would be coloured.
    EXPECT_EQ(getpixel(target, 6, 0), makecol(0, 0, 0));
    destroy_bitmap(target);
}

TEST_F(RoleAnimationTest, DelayKeepsEachImageForDelayPlusOneAdvances)
{
    struct Case {
        int delay;
        int loop;
        // What getFrame() gives after each advance; the length also sets how many advances are
        // made.
        std::vector<int> frames;
    };
    // Traced for delay 2: advance 1 moves from image 0 to 1, advances 2 and 3 stay there, and
    // advance 4 moves on to image 2. Each image is thus seen after 2 + 1 = 3 advances, except
    // image 0 at the start, which the first advance leaves at once.
    const std::vector<Case> cases = {
        // The first advance after choosing moves on to image 1 at once.
        {0, 1, {1, 2, 3, 0, 1, 2}},
        {2, 1, {1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0}},
        // A loop value other than 0 counts as looping.
        {0, 5, {1, 2, 3, 0, 1}},
        // One-shot: ends on the last image and stays there.
        {0, 0, {1, 2, 3, 3, 3, 3}},
        {1, 0, {1, 1, 2, 2, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " loop " + std::to_string(c.loop));
        // A fresh animation for each case, so no frame or delay count carries over from the one
        // before.
        Animation animation;
        load(animation, "1\n" + entry(0, c.delay, c.loop));
        animation.setSequence(0);
        EXPECT_EQ(animation.getFrame(), 0);
        EXPECT_EQ(frames(animation, static_cast<int>(c.frames.size())), c.frames);
    }
}

TEST_F(RoleAnimationTest, PlaySetsTheLoopBehaviourOverTheFilesValue)
{
    Animation animation;
    // Both entries say loop 1, so the stop on image 3 below can only come from the argument of
    // play().
    load(animation, "2\n" + entry(0, 0, 1) + entry(3, 0, 1));
    animation.play(3, false);
    EXPECT_EQ(frames(animation, 5), (std::vector<int>{1, 2, 3, 3, 3}));

    // Besides looping, this must restart at frame 0: the sequence before it was resting on frame
    // 3, yet the first advance gives 1.
    animation.play(0, true);
    EXPECT_EQ(animation.getCurrentId(), 0);
    EXPECT_EQ(frames(animation, 5), (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST_F(RoleAnimationTest, UnknownIdKeepsTheRunningSequenceButPlayStillSetsItsLoop)
{
    Animation animation;
    load(animation, "1\n" + entry(0, 0, 1));
    animation.play(0, true);
    // Moves to frame 2, so that an unwanted restart at 0 would show in the checks below.
    frames(animation, 2);

    animation.setSequence(7);
    EXPECT_EQ(animation.getCurrentId(), 0);
    EXPECT_EQ(animation.getFrame(), 2);

    // The id is refused but the loop flag is still taken, and the running sequence 0 becomes
    // one-shot from here on.
    animation.play(7, false);
    EXPECT_EQ(animation.getCurrentId(), 0);
    EXPECT_EQ(animation.getFrame(), 2);
    EXPECT_FALSE(animation.isLooping());
    // From frame 2 one advance reaches the last image and the others hold it; while looping it
    // would have given 3, 0, 1.
    EXPECT_EQ(frames(animation, 3), (std::vector<int>{3, 3, 3}));
}

TEST_F(RoleAnimationTest, OfTwoSequencesWithOneIdTheFirstIsChosen)
{
    Animation animation;
    // The two entries differ in their number of images, which tells them apart: the first gives 1,
    // 0, 1 and the second would give 1, 2, 3.
    load(animation, "2\n" + entry(0, 0, 1, 2) + entry(0, 0, 1, 4));
    EXPECT_EQ(animation.getSequenceCount(), 2);
    animation.setSequence(0);
    EXPECT_EQ(frames(animation, 3), (std::vector<int>{1, 0, 1}));
}

TEST_F(RoleAnimationTest, SequenceWithoutImagesNeverAdvancesAndShowsNothing)
{
    Animation animation;
    // The trailing 0 is the image count, so no rectangles follow it.
    load(animation, "1\n0 0 1 " + sheet + " 0\n");
    animation.setSequence(0);
    EXPECT_EQ(animation.getCurrentId(), 0);
    // With no images there is no frame to move to or wrap round, so the number stays 0 even though
    // the sequence loops.
    EXPECT_EQ(frames(animation, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(animation.frameWidth(), 0);
    BITMAP* target = create_bitmap(10, 10);
    clear_to_color(target, makecol(0, 0, 0));
    animation.draw(target, 0, 0);
    EXPECT_EQ(getpixel(target, 0, 0), makecol(0, 0, 0));
    destroy_bitmap(target);
}

TEST_F(RoleAnimationTest, MissingOrEmptyFilesLoadNothingSilently)
{
    Animation missing;
    EXPECT_EQ(capturedMessages([&] { missing.load("image/role/nobody/config.dat"); }), "");
    EXPECT_EQ(missing.getSequenceCount(), 0);

    Animation empty;
    EXPECT_EQ(load(empty, "0\n"), "");
    EXPECT_EQ(empty.getSequenceCount(), 0);
    // No sequence exists to be chosen, so the id must stay -1 and the calls after this must cope
    // with having no current sequence.
    empty.setSequence(0);
    empty.advance();
    EXPECT_EQ(empty.getCurrentId(), -1);
    EXPECT_EQ(empty.frameWidth(), 0);
    EXPECT_EQ(empty.frameHeight(), 0);
    BITMAP* target = create_bitmap(10, 10);
    // All that matters is that draw() returns with no sequence chosen, so the target is neither
    // cleared nor read.
    empty.draw(target, 0, 0);
    destroy_bitmap(target);
}

TEST_F(RoleAnimationTest, SheetThatFailsToLoadEndsLoadingWithOneMessage)
{
    Animation animation;
    // The bad sheet is in the second of three entries: the first must be kept, and the third,
    // although well formed, must not be reached.
    std::string text = "3\n" + entry(0, 0, 1) + "1 0 1 image/role/r/missing.bmp 1 0 0 10 20\n" + entry(3, 0, 0);
    std::string printed = load(animation, text);
    EXPECT_EQ(occurrences(printed, "failed to load bitmap: image/role/r/missing.bmp"), 1);
    // Searching for the bare word as well shows that no second failure is reported, for instance
    // for the image to be cut from the missing sheet.
    EXPECT_EQ(occurrences(printed, "failed"), 1);
    EXPECT_EQ(animation.getSequenceCount(), 1);
    // Id 3 belongs to the entry after the bad one, so it is unknown and nothing gets chosen.
    animation.setSequence(3);
    EXPECT_EQ(animation.getCurrentId(), -1);
}

TEST_F(RoleAnimationTest, ImageThatCannotBeCutLeavesItsSlotEmptyAndLoadingGoesOn)
{
    Animation animation;
    // The second rectangle has no width, the third reaches past the sheet;
    // the fourth and fifth span more than an int (their width or height
    // must not overflow on the way to being refused).
    std::string text = "2\n0 0 1 " + sheet +
                       " 6 0 0 10 20 10 0 10 20 30 0 50 20 -1 0 2147483647 48 0 -2147483648 10 2147483647"
                       " 30 0 40 20\n" +
                       entry(3, 0, 0);
    std::string printed = load(animation, text);
    // Rectangles two to five are refused, one message each. The sheet is 40 wide, so an x2 of 50
    // is too far. The fourth is 2147483647 - (-1) = 2147483648 wide, one more than a 32-bit int
    // holds, and the fifth is 4294967295 high.
    EXPECT_EQ(occurrences(printed, "failed to create sub bitmap for " + sheet), 4);
    EXPECT_EQ(animation.getSequenceCount(), 2);

    animation.play(0, true);
    std::vector<int> widths;
    for (int i = 0; i < 6; ++i) {
        // Read before the advance, so the list starts with frame 0 and its sixth value belongs to
        // frame 5.
        widths.push_back(animation.frameWidth());
        animation.advance();
    }
    // Empty slots still take their turn; they measure and draw as nothing.
    EXPECT_EQ(widths, (std::vector<int>{10, 0, 0, 0, 0, 10}));
}

TEST_F(RoleAnimationTest, MalformedFilesKeepTheEntriesReadBeforeTheFault)
{
    struct Case {
        std::string name;
        std::string text;
        // The number of entries that were complete before the fault, not the number the file
        // announces.
        int sequences;
    };
    // In the first case the second entry promises four images but stops after five numbers, one
    // rectangle and a single coordinate, so only the first entry counts. In the last case the
    // count itself is unreadable, so the good entry after it is not read either.
    const std::vector<Case> cases = {
        {"ends inside an entry's images", "2\n" + entry(0, 0, 1) + "3 0 0 " + sheet + " 4 0 0 10 20 10", 1},
        {"ends before an entry", "3\n" + entry(0, 0, 1) + entry(3, 0, 0), 2},
        {"text for a number", "2\n" + entry(0, 0, 1) + "three 0 0 " + sheet + " 1 0 0 10 20\n", 1},
        {"text for the count", "two\n" + entry(0, 0, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation animation;
        // What the loader prints is dropped here; just the count of kept sequences is checked.
        load(animation, c.text);
        EXPECT_EQ(animation.getSequenceCount(), c.sequences);
    }
}

TEST_F(RoleAnimationTest, MoreThanTwentyImagesKeepTheFirstTwentyAndTheNextEntry)
{
    // 22 images of 10 pixels make a sheet 220 wide, so every rectangle lies inside it and none is
    // refused for its position.
    folder.sheet("r", "wide.bmp", 22, 10, 20);
    Animation animation;
    std::ostringstream text;
    text << "2\n0 0 1 image/role/r/wide.bmp " << RoleFolder::strip(22, 10, 20) << '\n' << entry(3, 0, 0, 2);
    EXPECT_EQ(load(animation, text.str()), "");
    ASSERT_EQ(animation.getSequenceCount(), 2);
    animation.play(0, false);
    // 25 advances are more than 22 images need, so a one-shot that had kept them all would rest on
    // frame 21, not 19.
    for (int i = 0; i < 25; ++i)
        animation.advance();
    EXPECT_EQ(animation.getFrame(), 19);
    // The 21st and 22nd rectangles were read past: the next entry is whole.
    animation.play(3, false);
    EXPECT_EQ(frames(animation, 2), (std::vector<int>{1, 1}));
}

TEST_F(RoleAnimationTest, DrawIsMaskedAndMirroredWhenFlipped)
{
    // One 4 x 2 image: a red column, a masked column, two blue columns.
    std::filesystem::create_directories("image/role/r");
    BITMAP* picture = create_bitmap(4, 2);
    clear_to_color(picture, makecol(0, 0, 255));
    vline(picture, 0, 0, 1, makecol(255, 0, 0));
    // Masked drawing skips pixels of this colour, so the background has to show through in this
    // column.
    vline(picture, 1, 0, 1, bitmap_mask_color(picture));
    save_bitmap("image/role/r/m.bmp", picture, nullptr);
    destroy_bitmap(picture);
    Animation animation;
    load(animation, "1\n0 0 1 image/role/r/m.bmp 1 0 0 4 2\n");
    animation.setSequence(0);

    BITMAP* target = create_bitmap(10, 4);
    const int background = makecol(0, 255, 0);
    // Draws at (3, 1) and reads y 2, the lower line of the image, from x 3 to 6. The target is
    // cleared each time, because the masked column leaves old pixels alone and would otherwise
    // show the previous draw.
    auto row = [&](int flip) {
        clear_to_color(target, background);
        animation.setFlip(flip);
        animation.draw(target, 3, 1);
        std::vector<int> pixels;
        for (int x = 3; x < 7; ++x)
            pixels.push_back(getpixel(target, x, 2));
        return pixels;
    };
    const int red = makecol(255, 0, 0);
    const int blue = makecol(0, 0, 255);
    EXPECT_EQ(row(0), (std::vector<int>{red, background, blue, blue}));
    EXPECT_EQ(animation.getFlip(), 0);
    // The row is reversed as a whole, the masked column included, so the gap moves from x 4 to x
    // 5.
    EXPECT_EQ(row(1), (std::vector<int>{blue, blue, background, red}));
    EXPECT_EQ(animation.getFlip(), 1);
    // Drawn at its top-left corner only.
    EXPECT_EQ(getpixel(target, 2, 1), background);
    EXPECT_EQ(getpixel(target, 3, 0), background);
    destroy_bitmap(target);
}

TEST(RoleDataTest, ShippedRolesStandAndWalkOnSequenceZeroAndDieOnThree)
{
    std::filesystem::path previous = std::filesystem::current_path();
    // The role paths below, and the sheets their files name, are looked up from the working
    // directory.
    std::filesystem::current_path(BRENMOOR_REPO_DATA);
    for (const char* role : {"soldier", "raider"}) {
        SCOPED_TRACE(role);
        Animation animation;
        std::string path = std::string("image/role/") + role + "/config.dat";
        EXPECT_EQ(capturedMessages([&] { animation.load(path.c_str()); }), "");
        EXPECT_EQ(animation.getSequenceCount(), 2);
        animation.play(0, true);
        ASSERT_EQ(animation.getCurrentId(), 0);
        // The size is checked at every step, so an image that could not be cut would show up as
        // width 0.
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(animation.frameWidth(), 32);
            EXPECT_EQ(animation.frameHeight(), 48);
            animation.advance();
        }
        animation.play(3, false);
        ASSERT_EQ(animation.getCurrentId(), 3);
        for (int i = 0; i < 60; ++i)
            animation.advance();
        // Sequence 3 is played once, so after sixty advances it should be resting on its fifth
        // image.
        EXPECT_EQ(animation.getFrame(), 4);
        EXPECT_EQ(animation.frameHeight(), 48);
    }
    std::filesystem::current_path(previous);
}

} // namespace
