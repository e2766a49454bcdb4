#include "game/FramePacer.h"

#include <allegro.h>

FramePacer::~FramePacer()
{
    if (rate > 0)
        remove_param_int(&FramePacer::tick, this);
}

void FramePacer::start()
{
    if (rate > 0 || !system_driver)
        return;
#ifdef SYSTEM_XWINDOWS
    if (system_driver->id == SYSTEM_XWINDOWS) {
        int refresh = get_refresh_rate();
        int wanted = refresh > 0 ? refresh : 60;
        if (install_param_int_ex(&FramePacer::tick, this, BPS_TO_TIMER(wanted)) == 0) {
            rate = wanted;
            lastTick = ticks.load();
        }
    }
#endif
}

void FramePacer::wait()
{
    if (rate == 0) {
        vsync();
        return;
    }
    while (ticks.load() == lastTick)
        rest(1);
    lastTick = ticks.load();
}

void FramePacer::tick(void* pacer)
{
    static_cast<FramePacer*>(pacer)->ticks.fetch_add(1);
}
