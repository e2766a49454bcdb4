#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

// Owns an open file descriptor and closes it however the scope ends. Header
// only: Gridsmith's file reads use it too, without the game library.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd; }

    enum class ReadEnd { whole, failed, tooLarge };
    // Appends what is left to read to `bytes`, to the end rather than to a
    // length known before: a file may grow meanwhile, and some report no
    // length at all. A read that would take `bytes` past `maxBytes` stops
    // with tooLarge; a failed read with failed (errno tells why).
    ReadEnd readToEnd(std::string& bytes, std::size_t maxBytes) const
    {
        char piece[16384];
        for (;;) {
            const ssize_t got = ::read(fd, piece, sizeof piece);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return ReadEnd::failed;
            }
            if (got == 0)
                return ReadEnd::whole;
            if (static_cast<std::size_t>(got) > maxBytes - bytes.size())
                return ReadEnd::tooLarge;
            bytes.append(piece, static_cast<std::size_t>(got));
        }
    }

private:
    int fd;
};
