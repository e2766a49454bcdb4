#include "tamber/ScriptInterpreter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far beyond any script; a file past it is refused before it takes memory.
constexpr std::size_t maxSourceBytes = std::size_t{64} << 20;

} // namespace

ScriptInterpreter::ScriptInterpreter()
{
    stack.reserve(1024);
    setError("No error.", "", -1);
}

ScriptInterpreter::~ScriptInterpreter()
{
    for (Sentence* node : ownedNodes)
        delete node;
    for (ScriptValue* value : ownedValues)
        delete value;
}

Sentence* ScriptInterpreter::newNode(Sentence* parent)
{
    Sentence* node = new Sentence(parent);
    ownedNodes.insert(node);
    return node;
}

Sentence* ScriptInterpreter::newStatement(Sentence* parent, Sentence* prev, Sentence* next, int line,
                                          const std::string& text)
{
    Sentence* node = new Sentence(parent, prev, next, line, text);
    ownedNodes.insert(node);
    return node;
}

ScriptValue* ScriptInterpreter::newValue()
{
    ScriptValue* value = new ScriptValue();
    ownedValues.insert(value);
    return value;
}

void ScriptInterpreter::deleteNode(Sentence* node)
{
    if (ownedNodes.erase(node) != 0)
        delete node;
}

void ScriptInterpreter::deleteValue(ScriptValue* value)
{
    if (ownedValues.erase(value) != 0)
        delete value;
}

void ScriptInterpreter::setError(const std::string& message, const std::string& detail, int line)
{
    if (line == -1)
        lastError = message + " : " + detail;
    else
        lastError = "At line " + std::to_string(line) + " : " + message + " : " + detail;
}

std::string ScriptInterpreter::getError() const
{
    return lastError;
}

bool ScriptInterpreter::registerFunction(std::string& name, BuiltinFunction handler)
{
    toUpper(name);
    if (functions.count(name) != 0 || globals.count(name) != 0) {
        setError("function redefined", name, -1);
        return false;
    }
    Sentence* node = newNode(nullptr);
    node->kind = BuiltinNode;
    node->line = 0;
    node->text = name;
    node->handler = handler;
    functions[name] = node;
    return true;
}

bool ScriptInterpreter::loadFile(const std::string& path)
{
    // Opened without blocking, and only a regular file is read: a FIFO that
    // nobody writes would otherwise hold the load (and its thread) in open
    // for ever, and a device or a directory holds no source text.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    std::FILE* file = nullptr;
    if (descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
        file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        if (descriptor >= 0)
            close(descriptor);
        setError("Failed to open file.", path, -1);
        return false;
    }
    // A file that is already being loaded further up would import itself
    // without end.
    const std::pair<std::uint64_t, std::uint64_t> identity{static_cast<std::uint64_t>(info.st_dev),
                                                           static_cast<std::uint64_t>(info.st_ino)};
    if (std::find(filesLoading.begin(), filesLoading.end(), identity) != filesLoading.end()) {
        std::fclose(file);
        setError("Circular import of the file", path, -1);
        return false;
    }

    // Read in pieces up to the end or the first zero byte, which ends the
    // text: the length fstat gave may have changed since. The piece is on
    // the heap: an import chain nests one load per level on the stack.
    std::string text;
    std::vector<char> piece(16384);
    for (;;) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), file);
        const void* zero = std::memchr(piece.data(), '\0', got);
        if (zero != nullptr) {
            text.append(piece.data(), static_cast<std::size_t>(static_cast<const char*>(zero) - piece.data()));
            break;
        }
        text.append(piece.data(), got);
        if (got < piece.size() || text.size() > maxSourceBytes)
            break;
    }
    const bool unreadable = std::ferror(file) != 0;
    std::fclose(file);
    if (unreadable) {
        setError("Failed to open file.", path, -1);
        return false;
    }
    if (text.size() > maxSourceBytes) {
        setError("The file is too large to load.", path, -1);
        return false;
    }

    filesLoading.push_back(identity);
    const bool loaded = parseText(text);
    filesLoading.pop_back();
    return loaded;
}

bool ScriptInterpreter::runFunction(const std::string& name)
{
    std::string upper = name;
    toUpper(upper);
    try {
        callFunction(upper, 0);
    } catch (const TamberRuntimeException& error) {
        setError(error.getWhere() + ": " + error.getMessage(), error.getDetail(), error.getLine());
        return false;
    }
    return true;
}

std::vector<ScriptValue>* ScriptInterpreter::getStack()
{
    return &stack;
}

void ScriptInterpreter::toUpper(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void ScriptInterpreter::requestStop()
{
    interrupts.fetch_or(StopBit, std::memory_order_relaxed);
}

void ScriptInterpreter::setStepBudget(std::uint64_t steps)
{
    stepBudget = steps;
    if (steps != 0)
        interrupts.fetch_or(BudgetBit, std::memory_order_relaxed);
    else
        interrupts.fetch_and(static_cast<std::uint8_t>(~BudgetBit), std::memory_order_relaxed);
}
