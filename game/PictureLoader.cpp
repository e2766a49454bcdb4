#include "game/PictureLoader.h"

#include "game/BmpHeader.h"

#include <allegro.h>

#include <fstream>

BITMAP* PictureLoader::load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return nullptr;
    const std::streamoff length = file.tellg();
    if (length < 0)
        return nullptr;
    std::string head(BmpHeader::headLength, '\0');
    file.seekg(0);
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    if (!BmpHeader::fits(head, static_cast<std::uint64_t>(length)))
        return nullptr;
    // The BMP reader itself, whatever the name ends in: the bytes that were
    // checked are the bytes that get decoded.
    return load_bmp(path.c_str(), nullptr);
}
