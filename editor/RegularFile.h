#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The editor reads its files as the game reads its data files: whole, from
// one open of the path that never blocks, and only from a regular file of at
// most a given size. A FIFO that nobody writes, a device or a folder is
// refused at once instead of holding the window (and the unsaved map) in an
// open or a read, and a file past the bound costs no memory.
class RegularFile {
public:
    // The file's bytes; or nothing, with `why` saying what is wrong in words
    // that follow "Cannot open ...: " ("it is a FIFO, not a regular file",
    // "it is larger than 64 MiB", or the system's reason).
    static std::optional<std::string> read(const std::string& path, std::size_t maxBytes, std::string& why);

    // What stands at the path, links followed, when it is something other
    // than a regular file ("it is a device, not a regular file", "it is a
    // folder"); nothing when it is a regular file or when nothing is there.
    static std::optional<std::string> notRegular(const std::string& path);
};
