// The text a message box gets, as the game library has always handed it to
// xmessage (and to the console when no box can be shown).
#include "scripthost/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(MessageBox, TextIsLatin1WithALineEndAndCutToTheLibrarysBuffer)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", "\n"},
        {"100% sure: %s %d", "100% sure: %s %d\n"},
        {"line1\nline2", "line1\nline2\n"},
        // Latin-1 as one byte each; beyond it a caret.
        {"h\xC3\xA9llo \xC3\xBC", "h\xE9llo \xFC\n"},
        {"a\xE4\xB8\xAD" "b\xE2\x82\xAC" "c\xF0\x9F\x99\x82", "a^b^c^\n"},
        // At most 4095 bytes of the text, in whole characters.
        {repeated("x", 5000), repeated("x", 4095) + "\n"},
        {repeated("\xC3\xA9", 3000), repeated("\xE9", 2047) + "\n"},
        {repeated("\xE4\xB8\xAD", 1500), repeated("^", 1365) + "\n"},
        // A byte that starts no character is one caret, and never hangs.
        {"a\xFE\x91\x91z\xC3", "a^^^z^\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(MessageBox::boxText(c.text), c.shown);
    }
}
