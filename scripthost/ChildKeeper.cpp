#include "scripthost/ChildKeeper.h"

#include "scripthost/ProcessTable.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

const char* const ChildKeeper::programName = "brenmoor-keeper";

namespace {

// How long the processes told to end with SIGTERM have before SIGKILL.
const std::chrono::milliseconds keeperTermGrace(200);
// How often the last of them are looked for once SIGKILL has been sent.
const int killRoundMilliseconds = 10;

// Runs the keeper in place of the program when it was started as one: before
// main, so that nothing of the program (a library, a window, a thread) has
// started. Its arguments come as glibc hands them to every constructor.
__attribute__((constructor(101))) void enterChildKeeper(int argc, char** argv, char**)
{
    if (argc < 4 || argv == nullptr || std::strcmp(argv[0], ChildKeeper::programName) != 0)
        return;
    _exit(ChildKeeper::run(std::atoi(argv[1]), std::atoi(argv[2]), argv + 3));
}

class KeeperProcess {
public:
    KeeperProcess(int control, int report) : control(control), report(report) {}

    int run(char** program);

private:
    bool start(char** program);
    void tell(char message);
    void tellEnd(char message);
    // Collects the children that have ended (noting the program's status)
    // and reports the program's stop; false once no child is left.
    bool collect(bool watchStops);
    // Ends every process below the keeper and collects them all.
    void endAll(bool grace);
    void signalAll(int number);
    // Waits up to `milliseconds` for a child to change.
    void waitForChildren(int milliseconds);

    const int control;
    int report;
    int childSignals = -1;
    pid_t child = -1;
    bool childEnded = false;
    int childStatus = 0;
};

int KeeperProcess::run(char** program)
{
    prctl(PR_SET_NAME, ChildKeeper::programName);
    // Every process the program leaves behind comes to the keeper, not to
    // init, when its parent ends.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    fcntl(control, F_SETFD, FD_CLOEXEC);
    fcntl(report, F_SETFD, FD_CLOEXEC);
    if (!start(program)) {
        tell(ChildKeeper::failed);
        return 127;
    }
    tell(ChildKeeper::started);
    bool reported = false;
    for (;;) {
        pollfd watched[2] = {{control, POLLIN, 0}, {childSignals, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR)
            break;
        if (watched[1].revents != 0) {
            signalfd_siginfo info;
            while (::read(childSignals, &info, sizeof info) > 0) {
            }
            const bool childrenLeft = collect(!childEnded);
            if (childEnded && !reported) {
                tellEnd(childrenLeft ? ChildKeeper::lingers : ChildKeeper::ended);
                reported = true;
                close(report);
                report = -1;
            }
            if (!childrenLeft)
                return 0;
        }
        if (watched[0].revents != 0) {
            char order = 0;
            const ssize_t got = ::read(control, &order, 1);
            if (got < 0 && errno == EINTR)
                continue;
            // Closed (the game is done with the program, or gone), or an
            // order to kill at once.
            endAll(got != 1 || order != ChildKeeper::killNow);
            if (!reported && childEnded)
                tellEnd(ChildKeeper::ended);
            return 0;
        }
    }
    endAll(true);
    return 0;
}

bool KeeperProcess::start(char** program)
{
    // The program starts with the dispositions the game's children always
    // had: what the game ignored when it started the keeper stays ignored,
    // except SIGPIPE (the game ignores it for its own sake); every other
    // signal has its default action. Nothing is blocked.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current = {};
        if (sigaction(number, nullptr, &current) == 0 && (current.sa_handler != SIG_IGN || number == SIGPIPE))
            sigaddset(&defaults, number);
    }
    // The keeper lives on through whatever the terminal, the program or its
    // group send (Ctrl+C, Ctrl+Z, a hang-up, `kill 0`): only the game
    // decides its end. Faults and SIGKILL still end it.
    for (int number = 1; number < NSIG; ++number) {
        switch (number) {
        case SIGKILL: case SIGSTOP: case SIGCHLD: case SIGCONT: case SIGSEGV: case SIGBUS:
        case SIGILL: case SIGFPE: case SIGABRT: case SIGTRAP: case SIGSYS:
            continue;
        default:
            signal(number, SIG_IGN);
        }
    }
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);
    childSignals = signalfd(-1, &childSignal, SFD_CLOEXEC | SFD_NONBLOCK);
    if (childSignals < 0)
        return false;

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int failed = posix_spawnp(&child, program[0], nullptr, &attributes, program, environ);
    posix_spawnattr_destroy(&attributes);
    return failed == 0;
}

void KeeperProcess::tell(char message)
{
    if (report < 0)
        return;
    while (write(report, &message, 1) < 0 && errno == EINTR) {
    }
}

void KeeperProcess::tellEnd(char message)
{
    if (report < 0)
        return;
    // One write: the game reads the message whole.
    char text[1 + sizeof childStatus];
    text[0] = message;
    std::memcpy(text + 1, &childStatus, sizeof childStatus);
    while (write(report, text, sizeof text) < 0 && errno == EINTR) {
    }
}

bool KeeperProcess::collect(bool watchStops)
{
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG | (watchStops ? WUNTRACED : 0));
        if (pid < 0)
            return errno != ECHILD;
        if (pid == 0)
            return true;
        if (pid != child)
            continue;
        if (WIFSTOPPED(status)) {
            tell(ChildKeeper::stopped);
        } else {
            childEnded = true;
            childStatus = status;
            watchStops = false;
        }
    }
}

void KeeperProcess::signalAll(int number)
{
    // The keeper's children are its own to collect, so their ids stay
    // theirs until then; a process further down could end and its id be
    // taken again between the reading of the table and the signal, but
    // within that moment an id is not handed out again in practice.
    for (pid_t pid : ProcessTable::read().descendantsOf(getpid()))
        kill(pid, number);
}

void KeeperProcess::waitForChildren(int milliseconds)
{
    pollfd watched = {childSignals, POLLIN, 0};
    if (poll(&watched, 1, milliseconds) > 0) {
        signalfd_siginfo info;
        while (::read(childSignals, &info, sizeof info) > 0) {
        }
    }
}

void KeeperProcess::endAll(bool grace)
{
    if (grace) {
        // SIGCONT too: a stopped process takes its SIGTERM only once it runs.
        signalAll(SIGTERM);
        signalAll(SIGCONT);
        const auto deadline = std::chrono::steady_clock::now() + keeperTermGrace;
        while (collect(false) && std::chrono::steady_clock::now() < deadline)
            waitForChildren(killRoundMilliseconds);
    }
    // A process killed here leaves its children to the keeper, and one
    // started meanwhile is found in the next round.
    while (collect(false)) {
        signalAll(SIGKILL);
        waitForChildren(killRoundMilliseconds);
    }
}

} // namespace

int ChildKeeper::run(int control, int report, char** program)
{
    KeeperProcess keeper(control, report);
    return keeper.run(program);
}
