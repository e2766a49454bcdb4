#include "game/BmpLayout.h"

#include "game/BmpHeader.h"
#include "game/PictureLoader.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

void putBytes(std::string& out, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A one-row picture of the given pixels (raw values at the depth; palette
// indices at 8 bits and below), with the header of the given size. The masks
// of a bit-field picture follow a 40-byte header and sit inside the later
// ones, as tools write them; `gap` bytes lie between the header (and its
// palette) and the pixels.
struct Row {
    std::uint32_t infoSize = 40;
    int bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB entries
    std::size_t gap = 0;

    std::string bytes() const
    {
        std::string info;
        putBytes(info, infoSize, 4);
        putBytes(info, pixels.size(), 4);
        putBytes(info, 1, 4);
        putBytes(info, 1, 2);
        putBytes(info, static_cast<std::uint64_t>(bits), 2);
        putBytes(info, compression, 4);
        info.append(12, '\0');
        putBytes(info, palette.size(), 4);
        info.append(4, '\0');
        std::string masksBytes;
        for (std::uint32_t mask : masks)
            putBytes(masksBytes, mask, 4);
        if (infoSize == 40) {
            info += masksBytes;
        } else {
            info += masksBytes;
            info.resize(infoSize, '\0');
            // Colour-space data a tool writes: "sRGB" as the space's name.
            info.replace(56, 4, "BGRs");
        }
        for (std::uint32_t colour : palette)
            putBytes(info, colour, 4);
        std::string row;
        std::uint64_t bitsInRow = 0;
        std::uint64_t packed = 0;
        for (std::uint32_t pixel : pixels) {
            if (bits >= 8) {
                putBytes(row, pixel, bits / 8);
                continue;
            }
            packed = (packed << bits) | pixel;
            bitsInRow += static_cast<std::uint64_t>(bits);
            if (bitsInRow % 8 == 0) {
                row.push_back(static_cast<char>(packed));
                packed = 0;
            }
        }
        if (bitsInRow % 8 != 0)
            row.push_back(static_cast<char>(packed << (8 - bitsInRow % 8)));
        row.resize((row.size() + 3) / 4 * 4, '\0');
        const std::size_t offset = 14 + info.size() + gap;
        std::string out = "BM";
        putBytes(out, offset + row.size(), 4);
        putBytes(out, 0, 4);
        putBytes(out, offset, 4);
        return out + info + std::string(gap, '\x55') + row;
    }
};

struct Colour {
    int red, green, blue;
};

// The colours of the decoded row, or nothing when the picture is refused.
std::vector<Colour> decodedRow(const std::string& bytes)
{
    BITMAP* picture = PictureLoader::decode(bytes);
    if (!picture)
        return {};
    std::vector<Colour> row;
    for (int x = 0; x < picture->w; ++x) {
        const int pixel = getpixel(picture, x, 0);
        row.push_back({getr(pixel), getg(pixel), getb(pixel)});
    }
    destroy_bitmap(picture);
    return row;
}

std::string shown(const std::vector<Colour>& row)
{
    if (row.empty())
        return "refused";
    std::string out;
    for (const Colour& c : row) {
        char text[40];
        std::snprintf(text, sizeof text, "(%d,%d,%d) ", c.red, c.green, c.blue);
        out += text;
    }
    return out;
}

const std::vector<std::uint32_t> masks555 = {0x7C00, 0x03E0, 0x001F};
const std::vector<std::uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};
const std::vector<std::uint32_t> masks888 = {0xFF0000, 0xFF00, 0xFF};

// Red then green at the depth and masks.
std::vector<std::uint32_t> redGreen(const std::vector<std::uint32_t>& masks)
{
    return {masks[0], masks[1]};
}

} // namespace

