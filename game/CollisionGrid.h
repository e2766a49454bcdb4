#pragma once

#include "game/Rect.h"

#include <unordered_map>
#include <vector>

struct BITMAP;

namespace Brenmoor {
class Object;
}

// Files every blocking object in the 200 x 200 cells its rectangle covers,
// so a moving object is collided only with its neighbours, and keeps a
// collision picture of the blocking objects' outlines for line-of-sight
// tests. Before the first init (or after an init with no area) it holds no
// cells and no picture: it finds nothing and paints nothing. A map too large
// for a picture keeps its cells but has no picture: lines of sight meet
// nothing there.
class CollisionGrid {
public:
    // The most entries (an object once for each cell it covers) the cells
    // hold together: an object that would take more is left out of the grid.
    static constexpr long long maxEntries = 1LL << 22;

    CollisionGrid();
    ~CollisionGrid();
    CollisionGrid(const CollisionGrid&) = delete;
    CollisionGrid& operator=(const CollisionGrid&) = delete;

    // (Re)builds the cells and the picture for a map of that size.
    void init(int width, int height);

    void addObject(Brenmoor::Object* object);
    void addObject(Brenmoor::Object* object, int left, int top, int right, int bottom);
    void removeObject(Brenmoor::Object* object);
    void removeObject(Brenmoor::Object* object, int left, int top, int right, int bottom);
    bool collideObject(Brenmoor::Object* object);
    bool collideObject(Brenmoor::Object* object, int left, int top, int right, int bottom);
    Brenmoor::Object* objectAt(int x, int y);
    // The first pixel of the line, in the library's line order, that is
    // neither empty nor ignoreColor; hitX and hitY change only on a hit.
    bool lineHit(int ignoreColor, int x1, int y1, int x2, int y2, int& hitX, int& hitY);

private:
    struct CellRange {
        int firstRow, lastRow, firstColumn, lastColumn;
    };
    CellRange cellsCovered(int left, int top, int right, int bottom) const;
    std::vector<Brenmoor::Object*>& cell(int row, int column);
    void paintOutline(Brenmoor::Object* object, int left, int top, int right, int bottom, int color);
    // Paints the outlines of the entered objects again where they cross the
    // erased outline of (left, top, right, bottom), and nowhere else.
    void repaintOverlapping(int left, int top, int right, int bottom);
    void createPicture(int width, int height);
    void release();

    int cellWidth = 200;
    int cellHeight = 200;
    int rows = 0;
    int columns = 0;
    bool iterating = false;
    // rows * columns cells, row after row.
    std::vector<std::vector<Brenmoor::Object*>> cells;
    // The entries the cells hold, and whether an object was left out since
    // the last init.
    long long entries = 0;
    bool entriesRefused = false;
    BITMAP* picture = nullptr;
    int defaultColor = 0;
    // The rectangle each entered object was painted with, so that it can be
    // painted again where another object's removal blackened it.
    std::unordered_map<Brenmoor::Object*, Rect> outlines;
};
