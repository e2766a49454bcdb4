#pragma once

#include "game/RealBody.h"

namespace Brenmoor {

// A drop of blood from a hit: a small red disc thrown back against the
// shot's direction that falls, lands and lies for a minute of wall-clock
// time. Players pass through it.
class Blood : public RealBody {
public:
    Blood(int x, int y, Vector dir);
    ~Blood() override;

    void draw(BITMAP* target, int cameraX, int cameraY) override;
    void update() override;
    bool collide(Object* other) override;

    int getSize() const;
    // The wall-clock second it was made; tests move it into the past.
    void setBornAt(int when);

private:
    int size;
    int color;
    int spread = 5;
    int lifetime = 60;
    int bornAt;
};

} // namespace Brenmoor
