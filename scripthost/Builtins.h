#pragma once

#include "tamber/ScriptValue.h"

#include <vector>

// The builtin functions through which scripts drive the game. Each runs on
// the script thread with the interpreter's value stack, the call's result
// (undefined on entry) and the argument count. Builtins that touch the world
// hold scriptMutex for that access only, never while they wait.

// Console and messages (ConsoleBuiltins.cpp)
void builtinPrint(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinIsNull(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinMessage(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinSystem(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);

// Timing (TimingBuiltins.cpp)
void builtinDelay(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);

// Screen fades (ScreenBuiltins.cpp)
void builtinFadeIn(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinFadeOut(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);

// Level (LevelBuiltins.cpp)
void builtinLoadMap(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinShowObject(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinEndgame(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinLockControl(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
