#include "scripthost/BuiltinArgs.h"
#include "scripthost/Builtins.h"
#include "scripthost/Console.h"

#include "game/SafeText.h"

#include <allegro.h>

#include <cstdlib>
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
    const std::string text = joinArguments(stack, argc);
    // The text goes in as an argument, never as the format: a percent sign in
    // it is shown as it is.
    allegro_message("%s", SafeText::valid(text).c_str());
}

void builtinSystem(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    ScriptValue command = fixedArgument(stack, argc, 1, 1);
    // Running the script's command is this builtin's whole purpose; the
    // script is part of the installed game, not outside input.
    const int status = std::system(command.toString().c_str());
    (void)status;
}
