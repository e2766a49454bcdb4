#pragma once

class Game;

// The game as the script thread sees it: written once before the script
// thread starts, only read afterwards.
extern Game* scriptGame;
