#pragma once

// Small pictures with and without an alpha channel, written field by field,
// for the game's and the editor's tests of their one transparency rule: both
// decode the same bytes and must find the same transparent pixels.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace AlphaPictures {

struct Pixel {
    int red, green, blue, alpha;
};

// 4 by 2 pixels, from the top left: the ground as ImageMagick writes it
// (black, alpha 0), red just below and just at one half, then the rest of
// the range from 1 to 254.
constexpr int width = 4;
constexpr int height = 2;
inline const std::vector<Pixel> pixels = {
    {0, 0, 0, 0},   {255, 0, 0, 127}, {255, 0, 0, 128},     {255, 0, 0, 255},
    {0, 0, 255, 1}, {0, 255, 0, 254}, {255, 255, 255, 0}, {0, 0, 255, 255},
};

struct Layout {
    const char* name;
    std::uint32_t infoSize;
    int bits;
    std::uint32_t compression; // 0 none, 3 bit fields
    std::uint32_t alphaMask;   // in the later headers only
    bool hasAlpha;             // whether the file declares an alpha channel
};

// Each picture stores every pixel's alpha in the bits an alpha mask would
// name, whether or not its header names them: in the 40-byte header's 32-bit
// pictures the fourth byte is no alpha and the picture is opaque.
inline const std::vector<Layout> layouts = {
    {"124-byte header, bit fields, alpha mask", 124, 32, 3, 0xFF000000u, true},
    {"108-byte header, bit fields, alpha mask", 108, 32, 3, 0xFF000000u, true},
    {"124-byte header, no bit fields, alpha mask", 124, 32, 0, 0xFF000000u, true},
    {"108-byte header, 16 bits, one alpha bit", 108, 16, 3, 0x8000u, true},
    {"124-byte header, bit fields, no alpha mask", 124, 32, 3, 0, false},
    {"124-byte header, 16 bits, alpha mask past the pixel", 124, 16, 3, 0xFF000000u, false},
    {"40-byte header, 32 bits", 40, 32, 0, 0, false},
    {"40-byte header, 32 bits, bit fields", 40, 32, 3, 0, false},
};

inline bool transparent(const Layout& layout, const Pixel& pixel)
{
    return layout.hasAlpha && pixel.alpha < 128;
}

inline void putLittle(std::string& out, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string bytes(const Layout& layout)
{
    const bool wide = layout.bits == 32;
    const std::uint32_t red = wide ? 0xFF0000u : 0x7C00u;
    const std::uint32_t green = wide ? 0xFF00u : 0x3E0u;
    const std::uint32_t blue = wide ? 0xFFu : 0x1Fu;
    const std::uint32_t alphaBits = wide ? 0xFF000000u : 0x8000u;
    std::string info;
    putLittle(info, layout.infoSize, 4);
    putLittle(info, width, 4);
    putLittle(info, height, 4);
    putLittle(info, 1, 2);
    putLittle(info, static_cast<std::uint64_t>(layout.bits), 2);
    putLittle(info, layout.compression, 4);
    info.append(20, '\0');
    if (layout.infoSize >= 108) {
        for (std::uint32_t mask : {red, green, blue, layout.alphaMask})
            putLittle(info, mask, 4);
        info += "BGRs";
        info.resize(layout.infoSize, '\0');
    } else if (layout.compression == 3) {
        for (std::uint32_t mask : {red, green, blue})
            putLittle(info, mask, 4);
    }
    // A channel's value scaled to its mask's bits, rounded.
    auto scaled = [](int value, std::uint32_t mask) {
        const int shift = std::countr_zero(mask);
        const std::uint64_t full = mask >> shift;
        return ((static_cast<std::uint64_t>(value) * full + 127) / 255) << shift;
    };
    std::string rows;
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const Pixel& p = pixels[static_cast<std::size_t>(y * width + x)];
            putLittle(row,
                      scaled(p.red, red) | scaled(p.green, green) | scaled(p.blue, blue) | scaled(p.alpha, alphaBits),
                      layout.bits / 8);
        }
        row.resize((row.size() + 3) / 4 * 4, '\0');
        rows += row;
    }
    const std::size_t offset = 14 + info.size();
    std::string out = "BM";
    putLittle(out, offset + rows.size(), 4);
    putLittle(out, 0, 4);
    putLittle(out, offset, 4);
    return out + info + rows;
}

} // namespace AlphaPictures
