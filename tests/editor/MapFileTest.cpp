#include "editor/FileSizeSignal.h"
#include "editor/FolderListing.h"
#include "editor/MapFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const EmptyMap = " 0 \r\n 1600  800 \r\n 0  0  0 \r\n 0 \r\nGridsmith for Brenmoor 1.0\r\n";

MapTile tile(std::int16_t index, int layer, int type, int x, int y, int srcX, int srcY, int w, int h)
{
    MapTile t;
    t.tileIndex = index;
    t.layer = static_cast<std::uint8_t>(layer);
    t.objectType = static_cast<std::uint8_t>(type);
    t.x = static_cast<std::int16_t>(x);
    t.y = static_cast<std::int16_t>(y);
    t.srcX = static_cast<std::int16_t>(srcX);
    t.srcY = static_cast<std::int16_t>(srcY);
    t.width = static_cast<std::int16_t>(w);
    t.height = static_cast<std::int16_t>(h);
    return t;
}

std::unique_ptr<MapInfo> emptyMap()
{
    auto map = std::make_unique<MapInfo>();
    map->mapWidth = 1600;
    map->mapHeight = 800;
    return map;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

const PictureNames Names = {"ground.bmp", "crate.bmp", "bush.bmp"};

// Runs `step` in a child process and gives back the text it returns; nothing
// when the child has not ended within the deadline (it is then killed) or
// ended otherwise than by returning the text (by a thrown exception, say).
// The child may map at most 1 GiB more, so a read without end fails there
// instead of taking the machine's memory.
std::optional<std::string> inChild(const std::function<std::string()>& step)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == -1)
        return std::nullopt;
    if (child == 0) {
        close(pipeEnds[0]);
        unsigned long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlimit memory{};
        getrlimit(RLIMIT_AS, &memory);
        const rlim_t mapped = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
        memory.rlim_cur = std::min<rlim_t>(memory.rlim_max, mapped + (rlim_t{1} << 30));
        setrlimit(RLIMIT_AS, &memory);
        // Nothing may leave the child but through _exit: a test framework
        // that caught an exception here would run on in the child.
        try {
            const std::string text = step();
            const ssize_t written = write(pipeEnds[1], text.data(), text.size());
            _exit(written == ssize_t(text.size()) ? 0 : 1);
        } catch (...) {
            _exit(1);
        }
    }
    close(pipeEnds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// What stands at the path, links followed: 'f' a regular file, 'p' a FIFO,
// 'c' a device, 's' a socket, 'd' a folder, '-' nothing.
char kindAt(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return '-';
    return S_ISREG(info.st_mode) ? 'f' : S_ISFIFO(info.st_mode) ? 'p' : S_ISCHR(info.st_mode) ? 'c'
        : S_ISSOCK(info.st_mode) ? 's' : S_ISDIR(info.st_mode) ? 'd' : '?';
}

// Makes a listening socket at the path; the descriptor stays open.
bool makeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(fd, 1) == 0;
}

// Paths that name no regular file, made in `folder`: a FIFO nobody writes, a
// device (the null device, as a node of the folder's own where the system
// lets us make one, so that a save that went through could replace only
// that), links to them, a socket, a link to a folder.
struct OddPath {
    const char* name;
    char kind;
    const char* says;
};

const OddPath OddPaths[] = {
    {"fifo", 'p', "it is a FIFO, not a regular file"},
    {"link-to-fifo", 'p', "it is a FIFO, not a regular file"},
    {"null", 'c', "it is a device, not a regular file"},
    {"link-to-null", 'c', "it is a device, not a regular file"},
    {"socket", 's', "it is a socket, not a regular file"},
    {"link-to-folder", 'd', "it is a folder"},
};

