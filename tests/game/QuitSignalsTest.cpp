#include "game/QuitSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {
// Waits up to two seconds for the flag; each case runs in a child process of
// its own, since a request is remembered for the rest of the process.
bool becomesSet(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 200 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flag.load();
}
}

TEST(QuitSignals, InterruptTerminateAndHangupOnlySetTheQuitFlag)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                std::atomic<bool> quit{false};
                QuitSignals::install(&quit);
                std::raise(signal);    // the process goes on
                std::_Exit(quit.load() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(QuitSignals, ABrokenPipeNeitherEndsTheGameNorSetsTheQuitFlag)
{
    EXPECT_EXIT(
        {
            std::atomic<bool> quit{false};
            QuitSignals::install(&quit);
            std::raise(SIGPIPE);
            std::_Exit(quit.load() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// Taken from the start: a request before the game's flag exists is kept for
// it, one afterwards sets it; neither runs a handler that was put on the
// signal meanwhile (the library's, which would crash).
TEST(QuitSignals, TakenFromTheStartWhateverHandlerIsPutOnThem)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                QuitSignals::takeFromStart();
                std::signal(signal, [](int) { std::_Exit(3); });
                kill(getpid(), signal);
                if (!becomesSet(QuitSignals::requested()))
                    std::_Exit(1);
                std::atomic<bool> early{false};
                QuitSignals::install(&early);
                std::_Exit(early.load() ? 0 : 2);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EXIT(
            {
                QuitSignals::takeFromStart();
                std::atomic<bool> quit{false};
                QuitSignals::install(&quit);
                kill(getpid(), signal);
                std::_Exit(becomesSet(quit) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
