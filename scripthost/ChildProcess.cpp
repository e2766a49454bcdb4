#include "scripthost/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

// How often the wait looks at the child and at `giveUp`.
const std::chrono::milliseconds pollInterval(10);
// How long a group told to end with SIGTERM has before SIGKILL.
const std::chrono::milliseconds termGrace(200);

// Collects the child without blocking: true once it has ended.
bool reaped(pid_t pid, int& status)
{
    pid_t got;
    do
        got = waitpid(pid, &status, WNOHANG);
    while (got < 0 && errno == EINTR);
    // ECHILD: someone else collected it; it is gone all the same.
    return got == pid || got < 0;
}

// True once the child has ended, without collecting it.
bool ended(pid_t pid)
{
    siginfo_t info = {};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        return errno != EINTR;
    return info.si_pid == pid;
}

} // namespace

bool ChildProcess::start(const std::vector<std::string>& argv, bool outputToStandardError)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: ended as one, and the terminal's Ctrl+C goes to
    // the game, which decides.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The game ignores SIGPIPE and may block signals on this thread; the
    // child starts with the ordinary dispositions.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputToStandardError)
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);

    const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        pid = -1;
    return pid > 0;
}

bool ChildProcess::wait(const std::function<bool()>& giveUp, int& status)
{
    status = 0;
    if (pid <= 0)
        return false;
    while (!reaped(pid, status)) {
        if (giveUp()) {
            endGroup();
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    pid = -1;
    return true;
}

void ChildProcess::endGroup()
{
    kill(-pid, SIGTERM);
    // Until the child is collected its id stays taken, so the group id
    // cannot name anybody else's group in between.
    const auto deadline = std::chrono::steady_clock::now() + termGrace;
    while (!ended(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(pollInterval);
    // The child if it is still there, and whatever it started and left in
    // the group.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}
