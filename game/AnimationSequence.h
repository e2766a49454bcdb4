#pragma once

#include "game/PictureCache.h"

struct BITMAP;

// One numbered run of images cut out of a single sprite sheet. Owned by its
// animation; it owns the images cut from the sheet, and shares the sheet
// with every other user of that picture.
struct AnimationSequence {
    static constexpr int maxFrames = 20;

    AnimationSequence() = default;
    ~AnimationSequence();
    AnimationSequence(const AnimationSequence&) = delete;
    AnimationSequence& operator=(const AnimationSequence&) = delete;

    int id = 0;
    int frameCount = 0;
    // Each image stays for delay + 1 advances.
    int delay = 0;
    bool loop = false;
    PictureCache::Picture sheet;
    // Sub-bitmaps of the sheet, in file order; a slot whose cut failed stays
    // empty.
    BITMAP* frames[maxFrames] = {};
};
