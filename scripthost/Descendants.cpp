#include "scripthost/Descendants.h"

#include "scripthost/ProcessTable.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>

namespace {

// How long the processes told to end with SIGTERM have before SIGKILL.
const std::chrono::milliseconds termGrace(200);

} // namespace

Descendants::Descendants()
{
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);
    signals = signalfd(-1, &childSignal, SFD_CLOEXEC | SFD_NONBLOCK);
}

Descendants::~Descendants()
{
    if (signals >= 0)
        close(signals);
}

void Descendants::drain()
{
    signalfd_siginfo info;
    while (::read(signals, &info, sizeof info) > 0) {
    }
}

void Descendants::waitForChange(int milliseconds)
{
    pollfd watched = {signals, POLLIN, 0};
    if (poll(&watched, 1, milliseconds) > 0)
        drain();
}

void Descendants::endAll(bool grace, const std::function<bool()>& collect)
{
    // With no child left there is nothing below: the table need not be read.
    if (!collect())
        return;
    if (grace) {
        const ProcessTable processes = ProcessTable::read();
        processes.signalDescendants(getpid(), SIGTERM);
        // A stopped process takes its SIGTERM only once it runs.
        processes.signalDescendants(getpid(), SIGCONT, true);
        const auto deadline = std::chrono::steady_clock::now() + termGrace;
        while (collect() && std::chrono::steady_clock::now() < deadline)
            waitForChange(roundMilliseconds);
    }
    // A process killed here leaves its children to its subreaper, and one
    // started meanwhile is found in the next round.
    while (collect()) {
        ProcessTable::read().signalDescendants(getpid(), SIGKILL);
        waitForChange(roundMilliseconds);
    }
}
