// Children the script waits for (commands, message boxes).
#include "scripthost/ChildProcess.h"
#include "scripthost/KeeperService.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
bool never()
{
    return false;
}

// A sleep time no other process uses: the processes of one test are found
// by it.
std::string uniqueSeconds()
{
    static int count = 0;
    return std::to_string(600 + ++count) + "." + std::to_string(getpid());
}

// The arguments of a process, NUL-separated; empty once it has ended. Read
// with plain reads: a stream would throw when the process ends mid-read.
std::string argumentsOf(const char* pid)
{
    std::string line;
    const int file = open((std::string("/proc/") + pid + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return line;
    char buffer[4096];
    ssize_t length = 0;
    while ((length = ::read(file, buffer, sizeof buffer)) > 0)
        line.append(buffer, static_cast<std::size_t>(length));
    close(file);
    return line;
}

// The running processes that have `argument` among their arguments (a
// process that has ended and not yet been collected has none).
int processesWith(const std::string& argument)
{
    int found = 0;
    DIR* proc = opendir("/proc");
    while (const dirent* entry = readdir(proc))
        found += ('\0' + argumentsOf(entry->d_name)).find('\0' + argument + '\0') != std::string::npos;
    closedir(proc);
    return found;
}

// Polls until `count` processes hold `text`, up to ten seconds.
bool waitForProcesses(const std::string& text, int count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (processesWith(text) != count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Commands whose processes leave the command's process group or session:
// `timeout` moves to a group of its own, `setsid` to a session of its own,
// a shell with job control puts each job in a group of its own.
struct Escape {
    const char* command;
    int processes;
};
const Escape escapes[] = {
    {"timeout 900 sleep @; echo x", 2},
    {"setsid sleep @ & sleep @", 2},
    {"bash -c 'set -m; sleep @; echo x'", 1},
};

std::string withSeconds(std::string command, const std::string& seconds)
{
    for (std::size_t at = command.find('@'); at != std::string::npos; at = command.find('@'))
        command.replace(at, 1, seconds);
    return command;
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

TEST(ChildProcess, StatusAndStartFailure)
{
    ChildProcess child;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "exit 3"}));
    int status = 0;
    ASSERT_TRUE(child.wait(never, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    // A program that cannot start ends at once, as under a shell.
    ChildProcess missing;
    ASSERT_TRUE(missing.start({"no-such-program-here"}));
    ASSERT_TRUE(missing.wait(never, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

// Ending a command ends every process it started, wherever it moved; the
// wait returns only once they are gone.
TEST(ChildProcess, GivingUpEndsWhatTheCommandStartedInOtherGroups)
{
    for (const Escape& escape : escapes) {
        SCOPED_TRACE(escape.command);
        const std::string seconds = uniqueSeconds();
        ChildProcess child;
        ASSERT_TRUE(child.start({"/bin/sh", "-c", withSeconds(escape.command, seconds)}));
        ASSERT_TRUE(waitForProcesses(seconds, escape.processes));
        int status = 0;
        EXPECT_FALSE(child.wait([] { return true; }, status));
        EXPECT_EQ(processesWith(seconds), 0);
    }
}

// What a command that has returned left running goes on, until the program
// ends it on its way out.
TEST(ChildProcess, WhatAReturnedCommandLeftRunsUntilTheEnd)
{
    const std::string seconds = uniqueSeconds();
    ChildProcess child;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "setsid sleep " + seconds + " & exit 4"}));
    int status = 0;
    ASSERT_TRUE(child.wait(never, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
    ASSERT_TRUE(waitForProcesses(seconds, 1));
    ChildProcess::killAll();
    EXPECT_TRUE(waitForProcesses(seconds, 0));
}

// However the program's process ends (here SIGKILL, which nothing can
// catch), alone or with its whole job (its process group, as a shell's
// `kill -9 %1` or `timeout` kills it), what its commands started ends with
// it.
TEST(ChildProcess, EverythingEndsWhenTheProgramIsKilled)
{
    for (const bool wholeGroup : {false, true})
    for (const Escape& escape : escapes) {
        SCOPED_TRACE(std::string(escape.command) + (wholeGroup ? ", the group killed" : ""));
        const std::string seconds = uniqueSeconds();
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            // A test that fails before its kill must not leave this waiting.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The leader of a job of its own, as a shell starts a program.
            setpgid(0, 0);
            // A program of its own, with a keeper of its own, as the game
            // starts it from its main.
            KeeperService::start();
            ChildProcess child;
            child.start({"/bin/sh", "-c", withSeconds(escape.command, seconds)});
            pause();
            _exit(0);
        }
        ASSERT_TRUE(waitForProcesses(seconds, escape.processes));
        if (wholeGroup)
            killpg(program, SIGKILL);
        else
            kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        const auto killed = std::chrono::steady_clock::now();
        EXPECT_TRUE(waitForProcesses(seconds, 0));
        EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(1));
    }
}

// Finishing ends what the commands left, one that shrugs off SIGTERM too,
// before it returns: none of it is left once the program is gone.
TEST(ChildProcess, FinishingEndsWhatCommandsLeftBeforeItReturns)
{
    const std::string seconds = uniqueSeconds();
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        KeeperService::start();
        for (const char* command : {"setsid sleep @ &", "trap '' TERM; sleep @ &"}) {
            ChildProcess child;
            int status = 0;
            child.start({"/bin/sh", "-c", withSeconds(command, seconds)});
            child.wait(never, status);
        }
        int counts[2] = {waitForProcesses(seconds, 2) ? 2 : -1, -1};
        KeeperService::finish(std::chrono::seconds(5));
        counts[1] = processesWith(seconds);
        (void)!write(result[1], counts, sizeof counts);
        _exit(0);
    }
    close(result[1]);
    int counts[2] = {0, 0};
    const ssize_t got = read(result[0], counts, sizeof counts);
    close(result[0]);
    waitpid(program, nullptr, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof counts));
    EXPECT_EQ(counts[0], 2) << "the commands' processes did not start";
    EXPECT_EQ(counts[1], 0);
    if (counts[1] != 0)
        waitForProcesses(seconds, 0);
}

// A program starts as one the program started itself would: with what the
// program ignores when it asks (here ignored only since after the keeper
// started) still ignored, but SIGPIPE, and every handled signal at its
// default.
TEST(ChildProcess, StartsWithWhatTheProgramIgnoresNowIgnoredButSigpipe)
{
    const auto previousUsr1 = std::signal(SIGUSR1, SIG_IGN);
    const auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
    const auto previousUsr2 = std::signal(SIGUSR2, [](int) {});
    char folder[] = "/tmp/brenmoor-ignored.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/status";
    ChildProcess child;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "grep SigIgn /proc/self/status > " + file}));
    int status = 0;
    ASSERT_TRUE(child.wait(never, status));
    std::signal(SIGUSR1, previousUsr1);
    std::signal(SIGPIPE, previousPipe);
    std::signal(SIGUSR2, previousUsr2);
    char line[128] = {};
    FILE* read = std::fopen(file.c_str(), "r");
    ASSERT_NE(read, nullptr);
    ASSERT_NE(std::fgets(line, sizeof line, read), nullptr);
    std::fclose(read);
    std::remove(file.c_str());
    rmdir(folder);
    const unsigned long long ignored = std::strtoull(line + std::strlen("SigIgn:"), nullptr, 16);
    const auto isIgnored = [&](int number) { return (ignored >> (number - 1)) & 1; };
    EXPECT_TRUE(isIgnored(SIGUSR1)) << line;
    EXPECT_FALSE(isIgnored(SIGPIPE)) << line;
    EXPECT_FALSE(isIgnored(SIGUSR2)) << line;
    EXPECT_FALSE(isIgnored(SIGINT)) << line;
}
