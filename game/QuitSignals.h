#pragma once

#include <atomic>

// Makes Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) end the
// game the way Esc does: they set the game's quit flag, and the frame loop
// ends normally. SIGPIPE is ignored: a console line that cannot be written
// (the reader of a pipe has gone) is dropped, and the game goes on. Must be
// installed after the library has started, since its start-up puts its own
// handlers on these signals.
class QuitSignals
{
public:
    static void install(std::atomic<bool>* quitFlag);

    // Keeps the quit signals off the calling thread, and off every thread it
    // starts afterwards; the threads started before take them.
    static void blockOnThisThread();
};
