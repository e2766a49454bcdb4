#include "game/FramePacer.h"

#include <allegro.h>

#include <thread>

void FramePacer::start()
{
    if (period != Clock::duration::zero() || !system_driver)
        return;
#ifdef SYSTEM_XWINDOWS
    if (system_driver->id == SYSTEM_XWINDOWS) {
        int refresh = get_refresh_rate();
        int rate = refresh > 0 ? refresh : 60;
        period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / rate;
        nextTick = Clock::now() + period;
    }
#endif
}

void FramePacer::wait()
{
    if (period == Clock::duration::zero()) {
        vsync();
        return;
    }
    // One sleep a frame, up to the next tick. A frame that ran past a tick
    // goes on at once and the ticks it overran are dropped, not caught up.
    Clock::time_point now = Clock::now();
    if (now < nextTick) {
        std::this_thread::sleep_until(nextTick);
        nextTick += period;
    } else {
        nextTick += period * ((now - nextTick) / period + 1);
    }
}
