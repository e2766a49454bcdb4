#pragma once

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
class PictureCache
{
public:
    using Picture = std::shared_ptr<BITMAP>;

    // The cache the world's objects load through; safe to use from the frame
    // loop and the script thread at once.
    static PictureCache& shared();

    // The picture in the file at path, decoded to the current colour depth;
    // null when it cannot be loaded.
    Picture load(const std::string& path);

private:
    std::mutex mutex;
    // Keyed by path and colour depth: a copy decoded for another depth is
    // not the picture a load asks for now.
    std::map<std::pair<std::string, int>, std::weak_ptr<BITMAP>> pictures;
};
