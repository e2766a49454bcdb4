#pragma once

// The "print" builtin of the test runs, and the text a run gives: what the
// script's print calls wrote (one line per call, the arguments' text forms
// joined by a blank), then "load error: " and the error text when the load
// failed, and "run error: " and the error text when running Main failed.

#include "tamber/ScriptInterpreter.h"

#include <string>
#include <vector>

inline std::string printed;

inline void printBuiltin(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    for (int i = 0; i < argc; ++i) {
        ScriptValue value = (*stack)[stack->size() - argc + i];
        if (i > 0)
            printed += ' ';
        printed += value.toString();
    }
    printed += '\n';
}

// Clears what earlier runs printed and registers "print".
inline void capturePrint(ScriptInterpreter& interpreter)
{
    printed.clear();
    std::string name = "print";
    interpreter.registerFunction(name, printBuiltin);
}

// Runs Main after a load that succeeded (or, when asked, after one that
// failed) and gives the run's text.
inline std::string runMain(ScriptInterpreter& interpreter, bool loaded, bool runAfterFailedLoad = false)
{
    if (!loaded)
        printed += "load error: " + interpreter.getError() + "\n";
    if (loaded || runAfterFailedLoad) {
        if (!interpreter.runFunction("Main"))
            printed += "run error: " + interpreter.getError() + "\n";
    }
    return printed;
}
