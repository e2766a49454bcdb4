#pragma once

#include <string_view>

struct BITMAP;

// Carries a picture file's transparent pixels (by BmpAlpha's rule) into the
// decoded picture as the library's mask colour, which the game's sprite
// drawing leaves out: the library's BMP reader drops the alpha channel.
class PictureMask {
public:
    // `picture` is what the library decoded from `bytes`.
    static void apply(BITMAP* picture, std::string_view bytes);
};
