#include "game/PictureCache.h"

#include "game/BmpHeader.h"
#include "game/DataFile.h"
#include "game/PictureLoader.h"

#include <allegro.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// The bytes a picture will take once decoded to the current colour depth,
// as its header claims (the OS/2 header has 16-bit sides, the others 32-bit
// ones, the height negative for a top-down picture); 0 when the header is too
// short to say, for the decoder to refuse.
std::uint64_t claimedBytes(std::string_view file)
{
    if (file.size() < 26)
        return 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    if (littleEndian(file, 14, 4) == 12) {
        width = littleEndian(file, 18, 2);
        height = littleEndian(file, 20, 2);
    } else {
        const auto signedWidth = static_cast<std::int32_t>(littleEndian(file, 18, 4));
        const auto signedHeight = static_cast<std::int32_t>(littleEndian(file, 22, 4));
        width = static_cast<std::uint64_t>(std::llabs(signedWidth));
        height = static_cast<std::uint64_t>(std::llabs(signedHeight));
    }
    const auto bytesPerPixel = static_cast<std::uint64_t>((get_color_depth() + 7) / 8);
    return width * height * bytesPerPixel;
}

std::uint64_t decodedBytes(const BITMAP* picture)
{
    const auto bytesPerPixel = static_cast<std::uint64_t>((bitmap_color_depth(const_cast<BITMAP*>(picture)) + 7) / 8);
    return static_cast<std::uint64_t>(picture->w) * static_cast<std::uint64_t>(picture->h) * bytesPerPixel;
}

} // namespace

PictureCache::PictureCache(std::uint64_t budget) : budget(budget) {}

PictureCache& PictureCache::shared()
{
    static PictureCache cache;
    return cache;
}

std::uint64_t PictureCache::forgetReleased()
{
    std::uint64_t held = 0;
    for (auto entry = pictures.begin(); entry != pictures.end();) {
        if (entry->second.picture.expired()) {
            entry = pictures.erase(entry);
        } else {
            held += entry->second.bytes;
            ++entry;
        }
    }
    return held;
}

std::uint64_t PictureCache::heldBytes()
{
    std::lock_guard<std::mutex> lock(mutex);
    return forgetReleased();
}

PictureCache::Picture PictureCache::load(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto key = std::make_pair(path, get_color_depth());
    if (auto found = pictures.find(key); found != pictures.end()) {
        if (Picture picture = found->second.picture.lock())
            return picture;
    }
    // Copies whose users are all gone give their share back first.
    const std::uint64_t held = forgetReleased();
    // The one place a picture file is decoded, its header checked first and
    // its decoded size weighed against what the budget has left.
    const std::optional<std::string> bytes = DataFile::read(path, BmpHeader::maxFileLength);
    if (!bytes || held + claimedBytes(*bytes) > budget)
        return nullptr;
    BITMAP* decoded = PictureLoader::decode(*bytes);
    if (!decoded)
        return nullptr;
    const std::uint64_t size = decodedBytes(decoded);
    if (held + size > budget) {
        destroy_bitmap(decoded);
        return nullptr;
    }
    // The deleter stays clear of the cache: the last user may let go of a
    // picture at any time, even while the program exits.
    Picture picture(decoded, destroy_bitmap);
    pictures[key] = Entry{picture, size};
    return picture;
}
