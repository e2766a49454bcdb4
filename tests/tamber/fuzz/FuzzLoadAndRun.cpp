// libFuzzer target: loads arbitrary source text and runs Main under a step
// budget, then dispatches an event the way the script host does. A failed
// load still runs Main, as the host does. Each input runs on a thread with a
// small stack, where deep nesting must end in the language's errors too. Any
// crash, hang or sanitizer report is a fault.

#include "tamber/ScriptInterpreter.h"

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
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

// One thread with a small stack runs every input in turn: starting a thread
// per input would cost more than most inputs take.
class SmallStackWorker {
public:
    static constexpr std::size_t stackBytes = 1024u * 1024u;

    SmallStackWorker()
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackBytes);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, &SmallStackWorker::loop, this) != 0)
            __builtin_trap(); // no thread: nothing would be checked
        pthread_attr_destroy(&attributes);
        pthread_detach(thread);
    }

    void run(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(mutex);
        input = &text;
        changed.notify_all();
        changed.wait(lock, [this] { return input == nullptr; });
    }

private:
    static void* loop(void* self)
    {
        SmallStackWorker& worker = *static_cast<SmallStackWorker*>(self);
        std::unique_lock<std::mutex> lock(worker.mutex);
        for (;;) {
            worker.changed.wait(lock, [&] { return worker.input != nullptr; });
            loadAndRun(*worker.input);
            worker.input = nullptr;
            worker.changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    const std::string* input = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: the worker waits on it to the end of the process.
    static SmallStackWorker& worker = *new SmallStackWorker;
    std::string text(reinterpret_cast<const char*>(data), size);
    // A file's text ends at its first zero byte.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    worker.run(text);
    return 0;
}