void makeOddPaths(const QTemporaryDir& dir)
{
    const auto at = [&dir](const char* name) { return dir.filePath(name).toStdString(); };
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo", at("link-to-fifo").c_str()), 0);
    if (mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        ASSERT_EQ(symlink("/dev/null", at("null").c_str()), 0);
    }
    ASSERT_EQ(symlink("null", at("link-to-null").c_str()), 0);
    ASSERT_TRUE(makeSocket(at("socket")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(symlink("folder", at("link-to-folder").c_str()), 0);
}

class MapFileOnDisk : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

} // namespace

TEST(MapFileText, EmptyMapIsFiveLinesExactly)
{
    EXPECT_EQ(MapFileText(*emptyMap(), Names), EmptyMap);
}

TEST(MapFileText, NegativeNumbersFollowTheSpaceBeforeThem)
{
    auto map = emptyMap();
    map->bgRed = -1;
    map->bgGreen = 255;
    map->AddTile(tile(1, 1, 0, -5, 10, 0, 0, 64, 32));
    const std::string expected = " 0 \r\n 1600  800 \r\n-1  255  0 \r\n 1 \r\n"
                                 "crate.bmp\r\n 1  0 -5  10  0  0  64  32 \r\n"
                                 "Gridsmith for Brenmoor 1.0\r\n";
    EXPECT_EQ(MapFileText(*map, Names), expected);
}

TEST(MapFileText, WritesTheTableOrderLeftByADelete)
{
    auto map = emptyMap();
    for (std::int16_t i = 0; i < 3; ++i)
        map->AddTile(tile(i, 0, 0, i, 0, 0, 0, 1, 1));
    map->DeleteTile(0);
    const std::string text = MapFileText(*map, Names);
    EXPECT_LT(text.find("bush.bmp"), text.find("crate.bmp"));
    EXPECT_EQ(text.find("ground.bmp"), std::string::npos);
}

TEST_F(MapFileOnDisk, SaveWritesTheTextAndOpenReadsItBack)
{
    auto map = emptyMap();
    map->bgRed = 30;
    map->bgBlue = 200;
    map->AddTile(tile(2, 0, 1, 120, 528, 0, 0, 64, 32));
    map->AddTile(tile(0, 2, 2, -7, -32768, 3, 4, 32767, 0));
    std::string message;
    ASSERT_TRUE(SaveMapFile(*map, Names, path("a.map"), message)) << message;
    EXPECT_EQ(readFile(path("a.map")), MapFileText(*map, Names));

    auto opened = std::make_unique<MapInfo>();
    ASSERT_TRUE(OpenMapFile(*opened, Names, path("a.map"), message)) << message;
    EXPECT_EQ(opened->mapWidth, 1600);
    EXPECT_EQ(opened->mapHeight, 800);
    EXPECT_EQ(opened->bgRed, 30);
    EXPECT_EQ(opened->bgBlue, 200);
    ASSERT_EQ(opened->tileCount, 2);
    for (int i = 0; i < 2; ++i) {
        MapTile expected = map->tiles[i];
        expected.imageName = Names[std::size_t(expected.tileIndex)];
        EXPECT_EQ(opened->tiles[i], expected) << i;
    }
}

// A failed save says what became of the target, and only that: where there
// was no file, no file is "left as it was".
TEST_F(MapFileOnDisk, FailedSavesSayOnlyWhatIsTrue)
{
    writeFile(path("a-file"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("a-folder"));
    const struct {
        const char* target;
        std::string says;
    } cases[] = {
        {"missing/a.map", ": the folder \"" + path("missing") + "\" does not exist. Nothing was saved."},
        {"missing/deeper/a.map", ": the folder \"" + path("missing/deeper") + "\" does not exist. Nothing was saved."},
        {"a-file/a.map", ": \"" + path("a-file") + "\" is not a folder. Nothing was saved."},
        {"a-folder", ": it is a folder. Nothing was saved."},
    };
    for (const auto& c : cases) {
        std::string message;
        const std::string target = path(c.target);
        EXPECT_FALSE(SaveMapFile(*emptyMap(), Names, target, message)) << c.target;
        EXPECT_EQ(message, "Cannot save the map file \"" + target + "\"" + c.says);
    }
    EXPECT_EQ(readFile(path("a-file")), "x");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"a-file", "a-folder"}));
    EXPECT_TRUE(QDir(dir.filePath("a-folder")).isEmpty());
}

