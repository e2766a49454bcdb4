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
    struct Options {
        // The child's standard output goes where ours of errors goes.
        bool outputToStandardError = false;
        // The child may use the terminal, as a command run by the C
        // library's system() could. When the game's process group is the
        // terminal's foreground group, the child's group takes the
        // foreground until the child has ended, and the game takes it back
        // then; otherwise a command that reads the terminal, or changes its
        // modes, would be stopped for good. Ctrl+C in the terminal then
        // reaches the child's group alone: a child that it ends is taken as
        // Ctrl+C to the game as well.
        bool usesTerminal = false;
    };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program argv[0] (looked up on PATH when it has no slash)
    // with the arguments. False when it could not start.
    bool start(const std::vector<std::string>& argv, const Options& options);
    bool start(const std::vector<std::string>& argv);

    // Waits until the child has ended, or, once `giveUp` answers true, ends
    // its process group (SIGTERM, then SIGKILL for what is left after a
    // moment) and collects it. True when the child ended by itself; then
    // `status` holds its wait status.
    bool wait(const std::function<bool()>& giveUp, int& status);

    // Kills the process group of every child still running, at once: for a
    // program that is about to exit without waiting for its threads.
    static void killAll();

private:
    // Hands the terminal back to the game if the child had it, forgets the
    // child and collects it; the child has ended.
    int collect();
    void endGroup();

    pid_t pid = -1;
    // The controlling terminal, open while the child has its foreground.
    int terminal = -1;
};
