#include "scripthost/ChildProcess.h"

#include "scripthost/ChildKeeper.h"
#include "scripthost/ProcessTable.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

extern char** environ;

namespace {

// How often the wait looks at `giveUp` while no message comes.
const int childPollMilliseconds = 10;

// The keepers started and not yet collected: those whose child still runs,
// and those that look after what a child that has ended left running. The
// game's end of each one's orders pipe stays open as long as the keeper is
// listed; it is closed, and the keeper ends what it keeps, when it is taken
// off the list, or when the game's process ends, however it ends.
struct KeeperEntry {
    pid_t pid;
    int orders;
    bool lingering;
};

// Never destroyed: killAll may run while the program's exit handlers do.
struct Keepers {
    std::mutex mutex;
    std::vector<KeeperEntry> list;
};

Keepers& keepers()
{
    static Keepers* const instance = new Keepers;
    return *instance;
}

// Takes the keeper off the list and closes its orders pipe.
void forgetKeeper(pid_t pid)
{
    Keepers& all = keepers();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (auto keeper = all.list.begin(); keeper != all.list.end(); ++keeper) {
        if (keeper->pid == pid) {
            close(keeper->orders);
            all.list.erase(keeper);
            return;
        }
    }
}

// Collects the lingering keepers that have ended.
void collectLingering()
{
    Keepers& all = keepers();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (auto keeper = all.list.begin(); keeper != all.list.end();) {
        if (keeper->lingering && waitpid(keeper->pid, nullptr, WNOHANG) == keeper->pid) {
            close(keeper->orders);
            keeper = all.list.erase(keeper);
        } else {
            ++keeper;
        }
    }
}

// The keeper's wait status, once it has ended.
int collectKeeper(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Reads exactly `size` bytes; false at the end of the pipe.
bool readAll(int from, void* into, std::size_t size)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = read(from, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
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

// Makes `group` the terminal's foreground group.
void setForeground(int terminal, pid_t group)
{
    // The caller's group may be a background group until the call has run,
    // and would be stopped by SIGTTOU.
    sigset_t stopSignal;
    sigset_t previous;
    sigemptyset(&stopSignal);
    sigaddset(&stopSignal, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &stopSignal, &previous);
    tcsetpgrp(terminal, group);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Gives the terminal's foreground back to the game's group when the child's
// group still has it, or when the group that has it is gone; a group that
// took it meanwhile (a shell's job control) keeps it.
void handBackTerminal(int terminal, pid_t childGroup)
{
    const pid_t foreground = tcgetpgrp(terminal);
    const bool gone = foreground > 0 && kill(-foreground, 0) != 0 && errno == ESRCH;
    if (foreground == childGroup || gone)
        setForeground(terminal, getpgrp());
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (pid > 0)
        endGroup();
}

bool ChildProcess::start(const std::vector<std::string>& argv, const Options& options)
{
    if (pid > 0 || argv.empty())
        return false;
    collectLingering();
    int orders[2];
    int reports[2];
    if (pipe2(orders, O_CLOEXEC) != 0)
        return false;
    if (pipe2(reports, O_CLOEXEC) != 0) {
        close(orders[0]);
        close(orders[1]);
        return false;
    }
    // The keeper is this very program under the keeper's name.
    std::vector<std::string> keeperArgv{ChildKeeper::programName, std::to_string(orders[0]),
                                        std::to_string(reports[1])};
    keeperArgv.insert(keeperArgv.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const std::string& arg : keeperArgv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: the terminal can be handed to it.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The game may block signals on this thread; the keeper and the child
    // start with none blocked. The child's dispositions are the keeper's
    // business.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

    const auto spawn = [&](int foreground) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The keeper's ends of the two pipes, kept open across exec (the
        // same descriptor twice clears its close-on-exec flag); every other
        // descriptor of the game, the other keepers' pipes too, closes.
        posix_spawn_file_actions_adddup2(&actions, orders[0], orders[0]);
        posix_spawn_file_actions_adddup2(&actions, reports[1], reports[1]);
        if (options.outputToStandardError)
            posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        // The group takes the terminal itself, before any program of it
        // runs: the child never reads the terminal from the background.
        if (foreground >= 0)
            posix_spawn_file_actions_addtcsetpgrp_np(&actions, foreground);
        const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0;
    };

    terminal = options.usesTerminal ? foregroundTerminal() : -1;
    bool started = spawn(terminal);
    if (!started && terminal >= 0) {
        // The terminal could not be handed over: the child runs as it
        // would in the background.
        close(terminal);
        terminal = -1;
        started = spawn(terminal);
    }
    posix_spawnattr_destroy(&attributes);
    close(orders[0]);
    close(reports[1]);
    if (!started) {
        pid = -1;
        close(orders[1]);
        close(reports[0]);
        if (terminal >= 0)
            close(terminal);
        terminal = -1;
        return false;
    }
    {
        Keepers& all = keepers();
        std::lock_guard<std::mutex> lock(all.mutex);
        all.list.push_back({pid, orders[1], false});
    }
    report = reports[0];
    usesTerminal = options.usesTerminal;
    char first = 0;
    if (!readAll(report, &first, 1) || first != ChildKeeper::started) {
        // The program could not start: the keeper has ended.
        collect(false);
        return false;
    }
    return true;
}

bool ChildProcess::start(const std::vector<std::string>& argv)
{
    return start(argv, Options());
}

int ChildProcess::nextMessage(int milliseconds, int& childStatus)
{
    pollfd watched = {report, POLLIN, 0};
    if (poll(&watched, 1, milliseconds) <= 0)
        return 0;
    char message = 0;
    const ssize_t got = read(report, &message, 1);
    if (got < 0 && errno == EINTR)
        return 0;
    if (got != 1)
        return -1;
    if (message == ChildKeeper::ended || message == ChildKeeper::lingers)
        return readAll(report, &childStatus, sizeof childStatus) ? message : -1;
    return message;
}

bool ChildProcess::wait(const std::function<bool()>& giveUp, int& status)
{
    status = 0;
    if (pid <= 0)
        return false;
    int childStatus = 0;
    int message = nextMessage(0, childStatus);
    while (message != ChildKeeper::ended && message != ChildKeeper::lingers && message != -1) {
        if (message == ChildKeeper::stopped) {
            if (usesTerminal)
                stopWithChild();
        } else if (giveUp()) {
            endGroup();
            return false;
        }
        message = nextMessage(childPollMilliseconds, childStatus);
    }
    const bool hadTerminal = terminal >= 0;
    if (message == -1) {
        // The keeper was killed: its own status stands for the child's.
        status = collect(false);
    } else {
        status = childStatus;
        collect(message == ChildKeeper::lingers);
    }
    // Ctrl+C in the terminal reached the child's group alone; had the game
    // kept the terminal it would have had it too.
    if (hadTerminal && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
        kill(getpid(), SIGINT);
    return true;
}

void ChildProcess::killAll()
{
    Keepers& all = keepers();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (const KeeperEntry& keeper : all.list) {
        const char order = ChildKeeper::killNow;
        while (write(keeper.orders, &order, 1) < 0 && errno == EINTR) {
        }
    }
}

void ChildProcess::release()
{
    if (terminal >= 0) {
        handBackTerminal(terminal, pid);
        close(terminal);
        terminal = -1;
    }
    close(report);
    report = -1;
}

int ChildProcess::collect(bool lingers)
{
    release();
    int keeperStatus = 0;
    if (lingers) {
        Keepers& all = keepers();
        std::lock_guard<std::mutex> lock(all.mutex);
        for (KeeperEntry& keeper : all.list) {
            if (keeper.pid == pid)
                keeper.lingering = true;
        }
    } else {
        // Taken off the list before it is collected: until then its id
        // stays taken.
        forgetKeeper(pid);
        keeperStatus = collectKeeper(pid);
    }
    pid = -1;
    return keeperStatus;
}

void ChildProcess::endGroup()
{
    // The keeper ends the child and everything it started once its orders
    // pipe closes, and then itself.
    forgetKeeper(pid);
    collectKeeper(pid);
    release();
    pid = -1;
}

void ChildProcess::stopWithChild()
{
    const pid_t group = getpgrp();
    const ProcessTable processes = ProcessTable::read();
    if (processes.isOrphaned(group)) {
        // No shell looks after the game's job, and Ctrl+Z would not stop
        // it: a child that has the terminal goes on. One stopped for
        // reading the terminal from the background stays stopped: continued,
        // it would only be stopped again.
        if (terminal >= 0 && tcgetpgrp(terminal) == pid)
            kill(-pid, SIGCONT);
        return;
    }
    // The terminal back to the game's group first: the shell takes it back
    // from the job it sees stop, and the child's group is no job of its.
    if (terminal >= 0 && tcgetpgrp(terminal) == pid)
        setForeground(terminal, group);
    // The game's whole group stops, as Ctrl+Z would have stopped it: the
    // others first (a launcher the shell waits for), then this process from
    // this very thread, with SIGTSTP let through, so that it has stopped,
    // and been continued, when the call returns.
    for (pid_t member : processes.membersOf(group)) {
        if (member != getpid())
            kill(member, SIGTSTP);
    }
    sigset_t stopSignal;
    sigset_t previous;
    sigemptyset(&stopSignal);
    sigaddset(&stopSignal, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stopSignal, &previous);
    raise(SIGTSTP);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // Continued: with the terminal (fg), the child has it again; without
    // it (bg), the child goes on in the background, and is stopped again
    // should it read the terminal.
    if (terminal < 0)
        terminal = foregroundTerminal();
    if (terminal >= 0 && tcgetpgrp(terminal) == group)
        setForeground(terminal, pid);
    kill(-pid, SIGCONT);
}
