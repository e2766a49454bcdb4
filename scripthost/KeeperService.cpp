#include "scripthost/KeeperService.h"

#include "scripthost/ChildKeeper.h"
#include "scripthost/Descendants.h"
#include "scripthost/ProcessTable.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

extern char** environ;

namespace {

// The game's end of the socket to the keeper service; -1 while none runs.
std::atomic<int> serviceSocket{-1};

// The game's orders to the service, one message each.
// A program to start, followed by a byte (1: its output goes to standard
// error) and the signals the game ignores (a sigset_t), and carrying the
// descriptors of a Request.
const char orderStart = 'P';
// Kill every process below the program keepers at once.
const char orderKillAll = 'K';

// The descriptors a start order carries, in this order; the terminal last,
// when there is one.
enum Request { requestChannel, requestInput, requestOutput, requestErrors, requestFolder, requestTerminal,
               requestDescriptors };

// How often a kill-all order looks again for what is left.
const int killAllRoundMilliseconds = 10;
// How long a kill-all order looks for processes that are still starting.
const std::chrono::milliseconds killAllLimit(500);

class KeeperServer {
public:
    explicit KeeperServer(int control) : control(control) {}

    int run();

private:
    // Takes one order; false once the game is gone.
    bool receive();
    void startKeeper(const int* descriptors, int count, bool outputToStandardError, const sigset_t& ignored);
    // Collects the children that have ended; false once none is left.
    bool collect();
    void endAll();
    void killAll();

    const int control;
    // Made in run(), after the signal dispositions are set.
    std::unique_ptr<Descendants> descendants;
    // The program keepers forked and not yet collected.
    std::set<pid_t> keepers;
};

int KeeperServer::run()
{
    prctl(PR_SET_NAME, ChildKeeper::processName);
    // What a program keeper leaves behind when it is killed comes here, not
    // to init.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The service holds none of the game's streams (a pipe the game writes
    // to ends when the game does), and the descriptors it receives come
    // above the three.
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream)
        dup2(nothing, stream);
    if (nothing > STDERR_FILENO)
        close(nothing);
    // The service lives on through whatever the terminal or a process group
    // sends (Ctrl+C, Ctrl+Z, a hang-up, `kill 0`): only the game's end
    // decides its own. Faults and SIGKILL still end it.
    for (int number = 1; number < NSIG; ++number) {
        switch (number) {
        case SIGKILL: case SIGSTOP: case SIGCHLD: case SIGCONT: case SIGSEGV: case SIGBUS:
        case SIGILL: case SIGFPE: case SIGABRT: case SIGTRAP: case SIGSYS:
            continue;
        default:
            signal(number, SIG_IGN);
        }
    }
    descendants = std::make_unique<Descendants>();
    for (;;) {
        pollfd watched[2] = {{control, POLLIN, 0}, {descendants->descriptor(), POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[1].revents != 0) {
            descendants->drain();
            collect();
        }
        // The game's end of the socket closes however the game ends.
        if (watched[0].revents != 0 && !receive())
            break;
    }
    endAll();
    return 0;
}

bool KeeperServer::receive()
{
    char order[2] = {0, 0};
    sigset_t ignored;
    sigemptyset(&ignored);
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * requestDescriptors)];
    iovec data[2] = {{order, sizeof order}, {&ignored, sizeof ignored}};
    msghdr message = {};
    message.msg_iov = data;
    message.msg_iovlen = 2;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    const ssize_t got = recvmsg(control, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0)
        return false;
    int descriptors[requestDescriptors];
    int count = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const int carried = static_cast<int>((header->cmsg_len - CMSG_LEN(0)) / sizeof(int));
        for (int at = 0; at < carried; ++at) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(header) + at * sizeof(int), sizeof descriptor);
            if (count < requestDescriptors)
                descriptors[count++] = descriptor;
            else
                close(descriptor);
        }
    }
    if (order[0] == orderStart && count >= requestTerminal && got == static_cast<ssize_t>(sizeof order + sizeof ignored))
        startKeeper(descriptors, count, order[1] == 1, ignored);
    else if (order[0] == orderKillAll)
        killAll();
    for (int at = 0; at < count; ++at)
        close(descriptors[at]);
    return true;
}

void KeeperServer::startKeeper(const int* descriptors, int count, bool outputToStandardError,
                               const sigset_t& ignored)
{
    // This process has one thread, and little of the program: the fork is
    // cheap and safe.
    const pid_t keeper = fork();
    if (keeper > 0)
        keepers.insert(keeper);
    if (keeper != 0)
        return;
    close(control);
    close(descendants->descriptor());
    ChildKeeper::Launch launch;
    launch.channel = descriptors[requestChannel];
    for (int stream = 0; stream < 3; ++stream)
        launch.streams[stream] = descriptors[requestInput + stream];
    launch.folder = descriptors[requestFolder];
    launch.terminal = count > requestTerminal ? descriptors[requestTerminal] : -1;
    launch.outputToStandardError = outputToStandardError;
    launch.ignored = ignored;
    _exit(ChildKeeper::run(launch));
}