// A full disk, made without mounting: a child process saves under a file-size
// limit, with the signal handling that Gridsmith sets up at start (so that the
// write fails with EFBIG instead of ending the program). The small map fits
// the save's write buffer, so its failure shows only when the buffer is
// flushed; the large one fails in the middle of writing. An old file keeps
// its bytes; where there was none, none is left.
TEST_F(MapFileOnDisk, AFailedSaveLeavesTheOldFileByteForByte)
{
    auto small = emptyMap();
    small->AddTile(tile(0, 0, 0, 1, 2, 0, 0, 8, 8));
    auto large = emptyMap();
    while (large->AddTile(tile(1, 1, 1, 100, 200, 0, 0, 64, 32))) {
    }
    const struct {
        const char* name;
        const MapInfo* map;
        rlim_t limit;
        bool oldFile;
    } cases[] = {{"small", small.get(), 40, true}, {"large", large.get(), 4096, true}, {"new", small.get(), 40, false}};

    for (const auto& c : cases) {
        const std::string target = path(c.oldFile ? "old.map" : "new.map");
        const std::string old = MapFileText(*emptyMap(), Names);
        writeFile(path("old.map"), old);
        ASSERT_GT(MapFileText(*c.map, Names).size(), c.limit) << c.name;

        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(pipeEnds[0]);
            std::signal(SIGXFSZ, SIG_DFL); // as a plain shell leaves it
            IgnoreFileSizeSignal();
            const rlimit limit{c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string message;
            const bool saved = SaveMapFile(*c.map, Names, target, message);
            const ssize_t written = write(pipeEnds[1], message.data(), message.size());
            _exit(saved ? 1 : written < 0 ? 2 : 0);
        }
        close(pipeEnds[1]);
        std::string message;
        char buffer[256];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, std::size_t(n));
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << ": the save reported success";
        EXPECT_NE(message.find(target), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << c.name << ": " << message;
        const std::string tail = c.oldFile ? ". The file is left as it was." : ". Nothing was saved.";
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), tail.size())), tail) << message;
        EXPECT_EQ(readFile(path("old.map")), old) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.map"}) << c.name;
    }
}

TEST(ReadMapText, AcceptsExtraBlanksTabsAndBareLineEnds)
{
    const std::string text = "0\n   1600      800\n\t1 2   3\n1\n"
                             "  crate.bmp\n1\t0   -5    10 0 0 64 32\n";
    auto map = std::make_unique<MapInfo>();
    std::string what;
    ASSERT_TRUE(ReadMapText(text, Names, *map, what)) << what;
    EXPECT_EQ(map->mapWidth, 1600);
    EXPECT_EQ(map->bgBlue, 3);
    EXPECT_EQ(map->tiles[0], [] {
        MapTile t = tile(1, 1, 0, -5, 10, 0, 0, 64, 32);
        t.imageName = "crate.bmp";
        return t;
    }());
}

TEST(ReadMapText, NamesLoseTheirCarriageReturns)
{
    const std::string text = " 0 \n 100  100 \n 0  0  0 \n 2 \n"
                             "crate.bmp\r\n 0  0  1  2  0  0  8  8 \n"
                             "bush.bmp\r\r\n 0  0  3  4  0  0  8  8 \n";
    auto map = std::make_unique<MapInfo>();
    std::string what;
    ASSERT_TRUE(ReadMapText(text, Names, *map, what)) << what;
    EXPECT_EQ(map->tiles[0].imageName, "crate.bmp");
    EXPECT_EQ(map->tiles[0].tileIndex, 1);
    EXPECT_EQ(map->tiles[1].imageName, "bush.bmp");
    EXPECT_EQ(map->tiles[1].tileIndex, 2);
    EXPECT_EQ(map->tiles[1].x, 3);
}

