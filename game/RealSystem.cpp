/*
 * Tells a real driver from none at all or SYSTEM_NONE.
 */
#include "game/RealSystem.h"

#include <allegro.h>

bool RealSystem::present()
{
    return system_driver && system_driver->id != SYSTEM_NONE;
}
