/*
 * Rebuilds a BMP held in memory so that its pixels directly follow a 40-byte header and the masks
 * or palette. The head is assembled first, then the fields that depend on its length are patched,
 * and the pixels go on last.
 */
#include "game/BmpLayout.h"
#include "game/LittleEndian.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::uint32_t libraryHeaderBytes = 40;
constexpr std::uint32_t os2HeaderBytes = 12;
constexpr std::size_t maskBytes = 12;
constexpr std::uint32_t bitFieldCompression = 3;

void writeLittle(std::string& bytes, std::size_t at, std::uint64_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::optional<std::string> BmpLayout::forLibrary(std::string_view bytes)
{
    if (bytes.size() < fileHeaderBytes + libraryHeaderBytes)
        return std::nullopt;
    const std::uint32_t infoSize = littleEndian(bytes, 14, 4);
    if (infoSize == os2HeaderBytes)
        return std::nullopt;
    const std::size_t dataOffset = littleEndian(bytes, 10, 4);
    const bool bitFields = littleEndian(bytes, 30, 4) == bitFieldCompression;
    const std::size_t masksEnd = fileHeaderBytes + libraryHeaderBytes + maskBytes;
    // With masks, a 40-byte header is left alone only when the pixels start at 14 + 40 + 12 = 66.
    const bool pixelsAfterMasks = !bitFields || dataOffset == masksEnd;
    // The offset checks also keep the unsigned palette length below from wrapping.
    if ((infoSize == libraryHeaderBytes && pixelsAfterMasks) || dataOffset > bytes.size() ||
        dataOffset < fileHeaderBytes + infoSize || (bitFields && bytes.size() < masksEnd))
        return std::nullopt;

    std::string out(bytes.substr(0, fileHeaderBytes + libraryHeaderBytes));
    writeLittle(out, 14, libraryHeaderBytes);
    if (bitFields)
        out.append(bytes.substr(fileHeaderBytes + libraryHeaderBytes, maskBytes));
    else
        // The palette, and whatever lies between it and the pixels.
        out.append(bytes.substr(fileHeaderBytes + infoSize, dataOffset - fileHeaderBytes - infoSize));
    // Until the pixels are appended, the string's length is their offset: a 24-bit picture with a
    // 124-byte header and no palette goes from 138 to 54.
    writeLittle(out, 10, out.size());
    writeLittle(out, 2, out.size() + (bytes.size() - dataOffset));
    out.reserve(out.size() + (bytes.size() - dataOffset));
    out.append(bytes.substr(dataOffset));
    return out;
}
