#pragma once

#include "game/Camera.h"
#include "game/CollisionGrid.h"
#include "game/ObjectList.h"
#include "game/Screen.h"
#include "scripthost/ScriptHost.h"

#include <atomic>

struct BITMAP;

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

    void lockControl();
    void unlockControl();
    bool isControlEnabled() const { return controlEnabled; }
    bool isRunning() const { return !quitRequested.load(); }
    void quit() { quitRequested.store(true); }

    Screen& getScreen() { return screen; }
    Camera& getCamera() { return camera; }
    ObjectList& getObjectList() { return objectList; }
    CollisionGrid& getCollisionGrid() { return collisionGrid; }
    ScriptHost& getScriptHost() { return scriptHost; }

private:
    static Game* instance;

    // Members in construction order; the commented places are kept for the
    // parts that join the game later.
    Screen screen;
    // input
    Camera camera;
    // actionQueue
    // actionDispatcher
    ObjectList objectList;
    // soundTable
    CollisionGrid collisionGrid;
    // crosshair
    ScriptHost scriptHost;
    // hud
    // players
    // player
    std::atomic<bool> quitRequested{false};
    // textBox
    // robot
    // Input actions run only while true; a level locks it explicitly.
    bool controlEnabled = true;
};