TEST(ReadMapText, UnknownNamesAreKeptAndWrittenBackUnchanged)
{
    const std::string text = " 0 \r\n 100  100 \r\n 0  0  0 \r\n 2 \r\n"
                             "Ghost.BMP\r\n 0  0  1  2  0  0  8  8 \r\n"
                             "Crate.bmp\r\n 1  1  3  4  0  0  8  8 \r\n"
                             "Gridsmith for Brenmoor 1.0\r\n";
    auto map = std::make_unique<MapInfo>();
    map->tiles[0].tileIndex = 2; // what the slot held before must not leak in
    std::string what;
    ASSERT_TRUE(ReadMapText(text, Names, *map, what)) << what;
    EXPECT_EQ(map->tiles[0].tileIndex, -1);
    EXPECT_EQ(map->tiles[1].tileIndex, -1); // names compare with case
    EXPECT_EQ(MapFileText(*map, Names), text);
}

TEST(ReadMapText, FillsAllOneThousandAndOneSlots)
{
    std::string text = " 0 \r\n 100  100 \r\n 0  0  0 \r\n 1001 \r\n";
    for (int i = 0; i < 1001; ++i)
        text += "crate.bmp\r\n 0  0  " + std::to_string(i) + "  0  0  0  8  8 \r\n";
    auto map = std::make_unique<MapInfo>();
    std::string what;
    ASSERT_TRUE(ReadMapText(text, Names, *map, what)) << what;
    EXPECT_EQ(map->tileCount, 1001);
    EXPECT_EQ(map->tiles[1000].x, 1000);
    EXPECT_FALSE(map->AddTile(MapTile{}));
}

TEST_F(MapFileOnDisk, BadFilesLeaveTheMapAsItWasAndSayWhatIsWrong)
{
    const std::string header = " 0 \r\n 100  100 \r\n 0  0  0 \r\n";
    const std::string record = "crate.bmp\r\n 0  0  1  2  0  0  8  8 \r\n";
    struct Case {
        std::string text;
        std::string what;
    };
    const Case cases[] = {
        {"", "ends inside its header"},
        {" 0 \r\n 100 ", "ends inside its header"},
        {" 0 \r\n wide  100 \r\n", "the map width \"wide\""},
        {" 0 \r\n 100  100 \r\n 0  0  99999 \r\n 0 \r\n", "the blue value \"99999\" is not a number from -32768 to 32767"},
        {header + "-1 \r\n", "the tile count \"-1\" is not a number from 0 to 1001"},
        {header + " 1002 \r\n" + record, "the tile count \"1002\" is not a number from 0 to 1001"},
        {header + " 40000 \r\n" + record, "the tile count \"40000\" is not a number from 0 to 1001"},
        {header + " 2 \r\n" + record, "ends before record 2 of 2"},
        {header + " 2 \r\n" + record + "Gridsmith for Brenmoor 1.0\r\n", "ends before record 2 of 2"},
        {header + " 1 \r\ncrate.bmp\r\n 0  0  1 ", "ends before record 1 of 1"},
        {header + " 1 \r\ncrate.bmp\r\n 256  0  1  2  0  0  8  8 \r\n", "record 1: the layer \"256\" is not a number from 0 to 255"},
        {header + " 1 \r\ncrate.bmp\r\n 0 -1  1  2  0  0  8  8 \r\n", "record 1: the object type \"-1\""},
        {header + " 1 \r\ncrate.bmp\r\n 0  0  abc  2  0  0  8  8 \r\n", "record 1: x \"abc\""},
        {header + " 1 \r\ncrate.bmp\r\n 0  0  1  2  0  0  40000  8 \r\n", "record 1: the width \"40000\""},
        // Byte-order marks, as some text editors write them: the game's
        // reader refuses them too.
        {"\xEF\xBB\xBF" + header + " 0 \r\n", "it starts with a UTF-8 byte-order mark"},
        {"\xEF\xBB\xBF", "it starts with a UTF-8 byte-order mark"},
        {std::string("\xFF\xFE \0" "0\0", 6), "it starts with a UTF-16 byte-order mark"},
        {std::string("\xFE\xFF\0 \0" "0", 6), "it starts with a UTF-16 byte-order mark"},
    };
    auto map = emptyMap();
    map->bgGreen = 77;
    map->AddTile(tile(0, 1, 1, 5, 6, 0, 0, 10, 10));
    map->tiles[0].imageName = "ground.bmp";
    const std::string before = MapFileText(*map, Names);
    const MapTile slot1 = map->tiles[1];
    for (const Case& c : cases) {
        const std::string file = path("bad.map");
        writeFile(file, c.text);
        std::string message;
        EXPECT_FALSE(OpenMapFile(*map, Names, file, message)) << c.what;
        EXPECT_NE(message.find(file), std::string::npos) << message;
        EXPECT_NE(message.find(c.what), std::string::npos) << message;
        EXPECT_EQ(MapFileText(*map, Names), before) << c.what;
        EXPECT_EQ(map->tiles[1], slot1) << c.what;
    }

    // Files that cannot be opened at all.
    ASSERT_TRUE(QDir(dir.path()).mkdir("a-folder"));
    const struct {
        const char* file;
        const char* says;
    } unopenable[] = {{"no-such.map", ": No such file or directory."}, {"a-folder", ": it is a folder."}};
    for (const auto& c : unopenable) {
        std::string message;
        EXPECT_FALSE(OpenMapFile(*map, Names, path(c.file), message));
        EXPECT_EQ(message, "Cannot open the map file \"" + path(c.file) + "\"" + c.says);
        EXPECT_EQ(MapFileText(*map, Names), before);
    }
}

