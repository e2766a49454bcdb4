#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The run-length forms of the BMP picture: 8 bits a pixel (RLE8) and 4 bits
// a pixel (RLE4), as ImageMagick writes a palette picture of more than 16
// colours and other tools write with their run-length option. The library's
// own decoder follows the runs past the picture's memory, so the game and
// Gridsmith decode them here and hand on an uncompressed picture instead.
//
// The stream is read pair by pair: a count of 1 to 255 repeats the next byte
// (RLE4: its two halves in turn); a count of 0 starts an escape: 0 ends the
// row, 1 ends the picture, 2 moves right and up by the next two bytes, and 3
// to 255 copies that many pixels as they stand (padded to a whole 16-bit
// word). Rows run from the bottom up.
//
// Nothing is read past the stream nor written outside the picture: pixels a
// run or a copy puts past the end of a row are dropped, a move past the row's
// end leaves the rest of that row alone, and a move or a row end past the
// top row ends the picture, as does the end of the stream, whether or not it
// carries its end mark. A pixel the stream never sets takes palette index
// 0. The work is bounded by the stream's length plus the picture's area.
class BmpRunLength {
public:
    // The palette indices the run stream sets on a picture of `width` by
    // `height` pixels (each at least 1), `bits` 8 for RLE8 or 4 for RLE4:
    // `width` times `height` bytes, bottom row first.
    static std::vector<std::uint8_t> decode(std::string_view runs, int width, int height, int bits);

    // The picture as an uncompressed 8-bit BMP with the 40-byte Windows
    // header, bottom row first, its palette padded with black to 256
    // entries; nothing when the picture is not run-length encoded. `bytes`
    // must pass BmpHeader::fits; so does what comes out.
    static std::optional<std::string> uncompressed(std::string_view bytes);
};
