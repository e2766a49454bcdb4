#include "editor/GamePictureReader.h"

#include "game/BmpHeader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QScopeGuard>

namespace {

// Qt's limit, in whole MiB, that the largest picture the game loads needs at
// 4 bytes a pixel: 256.
constexpr int gameBoundMiB = int((BmpHeader::maxPixels * 4 + (1 << 20) - 1) >> 20);

} // namespace

QImage GamePictureReader::read(std::string_view bytes, QString& error)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // 0 is no limit at all.
    const int limit = QImageReader::allocationLimit();
    const bool raise = limit != 0 && limit < gameBoundMiB
                       && BmpHeader::fits(bytes.substr(0, BmpHeader::headLength), std::uint64_t(bytes.size()));
    if (raise)
        QImageReader::setAllocationLimit(gameBoundMiB);
    const auto restore = qScopeGuard([raise, limit] {
        if (raise)
            QImageReader::setAllocationLimit(limit);
    });
    QImage picture = reader.read();
    if (picture.isNull())
        error = reader.errorString();
    return picture;
}
