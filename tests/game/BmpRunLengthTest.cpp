/*
 * Checks the run-length BMP code from two sides. Short hand-written streams go through decode,
 * which gives one palette index per pixel, bottom row first, and whole files go through
 * uncompressed, which must return an 8-bit file that BmpHeader::fits accepts. The byte helpers
 * build the input, and littleEndian reads the rewritten header back at fixed offsets. Random
 * streams then test decode for the size of its result and the range of its indices.
 */
#include "game/BmpRunLength.h"

#include "game/BmpHeader.h"
#include "game/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Streams hold zero bytes, so they are built byte by byte; a string made from a plain literal
// would end at the first zero. Values above 127, such as 200, keep their low eight bits in the
// cast.
std::string runBytes(std::initializer_list<int> values)
{
    std::string out;
    for (int value : values)
        out.push_back(static_cast<char>(value));
    return out;
}

// A run-length BMP with the given header size and colour count, its palette
// of `paletteEntries` entries (entry i: blue i, green 1, red 2) and the run
// stream.
std::string runLengthFile(int width, int height, int bits, std::uint32_t infoSize, std::uint32_t coloursUsed,
                          int paletteEntries, const std::string& runs)
{
    std::string out;
    // Writes the lowest byte first: put(1078, 4) gives 0x36, 0x04, 0, 0. The value is 64 bits wide
    // so that the shift by 56 for an eight-byte field stays defined.
    const auto put = [&out](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const std::uint32_t offset = 14 + infoSize + 4 * static_cast<std::uint32_t>(paletteEntries);
    out += "BM";
    put(offset + static_cast<std::uint32_t>(runs.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(infoSize, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    put(bits == 8 ? 1 : 2, 4);
    put(static_cast<std::uint32_t>(runs.size()), 4);
    put(0, 8);
    put(coloursUsed, 4);
    put(0, 4);
    // The fields above end at byte 54, so a 40-byte header gains nothing here, while a 124-byte
    // one is filled with zeros up to byte 138, where its palette starts. An infoSize below 40
    // would cut fields off.
    out.resize(14 + infoSize, '\0');
    for (int i = 0; i < paletteEntries; ++i)
        out += runBytes({i, 1, 2, 0});
    return out + runs;
}

} // namespace

// Each piece of the stream, and each way a stream can pass the picture's
// edges or stop early: rows are given bottom row first.
TEST(BmpRunLength, DecodesEachPieceOfTheStreamAndStaysWithinThePicture)
{
    struct Case {
        const char* what;
        int width;
        int height;
        int bits;
        std::string runs;
        std::vector<std::vector<int>> rows;
    };
    // In a stream, a count above 0 repeats the next byte. After a 0 comes 0 for the end of a line,
    // 1 for the end of the picture, 2 for a move by the two bytes that follow, or a count of 3 or
    // more for literal pixels. Thus 0, 2, 1, 1, 2, 8 steps from column 0 of the bottom row to
    // column 1 of the next and writes two 8s there.
    const std::vector<Case> cases = {
        {"RLE8 runs and an end of line", 4, 2, 8, runBytes({3, 5, 1, 6, 0, 0, 4, 7, 0, 1}), {{5, 5, 5, 6}, {7, 7, 7, 7}}},
        {"RLE8 copies, odd one padded to a word", 4, 2, 8,
         runBytes({0, 3, 1, 2, 3, 0, 1, 9, 0, 0, 0, 4, 4, 5, 6, 7, 0, 1}), {{1, 2, 3, 9}, {4, 5, 6, 7}}},
        {"move right and up", 4, 3, 8, runBytes({0, 2, 1, 1, 2, 8, 0, 1}), {{0, 0, 0, 0}, {0, 8, 8, 0}, {0, 0, 0, 0}}},
        {"end of line in mid-row", 3, 2, 8, runBytes({2, 3, 0, 0, 1, 4, 0, 1}), {{3, 3, 0}, {4, 0, 0}}},
        {"end of picture early, bytes after it unread", 2, 2, 8, runBytes({2, 3, 0, 1, 2, 9}), {{3, 3}, {0, 0}}},
        {"RLE4 run of odd length", 5, 1, 4, runBytes({5, 0x12, 0, 1}), {{1, 2, 1, 2, 1}}},
        {"RLE4 copies of odd length, padded to a word", 5, 2, 4,
         runBytes({0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1}), {{3, 4, 5, 6, 7}, {10, 11, 12, 0, 0}}},
        {"RLE4 run past the row", 3, 1, 4, runBytes({7, 0x12, 0, 1}), {{1, 2, 1}}},
        {"run past the row: dropped, no wrap", 3, 2, 8, runBytes({5, 7, 2, 8, 0, 0, 1, 9, 0, 1}), {{7, 7, 7}, {9, 0, 0}}},
        {"copy past the row", 2, 2, 8, runBytes({0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 6, 0, 1}), {{1, 2}, {6, 0}}},
        {"RLE4 copy past the row", 3, 2, 4, runBytes({0, 60}) + std::string(30, '\x55') + runBytes({0, 0, 1, 0x90, 0, 1}),
         {{5, 5, 5}, {9, 0, 0}}},
        {"move past the row's end", 3, 2, 8, runBytes({0, 2, 10, 0, 1, 5, 0, 0, 1, 6, 0, 1}), {{0, 0, 0}, {6, 0, 0}}},
        {"move above the top", 2, 2, 8, runBytes({1, 3, 0, 2, 0, 200, 1, 4, 0, 1}), {{3, 0}, {0, 0}}},
        {"more ends of line than rows", 1, 2, 8, runBytes({0, 0, 0, 0, 0, 0, 1, 5}), {{0}, {0}}},
        {"one long run in a 1x1 picture", 1, 1, 8, runBytes({255, 7, 255, 8, 0, 1}), {{7}}},
        {"stream cut inside a copy", 4, 1, 8, runBytes({0, 4, 1, 2}), {{1, 2, 0, 0}}},
        {"RLE4 stream cut inside a copy", 4, 1, 4, runBytes({0, 4, 0x12}), {{1, 2, 0, 0}}},
        {"stream cut inside an escape", 2, 1, 8, runBytes({1, 3, 0}), {{3, 0}}},
        {"stream cut inside a move", 2, 1, 8, runBytes({1, 3, 0, 2, 1}), {{3, 0}}},
        {"no end mark", 2, 2, 8, runBytes({2, 3, 0, 0, 2, 4}), {{3, 3}, {4, 4}}},
        {"empty stream", 2, 1, 8, "", {{0, 0}}},
    };
    for (const Case& c : cases) {
        // Comparing whole vectors also checks the length, so pixels that a stream does not reach
        // have to be present as index 0.
        std::vector<std::uint8_t> expected;
        for (const std::vector<int>& row : c.rows)
            expected.insert(expected.end(), row.begin(), row.end());
        EXPECT_EQ(BmpRunLength::decode(c.runs, c.width, c.height, c.bits), expected) << c.what;
    }
}

// The picture handed on: the 40-byte header, 8 bits uncompressed, the
// palette the file holds and black after it, rows padded to words. It passes
// the picture rule itself. Only run-length pictures are rewritten.
TEST(BmpRunLength, RewritesThePictureUncompressedWithItsPalette)
{
    struct Case {
        const char* what;
        int bits;
        std::uint32_t infoSize;
        std::uint32_t coloursUsed;
        int paletteEntries;
        int paletteKept;
    };
    // A colour count of 0 stands for the full 2^4 = 16 entries at this depth. Where 200 are
    // counted but the pixel offset leaves room for 5, only those 5 are kept, and of 40 held a
    // 4-bit picture keeps the 16 it can index.
    const std::vector<Case> cases = {
        {"RLE8, 124-byte header, three colours", 8, 124, 3, 3, 3},
        {"RLE4, 40-byte header, colour count 0", 4, 40, 0, 16, 16},
        {"RLE8, more colours counted than held", 8, 108, 200, 5, 5},
        {"RLE4, more entries held than its depth indexes", 4, 40, 0, 40, 16},
    };
    for (const Case& c : cases) {
        const std::string runs = c.bits == 8 ? runBytes({3, 2, 0, 0, 1, 1, 0, 1})
                                             : runBytes({3, 0x21, 0, 0, 0, 3, 0x12, 0x10, 0, 1});
        const std::string file = runLengthFile(3, 2, c.bits, c.infoSize, c.coloursUsed, c.paletteEntries, runs);
        ASSERT_TRUE(BmpHeader::fits(file.substr(0, BmpHeader::headLength), file.size())) << c.what;
        const std::optional<std::string> out = BmpRunLength::uncompressed(file);
        ASSERT_TRUE(out) << c.what;
        const std::string_view bytes = *out;
        EXPECT_TRUE(BmpHeader::fits(bytes.substr(0, BmpHeader::headLength), bytes.size())) << c.what;
        EXPECT_EQ(littleEndian(bytes, 2, 4), bytes.size()) << c.what;
        EXPECT_EQ(littleEndian(bytes, 14, 4), 40u) << c.what;
        EXPECT_EQ(littleEndian(bytes, 18, 4), 3u) << c.what;
        EXPECT_EQ(littleEndian(bytes, 22, 4), 2u) << c.what;
        EXPECT_EQ(littleEndian(bytes, 28, 2), 8u) << c.what;
        EXPECT_EQ(littleEndian(bytes, 30, 4), 0u) << c.what;
        EXPECT_EQ(littleEndian(bytes, 46, 4), 256u) << c.what;
        const std::size_t pixelsAt = littleEndian(bytes, 10, 4);
        // 14 + 40 + 256 * 4 bytes come before the pixels. This has to hold before the rows are cut
        // out at pixelsAt below, as substr throws for a start past the end.
        ASSERT_EQ(pixelsAt, 54u + 1024u) << c.what;
        for (int i = 0; i < 256; ++i) {
            const std::string_view entry = bytes.substr(54 + 4 * static_cast<std::size_t>(i), 4);
            EXPECT_EQ(entry, i < c.paletteKept ? runBytes({i, 1, 2, 0}) : std::string(4, '\0')) << c.what << ", entry " << i;
        }
        // Bottom row 2 2 2 (RLE4: 2 1 2), top row 1 0 0 (RLE4: 1 2 1), each
        // padded to four bytes.
        const std::string expected = c.bits == 8 ? runBytes({2, 2, 2, 0, 1, 0, 0, 0}) : runBytes({2, 1, 2, 0, 1, 2, 1, 0});
        EXPECT_EQ(bytes.substr(pixelsAt), expected) << c.what;
    }

    // Three pixels pad to four bytes, so two rows need the 8 zero bytes. The file passes the
    // picture rule, which leaves the compression field at byte 30 as the reason for the empty
    // result.
    std::string plain = runLengthFile(3, 2, 8, 40, 0, 256, std::string(8, '\0'));
    plain[30] = 0; // uncompressed
    ASSERT_TRUE(BmpHeader::fits(plain.substr(0, BmpHeader::headLength), plain.size()));
    EXPECT_FALSE(BmpRunLength::uncompressed(plain));
}

// Random streams over small pictures, where every edge is near: each decodes
// to the picture's size, with indices the depth can hold. Under the sanitizer
// build a read or write outside stops the run.
TEST(BmpRunLength, RandomStreamsStayWithinThePicture)
{
    // A fixed seed and plain remainders give the same streams on each run and with each standard
    // library, so a failing round can be repeated.
    std::mt19937 random(20240611);
    // Escapes and small numbers are drawn often, so that moves, copies and
    // row ends meet the edges.
    const std::vector<int> favoured = {0, 0, 0, 1, 2, 3, 4, 5, 255};
    for (int round = 0; round < 3000; ++round) {
        const int width = 1 + static_cast<int>(random() % 9);
        const int height = 1 + static_cast<int>(random() % 5);
        const int bits = random() % 2 ? 8 : 4;
        std::string runs(random() % 64, '\0');
        for (char& byte : runs)
            byte = static_cast<char>(random() % 2 ? favoured[random() % favoured.size()] : random() % 256);
        const std::vector<std::uint8_t> indices = BmpRunLength::decode(runs, width, height, bits);
        ASSERT_EQ(indices.size(), static_cast<std::size_t>(width * height));
        if (bits == 4) {
            for (std::uint8_t index : indices)
                ASSERT_LT(index, 16);
        }
    }
}
