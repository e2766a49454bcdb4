#pragma once

#include <chrono>
#include <string>
#include <vector>

// The game's side of the keeper (ChildKeeper): one small process that the
// program forks from the first lines of main, before any thread or library
// has started, and that starts every program the game runs (a shell
// command, a message box) on the game's behalf, so that nothing those
// programs start outlives the game.
class KeeperService {
public:
    // Forks the keeper. Call once, first thing in main, before any other
    // thread exists: the fork copies only the calling thread. A program that
    // never calls it runs no commands or boxes. False when it could not
    // start (the reason is on standard error).
    static bool start();

    // Asks the keeper to start the program argv[0] (looked up on PATH when
    // it has no slash) with the arguments, in the game's current working
    // folder, environment and standard streams (standard output on standard
    // error when `outputToStandardError`). `terminal`, when not -1, is the
    // controlling terminal, whose foreground the program's process group
    // takes. Gives the game's end of the program's channel (close-on-exec),
    // whose messages come as ChildKeeper describes; -1 when no keeper runs.
    static int launch(const std::vector<std::string>& argv, bool outputToStandardError, int terminal);

    // For a program whose channel closed without a word: only the keeper's
    // death does that. Waits, up to `limit`, until the keeper's end of its
    // socket has closed too (the system may close a dying process's
    // descriptors one at a time), so that no later launch is taken by a
    // keeper that is going. True once it has.
    static bool waitUntilGone(std::chrono::milliseconds limit);

    // Ends every process the programs started (SIGTERM, and SIGKILL a
    // moment later) and then the keeper, and waits until it has, or `limit`
    // has passed: the kernel takes a while to end many processes, and what
    // they were started for ends with the program, not after it. For the end
    // of main, once nothing launches any more.
    static void finish(std::chrono::milliseconds limit);

    // Kills at once every process the programs started, those still waited
    // for and those that returned ones left in the background: for a program
    // about to exit without waiting for its threads. Safe from any thread.
    static void killAll();
};
