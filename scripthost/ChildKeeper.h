#pragma once

#include <cstddef>

// The keeper of the programs the game runs (shell commands, message boxes):
// one process, forked by KeeperService from the first lines of the game's
// main. It starts each program in a process group of its own, tells the game
// when the program stops or ends, and takes in, as their new parent,
// whatever the programs leave behind, whatever group or session that moved
// to. It ends all of it when the game gives a program up or is gone,
// however the game ended: it learns of that when the game's end of a
// socket closes.
//
// The game asks over the keeper's socket (KeeperService) and hands it, for
// each program, one end of a stream socket of its own (the channel). The
// game first writes the program's words on it: two 32-bit counts, of
// arguments and of environment entries, then each of them ending in a NUL
// byte. The keeper answers on the channel.
class ChildKeeper {
public:
    // What the keeper is called in process lists.
    static const char* const processName;

    // The keeper's messages on a channel, one byte each, with what follows.
    // The program runs: followed by its process id (a 32-bit int, also its
    // process group's) and a byte, 1 when its group took the terminal's
    // foreground. Sent in one write with the program's first stop or its
    // end, so that a waiting game wakes once for a program that just runs.
    static constexpr char started = 'R';
    // The program could not start; the channel closes.
    static constexpr char failed = 'F';
    // The program has been stopped (Ctrl+Z, a read from the terminal while
    // in the background).
    static constexpr char stopped = 'S';
    // The program has ended, followed by its wait status (an int); the
    // channel closes. What it left running goes on until the game ends.
    static constexpr char ended = 'X';
    // The end of the game's writing on a channel while its program runs
    // gives the program up: the keeper ends it, everything it started and
    // whatever the programs left running (SIGTERM, then SIGKILL), and
    // closes the channel once all of that is gone.

    // The game's orders on the keeper's socket, one message each.
    // A program to start: followed by a byte (1: its standard output goes to
    // standard error) and the signals the game ignores (a sigset_t, which
    // the program keeps ignored but SIGPIPE), and carrying the descriptors
    // below, the terminal only when the program's group is to take it.
    static constexpr char startProgram = 'P';
    // Kill every process below the keeper at once: for a game about to exit
    // without waiting for its threads.
    static constexpr char killEverything = 'K';
    enum Descriptor { channelDescriptor, inputDescriptor, outputDescriptor, errorsDescriptor, folderDescriptor,
                      terminalDescriptor, descriptorCount };

    // Reads exactly `size` bytes of a message from a channel or socket;
    // false at its end, or on an error.
    static bool readMessage(int from, void* into, std::size_t size);

    // Runs the keeper in its forked process, with `control` its end of the
    // game's socket; its exit status.
    static int run(int control);
};
