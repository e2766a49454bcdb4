#pragma once

#include <functional>

// Whether the game still runs, as the script thread sees it.
bool gameRunning();

// True once the host has stopped the script after the game ended: what the
// script waits for outside the game is then ended.
bool scriptStopRequested();

// Waits while `busy` answers true, testing it every 100 ms; gives up as soon
// as the game no longer runs, since nothing advances after the frame loop has
// ended. Never holds scriptMutex while it sleeps; `busy` takes it itself when
// it needs it.
void waitWhileBusy(const std::function<bool()>& busy);

// Sleeps `milliseconds`, waking early once the game no longer runs.
void sleepWhileRunning(int milliseconds);
