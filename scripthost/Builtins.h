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

// Players, weapons and orders (PlayerBuiltins.cpp)
void builtinAddPlayer(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinSetPlayerHealth(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinAddPlayerWeapon(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinSwitchWeapon(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinPlayerDoAim(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinPlayerDoFire(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinPlayerDoMove(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinPlayerDoStop(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinWaitForPlayerAction(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinSetPlayerAIMode(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinDie(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinPlayerX(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinPlayerY(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);

// Speech and the guide robot (SpeechBuiltins.cpp)
void builtinSay(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinRobotSay(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinShowRobot(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);

// Pick-ups (PresentBuiltins.cpp)
void builtinAddPresent(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
void builtinAddHiddenPresent(std::vector<ScriptValue>* stack, ScriptValue* result, int argc);
