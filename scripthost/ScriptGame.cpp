/*
 * Holds the script thread's pointer to the game, null until ScriptHost::start sets it.
 */
#include "scripthost/ScriptGame.h"

Game* scriptGame = nullptr;
