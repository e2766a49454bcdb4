#pragma once

#include "editor/MapTile.h"

#include <array>
#include <cstdint>

// The map being edited: its size, background colour and the table of placed
// pictures. The table has one slot more than the user may fill by placing, so
// that a map file with 1001 records can still be opened.
struct MapInfo {
    static constexpr int SlotCount = 1001;
    static constexpr int PlaceLimit = 1000;
    // The one message of the table's limit.
    static constexpr const char* TileCountTooMany = "tile count too many!";

    std::int16_t mapWidth = 0;
    std::int16_t mapHeight = 0;
    std::int16_t bgRed = 0;
    std::int16_t bgGreen = 0;
    std::int16_t bgBlue = 0;
    // Slots at or above tileCount keep whatever they last held.
    std::array<MapTile, SlotCount> tiles{};
    std::int16_t tileCount = 0;

    // Appends a copy of the tile; false (table unchanged) once 1000 tiles are
    // used, and the caller shows TileCountTooMany.
    bool AddTile(const MapTile& tile);
    // Index of the first tile whose area holds the point, or -1.
    std::int16_t FindTileAt(int px, int py) const;
    // Moves the last tile into the hole; -1 (or any index not in use) does nothing.
    void DeleteTile(int index);
};
