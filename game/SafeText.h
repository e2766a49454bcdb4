#pragma once

#include <string>

// The library's text routines and message boxes walk their text as UTF-8
// and loop for ever on some invalid sequences (a lead byte 0xFE, say). Names
// from maps, role files and scripts are outside text: every text handed to
// the library goes through here first.
class SafeText {
public:
    // The text with each byte that is not part of a well-formed UTF-8
    // sequence written as a \xNN escape; valid text comes back unchanged.
    static std::string valid(const std::string& text);
};
