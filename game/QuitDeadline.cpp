#include "game/QuitDeadline.h"

#include "scripthost/ChildProcess.h"

#include <cstdlib>
#include <thread>

namespace {
// How often the flag is looked at: the deadline is kept to within this.
const std::chrono::milliseconds pollInterval(20);
std::atomic<int> exitStatus{0};
}

void QuitDeadline::watch(const std::atomic<bool>& quitFlag)
{
    // Detached: it never ends before the program does. A quit signal only
    // sets the flag (nothing else is safe in a signal handler), so the flag
    // is looked at rather than waited on.
    std::thread([&quitFlag] {
        while (!quitFlag.load())
            std::this_thread::sleep_for(pollInterval);
        std::this_thread::sleep_for(limit);
        ChildProcess::killAll();
        // Not _exit, which a sanitizer build wraps with a flush of the
        // standard streams: that would wait for the blocked console write.
        std::_Exit(exitStatus.load());
    }).detach();
}

void QuitDeadline::setExitStatus(int status)
{
    exitStatus.store(status);
}
