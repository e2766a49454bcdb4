#pragma once

// World coordinates and sizes are held within +-limit pixels. Positions come
// from scripts and map files, which can name any int or float; within this
// range the float positions still resolve whole pixels, sums and differences
// of two coordinates fit an int, and every drawing call gets values the
// library's clipping can carry. Values inside the range are untouched.
class Coordinate {
public:
    static constexpr int limit = 1 << 24;

    // The value held to [-limit, limit].
    static int clamp(long long value);

    // A position component rounded to the pixel the way objects report it
    // (half up, then toward zero), held to the range; not-a-number gives 0.
    static int round(float value);

    // Whether the rectangle at (x, y) of the given size shares a pixel with
    // an area of areaWidth x areaHeight at the origin. Drawing skips what
    // does not, so nothing far off the target reaches the library.
    static bool meets(int x, int y, int width, int height, int areaWidth, int areaHeight);
    // The same for everything within `reach` pixels of (x, y) on either axis:
    // a circle of that radius, or a picture turned about its centre.
    static bool nearMeets(int x, int y, int reach, int areaWidth, int areaHeight);
};
