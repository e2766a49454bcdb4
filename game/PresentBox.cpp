#include "game/PresentBox.h"

namespace Brenmoor {

PresentBox::PresentBox()
{
    show();
}

PresentBox::~PresentBox() = default;

void PresentBox::onCollision(int /*side*/, Object* /*other*/)
{
}

} // namespace Brenmoor
