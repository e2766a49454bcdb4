#include "scripthost/ChildKeeper.h"

#include "scripthost/Descendants.h"
#include "scripthost/ProcessTable.h"
#include "scripthost/ProcessTitle.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

extern char** environ;

const char* const ChildKeeper::processName = "brenmoor-keeper";

namespace {

// How long the processes of a program given up have after SIGTERM.
const std::chrono::milliseconds giveUpGrace(200);
// How long a kill-all order looks for processes that are still starting.
const std::chrono::milliseconds killEverythingLimit(500);
// The most the program's words may take: well above what the system lets
// a program's arguments and environment take together.
const std::size_t maxWordBytes = 64u << 20;

// What the game sent with a start order.
struct Request {
    int descriptors[ChildKeeper::descriptorCount] = {-1, -1, -1, -1, -1, -1};
    bool outputToStandardError = false;
    sigset_t ignored;
};

class Keeper {
public:
    explicit Keeper(int control) : control(control) {}

    int run();

private:
    // Takes one order from the game; false once the game is gone.
    bool receive();
    // Starts the program; true when it runs, and its channel is kept.
    bool startProgram(const Request& request);
    bool spawn(const Request& request, std::vector<std::string>& words, std::size_t argumentCount,
               bool withTerminal, pid_t& pid);
    // Collects the children that have ended or stopped, and tells the game
    // of its programs'; false once no child is left.
    bool collect();
    // The game has stopped writing to the channel of `pid`.
    void giveUp(pid_t pid);
    // The processes that giving a program up ends, once it is no longer
    // listed: the program, what it started and what the programs left
    // behind (everything below the keeper but the programs still waited
    // for, and what is below them).
    std::vector<pid_t> givenUp(const ProcessTable& processes) const;
    void killEverything();
    void tell(int channel, const void* message, std::size_t size);

    const int control;
    Descendants descendants;
    // The programs the game waits for, by process id.
    struct Program {
        int channel;
        bool withTerminal;
        // Whether the game has had `started` yet.
        bool announced;
    };
    std::map<pid_t, Program> programs;
    // What run() waits on, kept from round to round.
    std::vector<pollfd> watched;
    // Tells the game of its program's stop or end, `started` first where it
    // has not had it yet.
    void tellOf(pid_t pid, Program& program, const char* message, std::size_t size);
};

// The program's arguments and environment from the channel, and how many of
// them are arguments.
bool readWords(int channel, std::vector<std::string>& words, std::size_t& argumentCount)
{
    std::uint32_t counts[2] = {0, 0};
    if (!ChildKeeper::readMessage(channel, counts, sizeof counts))
        return false;
    const std::size_t wanted = std::size_t(counts[0]) + counts[1];
    if (counts[0] == 0 || wanted > maxWordBytes)
        return false;
    std::string text;
    std::size_t ends = 0;
    char buffer[65536];
    // Nothing follows the words on the channel but the end of the game's
    // writing, should it give the program up.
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
    if (ends != wanted || text.back() != '\0')
        return false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    argumentCount = counts[0];
    return true;
}

int Keeper::run()
{
    // A process group of its own: whatever ends the game's job or group
    // (a shell's `kill %1`, `timeout`, `kill -- -group`) leaves the keeper
    // to end what the commands started. KeeperService does the same from
    // the game's side, so that it holds from the moment the fork returns.
    setpgid(0, 0);
    // Not taken for the game in process lists, by name or command line
    // (`pidof brenmoor`, `killall brenmoor`).
    ProcessTitle::set(ChildKeeper::processName);
    // Every process a program leaves behind comes to the keeper, not to
    // init, when its parent ends.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The keeper holds none of the game's streams (a pipe the game writes to
    // ends when the game does), and the descriptors it receives come above
    // the three.
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream)
        dup2(nothing, stream);
    if (nothing > STDERR_FILENO)
        close(nothing);
    // The keeper lives on through whatever the terminal or a process group
    // sends (Ctrl+C, Ctrl+Z, a hang-up, `kill 0`): only the game's end
    // decides its own. It blocks them rather than ignore them, so that a
    // program it starts has every disposition at its default already. Faults
    // and SIGKILL still end it.
    sigset_t blocked;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS})
        sigdelset(&blocked, fault);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    // And every disposition at its default, whatever the game was started
    // with: a program gets what the game ignores when it asks.
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current = {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            signal(number, SIG_DFL);
    }
    for (;;) {
        watched.assign({{control, POLLIN, 0}, {descendants.descriptor(), POLLIN, 0}});
        for (const auto& [pid, program] : programs)
            watched.push_back({program.channel, POLLIN, 0});
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[1].revents != 0) {
            descendants.drain();
            collect();
        }
        for (std::size_t at = 2; at < watched.size(); ++at) {
            if (watched[at].revents == 0)
                continue;
            for (const auto& [pid, program] : programs) {
                if (program.channel == watched[at].fd) {
                    giveUp(pid);
                    break;
                }
            }
        }
        // The game's end of the socket closes however the game ends.
        if (watched[0].revents != 0 && !receive())
            break;
    }
    // SIGTERM, and SIGKILL for what is left a moment later.
    descendants.endAll(true, [this] { return collect(); });
    return 0;
}

