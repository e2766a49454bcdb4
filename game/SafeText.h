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
    // For a console line: as valid, and each control character (C0, DEL and
    // the C1 range U+0080 to U+009F) escaped byte by byte as well, so that a
    // name cannot end the line, or retitle or reprogram the user's terminal.
    static std::string printable(const std::string& text);
};
