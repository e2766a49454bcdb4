#pragma once

#include <chrono>

// Paces the frame loop to the display: one pass per refresh. Where the
// library has a real retrace wait it is used as is; where it only emulates it
// (X11, where the emulated wait runs at about half the refresh rate) the loop
// sleeps until the next tick of a clock at the display's refresh rate (60 Hz
// when unknown).
class FramePacer
{
public:
    // Chooses the wait for the current graphics mode.
    void start();

    // Waits until the next refresh.
    void wait();

private:
    using Clock = std::chrono::steady_clock;

    // The time between two ticks; zero while the library's own retrace wait
    // paces the loop.
    Clock::duration period{};
    // The first tick the loop has not yet waited for.
    Clock::time_point nextTick;
};