bool Keeper::receive()
{
    char order[2] = {0, 0};
    Request request;
    sigemptyset(&request.ignored);
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof request.descriptors)];
    iovec data[2] = {{order, sizeof order}, {&request.ignored, sizeof request.ignored}};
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
    int count = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const int carried = static_cast<int>((header->cmsg_len - CMSG_LEN(0)) / sizeof(int));
        for (int at = 0; at < carried; ++at) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(header) + at * sizeof(int), sizeof descriptor);
            if (count < ChildKeeper::descriptorCount)
                request.descriptors[count++] = descriptor;
            else
                close(descriptor);
        }
    }
    request.outputToStandardError = order[1] == 1;
    bool kept = false;
    if (order[0] == ChildKeeper::startProgram && count >= ChildKeeper::terminalDescriptor &&
        got == static_cast<ssize_t>(sizeof order + sizeof request.ignored))
        kept = startProgram(request);
    else if (order[0] == ChildKeeper::killEverything)
        killEverything();
    // The request's descriptors are done with, but the channel of a program
    // that runs.
    for (int at = 0; at < count; ++at) {
        if (!kept || at != ChildKeeper::channelDescriptor)
            close(request.descriptors[at]);
    }
    return true;
}

bool Keeper::startProgram(const Request& request)
{
    const int channel = request.descriptors[ChildKeeper::channelDescriptor];
    std::vector<std::string> words;
    std::size_t argumentCount = 0;
    const int terminal = request.descriptors[ChildKeeper::terminalDescriptor];
    bool withTerminal = terminal >= 0;
    pid_t pid = -1;
    bool running = readWords(channel, words, argumentCount);
    if (running) {
        running = spawn(request, words, argumentCount, withTerminal, pid);
        if (!running && withTerminal) {
            // The terminal could not be handed over: the program runs as it
            // would in the background.
            withTerminal = false;
            running = spawn(request, words, argumentCount, false, pid);
        }
    }
    if (!running) {
        tell(channel, &ChildKeeper::failed, 1);
        return false;
    }
    programs[pid] = {channel, withTerminal, false};
    return true;
}

void Keeper::tellOf(pid_t pid, Program& program, const char* message, std::size_t size)
{
    char text[1 + sizeof(std::int32_t) + 1 + 1 + sizeof(int)];
    std::size_t length = 0;
    if (!program.announced) {
        text[0] = ChildKeeper::started;
        const std::int32_t id = pid;
        std::memcpy(text + 1, &id, sizeof id);
        text[1 + sizeof id] = program.withTerminal ? 1 : 0;
        length = 1 + sizeof id + 1;
        program.announced = true;
    }
    std::memcpy(text + length, message, size);
    tell(program.channel, text, length + size);
}

// What the child of a spawn does before it runs the program, all of it
// prepared beforehand: the child makes only system calls.
struct ChildSetup {
    char** argv;
    char** envp;
    int input, output, errors, folder;
    // -1 when the program's group does not take the terminal.
    int terminal;
    // The signals the program starts with ignored.
    int ignored[NSIG];
    int ignoredCount;
    // What failed before the program ran (an errno value), 0 when it runs.
    volatile int failure;
};

