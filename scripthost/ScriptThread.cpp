#include "scripthost/ScriptThread.h"

#include "scripthost/ScriptHost.h"

pthread_t* startThread(void* arg, void* (*routine)(void*))
{
    pthread_t* handle = new pthread_t;
    if (pthread_create(handle, nullptr, routine, arg) != 0) {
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
