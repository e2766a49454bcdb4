#pragma once

#include "tamber/ScriptValue.h"

#include <string>

// Script values of each type, for building value stacks by hand.

inline ScriptValue integer(int v)
{
    ScriptValue value;
    value.setInt(v);
    return value;
}

inline ScriptValue real(float v)
{
    ScriptValue value;
    value.setFloat(v);
    return value;
}

inline ScriptValue text(const std::string& v)
{
    ScriptValue value;
    value.setString(v);
    return value;
}
