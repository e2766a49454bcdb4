// The frame loop's locked update-and-draw pass over a 1000-object level with
// 20 bodies falling through it, drawn into an 800 x 600 memory buffer, the
// loading of a 1000-record map, and that of a 1001-record map of the demo
// level's own pictures. Runs headless: the library starts without a system
// driver, as in the unit tests.
#include "game/Game.h"
#include "game/MapFile.h"
#include "game/RealBody.h"

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int mapWidth = 3200;
constexpr int mapHeight = 600;
constexpr int bodyCount = 20;
// Frames a body falls before the level is set up again: from the top it
// reaches the floor within about 100 frames.
constexpr int framesPerDrop = 60;

void savePicture(const char* path, int width, int height, int red, int green, int blue)
{
    BITMAP* picture = create_bitmap(width, height);
    clear_to_color(picture, makecol(red, green, blue));
    save_bmp(path, picture, nullptr);
    destroy_bitmap(picture);
}

void writeRecord(std::ofstream& out, const std::string& name, int objectType, int x, int y, int width, int height,
                 int layer = 1)
{
    out << name << "\r\n " << layer << "  " << objectType << " " << (x < 0 ? "" : " ") << x << "  " << y << "  0  0  "
        << width << "  " << height << " \r\n";
}

// A level folder with the pictures and "bench.map": a 3200 x 600 level of
// 1000 records, a floor, platforms and crates that block, and decorations.
void writeLevel()
{
    fs::create_directories("image/object");
    savePicture("image/object/floor.bmp", 32, 32, 90, 70, 40);
    savePicture("image/object/platform.bmp", 64, 16, 120, 120, 120);
    savePicture("image/object/crate.bmp", 32, 32, 150, 100, 50);
    savePicture("image/object/plant.bmp", 24, 24, 40, 160, 40);
    savePicture("image/object/body.bmp", 16, 32, 200, 40, 40);

    std::mt19937 random(7);
    std::ofstream out("bench.map", std::ios::binary);
    out << " 0 \r\n " << mapWidth << "  " << mapHeight << " \r\n 60  90  140 \r\n 1000 \r\n";
    int records = 0;
    for (int x = 0; x < mapWidth; x += 32, ++records)
        writeRecord(out, "floor.bmp", 0, x, mapHeight - 32, 32, 32);
    for (int i = 0; i < 250; ++i, ++records)
        writeRecord(out, "platform.bmp", 0, random() % (mapWidth - 64), 150 + random() % 350, 64, 16);
    for (int i = 0; i < 250; ++i, ++records)
        writeRecord(out, "crate.bmp", 0, random() % (mapWidth - 32), mapHeight - 64, 32, 32);
    while (records < 1000) {
        writeRecord(out, "plant.bmp", 1, random() % (mapWidth - 24), random() % (mapHeight - 56), 24, 24);
        ++records;
    }
    out << "Gridsmith for Brenmoor 1.0\r\n";
}

constexpr int demoRecords = 1001;

// The folder "demo" with the demo level's pictures and "demo.map": the demo
// map's records over and over, 1001 of them, each shifted a step right.
void writeDemoLevel()
{
    MapFile demo;
    if (!demo.read(BRENMOOR_REPO_DATA "/maps/demo.map") || demo.getRecords().empty())
        std::abort();
    fs::create_directories("demo/image");
    fs::copy(BRENMOOR_REPO_DATA "/image/object", "demo/image/object");
    std::ofstream out("demo/demo.map", std::ios::binary);
    out << " 0 \r\n " << demo.getWidth() << "  " << demo.getHeight() << " \r\n " << demo.getRed() << "  "
        << demo.getGreen() << "  " << demo.getBlue() << " \r\n " << demoRecords << " \r\n";
    const std::vector<MapFile::Record>& records = demo.getRecords();
    for (int i = 0; i < demoRecords; ++i) {
        const MapFile::Record& r = records[i % records.size()];
        writeRecord(out, r.imageName, r.objectType, r.x + i / static_cast<int>(records.size()), r.y, r.width, r.height,
                    r.layer);
    }
    out << "Gridsmith for Brenmoor 1.0\r\n";
}

// Loads the level and drops the bodies from the top of the view.
void setUpLevel(Game& game)
{
    if (!game.loadMap("bench.map"))
        std::abort();
    for (int i = 0; i < bodyCount; ++i) {
        auto* body = new Brenmoor::RealBody;
        body->loadBitmap("image/object/body.bmp");
        body->setX(20 + i * 38);
        body->setY(10 + (i % 5) * 20);
        body->show();
        game.getObjectList().add(body);
    }
}

void BM_FramePass(benchmark::State& state)
{
    Game& game = *Game::getInstance();
    BITMAP* buffer = create_bitmap(800, 600);
    setUpLevel(game);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % framesPerDrop == 0) {
            state.PauseTiming();
            setUpLevel(game);
            state.ResumeTiming();
        }
        Game::FrameStats stats = game.updateAndDraw(buffer);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["objects"] = game.getObjectList().count();
    destroy_bitmap(buffer);
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMicrosecond);

void BM_LoadMap(benchmark::State& state)
{
    Game& game = *Game::getInstance();
    for (auto _ : state) {
        bool loaded = game.loadMap("bench.map");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["objects"] = game.getObjectList().count();
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

void BM_LoadDemoMap(benchmark::State& state)
{
    Game& game = *Game::getInstance();
    fs::current_path("demo");
    for (auto _ : state) {
        bool loaded = game.loadMap("demo.map");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["objects"] = game.getObjectList().count();
    fs::current_path("..");
}
BENCHMARK(BM_LoadDemoMap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    set_color_depth(32);
    new Game;
    Game::getInstance()->getCamera().setViewWidth(800);
    Game::getInstance()->getCamera().setViewHeight(600);

    fs::path previous = fs::current_path();
    fs::path folder = fs::temp_directory_path() / ("brenmoor-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    writeLevel();
    writeDemoLevel();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
