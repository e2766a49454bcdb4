#include "game/PictureLoader.h"

#include "game/BmpHeader.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A BMP file built field by field, so that a case can bend one field of an
// otherwise well-formed picture.
struct BmpFile {
    std::int32_t width = 4;
    std::int32_t height = 3;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t infoSize = 40;
    std::int64_t offsetShift = 0;    // added to the true pixel data offset
    std::int64_t sizeFieldShift = 0; // added to the file size field
    std::int64_t cut = 0;            // bytes cut off the end of the file
    std::uint32_t imageSizeField = 0;
    std::uint32_t coloursUsed = 0;
    std::int64_t paletteEntries = -1;  // -1: one per value of the depth
    std::vector<std::uint32_t> masks;  // bit-field masks after the header
    std::optional<std::string> stream; // pixel data in place of the rows

    static void put(std::string& out, std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }

    std::string bytes() const
    {
        std::string info;
        put(info, infoSize, 4);
        if (infoSize == 12) {
            put(info, static_cast<std::uint16_t>(width), 2);
            put(info, static_cast<std::uint16_t>(height), 2);
            put(info, 1, 2);
            put(info, bits, 2);
        } else {
            put(info, static_cast<std::uint32_t>(width), 4);
            put(info, static_cast<std::uint32_t>(height), 4);
            put(info, 1, 2);
            put(info, bits, 2);
            put(info, compression, 4);
            put(info, imageSizeField, 4);
            info.append(8, '\0');
            put(info, coloursUsed, 4);
            info.append(4, '\0');
            info.resize(infoSize, '\0');
        }
        for (std::uint32_t mask : masks)
            put(info, mask, 4);
        // Entry i is blue i, green 0x40, red 0x80.
        std::string palette;
        const std::int64_t entries = paletteEntries >= 0 ? paletteEntries : (bits <= 8 ? 1 << bits : 0);
        const int entrySize = infoSize == 12 ? 3 : 4;
        for (std::int64_t i = 0; i < entries; ++i) {
            palette += {static_cast<char>(i & 0xFF), '\x40', '\x80'};
            if (entrySize == 4)
                palette.push_back('\0');
        }
        // Pictures up to a megabyte get all their pixels; huge claims get a
        // few rows.
        std::uint64_t rowBytes = (static_cast<std::uint64_t>(width > 0 ? width : 1) * bits + 31) / 32 * 4;
        std::uint64_t rows = 2;
        if (height > 0 && rowBytes * static_cast<std::uint64_t>(height) <= (1u << 20))
            rows = static_cast<std::uint64_t>(height);
        std::string pixels(rowBytes * rows, '\x7F');
        if (stream)
            pixels = *stream;
        else if (compression == 1 || compression == 2)
            pixels = std::string("\x00\x01", 2); // end of bitmap
        std::uint64_t offset = 14 + info.size() + palette.size();
        std::string out = "BM";
        put(out, 14 + info.size() + palette.size() + pixels.size() + sizeFieldShift, 4);
        put(out, 0, 4);
        put(out, offset + offsetShift, 4);
        out += info + palette + pixels;
        out.resize(out.size() - static_cast<std::size_t>(cut));
        return out;
    }
};

// A well-formed picture with one change made to it.
template <typename Change>
BmpFile with(Change change)
{
    BmpFile file;
    change(file);
    return file;
}

bool fits(const BmpFile& file)
{
    std::string bytes = file.bytes();
    return BmpHeader::fits(bytes, bytes.size());
}

class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / ("brenmoor-picture-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        std::string path = (root / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path root;
};

} // namespace

