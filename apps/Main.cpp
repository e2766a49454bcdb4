// The entry of both game programs. They are built from this one file and
// differ only in BRENMOOR_GFX_DRIVER, the graphics driver the screen asks for.
#include "game/Game.h"
#include "game/QuitDeadline.h"
#include "game/QuitSignals.h"
#include "game/Screen.h"
#include "game/StandardStreams.h"
#include "scripthost/Console.h"
#include "scripthost/KeeperService.h"

#include <allegro.h>

#ifndef BRENMOOR_GFX_DRIVER
#error "BRENMOOR_GFX_DRIVER names the graphics driver of this build"
#endif

int main()
{
    // First, before the library starts (it puts handlers on the quit signals
    // that turn a request into a crash, and starts threads): from here on a
    // quit request ends the program as it does later. A start stuck on a
    // display that never answers is ended by the deadline.
    QuitSignals::blockOnThisThread();
    // The keeper that runs the script's commands and message boxes, and ends
    // what they started with the game: forked while this is the program's
    // only thread and none of the library has started, so that it is small
    // and the fork is safe.
    KeeperService::start();
    QuitSignals::takeFromStart();
    QuitDeadline::watch(QuitSignals::requested());
    StandardStreams::openClosedOnNull();
    Screen::setDriver(BRENMOOR_GFX_DRIVER);
    // Never destroyed: the library shuts down at process exit.
    Game* game = new Game;
    writeConsoleLine("Starting Brenmoor ...");
    // The library did not start when there is no display; the game then
    // reports that it cannot set a mode instead of crashing here.
    if (system_driver)
        set_window_title("Collision Test");
    const bool ran = game->run();
    if (!ran)
        writeConsoleLine("Failed to start game.");
    // What the script's commands left running ends before the game does,
    // not after it: many processes take the kernel a while to end.
    KeeperService::finish(QuitDeadline::limit);
    return ran ? 0 : 1;
}
END_OF_MAIN()
