#include "game/Robot.h"

namespace Brenmoor {

Robot::Robot()
{
    // A missing picture is reported by loadBitmap; the robot then draws
    // nothing and the game goes on.
    loadBitmap("./image/gui/ib.bmp");
}

Robot::~Robot() = default;

} // namespace Brenmoor
