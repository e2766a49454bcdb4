#pragma once

// The process between the game and a program the game runs (a shell
// command, a message box). It starts the program, tells the game when the
// program stops or ends, and sees that nothing the program started outlives
// the game: it takes in, as their new parent, the processes that the
// program started and left behind, whatever process group or session they
// moved to, and ends them all once the game asks or is gone (however it
// ended: it learns of that when the game's end of a pipe closes).
//
// It is the game's own program, started again under another name: a
// constructor of this library runs it before the program's main, so every
// program that runs children (the game, its tests) has its keeper with it.
class ChildKeeper {
public:
    // The name (argv[0]) that makes a program the keeper:
    //   brenmoor-keeper CONTROL REPORT PROGRAM [ARGUMENT ...]
    // CONTROL is the descriptor the game's orders come from, REPORT the one
    // the keeper's messages go to.
    static const char* const programName;

    // The keeper's messages, one byte each; `ended` and `lingers` are
    // followed by the program's wait status (an int).
    static const char started = 'R';
    static const char failed = 'F';
    // The program has been stopped (Ctrl+Z, a read from the terminal while
    // in the background).
    static const char stopped = 'S';
    // The program has ended; the keeper ends too.
    static const char ended = 'X';
    // The program has ended, but left processes running: the keeper stays
    // until they have ended, or the game asks it to end them, or is gone.
    static const char lingers = 'L';

    // The game's order to kill everything at once; closing CONTROL asks for
    // an end with a moment's grace (SIGTERM, then SIGKILL).
    static const char killNow = 'K';

    // Runs the keeper; its exit status.
    static int run(int control, int report, char** program);
};
