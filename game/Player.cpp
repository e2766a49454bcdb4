#include "game/Player.h"

#include "game/Blood.h"
#include "game/Game.h"
#include "game/Weapon.h"
#include "scripthost/ScriptHost.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Brenmoor {

namespace {

constexpr int standing = 0;
constexpr int walking = 1;
constexpr int dying = 6;

// Sequence ids the game chooses in a role's description file.
constexpr int walkSequence = 0;
constexpr int dieSequence = 3;

constexpr float walkImpulse = 10.0f;
constexpr float jumpImpulse = 300.0f;
// A walk order moves the body at most this many pixels a frame.
constexpr float orderSpeed = 3.0f;
constexpr int headshotDamage = 10;

bool validSlot(int slot)
{
    return slot >= 0 && slot < Player::slotCount;
}

} // namespace

Player::Player(const std::string& playerName, const std::string& roleName)
{
    init();
    setName(playerName);
    loadRole(roleName);
}

Player::~Player()
{
    for (Weapon*& weapon : weapons) {
        delete weapon;
        weapon = nullptr;
    }
}

void Player::init()
{
    name = "NoName";
    playerId = rand();
    health = 100;
    // Nothing wears armour down; the panel shows it as a full bar.
    defend = 100;
    headshots = 0;
    kills = 0;
    animating = false;
    // Drawn in this order: blue, green, red.
    int blue = rand() % 255;
    int green = rand() % 255;
    int red = rand() % 255;
    color = makecol(red, green, blue);
    weaponIndex = 0;
    role.clear();
    state = standing;
    movingLeft = false;
    movingRight = false;
    firing = false;
    jumping = false;
    moveOrderActive = false;
    setMass(50);
}

void Player::loadRole(const std::string& roleName)
{
    role = roleName;
    animation.load(("image/role/" + role + "/config.dat").c_str());
    setState(standing);
    fitToImage();
}

void Player::fitToImage()
{
    // The body's size follows the current image; without one (a role with
    // no pictures) it stays as it was.
    if (animation.frameWidth() > 0) {
        width = animation.frameWidth();
        height = animation.frameHeight();
    }
}

void Player::setName(const std::string& playerName)
{
    name = playerName;
}

std::string Player::getRoleName() const
{
    return role;
}

void Player::setState(int newState)
{
    state = newState;
    switch (newState) {
    case standing:
        animating = false;
        animation.setSequence(walkSequence);
        break;
    case walking:
        animating = true;
        animation.play(walkSequence, true);
        break;
    case dying:
        animating = true;
        animation.play(dieSequence, false);
        break;
    default:
        break;
    }
}

void Player::update()
{
    if (animating) {
        animation.advance();
        fitToImage();
    }
    if (isAlive()) {
        if (state == walking) {
            if (animation.getFlip() == 1)
                moveLeft();
            else
                moveRight();
        }
        // A jump flag that stays set jumps again on every landing.
        if (jumping && !isFalling())
            jump();
        if (firing)
            fire();
        if (moveOrderActive)
            followMoveOrder();
    }
    // The current weapon keeps cooling down and reloading, also for the dead.
    if (Weapon* weapon = getCurrentWeapon())
        weapon->update();
    RealBody::update();
}

void Player::followMoveOrder()
{
    if (moveOrder.mode != 1)
        return;
    float target = static_cast<float>(moveOrder.targetX);
    if (std::fabs(position.x - target) < 1.0f) {
        moveOrderActive = false;
        return;
    }
    // The speed is set, not added: 3 pixels a frame, slower over the last 3.
    bool left = target < position.x;
    float step = std::min(orderSpeed, std::fabs(target - position.x));
    velocity.x = left ? -step : step;
    if (!animating) {
        animation.setFlip(left ? 1 : 0);
        animating = true;
        animation.play(walkSequence, true);
    }
}

void Player::moveLeft()
{
    // In the air the player steers a pixel at a time.
    if (isFalling())
        position.x -= 1.0f;
    else
        applyImpulse(Vector(-walkImpulse, 0.0f));
}

void Player::moveRight()
{
    if (isFalling())
        position.x += 1.0f;
    else
        applyImpulse(Vector(walkImpulse, 0.0f));
}

void Player::jump()
{
    applyImpulse(Vector(0.0f, -jumpImpulse));
}

bool Player::fire()
{
    if (Weapon* weapon = getCurrentWeapon())
        return weapon->fire(fireTargetX, fireTargetY);
    return false;
}

void Player::draw(BITMAP* target, int cameraX, int cameraY)
{
    animation.draw(target, getX() - cameraX, getY() - cameraY);
    if (!isAlive())
        return;
    if (Weapon* weapon = getCurrentWeapon())
        weapon->draw(target, getCenterX() - cameraX, getCenterY() - cameraY);
}

