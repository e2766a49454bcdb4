#pragma once

#include <atomic>

// Paces the frame loop to the display: one pass per refresh. Where the
// library has a real retrace wait it is used as is; where it only emulates it
// (X11, where the emulated wait runs at about half the refresh rate) a timer
// at the display's refresh rate (60 Hz when unknown) stands in for it.
class FramePacer
{
public:
    FramePacer() = default;
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Chooses the wait for the current graphics mode; needs the timer.
    void start();

    // Waits until the next refresh.
    void wait();

private:
    static void tick(void* pacer);

    std::atomic<unsigned> ticks{0};
    unsigned lastTick = 0;
    // The timer's ticks per second; 0 while the library's own retrace wait
    // paces the loop.
    int rate = 0;
};
