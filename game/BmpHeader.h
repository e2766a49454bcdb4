#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The one rule for which BMP files the game decodes, shared with the map
// editor so that its catalogue never offers a picture the game refuses. It
// needs no graphics library: it reads the header bytes alone.
//
// The library's BMP reader trusts the header: a height of a hundred million
// makes it ask for gigabytes, a truncated file decodes as garbage, and its
// run-length decoder writes past the picture. So only uncompressed (and
// bit-field) pictures whose header fits the file pass, and run-length ones
// (8 bits a pixel in RLE8, 4 in RLE4, bottom row first, as the format has
// them) whose header does: BmpRunLength decodes those, within the picture.
//
// The header may be the Windows one of 40 bytes, its later forms of 108 and
// 124 bytes (which common tools write; their extra fields carry colour-space
// data the game does not use), or the older OS/2 one. The library reads only
// the 40-byte and the OS/2 layouts: BmpLayout gives it the others in the
// 40-byte one.
class BmpHeader {
public:
    // The largest width or height, and the largest area, a picture may claim;
    // far beyond any picture of the game, small enough to allocate.
    static constexpr int maxSide = 16384;
    static constexpr std::int64_t maxPixels = std::int64_t{1} << 26;
    // The longest file that may hold a picture: the pixels of the largest
    // picture at 32 bits, and room for the header and palette before them.
    static constexpr std::uint64_t maxFileLength = (std::uint64_t{1} << 28) + (std::uint64_t{1} << 20);
    // How much of the start of a file the check reads: the file header and
    // the longest header layout.
    static constexpr std::size_t headLength = 14 + 124;

    // `head` is the start of the file (its first `headLength` bytes, or the
    // whole file when it is shorter), `fileLength` the file's length in bytes.
    static bool fits(std::string_view head, std::uint64_t fileLength);
};
