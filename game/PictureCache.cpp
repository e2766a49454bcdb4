#include "game/PictureCache.h"

#include "game/PictureLoader.h"

#include <allegro.h>

#include <iterator>

PictureCache& PictureCache::shared()
{
    static PictureCache cache;
    return cache;
}

PictureCache::Picture PictureCache::load(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto key = std::make_pair(path, get_color_depth());
    if (Picture picture = pictures[key].lock())
        return picture;
    // Entries of pictures whose users are all gone; the new one is added below.
    for (auto entry = pictures.begin(); entry != pictures.end();)
        entry = entry->second.expired() ? pictures.erase(entry) : std::next(entry);
    // The one place a picture file is decoded, its header checked first.
    BITMAP* decoded = PictureLoader::load(path);
    if (!decoded)
        return nullptr;
    // The deleter stays clear of the cache: the last user may let go of a
    // picture at any time, even while the program exits.
    Picture picture(decoded, destroy_bitmap);
    pictures[key] = picture;
    return picture;
}
