#include "game/QuitSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <csignal>

TEST(QuitSignals, InterruptTerminateAndHangupOnlySetTheQuitFlag)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::atomic<bool> quit{false};
        QuitSignals::install(&quit);
        std::raise(signal);    // the process goes on
        EXPECT_TRUE(quit.load());
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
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
