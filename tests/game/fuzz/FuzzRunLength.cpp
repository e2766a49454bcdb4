// libFuzzer target for the run-length picture decoder. Each input is used
// twice: as a run stream on a small picture whose width, height and depth its
// first three bytes choose, and as a whole file through the picture rule and
// the rewrite that the game and Gridsmith hand on. Any crash, hang, sanitizer
// report or broken promise (an index the depth cannot hold, a rewritten
// picture the rule refuses) is a fault.

#include "game/BmpHeader.h"
#include "game/BmpRunLength.h"
#include "game/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size >= 3) {
        const int width = 1 + data[0] % 40;
        const int height = 1 + data[1] % 24;
        const int bits = data[2] % 2 ? 8 : 4;
        const auto indices = BmpRunLength::decode(bytes.substr(3), width, height, bits);
        if (indices.size() != static_cast<std::size_t>(width * height))
            std::abort();
        for (std::uint8_t index : indices)
            if (bits == 4 && index > 15)
                std::abort();
    }

    if (!BmpHeader::fits(bytes.substr(0, BmpHeader::headLength), size))
        return 0;
    // The rule lets pictures of 2^26 pixels through; the fuzzer keeps to small
    // ones to try many inputs a second.
    const std::uint64_t area = std::uint64_t{littleEndian(bytes, 18, 4)} * littleEndian(bytes, 22, 4);
    if (littleEndian(bytes, 14, 4) >= 40 && area > (1u << 16))
        return 0;
    if (const auto out = BmpRunLength::uncompressed(bytes)) {
        if (!BmpHeader::fits(std::string_view(*out).substr(0, BmpHeader::headLength), out->size()) ||
            littleEndian(*out, 30, 4) != 0)
            std::abort();
    }
    return 0;
}
