#include "game/PictureLoader.h"

#include "game/BmpHeader.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
            info.append(16, '\0');
            info.resize(infoSize, '\0');
        }
        std::string palette;
        if (bits <= 8)
            palette.assign(std::size_t{4} << bits, '\x40');
        // Pictures up to a megabyte get all their pixels; huge claims get a
        // few rows.
        std::uint64_t rowBytes = (static_cast<std::uint64_t>(width > 0 ? width : 1) * bits + 31) / 32 * 4;
        std::uint64_t rows = 2;
        if (height > 0 && rowBytes * static_cast<std::uint64_t>(height) <= (1u << 20))
            rows = static_cast<std::uint64_t>(height);
        std::string pixels(rowBytes * rows, '\x7F');
        if (compression == 1 || compression == 2)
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
    auto with = [](auto change) {
        BmpFile file;
        change(file);
        return file;
    };
    const std::vector<Case> cases = {
        {"24-bit picture", BmpFile{}, true},
        {"8-bit picture with palette", with([](BmpFile& f) { f.bits = 8; }), true},
        {"1-bit picture", with([](BmpFile& f) { f.bits = 1; }), true},
        {"32-bit with bit fields", with([](BmpFile& f) { f.bits = 32; f.compression = 3; }), true},
        {"run-length 8-bit", with([](BmpFile& f) { f.bits = 8; f.compression = 1; }), false},
        {"run-length 4-bit", with([](BmpFile& f) { f.bits = 4; f.compression = 2; }), false},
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
        {"newer header layout", with([](BmpFile& f) { f.infoSize = 108; }), false},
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