TEST(PictureLoaderHeader, AcceptsWellFormedPicturesAndRefusesLyingHeaders)
{
    struct Case {
        const char* what;
        BmpFile file;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"24-bit picture", BmpFile{}, true},
        {"8-bit picture with palette", with([](BmpFile& f) { f.bits = 8; }), true},
        {"1-bit picture", with([](BmpFile& f) { f.bits = 1; }), true},
        {"32-bit with bit fields",
         with([](BmpFile& f) { f.bits = 32; f.compression = 3; f.masks = {0xFF0000, 0xFF00, 0xFF}; }), true},
        {"run-length 8-bit", with([](BmpFile& f) { f.bits = 8; f.compression = 1; }), true},
        {"run-length 4-bit", with([](BmpFile& f) { f.bits = 4; f.compression = 2; }), true},
        {"run-length 8-bit, 124-byte header", with([](BmpFile& f) { f.bits = 8; f.compression = 1; f.infoSize = 124; }), true},
        {"run-length 8-bit, top-down", with([](BmpFile& f) { f.bits = 8; f.compression = 1; f.height = -3; }), false},
        {"run-length 4-bit form at 8 bits", with([](BmpFile& f) { f.bits = 8; f.compression = 2; }), false},
        {"run-length 8-bit form at 4 bits", with([](BmpFile& f) { f.bits = 4; f.compression = 1; }), false},
        {"run-length, largest area allowed",
         with([](BmpFile& f) { f.bits = 8; f.compression = 1; f.width = 8192; f.height = 8192; }), true},
        {"run-length, area past the bound",
         with([](BmpFile& f) { f.bits = 8; f.compression = 1; f.width = 16384; f.height = 16384; }), false},
        {"run-length, height of a hundred million",
         with([](BmpFile& f) { f.bits = 8; f.compression = 1; f.height = 100000000; }), false},
        {"run-length, offset past the end", with([](BmpFile& f) { f.bits = 8; f.compression = 1; f.offsetShift = 1000; }), false},
        {"OS/2 header", with([](BmpFile& f) { f.infoSize = 12; }), true},
        {"largest side allowed", with([](BmpFile& f) { f.width = 1; f.height = BmpHeader::maxSide; }), true},
        {"height of a hundred million", with([](BmpFile& f) { f.height = 100000000; }), false},
        {"width past the bound", with([](BmpFile& f) { f.width = BmpHeader::maxSide + 1; f.height = 1; }), false},
        {"area past the bound", with([](BmpFile& f) { f.width = 16384; f.height = 16384; f.bits = 8; }), false},
        {"negative height (top-down)", with([](BmpFile& f) { f.height = -3; }), false},
        {"negative width", with([](BmpFile& f) { f.width = -4; }), false},
        {"zero width", with([](BmpFile& f) { f.width = 0; }), false},
        {"OS/2 negative height", with([](BmpFile& f) { f.infoSize = 12; f.height = -3; }), false},
        {"depth 7", with([](BmpFile& f) { f.bits = 7; }), false},
        {"depth 0", with([](BmpFile& f) { f.bits = 0; }), false},
        {"run-length with 24 bits", with([](BmpFile& f) { f.compression = 1; }), false},
        {"unknown compression", with([](BmpFile& f) { f.compression = 4; }), false},
        {"file cut short of its size field", with([](BmpFile& f) { f.cut = 5; }), false},
        {"pixel rows missing, size field matching",
         with([](BmpFile& f) { f.cut = 5; f.sizeFieldShift = -5; }), false},
        {"pixel data offset past the end", with([](BmpFile& f) { f.offsetShift = 1000; }), false},
        {"pixel data offset inside the header", with([](BmpFile& f) { f.offsetShift = -20; }), false},
        {"108-byte header", with([](BmpFile& f) { f.infoSize = 108; }), true},
        {"124-byte header", with([](BmpFile& f) { f.infoSize = 124; }), true},
        {"64-byte header", with([](BmpFile& f) { f.infoSize = 64; }), false},
        {"header cut off", with([](BmpFile& f) { f.cut = 54 + 36 - 20; f.sizeFieldShift = -(54 + 36 - 20); }), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fits(c.file), c.accepted) << c.what;

    EXPECT_FALSE(BmpHeader::fits("", 0));
    EXPECT_FALSE(BmpHeader::fits("PK\x03\x04 not a picture at all, long enough to hold a header..", 60));
}

TEST(PictureLoaderHeader, EveryPictureOfTheGameFits)
{
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BRENMOOR_REPO_DATA)) {
        if (entry.path().extension() != ".bmp")
            continue;
        ++seen;
        BITMAP* picture = PictureLoader::load(entry.path().string());
        EXPECT_NE(picture, nullptr) << entry.path();
        if (picture)
            destroy_bitmap(picture);
    }
    EXPECT_GT(seen, 10);
}

