#include "scripthost/KeeperService.h"

#include "scripthost/ChildKeeper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// The game's end of the keeper's socket; -1 while no keeper runs.
std::atomic<int> keeperSocket{-1};

// Every signal this process ignores now. The kernel lists them in one line
// of /proc/self/status, which costs three system calls where asking for
// each signal's disposition costs sixty-four.
sigset_t ignoredSignals()
{
    sigset_t ignored;
    sigemptyset(&ignored);
    char text[4096];
    ssize_t length = -1;
    const int status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (status >= 0) {
        length = ::read(status, text, sizeof text - 1);
        close(status);
    }
    const char* line = nullptr;
    if (length > 0) {
        text[length] = '\0';
        line = std::strstr(text, "\nSigIgn:");
    }
    if (line != nullptr) {
        const unsigned long long mask = std::strtoull(line + 8, nullptr, 16);
        for (int number = 1; number < NSIG && number <= 64; ++number) {
            if (mask & (1ULL << (number - 1)))
                sigaddset(&ignored, number);
        }
        return ignored;
    }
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

// The program's words as the keeper reads them (see ChildKeeper.h): its
// arguments, and this process's environment as it is now.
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
    // A process forked from a program that had a keeper gets one of its
    // own: it is a program of its own, whose end ends what it started.
    const int previous = keeperSocket.exchange(-1);
    if (previous >= 0)
        close(previous);
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        std::perror("Cannot start the keeper of commands");
        return false;
    }
    // Above the standard streams, which the keeper puts on /dev/null, even
    // in a program started with them closed.
    for (int& end : sockets) {
        if (end <= STDERR_FILENO) {
            const int moved = fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            close(end);
            end = moved;
        }
    }
    const pid_t keeper = sockets[0] < 0 || sockets[1] < 0 ? -1 : fork();
    if (keeper < 0) {
        std::perror("Cannot start the keeper of commands");
        close(sockets[0]);
        close(sockets[1]);
        return false;
    }
    if (keeper == 0) {
        close(sockets[0]);
        _exit(ChildKeeper::run(sockets[1]));
    }
    // Its own group, as it sets itself, before the game goes on: a signal
    // to the game's group from now on never reaches the keeper.
    setpgid(keeper, keeper);
    close(sockets[1]);
    keeperSocket.store(sockets[0]);
    return true;
}

int KeeperService::launch(const std::vector<std::string>& argv, bool outputToStandardError, int terminal)
{
    const int control = keeperSocket.load();
    if (control < 0 || argv.empty())
        return -1;
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return -1;
    const int folder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int descriptors[ChildKeeper::descriptorCount] = {channel[1], STDIN_FILENO, STDOUT_FILENO,
                                                           STDERR_FILENO, folder, terminal};
    const int count = terminal >= 0 ? ChildKeeper::descriptorCount : ChildKeeper::terminalDescriptor;
    char order[2] = {ChildKeeper::startProgram, static_cast<char>(outputToStandardError ? 1 : 0)};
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
    // As much of the words as the channel takes at once goes first, so that
    // the keeper finds them when it takes the order; the rest follows.
    const std::string words = wordsOf(argv);
    const ssize_t early = send(channel[0], words.data(), words.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    const std::size_t ahead = early > 0 ? static_cast<std::size_t>(early) : 0;
    bool sent = folder >= 0;
    while (sent && sendmsg(control, &message, MSG_NOSIGNAL) < 0) {
        // A closed standard stream, or a keeper that is gone.
        sent = errno == EINTR;
    }
    close(channel[1]);
    if (folder >= 0)
        close(folder);
    if (!sent || !sendAll(channel[0], words.substr(ahead))) {
        close(channel[0]);
        return -1;
    }
    return channel[0];
}

bool KeeperService::waitUntilGone(std::chrono::milliseconds limit)
{
    const int control = keeperSocket.load();
    if (control < 0)
        return true;
    // The keeper writes nothing on its socket: what can be read is its end.
    pollfd watched = {control, POLLIN, 0};
    while (poll(&watched, 1, static_cast<int>(limit.count())) < 0) {
        if (errno != EINTR)
            return false;
    }
    char byte = 0;
    return watched.revents != 0 && recv(control, &byte, sizeof byte, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void KeeperService::finish(std::chrono::milliseconds limit)
{
    const int control = keeperSocket.load();
    if (control < 0)
        return;
    // The keeper takes the socket's closing as the game's end however it
    // comes: it ends all that is left, then itself, and its end closes.
    shutdown(control, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return;
        pollfd watched = {control, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        char byte = 0;
        const ssize_t got = recv(control, &byte, sizeof byte, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return;
    }
}

void KeeperService::killAll()
{
    const int control = keeperSocket.load();
    if (control < 0)
        return;
    while (send(control, &ChildKeeper::killEverything, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}
