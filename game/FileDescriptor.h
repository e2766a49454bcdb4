#pragma once

#include <unistd.h>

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

private:
    int fd;
};
