// Gridsmith under a file-size limit of one block (`ulimit -f 1`, set by the
// test's command), started through its own start-up with the signal handling
// a plain shell leaves: a save past the limit must fail with the message and
// keep the window and the map, not end the program.
#include "editor/MessageBox.h"
#include "editor/ModEditor.h"
#include "editor/frmMap.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

class SaveUnderFileLimitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        QVERIFY2(limit.rlim_cur == 1024, "the test runs under `ulimit -f 1`");
        // Whatever started the test may have ignored the signal; a shell
        // started from a desktop has not.
        std::signal(SIGXFSZ, SIG_DFL);
    }

    void aSavePastTheLimitShowsTheMessageAndKeepsTheMap()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("image/object");
        QVERIFY(QDir().mkpath(folder));
        QImage picture(4, 4, QImage::Format_RGB32); // about a hundred bytes
        picture.fill(Qt::red);
        QVERIFY(picture.save(folder + "/crate.bmp", "BMP"));
        const QString path = dir.filePath("old.map");
        const QByteArray old(" 0 \r\n 1600  800 \r\n 0  0  0 \r\n 0 \r\nGridsmith for Brenmoor 1.0\r\n");
        QFile oldFile(path);
        QVERIFY(oldFile.open(QIODevice::WriteOnly));
        QCOMPARE(oldFile.write(old), qint64(old.size()));
        oldFile.close();

        QStringList messages;
        MessageBox::SetHook([&messages](const QString& text) { messages << text; });
        ModEditor editor;
        QString error;
        QVERIFY2(editor.Main(folder, error), qPrintable(error));
        frmMap& form = editor.window();
        MapTile tile;
        tile.width = 4;
        tile.height = 4;
        for (int i = 0; i < 40; ++i) { // about two kilobytes of map text
            tile.x = static_cast<std::int16_t>(i * 10);
            QVERIFY(form.map().AddTile(tile));
        }
        form.SetPathDialog([path] { return std::optional<QString>(path); });
        form.mnuSave->trigger();

        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(path) && messages[0].contains("File too large")
                     && messages[0].contains("The file is left as it was."),
                 qPrintable(messages[0]));
        QVERIFY(form.isVisible());
        QCOMPARE(form.map().tileCount, 40);
        QVERIFY(oldFile.open(QIODevice::ReadOnly));
        QCOMPARE(oldFile.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.map"});
        MessageBox::SetHook({});
    }
};

QTEST_MAIN(SaveUnderFileLimitTest)
#include "SaveUnderFileLimitTest.moc"
