#include "scripthost/GameWait.h"

#include "game/Game.h"
#include "scripthost/ScriptGame.h"

#include <allegro.h>

#include <algorithm>
#include <chrono>

namespace {

const int pollMilliseconds = 100;
// A long sleep is cut into slices this short, so that Esc or endgame ends it
// almost at once.
const int sleepSliceMilliseconds = 10;

} // namespace

bool gameRunning()
{
    return scriptGame != nullptr && scriptGame->isRunning();
}

bool scriptStopRequested()
{
    return scriptGame != nullptr && scriptGame->getScriptHost().isStopping();
}

void waitWhileBusy(const std::function<bool()>& busy)
{
    while (busy() && gameRunning())
        rest(pollMilliseconds);
}

void sleepWhileRunning(int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (gameRunning()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            break;
        rest(static_cast<unsigned int>(std::min<long long>(left, sleepSliceMilliseconds)));
    }
}