TEST_F(PictureFolder, LoadsWhatFitsAndRefusesTheRestWithoutDecoding)
{
    BITMAP* small = PictureLoader::load(write("small.bmp", BmpFile{}.bytes()));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->w, 4);
    EXPECT_EQ(small->h, 3);
    destroy_bitmap(small);

    BmpFile huge;
    huge.height = 100000000;
    EXPECT_EQ(PictureLoader::load(write("huge.bmp", huge.bytes())), nullptr);
    EXPECT_EQ(PictureLoader::load((root / "missing.bmp").string()), nullptr);
    EXPECT_EQ(PictureLoader::load(root.string()), nullptr);
    // A BMP under another name is still read as a BMP, after the same check.
    BITMAP* renamed = PictureLoader::load(write("small.tga", BmpFile{}.bytes()));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->w, 4);
    destroy_bitmap(renamed);
}

namespace {

// A run-length picture: the header of an 8-bit (RLE8) or 4-bit (RLE4)
// picture and the given run stream in place of its rows.
BmpFile runLength(int width, int height, int bits, std::string stream)
{
    BmpFile file;
    file.width = width;
    file.height = height;
    file.bits = static_cast<std::uint16_t>(bits);
    file.compression = bits == 8 ? 1 : 2;
    file.stream = std::move(stream);
    return file;
}

// The run stream of a picture whose rows are given bottom row first, each a
// list of palette indices: a run for every stretch of one index, an end of
// line after each row and an end of picture, as a careful encoder writes it.
std::string encodeRuns(const std::vector<std::vector<int>>& rows, int bits)
{
    std::string out;
    for (const std::vector<int>& row : rows) {
        for (std::size_t at = 0; at < row.size();) {
            std::size_t length = 1;
            while (at + length < row.size() && row[at + length] == row[at] && length < 255)
                ++length;
            out.push_back(static_cast<char>(length));
            out.push_back(static_cast<char>(bits == 8 ? row[at] : row[at] * 0x11));
            at += length;
        }
        out += std::string("\x00\x00", 2);
    }
    return out + std::string("\x00\x01", 2);
}

std::string bytesOf(std::initializer_list<int> values)
{
    std::string out;
    for (int value : values)
        out.push_back(static_cast<char>(value));
    return out;
}

} // namespace

