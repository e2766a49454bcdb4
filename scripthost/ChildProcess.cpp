#include "scripthost/ChildProcess.h"

#include "scripthost/ChildKeeper.h"
#include "scripthost/KeeperService.h"
#include "scripthost/ProcessTable.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace {

// How often the wait looks at `giveUp` while no message comes.
const int childPollMilliseconds = 10;
// How long a keeper that has closed a channel without a word may take to
// close its socket too: it is dying.
const std::chrono::milliseconds keeperDeathLimit(1000);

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
    if (channel >= 0)
        endGroup();
}

bool ChildProcess::start(const std::vector<std::string>& argv, const Options& options)
{
    if (channel >= 0 || argv.empty())
        return false;
    keeperLost = false;
    terminal = options.usesTerminal ? foregroundTerminal() : -1;
    channel = KeeperService::launch(argv, options.outputToStandardError, terminal);
    if (channel < 0) {
        release();
        return false;
    }
    // The keeper's word that the program runs comes with its first stop or
    // its end (wait takes it).
    usesTerminal = options.usesTerminal;
    return true;
}

bool ChildProcess::start(const std::vector<std::string>& argv)
{
    return start(argv, Options());
}

int ChildProcess::nextMessage(int milliseconds, int& childStatus)
{
    pollfd watched = {channel, POLLIN, 0};
    if (poll(&watched, 1, milliseconds) <= 0)
        return 0;
    char message = 0;
    const ssize_t got = read(channel, &message, 1);
    if (got < 0 && errno == EINTR)
        return 0;
    if (got != 1)
        return -1;
    if (message == ChildKeeper::started) {
        std::int32_t group = -1;
        char tookTerminal = 0;
        if (!ChildKeeper::readMessage(channel, &group, sizeof group) ||
            !ChildKeeper::readMessage(channel, &tookTerminal, 1))
            return -1;
        pid = group;
        if (tookTerminal != 1 && terminal >= 0) {
            // The terminal could not be handed over: the child runs as it
            // would in the background.
            close(terminal);
            terminal = -1;
        }
    }
    if (message == ChildKeeper::ended)
        return ChildKeeper::readMessage(channel, &childStatus, sizeof childStatus) ? message : -1;
    return message;
}

bool ChildProcess::wait(const std::function<bool()>& giveUp, int& status)
{
    status = 0;
    if (channel < 0)
        return false;
    int childStatus = 0;
    int message = nextMessage(0, childStatus);
    while (message != ChildKeeper::ended && message != ChildKeeper::failed && message != -1) {
        if (message == ChildKeeper::stopped) {
            if (usesTerminal)
                stopWithChild();
        } else if (message != ChildKeeper::started && giveUp()) {
            endGroup();
            return false;
        }
        message = nextMessage(childPollMilliseconds, childStatus);
    }
    const bool hadTerminal = terminal >= 0 && pid > 0;
    if (message == ChildKeeper::failed) {
        // As a shell reports a program it cannot run.
        status = W_EXITCODE(127, 0);
    } else if (message == -1) {
        // A keeper gone without a word was killed. Once it is gone whole,
        // the next command finds no keeper rather than a dying one.
        keeperLost = true;
        KeeperService::waitUntilGone(keeperDeathLimit);
        status = SIGKILL;
    } else {
        status = childStatus;
    }
    release();
    // Ctrl+C in the terminal reached the child's group alone; had the game
    // kept the terminal it would have had it too.
    if (hadTerminal && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
        kill(getpid(), SIGINT);
    return true;
}

void ChildProcess::killAll()
{
    KeeperService::killAll();
}

void ChildProcess::release()
{
    if (terminal >= 0) {
        handBackTerminal(terminal, pid);
        close(terminal);
        terminal = -1;
    }
    if (channel >= 0)
        close(channel);
    channel = -1;
    pid = -1;
}

void ChildProcess::endGroup()
{
    // The keeper ends the child and everything it started once the game's
    // writing ends, and closes the channel once they are gone.
    shutdown(channel, SHUT_WR);
    char discarded[64];
    for (;;) {
        const ssize_t got = read(channel, discarded, sizeof discarded);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    release();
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
