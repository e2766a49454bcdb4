#include "editor/NumberConversion.h"

#include "editor/Blank.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of `text` (sign, digits, an
// optional fraction), 0 when there is none.
std::size_t numberLength(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        std::size_t fraction = 0;
        while (j < text.size() && isDigit(text[j])) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    return digits > 0 ? i : 0;
}

double parse(std::string_view number)
{
    // strtod is locale-dependent only in its decimal point; the editor runs in
    // the C numeric locale (Qt does not change it), where it is '.'.
    const std::string copy(number);
    return std::strtod(copy.c_str(), nullptr);
}

// Ties-to-even rounding as a double, independent of the current rounding mode.
double roundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

} // namespace

double LeadingNumber(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const std::size_t length = numberLength(text.substr(start));
    return length == 0 ? 0.0 : parse(text.substr(start, length));
}

std::optional<double> StrictNumber(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    std::size_t end = text.size();
    while (end > start && isBlank(text[end - 1]))
        --end;
    const std::string_view body = text.substr(start, end - start);
    const std::size_t length = numberLength(body);
    if (length == 0 || length != body.size())
        return std::nullopt;
    return parse(body);
}

std::optional<std::int16_t> RoundToInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = roundHalfEven(value);
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::uint8_t> RoundToByte(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = roundHalfEven(value);
    if (r < 0.0 || r > 255.0)
        return std::nullopt;
    return static_cast<std::uint8_t>(r);
}
