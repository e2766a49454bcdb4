#pragma once

#include "game/Fade.h"

#include <vector>

struct BITMAP;

// The graphics mode, the page the player sees and the memory back buffer
// every frame is drawn into. Frames reach the display only as the fade state
// allows: nothing until the first fade-in, and nothing after a fade-out ends.
class Screen
{
public:
    Screen() = default;
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The graphics driver every later init asks for; the two game programs
    // differ only in this (a window, or the driver's choice).
    static void setDriver(int card);

    // Sets the mode in the desktop's colour depth and creates the pages and the
    // back buffer. Prints a console line and returns false on failure.
    bool init(int width, int height, int depth);

    // The colour depths init asks for, in order, on a desktop of the given
    // depth (0 when it is unknown): the desktop's own, or a truecolour depth
    // where the desktop has 8 bits or none known.
    static std::vector<int> depthsFor(int desktopDepth);

    // Brings the back buffer to the display as the fade state says, then steps
    // the fade. Without a mode it only steps the fade.
    void present();

    BITMAP* getBuffer() const { return buffer; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    void fadeIn() { fade.fadeIn(); }
    void fadeOut() { fade.fadeOut(); }
    int getFadeState() const { return fade.getState(); }

    // Covers the target with the black fade overlay at the given opacity
    // (0 leaves it unchanged, 255 covers it completely).
    static void drawFade(BITMAP* target, int level);

private:
    void release();
    BITMAP* shownPage() const;

    int width = 0;
    int height = 0;
    int depth = 0;
    BITMAP* pages[2] = {nullptr, nullptr};
    BITMAP* buffer = nullptr;
    Fade fade;
};
