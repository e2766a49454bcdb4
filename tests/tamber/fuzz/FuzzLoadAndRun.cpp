// libFuzzer target: loads arbitrary source text and runs Main under a step
// budget, then dispatches an event the way the script host does. A failed
// load still runs Main, as the host does. Each input runs on a thread with a
// small stack, where deep nesting must end in the language's errors too. Any
// crash, hang or sanitizer report is a fault.

#include "tamber/ScriptInterpreter.h"
#include "tests/tamber/StackThread.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void printBuiltin(std::vector<ScriptValue>* stack, ScriptValue* result, int argc)
{
    std::size_t total = 0;
    for (int i = 0; i < argc && i <= static_cast<int>(stack->size()); ++i) {
        ScriptValue value = (*stack)[stack->size() - argc + i];
        total += value.toString().size();
    }
    result->setInt(static_cast<int>(total));
}

constexpr std::size_t smallStackBytes = 1024u * 1024u;

void loadAndRun(const std::string& text)
{
    ScriptInterpreter interpreter;
    std::string print = "print";
    interpreter.registerFunction(print, printBuiltin);
    interpreter.setStepBudget(20000);
    interpreter.parseText(text);
    interpreter.runFunction("Main");

    std::vector<ScriptValue>* stack = interpreter.getStack();
    const std::size_t before = stack->size();
    for (int v : {1, 2, 3}) {
        ScriptValue value;
        value.setInt(v);
        stack->push_back(value);
    }
    try {
        interpreter.callFunction("ONKILL", 3);
    } catch (const TamberRuntimeException&) {
    }
    if (stack->size() != before + 3)
        __builtin_trap(); // the host's arguments must be left for the host
    stack->resize(before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // A file's text ends at its first zero byte.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    if (!runOnStack(smallStackBytes, [&] { loadAndRun(text); }))
        __builtin_trap(); // no thread: nothing was checked
    return 0;
}
