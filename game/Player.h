#pragma once

#include "game/Animation.h"
#include "game/MoveOrder.h"
#include "game/RealBody.h"

#include <string>

struct BITMAP;

namespace Brenmoor {

class Weapon;

// A person of the world: a body under gravity with health, kill and
// headshot counts, a colour that marks it in the collision picture, a role
// whose animation gives it its picture and size, four weapon slots (0 holds
// nothing), four input flags and a walk order. A killed player is not
// removed: it stays in the world as a body.
class Player : public RealBody {
public:
    static constexpr int slotCount = 4;

    // Hidden until shown; the creator places it.
    Player(const std::string& name, const std::string& role);
    // Deletes the weapons in its slots.
    ~Player() override;

    void draw(BITMAP* target, int cameraX, int cameraY) override;
    void update() override;
    // Health 0 and the dying sequence; the body stays in the world.
    void kill() override;
    // Living players pass through blood drops and dead bodies; a bump into
    // anything but the ground ends the walk order.
    bool collide(Object* other) override;
    // Fires the current weapon at the fire target; false without one.
    virtual bool fire();
    virtual void moveLeft();
    virtual void moveRight();

    // Loads "image/role/<role>/config.dat" and takes the body size from the
    // standing image.
    void loadRole(const std::string& role);
    void setName(const std::string& name);
    std::string getRoleName() const;

    void setMoveLeft(bool on);
    void setMoveRight(bool on);
    void setJumping(bool on);
    void startFire(int x, int y);
    void stopFire();
    bool isFiring() const;
    // Turns the current weapon toward the world point.
    void aimAt(int x, int y);
    // Standing still with every input flag cleared; only while alive.
    void stand();
    void setMoveOrder(const MoveOrder& order);
    void clearMoveOrder();
    bool hasMoveOrder() const;

    Weapon* getWeapon(int slot) const;
    Weapon* getCurrentWeapon() const;
    int getWeaponIndex() const;
    void setWeaponIndex(int index);
    // Deletes the weapon the slot held; a current slot that loses its weapon
    // leaves the player unarmed (index 0).
    void setWeapon(int slot, Weapon* weapon);

    // A hit at (x, y) in the body, travelling along direction: the higher
    // the hit, the more it costs. True for a headshot (damage 10).
    bool hit(int x, int y, const Vector& direction);
    // hit, by a shot or blast of the attacker (null for none): a hit that
    // ends a living player counts as the attacker's kill, and as its headshot
    // too when it was one.
    void hitBy(Player* attacker, int x, int y, const Vector& direction);
    int getHealth() const;
    void setHealth(int health);
    bool isAlive() const;
    int getDefend() const;
    void addKill();
    int getKills() const;
    void addHeadshot();
    int getHeadshots() const;
    int getColor() const;
    void setColor(int color);
    int getPlayerId() const;

    // Jump impulse (0, -300): -6 in the vertical velocity.
    void jump();

    // 0 standing, 1 walking, 6 dead.
    void setState(int state);
    int getState() const { return state; }
    bool isAnimating() const { return animating; }
    const MoveOrder& getMoveOrder() const { return moveOrder; }
    const Animation& getAnimation() const { return animation; }
    bool isMovingLeft() const { return movingLeft; }
    bool isMovingRight() const { return movingRight; }
    bool isJumping() const { return jumping; }

protected:
    void init();
    void followMoveOrder();
    // The body takes the size of the current image, when there is one.
    void fitToImage();
    // setMoveLeft (left true) or setMoveRight.
    void steer(bool left, bool on);

    std::string name;
    int playerId = 0;
    int health = 100;
    int defend = 100;
    int headshots = 0;
    int kills = 0;
    bool animating = false;
    int color = 0;
    int weaponIndex = 0;
    std::string role;
    Animation animation;
    int state = 0;
    bool movingLeft = false;
    bool movingRight = false;
    bool firing = false;
    bool jumping = false;
    int fireTargetX = 0;
    int fireTargetY = 0;
    MoveOrder moveOrder;
    bool moveOrderActive = false;
    Weapon* weapons[slotCount] = {};
};

} // namespace Brenmoor
