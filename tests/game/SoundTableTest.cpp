/*
 * Exercises SoundTable and Sound without a sound driver, so results are read from printed
 * messages, returned pointers and the has-flags. registerSound() adds an entry and returns it,
 * while find() and play() look a key up, and play() prints a line when there is none. The loading
 * tests give Sound weapon samples, a MIDI piece, missing paths and a FIFO. Some checks compare the
 * whole captured text, so a capture has to start right before the calls it is meant for.
 */
#include "game/SoundTable.h"

#include "game/Sound.h"
#include "scripthost/Console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

const std::string soundFolder = std::string(BRENMOOR_REPO_DATA) + "/sound/weapons/";

} // namespace

TEST(SoundTableTest, HeadlessInitLeavesTheTableEmptyAndEveryPlayReportsTheKey)
{
    SoundTable table;
    EXPECT_FALSE(table.init());
    EXPECT_EQ(table.count(), 0);
    CaptureStdout();
    table.play("gun");
    table.play("grenade_explode");
    EXPECT_EQ(GetCapturedStdout(), "sound not found: gun\nsound not found: grenade_explode\n");
}

TEST(SoundTableTest, KeysAreComparedExactlyAndTheFirstEntryWins)
{
    SoundTable table;
    Sound* gun = table.registerSound("gun", soundFolder + "m4a1_unsil-1.wav");
    Sound* again = table.registerSound("gun", soundFolder + "p228-1.wav");
    // Registering a key again makes a second entry instead of returning or replacing the first.
    ASSERT_NE(gun, again);
    EXPECT_EQ(gun->getName(), "gun");
    EXPECT_TRUE(gun->hasSample());
    EXPECT_FALSE(gun->hasMidi());
    EXPECT_EQ(gun->getPan(), 128);
    EXPECT_EQ(gun->getFrequency(), 1000);
    // The pointer from the first call must still be good after another entry was added, as well as
    // being the one found.
    EXPECT_EQ(table.find("gun"), gun);
    EXPECT_EQ(table.find("Gun"), nullptr);
    // A key that is just the beginning of a registered one must not match.
    EXPECT_EQ(table.find("gu"), nullptr);

    CaptureStdout();
    table.play("Gun");
    table.play("gun"); // without a sound driver the library plays nothing, and must not crash
    EXPECT_EQ(GetCapturedStdout(), "sound not found: Gun\n");
}

TEST(SoundTableTest, AnEntryWhoseFileDidNotLoadStaysAndPlaysSilently)
{
    SoundTable table;
    CaptureStdout();
    Sound* first = table.registerSound("pistol_reload", "no/such/generic_reload.wav");
    Sound* second = table.registerSound("gun_reload", "no/such/generic_reload.wav");
    std::string boxes = GetCapturedStdout();
    EXPECT_EQ(table.count(), 2);
    EXPECT_FALSE(first->hasSample());
    EXPECT_FALSE(second->hasSample());
    // One load-failure box per entry, even for the shared file.
    const std::string box = "failed to load sample file no/such/generic_reload.wav.";
    size_t at = boxes.find(box);
    ASSERT_NE(at, std::string::npos) << boxes;
    // The search resumes behind the first match, so the same message cannot be counted twice.
    EXPECT_NE(boxes.find(box, at + box.size()), std::string::npos) << boxes;

    CaptureStdout();
    table.play("gun_reload");
    // The key is found, so there is no "sound not found" line even though the entry has nothing to
    // play.
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(SoundTableTest, EveryWeaponSoundFileLoadsAsASample)
{
    for (const char* file :
         {"m4a1_unsil-1.wav", "p228-1.wav", "he_bounce-1.wav", "explode3.wav", "generic_reload.wav"}) {
        Sound sound;
        EXPECT_TRUE(sound.load(soundFolder + file)) << file;
        EXPECT_TRUE(sound.hasSample()) << file;
    }
}

TEST(SoundTableTest, APathWithoutWavIsLoadedAsMidi)
{
    Sound sound;
    CaptureStdout();
    bool loaded = sound.load("no/such/theme.mid");
    EXPECT_NE(GetCapturedStdout().find("failed to load sample file no/such/theme.mid."), std::string::npos);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(sound.hasSample());
    EXPECT_FALSE(sound.hasMidi());
    // With neither sample nor MIDI loaded, the call just has to return.
    sound.play(255);
}

// Sound files are read once, without blocking, and decoded from memory: a
// MIDI piece as well as a sample, and a FIFO nobody writes to is refused at
// once with the load's own message.
TEST(SoundTableTest, LoadsFromOneReadAndRefusesWhatIsNoRegularFile)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brenmoor-sound-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Format 0, one track that only ends, 96 ticks to the beat.
    const std::string piece("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);
    // The temporary stream is closed at the end of this statement, so all 26 bytes, 14 of header
    // and 12 of track, are written before load() opens the file.
    std::ofstream((folder / "theme.mid").string(), std::ios::binary) << piece;
    Sound midi;
    EXPECT_TRUE(midi.load((folder / "theme.mid").string()));
    EXPECT_TRUE(midi.hasMidi());

    const std::string fifo = (folder / "pipe.wav").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Sound piped;
    CaptureStdout();
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // blocking open would hang the test on this line.
    EXPECT_FALSE(piped.load(fifo));
    EXPECT_NE(GetCapturedStdout().find("failed to load sample file " + fifo + "."), std::string::npos);
    EXPECT_FALSE(piped.hasSample());
    std::filesystem::remove_all(folder);
}

TEST(SoundTableTest, TheNotFoundLineIsNeverSplitByTheOtherThreadsLines)
{
    // The script thread writes its lines while the frame loop plays sounds.
    SoundTable table;
    CaptureStdout();
    // The capture has to be running before the thread starts, or its first lines would escape the
    // count.
    std::thread script([] {
        for (int i = 0; i < 10000; ++i)
            writeConsoleLine("Script line");
    });
    for (int i = 0; i < 10000; ++i)
        table.play("no such sound");
    // Joined before the capture is read, so that all the thread's lines are in it and a failing
    // ASSERT below cannot leave the function with the thread still running.
    script.join();
    std::istringstream lines(GetCapturedStdout());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        ASSERT_TRUE(line == "Script line" || line == "sound not found: no such sound") << line;
    // 10000 lines from each thread: a split line fails the comparison above, a lost one fails this
    // count.
    EXPECT_EQ(count, 20000);
}
