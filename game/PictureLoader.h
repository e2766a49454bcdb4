#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct BITMAP;

// Every picture the game shows comes through here. The library's BMP reader
// trusts the header: a height of a hundred million makes it ask for gigabytes
// and crash, and a truncated file decodes as garbage. The header is checked
// against the file first, and a picture that fails the check is not loaded.
class PictureLoader {
public:
    // The largest width or height, and the largest area, a picture may claim;
    // far beyond any picture of the game, small enough to allocate.
    static constexpr int maxSide = 16384;
    static constexpr std::int64_t maxPixels = std::int64_t{1} << 26;

    // The picture at the path, or nullptr when the file cannot be read, is
    // not a BMP whose header fits the file, or the library refuses it.
    static BITMAP* load(const std::string& path);

    // The check alone: `head` is the start of the file (its first 54 bytes
    // are enough), `fileLength` the whole file's length in bytes.
    static bool headerFits(std::string_view head, std::uint64_t fileLength);
};
