#include "game/BmpAlpha.h"

#include "game/BmpHeader.h"
#include "game/LittleEndian.h"

#include <bit>

std::optional<BmpAlpha> BmpAlpha::of(std::string_view bytes)
{
    if (!BmpHeader::fits(bytes.substr(0, BmpHeader::headLength), bytes.size()))
        return std::nullopt;
    // Only the later headers hold an alpha mask: 16 bytes after the 40 the
    // layouts share, after the red, green and blue masks.
    constexpr std::size_t infoAt = 14;
    constexpr std::size_t alphaMaskAt = infoAt + 40 + 12;
    const std::uint32_t infoSize = littleEndian(bytes, infoAt, 4);
    const std::uint32_t bits = littleEndian(bytes, 28, 2);
    if ((infoSize != 108 && infoSize != 124) || (bits != 16 && bits != 32))
        return std::nullopt;
    BmpAlpha alpha;
    alpha.mask = littleEndian(bytes, alphaMaskAt, 4);
    // A mask reaching past a 16-bit pixel names bits the pixels do not hold:
    // read as alpha, they would leave the whole picture out.
    if (alpha.mask == 0 || (bits == 16 && alpha.mask > 0xFFFF))
        return std::nullopt;
    alpha.shift = std::countr_zero(alpha.mask);
    alpha.columns = static_cast<int>(littleEndian(bytes, 18, 4));
    alpha.rows = static_cast<int>(littleEndian(bytes, 22, 4));
    alpha.pixelBytes = bits / 8;
    // Rows are padded to whole 32-bit words; BmpHeader::fits has checked
    // that all of them lie within the file.
    alpha.rowBytes = (static_cast<std::size_t>(alpha.columns) * bits + 31) / 32 * 4;
    alpha.pixels = bytes.substr(littleEndian(bytes, 10, 4));
    return alpha;
}

bool BmpAlpha::transparent(int x, int y) const
{
    const std::size_t at = static_cast<std::size_t>(rows - 1 - y) * rowBytes + static_cast<std::size_t>(x) * pixelBytes;
    const std::uint32_t pixel = littleEndian(pixels, at, static_cast<int>(pixelBytes));
    // The alpha's bits, against their largest value: below one half is
    // transparent (0 to 127 of 255, or 0 of 1).
    const std::uint64_t value = (pixel & mask) >> shift;
    const std::uint64_t full = mask >> shift;
    return 2 * value < full;
}
