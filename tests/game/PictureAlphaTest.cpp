// The game's side of the one transparency rule: the pixels of a picture with
// an alpha channel whose alpha is below one half come out as the mask colour,
// which the sprite drawing leaves out; all others keep their colour.
#include "game/PictureLoader.h"

#include "tests/AlphaPictures.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <unistd.h>

namespace {

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

Rgb rgbAt(BITMAP* picture, int x, int y)
{
    const int pixel = getpixel(picture, x, y);
    return {getr(pixel), getg(pixel), getb(pixel)};
}

const Rgb maskRgb{255, 0, 255};

} // namespace

TEST(PictureAlphaTest, PixelsBelowHalfAlphaBecomeTheMaskColour)
{
    for (const AlphaPictures::Layout& layout : AlphaPictures::layouts) {
        SCOPED_TRACE(layout.name);
        BITMAP* picture = PictureLoader::decode(AlphaPictures::bytes(layout));
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->w, AlphaPictures::width);
        ASSERT_EQ(picture->h, AlphaPictures::height);
        for (int y = 0; y < picture->h; ++y) {
            for (int x = 0; x < picture->w; ++x) {
                const AlphaPictures::Pixel& p = AlphaPictures::pixels[static_cast<std::size_t>(y * picture->w + x)];
                const Rgb expected = AlphaPictures::transparent(layout, p) ? maskRgb : Rgb{p.red, p.green, p.blue};
                EXPECT_EQ(rgbAt(picture, x, y), expected) << "pixel " << x << "," << y << " alpha " << p.alpha;
            }
        }
        destroy_bitmap(picture);
    }
}

// A red ball drawn by ImageMagick on a transparent ground (made at run time
// where the tool is installed): the ground and the faint edge are left out,
// the ball is red.
TEST(PictureAlphaTest, ImageMagickBallOnATransparentGround)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brenmoor-picture-alpha-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "ball.bmp").string();
    const std::string command = "convert -size 64x64 xc:none -fill red -draw 'circle 32,32 32,10' '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    BITMAP* picture = PictureLoader::load(path);
    std::filesystem::remove_all(folder);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->w, 64);
    ASSERT_EQ(picture->h, 64);
    ASSERT_EQ(file.size(), 138u + 64 * 64 * 4);

    // The file's own alpha bytes: 32-bit rows after the 124-byte header,
    // bottom row first.
    int transparentInFile = 0;
    int masked = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int alpha = static_cast<unsigned char>(file[138 + static_cast<std::size_t>((63 - y) * 64 + x) * 4 + 3]);
            const Rgb shown = rgbAt(picture, x, y);
            if (alpha < 128) {
                ++transparentInFile;
                masked += shown == maskRgb;
            } else {
                EXPECT_EQ(shown, (Rgb{255, 0, 0})) << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(masked, transparentInFile);
    EXPECT_GT(transparentInFile, 64 * 64 / 2); // the ground is most of it
    EXPECT_EQ(rgbAt(picture, 0, 0), maskRgb);
    EXPECT_EQ(rgbAt(picture, 32, 32), (Rgb{255, 0, 0}));
    destroy_bitmap(picture);
}
