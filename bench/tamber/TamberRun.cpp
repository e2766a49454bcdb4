// Runs one Tamber file's Main for the benchmark: tamber-run <file>. The
// builtins are the two the benchmark programs use: print (the arguments'
// text forms, joined by a blank) and len (the length of a value's text form).

#include "tamber/ScriptInterpreter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void printBuiltin(std::vector<ScriptValue>* stack, ScriptValue*, int argc)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        ScriptValue value = (*stack)[stack->size() - argc + i];
        if (i > 0)
            line += ' ';
        line += value.toString();
    }
    std::puts(line.c_str());
}

void lenBuiltin(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    if (argc < 1)
        return;
    ScriptValue value = (*stack)[stack->size() - argc];
    result->setInt(static_cast<int>(value.toString().size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <script.tbs>\n", argv[0]);
        return 2;
    }
    ScriptInterpreter interpreter;
    std::string print = "print";
    std::string len = "len";
    interpreter.registerFunction(print, printBuiltin);
    interpreter.registerFunction(len, lenBuiltin);
    if (!interpreter.loadFile(argv[1])) {
        std::fprintf(stderr, "Script error: %s\n", interpreter.getError().c_str());
        return 1;
    }
    if (!interpreter.runFunction("Main")) {
        std::fprintf(stderr, "Runtime error: %s\n", interpreter.getError().c_str());
        return 1;
    }
    return 0;
}
