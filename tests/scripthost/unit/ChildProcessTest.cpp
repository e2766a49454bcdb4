// Children the script waits for (commands, message boxes).
#include "scripthost/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>

namespace {
bool never()
{
    return false;
}
} // namespace

// What a program about to exit does with the commands and boxes still up.
TEST(ChildProcess, KillAllEndsEveryChildNotYetCollected)
{
    ChildProcess first;
    ChildProcess second;
    ASSERT_TRUE(first.start({"/bin/sleep", "30"}));
    ASSERT_TRUE(second.start({"/bin/sh", "-c", "/bin/sleep 30 & wait"}));
    ChildProcess::killAll();
    for (ChildProcess* child : {&first, &second}) {
        int status = 0;
        ASSERT_TRUE(child->wait(never, status));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
}