// Every picture that passes decodes to its own colours: bit-field masks only
// at the depth the library reads them at, the later Windows headers (108 and
// 124 bytes) as well as the 40-byte one, with or without bit fields inside.
TEST(BmpLayoutTest, PicturesThatPassDecodeToTheirOwnColours)
{
    struct Case {
        const char* what;
        Row row;
        bool decoded;
    };
    auto bitFields = [](std::uint32_t infoSize, int bits, const std::vector<std::uint32_t>& masks) {
        return Row{infoSize, bits, 3, masks, redGreen(masks), {}, 0};
    };
    const Row plain24{40, 24, 0, {}, {0xFF0000, 0x00FF00}, {}, 0};
    const Row plain16{40, 16, 0, {}, {0x7C00, 0x03E0}, {}, 0};
    const Row indexed8{40, 8, 0, {}, {1, 0}, {0x00FF00, 0xFF0000}, 0};
    const Row indexed1{40, 1, 0, {}, {1, 0}, {0x00FF00, 0xFF0000}, 0};
    auto inHeader = [](Row row, std::uint32_t infoSize, std::size_t gap = 0) {
        row.infoSize = infoSize;
        row.gap = gap;
        return row;
    };
    const std::vector<Case> cases = {
        {"16-bit, 5-5-5 masks", bitFields(40, 16, masks555), true},
        {"16-bit, 5-6-5 masks", bitFields(40, 16, masks565), true},
        {"16-bit, 8-8-8 masks (read at 4 bytes a pixel)", bitFields(40, 16, masks888), false},
        {"32-bit, 8-8-8 masks", bitFields(40, 32, masks888), true},
        {"32-bit, 5-5-5 masks (read at 2 bytes a pixel)", bitFields(40, 32, masks555), false},
        {"32-bit, 5-6-5 masks", bitFields(40, 32, masks565), false},
        {"32-bit, blue-green-red masks", bitFields(40, 32, {0xFF, 0xFF00, 0xFF0000}), false},
        {"16-bit, 4-4-4 masks", bitFields(40, 16, {0x0F00, 0x00F0, 0x000F}), false},
        {"32-bit bit fields, pixels apart from the masks", inHeader(bitFields(40, 32, masks888), 40, 8), true},
        {"16-bit plain", plain16, true},
        {"24-bit, 108-byte header", inHeader(plain24, 108), true},
        {"24-bit, 124-byte header", inHeader(plain24, 124), true},
        {"24-bit, 124-byte header, gap before the pixels", inHeader(plain24, 124, 12), true},
        {"16-bit plain, 124-byte header", inHeader(plain16, 124), true},
        {"8-bit palette, 124-byte header", inHeader(indexed8, 124), true},
        {"1-bit palette, 108-byte header", inHeader(indexed1, 108), true},
        {"32-bit, 8-8-8 masks in a 124-byte header", bitFields(124, 32, masks888), true},
        {"32-bit, 8-8-8 masks in a 108-byte header", bitFields(108, 32, masks888), true},
        {"16-bit, 5-6-5 masks in a 124-byte header", bitFields(124, 16, masks565), true},
        {"16-bit, 5-5-5 masks in a 108-byte header, gap", inHeader(bitFields(108, 16, masks555), 108, 6), true},
        {"16-bit, 8-8-8 masks in a 124-byte header", bitFields(124, 16, masks888), false},
        {"32-bit, 5-5-5 masks in a 124-byte header", bitFields(124, 32, masks555), false},
        {"header of 56 bytes", inHeader(plain24, 56), false},
        {"header of 64 bytes", inHeader(plain24, 64), false},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.row.bytes();
        const std::vector<Colour> row = decodedRow(bytes);
        EXPECT_EQ(BmpHeader::fits(bytes.substr(0, BmpHeader::headLength), bytes.size()), c.decoded) << c.what;
        if (!c.decoded) {
            EXPECT_TRUE(row.empty()) << c.what << ": " << shown(row);
            continue;
        }
        ASSERT_EQ(row.size(), 2u) << c.what << ": " << shown(row);
        EXPECT_TRUE(row[0].red == 255 && row[0].green == 0 && row[0].blue == 0) << c.what << ": " << shown(row);
        EXPECT_TRUE(row[1].red == 0 && row[1].green == 255 && row[1].blue == 0) << c.what << ": " << shown(row);
    }
}

// What the library reads as it is goes to it unchanged; the rewrite of a
// later header keeps the file's own pixel bytes and states its own length.
TEST(BmpLayoutTest, RewritesOnlyWhatTheLibraryMisreads)
{
    EXPECT_FALSE(BmpLayout::forLibrary(Row{40, 24, 0, {}, {0xFF0000}, {}, 0}.bytes()));
    EXPECT_FALSE(BmpLayout::forLibrary(Row{40, 32, 3, masks888, {0xFF0000}, {}, 0}.bytes()));
    const std::string v5 = Row{124, 24, 0, {}, {0xFF0000, 0x123456}, {}, 0}.bytes();
    const std::optional<std::string> rewritten = BmpLayout::forLibrary(v5);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->size(), v5.size() - (124 - 40));
    EXPECT_EQ(rewritten->substr(54), v5.substr(14 + 124));
    EXPECT_TRUE(BmpHeader::fits(rewritten->substr(0, BmpHeader::headLength), rewritten->size()));
}

// ImageMagick's BMP writer, at its defaults, writes the 124-byte header: its
// pictures load (made at run time where the tool is installed).
TEST(BmpLayoutTest, ImageMagickDefaultPicturesLoad)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brenmoor-bmp-layout-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* arguments;
        Colour colour;
    };
    const std::vector<Case> cases = {
        {"-size 4x4 xc:red", {255, 0, 0}},
        // Alpha at or above one half is drawn opaque (see PictureAlphaTest).
        {"-size 5x3 xc:'rgba(0,0,255,0.75)'", {0, 0, 255}},
        {"-size 3x2 xc:lime -type palette", {0, 255, 0}},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / "made.bmp").string();
        const std::string command = std::string("convert ") + c.arguments + " '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        BITMAP* picture = PictureLoader::load(path);
        ASSERT_NE(picture, nullptr) << c.arguments;
        const int pixel = getpixel(picture, picture->w - 1, picture->h - 1);
        EXPECT_EQ(getr(pixel), c.colour.red) << c.arguments;
        EXPECT_EQ(getg(pixel), c.colour.green) << c.arguments;
        EXPECT_EQ(getb(pixel), c.colour.blue) << c.arguments;
        destroy_bitmap(picture);
    }
    std::filesystem::remove_all(folder);
}
