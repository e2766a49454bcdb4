/*
 * Serves the library's packfile reads from a string_view. The constructor registers a table of
 * callbacks with this object as their userdata, and self turns that pointer back into the object.
 * Reads, put-backs and skips share position, which stays between 0 and the size of the bytes;
 * writes are refused.
 */
#include "game/MemoryPackfile.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>

namespace {

MemoryPackfile& self(void* userdata)
{
    return *static_cast<MemoryPackfile*>(userdata);
}

} // namespace

MemoryPackfile::MemoryPackfile(std::string_view bytes)
    : bytes(bytes)
{
    // The library keeps a pointer to the table for the packfile's life.
    static const PACKFILE_VTABLE table = {closeFile, readByte, unreadByte, readBytes, writeByte, writeBytes, skip, atEnd, failed};
    file = pack_fopen_vtable(&table, this);
}

MemoryPackfile::~MemoryPackfile()
{
    if (file)
        pack_fclose(file);
}

int MemoryPackfile::closeFile(void*)
{
    // The bytes belong to the caller.
    return 0;
}

int MemoryPackfile::readByte(void* userdata)
{
    MemoryPackfile& memory = self(userdata);
    if (memory.position >= memory.bytes.size())
        return EOF;
    // The cast keeps a byte of 0xFF at 255 instead of a negative value that could pass for EOF.
    return static_cast<unsigned char>(memory.bytes[memory.position++]);
}

int MemoryPackfile::unreadByte(int c, void* userdata)
{
    MemoryPackfile& memory = self(userdata);
    if (memory.position == 0)
        return EOF;
    // Only the position steps back: the view is read-only, so the next read gives the stored byte,
    // whatever c was.
    --memory.position;
    return c;
}

long MemoryPackfile::readBytes(void* buffer, long count, void* userdata)
{
    MemoryPackfile& memory = self(userdata);
    if (count <= 0)
        return 0;
    // Position never exceeds the size, so the subtraction cannot wrap. With 10 bytes and position
    // 8, a request for 5 copies 2.
    const std::size_t taken =
        std::min(static_cast<std::size_t>(count), memory.bytes.size() - memory.position);
    std::memcpy(buffer, memory.bytes.data() + memory.position, taken);
    memory.position += taken;
    return static_cast<long>(taken);
}

int MemoryPackfile::writeByte(int, void*)
{
    return EOF;
}

long MemoryPackfile::writeBytes(const void*, long, void*)
{
    return 0;
}

int MemoryPackfile::skip(void* userdata, int offset)
{
    // The library seeks only forward, relative to where it is.
    MemoryPackfile& memory = self(userdata);
    // A skip may land exactly on the end; one that fails leaves the position alone.
    if (offset < 0 || static_cast<std::size_t>(offset) > memory.bytes.size() - memory.position)
        return -1;
    memory.position += static_cast<std::size_t>(offset);
    return 0;
}

int MemoryPackfile::atEnd(void* userdata)
{
    MemoryPackfile& memory = self(userdata);
    return memory.position >= memory.bytes.size();
}

int MemoryPackfile::failed(void*)
{
    // Running out of bytes shows through short counts and atEnd, not as an error.
    return 0;
}
