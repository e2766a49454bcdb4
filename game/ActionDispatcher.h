#pragma once

struct Action;

// Routes input actions to the local player: stamps each with the player's
// routing id and queues it.
class ActionDispatcher {
public:
    // Takes the action over. False, with the action deleted, when the game has
    // no local player. Holds scriptMutex while it reads the local player and
    // queues, so it must be called outside the frame's locked section.
    bool dispatch(Action* action);
};
