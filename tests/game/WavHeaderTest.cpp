#include "game/WavHeader.h"

#include "game/MemoryPackfile.h"
#include "game/Sound.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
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

// A chunk as written, without the pad byte that follows an odd body.
std::string chunk(const std::string& id, const std::string& body)
{
    std::string out = id;
    putLittle(out, body.size(), 4);
    return out + body;
}

// A chunk with the pad byte that keeps the next one at an even offset.
std::string padded(const std::string& id, const std::string& body)
{
    return chunk(id, body) + std::string(body.size() % 2, '\0');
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

// As a writer that cannot seek back (to a pipe) leaves it: the RIFF and data
// sizes unfilled, the samples up to the end.
std::string piped(const std::string& format, const std::string& samples, std::uint32_t dataSize = 0xFFFFFFFF)
{
    std::string out = "RIFF\xFF\xFF\xFF\xFFWAVE" + format + "data";
    putLittle(out, dataSize, 4);
    return out + samples;
}

const std::string pcm8 = formatChunk(1, 1, 8);
const std::string pcm16 = formatChunk(1, 1, 16);
const std::string stereo16 = formatChunk(1, 2, 16);
const std::string fourBytes = chunk("data", "\x10\x20\x30\x40");
const std::string threeBytes = chunk("data", "\x10\x20\x30");
// Tags as libsndfile and other tools write them after the samples.
const std::string tags = padded("LIST", "INFO" + padded("ISFT", "Brenmoor tools") + padded("ICMT", "a short click"));

// The WAV of many empty "data" chunks: each makes the reader leak a sample.
std::string emptyDataChunks(int count)
{
    std::string chunks = pcm8;
    for (int i = 0; i < count; ++i)
        chunks += chunk("data", "");
    return riff(chunks);
}

} // namespace

// The rule takes WAVs as the common writers make them and plays the frames
// a standard reader finds in them (for a WAV written to a pipe, the whole
// frames up to its end); the library's reader gets them in a form it reads
// right. What the reader would mishandle, or what no format describes, is
// refused.
TEST(WavHeaderTest, PlaysTheFramesAStandardReaderFinds)
{
    constexpr long refused = -1;
    struct Case {
        const char* what;
        std::string bytes;
        long frames; // or refused
    };
    std::string riffUnfilled = riff(pcm8 + fourBytes);
    riffUnfilled.replace(4, 4, "\xFF\xFF\xFF\xFF");
    const std::vector<Case> cases = {
        {"8-bit mono", riff(pcm8 + fourBytes), 4},
        {"16-bit stereo", riff(stereo16 + chunk("data", std::string(8, '\1'))), 2},
        {"16-bit mono of an odd size: whole frames", riff(pcm16 + padded("data", std::string(5, '\1'))), 2},
        {"format of 18 bytes", riff(formatChunk(1, 1, 8, 2) + fourBytes), 4},
        {"other chunks before and after", riff(chunk("LIST", "info") + pcm8 + chunk("fact", "abcd") + fourBytes +
                                               chunk("LIST", "tail")), 4},
        {"odd data chunk and its pad byte", riff(pcm8 + padded("data", "\x10\x20\x30")), 3},
        {"odd data chunk last, without a pad byte", riff(pcm8 + threeBytes), 3},
        {"empty data chunk", riff(pcm8 + chunk("data", "")), 0},
        {"tags after an odd data chunk and its pad byte", riff(pcm8 + padded("data", "\x10\x20\x30") + tags), 3},
        {"tags after an odd data chunk without a pad byte", riff(pcm8 + threeBytes + tags), 3},
        {"odd chunk and its pad byte before the data", riff(pcm8 + padded("LIST", "abc") + fourBytes), 4},
        {"odd chunk without its pad byte before the data", riff(pcm8 + chunk("LIST", "abc") + fourBytes), 4},
        {"odd format chunk and its pad byte", riff(formatChunk(1, 1, 8, 1) + std::string(1, '\0') + fourBytes), 4},
        {"two bytes after the last chunk", riff(pcm8 + fourBytes) + std::string(2, '\0'), 4},
        {"a cut chunk header after the data", riff(pcm8 + fourBytes) + "data\x01\x02\x03", 4},
        {"a chunk after the data claiming 4 GiB", riff(pcm8 + fourBytes + "LIST\xFF\xFF\xFF\xFF"), 4},
        {"written to a pipe", piped(pcm8, "\x10\x20\x30\x40\x50"), 5},
        {"written to a pipe, 16-bit stereo cut within a frame", piped(stereo16, std::string(10, '\1')), 2},
        {"data claiming more than the file", piped(pcm16, std::string(6, '\1'), 1000), 3},
        {"RIFF size unfilled", riffUnfilled, 4},
        // Refused: the reader would leak or misread these, or cannot play them.
        {"two data chunks", riff(pcm8 + fourBytes + chunk("data", "\x50\x60")), refused},
        {"thousand empty data chunks", emptyDataChunks(1000), refused},
        {"no data chunk", riff(pcm8), refused},
        {"no format", riff(fourBytes), refused},
        {"format after the data", riff(fourBytes + pcm8), refused},
        {"two formats", riff(pcm8 + pcm8 + fourBytes), refused},
        {"floating point", riff(formatChunk(3, 1, 32) + fourBytes), refused},
        {"extensible format", riff(formatChunk(0xFFFE, 1, 16, 24) + fourBytes), refused},
        {"three channels", riff(formatChunk(1, 3, 8) + chunk("data", std::string(6, '\1'))), refused},
        {"no channel", riff(formatChunk(1, 0, 8) + fourBytes), refused},
        {"24 bits", riff(formatChunk(1, 1, 24) + chunk("data", std::string(6, '\1'))), refused},
        {"format of 8 bytes", riff(chunk("fmt ", pcm8.substr(8, 8)) + fourBytes), refused},
        {"format claiming more than the file", riff(pcm8.substr(0, 4) + "\xFF\xFF\xFF\xFF" + pcm8.substr(8)),
         refused},
        {"a chunk before the data claiming 4 GiB", riff(pcm8 + "LIST\xFF\xFF\xFF\xFF" + fourBytes), refused},
        {"not RIFF", "RIFX" + riff(pcm8 + fourBytes).substr(4), refused},
        {"not WAVE", riff(pcm8 + fourBytes).replace(8, 4, "AVI "), refused},
        {"empty file", "", refused},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> wav = WavHeader::normalized(c.bytes);
        ASSERT_EQ(wav.has_value(), c.frames != refused) << c.what;
        if (!wav)
            continue;
        MemoryPackfile memory(*wav);
        SAMPLE* sample = load_wav_pf(memory.get());
        ASSERT_NE(sample, nullptr) << c.what;
        EXPECT_EQ(static_cast<long>(sample->len), c.frames) << c.what;
        EXPECT_EQ(sample->freq, 8000) << c.what;
        destroy_sample(sample);
    }
}

