#include "game/Animation.h"
#include "game/MapFile.h"
#include "game/Object.h"
#include "game/Sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

// A name that retitles the terminal it is printed on.
const std::string retitle = "\x1B]0;owned\x07";
const std::string retitleShown = "\\x1B]0;owned\\x07";

} // namespace

// Names from maps, role descriptions and scripts reach the console (a
// refused map line, the text of a load-failure box when no box can be
// shown) with their control characters escaped: no raw byte of the name's
// escape sequence gets through.
TEST(OutsideTextLineTest, NamesInConsoleLinesHaveTheirControlCharactersEscaped)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brenmoor-outside-text-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto write = [&folder](const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::string badName = write("bad-name.map", "0 400 300 0 0 0 1\nimage/" + retitle + ".bmp 0 0 0 0 0 0 4 4\n");
    const std::string badHeader = write("bad" + retitle + ".map", "not a map");
    const std::string role = write("config.dat", "1 0 100 1 " + (folder / (retitle + ".bmp")).string() + " 0\n");

    struct Case {
        const char* what;
        std::function<void()> load;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"refused picture name in a map", [&] { MapFile().read(badName.c_str()); },
         "names the picture \"image/" + retitleShown + ".bmp\""},
        {"map path", [&] { MapFile().read(badHeader.c_str()); }, "bad" + retitleShown + ".map: the header"},
        {"picture path", [] { Brenmoor::Object().loadBitmap(("image/object/" + retitle + ".bmp").c_str()); },
         "Failed to load bitmap image/object/" + retitleShown + ".bmp"},
        {"role sheet path", [&] { Brenmoor::Animation().load(role.c_str()); }, retitleShown + ".bmp"},
        {"sound path", [] { Sound().load("sound/" + retitle + ".wav"); },
         "failed to load sample file sound/" + retitleShown + ".wav."},
    };
    for (const Case& c : cases) {
        CaptureStdout();
        c.load();
        const std::string output = GetCapturedStdout();
        EXPECT_NE(output.find(c.shown), std::string::npos) << c.what << ": " << output;
        EXPECT_EQ(output.find('\x1B'), std::string::npos) << c.what;
        EXPECT_EQ(output.find('\x07'), std::string::npos) << c.what;
    }
    std::filesystem::remove_all(folder);
}