void Player::kill()
{
    // The body is not marked dead: it stays in the world.
    health = 0;
    setState(dying);
}

bool Player::collide(Object* other)
{
    if (dynamic_cast<Blood*>(other))
        return false;
    if (Player* body = dynamic_cast<Player*>(other); body && !body->isAlive())
        return false;
    bool result = RealBody::collide(other);
    // A bump into anything but the ground ends the walk order.
    if (result && other != getGround() && moveOrderActive)
        moveOrderActive = false;
    return result;
}

void Player::setMoveLeft(bool on)
{
    steer(true, on);
}

void Player::setMoveRight(bool on)
{
    steer(false, on);
}

void Player::steer(bool left, bool on)
{
    if (!isAlive())
        return;
    (left ? movingLeft : movingRight) = on;
    if (on) {
        animation.setFlip(left ? 1 : 0);
        setState(walking);
    } else if (left ? movingRight : movingLeft) {
        // Letting go of one direction while the other is held walks that way.
        steer(!left, true);
    } else {
        stand();
    }
}

void Player::setJumping(bool on)
{
    jumping = on;
}

void Player::startFire(int x, int y)
{
    firing = true;
    fireTargetX = x;
    fireTargetY = y;
}

void Player::stopFire()
{
    firing = false;
}

bool Player::isFiring() const
{
    return firing;
}

void Player::aimAt(int x, int y)
{
    if (!isAlive())
        return;
    // The weapon counts its vertical offset upwards.
    if (Weapon* weapon = getCurrentWeapon())
        weapon->pointAt(x - getCenterX(), getCenterY() - y);
}

void Player::stand()
{
    if (!isAlive())
        return;
    setState(standing);
    movingLeft = false;
    movingRight = false;
    firing = false;
    jumping = false;
}

void Player::setMoveOrder(const MoveOrder& order)
{
    moveOrder = order;
    moveOrderActive = true;
}

void Player::clearMoveOrder()
{
    moveOrderActive = false;
}

bool Player::hasMoveOrder() const
{
    return moveOrderActive;
}

Weapon* Player::getWeapon(int slot) const
{
    return validSlot(slot) ? weapons[slot] : nullptr;
}

Weapon* Player::getCurrentWeapon() const
{
    if (weaponIndex == 0)
        return nullptr;
    return getWeapon(weaponIndex);
}

int Player::getWeaponIndex() const
{
    return weaponIndex;
}

void Player::setWeaponIndex(int index)
{
    weaponIndex = index;
}

void Player::setWeapon(int slot, Weapon* weapon)
{
    if (!validSlot(slot) || weapons[slot] == weapon)
        return;
    if (weapons[slot]) {
        if (slot == weaponIndex)
            weaponIndex = 0;
        delete weapons[slot];
    }
    weapons[slot] = weapon;
}

bool Player::hit(int x, int y, const Vector& direction)
{
    // The higher the hit, the more it costs: 10 on the top row, 0 on the
    // bottom edge. A body without height is all top row.
    int damage = headshotDamage;
    if (height > 0)
        damage = static_cast<int>((1.0f - static_cast<float>(y - getY()) / static_cast<float>(height)) * 10.0f);

    Game* game = Game::getInstance();
    for (int drop = 0; drop < damage; ++drop)
        game->getObjectList().add(new Blood(x, y, direction));

    if (isAlive()) {
        setHealth(health - damage);
        if (health < 1) {
            game->getScriptHost().postEvent("OnKill", getId(), x, y);
            kill();
        }
    }
    stand();
    return damage == headshotDamage;
}

void Player::hitBy(Player* attacker, int x, int y, const Vector& direction)
{
    bool wasAlive = isAlive();
    bool headshot = hit(x, y, direction);
    if (wasAlive && !isAlive() && attacker) {
        attacker->addKill();
        if (headshot)
            attacker->addHeadshot();
    }
}

int Player::getHealth() const
{
    return health;
}

void Player::setHealth(int h)
{
    health = h;
}

bool Player::isAlive() const
{
    return health != 0;
}

int Player::getDefend() const
{
    return defend;
}

void Player::addKill()
{
    ++kills;
}

int Player::getKills() const
{
    return kills;
}

void Player::addHeadshot()
{
    ++headshots;
}

int Player::getHeadshots() const
{
    return headshots;
}

int Player::getColor() const
{
    return color;
}

void Player::setColor(int c)
{
    color = c;
}

int Player::getPlayerId() const
{
    return playerId;
}

} // namespace Brenmoor
