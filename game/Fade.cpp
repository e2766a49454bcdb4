/*
 * Each fade starts at one extreme, and repeated step() calls carry it to rest at Shown or Hidden.
 */
#include "game/Fade.h"

void Fade::fadeIn()
{
    std::lock_guard<std::mutex> guard(lock);
    level = 255;
    state = FadingIn;
}

void Fade::fadeOut()
{
    std::lock_guard<std::mutex> guard(lock);
    level = 0;
    state = FadingOut;
}

int Fade::getState() const
{
    std::lock_guard<std::mutex> guard(lock);
    return state;
}

Fade::Frame Fade::step()
{
    std::lock_guard<std::mutex> guard(lock);
    switch (state) {
    case FadingIn: {
        // The frame keeps the level from before the step: 255 down to 0 by 5 makes 52 blended
        // frames.
        Frame frame{true, true, level};
        level -= stepSize;
        if (level < 0)
            state = Shown;
        return frame;
    }
    case FadingOut: {
        Frame frame{true, true, level};
        level += stepSize;
        if (level > 255)
            state = Hidden;
        return frame;
    }
    case Shown:
        return Frame{true, false, 0};
    // Hidden, also the state before the first fade.
    default:
        return Frame{false, false, 0};
    }
}
