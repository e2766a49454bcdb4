#include "game/WavHeader.h"
#include "game/LittleEndian.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t riffHeaderSize = 12;
constexpr std::size_t chunkHeaderSize = 8;
// The fields the reader takes from a "fmt " chunk: tag, channels, rate,
// bytes per second, block size and bits per sample.
constexpr std::uint32_t formatFieldsSize = 16;
constexpr std::uint32_t pcmTag = 1;

bool formatPlays(std::string_view body)
{
    if (body.size() < formatFieldsSize)
        return false;
    const std::uint32_t channels = littleEndian(body, 2, 2);
    const std::uint32_t bits = littleEndian(body, 14, 2);
    return littleEndian(body, 0, 2) == pcmTag && (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
}

} // namespace

bool WavHeader::fits(std::string_view bytes)
{
    if (bytes.size() < riffHeaderSize || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return false;
    bool format = false;
    bool data = false;
    std::size_t at = riffHeaderSize;
    while (bytes.size() - at >= chunkHeaderSize) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = littleEndian(bytes, at + 4, 4);
        at += chunkHeaderSize;
        if (size > bytes.size() - at)
            return false;
        const std::string_view body = bytes.substr(at, size);
        if (id == "fmt ") {
            if (format || data || !formatPlays(body))
                return false;
            format = true;
        } else if (id == "data") {
            if (!format || data)
                return false;
            data = true;
        }
        // As the reader walks: no pad byte after a chunk of odd length.
        at += size;
    }
    // What is left can hold no chunk header: at most the pad byte after a
    // last chunk of odd length.
    return data && bytes.size() - at <= 1;
}
