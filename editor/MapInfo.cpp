/*
 * Keeps the used tiles packed below tileCount, so a search needs no gap checks.
 */
#include "editor/MapInfo.h"

bool MapInfo::AddTile(const MapTile& tile)
{
    if (tileCount < 0 || tileCount >= PlaceLimit)
        return false;
    tiles[tileCount] = tile;
    ++tileCount;
    return true;
}

std::int16_t MapInfo::FindTileAt(int px, int py) const
{
    for (int i = 0; i < tileCount; ++i) {
        if (tiles[i].contains(px, py))
            return static_cast<std::int16_t>(i);
    }
    return -1;
}

void MapInfo::DeleteTile(int index)
{
    if (index < 0 || index >= tileCount)
        return;
    const int last = tileCount - 1;
    // Deleting index 1 of 5 tiles puts tile 4 there, so FindTileAt's search order changes.
    if (index != last)
        tiles[index] = tiles[last];
    --tileCount;
}
