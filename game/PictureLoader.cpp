#include "game/PictureLoader.h"

#include "game/BmpHeader.h"
#include "game/BmpLayout.h"
#include "game/BmpRunLength.h"
#include "game/DataFile.h"
#include "game/MemoryPackfile.h"
#include "game/PictureMask.h"

#include <allegro.h>

BITMAP* PictureLoader::load(const std::string& path)
{
    const std::optional<std::string> bytes = DataFile::read(path, BmpHeader::maxFileLength);
    if (!bytes)
        return nullptr;
    return decode(*bytes);
}

BITMAP* PictureLoader::decode(std::string_view bytes)
{
    if (!BmpHeader::fits(bytes.substr(0, BmpHeader::headLength), bytes.size()))
        return nullptr;
    // Run-length pictures never reach the library's decoder: it gets the
    // same picture uncompressed.
    if (const std::optional<std::string> expanded = BmpRunLength::uncompressed(bytes))
        return decode(*expanded);
    // The BMP reader itself, whatever the name ends in, over the bytes that
    // were checked: nothing opens the path again. A layout the reader
    // misreads is handed to it rewritten into one it reads right.
    const std::optional<std::string> rewritten = BmpLayout::forLibrary(bytes);
    MemoryPackfile memory(rewritten ? std::string_view(*rewritten) : bytes);
    if (!memory.get())
        return nullptr;
    // A palette shorter than the indices the pixels use leaves the rest of
    // the entries as they were: black, not whatever the stack held.
    PALETTE palette{};
    BITMAP* picture = load_bmp_pf(memory.get(), palette);
    // The reader drops the alpha channel: its transparent pixels are put back.
    if (picture)
        PictureMask::apply(picture, bytes);
    return picture;
}
