#include "editor/MapFile.h"

#include "editor/Blank.h"
#include "editor/NumberConversion.h"
#include "editor/RegularFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

void appendNumber(std::string& out, int value)
{
    if (value >= 0)
        out += ' ';
    out += std::to_string(value);
    out += ' ';
}

void endLine(std::string& out) { out += "\r\n"; }

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Splits map text into fields the way the editor has always read it: a number
// ends at a blank, a comma or the line end; a name takes the rest of its line
// up to a comma.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    // The next number field as text; nothing at the end of the text.
    std::optional<std::string_view> number()
    {
        while (!atEnd() && (isBlank(text_[pos_]) || isLineEnd(text_[pos_])))
            ++pos_;
        if (atEnd())
            return std::nullopt;
        const std::size_t start = pos_;
        while (!atEnd() && !isBlank(text_[pos_]) && !isLineEnd(text_[pos_]) && text_[pos_] != ',')
            ++pos_;
        const std::string_view field = text_.substr(start, pos_ - start);
        while (!atEnd() && isBlank(text_[pos_]))
            ++pos_;
        endField();
        return field;
    }

    // The next name field; nothing at the end of the text.
    std::optional<std::string_view> name()
    {
        while (!atEnd() && isBlank(text_[pos_]))
            ++pos_;
        if (atEnd())
            return std::nullopt;
        const std::size_t start = pos_;
        while (!atEnd() && !isLineEnd(text_[pos_]) && text_[pos_] != ',')
            ++pos_;
        const std::string_view field = text_.substr(start, pos_ - start);
        endField();
        return field;
    }

private:
    // Consumes one delimiter: a comma, or one line end (CRLF, LF or CR).
    void endField()
    {
        if (atEnd())
            return;
        if (text_[pos_] == ',') {
            ++pos_;
        } else if (text_[pos_] == '\r') {
            ++pos_;
            if (!atEnd() && text_[pos_] == '\n')
                ++pos_;
        } else if (text_[pos_] == '\n') {
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// A bad field is quoted by a short start only, with the bytes a message
// cannot show escaped: a file of megabytes without a blank is one field.
std::string quoteField(std::string_view field)
{
    constexpr std::size_t Shown = 40;
    std::string out = "\"";
    for (const unsigned char c : field.substr(0, Shown)) {
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(c));
            out += escaped;
        }
    }
    out += '"';
    if (field.size() > Shown)
        out += "...";
    return out;
}

// Reads number fields into 16-bit integers or bytes; on failure `what` tells
// which field and why.
class MapReader {
public:
    explicit MapReader(std::string_view text) : fields_(text) {}

    bool int16(std::int16_t& out, const std::string& field, std::string& what)
    {
        return number(out, RoundToInt16, "-32768 to 32767", field, what);
    }

    bool byte(std::uint8_t& out, const std::string& field, std::string& what)
    {
        return number(out, RoundToByte, "0 to 255", field, what);
    }

    bool tileCount(std::int16_t& out, std::string& what)
    {
        return number(out, roundToTileCount, "0 to " + std::to_string(MapInfo::SlotCount), "the tile count", what);
    }

    std::optional<std::string_view> name() { return fields_.name(); }

    // Set by the caller to the context of the next end-of-text message.
    std::string endMessage;

private:
    static std::optional<std::int16_t> roundToTileCount(double value)
    {
        const auto count = RoundToInt16(value);
        if (count && *count >= 0 && *count <= MapInfo::SlotCount)
            return count;
        return std::nullopt;
    }

    template <typename T>
    bool number(T& out, std::optional<T> (*round)(double), const std::string& range, const std::string& field,
                std::string& what)
    {
        const auto text = fields_.number();
        if (!text) {
            what = endMessage;
            return false;
        }
        const auto value = StrictNumber(*text);
        const auto result = value ? round(*value) : std::nullopt;
        if (!result) {
            what = field + " " + quoteField(*text) + " is not a number from " + range;
            return false;
        }
        out = *result;
        return true;
    }

    FieldReader fields_;
};

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Runs one step of a save and keeps the system's error of a failed one: Qt
// leaves the reason of some failed writes unsaid (a short write, a failed
// flush of its buffer).
template <typename Step>
bool attempt(int& error, Step step)
{
    errno = 0;
    if (step())
        return true;
    error = errno;
    return false;
}

} // namespace

bool MapFileCanCarryName(std::string_view name)
{
    return !name.empty() && name.find_first_of(" \t\n\v\f\r,") == std::string_view::npos;
}

std::string MapFileText(const MapInfo& map, const PictureNames& names)
{
    std::string out;
    appendNumber(out, 0);
    endLine(out);
    appendNumber(out, map.mapWidth);
    appendNumber(out, map.mapHeight);
    endLine(out);
    appendNumber(out, map.bgRed);
    appendNumber(out, map.bgGreen);
    appendNumber(out, map.bgBlue);
    endLine(out);
    appendNumber(out, map.tileCount);
    endLine(out);
    for (int i = 0; i < map.tileCount && i < MapInfo::SlotCount; ++i) {
        const MapTile& tile = map.tiles[i];
        const bool known = tile.tileIndex >= 0 && std::size_t(tile.tileIndex) < names.size();
        out += known ? names[tile.tileIndex] : tile.imageName;
        endLine(out);
        for (int value : {int(tile.layer), int(tile.objectType), int(tile.x), int(tile.y),
                          int(tile.srcX), int(tile.srcY), int(tile.width), int(tile.height)})
            appendNumber(out, value);
        endLine(out);
    }
    out += MapFileClosingLine;
    endLine(out);
    return out;
}

