#pragma once

#include "editor/MapInfo.h"

#include <string>
#include <string_view>
#include <vector>

// The catalogue's picture names: entry i names the picture of tileIndex i.
using PictureNames = std::vector<std::string>;

// The closing line of every map file the editor writes.
inline constexpr const char* MapFileClosingLine = "Gridsmith for Brenmoor 1.0";

// Whether a picture name survives a map file: the game ends a name at any
// blank (space, tab, line end) and the editor at a comma or line end, so a
// name holding one of them reads back as another name or shifts the fields.
bool MapFileCanCarryName(std::string_view name);

// The exact text of a map file for the map: CRLF line ends, " n " for a number
// that is zero or positive and "-n " for a negative one, a name line per tile
// (the catalogue's name, or the tile's own name when its index names no entry),
// then the closing line.
std::string MapFileText(const MapInfo& map, const PictureNames& names);

// Writes the map file through a temporary file that replaces the target only
// once it is complete. A path that names something other than a regular file
// (a FIFO, a device, a folder) is refused and left as it is. On failure the
// message names the file and the reason, and says whether an old file was kept
// or nothing was saved.
bool SaveMapFile(const MapInfo& map, const PictureNames& names, const std::string& path,
                 std::string& message);

// Reads map text into a copy of `map` and hands it over only when the whole
// header and every record could be read; otherwise `map` is left as it was and
// `what` says what is wrong (a byte-order mark is named as such). A name
// found in the catalogue gets its index, any other name keeps itself with
// index -1.
bool ReadMapText(std::string_view text, const PictureNames& names, MapInfo& map, std::string& what);

// Reads the map file at the path as the game reads it: without blocking, only
// a regular file, and only up to the game's bound of 64 MiB. On failure the
// message names the file and what is wrong, and `map` is unchanged.
bool OpenMapFile(MapInfo& map, const PictureNames& names, const std::string& path,
                 std::string& message);
