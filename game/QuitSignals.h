#pragma once

#include <atomic>

// Makes Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) end the
// game the way Esc does, from the first line of main on: they set the game's
// quit flag, and the frame loop ends normally. SIGPIPE is ignored: a console
// line that cannot be written (the reader of a pipe has gone) is dropped,
// and the game goes on.
//
// The library's start puts handlers of its own on these signals, which turn
// a request into a crash; it also starts threads. So the program keeps the
// signals blocked on every thread from its first line (each thread inherits
// the mask of the one that starts it), and one thread of its own takes them
// with sigwait: no handler, the library's or another, ever runs for them.
class QuitSignals
{
public:
    // Blocks the quit signals on the calling thread and starts the thread
    // that takes them; a request taken before install has named the game's
    // quit flag sets requested(). Call first thing in main, before any other
    // thread exists; once per process.
    static void takeFromStart();

    // Set by every quit request, also one before install.
    static const std::atomic<bool>& requested();

    // Names the game's quit flag, set at once when a request came before,
    // and puts handlers that only set it on the quit signals (for a thread
    // that has them unblocked), in place of the library's. Ignores SIGPIPE.
    static void install(std::atomic<bool>* quitFlag);

    // Keeps the quit signals off the calling thread, and off every thread it
    // starts afterwards.
    static void blockOnThisThread();
};
