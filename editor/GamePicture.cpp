#include "editor/GamePicture.h"

#include "game/BmpHeader.h"

#include <QByteArray>
#include <QFile>

#include <string_view>

bool GameLoadsPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 length = file.size();
    const QByteArray head = file.read(qint64(BmpHeader::headLength));
    if (length < 0 || file.error() != QFileDevice::NoError)
        return false;
    return BmpHeader::fits(std::string_view(head.constData(), std::size_t(head.size())), std::uint64_t(length));
}
