#include "game/QuitSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

TEST(QuitSignals, InterruptAndTerminateOnlySetTheQuitFlag)
{
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        std::atomic<bool> quit{false};
        QuitSignals::install(&quit);
        std::raise(signal);    // the process goes on
        EXPECT_TRUE(quit.load());
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}