// A map is opened as the game opens its data files: a path that names no
// regular file is refused at once, with what it is, and so is a file past the
// game's bound for a map. Each open runs in a child process, so that one that
// blocks or reads without end fails the test instead of holding it.
TEST_F(MapFileOnDisk, OpenRefusesWhatIsNoRegularFileOrTooLarge)
{
    makeOddPaths(dir);
    const std::size_t bound = std::size_t{64} << 20;
    struct Case {
        std::string name;
        std::string says;
    };
    std::vector<Case> cases;
    const auto refused = [this](const char* name, const std::string& why) {
        return Case{name, "Cannot open the map file \"" + path(name) + "\": " + why + "."};
    };
    for (const OddPath& odd : OddPaths)
        cases.push_back(refused(odd.name, odd.says));
    // Sparse files: a byte past the bound is refused unread, the bound itself
    // is read (and is no map).
    cases.push_back(refused("past-bound.map", "it is larger than 64 MiB"));
    cases.push_back({"at-bound.map", "The map file \"" + path("at-bound.map") + "\" cannot be read: the first number"});
    writeFile(path("past-bound.map"), "");
    writeFile(path("at-bound.map"), "");
    std::filesystem::resize_file(path("past-bound.map"), bound + 1);
    std::filesystem::resize_file(path("at-bound.map"), bound);

    // /dev/zero, read without end before: refused as the device it is.
    ASSERT_EQ(symlink("/dev/zero", path("link-to-zero").c_str()), 0);
    cases.push_back(refused("link-to-zero", "it is a device, not a regular file"));

    for (const Case& c : cases) {
        const auto message = inChild([&] {
            auto map = emptyMap();
            std::string text;
            const bool opened = OpenMapFile(*map, Names, path(c.name.c_str()), text);
            const bool changed = MapFileText(*map, Names) != EmptyMap;
            return (opened ? "opened: " : "") + text + (changed ? " (map changed)" : "");
        });
        ASSERT_TRUE(message) << c.name << ": the open blocked, read without end or crashed";
        EXPECT_EQ(message->substr(0, c.says.size()), c.says) << c.name;
        EXPECT_EQ(message->find("(map changed)"), std::string::npos) << c.name;
    }
}

