#pragma once

#include "game/ActionDispatcher.h"
#include "game/ActionQueue.h"
#include "game/Camera.h"
#include "game/CollisionGrid.h"
#include "game/Crosshair.h"
#include "game/Hud.h"
#include "game/Input.h"
#include "game/ObjectList.h"
#include "game/Screen.h"
#include "game/SoundTable.h"
#include "game/TextBox.h"
#include "scripthost/ScriptHost.h"

#include <atomic>
#include <vector>

struct BITMAP;

namespace Brenmoor {
class Player;
class Robot;
}

// The one game object: owns every engine part, starts the library, sets the
// graphics mode and runs the frame loop, one pass of input, world update and
// drawing per displayed frame. Every part reaches it through getInstance.
// It is never destroyed; the library shuts down at process exit.
class Game
{
public:
    // What a pass hands from the locked update-and-draw section to the
    // overlay printed after unlocking.
    struct FrameStats
    {
        int objectCount = 0;
        // The local player's line, when there is a local player.
        bool hasPlayer = false;
        int kills = 0;
        int headshots = 0;
        int playerX = 0;
        int playerY = 0;
    };

    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    static Game* getInstance() { return instance; }

    // Sets the graphics mode and runs the frame loop until the game quits.
    // False only when no graphics mode could be set.
    bool run();
    void mainLoop();

    // One pass's world work with the script mutex held: update the world and
    // draw it into the target.
    FrameStats updateAndDraw(BITMAP* target);

    // Reads and checks the whole map file, then replaces the level with it.
    // False, with the level left as it was, when the file cannot be opened or
    // read.
    bool loadMap(const char* path);

    // The first player whose routing id (not object id) is playerId, or null.
    Brenmoor::Player* findPlayer(int playerId) const;
    // Puts the player into the world and the list of players.
    void addPlayer(Brenmoor::Player* player);
    // Makes it the local player, steered by keyboard and mouse.
    void setPlayer(Brenmoor::Player* player) { this->player = player; }
    Brenmoor::Player* getPlayer() const { return player; }
    const std::vector<Brenmoor::Player*>& getPlayers() const { return players; }

    // Input actions are ignored (and the local player stands) until unlocked.
    void lockControl();
    void unlockControl();
    bool isControlEnabled() const { return controlEnabled; }
    bool isRunning() const { return !quitRequested.load(); }
    void quit() { quitRequested.store(true); }

    Screen& getScreen() { return screen; }
    Camera& getCamera() { return camera; }
    ActionQueue& getActionQueue() { return actionQueue; }
    ActionDispatcher& getActionDispatcher() { return actionDispatcher; }
    ObjectList& getObjectList() { return objectList; }
    SoundTable& getSoundTable() { return soundTable; }
    CollisionGrid& getCollisionGrid() { return collisionGrid; }
    Crosshair& getCrosshair() { return crosshair; }
    ScriptHost& getScriptHost() { return scriptHost; }
    TextBox& getTextBox() { return textBox; }
    // The guide robot: outside the object list, drawn in screen coordinates;
    // null before run has created it.
    Brenmoor::Robot* getRobot() const { return robot; }

private:
    static Game* instance;

    // Members in construction order. The crosshair makes the first world
    // object of the run, so the sight takes object id 1.
    Screen screen;
    Input input;
    Camera camera;
    ActionQueue actionQueue;
    ActionDispatcher actionDispatcher;
    ObjectList objectList;
    SoundTable soundTable;
    CollisionGrid collisionGrid;
    Crosshair crosshair;
    ScriptHost scriptHost;
    Hud hud;
    // Every player added, in order; the object list owns them.
    std::vector<Brenmoor::Player*> players;
    Brenmoor::Player* player = nullptr;
    std::atomic<bool> quitRequested{false};
    TextBox textBox;
    Brenmoor::Robot* robot = nullptr;
    // Input actions run only while true; a level locks it explicitly.
    bool controlEnabled = true;
};
