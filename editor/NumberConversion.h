#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The editor's text-to-number conversions. Numbers it keeps are 16-bit signed
// (coordinates, sizes, colours, the tile count) or bytes (layer, object type);
// a value that does not fit is refused, never wrapped.

// The decimal number at the start of the text after any leading blanks
// ("12px" gives 12); 0 when the text does not start with one. Never fails.
double LeadingNumber(std::string_view text);

// The whole text, blanks around it allowed, read as a decimal number; nothing
// when it is not one ("12px", "", "abc").
std::optional<double> StrictNumber(std::string_view text);

// Rounds to the nearest integer, ties to even (2.5 gives 2, 3.5 gives 4), and
// gives nothing when the result lies outside the type's range.
std::optional<std::int16_t> RoundToInt16(double value);
std::optional<std::uint8_t> RoundToByte(double value);
