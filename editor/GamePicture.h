#pragma once

#include <QString>

#include <optional>
#include <string>

// The bytes of the file at the path when the game loads it as a picture, by
// the game's own rule for picture files, read as the game reads them (a
// regular file only, opened without blocking); nothing when the game refuses
// it. The catalogue offers nothing else, so no saved map names a picture the
// game refuses, and a link to a FIFO or a device in the folder is left out
// instead of holding start-up. A run-length picture comes back uncompressed,
// decoded by the game's own decoder, so that both show the same pixels.
std::optional<std::string> GamePictureBytes(const QString& path);