bool SaveMapFile(const MapInfo& map, const PictureNames& names, const std::string& path,
                 std::string& message)
{
    const QFileInfo target(QString::fromStdString(path));
    // A failure message ends with what became of the target, and only a file
    // that was there before can have been kept.
    const bool hadFile = target.isFile();
    const auto fail = [&](const std::string& reason) {
        message = "Cannot save the map file " + quoted(path) + ": " + reason + "."
            + (hadFile ? " The file is left as it was." : " Nothing was saved.");
        return false;
    };
    // Where there is no folder to save into, the system's reason ("No such
    // file or directory") names neither the folder nor the fault.
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return fail("the folder " + quoted(folder.filePath().toStdString()) + " does not exist");
    if (!folder.isDir())
        return fail(quoted(folder.filePath().toStdString()) + " is not a folder");
    // A FIFO or a device is neither written into nor replaced by a file, and
    // a folder is no file to replace.
    if (const auto what = RegularFile::notRegular(path))
        return fail(*what);

    const std::string text = MapFileText(map, names);
    QSaveFile file(QString::fromStdString(path));
    int error = 0;
    const qint64 size = qint64(text.size());
    // Every write is flushed and checked before the commit: a write that fails
    // only while commit() flushes the buffer would otherwise get the
    // half-written temporary file renamed over the old map.
    const bool saved = attempt(error, [&] { return file.open(QIODevice::WriteOnly); })
        && attempt(error, [&] { return file.write(text.data(), size) == size; })
        && attempt(error, [&] { return file.flush() && file.error() == QFileDevice::NoError; })
        && attempt(error, [&] { return file.commit(); });
    // The temporary file goes with `file`; an old map is untouched.
    if (!saved)
        return fail(error != 0 ? std::strerror(error) : file.errorString().toStdString());
    return true;
}

bool ReadMapText(std::string_view text, const PictureNames& names, MapInfo& map, std::string& what)
{
    // Some text editors start a file with a byte-order mark. The game's reader
    // refuses it as a number it cannot read; quoted as such here, the mark
    // would look like garbage the user never wrote.
    const struct {
        std::string_view bytes;
        const char* encoding;
    } marks[] = {{"\xEF\xBB\xBF", "UTF-8"}, {"\xFF\xFE", "UTF-16"}, {"\xFE\xFF", "UTF-16"}};
    for (const auto& mark : marks) {
        if (text.starts_with(mark.bytes)) {
            what = std::string("it starts with a ") + mark.encoding
                + " byte-order mark (some text editors write one), and the game refuses such a file too; save it as "
                  "plain text without the mark";
            return false;
        }
    }

    // The scratch copy keeps the slots past the file's records as they were.
    auto scratch = std::make_unique<MapInfo>(map);
    MapReader in(text);

    in.endMessage = "the file ends inside its header";
    std::int16_t reserved = 0;
    if (!in.int16(reserved, "the first number", what) || !in.int16(scratch->mapWidth, "the map width", what)
        || !in.int16(scratch->mapHeight, "the map height", what) || !in.int16(scratch->bgRed, "the red value", what)
        || !in.int16(scratch->bgGreen, "the green value", what) || !in.int16(scratch->bgBlue, "the blue value", what)
        || !in.tileCount(scratch->tileCount, what))
        return false;

    const std::string count = std::to_string(scratch->tileCount);
    for (int i = 0; i < scratch->tileCount; ++i) {
        const std::string record = "record " + std::to_string(i + 1);
        in.endMessage = "the file ends before " + record + " of " + count + " is complete";
        const auto name = in.name();
        if (!name) {
            what = in.endMessage;
            return false;
        }
        MapTile& tile = scratch->tiles[i];
        if (!in.byte(tile.layer, record + ": the layer", what)
            || !in.byte(tile.objectType, record + ": the object type", what)
            || !in.int16(tile.x, record + ": x", what) || !in.int16(tile.y, record + ": y", what)
            || !in.int16(tile.srcX, record + ": the source x", what)
            || !in.int16(tile.srcY, record + ": the source y", what)
            || !in.int16(tile.width, record + ": the width", what)
            || !in.int16(tile.height, record + ": the height", what))
            return false;
        tile.imageName = std::string(*name);
        tile.tileIndex = -1;
        for (std::size_t k = 0; k < names.size() && k <= 32767; ++k) {
            if (names[k] == tile.imageName) {
                tile.tileIndex = static_cast<std::int16_t>(k);
                break;
            }
        }
    }
    map = *scratch;
    return true;
}

bool OpenMapFile(MapInfo& map, const PictureNames& names, const std::string& path,
                 std::string& message)
{
    // The game's own bound for a map file: far beyond any level.
    constexpr std::size_t maxMapBytes = std::size_t{64} << 20;
    std::string what;
    const std::optional<std::string> bytes = RegularFile::read(path, maxMapBytes, what);
    if (!bytes) {
        message = "Cannot open the map file " + quoted(path) + ": " + what + ".";
        return false;
    }
    if (!ReadMapText(*bytes, names, map, what)) {
        message = "The map file " + quoted(path) + " cannot be read: " + what + ".";
        return false;
    }
    return true;
}
