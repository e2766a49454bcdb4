#pragma once

#include "tamber/TokenType.h"

#include <cstdint>
#include <string>

// One token of a source file: its line (from 1 in its file), its TokenType
// and its text (uppercased word, decoded string, number as written, symbol,
// or a single line feed for a line break).
class ScriptToken {
public:
    std::int32_t line = 0;
    std::int32_t type = TokenWord;
    std::string text;
};
