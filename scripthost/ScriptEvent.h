#pragma once

#include <cstdint>
#include <string>

// A game event waiting for the script: the script function to call and its
// three arguments.
struct ScriptEvent {
    std::string name;
    std::int32_t args[3];
};
