// Runs every script fixture: fixtures/<group>/<name>.tbs with the exact text
// it must give in <name>.expected beside it (the run's text, as
// PrintCapture.h forms it). A fixture whose source holds the line
// "' fixture: run after failed load" runs Main even after a failed load, as
// the game's script host does.
//
// Each fixture runs with its own folder as the working directory, since
// imports are opened relative to it.

#include "tamber/ScriptInterpreter.h"
#include "tests/tamber/PrintCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bounds every run so that a script that never ends fails its fixture
// instead of hanging the suite.
constexpr std::uint64_t fixtureStepBudget = 20'000'000;

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> findFixtures()
{
    std::vector<std::string> found;
    const fs::path root = TAMBER_FIXTURE_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".expected")
            continue;
        fs::path source = entry.path();
        source.replace_extension(".tbs");
        if (fs::exists(source))
            found.push_back(fs::relative(source, root).generic_string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string testName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.substr(0, info.param.size() - 4);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// Changes the working directory for one fixture and restores it afterwards.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& dir) : saved(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDirectory() { fs::current_path(saved); }

private:
    fs::path saved;
};

} // namespace

// Runs one fixture file and gives the text it produced.
std::string runFixture(const fs::path& source)
{
    const std::string text = readWhole(source);
    const bool runAfterFailedLoad = text.find("' fixture: run after failed load") != std::string::npos;

    WorkingDirectory cwd(source.parent_path());
    ScriptInterpreter interpreter;
    capturePrint(interpreter);
    interpreter.setStepBudget(fixtureStepBudget);
    return runMain(interpreter, interpreter.loadFile(source.filename().string()), runAfterFailedLoad);
}

class ScriptFixture : public testing::TestWithParam<std::string> {};

TEST_P(ScriptFixture, GivesExpectedText)
{
    const fs::path source = fs::path(TAMBER_FIXTURE_DIR) / GetParam();
    fs::path expectedPath = source;
    expectedPath.replace_extension(".expected");
    const std::string expected = readWhole(expectedPath);
    EXPECT_EQ(expected, runFixture(source)) << "fixture " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScriptFixture, testing::ValuesIn(findFixtures()), testName);
