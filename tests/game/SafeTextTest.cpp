#include "game/SafeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SafeText, KeepsWellFormedTextAndEscapesEveryOtherByte)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"image/object/tree.bmp", "image/object/tree.bmp"},
        {"100% sure: %s", "100% sure: %s"},
        // Two, three and four byte sequences, the editor's object type names
        // among them.
        {"caf\xC3\xA9 \xE8\xA3\x85\xE9\xA5\xB0 \xF0\x9F\x8E\x81", "caf\xC3\xA9 \xE8\xA3\x85\xE9\xA5\xB0 \xF0\x9F\x8E\x81"},
        {"\xFE\x91\x91.bmp", "\\xFE\\x91\\x91.bmp"},
        {"\xFF", "\\xFF"},
        // A lone continuation byte, a sequence cut short, and one cut short by
        // the end of the text.
        {"a\x80z", "a\\x80z"},
        {"\xC3z", "\\xC3z"},
        {"ab\xE8\xA3", "ab\\xE8\\xA3"},
        // Overlong forms, a surrogate, and a code point past U+10FFFF.
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        // The last valid code points of each length stay.
        {"\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeText::valid(c.in), c.out) << c.in;
}

// For a console line control characters are escaped too, byte by byte, so
// that a name cannot retitle or reprogram the terminal or break the line;
// all else is as `valid` gives it.
TEST(SafeText, PrintableEscapesControlCharactersAsWell)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"image/object/tree.bmp", "image/object/tree.bmp"},
        {"caf\xC3\xA9 \xE8\xA3\x85\xE9\xA5\xB0", "caf\xC3\xA9 \xE8\xA3\x85\xE9\xA5\xB0"},
        // The terminal's title set by ESC ] 0 ; ... BEL.
        {"\x1B]0;owned\x07.bmp", "\\x1B]0;owned\\x07.bmp"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"a\tb\nc\rd\x7F", "a\\x09b\\x0Ac\\x0Dd\\x7F"},
        // C1 controls (here the one-character CSI) as UTF-8; U+00A0 is none.
        {"\xC2\x9B" "31m \xC2\x80 \xC2\x9F \xC2\xA0", "\\xC2\\x9B31m \\xC2\\x80 \\xC2\\x9F \xC2\xA0"},
        {"\xFE\x1B", "\\xFE\\x1B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeText::printable(c.in), c.out) << c.in;
}
