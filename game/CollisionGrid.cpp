#include "game/CollisionGrid.h"

#include "game/Object.h"
#include "game/Player.h"
#include "scripthost/Console.h"
#include "scripthost/MessageBox.h"

#include <allegro.h>

#include <algorithm>
#include <string>

namespace {

// do_line hands its callback one int of user data, too small for a pointer,
// so the walk in progress is kept here. The grid is only used on one thread
// at a time (under the script mutex).
struct LineWalk {
    int ignoreColor;
    bool hit;
    int hitX;
    int hitY;
};
LineWalk* currentWalk = nullptr;

// The most memory the line-of-sight picture may take: a 8192 x 8192 map at
// 32 bits, far larger than any level, and affordable on any player's
// machine. A larger map keeps its cells and goes without the picture.
constexpr long long maxPictureBytes = 256LL << 20;

// More cells than this (a map of some 200000 pixels square) would take more
// memory for empty cells than any level needs; such a map gets no grid.
constexpr long long maxCells = 1LL << 20;

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// The pixels the library's rect paints for the outline of (left, top,
// right, bottom): it orders the corners itself, so an empty rectangle is a
// two-by-two block.
struct PixelBox {
    int x1, y1, x2, y2;
};

PixelBox outlinePixels(int left, int top, int right, int bottom)
{
    return {std::min(left, right - 1), std::min(top, bottom - 1), std::max(left, right - 1),
            std::max(top, bottom - 1)};
}

bool overlap(const PixelBox& a, const PixelBox& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

void visitPixel(BITMAP* picture, int x, int y, int)
{
    LineWalk& walk = *currentWalk;
    if (walk.hit)
        return;
    int value = getpixel(picture, x, y);
    if (value != 0 && value != walk.ignoreColor) {
        walk.hit = true;
        walk.hitX = x;
        walk.hitY = y;
    }
}

} // namespace

CollisionGrid::CollisionGrid() = default;

CollisionGrid::~CollisionGrid()
{
    release();
}

void CollisionGrid::release()
{
    cells.clear();
    outlines.clear();
    entries = 0;
    entriesRefused = false;
    rows = 0;
    columns = 0;
    if (picture) {
        destroy_bitmap(picture);
        picture = nullptr;
    }
}

void CollisionGrid::init(int width, int height)
{
    release();
    iterating = false;
    defaultColor = makecol(255, 255, 255);
    // A map without area has no cells and no picture, like a grid that was
    // never initialised.
    if (width <= 0 || height <= 0)
        return;
    // Two spare columns and rows take objects sticking out past the right
    // and bottom edges.
    const long long newColumns = width / cellWidth + 2LL;
    const long long newRows = height / cellHeight + 2LL;
    if (newColumns * newRows > maxCells) {
        writeConsoleLine("Map too large for the collision grid: " + sizeText(width, height));
        return;
    }
    columns = static_cast<int>(newColumns);
    rows = static_cast<int>(newRows);
    cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), {});
    createPicture(width, height);
}

void CollisionGrid::createPicture(int width, int height)
{
    // A picture past the budget would take gigabytes for a map file of a
    // few bytes (and past an int's bytes the library's own count wraps). A
    // map that large keeps its cells, so bodies still land and collide; only
    // lines of sight meet nothing.
    const long long bytesPerPixel = (get_color_depth() + 7) / 8;
    if (static_cast<long long>(width) * height * bytesPerPixel <= maxPictureBytes)
        picture = create_bitmap(width, height);
    if (!picture) {
        writeConsoleLine("Map too large for the line of sight picture: " + sizeText(width, height));
        return;
    }
    clear_to_color(picture, 0);
}

CollisionGrid::CellRange CollisionGrid::cellsCovered(int left, int top, int right, int bottom) const
{
    // Division truncates toward zero, so -199..199 all fall in cell 0. A
    // rectangle reaching further left or up is clamped to the cells it does
    // overlap; one wholly beyond the grid covers none (last < first).
    CellRange range;
    range.firstRow = std::max(0, top / cellHeight);
    range.lastRow = std::min(rows - 1, bottom / cellHeight);
    range.firstColumn = std::max(0, left / cellWidth);
    range.lastColumn = std::min(columns - 1, right / cellWidth);
    return range;
}

std::vector<Brenmoor::Object*>& CollisionGrid::cell(int row, int column)
{
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
}

void CollisionGrid::paintOutline(Brenmoor::Object* object, int left, int top, int right, int bottom, int color)
{
    // Players are painted in their own colour, so a line of sight can pass
    // a shooter's own body (and those of its colour).
    if (color == defaultColor) {
        if (Brenmoor::Player* player = dynamic_cast<Brenmoor::Player*>(object))
            color = player->getColor();
    }
    if (picture)
        rect(picture, left, top, right - 1, bottom - 1, color);
}

void CollisionGrid::addObject(Brenmoor::Object* object)
{
    Rect r = object->getBounds();
    addObject(object, r.left, r.top, r.right, r.bottom);
}

