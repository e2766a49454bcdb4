/*
 * Starts and joins the script thread. The caller owns the handle from startThread and may pass it
 * to joinThread only once, since that frees it.
 */
#include "scripthost/ScriptThread.h"

#include "scripthost/ScriptHost.h"

pthread_t* startThread(void* arg, void* (*routine)(void*))
{
    pthread_t* handle = new pthread_t;
    pthread_attr_t attributes;
    bool started = false;
    if (pthread_attr_init(&attributes) == 0) {
        // A refused stack size skips pthread_create, so started is true only when a thread runs
        // and the fallback below cannot create a second.
        started = pthread_attr_setstacksize(&attributes, scriptThreadStackBytes) == 0
            && pthread_create(handle, &attributes, routine, arg) == 0;
        pthread_attr_destroy(&attributes);
    }
    // Failing that, the default stack: the nesting budget of the script
    // follows the stack it really gets.
    if (!started && pthread_create(handle, nullptr, routine, arg) != 0) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void joinThread(pthread_t* handle)
{
    if (handle == nullptr)
        return;
    pthread_join(*handle, nullptr);
    delete handle;
}

void* scriptThreadEntry(void* host)
{
    static_cast<ScriptHost*>(host)->threadMain();
    return nullptr;
}