// In the child of vfork: a group of its own, which takes the terminal before
// the program runs (SIGTTOU is still blocked): the program never reads the
// terminal from the background, and the game can stop and continue it
// whole. Then the game's streams and folder, the dispositions, an empty
// signal mask, and the program.
[[noreturn]] void runChild(ChildSetup& setup)
{
    if (setpgid(0, 0) != 0 || (setup.terminal >= 0 && tcsetpgrp(setup.terminal, getpid()) != 0) ||
        dup2(setup.input, STDIN_FILENO) < 0 || dup2(setup.output, STDOUT_FILENO) < 0 ||
        dup2(setup.errors, STDERR_FILENO) < 0 || fchdir(setup.folder) != 0) {
        setup.failure = errno == 0 ? EINVAL : errno;
        _exit(127);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (int at = 0; at < setup.ignoredCount; ++at)
        sigaction(setup.ignored[at], &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvpe(setup.argv[0], setup.argv, setup.envp);
    setup.failure = errno == 0 ? ENOEXEC : errno;
    _exit(127);
}

bool Keeper::spawn(const Request& request, std::vector<std::string>& words, std::size_t argumentCount,
                   bool withTerminal, pid_t& pid)
{
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::size_t at = 0; at < words.size(); ++at)
        (at < argumentCount ? argv : envp).push_back(words[at].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const int* descriptors = request.descriptors;
    ChildSetup setup;
    setup.argv = argv.data();
    setup.envp = envp.data();
    setup.input = descriptors[ChildKeeper::inputDescriptor];
    setup.output =
        descriptors[request.outputToStandardError ? ChildKeeper::errorsDescriptor : ChildKeeper::outputDescriptor];
    setup.errors = descriptors[ChildKeeper::errorsDescriptor];
    setup.folder = descriptors[ChildKeeper::folderDescriptor];
    setup.terminal = withTerminal ? descriptors[ChildKeeper::terminalDescriptor] : -1;
    // The program starts with the dispositions a program the game started
    // itself would have: what the game ignores stays ignored, except SIGPIPE
    // (the game ignores it for its own sake); every other signal has its
    // default action, as the keeper keeps them all.
    setup.ignoredCount = 0;
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&request.ignored, number) == 1 && number != SIGPIPE)
            setup.ignored[setup.ignoredCount++] = number;
    }
    setup.failure = 0;
    // The program is looked up on the game's PATH as the game has it now,
    // which is what the lookup reads.
    char** keeperEnvironment = environ;
    environ = setup.envp;
    // vfork: the child borrows the keeper's memory until it runs the
    // program, so that starting one copies nothing and maps nothing.
    pid = vfork();
    if (pid == 0)
        runChild(setup);
    environ = keeperEnvironment;
    if (pid < 0)
        return false;
    if (setup.failure != 0) {
        // Collected here: the program never ran.
        waitpid(pid, nullptr, 0);
        pid = -1;
        return false;
    }
    return true;
}

void Keeper::tell(int channel, const void* message, std::size_t size)
{
    // One write: the game reads a message whole. Never SIGPIPE.
    while (send(channel, message, size, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

bool Keeper::collect()
{
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG | WUNTRACED);
        if (pid < 0)
            return errno != ECHILD;
        if (pid == 0)
            return true;
        const auto program = programs.find(pid);
        if (program == programs.end())
            continue;
        if (WIFSTOPPED(status)) {
            tellOf(pid, program->second, &ChildKeeper::stopped, 1);
            continue;
        }
        char text[1 + sizeof status];
        text[0] = ChildKeeper::ended;
        std::memcpy(text + 1, &status, sizeof status);
        tellOf(pid, program->second, text, sizeof text);
        close(program->second.channel);
        programs.erase(program);
    }
}

std::vector<pid_t> Keeper::givenUp(const ProcessTable& processes) const
{
    std::unordered_set<pid_t> spared;
    for (const auto& [pid, program] : programs) {
        spared.insert(pid);
        for (pid_t below : processes.descendantsOf(pid))
            spared.insert(below);
    }
    std::vector<pid_t> ending;
    for (pid_t pid : processes.descendantsOf(getpid())) {
        if (spared.count(pid) == 0)
            ending.push_back(pid);
    }
    return ending;
}

void Keeper::giveUp(pid_t pid)
{
    const auto program = programs.find(pid);
    const int channel = program->second.channel;
    char order = 0;
    if (::read(channel, &order, 1) > 0)
        return;
    // Taken off the list first: from here on the program and everything it
    // started count among what the programs left behind.
    programs.erase(program);
    const auto graceEnd = std::chrono::steady_clock::now() + giveUpGrace;
    bool first = true;
    for (;;) {
        collect();
        const ProcessTable processes = ProcessTable::read();
        const std::vector<pid_t> ending = givenUp(processes);
        if (ending.empty())
            break;
        const bool grace = std::chrono::steady_clock::now() < graceEnd;
        for (pid_t process : ending) {
            if (!grace) {
                kill(process, SIGKILL);
            } else if (first) {
                kill(process, SIGTERM);
                // A stopped process takes its SIGTERM only once it runs.
                if (processes.isStopped(process))
                    kill(process, SIGCONT);
            }
        }
        first = false;
        descendants.waitForChange(Descendants::roundMilliseconds);
    }
    // The game reads until the channel closes: then all of it is gone.
    close(channel);
}

void Keeper::killEverything()
{
    const auto deadline = std::chrono::steady_clock::now() + killEverythingLimit;
    while (ProcessTable::read().signalDescendants(getpid(), SIGKILL) > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        descendants.waitForChange(Descendants::roundMilliseconds);
        collect();
    }
    collect();
}

} // namespace

bool ChildKeeper::readMessage(int from, void* into, std::size_t size)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::read(from, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

int ChildKeeper::run(int control)
{
    Keeper keeper(control);
    return keeper.run();
}
