/*
 * Checks that DataFile::read returns a file's bytes when they fit the given bound and an empty
 * optional otherwise, with the fixture giving each test a scratch folder of its own.
 */
#include "game/DataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        root = std::filesystem::temp_directory_path() / ("brenmoor-data-file-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string path(const std::string& name) const { return (root / name).string(); }

    std::filesystem::path root;
};

} // namespace

TEST_F(DataFolder, ReadsRegularFilesWithinTheirBoundAndRefusesTheRest)
{
    // The explicit length keeps the text after the embedded zero byte: 3 + 1 + 5 makes 9. The
    // temporary stream closes at the end of the statement, so the bytes are written before the
    // read.
    std::ofstream(path("map.txt"), std::ios::binary) << std::string("1 2\0three", 9);
    EXPECT_EQ(DataFile::read(path("map.txt"), 9), std::string("1 2\0three", 9));
    EXPECT_EQ(DataFile::read(path("map.txt"), 8), std::nullopt);
    std::ofstream(path("empty.txt"));
    EXPECT_EQ(DataFile::read(path("empty.txt"), 0), std::string());
    EXPECT_EQ(DataFile::read(path("missing.txt"), 100), std::nullopt);
    EXPECT_EQ(DataFile::read(root.string(), 100), std::nullopt);
    // A FIFO with no writer: refused at once, never waited on.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(DataFile::read(path("fifo"), 100), std::nullopt);
    EXPECT_EQ(DataFile::read("/dev/zero", 100), std::nullopt);
    // A file that tells no length (or a wrong one) is read to its end.
    EXPECT_NE(DataFile::read("/proc/self/status", 1 << 20).value_or("").find("VmRSS"), std::string::npos);
    EXPECT_EQ(DataFile::read("/proc/self/status", 10), std::nullopt);
}
