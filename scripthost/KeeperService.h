#pragma once

#include <string>
#include <vector>

// The keeper: one small process that the program forks from the first lines
// of main, before any thread or library has started, and that starts every
// program the game runs (a shell command, a message box) on the game's
// behalf. It sees that nothing those programs start outlives the game: it
// takes in, as their new parent, whatever they leave behind, whatever
// process group or session that moved to, and ends it all once the game is
// gone, however the game ended (it learns of that when the game's end of a
// socket closes).
//
// For each program it forks a keeper of that program alone (ChildKeeper),
// which tells the game when the program stops or ends. Being a fork of a
// process that never started the game, a keeper costs about what a fork of
// the shell itself does.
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
    // takes. Gives the game's end of a channel to the program's keeper
    // (close-on-exec), whose messages come as ChildKeeper describes; -1
    // when the keeper is not running.
    static int launch(const std::vector<std::string>& argv, bool outputToStandardError, int terminal);

    // Kills at once every process the programs started, those still waited
    // for and those that returned ones left in the background: for a program
    // about to exit without waiting for its threads. Safe from any thread.
    static void killAll();
};
