/*
 * Draws the Hud panel into memory bitmaps and compares the pixels with the panel pictures loaded
 * from the repo's data folder. A test sets values on the local player or directly on the Hud,
 * calls show, draws through drawInto and then measures bars, bullets, digits or an icon at fixed
 * panel positions. While there is a local player, drawing takes the values from it, so a test that
 * sets them by hand removes the player first.
 */
#include "LocalPlayerFixture.h"

#include "game/Grenade.h"
#include "game/Gun.h"
#include "game/Hud.h"

#include <string>

namespace {

// The panel drawn into a memory bitmap, with the repo's own panel pictures.
class HudTest : public LocalPlayerFixture {
protected:
    void SetUp() override
    {
        LocalPlayerFixture::SetUp();
        previous = std::filesystem::current_path();
        // The pictures are found by paths relative to the working directory, so this must precede
        // hud.load and the load_bitmap calls.
        std::filesystem::current_path(BRENMOOR_REPO_DATA);
        hud.load();
        blood = load_bitmap("./image/gui/blood.bmp", nullptr);
        defend = load_bitmap("./image/gui/defend.bmp", nullptr);
        bullet = load_bitmap("./image/gui/bullet.bmp", nullptr);
        // Stops the test here if a picture is missing, before anything reads its size or pixels.
        ASSERT_TRUE(blood && defend && bullet);
        target = create_bitmap(800, 600);
        reference = create_bitmap(800, 600);
    }

    void TearDown() override
    {
        // Some pointers may still be null, because the assertion in SetUp can end it before the
        // last two bitmaps are created.
        for (BITMAP* picture : {blood, defend, bullet, target, reference})
            if (picture)
                destroy_bitmap(picture);
        std::filesystem::current_path(previous);
        LocalPlayerFixture::TearDown();
    }

    void drawInto(BITMAP* into)
    {
        // Wipes the previous drawing, so a bitmap can be used again within a test without old
        // pixels counting as new ones.
        clear_to_color(into, makecol(0, 0, 0));
        hud.draw(into);
    }

    // Puts a gun with 40 rounds in the local player's hand, in slot 2, and
    // lets it load its first clip.
    Brenmoor::Gun* armWithGun()
    {
        auto* gun = new Brenmoor::Gun(player);
        player->setWeapon(2, gun);
        player->setWeaponIndex(2);
        gun->addAmmo(40);
        // Loading takes several updates, and the loop ends as soon as the clip holds something.
        // The limit of 101 keeps a gun that fails to load from hanging the test. Of the 40 rounds
        // 30 go into the clip and 10 stay in reserve.
        for (int frame = 0; frame < 101 && gun->getClip() == 0; ++frame)
            gun->update();
        return gun;
    }

    // How many pixels of the row, from x on, equal the picture's own row.
    static int barLength(BITMAP* drawn, int x, int y, BITMAP* picture, int row)
    {
        // Counts from the left and stops at the first pixel that differs, or at the picture's full
        // width, so an empty bar gives 0.
        int length = 0;
        while (length < picture->w && getpixel(drawn, x + length, y) == getpixel(picture, length, row))
            ++length;
        return length;
    }

    static bool hasColor(BITMAP* drawn, int x1, int y1, int x2, int y2, int red, int green, int blue)
    {
        // Both corners belong to the area searched.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                int pixel = getpixel(drawn, x, y);
                if (getr(pixel) == red && getg(pixel) == green && getb(pixel) == blue)
                    return true;
            }
        return false;
    }

    // Whether the bullet picture stands with its top-left at (x, y).
    bool bulletAt(BITMAP* drawn, int x, int y)
    {
        // Its middle column is opaque from top to bottom.
        for (int row = 2; row < bullet->h; ++row)
            if (getpixel(drawn, x + 2, y + row) != getpixel(bullet, 2, row))
                return false;
        return true;
    }

    Hud hud;
    std::filesystem::path previous;
    BITMAP* blood = nullptr;
    BITMAP* defend = nullptr;
    BITMAP* bullet = nullptr;
    BITMAP* target = nullptr;
    // A second drawing to compare the target with, needed where a test must show that something is
    // absent in one state.
    BITMAP* reference = nullptr;
};

TEST_F(HudTest, NothingIsDrawnBeforeShow)
{
    drawInto(target);
    EXPECT_FALSE(hasColor(target, 0, 0, 639, 95, 255, 255, 255));
    for (int x = 0; x < 640; x += 7)
        EXPECT_EQ(getpixel(target, x, 40), makecol(0, 0, 0));
}