bool KeeperServer::collect()
{
    for (;;) {
        const pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid < 0)
            return errno != ECHILD;
        if (pid == 0)
            return true;
        keepers.erase(pid);
    }
}

void KeeperServer::endAll()
{
    // The program keepers take SIGTERM as nothing, and end once what they
    // keep has ended; SIGKILL ends them too.
    descendants->endAll(true, [this] { return collect(); });
}

void KeeperServer::killAll()
{
    // The program keepers stay, to report each program's end to a game that
    // still waits for it.
    const auto deadline = std::chrono::steady_clock::now() + killAllLimit;
    for (;;) {
        int signalled = 0;
        for (pid_t pid : ProcessTable::read().descendantsOf(getpid())) {
            if (keepers.count(pid) == 0)
                signalled += kill(pid, SIGKILL) == 0;
        }
        if (signalled == 0 || std::chrono::steady_clock::now() >= deadline)
            return;
        descendants->waitForChange(killAllRoundMilliseconds);
        collect();
    }
}

// Every signal the program ignores now.
sigset_t ignoredSignals()
{
    sigset_t ignored;
    sigemptyset(&ignored);
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current = {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            sigaddset(&ignored, number);
    }
    return ignored;
}

bool sendAll(int to, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t done = send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        sent += static_cast<std::size_t>(done);
    }
    return true;
}

// The program's words as its keeper reads them (see ChildKeeper.h).
std::string wordsOf(const std::vector<std::string>& argv)
{
    std::uint32_t counts[2] = {static_cast<std::uint32_t>(argv.size()), 0};
    std::string words;
    for (const std::string& word : argv)
        words.append(word.c_str(), word.size() + 1);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        words.append(*entry, std::strlen(*entry) + 1);
        ++counts[1];
    }
    return std::string(reinterpret_cast<const char*>(counts), sizeof counts) + words;
}

} // namespace

bool KeeperService::start()
{
    // A process forked from a program that had a service gets one of its
    // own: it is a program of its own, whose end ends what it started.
    const int previous = serviceSocket.exchange(-1);
    if (previous >= 0)
        close(previous);
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        std::perror("Cannot start the keeper of commands");
        return false;
    }
    // Above the standard streams, which the service puts on /dev/null, even
    // in a program started with them closed.
    for (int& end : sockets) {
        if (end <= STDERR_FILENO) {
            const int moved = fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            close(end);
            end = moved;
        }
    }
    const pid_t service = fork();
    if (service < 0) {
        std::perror("Cannot start the keeper of commands");
        close(sockets[0]);
        close(sockets[1]);
        return false;
    }
    if (service == 0) {
        close(sockets[0]);
        KeeperServer server(sockets[1]);
        _exit(server.run());
    }
    close(sockets[1]);
    serviceSocket.store(sockets[0]);
    return true;
}

int KeeperService::launch(const std::vector<std::string>& argv, bool outputToStandardError, int terminal)
{
    const int control = serviceSocket.load();
    if (control < 0 || argv.empty())
        return -1;
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return -1;
    const int folder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int descriptors[requestDescriptors] = {channel[1], STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, folder, terminal};
    const int count = terminal >= 0 ? requestDescriptors : requestTerminal;
    char order[2] = {orderStart, static_cast<char>(outputToStandardError ? 1 : 0)};
    sigset_t ignored = ignoredSignals();
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof descriptors)] = {};
    iovec data[2] = {{order, sizeof order}, {&ignored, sizeof ignored}};
    msghdr message = {};
    message.msg_iov = data;
    message.msg_iovlen = 2;
    message.msg_control = space;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * count);
    std::memcpy(CMSG_DATA(header), descriptors, sizeof(int) * count);
    bool sent = folder >= 0;
    while (sent && sendmsg(control, &message, MSG_NOSIGNAL) < 0) {
        // A closed standard stream or a service that is gone.
        sent = errno == EINTR;
    }
    close(channel[1]);
    if (folder >= 0)
        close(folder);
    if (!sent || !sendAll(channel[0], wordsOf(argv))) {
        close(channel[0]);
        return -1;
    }
    return channel[0];
}

void KeeperService::killAll()
{
    const int control = serviceSocket.load();
    if (control < 0)
        return;
    while (send(control, &orderKillAll, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}
