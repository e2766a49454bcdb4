#pragma once

#include <atomic>

// Makes Ctrl+C (SIGINT) and SIGTERM end the game the way Esc does: they set
// the game's quit flag, and the frame loop ends normally. Must be installed
// after the library has started, since its start-up puts its own handlers on
// these signals.
class QuitSignals
{
public:
    static void install(std::atomic<bool>* quitFlag);
};
