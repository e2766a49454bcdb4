#include "game/DataFile.h"
#include "game/FileDescriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> DataFile::read(const std::string& path, std::size_t maxBytes)
{
    // O_NONBLOCK: opening a FIFO that nobody writes returns at once instead
    // of waiting for a writer; O_NOCTTY: a terminal never becomes the game's.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
        return std::nullopt;

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    if (file.readToEnd(bytes, maxBytes) != FileDescriptor::ReadEnd::whole)
        return std::nullopt;
    return bytes;
}
