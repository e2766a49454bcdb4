// What the level builtins change in the game, read back from a Game without a
// graphics mode once the script has ended.
#include "game/Game.h"
#include "game/Object.h"
#include "game/ObjectList.h"
#include "HeadlessGameTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using LevelBuiltinsTest = HeadlessGameTest;

namespace {

// Hiding the object before it joins the list fixes its start state, so isVisible() giving true
// later must come from the script.
Brenmoor::Object* addHiddenObject(Game& game)
{
    auto* object = new Brenmoor::Object;
    object->hide();
    game.getObjectList().add(object);
    return object;
}

} // namespace

TEST_F(LevelBuiltinsTest, LockControlLocksAndUnlocksTheControls)
{
    {
        Game game;
        runScript(game, "FUNCTION Main\n lockControl 1\n endgame\nEND FUNCTION\n");
        EXPECT_FALSE(game.isControlEnabled());
    }
    {
        Game game;
        // Locked from outside first: a lockControl 0 that did nothing would leave the controls
        // locked and fail the check.
        game.lockControl();
        runScript(game, "FUNCTION Main\n lockControl 0\n endgame\nEND FUNCTION\n");
        EXPECT_TRUE(game.isControlEnabled());
    }
}

TEST_F(LevelBuiltinsTest, ShowObjectShowsTheObjectNamedByItsLastArgument)
{
    Game game;
    Brenmoor::Object* first = addHiddenObject(game);
    Brenmoor::Object* second = addHiddenObject(game);
    Brenmoor::Object* untouched = addHiddenObject(game);
    // The ids are known only at run time, so they are spliced into the source. With ids 1, 2 and 3
    // the calls read "showObject 1" and "showObject 3, 2"; the second must show 2 and leave 3
    // hidden.
    const std::string out = runScript(game, "FUNCTION Main\n showObject " + std::to_string(first->getId())
                                                + "\n showObject " + std::to_string(untouched->getId()) + ", "
                                                + std::to_string(second->getId()) + "\n endgame\nEND FUNCTION\n");
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(untouched->isVisible());
    // Comparing the whole output also catches a message printed by either form of the call.
    EXPECT_EQ(out, "Script thread running \nScript thread ended\n");
}

TEST_F(LevelBuiltinsTest, LoadMapReplacesTheLevelAndAMissingFileLeavesItAsItWas)
{
    std::ofstream(directory / "empty.map") << " 0 \r\n 1000  700 \r\n 1  2  3 \r\n 0 \r\nGridsmith for Brenmoor 1.0\r\n";
    {
        Game game;
        addHiddenObject(game);
        runScript(game, "FUNCTION Main\n loadMap \"missing.map\"\n endgame\nEND FUNCTION\n");
        EXPECT_EQ(game.getObjectList().count(), 1) << "a map that cannot be opened changes nothing";
    }
    {
        Game game;
        // Without this object the count would be 0 before the load too, and a map that was ignored
        // would look the same as one that was loaded.
        addHiddenObject(game);
        runScript(game, "FUNCTION Main\n loadMap \"empty.map\"\n endgame\nEND FUNCTION\n");
        EXPECT_EQ(game.getObjectList().count(), 0) << "the map replaces the level";
    }
}
