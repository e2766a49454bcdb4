#include "tamber/ScriptValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

void formatInt(int value, std::string& out)
{
    // Base 10 with a leading "-", as "%d" writes it, without the cost of
    // parsing a format.
    char buffer[16];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.assign(buffer, written.ptr);
}

void formatFloat(float value, std::string& out)
{
    // "%f" of the widest float needs 39 integer digits; the buffer holds
    // every case.
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    out.assign(buffer, static_cast<std::size_t>(length));
}

} // namespace

int ScriptValue::toInt() const
{
    switch (type) {
    case Integer:
        return intValue;
    case String: {
        // The C library's decimal conversion; what an out-of-range number
        // gives is whatever the narrowing leaves.
        long long parsed = std::strtoll(stringValue.c_str(), nullptr, 10);
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(parsed)));
    }
    case Float: {
        if (std::isnan(floatValue))
            return std::numeric_limits<int>::min();
        double truncated = std::trunc(static_cast<double>(floatValue));
        if (truncated < -2147483648.0 || truncated > 2147483647.0)
            return std::numeric_limits<int>::min();
        return static_cast<int>(truncated);
    }
    default:
        return 0;
    }
}

float ScriptValue::toFloat() const
{
    switch (type) {
    case Float:
        return floatValue;
    case Integer:
        return static_cast<float>(intValue);
    case String:
        return static_cast<float>(std::strtod(stringValue.c_str(), nullptr));
    default:
        return std::numeric_limits<float>::quiet_NaN();
    }
}

const std::string& ScriptValue::textOf(std::string& scratch) const
{
    switch (type) {
    case String:
        return stringValue;
    case Integer:
        formatInt(intValue, scratch);
        return scratch;
    case Float:
        formatFloat(floatValue, scratch);
        return scratch;
    default:
        scratch = "undefined";
        return scratch;
    }
}

const std::string& ScriptValue::toString()
{
    // textOf reads only the numbers of a non-string value.
    if (type != String)
        textOf(stringValue);
    return stringValue;
}
