#include "scripthost/Builtins.h"
#include "scripthost/GameWait.h"
#include "scripthost/ScriptGame.h"

#include "game/Fade.h"
#include "game/Game.h"
#include "game/Screen.h"

// The fade state belongs to the Screen, which guards it with a lock of its
// own; the fades therefore need no scriptMutex.

void builtinFadeIn(std::vector<ScriptValue>*, ScriptValue*, int)
{
    Screen& screen = scriptGame->getScreen();
    screen.fadeIn();
    waitWhileBusy([&screen] { return screen.getFadeState() == Fade::FadingIn; });
}

void builtinFadeOut(std::vector<ScriptValue>*, ScriptValue*, int)
{
    Screen& screen = scriptGame->getScreen();
    screen.fadeOut();
    waitWhileBusy([&screen] { return screen.getFadeState() == Fade::FadingOut; });
}
