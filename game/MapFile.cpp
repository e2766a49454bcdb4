#include "game/MapFile.h"

#include "game/Camera.h"
#include "game/CollisionGrid.h"
#include "game/Object.h"
#include "game/ObjectList.h"
#include "game/DataFile.h"
#include "game/SafeText.h"
#include "scripthost/Console.h"

#include <set>
#include <sstream>

namespace {

// Far beyond any map a level needs (a record is a line of some 40 bytes).
constexpr std::size_t maxMapBytes = std::size_t{64} << 20;

// Names are file names inside the object folder; anything that could lead
// the picture path elsewhere is refused.
bool isPlainFileName(const std::string& name)
{
    return name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

void reportFailure(const char* path, const std::string& what)
{
    // Maps load on the script thread: the line goes out whole, never split by
    // the frame loop's lines. The path and a picture name in it are outside
    // text, shown with their control characters escaped.
    writeConsoleLine(SafeText::printable("Failed to load map " + std::string(path) + ": " + what));
}

} // namespace

bool MapFile::read(const char* path)
{
    // A map that cannot be read (or is no regular file) is one that cannot
    // be opened: the level stays as it was.
    std::optional<std::string> bytes = DataFile::read(path, maxMapBytes);
    if (!bytes)
        return false;
    std::istringstream in(std::move(*bytes));

    int reserved = 0;
    int newWidth = 0, newHeight = 0;
    int newRed = 0, newGreen = 0, newBlue = 0;
    int count = 0;
    if (!(in >> reserved >> newWidth >> newHeight >> newRed >> newGreen >> newBlue >> count)) {
        reportFailure(path, "the header cannot be read");
        return false;
    }
    if (count < 0) {
        reportFailure(path, "the record count " + std::to_string(count) + " is negative");
        return false;
    }

    // Grows with what is actually read, so a huge count in a short file
    // costs nothing before the file runs out.
    std::vector<Record> newRecords;
    for (int i = 0; i < count; ++i) {
        Record r;
        std::string which = "record " + std::to_string(i + 1) + " of " + std::to_string(count);
        if (!(in >> r.imageName >> r.layer >> r.objectType >> r.x >> r.y >> r.srcX >> r.srcY >> r.width >>
              r.height)) {
            reportFailure(path, which + " cannot be read");
            return false;
        }
        if (!isPlainFileName(r.imageName)) {
            reportFailure(path, which + " names the picture \"" + r.imageName + "\", which is not a file name");
            return false;
        }
        newRecords.push_back(std::move(r));
    }

    width = newWidth;
    height = newHeight;
    red = newRed;
    green = newGreen;
    blue = newBlue;
    records = std::move(newRecords);
    return true;
}

int MapFile::getWidth() const
{
    return width;
}

int MapFile::getHeight() const
{
    return height;
}

int MapFile::getRed() const
{
    return red;
}

int MapFile::getGreen() const
{
    return green;
}

int MapFile::getBlue() const
{
    return blue;
}

const std::vector<MapFile::Record>& MapFile::getRecords() const
{
    return records;
}

void MapFile::build(Camera& camera, CollisionGrid& grid, ObjectList& objects) const
{
    camera.setWorldSize(width, height);
    grid.init(width, height);
    camera.setBackgroundColor(red, green, blue);
    // A picture that failed is reported once per load, not once per record
    // that names it: each report may be a box to close while the world is
    // locked. Its later records make their objects without a picture, as the
    // first did.
    std::set<std::string> failed;
    for (const Record& r : records) {
        // The numbers keep the game's meaning, whatever the editor calls them.
        if (r.objectType != 0 && r.objectType != 1)
            continue;
        Brenmoor::Object* object = new Brenmoor::Object();
        object->setX(r.x);
        object->setY(r.y);
        object->setTag(r.layer);
        std::string picture = "image/object/" + r.imageName;
        if (!failed.count(picture) && !object->loadBitmap(picture.c_str()))
            failed.insert(picture);
        object->setBlocking(r.objectType == 0);
        object->show();
        objects.add(object);
    }
}
