#include "game/ActionQueue.h"

#include "game/Action.h"

ActionQueue::~ActionQueue()
{
    clear();
}

void ActionQueue::push(Action* action)
{
    actions.push_back(action);
}

void ActionQueue::clear()
{
    for (Action* action : actions)
        delete action;
    actions.clear();
}

void ActionQueue::process()
{
    clear();
}

void ActionQueue::execute(const Action& /*action*/, Brenmoor::Player* /*player*/)
{
}
