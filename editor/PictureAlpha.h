#pragma once

#include <QImage>

#include <string_view>

// The picture as the game shows it, by BmpAlpha's rule: its transparent
// pixels fully transparent, all others fully opaque, whatever alpha Qt's own
// reader gave them.
class PictureAlpha {
public:
    // `decoded` is what Qt read from `bytes`.
    static QImage shown(const QImage& decoded, std::string_view bytes);
};
