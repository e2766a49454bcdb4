#include "editor/PictureAlpha.h"

#include "game/BmpAlpha.h"

#include <optional>

QImage PictureAlpha::shown(const QImage& decoded, std::string_view bytes)
{
    std::optional<BmpAlpha> alpha = BmpAlpha::of(bytes);
    if (alpha && (alpha->width() != decoded.width() || alpha->height() != decoded.height()))
        alpha.reset();
    if (!alpha && !decoded.hasAlphaChannel())
        return decoded;
    // Without an alpha channel the game draws every pixel: so does the editor,
    // even where Qt reads one the game does not.
    QImage picture = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = alpha && alpha->transparent(x, y) ? qRgba(0, 0, 0, 0) : (line[x] | 0xFF000000u);
    }
    return picture;
}
