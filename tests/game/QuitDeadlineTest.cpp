#include "game/QuitDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

// Either flag starts the clock (the quit signals' from the start, the
// game's later), and the program exits a second later with the status set.
TEST(QuitDeadline, EndsTheProgramASecondAfterAnyWatchedFlagIsSet)
{
    for (int raised : {0, 1}) {
        SCOPED_TRACE(raised);
        EXPECT_EXIT(
            {
                static std::atomic<bool> early{false};
                static std::atomic<bool> game{false};
                QuitDeadline::watch(early);
                QuitDeadline::watch(game);
                QuitDeadline::setExitStatus(7);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const auto asked = std::chrono::steady_clock::now();
                (raised == 0 ? early : game).store(true);
                std::this_thread::sleep_for(QuitDeadline::limit * 0.9);
                // Still running just before the deadline.
                if (std::chrono::steady_clock::now() - asked < QuitDeadline::limit)
                    std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(1);
            },
            testing::ExitedWithCode(7), "");
    }
}
