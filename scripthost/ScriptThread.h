#pragma once

#include <pthread.h>

// The script thread's handle lives on the heap from startThread until
// joinThread frees it. startThread gives null when the thread could not be
// created, so that nobody waits for a thread that never ran.
pthread_t* startThread(void* arg, void* (*routine)(void*));
void joinThread(pthread_t* handle);

// Start routine of the script thread: runs ScriptHost::threadMain on the host
// passed as arg.
void* scriptThreadEntry(void* host);
