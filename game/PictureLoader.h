#pragma once

#include <string>

struct BITMAP;

// Every picture the game shows comes through here. A picture is decoded only
// when its header passes the check in BmpHeader.
class PictureLoader {
public:
    // The picture at the path, or nullptr when the file cannot be read, is
    // not a BMP whose header fits the file, or the library refuses it.
    static BITMAP* load(const std::string& path);
};
