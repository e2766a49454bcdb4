#pragma once

#include <cstddef>
#include <string_view>

struct PACKFILE;

// A library packfile that reads from bytes in memory, so that the library's
// decoders (pictures, samples, MIDI pieces) work on bytes the game has
// already read and checked instead of opening a path of their own. The bytes
// must outlive the packfile; it is closed with this object.
class MemoryPackfile {
public:
    explicit MemoryPackfile(std::string_view bytes);
    ~MemoryPackfile();
    MemoryPackfile(const MemoryPackfile&) = delete;
    MemoryPackfile& operator=(const MemoryPackfile&) = delete;

    // The packfile, or null when the library could not make one.
    PACKFILE* get() const { return file; }

private:
    static int closeFile(void* userdata);
    static int readByte(void* userdata);
    static int unreadByte(int c, void* userdata);
    static long readBytes(void* buffer, long count, void* userdata);
    static int writeByte(int c, void* userdata);
    static long writeBytes(const void* buffer, long count, void* userdata);
    static int skip(void* userdata, int offset);
    static int atEnd(void* userdata);
    static int failed(void* userdata);

    std::string_view bytes;
    std::size_t position = 0;
    PACKFILE* file = nullptr;
};