// Run-length pictures decode, each within the picture (the sanitizer build
// stops at a read or write outside it): the well-formed ones to their palette
// colours, the ones whose runs pass the picture's edges or stop early to
// their size, whatever lies outside dropped.
TEST_F(PictureFolder, DecodesRunLengthPicturesWithinThePicture)
{
    struct Case {
        const char* what;
        BmpFile file;
        std::vector<std::vector<int>> rows; // bottom row first; empty: size only
    };
    const std::vector<std::vector<int>> rows = {{4, 4, 8, 8}, {12, 12, 12, 12}, {0, 4, 8, 12}};
    const std::vector<Case> cases = {
        {"well-formed RLE8", runLength(4, 3, 8, encodeRuns(rows, 8)), rows},
        {"well-formed RLE4", runLength(4, 3, 4, encodeRuns(rows, 4)), rows},
        {"RLE8, 124-byte header", with([&rows](BmpFile& f) { f = runLength(4, 3, 8, encodeRuns(rows, 8)); f.infoSize = 124; }), rows},
        {"one long run in a 1x1 picture", runLength(1, 1, 8, bytesOf({255, 8, 0, 1})), {{8}}},
        {"long RLE4 run", runLength(1, 1, 4, bytesOf({255, 0x88, 0, 1})), {{8}}},
        {"absolute run past the row", runLength(2, 2, 8, bytesOf({0, 40}) + std::string(40, '\x04') + bytesOf({0, 1})), {{4, 4}, {0, 0}}},
        {"absolute RLE4 run past the row", runLength(2, 2, 4, bytesOf({0, 60}) + std::string(30, '\x4C') + bytesOf({0, 1})), {{4, 12}, {0, 0}}},
        {"move above the top", runLength(4, 3, 8, bytesOf({0, 2, 0, 200, 4, 9, 0, 1})), {}},
        {"move past the end of the row", runLength(4, 3, 8, bytesOf({0, 2, 250, 0, 4, 9, 0, 1})), {}},
        {"more ends of line than rows", runLength(4, 3, 8, bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 9, 0, 1})), {}},
        {"stream cut short inside a run", runLength(4, 3, 8, bytesOf({4, 8, 0, 3, 1})), {{8, 8, 8, 8}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"stream without an end", runLength(4, 3, 8, bytesOf({4, 9})), {}},
        {"empty stream", runLength(4, 3, 8, ""), {}},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.file.bytes();
        for (BITMAP* picture : {PictureLoader::decode(bytes), PictureLoader::load(write("runs.bmp", bytes))}) {
            ASSERT_NE(picture, nullptr) << c.what;
            EXPECT_EQ(picture->w, c.file.width) << c.what;
            EXPECT_EQ(picture->h, c.file.height) << c.what;
            if (!c.rows.empty()) {
                // The same indices in an uncompressed 8-bit picture with the
                // same palette: the library keeps 6 bits of each palette
                // colour, so the cases use indices 4 apart.
                BmpFile twin;
                twin.width = c.file.width;
                twin.height = c.file.height;
                twin.bits = 8;
                twin.stream.emplace();
                for (const std::vector<int>& row : c.rows) {
                    for (int index : row)
                        twin.stream->push_back(static_cast<char>(index));
                    twin.stream->append((4 - row.size() % 4) % 4, '\0');
                }
                BITMAP* expected = PictureLoader::decode(twin.bytes());
                ASSERT_NE(expected, nullptr) << c.what;
                for (int y = 0; y < picture->h; ++y)
                    for (int x = 0; x < picture->w; ++x)
                        EXPECT_EQ(getpixel(picture, x, y), getpixel(expected, x, y)) << c.what << " at " << x << "," << y;
                destroy_bitmap(expected);
            }
            destroy_bitmap(picture);
        }
    }
}

