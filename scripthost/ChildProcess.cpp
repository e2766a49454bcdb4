#include "scripthost/ChildProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

// How often the wait looks at the child and at `giveUp`.
const std::chrono::milliseconds pollInterval(10);
// How long a group told to end with SIGTERM has before SIGKILL.
const std::chrono::milliseconds termGrace(200);

// The children started and not yet collected, by process (and group) id.
// Never destroyed: killAll may run while the program's exit handlers do.
struct Running {
    std::mutex mutex;
    std::vector<pid_t> groups;
};

Running& running()
{
    static Running* const instance = new Running;
    return *instance;
}

// True once the child has ended, without collecting it.
bool ended(pid_t pid)
{
    siginfo_t info = {};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        return errno != EINTR;
    return info.si_pid == pid;
}

// The controlling terminal, opened, when the game's process group is its
// foreground group; else -1.
int foregroundTerminal()
{
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal < 0)
        return -1;
    if (tcgetpgrp(terminal) == getpgrp())
        return terminal;
    close(terminal);
    return -1;
}

// Gives the terminal's foreground back to the game's group when the child's
// group still has it, or when the group that has it is gone; a group that
// took it meanwhile (a shell's job control) keeps it.
void handBackTerminal(int terminal, pid_t childGroup)
{
    const pid_t foreground = tcgetpgrp(terminal);
    const bool gone = foreground > 0 && kill(-foreground, 0) != 0 && errno == ESRCH;
    if (foreground != childGroup && !gone)
        return;
    // The game's group is a background group until the call has run, and
    // would be stopped by SIGTTOU.
    sigset_t stopSignal;
    sigset_t previous;
    sigemptyset(&stopSignal);
    sigaddset(&stopSignal, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &stopSignal, &previous);
    tcsetpgrp(terminal, getpgrp());
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace

bool ChildProcess::start(const std::vector<std::string>& argv, const Options& options)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: ended as one.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The game ignores SIGPIPE and may block signals on this thread; the
    // child starts with the ordinary dispositions.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const auto spawn = [&](int foreground) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (options.outputToStandardError)
            posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        // The child takes the terminal itself, in its new group and before
        // its program starts: it never reads the terminal from the
        // background.
        if (foreground >= 0)
            posix_spawn_file_actions_addtcsetpgrp_np(&actions, foreground);
        const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0;
    };

    Running& children = running();
    {
        // Held while the child starts, so that killAll cannot miss it.
        std::lock_guard<std::mutex> lock(children.mutex);
        terminal = options.usesTerminal ? foregroundTerminal() : -1;
        bool started = spawn(terminal);
        if (!started && terminal >= 0) {
            // The terminal could not be handed over: the child runs as it
            // would in the background.
            close(terminal);
            terminal = -1;
            started = spawn(terminal);
        }
        if (started)
            children.groups.push_back(pid);
        else
            pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    return pid > 0;
}

bool ChildProcess::start(const std::vector<std::string>& argv)
{
    return start(argv, Options());
}

bool ChildProcess::wait(const std::function<bool()>& giveUp, int& status)
{
    status = 0;
    if (pid <= 0)
        return false;
    while (!ended(pid)) {
        if (giveUp()) {
            endGroup();
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    const bool hadTerminal = terminal >= 0;
    status = collect();
    // Ctrl+C in the terminal reached the child's group alone; had the game
    // kept the terminal it would have had it too.
    if (hadTerminal && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
        kill(getpid(), SIGINT);
    return true;
}

void ChildProcess::killAll()
{
    Running& children = running();
    std::lock_guard<std::mutex> lock(children.mutex);
    // Each id is that of a child not yet collected: it names no other group.
    for (pid_t group : children.groups)
        kill(-group, SIGKILL);
}

int ChildProcess::collect()
{
    if (terminal >= 0) {
        handBackTerminal(terminal, pid);
        close(terminal);
        terminal = -1;
    }
    Running& children = running();
    {
        // Forgotten before it is collected: until then its id stays taken.
        std::lock_guard<std::mutex> lock(children.mutex);
        children.groups.erase(std::remove(children.groups.begin(), children.groups.end(), pid),
                              children.groups.end());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return status;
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
    collect();
}
