#include "game/AnimationSequence.h"

#include <allegro.h>

AnimationSequence::~AnimationSequence()
{
    // Images cut from the sheet go before the sheet itself (the member,
    // released after this body).
    for (BITMAP*& image : frames) {
        if (image)
            destroy_bitmap(image);
        image = nullptr;
    }
}
