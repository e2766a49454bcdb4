#include "editor/RegularFile.h"
#include "game/FileDescriptor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nothing for a regular file; otherwise what it is, for the user.
std::optional<std::string> describeNonRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return "it is a folder";
    const char* kind = S_ISFIFO(mode)                  ? "a FIFO"
        : S_ISCHR(mode) || S_ISBLK(mode)               ? "a device"
        : S_ISSOCK(mode)                               ? "a socket"
                                                       : "something";
    return std::string("it is ") + kind + ", not a regular file";
}

std::string sizeInWords(std::size_t bytes)
{
    constexpr std::size_t MiB = std::size_t{1} << 20;
    if (bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::optional<std::string> RegularFile::notRegular(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return describeNonRegular(info.st_mode);
}

std::optional<std::string> RegularFile::read(const std::string& path, std::size_t maxBytes, std::string& why)
{
    // What is plainly no regular file is not even opened: opening a device
    // may do something of its own (a tape rewinds).
    if (auto what = notRegular(path)) {
        why = *what;
        return std::nullopt;
    }
    // O_NONBLOCK: should a FIFO have taken the file's place meanwhile, opening
    // it returns at once instead of waiting for a writer; O_NOCTTY: a terminal
    // never becomes the editor's.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || fstat(file.get(), &info) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    if (auto what = describeNonRegular(info.st_mode)) {
        why = *what;
        return std::nullopt;
    }
    const std::string tooLarge = "it is larger than " + sizeInWords(maxBytes);
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
        why = tooLarge;
        return std::nullopt;
    }

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    switch (file.readToEnd(bytes, maxBytes)) {
    case FileDescriptor::ReadEnd::whole:
        break;
    case FileDescriptor::ReadEnd::tooLarge:
        why = tooLarge;
        return std::nullopt;
    case FileDescriptor::ReadEnd::failed:
        why = std::string("it cannot be read (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    return bytes;
}
