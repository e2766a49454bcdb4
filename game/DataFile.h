#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The one way the game reads its data files (pictures, sounds, maps, role
// descriptions): whole, into memory, so that a loader checks and decodes the
// very bytes it read, from one open of the path.
//
// The path is opened without blocking and must name a regular file: a FIFO
// with no writer, a device or a directory is refused at once instead of
// holding the thread (and with it the script lock) in open or read. A file
// longer than the loader's bound is refused as well, so a stray huge file
// costs no memory.
class DataFile {
public:
    // The file's bytes, or nothing when it cannot be opened, is not a
    // regular file, cannot be read, or holds more than maxBytes.
    static std::optional<std::string> read(const std::string& path, std::size_t maxBytes);
};
