#include "game/Screen.h"

#include "scripthost/Console.h"

#include <allegro.h>

#include <string>
#include <vector>

namespace {
int gfxCard = GFX_AUTODETECT_WINDOWED;

void reportModeFailure(int width, int height, int depth)
{
    writeConsoleLine("Failed to set video mode " + std::to_string(width) + "*" + std::to_string(height) + "*"
                     + std::to_string(depth));
}
}

Screen::~Screen()
{
    release();
}

void Screen::setDriver(int card)
{
    gfxCard = card;
}

bool Screen::init(int width, int height, int depth)
{
    // Pages belong to the mode they were made in; a new mode replaces them.
    release();

    // Without a running library (no display to start it on) no mode can be
    // set; asking would crash.
    if (!system_driver) {
        reportModeFailure(width, height, depth);
        return false;
    }
    bool modeSet = false;
    for (int colorDepth : depthsFor(desktop_color_depth())) {
        set_color_depth(colorDepth);
        if (set_gfx_mode(gfxCard, width, height, 0, 0) == 0) {
            modeSet = true;
            break;
        }
    }
    if (!modeSet) {
        reportModeFailure(width, height, depth);
        return false;
    }
    this->width = width;
    this->height = height;
    this->depth = depth;

    pages[0] = create_video_bitmap(width, height);
    pages[1] = create_video_bitmap(width, height);
    buffer = create_bitmap(width, height);
    if (!buffer) {
        writeConsoleLine("Failed to create the back buffer.");
        return false;
    }
    if (pages[0] && pages[1]) {
        show_video_bitmap(pages[1]);
    } else {
        // Windowed X11 offers a single video bitmap of the screen's size; the
        // frames then go to the screen itself rather than failing the start.
        for (BITMAP*& page : pages) {
            if (page)
                destroy_bitmap(page);
            page = nullptr;
        }
    }
    return true;
}

std::vector<int> Screen::depthsFor(int desktopDepth)
{
    // Translucent drawing (the status panel, the fades) needs a colour map in
    // 8 bits; a truecolour mode is asked for instead, which windowed X11
    // grants on an 8-bit screen too.
    if (desktopDepth == 0 || desktopDepth == 8)
        return {32, 16};
    return {desktopDepth};
}

void Screen::present()
{
    Fade::Frame frame = fade.step();
    if (!frame.present || !buffer)
        return;
    if (frame.blend)
        drawFade(buffer, frame.level);
    blit(buffer, shownPage(), 0, 0, 0, 0, width, height);
}

void Screen::drawFade(BITMAP* target, int level)
{
    int targetDepth = bitmap_color_depth(target);
    BITMAP* overlay = create_bitmap_ex(targetDepth, target->w, target->h);
    if (!overlay)
        return;
    clear_to_color(overlay, makecol_depth(targetDepth, 0, 0, 0));
    set_trans_blender(0, 0, 0, level);
    draw_trans_sprite(target, overlay, 0, 0);
    destroy_bitmap(overlay);
}

void Screen::release()
{
    for (BITMAP*& page : pages) {
        if (page)
            destroy_bitmap(page);
        page = nullptr;
    }
    if (buffer)
        destroy_bitmap(buffer);
    buffer = nullptr;
}

BITMAP* Screen::shownPage() const
{
    return pages[1] ? pages[1] : screen;
}
