// Gridsmith's side of the one transparency rule: its catalogue shows a
// picture's pixels whose alpha is below one half fully transparent and all
// others fully opaque, the same pixels the game leaves out and draws.
#include "editor/MessageBox.h"
#include "editor/ModEditor.h"
#include "editor/frmMap.h"

#include "tests/AlphaPictures.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The picture Gridsmith shows for the only picture in `folder`.
QImage shownPicture(const QString& folder)
{
    ModEditor editor;
    QString error;
    if (!editor.Main(folder, error))
        return {};
    return editor.window().imgShow->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class PictureAlphaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        MessageBox::SetHook([](const QString& text) { QFAIL(qPrintable(text)); });
    }

    void pixelsBelowHalfAlphaAreTransparent()
    {
        for (const AlphaPictures::Layout& layout : AlphaPictures::layouts) {
            QTemporaryDir folder;
            QFile file(folder.filePath("picture.bmp"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const std::string bytes = AlphaPictures::bytes(layout);
            QCOMPARE(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
            file.close();
            const QImage shown = shownPicture(folder.path());
            QVERIFY2(shown.size() == QSize(AlphaPictures::width, AlphaPictures::height), layout.name);
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const AlphaPictures::Pixel& p = AlphaPictures::pixels[std::size_t(y * shown.width() + x)];
                    const QRgb pixel = shown.pixel(x, y);
                    const QString where = QStringLiteral("%1: pixel %2,%3 alpha %4 shown as %5")
                                              .arg(layout.name)
                                              .arg(x)
                                              .arg(y)
                                              .arg(p.alpha)
                                              .arg(pixel, 8, 16, QLatin1Char('0'));
                    if (AlphaPictures::transparent(layout, p)) {
                        QVERIFY2(qAlpha(pixel) == 0, qPrintable(where));
                    } else {
                        QVERIFY2(qAlpha(pixel) == 255, qPrintable(where));
                        // Qt widens 5-bit channels by a shift (31 to 248), the game's
                        // library to the full range (31 to 255).
                        const int slack = layout.bits == 16 ? 7 : 0;
                        QVERIFY2(qAbs(qRed(pixel) - p.red) <= slack && qAbs(qGreen(pixel) - p.green) <= slack
                                     && qAbs(qBlue(pixel) - p.blue) <= slack,
                                 qPrintable(where));
                    }
                }
            }
        }
    }

    // ImageMagick's red ball on a transparent ground (made at run time where
    // the tool is installed): the transparent pixels are those whose alpha in
    // the file is below one half, the game's set.
    void imageMagickBallOnATransparentGround()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("ball.bmp");
        if (QProcess::execute("convert", {"-size", "64x64", "xc:none", "-fill", "red", "-draw",
                                          "circle 32,32 32,10", path})
            != 0)
            QSKIP("ImageMagick's convert is not installed");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), 138 + 64 * 64 * 4);
        const QImage shown = shownPicture(folder.path());
        QCOMPARE(shown.size(), QSize(64, 64));
        int transparentInFile = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // 32-bit rows after the 124-byte header, bottom row first.
                const int alpha = quint8(bytes[138 + ((63 - y) * 64 + x) * 4 + 3]);
                const QRgb pixel = shown.pixel(x, y);
                transparentInFile += alpha < 128;
                const QString where = QStringLiteral("pixel %1,%2 alpha %3").arg(x).arg(y).arg(alpha);
                if (alpha < 128)
                    QVERIFY2(qAlpha(pixel) == 0, qPrintable(where));
                else
                    QVERIFY2(pixel == qRgb(255, 0, 0), qPrintable(where));
            }
        }
        QVERIFY(transparentInFile > 64 * 64 / 2); // the ground is most of it
    }
};

QTEST_MAIN(PictureAlphaTest)
#include "PictureAlphaTest.moc"
