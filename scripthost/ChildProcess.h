#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A program the script waits for (a shell command, a message box). The
// keeper (ChildKeeper, reached through KeeperService) starts it in a process
// group of its own, so that the host can end it, with everything it
// started, whatever group or session that moved to, when the game has to
// end while the script is still waiting; and so that it all ends with the
// game however the game's process ends.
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
        // Ctrl+C to the game as well. Ctrl+Z stops the child's group alone
        // too: the game then takes the terminal back and stops its own group
        // as the shell's job it is, and once continued hands the terminal to
        // the child again (when its job has the foreground) and continues it.
        bool usesTerminal = false;
    };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Ends a child that was never waited for.
    ~ChildProcess();

    // Starts the program argv[0] (looked up on PATH when it has no slash)
    // with the arguments. False when the keeper could not be asked (none
    // runs); a program that cannot start ends at once, with exit status 127
    // as under a shell.
    bool start(const std::vector<std::string>& argv, const Options& options);
    bool start(const std::vector<std::string>& argv);

    // Waits until the child has ended, or, once `giveUp` answers true (the
    // game is ending), ends it and everything it started, and what children
    // that returned left running (SIGTERM, then SIGKILL for what is left
    // after a moment), and returns once they are gone. True when the child
    // ended by itself; then `status` holds its wait status. What a child
    // that ended by itself left running in the background goes on running
    // until it ends or the game does.
    bool wait(const std::function<bool()>& giveUp, int& status);

    // Whether the last wait ended because the keeper was gone (killed on
    // its own) before it told what became of the child: the child may never
    // have run, or may run on; nothing waits for it any more.
    bool lostTrack() const { return keeperLost; }

    // Kills every child still running, and what it started, at once: for a
    // program that is about to exit without waiting for its threads.
    static void killAll();

private:
    // Ends the child and everything it started, and waits until they are
    // gone.
    void endGroup();
    // Hands the terminal back to the game if the child had it, closes the
    // channel to the keeper and forgets the child.
    void release();
    // The child's group has been stopped.
    void stopWithChild();
    // The next message of the keeper, waiting up to `milliseconds`; 0 when
    // none came, -1 when the keeper is gone without a word.
    int nextMessage(int milliseconds, int& childStatus);

    // The child, the leader of its process group, once the keeper has told
    // it.
    pid_t pid = -1;
    // The child's channel: the keeper's messages about it.
    int channel = -1;
    bool usesTerminal = false;
    // The controlling terminal, open while the child has its foreground.
    int terminal = -1;
    bool keeperLost = false;
};
