#pragma once

#include <cstdint>

// The words (and the line feed and punctuation) that the tokenizer turns into
// tokens of their own type, searched in table order.
struct KeywordEntry {
    std::int32_t id;
    char name[12];
};

inline constexpr int keywordCount = 31;
extern const KeywordEntry keywordTable[keywordCount];
