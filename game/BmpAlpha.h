#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Which pixels of a picture are transparent: one rule for the game and the
// map editor, so that a picture looks the same in both. It needs no graphics
// library: it reads the file's bytes alone.
//
// A picture has an alpha channel only when its file says so: a 16- or 32-bit
// picture whose header is the 108- or 124-byte one with a non-zero alpha mask
// within the pixel's bits (as ImageMagick writes a picture with transparent
// parts). Its pixels whose alpha is below one half are transparent; all
// others are opaque, the half-transparent ones at or above one half too,
// since the game draws a pixel or leaves it out. The fourth byte of a 32-bit
// picture with the 40-byte header is no alpha: tools leave it 0 there, and
// such pictures stay opaque.
class BmpAlpha {
public:
    // The alpha channel of the picture in `bytes`, or nothing when the file
    // declares none or is not a picture the game decodes (BmpHeader::fits).
    static std::optional<BmpAlpha> of(std::string_view bytes);

    int width() const { return columns; }
    int height() const { return rows; }
    // Whether the pixel in column x of row y, counted from the top left, is
    // transparent; x and y lie within the picture.
    bool transparent(int x, int y) const;

private:
    BmpAlpha() = default;

    std::string_view pixels; // the rows, bottom row first
    std::size_t rowBytes = 0;
    std::size_t pixelBytes = 0;
    int columns = 0;
    int rows = 0;
    std::uint32_t mask = 0;
    int shift = 0;
};
