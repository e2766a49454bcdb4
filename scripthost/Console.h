#pragma once

#include <string>

// Console output shared by the main thread and the script thread. Each call
// reaches standard output in one piece and is flushed at once, so the text of
// one call never mixes with text from the other thread.
void writeConsole(const std::string& text);

// writeConsole with a line end appended.
void writeConsoleLine(const std::string& text);
