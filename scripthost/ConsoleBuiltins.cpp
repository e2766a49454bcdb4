#include "scripthost/BuiltinArgs.h"
#include "scripthost/Builtins.h"
#include "scripthost/ChildProcess.h"
#include "scripthost/Console.h"
#include "scripthost/GameWait.h"
#include "scripthost/MessageBox.h"

#include <string>

namespace {

// The text forms of all arguments, joined with nothing between them.
std::string joinArguments(const std::vector<ScriptValue>* stack, int argc)
{
    std::string text;
    for (int i = 0; i < argc; ++i) {
        ScriptValue value = variadicArgument(stack, argc, i);
        text += value.toString();
    }
    return text;
}

} // namespace

void builtinPrint(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    writeConsole(joinArguments(stack, argc));
}

void builtinIsNull(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    int allUndefined = 1;
    for (int i = 0; i < argc; ++i) {
        if (variadicArgument(stack, argc, i).type != ScriptValue::Undefined)
            allUndefined = 0;
    }
    result->setInt(allUndefined);
}

void builtinMessage(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    MessageBox::show(joinArguments(stack, argc), scriptStopRequested);
}

void builtinSystem(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    ScriptValue command = fixedArgument(stack, argc, 1, 1);
    // Running the script's command is this builtin's whole purpose; the
    // script is part of the installed game, not outside input. The shell
    // runs as a child we wait for ourselves (unlike the C library's system,
    // which ignores SIGINT meanwhile), so that Ctrl+C still ends the game
    // and a command that outlasts the game can be ended with it. It may use
    // the terminal as it could under the C library's system.
    const std::string text = command.toString();
    ChildProcess shell;
    if (!shell.start({"/bin/sh", "-c", text}, {.usesTerminal = true})) {
        // No keeper to run it (it could not start, or was killed): the
        // script goes on, but not without a word.
        writeConsoleLine("Cannot run command: " + text);
        return;
    }
    int status = 0;
    // The exit status is dropped.
    if (shell.wait(scriptStopRequested, status) && shell.lostTrack())
        writeConsoleLine("Lost track of command: " + text);
}
