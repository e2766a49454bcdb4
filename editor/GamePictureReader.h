#pragma once

#include <QImage>
#include <QString>

#include <string_view>

// Qt's BMP reader for the pictures the game loads. Qt refuses to decode a
// picture past its allocation limit (128 MB by default in Qt 6.4), and it
// decodes a BMP at 32 bits a pixel whatever its depth: the largest picture
// the game loads (2^26 pixels, BmpHeader's bound) takes 256 MiB. For a
// picture the game's header check accepts, and for the length of its read
// alone, the limit is raised as far as that bound needs (never lowered, and
// never made unlimited); any other picture is read under Qt's limit as it
// stands. Only one thread may read pictures, since the limit is Qt's one for
// the whole program.
class GamePictureReader {
public:
    // The picture Qt decodes from the bytes of a BMP file, whatever its name
    // ends in; a null picture, with Qt's reason in `error`, when it cannot.
    static QImage read(std::string_view bytes, QString& error);
};
