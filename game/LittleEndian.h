#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A little-endian unsigned field of `size` bytes (1 to 4) at `at`, as the
// BMP and WAV formats store their numbers. The caller has checked that the
// field lies within `bytes`.
inline std::uint32_t littleEndian(std::string_view bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}