// Saving onto a path that names no regular file is refused before anything is
// written, and what is there stays what it was: the map is not written into a
// FIFO or a device, nor does a file replace them.
TEST_F(MapFileOnDisk, SaveRefusesAPathThatIsNoRegularFile)
{
    makeOddPaths(dir);
    for (const OddPath& odd : OddPaths) {
        const std::string target = path(odd.name);
        const auto message = inChild([&] {
            std::string text;
            return SaveMapFile(*emptyMap(), Names, target, text) ? "saved" : text;
        });
        ASSERT_TRUE(message) << odd.name << ": the save blocked or crashed";
        EXPECT_EQ(*message, "Cannot save the map file \"" + target + "\": " + odd.says + ". Nothing was saved.");
        EXPECT_EQ(kindAt(target), odd.kind) << odd.name;
    }
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
              qsizetype(std::size(OddPaths) + 1));
}

// A bad field is quoted by a short start only, with bytes that cannot be shown
// escaped: a file of megabytes without a blank must not become the message.
TEST(ReadMapText, QuotesOnlyTheStartOfABadField)
{
    const std::string long40 = std::string(40, 'a');
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {std::string(2'000'000, 'a'), "the first number \"" + long40 + "\"... is not"},
        {std::string(" 0 \r\n") + "\x01\x7f\xff" + "\t 100 \r\n", "the map width \"\\x01\\x7F\\xFF\" is not"},
        {" 0 \r\n 1" + std::string(40, '0') + " 100 \r\n", "the map width \"1" + std::string(39, '0') + "\"... is not"},
    };
    for (const auto& c : cases) {
        auto map = std::make_unique<MapInfo>();
        std::string what;
        EXPECT_FALSE(ReadMapText(c.text, Names, *map, what));
        EXPECT_NE(what.find(c.quoted), std::string::npos) << what.substr(0, 200);
        EXPECT_LT(what.size(), 200u);
    }
}

// The shared golden map is the link to the game's loader: the editor must read
// it, find every picture it names in the game's picture folder, and write it
// back byte for byte.
TEST(GoldenMap, ReadsAndWritesBackByteForByte)
{
    if (!QFileInfo::exists(BRENMOOR_GOLDEN_MAP))
        GTEST_SKIP() << "no golden map yet";
    PictureNames names;
    for (const QString& file : ListFolderFiles(BRENMOOR_OBJECT_PICTURES).split('|', Qt::SkipEmptyParts))
        names.push_back(QFileInfo(file).fileName().toStdString());

    auto map = std::make_unique<MapInfo>();
    std::string message;
    ASSERT_TRUE(OpenMapFile(*map, names, BRENMOOR_GOLDEN_MAP, message)) << message;
    ASSERT_GT(map->tileCount, 0);
    for (int i = 0; i < map->tileCount; ++i)
        EXPECT_GE(map->tiles[i].tileIndex, 0) << map->tiles[i].imageName << " is not in the picture folder";
    EXPECT_EQ(MapFileText(*map, names), readFile(BRENMOOR_GOLDEN_MAP));
}

TEST(FolderListing, ListsFilesDirectlyInTheFolderInNameOrder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    for (const char* name : {"b.bmp", "a.bmp", "sub/c.bmp"})
        writeFile(dir.filePath(name).toStdString(), "x");
    const QString base = QDir(dir.path()).absolutePath();
    EXPECT_EQ(ListFolderFiles(dir.path()), base + "/a.bmp|" + base + "/b.bmp|");
    EXPECT_EQ(ListFolderFiles(dir.filePath("sub/none")), QString());
}
