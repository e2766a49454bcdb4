#pragma once

#include <cstdint>
#include <string>

// The dynamically typed value of Tamber. It is a value in flight, an entry of
// the interpreter's value stack, and the descriptor (and, for globals and
// constants, the storage) of a declared name. Only the field that `type`
// names carries the value; the others keep whatever they held before.
class ScriptValue {
public:
    enum : std::uint8_t { Undefined = 0, Integer = 1, String = 2, Float = 3 };

    std::uint8_t type = Undefined;
    std::uint8_t isGlobal = 0;
    std::uint8_t isConst = 0;
    std::int16_t slot = 0;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;

    ScriptValue() = default;
    ScriptValue(const ScriptValue&) = default;
    ScriptValue(ScriptValue&&) noexcept = default;
    ScriptValue& operator=(const ScriptValue&) = default;
    ScriptValue& operator=(ScriptValue&&) noexcept = default;
    ~ScriptValue() = default;

    void setInt(int value)
    {
        intValue = value;
        type = Integer;
    }
    void setFloat(float value)
    {
        floatValue = value;
        type = Float;
    }
    void setString(const std::string& value)
    {
        stringValue = value;
        type = String;
    }
    void setString(std::string&& value)
    {
        stringValue = std::move(value);
        type = String;
    }

    int toInt() const;
    float toFloat() const;
    // Writes the text of a non-string value into stringValue first; the type
    // stays as it was.
    const std::string& toString();

    // The text form without touching the value: for strings the text itself,
    // for the other types `scratch` filled with the text that toString gives.
    const std::string& textOf(std::string& scratch) const;

    // Text forms shared with toString.
    static void formatInt(int value, std::string& out);
    static void formatFloat(float value, std::string& out);
};
