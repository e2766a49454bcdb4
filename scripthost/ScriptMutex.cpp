/*
 * Wraps the shared pthread mutex; initScriptMutex must run before the first lock,
 * destroyScriptMutex after the last unlock.
 */
#include "scripthost/ScriptMutex.h"

pthread_mutex_t scriptMutex;

void initScriptMutex()
{
    pthread_mutex_init(&scriptMutex, nullptr);
}

void destroyScriptMutex()
{
    pthread_mutex_destroy(&scriptMutex);
}

void lockScriptMutex()
{
    pthread_mutex_lock(&scriptMutex);
}

void unlockScriptMutex()
{
    pthread_mutex_unlock(&scriptMutex);
}
