#include "game/WavHeader.h"
#include "game/LittleEndian.h"

#include <algorithm>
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

void putLittle(std::string& out, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One "fmt " chunk of the fields the reader takes, then one "data" chunk of
// the samples, padded to an even length.
std::string rewritten(std::string_view format, std::string_view samples)
{
    const std::uint32_t channels = littleEndian(format, 2, 2);
    const std::uint32_t rate = littleEndian(format, 4, 4);
    const std::uint32_t bits = littleEndian(format, 14, 2);
    const std::uint32_t frameSize = channels * bits / 8;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() / frameSize * frameSize);
    const std::uint32_t pad = dataSize % 2;

    std::string out;
    out.reserve(riffHeaderSize + 2 * chunkHeaderSize + formatFieldsSize + dataSize + pad);
    out += "RIFF";
    putLittle(out, 4 + chunkHeaderSize + formatFieldsSize + chunkHeaderSize + dataSize + pad, 4);
    out += "WAVEfmt ";
    putLittle(out, formatFieldsSize, 4);
    putLittle(out, pcmTag, 2);
    putLittle(out, channels, 2);
    putLittle(out, rate, 4);
    putLittle(out, rate * frameSize, 4);
    putLittle(out, frameSize, 2);
    putLittle(out, bits, 2);
    out += "data";
    putLittle(out, dataSize, 4);
    out += samples.substr(0, dataSize);
    out.append(pad, '\0');
    return out;
}

} // namespace

std::optional<std::string> WavHeader::normalized(std::string_view bytes)
{
    if (bytes.size() < riffHeaderSize || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return std::nullopt;
    // The RIFF size is not used: a WAV written to a pipe leaves it unfilled,
    // and the file's end bounds the walk anyway.
    std::optional<std::string_view> format;
    std::optional<std::string_view> samples;
    std::size_t at = riffHeaderSize;
    // Fewer bytes than a chunk header after the last chunk are left alone.
    while (bytes.size() - at >= chunkHeaderSize) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = littleEndian(bytes, at + 4, 4);
        at += chunkHeaderSize;
        const std::size_t left = bytes.size() - at;
        if (id == "data") {
            if (!format || samples)
                return std::nullopt;
            // A writer that cannot seek back (to a pipe) leaves the size
            // unfilled: the samples then run to the file's end.
            samples = bytes.substr(at, std::min<std::size_t>(size, left));
        } else if (size > left) {
            // Cut off by the file's end: harmless once the samples are
            // found, fatal before.
            if (samples)
                break;
            return std::nullopt;
        } else if (id == "fmt ") {
            if (format || samples || !formatPlays(bytes.substr(at, size)))
                return std::nullopt;
            format = bytes.substr(at, size);
        }
        at += std::min<std::size_t>(size, left);
        // A chunk of odd length is followed by a pad byte of zero. Some
        // writers leave it out, and the next chunk's name, which never
        // starts with a zero byte, follows at once.
        if (size % 2 == 1 && at < bytes.size() && bytes[at] == '\0')
            ++at;
    }
    if (!samples)
        return std::nullopt;
    return rewritten(*format, *samples);
}
