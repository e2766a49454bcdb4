#pragma once

// An object's bounds. The fields stand as left, right, top, bottom, with
// right = left + width and bottom = top + height; collision treats the
// rectangle as closed, so the right and bottom edges belong to it.
class Rect {
public:
    bool operator==(const Rect& other) const;
    bool operator!=(const Rect& other) const;

    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
