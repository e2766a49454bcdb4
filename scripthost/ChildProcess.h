#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A program the script waits for (a shell command, a message box), run in a
// process group of its own so that the host can end it, with everything it
// started, when the game has to end while the script is still waiting.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program argv[0] (looked up on PATH when it has no slash)
    // with the arguments. With outputToStandardError the child's standard
    // output goes where ours of errors goes. False when it could not start.
    bool start(const std::vector<std::string>& argv, bool outputToStandardError = false);

    // Waits until the child has ended, or, once `giveUp` answers true, ends
    // its process group (SIGTERM, then SIGKILL for what is left after a
    // moment) and collects it. True when the child ended by itself; then
    // `status` holds its wait status.
    bool wait(const std::function<bool()>& giveUp, int& status);

private:
    void endGroup();

    pid_t pid = -1;
};