void CollisionGrid::addObject(Brenmoor::Object* object, int left, int top, int right, int bottom)
{
    if (!object->isBlocking())
        return;
    if (iterating) {
        MessageBox::report("You should not addObject while iterating.");
        return;
    }
    CellRange range = cellsCovered(left, top, right, bottom);
    // Each object costs an entry in every cell it covers: a map of many
    // map-sized objects would take gigabytes. Past the bound an object is
    // left out whole, and the console says so once for the map.
    const long long covered = range.lastRow < range.firstRow || range.lastColumn < range.firstColumn
                                  ? 0
                                  : (range.lastRow - range.firstRow + 1LL) * (range.lastColumn - range.firstColumn + 1LL);
    if (covered > maxEntries - entries) {
        if (!entriesRefused)
            writeConsoleLine("Too many blocking objects for the collision grid: later ones do not block");
        entriesRefused = true;
        return;
    }
    entries += covered;
    for (int row = range.firstRow; row <= range.lastRow; ++row)
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            cell(row, column).push_back(object);
    outlines[object] = Rect{left, right, top, bottom};
    paintOutline(object, left, top, right, bottom, defaultColor);
}

void CollisionGrid::removeObject(Brenmoor::Object* object)
{
    Rect r = object->getBounds();
    removeObject(object, r.left, r.top, r.right, r.bottom);
}

void CollisionGrid::removeObject(Brenmoor::Object* object, int left, int top, int right, int bottom)
{
    if (!object->isBlocking())
        return;
    if (iterating) {
        MessageBox::report("You should not removeObject while iterating.");
        return;
    }
    CellRange range = cellsCovered(left, top, right, bottom);
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            std::vector<Brenmoor::Object*>& objects = cell(row, column);
            auto found = std::find(objects.begin(), objects.end(), object);
            if (found != objects.end()) {
                objects.erase(found);
                --entries;
            }
        }
    }
    outlines.erase(object);
    paintOutline(object, left, top, right, bottom, makecol(0, 0, 0));
    repaintOverlapping(left, top, right, bottom);
}

void CollisionGrid::repaintOverlapping(int left, int top, int right, int bottom)
{
    if (!picture)
        return;
    // Blackening an outline also blackens what other outlines shared with
    // it (a blood drop lying on a player's edge); left so, a line of sight
    // would slip through the gap to the player's centre. The objects that
    // can share a pixel are entered in the cells of the erased pixels (one
    // more to the right and below, where an empty rectangle's block reaches
    // back from its own cell).
    const PixelBox erased = outlinePixels(left, top, right, bottom);
    CellRange range = cellsCovered(erased.x1, erased.y1, erased.x2 + 1, erased.y2 + 1);
    std::vector<std::pair<Brenmoor::Object*, Rect>> neighbours;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            for (Brenmoor::Object* other : cell(row, column)) {
                auto entry = outlines.find(other);
                if (entry == outlines.end())
                    continue;
                const Rect& r = entry->second;
                if (!overlap(erased, outlinePixels(r.left, r.top, r.right, r.bottom)))
                    continue;
                if (std::find_if(neighbours.begin(), neighbours.end(),
                                 [other](const auto& n) { return n.first == other; }) == neighbours.end())
                    neighbours.emplace_back(other, r);
            }
        }
    }
    if (neighbours.empty())
        return;
    // Only the erased pixels are painted again, one edge of the outline at
    // a time, so pixels the removal did not touch keep their colour.
    const PixelBox edges[] = {
        {erased.x1, erased.y1, erased.x2, erased.y1},
        {erased.x1, erased.y2, erased.x2, erased.y2},
        {erased.x1, erased.y1, erased.x1, erased.y2},
        {erased.x2, erased.y1, erased.x2, erased.y2},
    };
    for (const PixelBox& edge : edges) {
        if (edge.x2 < 0 || edge.y2 < 0 || edge.x1 >= picture->w || edge.y1 >= picture->h)
            continue;
        set_clip_rect(picture, edge.x1, edge.y1, edge.x2, edge.y2);
        for (const auto& [other, r] : neighbours)
            paintOutline(other, r.left, r.top, r.right, r.bottom, defaultColor);
    }
    set_clip_rect(picture, 0, 0, picture->w - 1, picture->h - 1);
}

bool CollisionGrid::collideObject(Brenmoor::Object* object)
{
    Rect r = object->getBounds();
    return collideObject(object, r.left, r.top, r.right, r.bottom);
}

bool CollisionGrid::collideObject(Brenmoor::Object* object, int left, int top, int right, int bottom)
{
    bool hit = false;
    iterating = true;
    // The cells are those of the rectangle at the start, even if a push
    // moves the object meanwhile; every neighbour is tried, once per shared
    // cell, against the position the earlier tries left.
    CellRange range = cellsCovered(left, top, right, bottom);
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            for (Brenmoor::Object* other : cell(row, column)) {
                if (other != object && object->collide(other))
                    hit = true;
            }
        }
    }
    iterating = false;
    return hit;
}

Brenmoor::Object* CollisionGrid::objectAt(int x, int y)
{
    Brenmoor::Object* found = nullptr;
    iterating = true;
    int row = y / cellHeight;
    int column = x / cellWidth;
    if (row >= 0 && row < rows && column >= 0 && column < columns) {
        for (Brenmoor::Object* object : cell(row, column)) {
            int ox = object->getX();
            int oy = object->getY();
            if (ox <= x && x <= ox + object->getWidth() && oy <= y && y <= oy + object->getHeight()) {
                found = object;
                break;
            }
        }
    }
    iterating = false;
    return found;
}

bool CollisionGrid::lineHit(int ignoreColor, int x1, int y1, int x2, int y2, int& hitX, int& hitY)
{
    if (!picture)
        return false;
    LineWalk walk{ignoreColor, false, 0, 0};
    LineWalk* outer = currentWalk;
    currentWalk = &walk;
    do_line(picture, x1, y1, x2, y2, 0, visitPixel);
    currentWalk = outer;
    if (!walk.hit)
        return false;
    hitX = walk.hitX;
    hitY = walk.hitY;
    return true;
}
