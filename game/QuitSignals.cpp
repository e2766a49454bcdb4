#include "game/QuitSignals.h"

#include <pthread.h>

#include <csignal>
#include <thread>

namespace {
std::atomic<bool> quitRequestedEarly{false};
std::atomic<std::atomic<bool>*> quitTarget{nullptr};

sigset_t quitSignalSet()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// Only lock-free atomic loads and stores: safe inside a signal handler.
void requestQuit()
{
    quitRequestedEarly.store(true);
    if (std::atomic<bool>* flag = quitTarget.load())
        flag->store(true);
}

void onQuitSignal(int)
{
    requestQuit();
}
}

void QuitSignals::takeFromStart()
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
    blockOnThisThread();
    // Detached: it waits until the program ends. A signal that came before
    // it waits is pending, and taken by its first sigwait.
    std::thread([] {
        const sigset_t signals = quitSignalSet();
        for (;;) {
            int taken = 0;
            if (sigwait(&signals, &taken) == 0)
                requestQuit();
        }
    }).detach();
}

const std::atomic<bool>& QuitSignals::requested()
{
    return quitRequestedEarly;
}

void QuitSignals::install(std::atomic<bool>* quitFlag)
{
    // Named before the early flag is looked at: a request taken in between
    // sets the quit flag either way.
    quitTarget.store(quitFlag);
    if (quitRequestedEarly.load())
        quitFlag->store(true);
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
    const sigset_t signals = quitSignalSet();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
