// Starts Allegro without a display, the way every game unit test needs it:
// memory bitmaps only, 32-bit colour, no timer (the timer needs a real system
// driver). Then builds the one Game the world's parts reach through
// Game::getInstance (the object list finds the collision grid there).
#include "game/Game.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    set_color_depth(32);
    // Never destroyed, like the game's own: it lives until the process ends.
    new Game;
    return RUN_ALL_TESTS();
}
