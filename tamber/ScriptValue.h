#pragma once

#include <cstdint>
#include <string>
#include <utility>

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
    ~ScriptValue() = default;

    // Copies and moves carry every field. They touch the text only when
    // there is one, since numbers usually have none and values are copied
    // and moved on every call and operator.
    ScriptValue(const ScriptValue& other)
        : type(other.type), isGlobal(other.isGlobal), isConst(other.isConst), slot(other.slot),
          intValue(other.intValue), floatValue(other.floatValue)
    {
        if (!other.stringValue.empty())
            stringValue = other.stringValue;
    }
    ScriptValue(ScriptValue&& other) noexcept
        : type(other.type), isGlobal(other.isGlobal), isConst(other.isConst), slot(other.slot),
          intValue(other.intValue), floatValue(other.floatValue)
    {
        if (!other.stringValue.empty())
            stringValue = std::move(other.stringValue);
    }
    ScriptValue& operator=(const ScriptValue& other)
    {
        copyNumbers(other);
        if (other.stringValue.empty())
            stringValue.clear();
        else
            stringValue = other.stringValue;
        return *this;
    }
    ScriptValue& operator=(ScriptValue&& other) noexcept
    {
        copyNumbers(other);
        if (other.stringValue.empty())
            stringValue.clear();
        else
            stringValue = std::move(other.stringValue);
        return *this;
    }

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

    void copyNumbers(const ScriptValue& other)
    {
        type = other.type;
        isGlobal = other.isGlobal;
        isConst = other.isConst;
        slot = other.slot;
        intValue = other.intValue;
        floatValue = other.floatValue;
    }
};
