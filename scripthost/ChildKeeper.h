#pragma once

#include <signal.h>

// The keeper of one program the game runs (a shell command, a message box):
// a process that the keeper service forks for it. It leads a process group
// of its own, starts the program in it, tells the game when the program
// stops or ends, and takes in, as their new parent, the processes that the
// program started and left behind, whatever group or session they moved to:
// when the game gives the program up, all of them end with it. Once the
// program has ended by itself the keeper ends too, and what the program
// left running passes to the keeper service.
//
// The game and the keeper talk over one stream socket (the channel). The
// game first writes the program's words: two 32-bit counts, of arguments and
// of environment entries, then each of them ending in a NUL byte.
class ChildKeeper {
public:
    // What the processes of the keeper service are called (their name in
    // process lists).
    static const char* const processName;

    // The keeper's messages, one byte each, with what follows it.
    // The program runs: followed by the keeper's process id (a 32-bit int,
    // also the program's process group) and a byte, 1 when the program's
    // group took the terminal's foreground.
    static constexpr char started = 'R';
    // The program could not start; the keeper ends.
    static constexpr char failed = 'F';
    // The program has been stopped (Ctrl+Z, a read from the terminal while
    // in the background).
    static constexpr char stopped = 'S';
    // The program has ended, followed by its wait status (an int); the
    // keeper ends too.
    static constexpr char ended = 'X';
    // The same, but the program left processes running: they go on under
    // the keeper service until they end or the game does.
    static constexpr char lingers = 'L';

    // The game's order to kill everything at once. The end of the game's
    // writing (shutdown, close, or the game's process gone) asks for an end
    // with a moment's grace: SIGTERM, then SIGKILL. Either way the keeper
    // ends once everything below it has, which closes the channel.
    static constexpr char killNow = 'K';

    // What the keeper service hands a keeper it forked.
    struct Launch {
        int channel = -1;
        // The game's standard streams and working folder, and the terminal
        // (-1 for none), as the game had them when it asked.
        int streams[3] = {-1, -1, -1};
        int folder = -1;
        int terminal = -1;
        bool outputToStandardError = false;
        // The signals the game ignored when it asked: the program starts
        // with them ignored too (but SIGPIPE, which the game ignores for its
        // own sake), and every other one at its default.
        sigset_t ignored;
    };

    // Runs the keeper in the forked process; its exit status.
    static int run(const Launch& launch);
};
