#pragma once

#include <string>
#include <vector>

class Camera;
class CollisionGrid;
class ObjectList;

// A level's map file, read and checked as a whole before anything of the
// level changes. The file is whitespace-separated text: a reserved number,
// width and height, the background's red, green and blue, the record count N,
// then N records of a picture name and eight numbers.
class MapFile {
public:
    struct Record {
        std::string imageName;
        int layer = 0;
        int objectType = 0;
        int x = 0;
        int y = 0;
        int srcX = 0;
        int srcY = 0;
        int width = 0;
        int height = 0;
    };

    // Reads and checks the whole file. A file that cannot be opened gives
    // false quietly; a header or record that cannot be read, a negative N or
    // a picture name that is not a plain file name gives false and one
    // console line naming the file and the record. On false the earlier
    // contents are kept.
    bool read(const char* path);

    int getWidth() const;
    int getHeight() const;
    int getRed() const;
    int getGreen() const;
    int getBlue() const;
    const std::vector<Record>& getRecords() const;

    // Sizes the camera and the grid, sets the background colour and adds the
    // map's objects to the list in file order: objectType 0 blocking, 1 not
    // blocking, any other value nothing. Pictures come from "image/object/"
    // relative to the working directory; one that does not load is reported
    // once, and every record naming it makes an object of size zero. The
    // list must already be empty.
    void build(Camera& camera, CollisionGrid& grid, ObjectList& objects) const;

private:
    int width = 0;
    int height = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    std::vector<Record> records;
};
