#include "game/QuitDeadline.h"

#include "scripthost/ChildProcess.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {
// How often the flags are looked at: the deadline is kept to within this.
const std::chrono::milliseconds pollInterval(20);
std::atomic<int> exitStatus{0};

const std::size_t maxWatchedFlags = 2;
std::atomic<const std::atomic<bool>*> watchedFlags[maxWatchedFlags] = {};
std::atomic<std::size_t> watchedFlagCount{0};

bool anyFlagSet()
{
    const std::size_t count = watchedFlagCount.load();
    for (std::size_t i = 0; i < count && i < maxWatchedFlags; ++i) {
        const std::atomic<bool>* flag = watchedFlags[i].load();
        if (flag && flag->load())
            return true;
    }
    return false;
}
}

void QuitDeadline::watch(const std::atomic<bool>& quitFlag)
{
    const std::size_t slot = watchedFlagCount.fetch_add(1);
    if (slot >= maxWatchedFlags)
        std::abort();
    watchedFlags[slot].store(&quitFlag);
    static std::once_flag started;
    // Detached: it never ends before the program does. A quit signal only
    // sets a flag (nothing else is safe in a signal handler), so the flags
    // are looked at rather than waited on.
    std::call_once(started, [] {
        std::thread([] {
            while (!anyFlagSet())
                std::this_thread::sleep_for(pollInterval);
            std::this_thread::sleep_for(limit);
            ChildProcess::killAll();
            // Not _exit, which a sanitizer build wraps with a flush of the
            // standard streams: that would wait for the blocked console
            // write.
            std::_Exit(exitStatus.load());
        }).detach();
    });
}

void QuitDeadline::setExitStatus(int status)
{
    exitStatus.store(status);
}
