#pragma once

#include <string>
#include <string_view>

struct BITMAP;

// Every picture the game shows comes through here. A picture is decoded only
// when its header passes the check in BmpHeader, and what is decoded is the
// very bytes that were checked: the file is read once, into memory.
class PictureLoader {
public:
    // The picture at the path, or nullptr when the file cannot be read (or
    // is not a regular file), is not a BMP whose header fits the file, or the
    // library refuses it.
    static BITMAP* load(const std::string& path);
    // The picture held in these bytes, on the same terms.
    static BITMAP* decode(std::string_view bytes);
};
