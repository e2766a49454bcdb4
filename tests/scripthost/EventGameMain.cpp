// The game with a test hook: before the game runs it posts the events listed
// in the file "events" of the working directory ("Name a b c" per line), the
// way a kill or a pick-up would, so that the script's event functions can be
// tested without a fight. Otherwise the same program as brenmoor; it is built
// for the tests only and never shipped.
#include "game/Game.h"
#include "game/QuitDeadline.h"
#include "game/Screen.h"
#include "scripthost/KeeperService.h"
#include "scripthost/ScriptHost.h"
#include "scripthost/ScriptMutex.h"

#include <allegro.h>

#include <fstream>
#include <iostream>
#include <string>

namespace {

void postListedEvents(ScriptHost& host)
{
    std::ifstream file("events");
    std::string name;
    int a = 0;
    int b = 0;
    int c = 0;
    // Events are posted under the lock, as the frame loop posts them.
    lockScriptMutex();
    while (file >> name >> a >> b >> c)
        host.postEvent(name, a, b, c);
    unlockScriptMutex();
}

} // namespace

int main()
{
    // As the game does: the keeper of the script's commands first, while
    // this is the only thread.
    KeeperService::start();
    Screen::setDriver(GFX_AUTODETECT_WINDOWED);
    Game* game = new Game;
    std::cout << "Starting Brenmoor ..." << std::endl;
    set_window_title("Collision Test");
    postListedEvents(game->getScriptHost());
    const bool ran = game->run();
    if (!ran)
        std::cout << "Failed to start game." << std::endl;
    KeeperService::finish(QuitDeadline::limit);
    return ran ? 0 : 1;
}
END_OF_MAIN()
