#pragma once

#include <pthread.h>

#include <cstddef>

// The script thread's own stack size, whatever the shell's stack limit
// (glibc gives new threads only 2 MB when it is unlimited): scripts may nest
// calls up to the interpreter's call limit, and a call level inside FOR, IF
// and SELECT takes about 1.3 KB of stack in an optimised build and up to
// 6.2 KB with AddressSanitizer.
constexpr std::size_t scriptThreadStackBytes = 16u * 1024u * 1024u;

// The script thread's handle lives on the heap from startThread until
// joinThread frees it. startThread gives null when the thread could not be
// created, so that nobody waits for a thread that never ran. The thread gets
// a stack of scriptThreadStackBytes, or the default one when so large a
// stack cannot be had.
pthread_t* startThread(void* arg, void* (*routine)(void*));
void joinThread(pthread_t* handle);

// Start routine of the script thread: runs ScriptHost::threadMain on the host
// passed as arg.
void* scriptThreadEntry(void* host);
