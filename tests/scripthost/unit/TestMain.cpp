// Starts the keeper of commands, as the game's main does, and Allegro
// without a display: the host's tests run a Game without a graphics mode, a
// timer or input.
#include "scripthost/KeeperService.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!KeeperService::start())
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    set_color_depth(32);
    return RUN_ALL_TESTS();
}
