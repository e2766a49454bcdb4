#include "game/TextBox.h"

#include "game/Camera.h"
#include "game/Coordinate.h"
#include "game/Game.h"
#include "game/SafeText.h"

#include <allegro.h>

#include <algorithm>

namespace {
// Frames a bubble must have been up before a click closes it.
constexpr int dismissDelay = 30;

// The most text a bubble shows, so that it fits the smallest screen (640 x
// 480) and its picture stays small whatever a script says: a longer text is
// cut, and "..." marks where.
constexpr std::size_t maxLines = TextBox::maxLines;
constexpr int maxTextWidth = TextBox::maxTextWidth;
// Bytes of one line looked at: far more than the widest line shows, even of
// the narrowest characters.
constexpr std::size_t maxLineBytes = 1024;
const char* const ellipsis = "...";

// The whole UTF-8 characters at the start of the line that fit in `room`
// pixels; characters are measured one by one.
std::string fittingStart(const std::string& line, int room)
{
    std::string::size_type at = 0;
    int used = 0;
    while (at < line.size()) {
        std::string::size_type next = at + 1;
        while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80)
            ++next;
        if (next > maxLineBytes)
            break;
        used += text_length(font, line.substr(at, next - at).c_str());
        if (used > room)
            break;
        at = next;
    }
    return line.substr(0, at);
}

// The line as the bubble shows it: whole when it fits, else cut to what
// fits with "..." after it. `more` marks the last line shown of a text that
// goes on.
std::string shownLine(const std::string& line, bool more)
{
    if (!more && line.size() <= maxLineBytes && text_length(font, line.c_str()) <= maxTextWidth)
        return line;
    return fittingStart(line, maxTextWidth - text_length(font, ellipsis)) + ellipsis;
}
} // namespace

TextBox::~TextBox()
{
    if (bitmap)
        destroy_bitmap(bitmap);
}

void TextBox::setPosition(int x, int y)
{
    this->x = x;
    this->y = y;
}

void TextBox::setText(std::string text)
{
    lines.clear();
    int widest = 0;

    // Every line feed ends a line; a final line feed adds no empty line after
    // it, and two in a row give an empty line between them. Lines past the
    // most a bubble shows are not split off at all, and of a line no more
    // is kept than a line shows: the bubble keeps what it shows, not the
    // text. Script text is measured and drawn by the library, so each line
    // is made valid first (a line feed is never part of a longer sequence).
    bool more = false;
    std::string::size_type start = 0;
    for (;;) {
        if (lines.size() == maxLines) {
            more = start < text.size();
            break;
        }
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size() || lines.empty())
                lines.push_back(SafeText::valid(text.substr(start, maxLineBytes + 1)));
            break;
        }
        lines.push_back(SafeText::valid(text.substr(start, std::min(end - start, maxLineBytes + 1))));
        start = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = shownLine(lines[i], more && i + 1 == lines.size());
        int lineWidth = text_length(font, lines[i].c_str());
        if (lineWidth > widest)
            widest = lineWidth;
    }

    width = widest + 2 * (spacing + margin);
    height = static_cast<int>(lines.size()) * (text_height(font) + spacing) + 2 * margin + spacing;
    boxColor = makecol(0, 0, 0);
    textColor = makecol(255, 255, 255);
    render();
}

void TextBox::render()
{
    if (bitmap) {
        destroy_bitmap(bitmap);
        bitmap = nullptr;
    }
    bitmap = create_bitmap(width, height);
    if (!bitmap)
        return;

    clear_to_color(bitmap, makecol(255, 0, 255));
    rectfill(bitmap, margin, margin, width - margin - 1, height - margin - 1, boxColor);
    int lineY = margin + spacing;
    for (const std::string& line : lines) {
        textout_ex(bitmap, font, line.c_str(), margin + spacing, lineY, textColor, -1);
        lineY += text_height(font) + spacing;
    }

    // The bubble stands above its anchor, and the tail's tip is the bubble's
    // bottom corner at the anchor. One that would pass the view's top edge
    // starts at it instead, so that every line it shows is on the screen.
    y -= height;
    const Camera& camera = Game::getInstance()->getCamera();
    if (y < camera.getY())
        y = camera.getY();
    if (x + width - camera.getX() > camera.getViewWidth()) {
        // It would pass the view's right edge: it ends at the anchor instead.
        x -= width;
        triangle(bitmap, width - 1, height - 1, width - margin, height - margin - spacing,
                 width - margin - spacing, height - margin, boxColor);
    } else {
        triangle(bitmap, 0, height - 1, margin, height - margin - spacing, margin + spacing,
                 height - margin, boxColor);
    }
}

void TextBox::setColor(int /*color*/)
{
}

void TextBox::show()
{
    active = true;
    remaining = duration;
}

void TextBox::update()
{
    if (!active)
        return;
    --remaining;
    if (remaining < 0)
        active = false;
}

void TextBox::dismiss()
{
    if (duration - remaining >= dismissDelay)
        active = false;
}

bool TextBox::isActive() const
{
    return active;
}

void TextBox::draw(BITMAP* target, int cameraX, int cameraY)
{
    if (!active || !bitmap || !Coordinate::meets(x - cameraX, y - cameraY, width, height, target->w, target->h))
        return;
    set_trans_blender(0, 0, 0, 200);
    draw_trans_sprite(target, bitmap, x - cameraX, y - cameraY);
}
