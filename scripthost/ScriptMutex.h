#pragma once

#include <pthread.h>

// The one lock shared by the frame loop and the script thread's builtins.
// Not recursive: nobody takes it twice.
extern pthread_mutex_t scriptMutex;

void initScriptMutex();
void destroyScriptMutex();
void lockScriptMutex();
void unlockScriptMutex();
