/*
 * Copies text while escaping what may not pass. Both public calls run escaped, which walks one
 * sequence at a time: sequenceLength judges the bytes, isControl looks only at sequences that
 * passed, and appendEscape writes out the rejected ones.
 */
#include "game/SafeText.h"

#include <cstddef>

namespace {

// Length of the well-formed sequence that starts at `at`, or 0. Overlong
// forms, surrogates and code points past U+10FFFF are not well formed.
std::size_t sequenceLength(const std::string& text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upward would pass U+10FFFF; like
    // stray continuation bytes, they end in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
        // make a surrogate.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Checked before the later bytes are read, so a sequence cut off by the end of the text is
    // rejected.
    if (at + length > text.size())
        return 0;
    // Only the second byte has a narrowed range.
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

void appendEscape(std::string& out, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

bool isControl(const std::string& text, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1)
        return lead < 0x20 || lead == 0x7F;
    // U+0085 is C2 85 in UTF-8, so a second byte below A0 marks a C1 control.
    return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

std::string escaped(const std::string& text, bool controls)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            // Only one byte is skipped, so good text right after a broken lead survives: E2 41
            // becomes \xE2 followed by A.
            appendEscape(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (controls && isControl(text, at, length)) {
            for (std::size_t i = 0; i < length; ++i)
                appendEscape(out, static_cast<unsigned char>(text[at + i]));
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

} // namespace

std::string SafeText::valid(const std::string& text)
{
    return escaped(text, false);
}

std::string SafeText::printable(const std::string& text)
{
    return escaped(text, true);
}
