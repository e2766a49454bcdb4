/*
 * Expands run-length pixel data to one palette index per byte. Both entry points share one
 * interpreter, paintRuns, which writes into rows its caller has already allocated and zeroed. They
 * differ in the stride: decode packs the rows at the picture's width, while uncompressed pads them
 * to four bytes behind a header and palette it builds first. Neither checks the dimensions itself,
 * so they must be valid beforehand.
 */
#include "game/BmpRunLength.h"
#include "game/LittleEndian.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::uint32_t rle8Compression = 1;
constexpr std::uint32_t rle4Compression = 2;
constexpr std::size_t plainHeaderEnd = 14 + 40;
constexpr std::size_t plainPaletteEntries = 256;

// Paints the run stream on `height` rows of `width` indices, `stride` bytes
// apart, bottom row first. The rows start as 0.
void paintRuns(std::string_view runs, int bits, std::size_t width, std::size_t height, std::uint8_t* rows,
           std::size_t stride)
{
    // Plain char may be signed; without the cast a count of 255 could read as -1.
    const auto byteAt = [&runs](std::size_t at) { return static_cast<std::uint8_t>(runs[at]); };
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t at = 0;
    // A command needs two bytes, so a lone last byte is ignored. This test also guards the row
    // pointer below after a move has raised y.
    while (y < height && at + 1 < runs.size()) {
        const std::size_t count = byteAt(at);
        const std::uint8_t second = byteAt(at + 1);
        at += 2;
        std::uint8_t* row = rows + y * stride;
        if (count > 0) {
            // One index repeated, or (RLE4) two in turn; what passes the
            // row's end is dropped.
            const std::size_t shown = std::min(count, width - x);
            // In RLE4 the high half comes first: count 5 with 0x3A paints 3, 10, 3, 10, 3.
            for (std::size_t i = 0; i < shown; ++i)
                row[x + i] = bits == 8 ? second : ((i % 2 == 0) ? second >> 4 : second & 0x0F);
            // Clamping x to the width keeps every later width - x from wrapping. A full row does
            // not advance y; only an escape does.
            x = std::min(x + count, width);
        } else if (second == 0) {
            x = 0;
            ++y;
        } else if (second == 1) {
            return;
        } else if (second == 2) {
            if (at + 1 >= runs.size())
                return;
            x = std::min(x + byteAt(at), width);
            y += byteAt(at + 1);
            at += 2;
        } else {
            // `second` indices as they stand, in whole 16-bit words; a stream
            // cut short inside them gives what it holds.
            const std::size_t count = second;
            // Five RLE4 pixels take 3 bytes, and the odd length adds one of padding when the
            // position advances, 4 in all.
            const std::size_t length = bits == 8 ? count : (count + 1) / 2;
            const std::size_t held = std::min(length, runs.size() - at);
            // With an odd count the last half-byte is filler, so twice the held bytes can exceed
            // the count by one.
            const std::size_t present = bits == 8 ? held : std::min(count, held * 2);
            const std::size_t shown = std::min(present, width - x);
            for (std::size_t i = 0; i < shown; ++i) {
                const std::uint8_t value = byteAt(at + (bits == 8 ? i : i / 2));
                row[x + i] = bits == 8 ? value : ((i % 2 == 0) ? value >> 4 : value & 0x0F);
            }
            x = std::min(x + count, width);
            // This may step past the end of a cut stream; the loop condition then stops before
            // another read.
            at += length + length % 2;
        }
    }
}

} // namespace

std::vector<std::uint8_t> BmpRunLength::decode(std::string_view runs, int width, int height, int bits)
{
    const auto columns = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    std::vector<std::uint8_t> indices(columns * rows, 0);
    paintRuns(runs, bits, columns, rows, indices.data(), columns);
    return indices;
}

std::optional<std::string> BmpRunLength::uncompressed(std::string_view bytes)
{
    if (bytes.size() < plainHeaderEnd)
        return std::nullopt;
    const std::uint32_t infoSize = littleEndian(bytes, 14, 4);
    // The OS/2 header has no compression field.
    if (infoSize < 40)
        return std::nullopt;
    const std::uint32_t compression = littleEndian(bytes, 30, 4);
    if (compression != rle8Compression && compression != rle4Compression)
        return std::nullopt;
    const int bits = compression == rle8Compression ? 8 : 4;
    const auto width = static_cast<std::size_t>(littleEndian(bytes, 18, 4));
    const auto height = static_cast<std::size_t>(littleEndian(bytes, 22, 4));
    const std::size_t dataOffset = littleEndian(bytes, 10, 4);
    const std::size_t paletteAt = 14 + std::size_t{infoSize};

    // The palette: the entries the header counts (all the depth can index
    // when it counts none), as far as the file holds them before the pixels.
    const std::size_t depthEntries = std::size_t{1} << bits;
    const std::uint32_t coloursUsed = littleEndian(bytes, 46, 4);
    std::size_t entries = coloursUsed == 0 ? depthEntries : std::min<std::size_t>(coloursUsed, depthEntries);
    // The subtraction cannot wrap, since BmpHeader::fits requires the pixels to start at or after
    // the header's end.
    entries = std::min(entries, (dataOffset - paletteAt) / 4);

    // Rows are padded to four bytes: a width of 5 gives a stride of 8.
    const std::size_t stride = (width + 3) / 4 * 4;
    const std::size_t pixelsAt = plainHeaderEnd + plainPaletteEntries * 4;
    // The zero fill matters: it leaves the compression field at 0, unused palette entries black,
    // and row padding and unset pixels at 0.
    std::string out(pixelsAt + stride * height, '\0');
    const auto put = [&out](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, static_cast<std::uint32_t>(out.size()), 4);
    put(10, static_cast<std::uint32_t>(pixelsAt), 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    // The depth is 8 even for an RLE4 source, because paintRuns stores each index in its own byte.
    put(28, 8, 2);
    put(34, static_cast<std::uint32_t>(stride * height), 4);
    put(46, static_cast<std::uint32_t>(plainPaletteEntries), 4);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(paletteAt), entries * 4, out.begin() + plainHeaderEnd);

    paintRuns(bytes.substr(dataOffset), bits, width, height, reinterpret_cast<std::uint8_t*>(out.data() + pixelsAt),
          stride);
    return out;
}