// A palette picture as ImageMagick writes it by default (RLE8 after the
// 124-byte header) shows the very pixels of the same picture written
// uncompressed.
TEST_F(PictureFolder, LoadsImageMagicksRunLengthPictureAsItsUncompressedTwin)
{
    const std::string plain = (root / "plain.bmp").string();
    const std::string packed = (root / "packed.bmp").string();
    const std::string make = "convert -seed 7 -size 40x30 plasma: -type Palette -colors 200 -compress None bmp3:'" +
                             plain + "' && convert '" + plain + "' -type Palette '" + packed + "'";
    if (std::system(("command -v convert >/dev/null && " + make + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    std::ifstream in(packed, std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(head.size(), 34u);
    ASSERT_EQ(head[30], 1) << "ImageMagick wrote no RLE8 picture";

    BITMAP* expected = PictureLoader::load(plain);
    BITMAP* got = PictureLoader::load(packed);
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->w, 40);
    ASSERT_EQ(got->h, 30);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            differing += getpixel(got, x, y) != getpixel(expected, x, y);
    EXPECT_EQ(differing, 0);
    destroy_bitmap(expected);
    destroy_bitmap(got);
}

// What else a header that passes can say to the library's decoder: palettes
// of every size, the older OS/2 layout and bit-field masks it may not know.
// Each decodes within the picture (no report under the sanitizer build) to
// the right size, or is refused whole.
TEST(PictureLoaderDecode, PalettesHeadersAndMasksStayWithinThePicture)
{
    struct Case {
        const char* what;
        BmpFile file;
        bool decoded;
    };
    const std::vector<Case> cases = {
        {"8-bit, 4096-entry palette", with([](BmpFile& f) { f.bits = 8; f.paletteEntries = 4096; }), true},
        {"8-bit, colour count past 256", with([](BmpFile& f) { f.bits = 8; f.coloursUsed = 0xFFFFFFFF; }), true},
        {"8-bit, two colours, indices past them",
         with([](BmpFile& f) { f.bits = 8; f.paletteEntries = 2; f.coloursUsed = 2; }), true},
        {"8-bit, no palette", with([](BmpFile& f) { f.bits = 8; f.paletteEntries = 0; }), true},
        {"4-bit, 300-entry palette", with([](BmpFile& f) { f.bits = 4; f.paletteEntries = 300; }), true},
        {"1-bit, 17 pixels wide", with([](BmpFile& f) { f.bits = 1; f.width = 17; }), true},
        {"OS/2 8-bit, 1000-entry palette",
         with([](BmpFile& f) { f.infoSize = 12; f.bits = 8; f.paletteEntries = 1000; }), true},
        {"OS/2 4-bit", with([](BmpFile& f) { f.infoSize = 12; f.bits = 4; f.width = 5; }), true},
        {"OS/2 1-bit", with([](BmpFile& f) { f.infoSize = 12; f.bits = 1; f.width = 33; }), true},
        {"OS/2 24-bit", with([](BmpFile& f) { f.infoSize = 12; }), true},
        {"16-bit plain", with([](BmpFile& f) { f.bits = 16; f.width = 3; }), true},
        {"16-bit with 5-6-5 masks",
         with([](BmpFile& f) { f.bits = 16; f.compression = 3; f.masks = {0xF800, 0x07E0, 0x001F}; }), true},
        {"16-bit claiming 8-8-8 masks",
         with([](BmpFile& f) { f.bits = 16; f.compression = 3; f.masks = {0xFF0000, 0xFF00, 0xFF}; }), false},
        {"32-bit claiming 5-5-5 masks",
         with([](BmpFile& f) { f.bits = 32; f.compression = 3; f.masks = {0x7C00, 0x03E0, 0x001F}; }), false},
        {"32-bit with masks the library does not know",
         with([](BmpFile& f) { f.bits = 32; f.compression = 3; f.masks = {0xFF, 0xFF00, 0xFF0000}; }), false},
        {"bit fields without masks", with([](BmpFile& f) { f.bits = 32; f.compression = 3; }), false},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.file.bytes();
        BITMAP* picture = PictureLoader::decode(bytes);
        EXPECT_EQ(picture != nullptr, c.decoded) << c.what;
        if (!picture)
            continue;
        EXPECT_EQ(picture->w, c.file.width) << c.what;
        EXPECT_EQ(picture->h, c.file.height) << c.what;
        destroy_bitmap(picture);
    }
}

// The pixels that come out are those of the bytes given, read bottom row
// first, with no file anywhere.
TEST(PictureLoaderDecode, DecodesTheBytesItIsGiven)
{
    BmpFile file;
    file.width = 2;
    file.height = 2;
    // Bottom row: red, green; top row: blue, white (blue, green, red order,
    // rows padded to four bytes).
    file.stream = bytesOf({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0});
    BITMAP* picture = PictureLoader::decode(file.bytes());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(getpixel(picture, 0, 1), makecol(255, 0, 0));
    EXPECT_EQ(getpixel(picture, 1, 1), makecol(0, 255, 0));
    EXPECT_EQ(getpixel(picture, 0, 0), makecol(0, 0, 255));
    EXPECT_EQ(getpixel(picture, 1, 0), makecol(255, 255, 255));
    destroy_bitmap(picture);
}

// The picture is read with one open of its path, and what is decoded is what
// that read got: no second open that a file swapped in meanwhile could
// answer. The kernel reports every open of the watched file.
TEST_F(PictureFolder, OpensThePathOnceAndRefusesWhatIsNoRegularFile)
{
    const std::string path = write("once.bmp", BmpFile{}.bytes());
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, path.c_str(), IN_OPEN), 0);
    BITMAP* picture = PictureLoader::load(path);
    ASSERT_NE(picture, nullptr);
    destroy_bitmap(picture);
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watcher, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            opens += (event->mask & IN_OPEN) != 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    EXPECT_EQ(opens, 1);

    // A FIFO nobody writes to would hold the loader in open for ever.
    const std::string fifo = (root / "fifo.bmp").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(PictureLoader::load(fifo), nullptr);
}
