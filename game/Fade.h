#pragma once

#include <mutex>

// The fade state of the screen: whether presented frames are hidden, fading
// in, fading out or shown, and how strongly the fade overlay covers them.
// The script thread starts fades and polls the state while the main thread
// steps it once per presented frame, so every access takes the fade's lock.
class Fade
{
public:
    enum State { Hidden = 0, FadingIn = 1, FadingOut = 2, Shown = 3 };

    // What one presented frame does: nothing (hidden), a plain copy, or a copy
    // covered by the overlay at `level` (0 transparent to 255 opaque).
    struct Frame
    {
        bool present;
        bool blend;
        int level;
    };

    Fade() = default;
    Fade(const Fade&) = delete;
    Fade& operator=(const Fade&) = delete;

    void fadeIn();
    void fadeOut();
    int getState() const;

    // Takes the frame to present now and advances the fade by one frame.
    Frame step();

private:
    mutable std::mutex lock;
    int state = Hidden;
    int level = 0;
    int stepSize = 5;
};
