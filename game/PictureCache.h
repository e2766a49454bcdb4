#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

struct BITMAP;

// One decoded copy of each picture file, shared by every object that shows
// it, so a level of many objects with a few pictures decodes each file once.
// The copies are read-only for their users: objects draw them and never draw
// into them. A copy is freed with its last user; a file that fails to load is
// not remembered, so each user that asks for it tries it afresh.
//
// The copies held together stay within a budget of decoded bytes: a picture
// of a few megabytes can decode to hundreds, and a level may name many. A
// picture that would pass the budget is refused, before it is decoded, like
// one that cannot be read; a copy freed by its last user gives its share
// back.
class PictureCache
{
public:
    using Picture = std::shared_ptr<BITMAP>;

    // The budget of the game's pictures (map objects, pick-ups, role sheets,
    // weapons and the status panel): 1 GiB, four pictures of the largest
    // size at 32 bits.
    static constexpr std::uint64_t defaultBudget = std::uint64_t{1} << 30;

    explicit PictureCache(std::uint64_t budget = defaultBudget);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The cache every picture of the game loads through; safe to use from
    // the frame loop and the script thread at once.
    static PictureCache& shared();

    // The picture in the file at path, decoded to the current colour depth;
    // null when it cannot be loaded or would pass the budget.
    Picture load(const std::string& path);

    // The decoded bytes of the copies that still have users.
    std::uint64_t heldBytes();

private:
    struct Entry {
        std::weak_ptr<BITMAP> picture;
        std::uint64_t bytes = 0;
    };

    // Forgets the copies whose users are all gone; returns the bytes of the
    // others.
    std::uint64_t forgetReleased();

    const std::uint64_t budget;
    std::mutex mutex;
    // Keyed by path and colour depth: a copy decoded for another depth is
    // not the picture a load asks for now.
    std::map<std::pair<std::string, int>, Entry> pictures;
};
