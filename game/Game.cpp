#include "game/Game.h"

#include "game/FramePacer.h"
#include "game/MapFile.h"
#include "game/Player.h"
#include "game/QuitDeadline.h"
#include "game/QuitSignals.h"
#include "game/RealSystem.h"
#include "game/Robot.h"
#include "scripthost/ScriptMutex.h"

#include <allegro.h>

#include <cstdlib>
#include <ctime>

Game* Game::instance = nullptr;

Game::Game()
{
    // A library already started (the tests start it headless) is kept:
    // starting it again would shut down the running one.
    if (!system_driver)
        allegro_init();
    if (RealSystem::present())
        install_timer();
    // Keyboard and mouse; both stay off without a real system driver.
    input.init();
    // Before the sounds load: a sound that does not load is reported in a
    // box, which asks the game whether it has been asked to end.
    instance = this;
    quitRequested.store(false);
    // After the library's start, which puts its own handlers on these
    // signals (turning Ctrl+C into a crash), and before the sounds, so that a
    // quit signal ends the game also while a sound's box is up.
    if (RealSystem::present()) {
        QuitSignals::install(&quitRequested);
        QuitDeadline::watch(quitRequested);
        // Never this thread nor the script thread takes a quit signal: they
        // may wait long for the world's lock, and a ThreadSanitizer build
        // runs a handler only once such a wait is over. The game programs
        // block the signals from main's first line, so this changes nothing
        // there; a program that did not (a test's) leaves them to the
        // threads that only wait.
        QuitSignals::blockOnThisThread();
    }
    // Without sound drivers the game runs silent.
    soundTable.init();
    srand(static_cast<unsigned>(time(nullptr)));
    initScriptMutex();
}

Game::~Game()
{
    destroyScriptMutex();
    if (instance == this)
        instance = nullptr;
}

bool Game::run()
{
    // Asked to end while starting (a quit signal while a sound's box was
    // up): nothing more is started.
    if (quitRequested.load())
        return true;
    if (!screen.init(800, 600, 32) && !screen.init(640, 480, 32))
        return false;
    camera.setViewWidth(screen.getWidth());
    camera.setViewHeight(screen.getHeight());
    // A missing panel picture ends the program here.
    hud.load();
    hud.show();
    // The guide robot stands on the screen, not in the world: it is kept out
    // of the object list and drawn without the camera's scroll.
    robot = new Brenmoor::Robot;
    robot->setX(10);
    robot->setY(150);
    scriptHost.start();
    mainLoop();
    scriptHost.join();
    delete robot;
    robot = nullptr;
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
        // Outside the lock: the dispatcher takes it for each action it queues.
        input.update();
        FrameStats stats = updateAndDraw(buffer);
        textprintf_ex(buffer, font, 20, 0, white, -1, "FPS: %d  Objects: %d", framesPerSecond,
                      stats.objectCount);
        if (stats.hasPlayer) {
            textprintf_ex(buffer, font, 200, 0, white, -1, "Kills: %d  Headshots: %d  X: %d  Y: %d", stats.kills,
                          stats.headshots, stats.playerX, stats.playerY);
        }
        screen.present();
        pacer.wait();
    }
}

Game::FrameStats Game::updateAndDraw(BITMAP* target)
{
    FrameStats stats;
    lockScriptMutex();
    actionQueue.process();
    objectList.update();
    crosshair.update();
    camera.drawBackground(target);
    objectList.draw(target, camera.getX(), camera.getY());
    hud.draw(target);
    if (robot != nullptr && robot->isVisible())
        robot->draw(target, 0, 0);
    textBox.update();
    textBox.draw(target, camera.getX(), camera.getY());
    if (!textBox.isActive())
        crosshair.draw(target);
    objectList.removeDead();
    // After drawing: the next frame is drawn with the scroll set here.
    if (player != nullptr)
        camera.follow(player->getCenterX(), player->getCenterY());
    // The overlay is printed after unlocking, from values taken now.
    stats.objectCount = objectList.count();
    if (player != nullptr) {
        stats.hasPlayer = true;
        stats.kills = player->getKills();
        stats.headshots = player->getHeadshots();
        stats.playerX = player->getCenterX();
        stats.playerY = player->getCenterY();
    }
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

    // The players themselves go with the object list; the guide robot,
    // which is not in it, stays.
    players.clear();
    textBox.dismiss();
    objectList.clear();
    actionQueue.clear();
    player = nullptr;
    map.build(camera, collisionGrid, objectList);
    return true;
}

void Game::lockControl()
{
    controlEnabled = false;
    if (player != nullptr)
        player->stand();
}

void Game::unlockControl()
{
    controlEnabled = true;
}

Brenmoor::Player* Game::findPlayer(int playerId) const
{
    for (Brenmoor::Player* candidate : players) {
        if (candidate->getPlayerId() == playerId)
            return candidate;
    }
    return nullptr;
}

void Game::addPlayer(Brenmoor::Player* newPlayer)
{
    objectList.add(newPlayer);
    players.push_back(newPlayer);
}
