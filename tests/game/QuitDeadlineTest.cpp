#include "game/QuitDeadline.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A program that watches two flags, sets one of them and then waits for good.
struct Watcher {
    pid_t pid = -1;
    // Where the program writes the moment it set the flag.
    int moment = -1;
};

Watcher startWatcher(int raised)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // A test that fails before the deadline fires must not leave this.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(pipeEnds[0]);
        static std::atomic<bool> early{false};
        static std::atomic<bool> game{false};
        QuitDeadline::watch(early);
        QuitDeadline::watch(game);
        QuitDeadline::setExitStatus(7);
        // The watching thread looks at the flags by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (raised == 0 ? early : game).store(true);
        // The steady clock is the system's monotonic clock, the same for
        // every process of the machine.
        const Clock::rep set = Clock::now().time_since_epoch().count();
        if (write(pipeEnds[1], &set, sizeof set) != static_cast<ssize_t>(sizeof set))
            std::_Exit(2);
        // Ended by the deadline, or by the test once it has seen enough.
        std::this_thread::sleep_for(QuitDeadline::limit * 10);
        std::_Exit(1);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return {};
    }
    return {pid, pipeEnds[0]};
}

}

// Either flag starts the clock (the quit signals' from the start, the
// game's later), and the program exits about a second later with the status
// set: not at once, nor long after. The time runs from the moment the flag
// was set, as the program saw it, to its exit, as its parent sees it.
TEST(QuitDeadline, EndsTheProgramASecondAfterAnyWatchedFlagIsSet)
{
    const auto earliest = QuitDeadline::limit * 9 / 10;
    const auto latest = QuitDeadline::limit * 5 / 2;
    // Both programs at once: the test takes the one deadline.
    Watcher watchers[2] = {startWatcher(0), startWatcher(1)};
    for (int raised : {0, 1}) {
        SCOPED_TRACE(raised);
        const Watcher& watcher = watchers[raised];
        ASSERT_GT(watcher.pid, 0);
        Clock::rep set = 0;
        ssize_t got;
        while ((got = read(watcher.moment, &set, sizeof set)) < 0 && errno == EINTR) {
        }
        close(watcher.moment);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof set)) << "the program did not set its flag";
        const Clock::time_point flagSet{Clock::duration(set)};
        // Looks until a while past the latest allowed exit.
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(watcher.pid, &status, WNOHANG)) == 0 && Clock::now() < flagSet + latest * 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - flagSet);
        if (ended == 0) {
            kill(watcher.pid, SIGKILL);
            waitpid(watcher.pid, &status, 0);
            ADD_FAILURE() << "still running " << took.count() << " ms after the flag was set";
            continue;
        }
        ASSERT_EQ(ended, watcher.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "wait status " << status;
        EXPECT_GE(took, earliest) << "ended " << took.count() << " ms after the flag was set";
        EXPECT_LE(took, latest) << "ended " << took.count() << " ms after the flag was set";
    }
}
