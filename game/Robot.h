#pragma once

#include "game/Object.h"

namespace Brenmoor {

// The guide figure: one picture at a fixed place on the screen, beside which
// the script's guide lines appear. Hidden until shown; kept outside the
// object list and drawn by the frame loop in screen coordinates.
class Robot : public Object {
public:
    Robot();
    ~Robot() override;
};

} // namespace Brenmoor
