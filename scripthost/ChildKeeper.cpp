#include "scripthost/ChildKeeper.h"

#include "scripthost/Descendants.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

const char* const ChildKeeper::processName = "brenmoor-keeper";

namespace {

// The most the program's words may take: well above what the system lets
// a program's arguments and environment take together.
const std::size_t maxWordBytes = 64u << 20;

class KeeperProcess {
public:
    explicit KeeperProcess(const ChildKeeper::Launch& launch) : launch(launch), channel(launch.channel) {}

    int run();

private:
    // Reads the program's arguments and environment from the channel.
    bool readWords();
    bool start(bool withTerminal);
    void tell(const void* message, std::size_t size);
    void tellEnd(char message);
    // Collects the children that have ended (noting the program's status)
    // and reports the program's stop; false once no child is left.
    bool collect(bool watchStops);
    // Ends every process below the keeper and collects them all.
    void endAll(bool grace);

    const ChildKeeper::Launch& launch;
    int channel;
    std::vector<std::string> words;
    std::size_t argumentCount = 0;
    Descendants descendants;
    pid_t child = -1;
    bool childEnded = false;
    int childStatus = 0;
};

int KeeperProcess::run()
{
    // Every process the program leaves behind comes to this keeper, not to
    // the keeper service, when its parent ends.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A group of its own, which the program joins: the terminal can be
    // handed to it, and the game can stop and continue it whole.
    setpgid(0, 0);
    bool withTerminal = launch.terminal >= 0;
    bool running = descendants.ready() && readWords() && start(withTerminal);
    if (!running && withTerminal && child < 0 && !words.empty()) {
        // The terminal could not be handed over: the program runs as it
        // would in the background.
        withTerminal = false;
        running = start(false);
    }
    if (!running) {
        tell(&ChildKeeper::failed, 1);
        return 127;
    }
    char message[1 + sizeof(std::int32_t) + 1];
    message[0] = ChildKeeper::started;
    const std::int32_t group = getpid();
    std::memcpy(message + 1, &group, sizeof group);
    message[1 + sizeof group] = withTerminal ? 1 : 0;
    tell(message, sizeof message);

    for (;;) {
        pollfd watched[2] = {{descendants.descriptor(), POLLIN, 0}, {channel, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0) {
            descendants.drain();
            const bool childrenLeft = collect(!childEnded);
            if (childEnded) {
                // The game is done with this program. What it left running
                // goes on under the keeper service, the next subreaper up,
                // which ends it with the game.
                tellEnd(childrenLeft ? ChildKeeper::lingers : ChildKeeper::ended);
                return 0;
            }
        }
        if (watched[1].revents != 0) {
            char order = 0;
            const ssize_t got = ::read(channel, &order, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 1 && order != ChildKeeper::killNow)
                continue;
            // The game gave the program up (or is gone), or orders a kill
            // at once.
            endAll(got != 1);
            if (childEnded)
                tellEnd(ChildKeeper::ended);
            return 0;
        }
    }
    endAll(true);
    return 0;
}

bool KeeperProcess::readWords()
{
    std::uint32_t counts[2] = {0, 0};
    std::size_t have = 0;
    while (have < sizeof counts) {
        const ssize_t got = ::read(channel, reinterpret_cast<char*>(counts) + have, sizeof counts - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        have += static_cast<std::size_t>(got);
    }
    const std::size_t wanted = std::size_t(counts[0]) + counts[1];
    if (counts[0] == 0 || wanted > maxWordBytes)
        return false;
    std::string text;
    std::size_t ends = 0;
    char buffer[65536];
    while (ends < wanted) {
        const ssize_t got = ::read(channel, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || text.size() + static_cast<std::size_t>(got) > maxWordBytes)
            return false;
        for (ssize_t at = 0; at < got; ++at)
            ends += buffer[at] == '\0';
        text.append(buffer, static_cast<std::size_t>(got));
    }
    // The game writes nothing after the words before it reads the answer.
    if (text.empty() || text.back() != '\0')
        return false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    argumentCount = counts[0];
    return words.size() == wanted;
}

bool KeeperProcess::start(bool withTerminal)
{
    // The program starts with the dispositions a program the game started
    // itself would have: what the game ignores stays ignored, except SIGPIPE
    // (the game ignores it for its own sake); every other signal has its
    // default action. Nothing is blocked.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number = 1; number < NSIG; ++number) {
        if (!sigismember(&launch.ignored, number) || number == SIGPIPE)
            sigaddset(&defaults, number);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The keeper service keeps its own standard streams on /dev/null, so
    // the game's arrive here as descriptors above them.
    posix_spawn_file_actions_adddup2(&actions, launch.streams[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, launch.streams[launch.outputToStandardError ? 2 : 1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, launch.streams[2], STDERR_FILENO);
    posix_spawn_file_actions_addfchdir_np(&actions, launch.folder);
    // The group takes the terminal itself, before any program of it runs:
    // the program never reads the terminal from the background.
    if (withTerminal)
        posix_spawn_file_actions_addtcsetpgrp_np(&actions, launch.terminal);

    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::size_t at = 0; at < words.size(); ++at)
        (at < argumentCount ? argv : envp).push_back(words[at].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    // The program is looked up on the game's PATH, as the game has it now.
    environ = envp.data();
    const int failed = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        child = -1;
    return failed == 0;
}

void KeeperProcess::tell(const void* message, std::size_t size)
{
    if (channel < 0)
        return;
    // One write: the game reads a message whole. Never SIGPIPE, whose
    // default would end the keeper and leave the program unkept.
    while (send(channel, message, size, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

void KeeperProcess::tellEnd(char message)
{
    char text[1 + sizeof childStatus];
    text[0] = message;
    std::memcpy(text + 1, &childStatus, sizeof childStatus);
    tell(text, sizeof text);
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
            tell(&ChildKeeper::stopped, 1);
        } else {
            childEnded = true;
            childStatus = status;
            watchStops = false;
        }
    }
}

void KeeperProcess::endAll(bool grace)
{
    descendants.endAll(grace, [this] { return collect(false); });
}

} // namespace

int ChildKeeper::run(const Launch& launch)
{
    KeeperProcess keeper(launch);
    return keeper.run();
}
