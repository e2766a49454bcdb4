#pragma once

struct BITMAP;

namespace Brenmoor {
class FrontSight;
}

// The game's aiming cross: the mouse places it, shots kick it, and while it
// is inside the view and the local player lives the mouse pointer is kept on
// it, so the recoil moves the pointer too.
class Crosshair {
public:
    Crosshair();
    ~Crosshair();
    Crosshair(const Crosshair&) = delete;
    Crosshair& operator=(const Crosshair&) = delete;

    int getX() const;
    int getY() const;
    void setX(int x);
    void setY(int y);

    // Once per frame, after the object list's update pass.
    void update();
    void draw(BITMAP* target);
    void kick(int amount);

    Brenmoor::FrontSight* getSight() const;

private:
    Brenmoor::FrontSight* sight;
};
