#include "game/BmpHeader.h"
#include "game/LittleEndian.h"

#include <algorithm>

namespace {

constexpr std::uint64_t fileHeaderSize = 14;
// The Windows header, its later forms (the same fields first, then the
// bit-field masks and colour-space data), and the older OS/2 one with 16-bit
// sizes.
constexpr std::uint32_t windowsHeaderSize = 40;
constexpr std::uint32_t v4HeaderSize = 108;
constexpr std::uint32_t v5HeaderSize = 124;
constexpr std::uint32_t os2HeaderSize = 12;
static_assert(BmpHeader::headLength == fileHeaderSize + v5HeaderSize);
// The red, green and blue masks of a bit-field picture: right after the
// 40-byte header, or inside the later ones at the same place.
constexpr std::size_t masksAt = fileHeaderSize + windowsHeaderSize;
constexpr std::uint64_t masksSize = 12;

constexpr std::uint32_t uncompressed = 0;
// Run-length pictures, 8 and 4 bits a pixel: BmpRunLength decodes them, the
// library's decoder never sees them (it follows their runs past the
// picture's own memory).
constexpr std::uint32_t runsOf8Bits = 1;
constexpr std::uint32_t runsOf4Bits = 2;
constexpr std::uint32_t bitFields = 3;

bool depthKnown(std::uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool compressionFits(std::uint32_t compression, std::uint32_t bits)
{
    switch (compression) {
    case uncompressed:
        return true;
    case runsOf8Bits:
        return bits == 8;
    case runsOf4Bits:
        return bits == 4;
    case bitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// The library picks its pixel size by the masks, not by the depth the header
// states, and knows only the 5-5-5, 5-6-5 and 8-8-8 masks: only these, each
// at the depth it is read at, decode right.
bool masksFit(std::uint32_t bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    if (bits == 16)
        return (red == 0x7C00 && green == 0x03E0 && blue == 0x001F) ||
               (red == 0xF800 && green == 0x07E0 && blue == 0x001F);
    return bits == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF;
}

bool isWindowsLayout(std::uint32_t infoSize)
{
    return infoSize == windowsHeaderSize || infoSize == v4HeaderSize || infoSize == v5HeaderSize;
}

} // namespace

bool BmpHeader::fits(std::string_view head, std::uint64_t fileLength)
{
    if (head.size() < fileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M')
        return false;
    if (fileLength > maxFileLength)
        return false;
    // A file shorter than its own header says it is has been cut off.
    if (littleEndian(head, 2, 4) > fileLength)
        return false;
    const std::uint64_t dataOffset = littleEndian(head, 10, 4);
    const std::uint32_t infoSize = littleEndian(head, 14, 4);

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = uncompressed;
    if (isWindowsLayout(infoSize) && head.size() >= fileHeaderSize + infoSize) {
        width = static_cast<std::int32_t>(littleEndian(head, 18, 4));
        height = static_cast<std::int32_t>(littleEndian(head, 22, 4));
        bits = littleEndian(head, 28, 2);
        compression = littleEndian(head, 30, 4);
    } else if (infoSize == os2HeaderSize && head.size() >= fileHeaderSize + os2HeaderSize) {
        width = static_cast<std::int16_t>(littleEndian(head, 18, 2));
        height = static_cast<std::int16_t>(littleEndian(head, 20, 2));
        bits = littleEndian(head, 24, 2);
        if (bits == 16 || bits == 32)
            return false;
    } else {
        return false;
    }

    // The library reads neither top-down (negative height) pictures nor
    // empty ones.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide || width * height > maxPixels)
        return false;
    if (!depthKnown(bits) || !compressionFits(compression, bits))
        return false;
    // The masks of the 40-byte header follow it, before the pixels.
    std::uint64_t headerEnd = fileHeaderSize + infoSize;
    if (compression == bitFields) {
        headerEnd = std::max<std::uint64_t>(headerEnd, masksAt + masksSize);
        if (head.size() < masksAt + masksSize ||
            !masksFit(bits, littleEndian(head, masksAt, 4), littleEndian(head, masksAt + 4, 4), littleEndian(head, masksAt + 8, 4)))
            return false;
    }
    if (dataOffset < headerEnd || dataOffset > fileLength)
        return false;

    // Runs have no length of their own: their decoder stops at the end of
    // the file and writes nothing outside the picture.
    if (compression == runsOf8Bits || compression == runsOf4Bits)
        return true;
    const std::uint64_t dataLength = fileLength - dataOffset;
    // Rows are padded to whole 32-bit words.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return rowBytes * static_cast<std::uint64_t>(height) <= dataLength;
}
