#include "game/QuitSignals.h"

#include <pthread.h>

#include <csignal>

namespace {
std::atomic<bool>* target = nullptr;

void onQuitSignal(int)
{
    // Only a lock-free atomic store: safe inside a signal handler.
    if (target)
        target->store(true);
}
}

void QuitSignals::install(std::atomic<bool>* quitFlag)
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    target = quitFlag;
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void QuitSignals::blockOnThisThread()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
