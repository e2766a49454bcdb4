/*
 * Walks the decoded picture pixel by pixel, overwriting in place those the file's alpha marks
 * transparent.
 */
#include "game/PictureMask.h"

#include "game/BmpAlpha.h"

#include <allegro.h>

void PictureMask::apply(BITMAP* picture, std::string_view bytes)
{
    const std::optional<BmpAlpha> alpha = BmpAlpha::of(bytes);
    // Equal sizes keep every (x, y) below valid in both pictures.
    if (!alpha || alpha->width() != picture->w || alpha->height() != picture->h)
        return;
    const int maskColour = bitmap_mask_color(picture);
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            if (alpha->transparent(x, y))
                putpixel(picture, x, y, maskColour);
        }
    }
}
