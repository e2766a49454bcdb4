#include "editor/GamePicture.h"

#include "editor/RegularFile.h"
#include "game/BmpHeader.h"
#include "game/BmpRunLength.h"

#include <QFile>

#include <string_view>

std::optional<std::string> GamePictureBytes(const QString& path)
{
    std::string why;
    std::optional<std::string> bytes
        = RegularFile::read(QFile::encodeName(path).toStdString(), std::size_t(BmpHeader::maxFileLength), why);
    if (!bytes)
        return std::nullopt;
    const std::string_view head = std::string_view(*bytes).substr(0, BmpHeader::headLength);
    if (!BmpHeader::fits(head, std::uint64_t(bytes->size())))
        return std::nullopt;
    // A run-length picture is shown as the game decodes it, not as Qt's own
    // reader would.
    if (std::optional<std::string> expanded = BmpRunLength::uncompressed(*bytes))
        return expanded;
    return bytes;
}
