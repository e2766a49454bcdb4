#pragma once

// Runs a piece of work on a thread of its own whose stack has a chosen size,
// and waits for it: the interpreter must refuse nesting with its own errors
// whatever stack it is given, never overflow it.

#include <pthread.h>

#include <cstddef>
#include <functional>

// False when the thread could not be created.
inline bool runOnStack(std::size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const bool started = pthread_create(
                             &thread, &attributes,
                             [](void* arg) -> void* {
                                 (*static_cast<const std::function<void()>*>(arg))();
                                 return nullptr;
                             },
                             const_cast<std::function<void()>*>(&work))
        == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}
