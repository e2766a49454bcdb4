#pragma once

#include <deque>

struct Action;

namespace Brenmoor {
class Player;
}

// The actions waiting for the frame's locked update. Owns every queued action.
class ActionQueue {
public:
    ActionQueue() = default;
    ~ActionQueue();
    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    void push(Action* action);
    // Deletes every queued action (a new map).
    void clear();
    // Executes the queue on the actions' players, unless the speech bubble is
    // up or the controls are locked; called once per frame under scriptMutex.
    void process();

    // The actions waiting, oldest first.
    const std::deque<Action*>& getActions() const { return actions; }

private:
    static void execute(const Action& action, Brenmoor::Player* player);

    std::deque<Action*> actions;
};