TEST_F(HudTest, BarsTakeTheirWidthFromTheDefencePicture)
{
    // With no local player the Hud keeps the values set below instead of replacing them at the
    // next draw.
    game->setPlayer(nullptr);
    hud.show();
    const int full = defend->w;
    struct Case {
        int value;
        int length;
    };
    // Lengths are whole pixels, rounded down, and values outside 0 to 100 are held at the ends:
    // 250 fills the bar and -20 empties it.
    for (Case c : {Case{100, full}, Case{50, full / 2}, Case{1, full / 100}, Case{0, 0}, Case{-20, 0},
                   Case{250, full}}) {
        hud.setHealth(c.value);
        hud.setDefend(c.value);
        drawInto(target);
        // The health bar starts at (128, 52), so y 57 is its row 5 and is compared with row 5 of
        // the picture; the defence bar is measured the same way at y 75.
        EXPECT_EQ(barLength(target, 128, 57, blood, 5), c.length) << "health " << c.value;
        EXPECT_EQ(barLength(target, 128, 75, defend, 5), c.length) << "defence " << c.value;
    }
    // The health bar is as high as the defence picture.
    hud.setHealth(100);
    drawInto(target);
    // The last row of the bar must still come from the health picture. Column 12 of the picture
    // lands at x 140, since 128 + 12 = 140.
    EXPECT_EQ(getpixel(target, 140, 52 + defend->h - 1), getpixel(blood, 12, defend->h - 1));
}

TEST_F(HudTest, ShowsTheLocalPlayersWeaponClipAndReserve)
{
    Brenmoor::Gun* gun = armWithGun();
    ASSERT_EQ(gun->getClip(), 30);
    player->setHealth(50);
    hud.show();
    drawInto(target);

    EXPECT_EQ(barLength(target, 128, 57, blood, 5), defend->w / 2);
    // A clip of 30: bullets from x 392 to x 624, 8 apart, and none after.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(bulletAt(target, 392 + 8 * i, 50)) << i;
    // The next place in the row, x 632, must be empty; otherwise the panel would show more rounds
    // than the clip holds.
    EXPECT_FALSE(bulletAt(target, 392 + 8 * 30, 50));
    // The reserve, 10, in white at (392, 30).
    EXPECT_TRUE(hasColor(target, 392, 30, 407, 37, 255, 255, 255));
    EXPECT_FALSE(hasColor(target, 392, 39, 460, 45, 255, 255, 255));
}

// Draws the panel once with slot 0 and once with slot 3, then goes through the grenade icon pixel
// by pixel. Each opaque pixel must match the second drawing and differ from the first, so the
// match can't come from the panel behind the icon.
TEST_F(HudTest, WeaponIconFollowsTheSlot)
{
    auto* grenade = new Brenmoor::Grenade(player);
    player->setWeapon(3, grenade);
    hud.show();

    player->setWeaponIndex(0);
    drawInto(reference);
    player->setWeaponIndex(3);
    drawInto(target);
    BITMAP* icon = load_bitmap("./image/gui/grenade.bmp", nullptr);
    ASSERT_NE(icon, nullptr);
    int same = 0;
    int opaque = 0;
    int differsWithoutIcon = 0;
    for (int y = 0; y < icon->h; ++y)
        for (int x = 0; x < icon->w; ++x) {
            int pixel = getpixel(icon, x, y);
            // Magenta is Allegro's transparent colour; such pixels are not drawn and say nothing
            // about the icon.
            if (pixel == makecol(255, 0, 255))
                continue;
            ++opaque;
            same += getpixel(target, 275 + x, 15 + y) == pixel;
            differsWithoutIcon += getpixel(reference, 275 + x, 15 + y) != pixel;
        }
    destroy_bitmap(icon);
    // Without this an icon of nothing but transparent pixels would pass the two comparisons below
    // with 0 equal to 0.
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(same, opaque);
    EXPECT_EQ(differsWithoutIcon, opaque) << "slot 0 draws no icon";
}

TEST_F(HudTest, WithoutACurrentWeaponNoAmmunitionIsShown)
{
    armWithGun();
    hud.show();
    drawInto(target);
    // Shows that the ammunition is there while the gun is in hand, so its absence below comes from
    // the change of slot.
    ASSERT_TRUE(bulletAt(target, 392, 50));

    // Slot 1 holds nothing: the pistol's icon, the bars, but no ammunition.
    player->setWeaponIndex(1);
    drawInto(target);
    EXPECT_FALSE(bulletAt(target, 392, 50));
    EXPECT_FALSE(hasColor(target, 392, 30, 407, 37, 255, 255, 255));
    EXPECT_EQ(barLength(target, 128, 57, blood, 5), defend->w);
}

TEST_F(HudTest, KeepsTheLastValuesWhenTheLocalPlayerIsGone)
{
    player->setHealth(30);
    hud.show();
    // This draw takes the 30 over from the player. The next one has no player to ask and must
    // still show it.
    drawInto(target);
    game->setPlayer(nullptr);
    drawInto(target);
    EXPECT_EQ(barLength(target, 128, 57, blood, 5), defend->w * 30 / 100);
}

TEST(HudLoadTest, MissingPictureEndsTheProgram)
{
    // In this style the child process runs the test again from its start, so it also changes to
    // the temporary folder, where the panel pictures are not found, before it reaches load.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    EXPECT_EXIT(
        {
            Hud hud;
            hud.load();
        },
        ::testing::ExitedWithCode(1), "");
    std::filesystem::current_path(previous);
}

} // namespace