// The samples reach the library unchanged: 16-bit ones keep their values,
// and the channels and bits stay as the format says.
TEST(WavHeaderTest, TheSamplesReachTheLibraryUnchanged)
{
    std::string samples;
    for (const int value : {0, 1, -1, 32767, -32768, 1234})
        putLittle(samples, static_cast<std::uint16_t>(value), 2);
    for (const std::string& file : {riff(stereo16 + padded("LIST", "abc") + chunk("data", samples) + tags),
                                    piped(stereo16, samples + "\x07")}) {
        const std::optional<std::string> wav = WavHeader::normalized(file);
        ASSERT_TRUE(wav);
        MemoryPackfile memory(*wav);
        SAMPLE* sample = load_wav_pf(memory.get());
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->bits, 16);
        EXPECT_TRUE(sample->stereo);
        ASSERT_EQ(sample->len, 3UL);
        // The library keeps 16-bit samples unsigned.
        const auto* data = static_cast<const std::uint16_t*>(sample->data);
        const std::vector<int> read(data, data + 6);
        EXPECT_EQ(read, (std::vector<int>{0x8000, 0x8001, 0x7FFF, 0xFFFF, 0x0000, 0x84D2}));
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

// Sounds as the common tools write them load from their files; a WAV written
// to a pipe, which claims 4 GiB of samples, is still held to the bound on a
// sound file's size.
TEST(WavHeaderTest, SoundFilesAsToolsWriteThemLoadWithinTheSizeBound)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brenmoor-wav-tools-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::string bytes;
        std::uintmax_t size; // the file is cut or zero-filled to this size
        bool loads;
    };
    const std::string tagged = riff(pcm8 + padded("data", "\x10\x20\x30") + tags);
    const std::string pipe = piped(pcm8, std::string(100, '\x40'));
    const std::uintmax_t bound = std::uintmax_t{64} << 20;
    const std::vector<Case> cases = {
        {"tagged.wav", tagged, tagged.size(), true},
        {"pipe.wav", pipe, pipe.size(), true},
        {"pipe-past-the-bound.wav", pipe, bound + 1, false},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / c.name).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::filesystem::resize_file(path, c.size);
        Sound sound;
        CaptureStdout();
        EXPECT_EQ(sound.load(path), c.loads) << c.name;
        EXPECT_EQ(GetCapturedStdout().find("failed to load sample file " + path + ".") != std::string::npos, !c.loads)
            << c.name;
        EXPECT_EQ(sound.hasSample(), c.loads) << c.name;
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(folder);
}
