#include "game/WavHeader.h"

#include "game/MemoryPackfile.h"
#include "game/Sound.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

void putLittle(std::string& out, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A chunk as the library's reader walks them: no pad byte after an odd body.
std::string chunk(const std::string& id, const std::string& body)
{
    std::string out = id;
    putLittle(out, body.size(), 4);
    return out + body;
}

std::string formatChunk(int tag, int channels, int bits, std::size_t extra = 0)
{
    std::string body;
    putLittle(body, static_cast<std::uint64_t>(tag), 2);
    putLittle(body, static_cast<std::uint64_t>(channels), 2);
    putLittle(body, 8000, 4);
    putLittle(body, static_cast<std::uint64_t>(8000 * channels * bits / 8), 4);
    putLittle(body, static_cast<std::uint64_t>(channels * bits / 8), 2);
    putLittle(body, static_cast<std::uint64_t>(bits), 2);
    body.append(extra, '\0');
    return chunk("fmt ", body);
}

std::string riff(const std::string& chunks)
{
    std::string out = "RIFF";
    putLittle(out, chunks.size() + 4, 4);
    return out + "WAVE" + chunks;
}

const std::string pcm8 = formatChunk(1, 1, 8);
const std::string fourBytes = chunk("data", "\x10\x20\x30\x40");

// The WAV of many empty "data" chunks: each makes the reader leak a sample.
std::string emptyDataChunks(int count)
{
    std::string chunks = pcm8;
    for (int i = 0; i < count; ++i)
        chunks += chunk("data", "");
    return riff(chunks);
}

} // namespace

// The rule passes exactly what the library reads soundly: what passes
// decodes to the samples of its one data chunk.
TEST(WavHeaderTest, PassesOnlyWhatTheReaderReadsSoundly)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool fits;
        unsigned long samples; // of a file that fits
    };
    std::string claimsMore = riff(pcm8 + fourBytes);
    claimsMore[claimsMore.size() - 8] = '\x05'; // the data chunk claims 5 bytes of 4
    const std::vector<Case> cases = {
        {"8-bit mono", riff(pcm8 + fourBytes), true, 4},
        {"16-bit stereo", riff(formatChunk(1, 2, 16) + chunk("data", std::string(8, '\1'))), true, 2},
        {"format of 18 bytes", riff(formatChunk(1, 1, 8, 2) + fourBytes), true, 4},
        {"other chunks before and after", riff(chunk("LIST", "info") + pcm8 + chunk("fact", "abcd") + fourBytes +
                                               chunk("LIST", "tail")), true, 4},
        {"odd data chunk and its pad byte", riff(pcm8 + chunk("data", "\x10\x20\x30")) + std::string(1, '\0'), true, 3},
        {"empty data chunk", riff(pcm8 + chunk("data", "")), true, 0},
        {"two data chunks", riff(pcm8 + fourBytes + chunk("data", "\x50\x60")), false, 0},
        {"thousand empty data chunks", emptyDataChunks(1000), false, 0},
        {"no data chunk", riff(pcm8), false, 0},
        {"no format", riff(fourBytes), false, 0},
        {"format after the data", riff(fourBytes + pcm8), false, 0},
        {"two formats", riff(pcm8 + pcm8 + fourBytes), false, 0},
        {"floating point", riff(formatChunk(3, 1, 32) + fourBytes), false, 0},
        {"extensible format", riff(formatChunk(0xFFFE, 1, 16, 24) + fourBytes), false, 0},
        {"three channels", riff(formatChunk(1, 3, 8) + chunk("data", std::string(6, '\1'))), false, 0},
        {"no channel", riff(formatChunk(1, 0, 8) + fourBytes), false, 0},
        {"24 bits", riff(formatChunk(1, 1, 24) + chunk("data", std::string(6, '\1'))), false, 0},
        {"format of 8 bytes", riff(chunk("fmt ", pcm8.substr(8, 8)) + fourBytes), false, 0},
        {"data claiming more than the file", claimsMore, false, 0},
        {"chunk claiming 4 GiB", riff(pcm8 + fourBytes + "LIST\xFF\xFF\xFF\xFF"), false, 0},
        {"odd chunk padded before the data (the reader skips no pad)",
         riff(pcm8 + chunk("LIST", "abc") + std::string(1, '\0') + fourBytes), false, 0},
        {"a cut chunk header after the data", riff(pcm8 + fourBytes) + "data\x01\x02\x03", false, 0},
        {"not RIFF", "RIFX" + riff(pcm8 + fourBytes).substr(4), false, 0},
        {"not WAVE", riff(pcm8 + fourBytes).replace(8, 4, "AVI "), false, 0},
        {"empty file", "", false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(WavHeader::fits(c.bytes), c.fits) << c.what;
        if (!c.fits)
            continue;
        MemoryPackfile memory(c.bytes);
        SAMPLE* sample = load_wav_pf(memory.get());
        ASSERT_NE(sample, nullptr) << c.what;
        EXPECT_EQ(sample->len, c.samples) << c.what;
        destroy_sample(sample);
    }
}

// A refused WAV is reported like any sound that does not load, and the entry
// stays silent.
TEST(WavHeaderTest, ASoundThatFailsTheRuleIsReportedAndNotDecoded)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brenmoor-wav-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "many-chunks.wav").string();
    std::ofstream(path, std::ios::binary) << emptyDataChunks(1000);
    Sound sound;
    CaptureStdout();
    EXPECT_FALSE(sound.load(path));
    EXPECT_NE(GetCapturedStdout().find("failed to load sample file " + path + "."), std::string::npos);
    EXPECT_FALSE(sound.hasSample());
    std::filesystem::remove_all(folder);
}
