#include "game/Game.h"

#include "game/FramePacer.h"
#include "game/MapFile.h"
#include "game/QuitSignals.h"
#include "scripthost/ScriptMutex.h"

#include <allegro.h>

#include <cstdlib>
#include <ctime>

Game* Game::instance = nullptr;

namespace {
// The unit tests start the library without a system driver; there the timer
// must not be installed (it crashes), and keyboard and signals have no use.
bool hasRealSystem()
{
    return system_driver && system_driver->id != SYSTEM_NONE;
}
}

Game::Game()
{
    // A library already started (the tests start it headless) is kept:
    // starting it again would shut down the running one.
    if (!system_driver)
        allegro_init();
    if (hasRealSystem())
        install_timer();
    // Input::init: keyboard and mouse.
    if (hasRealSystem())
        install_keyboard();
    // SoundTable::init: sound drivers and the weapon sounds.
    instance = this;
    srand(static_cast<unsigned>(time(nullptr)));
    initScriptMutex();
    quitRequested.store(false);
    // After everything that starts a part of the library, which puts its own
    // handlers on these signals (turning Ctrl+C into a crash).
    if (hasRealSystem())
        QuitSignals::install(&quitRequested);
}

Game::~Game()
{
    destroyScriptMutex();
    if (instance == this)
        instance = nullptr;
}

bool Game::run()
{
    if (!screen.init(800, 600, 32) && !screen.init(640, 480, 32))
        return false;
    camera.setViewWidth(screen.getWidth());
    camera.setViewHeight(screen.getHeight());
    // Hud::load and Hud::show.
    // The guide robot, created at (10, 150).
    scriptHost.start();
    mainLoop();
    scriptHost.join();
    // The robot is deleted.
    return true;
}

void Game::mainLoop()
{
    FramePacer pacer;
    pacer.start();
    int frames = 0;
    int framesPerSecond = 0;
    time_t second = time(nullptr);
    const int white = makecol(255, 255, 255);

    while (!quitRequested.load()) {
        if (key[KEY_ESC])
            quit();

        time_t now = time(nullptr);
        if (now > second) {
            framesPerSecond = frames;
            frames = 0;
            second = now;
        }
        ++frames;

        BITMAP* buffer = screen.getBuffer();
        // Input::update, outside the lock.
        FrameStats stats = updateAndDraw(buffer);
        textprintf_ex(buffer, font, 20, 0, white, -1, "FPS: %d  Objects: %d", framesPerSecond,
                      stats.objectCount);
        // The local player's line: kills, headshots and centre.
        screen.present();
        pacer.wait();
    }
}

Game::FrameStats Game::updateAndDraw(BITMAP* target)
{
    FrameStats stats;
    lockScriptMutex();
    // ActionQueue::process.
    objectList.update();
    // Crosshair::update.
    camera.drawBackground(target);
    objectList.draw(target, camera.getX(), camera.getY());
    // Hud::draw.
    // The robot, when visible.
    // TextBox::update and TextBox::draw.
    // Crosshair::draw, while no speech bubble shows.
    objectList.removeDead();
    // Camera::follow with the local player's centre.
    stats.objectCount = objectList.count();
    unlockScriptMutex();
    return stats;
}

bool Game::loadMap(const char* path)
{
    // The whole file is read and checked first: a file that cannot be read
    // leaves the level as it was.
    MapFile map;
    if (!map.read(path))
        return false;

    // The players vector is emptied.
    // TextBox::dismiss.
    objectList.clear();
    // ActionQueue::clear.
    // No local player.
    map.build(camera, collisionGrid, objectList);
    return true;
}

void Game::lockControl()
{
    controlEnabled = false;
    // Player::stand on the local player.
}

void Game::unlockControl()
{
    controlEnabled = true;
}
