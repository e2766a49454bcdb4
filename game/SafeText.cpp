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
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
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

} // namespace

std::string SafeText::valid(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (std::size_t length = sequenceLength(text, at)) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        const auto bad = static_cast<unsigned char>(text[at]);
        out += "\\x";
        out += digits[bad >> 4];
        out += digits[bad & 0x0F];
        ++at;
    }
    return out;
}
