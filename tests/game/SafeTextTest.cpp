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
