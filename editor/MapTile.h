#pragma once

#include <cstdint>
#include <string>

// One placed picture of the map. The numeric fields are those a map file
// carries; `imageName` is the picture's file name as it was placed or read, kept
// so that a map naming a picture missing from the catalogue is written back
// unchanged.
struct MapTile {
    std::int16_t x = 0;          // map x of the left edge, pixels
    std::int16_t y = 0;          // map y of the top edge, pixels
    std::uint8_t objectType = 0; // 0 decoration, 1 obstacle, 2 free fall
    std::uint8_t layer = 0;      // 0 background, 1 objects, 2 effects
    std::int16_t tileIndex = 0;  // catalogue index of the picture, -1 for none
    std::int16_t srcX = 0;       // source rectangle inside the picture
    std::int16_t srcY = 0;
    std::int16_t width = 0;      // also the size of the tile's area on the map
    std::int16_t height = 0;
    std::string imageName;

    // The tile's area is half-open: (x, y) is inside, (x + width, y) is not.
    // Sums are taken as int so that no edge wraps.
    bool contains(int px, int py) const
    {
        return x <= px && px < int(x) + int(width) && y <= py && py < int(y) + int(height);
    }

    bool operator==(const MapTile&) const = default;
};
