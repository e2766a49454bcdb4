/*
 * Holds coordinates to a fixed range and tests shapes against a drawing area without integer
 * overflow.
 */
#include "game/Coordinate.h"

#include <cmath>

int Coordinate::clamp(long long value)
{
    if (value < -limit)
        return -limit;
    if (value > limit)
        return limit;
    return static_cast<int>(value);
}

int Coordinate::round(float value)
{
    const float shifted = value + 0.5f;
    if (std::isnan(shifted))
        return 0;
    // Checked before the cast: converting a float too large for int is undefined.
    if (shifted <= static_cast<float>(-limit))
        return -limit;
    if (shifted >= static_cast<float>(limit))
        return limit;
    // The cast truncates: 2.5 becomes 3, -2.7 becomes -2.
    return static_cast<int>(shifted);
}

bool Coordinate::meets(int x, int y, int width, int height, int areaWidth, int areaHeight)
{
    const long long right = static_cast<long long>(x) + width;
    const long long bottom = static_cast<long long>(y) + height;
    return right > 0 && bottom > 0 && x < areaWidth && y < areaHeight;
}

bool Coordinate::nearMeets(int x, int y, int reach, int areaWidth, int areaHeight)
{
    const long long cx = x;
    const long long cy = y;
    // Inclusive at zero: x = -5 with reach 5 still covers column 0.
    return reach >= 0 && cx + reach >= 0 && cy + reach >= 0 && cx - reach < areaWidth && cy - reach < areaHeight;
}
