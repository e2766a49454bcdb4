// Drives the real editor window on the offscreen platform: start-up, placing,
// moving and deleting tiles with the mouse on the map view, the status label,
// the map size, and New, Save and Open through the menu's own handlers.
#include "editor/MapView.h"
#include "editor/MessageBox.h"
#include "editor/ModEditor.h"
#include "editor/frmMap.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QProcess>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Should the editor still wait to open the FIFO after the deadline, opens it
// for writing once: the waiting open returns and reads the end of the file,
// so that the test fails instead of hanging.
class FifoRelease {
public:
    // The thread starts inside the initialiser list, so the deadline runs from construction. The
    // path is encoded with QFile::encodeName because the thread calls the plain POSIX open, not
    // Qt.
    explicit FifoRelease(const QString& fifo)
        : path(QFile::encodeName(fifo).toStdString()), thread([this] { run(); })
    {
    }
    // Setting the flag under the mutex keeps the wake-up from slipping between the thread's test
    // of it and its wait. The join then has to come before the members go, since the thread uses
    // them until it returns.
    ~FifoRelease()
    {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    // True once the deadline has passed, even if no opening for writing has succeeded yet. It is
    // read without the mutex, which is why the flag behind it is atomic.
    bool released() const { return fired; }

private:
    // Runs on the helper thread with the mutex held, except while it waits on the condition
    // variable. It ends in one of three ways: stopped before the deadline, stopped while retrying,
    // or after one successful opening of the FIFO.
    void run()
    {
        std::unique_lock lock(mutex);
        // With a predicate, wait_for returns the predicate's value: true means the destructor
        // asked for the end, false means that 30 seconds went by without it. A spurious wake-up
        // just resumes the wait.
        if (wake.wait_for(lock, std::chrono::seconds(30), [this] { return stop; }))
            return;
        fired = true;
        // Without a reader a non-blocking open for writing fails: try again
        // until the editor's open is there.
        while (!stop) {
            // O_NONBLOCK turns the missing reader into an immediate error instead of a second hang
            // here. O_CLOEXEC keeps the descriptor from passing to a program started meanwhile,
            // which would hold the writing end open.
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Closing the sole writer without writing a byte is what gives the blocked reader
                // its end of file.
                close(fd);
                return;
            }
            // This wait gives up the mutex between attempts, so the destructor can set the flag,
            // and it ends early when that happens.
            wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop; });
        }
    }

    std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<bool> fired = false;
    // Declared last on purpose: members are initialised in this order, so the path, the mutex, the
    // condition variable and both flags exist before run() first touches them.
    std::thread thread;
};

const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);

// A failed QVERIFY in a helper returns from the helper alone. The failure is recorded, but the
// calling test goes on to its next line.
void writePicture(const QString& path, int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY(picture.save(path, "BMP"));
}

// A red 2 by 2 picture with one of the later Windows headers (108 or 124
// bytes), as common tools write them: 24 bits a pixel, or 32 with 8-8-8
// bit-field masks inside the header.
void writeLaterHeaderBmp(const QString& path, quint32 infoSize, bool bitFields)
{
    QByteArray file;
    // Appends the low `size` bytes of the value, lowest first, as BMP fields are stored:
    // little(122, 4) gives 7a 00 00 00.
    auto little = [&file](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            file.append(char((value >> (8 * i)) & 0xff));
    };
    const int bits = bitFields ? 32 : 24;
    const quint32 rowBytes = 8; // two pixels, padded to whole 32-bit words
    // The pixels follow the 14-byte file header and the info header directly, so they start at 14
    // + 108 = 122 or 14 + 124 = 138.
    const quint32 offset = 14 + infoSize;
    file.append("BM");
    little(offset + 2 * rowBytes, 4);
    little(0, 4);
    little(offset, 4);
    little(infoSize, 4);
    little(2, 4); // width
    little(2, 4); // height
    little(1, 2);
    little(quint32(bits), 2);
    // The compression field: 3 says that the channel masks describe the pixels, 0 that they are
    // plain. It has to agree with the bit count written just before.
    little(bitFields ? 3 : 0, 4);
    little(2 * rowBytes, 4);
    little(2835, 4);
    little(2835, 4);
    little(0, 4);
    little(0, 4);
    for (quint32 mask : {0xff0000u, 0xff00u, 0xffu, 0u})
        little(mask, 4);
    // The first 40 bytes of the info header and the four masks end at offset 14 + 40 + 16 = 70,
    // where the later headers hold their colour space. These letters are the sRGB tag with its
    // lowest byte first.
    file.append("BGRs");
    // Zeros fill the rest of the longer header. 74 bytes are written so far, so this adds 48 for
    // the 108-byte form and 64 for the 124-byte one, and the pixels land exactly at `offset`.
    file.append(QByteArray(int(offset) - file.size(), '\0'));
    // Pixels are stored blue, green, red, so 00 00 ff is red. The lengths are passed explicitly
    // because the literals hold zero bytes, at which a plain C string would end.
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 2; ++x)
            file.append(bitFields ? QByteArray("\x00\x00\xff\x00", 4) : QByteArray("\x00\x00\xff", 3));
        // Two 24-bit pixels take 6 bytes, and a row must fill 8. At 32 bits the two pixels fill
        // the row already.
        if (!bitFields)
            file.append(QByteArray(2, '\0'));
    }
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(file), qint64(file.size()));
}

// A picture in the BMP's run-length form, 8 bits a pixel (RLE8) or 4 (RLE4),
// with the 40-byte header, the palette (4 bytes an entry) and the run stream.
void writeRunLengthBmp(const QString& path, int width, int height, int bits, const QByteArray& palette,
                       const QByteArray& runs)
{
    QByteArray file;
    auto little = [&file](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            file.append(char((value >> (8 * i)) & 0xff));
    };
    // The run stream starts after both headers and the palette: with two palette entries, at 14 +
    // 40 + 8 = 62. Unlike uncompressed rows, the stream has no fixed row length, so its size is
    // taken from `runs` as given.
    const quint32 offset = 14 + 40 + quint32(palette.size());
    file.append("BM");
    little(offset + quint32(runs.size()), 4);
    little(0, 4);
    little(offset, 4);
    little(40, 4);   // the Windows header
    little(quint32(width), 4);
    // A positive height means that rows are stored from the bottom up, so the first row in `runs`
    // is the picture's lowest.
    little(quint32(height), 4);
    little(1, 2);    // planes
    little(quint32(bits), 2);
    little(bits == 8 ? 1 : 2, 4); // run-length, 8 or 4 bits
    little(quint32(runs.size()), 4);
    little(2835, 4); // pixels a metre, both ways
    little(2835, 4);
    little(quint32(palette.size() / 4), 4); // colours used
    little(0, 4);
    file.append(palette);
    file.append(runs);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(file), qint64(file.size()));
}

} // namespace

// The tests share one folder of pictures, but init() and cleanup() give each test, and each data
// row, a fresh editor. A test acts through the widgets and then compares two results: the map's
// data, and the pixels of the view's image. Messages the editor would show are collected in
// `messages` and compared as well.
class FrmMapTest : public QObject {
    Q_OBJECT

private:
    // Removed from disk with its contents when the test object is destroyed, so map files written
    // by one test stay there for the later ones. Tests therefore use their own file names or
    // overwrite what they find.
    QTemporaryDir dir;
    QString folder;
    QStringList messages;
    // Owns the window that `form` points into, so `form` is valid only from init() to cleanup().
    std::unique_ptr<ModEditor> editor;
    frmMap* form = nullptr;

    // Reads the image the view has drawn, in view coordinates. A scrolled map position must have
    // the scroll taken off first.
    QColor pixel(int x, int y) const { return QColor(form->pic->image().pixel(x, y)); }
    QString mapPath(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Clicks the button instead of setting it, so the change reaches the form the way a user's
    // choice does.
    void choose(std::array<QRadioButton*, 3>& buttons, int index) { QTest::mouseClick(buttons[index], Qt::LeftButton); }

    // Sends no move, so whatever the view shows for a moving pointer still reflects the last
    // mouseMove.
    void click(Qt::MouseButton button, QPoint at)
    {
        QTest::mousePress(form->pic, button, {}, at);
        QTest::mouseRelease(form->pic, button, {}, at);
    }

    // Places the 33 by 20 picture (entry 1) centred on view (100, 100).
    void placeExampleTile()
    {
        // Choosing the entry fills the position and size boxes with the whole picture, 33 by 20
        // here, and the placed tile takes its size from them. The layer is left as it is, which is
        // 0 after start-up. The form stays in draw mode, so a caller that wants to move or delete
        // must choose another operation.
        form->tileList->setCurrentIndex(1);
        choose(form->operation, 1);
        QTest::mouseMove(form->pic, QPoint(100, 100));
        click(Qt::LeftButton, QPoint(100, 100));
    }

    // Places the catalogue's picture at `entry` in `layer`, centred on the view point.
    void placeTile(int entry, int layer, QPoint at)
    {
        // Choosing the entry that is already current changes nothing, so the boxes then keep the
        // values they have. After start-up that is right for entry 0, whose size is already in
        // them.
        form->tileList->setCurrentIndex(entry);
        choose(form->layerSwitch, layer);
        choose(form->operation, 1);
        click(Qt::LeftButton, at);
    }

    // What a drop-down or menu shows near the bottom-right corner of `widget`,
    // away from its texts and its highlighted first entry.
    static QColor shownNearCorner(QWidget* widget)
    {
        const QImage shot = widget->grab().toImage();
        return QColor(shot.pixel(shot.width() - 4, shot.height() - 4));
    }

private slots:
    // Runs once, before the first test. The catalogue lists the pictures by name, so the prefixes
    // a, b and c fix the entry numbers 0, 1 and 2 that the tests use.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        folder = dir.filePath("image/object");
        QVERIFY(QDir().mkpath(folder + "/sub"));
        writePicture(folder + "/a_wide.bmp", 64, 32, Red);
        writePicture(folder + "/b_tall.bmp", 33, 20, Green);
        writePicture(folder + "/c_small.bmp", 8, 8, Blue);
        // A picture in a subfolder must not be offered; the count of 3 in startUpState() checks
        // that.
        writePicture(folder + "/sub/d_hidden.bmp", 8, 8, Blue);
        // Without the hook a message would go to the user, and a test could not compare it. The
        // hook is set before the first editor exists, so start-up messages are caught too.
        MessageBox::SetHook([this](const QString& text) { messages << text; });
    }

    // Runs before each test and each data row. Messages are cleared ahead of Main(), so anything
    // said at start-up is still in the list when a test asks for an empty one.
    void init()
    {
        messages.clear();
        editor = std::make_unique<ModEditor>();
        QString error;
        QVERIFY2(editor->Main(folder, error), qPrintable(error));
        form = &editor->window();
        // Mouse events and drawn pixels need a window that is really shown, so a test does not
        // begin before that.
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void cleanup()
    {
        // Qt drops a move to where the pointer already is; park it where no
        // test moves, so that every test's first move arrives.
        QTest::mouseMove(form->pic, QPoint(799, 599));
        // The pointer is parked first because that needs the view, which goes with the editor
        // here.
        editor.reset();
        form = nullptr;
    }

    void startUpState()
    {
        QCOMPARE(form->windowTitle(), QString("Gridsmith"));
        QCOMPARE(form->tileList->count(), 3);
        QCOMPARE(form->tileList->itemText(0), QString("a_wide.bmp"));
        QCOMPARE(form->tileList->itemText(1), QString("b_tall.bmp"));
        QCOMPARE(form->tileList->itemText(2), QString("c_small.bmp"));
        QCOMPARE(form->tileList->currentIndex(), 0);
        QCOMPARE(form->imgShow->pixmap().size(), QSize(64, 32));
        QCOMPARE(form->txtPosX->text(), QString("0"));
        QCOMPARE(form->txtPosY->text(), QString("0"));
        QCOMPARE(form->txtW->text(), QString("64"));
        QCOMPARE(form->txtH->text(), QString("32"));
        QCOMPARE(form->objectList->count(), 3);
        QCOMPARE(form->objectList->currentText(), QString::fromUtf8("装饰"));
        QCOMPARE(form->txtMW->text(), QString("1600"));
        QCOMPARE(form->txtMH->text(), QString("800"));
        QCOMPARE(form->map().mapWidth, 1600);
        QCOMPARE(form->map().mapHeight, 800);
        QCOMPARE(form->map().tileCount, 0);
        // A scroll bar's maximum is the map's size less the view's: 1600 - 800 = 800 across and
        // 800 - 600 = 200 down.
        QCOMPARE(form->hs->maximum(), 800);
        QCOMPARE(form->vs->maximum(), 200);
        QCOMPARE(form->currentLayer, 0);
        QVERIFY(form->layerSwitch[0]->isChecked());
        QCOMPARE(form->currentOperation, 0);
        QVERIFY(form->operation[0]->isChecked());
        for (QCheckBox* box : form->layerShow)
            QVERIFY(box->isChecked());
        // -1 stands for no tile picked; real picks are indexes into the tile table, from 0.
        QCOMPARE(form->selectedTile, -1);
        QCOMPARE(form->lbInfo->text(), QString("Position Information "));
        QCOMPARE(pixel(400, 300), Black);
    }

    void controlsAreNamedPlacedAndCaptioned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        // Each geometry is relative to the named parent, not to the window. Captions are what the
        // control shows after start-up, so the size boxes hold the first picture's 64 and 32. The
        // name 选择素材 belongs to the frame titled 贴图位置和大小, while the frame titled 选择素材 is named
        // frame3.
        const struct {
            const char *name, *parent;
            QRect geometry;
            const char* caption;
        } rows[] = {
            {"pic", "form", {0, 0, 800, 600}, ""},
            {"vs", "form", {800, 0, 17, 600}, ""},
            {"hs", "form", {0, 600, 817, 17}, ""},
            {"info", "form", {8, 616, 809, 33}, ""},
            {"Frame5", "form", {824, 0, 161, 57}, "规格"},
            {"txtMW", "Frame5", {8, 24, 45, 18}, "1600"},
            {"txtMH", "Frame5", {56, 24, 45, 18}, "800"},
            {"cmdSetMapSize", "Frame5", {112, 24, 41, 25}, "Apply"},
            {"Frame1", "form", {824, 64, 161, 65}, "当前描绘层次"},
            {"layerSwitch0", "Frame1", {8, 24, 49, 25}, "背景"},
            {"layerSwitch1", "Frame1", {56, 24, 49, 25}, "物体"},
            {"layerSwitch2", "Frame1", {104, 24, 49, 25}, "特效"},
            {"Frame2", "form", {824, 136, 161, 65}, "显示层次"},
            {"layerShow0", "Frame2", {8, 24, 49, 25}, "背景"},
            {"layerShow1", "Frame2", {56, 24, 49, 25}, "物体"},
            {"layerShow2", "Frame2", {104, 24, 49, 25}, "特效"},
            {"Frame7", "form", {824, 208, 161, 57}, "对象类型"},
            {"objectList", "Frame7", {8, 24, 145, 20}, ""},
            {"frame3", "form", {824, 272, 161, 97}, "选择素材"},
            {"tileList", "frame3", {8, 24, 145, 20}, ""},
            {"imgShow", "frame3", {8, 48, 145, 41}, ""},
            {"Frame8", "form", {824, 376, 161, 65}, "当前操作"},
            {"operation0", "Frame8", {8, 24, 49, 25}, "移动"},
            {"operation1", "Frame8", {56, 24, 49, 25}, "绘制"},
            {"operation2", "Frame8", {104, 24, 49, 25}, "删除"},
            {"选择素材", "form", {824, 448, 161, 81}, "贴图位置和大小"},
            {"cmdAll", "选择素材", {8, 24, 49, 25}, "全部"},
            {"txtPosX", "选择素材", {64, 24, 41, 18}, "0"},
            {"txtPosY", "选择素材", {112, 24, 41, 18}, "0"},
            {"txtW", "选择素材", {64, 48, 41, 18}, "64"},
            {"txtH", "选择素材", {112, 48, 41, 18}, "32"},
            {"Frame4", "form", {824, 536, 161, 49}, "使用对齐"},
            {"chkAlign", "Frame4", {8, 16, 89, 25}, "打开"},
            {"txtAlignValue", "Frame4", {72, 24, 57, 18}, "32"},
            {"Frame6", "form", {824, 592, 161, 57}, "背景颜色"},
            {"txtR", "Frame6", {8, 24, 41, 18}, "0"},
            {"txtG", "Frame6", {56, 24, 41, 18}, "0"},
            {"txtB", "Frame6", {104, 24, 41, 18}, "0"},
        };
        // The control's name doubles as the row's tag, so a failure report says which control is
        // wrong. All text goes through fromUtf8 because names and captions hold Chinese
        // characters.
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromUtf8(row.name) << QString::fromUtf8(row.parent) << row.geometry
                                    << QString::fromUtf8(row.caption);
    }

    void controlsAreNamedPlacedAndCaptioned()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        auto* control = form->findChild<QWidget*>(name);
        // Stops the row on a missing or misnamed control; the next lines would otherwise use a
        // null pointer.
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), geometry);
        // Stays empty for controls that are neither group box, button nor line edit, such as the
        // drop-downs, whose rows expect an empty caption.
        QString shown;
        if (auto* box = qobject_cast<QGroupBox*>(control))
            shown = box->title();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            shown = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            shown = edit->text();
        QCOMPARE(shown, caption);
    }

    void theWindowAndItsControlsAreMidGrey()
    {
        const QColor grey(128, 128, 128);
        const QList<QWidget*> controls = {form->centralWidget(), form->Frame5,    form->cmdSetMapSize,
                                          form->txtMW,           form->layerShow[0], form->layerSwitch[0],
                                          form->objectList,      form->tileList,  form->imgShow,
                                          form->objectList->view()};
        // The background role says which palette entry a widget paints itself with, and it can
        // differ between kinds of widget. Asking for it checks the colour in use instead of one
        // fixed entry.
        for (QWidget* control : controls)
            QCOMPARE(control->palette().color(control->backgroundRole()), grey);
    }

    void dropDownsAndTheMenuOpenMidGrey()
    {
        const QColor grey(128, 128, 128);
        for (QComboBox* list : {form->objectList, form->tileList}) {
            list->showPopup();
            // An open list lives in a top-level window of its own, so both are checked: the
            // viewport with the entries, and the popup around it.
            QWidget* popup = list->view()->window();
            QVERIFY(QTest::qWaitForWindowExposed(popup));
            QCOMPARE(shownNearCorner(list->view()->viewport()), grey);
            QCOMPARE(shownNearCorner(popup), grey);
            list->hidePopup();
        }
        // popup() returns at once, whereas exec() would run the menu's own loop and block the test
        // until the menu closed.
        form->mnuMap->popup(form->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(form->mnuMap));
        QCOMPARE(shownNearCorner(form->mnuMap), grey);
        form->mnuMap->hide();
    }

    void menuAndObjectTypes()
    {
        QCOMPARE(form->mnuMap->title(), QString::fromUtf8("地图"));
        const auto actions = form->mnuMap->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->objectName(), QString("mnuNew"));
        QCOMPARE(actions[0]->text(), QString::fromUtf8("新建"));
        QCOMPARE(actions[1]->text(), QString::fromUtf8("保存"));
        QCOMPARE(actions[2]->text(), QString::fromUtf8("打开"));
        QCOMPARE(form->objectList->itemText(1), QString::fromUtf8("障碍物"));
        QCOMPARE(form->objectList->itemText(2), QString::fromUtf8("自由落体"));
    }

    void placeMoveAndDeleteWithTheMouse_data()
    {
        QTest::addColumn<int>("scrollX");
        QTest::addColumn<int>("scrollY");
        QTest::newRow("unscrolled") << 0 << 0;
        QTest::newRow("scrolled") << 300 << 100;
    }

    // The pointer's view positions are the same in both rows; the map
    // positions differ by the scroll.
    void placeMoveAndDeleteWithTheMouse()
    {
        QFETCH(int, scrollX);
        QFETCH(int, scrollY);
        // Gives scroll ranges of 2000 - 800 = 1200 and 1000 - 600 = 400, so both rows' scroll
        // values are within range.
        form->txtMW->setText("2000");
        form->txtMH->setText("1000");
        QTest::mouseClick(form->cmdSetMapSize, Qt::LeftButton);
        form->hs->setValue(scrollX);
        form->vs->setValue(scrollY);

        placeExampleTile();
        QCOMPARE(form->map().tileCount, 1);
        // The tile's corner is the pointer less half the size, plus the scroll: 100 - 16.5 = 83.5,
        // rounded to 84, and 100 - 10 = 90. In the scrolled row that makes 384 and 190 on the map.
        const MapTile& tile = form->map().tiles[0];
        QCOMPARE(int(tile.x), scrollX + 84); // R(83.5) rounds to even
        QCOMPARE(int(tile.y), scrollY + 90);
        QCOMPARE(tile.width, 33);
        QCOMPARE(tile.height, 20);
        QCOMPARE(tile.tileIndex, 1);
        QCOMPARE(tile.layer, 0);
        QCOMPARE(tile.objectType, 0);
        // The four pixels pin the tile's extent in the view: columns 84 to 84 + 33 - 1 = 116 and
        // rows 90 to 90 + 20 - 1 = 109, with background just outside on both sides.
        QCOMPARE(pixel(84, 90), Green);
        QCOMPARE(pixel(116, 109), Green);
        QCOMPARE(pixel(83, 90), Black);
        QCOMPARE(pixel(117, 109), Black);

        choose(form->operation, 0);
        // Press, move and release are sent one by one so that the picked index can be checked
        // while the button is down.
        QTest::mousePress(form->pic, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(form->selectedTile, 0);
        QTest::mouseMove(form->pic, QPoint(200, 150));
        QTest::mouseRelease(form->pic, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(form->selectedTile, -1);
        QCOMPARE(int(form->map().tiles[0].x), scrollX + 184); // R(183.5)
        QCOMPARE(int(form->map().tiles[0].y), scrollY + 140);
        QCOMPARE(pixel(184, 140), Green);
        // The old place must be background again: the tile now starts at column 184, so nothing
        // covers (100, 100).
        QCOMPARE(pixel(100, 100), Black);

        // Unscrolled, the view shows the tile at its map position.
        form->hs->setValue(0);
        form->vs->setValue(0);
        // In the scrolled row this reads (484, 240), still inside the 800 by 600 view.
        QCOMPARE(pixel(scrollX + 184, scrollY + 140), Green);
        // The scroll goes back so that the delete clicks below hit the same view positions in both
        // rows.
        form->hs->setValue(scrollX);
        form->vs->setValue(scrollY);

        choose(form->operation, 2);
        click(Qt::LeftButton, QPoint(10, 10)); // nothing there
        QCOMPARE(form->map().tileCount, 1);
        // Inside the moved tile, which covers columns 184 to 216 and rows 140 to 159 of the view.
        click(Qt::LeftButton, QPoint(190, 145));
        QCOMPARE(form->map().tileCount, 0);
        QCOMPARE(pixel(184, 140), Black);
        QVERIFY(messages.isEmpty());
    }

    void rightButtonPicksAndOnlyTheLeftOneDrops()
    {
        placeExampleTile();
        choose(form->operation, 0);
        // The right button's release keeps the tile picked, so it follows the pointer with no
        // button held: at 300 its corner is 300 - 16.5 = 283.5, rounded to 284.
        click(Qt::RightButton, QPoint(100, 100));
        QCOMPARE(form->selectedTile, 0);
        QTest::mouseMove(form->pic, QPoint(300, 300));
        QCOMPARE(form->map().tiles[0].x, 284);
        click(Qt::LeftButton, QPoint(300, 300));
        QCOMPARE(form->selectedTile, -1);
        // After the drop a further move must leave the tile alone, hence the same 284 below.
        QTest::mouseMove(form->pic, QPoint(400, 400));
        QCOMPARE(form->map().tiles[0].x, 284);
    }

    void aTileShowsItsPictureFromItsSourceRectangle()
    {
        // Quarters: red, blue on top; green, white below.
        QImage quarters(32, 8, QImage::Format_RGB32);
        quarters.fill(Red);
        QPainter painter(&quarters);
        painter.fillRect(16, 0, 16, 4, Blue);
        painter.fillRect(0, 4, 16, 4, Green);
        painter.fillRect(16, 4, 16, 4, Qt::white);
        // The painter has to let go of the image before it is handed to the form.
        painter.end();
        // AddPicture() appends, so the new entry is number 3, after the three from the folder. It
        // has to be chosen before the boxes are typed in, since choosing an entry overwrites them.
        form->AddPicture("quarters.bmp", quarters);
        form->tileList->setCurrentIndex(3);
        form->txtPosX->setText("16");
        form->txtPosY->setText("4");
        form->txtW->setText("10");
        form->txtH->setText("10");
        choose(form->operation, 1);
        // The typed size of 10 by 10 does the centring: 105 - 5 = 100 both ways.
        click(Qt::LeftButton, QPoint(105, 105)); // the tile's corner at (100, 100)
        QCOMPARE(form->map().tiles[0].srcX, 16);
        QCOMPARE(form->map().tiles[0].srcY, 4);
        // The source corner (16, 4) starts the white quarter. What is drawn runs from there to the
        // picture's edges, not to the typed size: 32 - 16 = 16 columns and 8 - 4 = 4 rows, so the
        // last white pixel is (115, 103).
        QCOMPARE(pixel(100, 100), QColor(Qt::white));
        QCOMPARE(pixel(115, 103), QColor(Qt::white)); // up to the picture's right edge
        QCOMPARE(pixel(116, 100), Black);
        QCOMPARE(pixel(100, 104), Black); // and its bottom edge
        QCOMPARE(pixel(99, 100), Black);
    }

    void layersAreDrawnBackgroundThenObjectsThenEffects()
    {
        // The tiles enter the table in the reverse of the drawing order, so a view that drew them
        // in table order would end with green on top. All three cover (200, 200), the smallest,
        // blue, from 196 to 203.
        placeTile(0, 2, QPoint(200, 200)); // red, effects, first in the table
        placeTile(2, 1, QPoint(200, 200)); // blue, objects
        placeTile(1, 0, QPoint(200, 200)); // green, background, last
        QCOMPARE(form->map().tileCount, 3);
        QCOMPARE(pixel(200, 200), Red);
        // Hiding layers from the top down uncovers the next one each time. Showing layer 2 again
        // while layer 1 stays hidden proves that the boxes act independently.
        form->layerShow[2]->setChecked(false);
        QCOMPARE(pixel(200, 200), Blue);
        form->layerShow[1]->setChecked(false);
        QCOMPARE(pixel(200, 200), Green);
        form->layerShow[2]->setChecked(true);
        QCOMPARE(pixel(200, 200), Red);
    }

    void statusLabelShowsViewAndMapPositions()
    {
        // The map position is the view position plus the scroll: 10 + 100 = 110 across, and 20
        // unchanged down.
        form->hs->setValue(100);
        QCOMPARE(form->scrollX, 100);
        QTest::mouseMove(form->pic, QPoint(10, 20));
        QCOMPARE(form->lbInfo->text(), QString("MouseX: 10 MouseY: 20 MapX: 110 MapY: 20"));
    }

    void hiddenLayersAreNotDrawnButStillPicked()
    {
        placeExampleTile();
        form->layerShow[0]->setChecked(false);
        QCOMPARE(pixel(90, 95), Black);
        // Hiding a layer affects drawing alone: the delete click finds the tile, which covers
        // columns 84 to 116 and rows 90 to 109, although nothing is seen there.
        choose(form->operation, 2);
        click(Qt::LeftButton, QPoint(90, 95));
        QCOMPARE(form->map().tileCount, 0);
    }

    void drawModeWithABadSizeSkipsThePreview()
    {
        choose(form->operation, 1);
        form->txtW->setText("abc");
        QTest::mouseMove(form->pic, QPoint(150, 150));
        QCOMPARE(pixel(150, 150), Black);
        // The label follows the pointer even when the size is unusable, so the bad box must not
        // cut the move's handling short.
        QCOMPARE(form->lbInfo->text(), QString("MouseX: 150 MouseY: 150 MapX: 150 MapY: 150"));
        form->txtW->setText("64");
        // One pixel further on, because a move to where the pointer already is would be dropped
        // and the preview would not be drawn.
        QTest::mouseMove(form->pic, QPoint(151, 151));
        QCOMPARE(pixel(151, 151), Red);
    }

    void tilesOfNoSizeAreRefused()
    {
        choose(form->operation, 1);
        for (QLineEdit* box : {form->txtW, form->txtH}) {
            for (const char* size : {"abc", "0", "-50", ""}) {
                messages.clear();
                // Fills the boxes with the whole picture again, so just one of the two is bad in
                // each round and the single message can only come from that one.
                form->cmdAll->click();
                box->setText(size);
                click(Qt::LeftButton, QPoint(100, 100));
                QCOMPARE(form->map().tileCount, 0);
                QCOMPARE(messages.size(), 1);
            }
        }
        form->cmdAll->click();
        click(Qt::LeftButton, QPoint(100, 100));
        QCOMPARE(form->map().tileCount, 1);
    }

    void tilesOutsideTheRangeAreRefused()
    {
        choose(form->operation, 1);
        // 40000 is more than 32767, the largest signed 16-bit number. The size boxes keep valid
        // values, so the refusal comes from the position alone.
        form->txtPosX->setText("40000");
        click(Qt::LeftButton, QPoint(100, 100));
        QCOMPARE(form->map().tileCount, 0);
        QCOMPARE(messages.size(), 1);
    }

    void noChosenPictureDoesNothing()
    {
        choose(form->operation, 1);
        form->tileList->setCurrentIndex(-1);
        form->txtW->setText("5");
        // With no entry chosen there is no picture to take a size from, so the 5 must survive the
        // click.
        form->cmdAll->click();
        QCOMPARE(form->txtW->text(), QString("5"));
        click(Qt::LeftButton, QPoint(100, 100));
        QCOMPARE(form->map().tileCount, 0);
        // Unlike a bad size, a missing choice is passed over in silence.
        QVERIFY(messages.isEmpty());
    }

    void theThousandAndFirstTileShowsTheMessage()
    {
        // The table is filled directly with default tiles, which is quicker than a thousand
        // clicks; the one click below then meets a full table.
        MapTile filler;
        while (form->map().tileCount < 1000)
            form->map().AddTile(filler);
        choose(form->operation, 1);
        click(Qt::LeftButton, QPoint(100, 100));
        QCOMPARE(form->map().tileCount, 1000);
        QCOMPARE(messages, QStringList{"tile count too many!"});
    }

    void setMapSizeSetsTheScrollMaxima()
    {
        // The text boxes do nothing by themselves; the size takes effect with the Apply button.
        form->txtMW->setText("2000");
        form->txtMH->setText("1000");
        QTest::mouseClick(form->cmdSetMapSize, Qt::LeftButton);
        QCOMPARE(form->map().mapWidth, 2000);
        QCOMPARE(form->hs->maximum(), 1200);
        QCOMPARE(form->vs->maximum(), 400);
        QCOMPARE(form->hs->pageStep(), 800);
        QCOMPARE(form->vs->pageStep(), 600);

        // At the far end of the range, a refused size that still touched the scroll bar would show
        // up.
        form->hs->setValue(1200);
        // "12px" is refused here although a colour box accepts it as 12: a map size has to be a
        // number from its first character to its last.
        for (const char* bad : {"abc", "40000", "12px", ""}) {
            form->txtMW->setText(bad);
            QTest::mouseClick(form->cmdSetMapSize, Qt::LeftButton);
            QCOMPARE(form->map().mapWidth, 2000);
            QCOMPARE(form->hs->maximum(), 1200);
        }
        QCOMPARE(messages.size(), 4);

        form->txtMW->setText("500"); // smaller than the view: no scrolling
        QTest::mouseClick(form->cmdSetMapSize, Qt::LeftButton);
        QCOMPARE(form->hs->maximum(), 0);
        // Lowering the maximum to 0 pulls the scroll bar back from 1200, and the form's own scroll
        // position has to follow.
        QCOMPARE(form->scrollX, 0);
    }

    // A width or height below 1 is refused like any other bad size, and the
    // size in force stays; a file that stores such a size still opens as it is.
    void mapSizesBelowOneAreRefused()
    {
        const struct {
            const char* width;
            const char* height;
        } cases[] = {{"-100", "800"}, {"0", "800"}, {"0.4", "800"}, {"1600", "0"}, {"1600", "-1"}};
        // No case changes the map, so each message names the default size, 1600 by 800, as the one
        // that stays. The typed text is quoted as it was entered.
        for (const auto& c : cases) {
            messages.clear();
            form->txtMW->setText(c.width);
            form->txtMH->setText(c.height);
            QTest::mouseClick(form->cmdSetMapSize, Qt::LeftButton);
            QCOMPARE(messages, QStringList{QString("The map size \"%1\" by \"%2\" is not two numbers from 1 to "
                                                   "32767; the map stays 1600 by 800.")
                                               .arg(c.width, c.height)});
            QCOMPARE(form->map().mapWidth, 1600);
            QCOMPARE(form->map().mapHeight, 800);
            QCOMPARE(form->hs->maximum(), 800);
            QCOMPARE(form->vs->maximum(), 200);
        }
        messages.clear();
        // 1 by 1 is the smallest size accepted.
        form->txtMW->setText("1");
        form->txtMH->setText("1");
        QTest::mouseClick(form->cmdSetMapSize, Qt::LeftButton);
        QVERIFY(messages.isEmpty());
        QCOMPARE(form->map().mapWidth, 1);
        QCOMPARE(form->map().mapHeight, 1);

        const QByteArray stored(" 0 \r\n-100  0 \r\n 0  0  0 \r\n 0 \r\nGridsmith for Brenmoor 1.0\r\n");
        const QString path = mapPath("no-size.map");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        // Closing flushes the text to disk before the form opens the same file by its path.
        file.close();
        form->OpenMapFile(path);
        QVERIFY(messages.isEmpty());
        // The limit of 1 holds for typed sizes, not for stored ones: -100 and 0 come in unchanged,
        // and the scroll maxima stay at 0 instead of going negative.
        QCOMPARE(form->map().mapWidth, -100);
        QCOMPARE(form->map().mapHeight, 0);
        QCOMPARE(form->txtMW->text(), QString("-100"));
        QCOMPARE(form->hs->maximum(), 0);
        QCOMPARE(form->vs->maximum(), 0);
        const QString again = mapPath("no-size-again.map");
        form->SaveMapFile(again);
        QFile saved(again);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Compared byte for byte: opening and saving must not repair the odd size or alter the
        // spacing.
        QCOMPARE(saved.readAll(), stored);
    }

    void colourBoxesRedrawTheBackground()
    {
        form->txtR->setText("255");
        QCOMPARE(form->map().bgRed, 255);
        QCOMPARE(pixel(400, 300), Red);
        // A colour box reads the leading number and ignores what follows, so "12px" counts as 12.
        form->txtR->setText("12px");
        QCOMPARE(form->map().bgRed, 12);
    }

    // Typed key by key, as a user types: the box, the view and the map agree.
    void colourBoxesClampWhatIsTypedAndShowIt()
    {
        const struct {
            const char* typed;
            const char* shown;
            int value;
        } cases[] = {{"99999", "255", 255}, {"300", "255", 255}, {"-5", "0", 0}, {"128", "128", 128}};
        for (const auto& c : cases) {
            // The text is handled after every key. "99999" turns into 255 at the third 9, and the
            // next 9 makes 2559, which becomes 255 again. For "-5" the lone minus has to stay in
            // the box; were it replaced by 0, the 5 would give another number.
            form->txtG->clear();
            QTest::keyClicks(form->txtG, c.typed);
            QCOMPARE(form->txtG->text(), QString(c.shown));
            QCOMPARE(int(form->map().bgGreen), c.value);
            QCOMPARE(pixel(400, 300), QColor(0, c.value, 0));
        }

        // A file's colour out of range comes in clamped too, and is saved so.
        const QString path = mapPath("bright.map");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(" 0 \r\n 1600  800 \r\n 300  4000 -7 \r\n 0 \r\nGridsmith for Brenmoor 1.0\r\n");
        file.close();
        form->OpenMapFile(path);
        QCOMPARE(form->txtR->text(), QString("255"));
        QCOMPARE(form->txtG->text(), QString("255"));
        QCOMPARE(form->txtB->text(), QString("0"));
        QCOMPARE(int(form->map().bgGreen), 255);
        QCOMPARE(int(form->map().bgBlue), 0);
        form->SaveMapFile(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The clamped 255, 255 and 0 go to disk, not the file's own 300, 4000 and -7.
        QVERIFY(file.readAll().contains("\r\n 255  255  0 \r\n"));
        QVERIFY(messages.isEmpty());
    }

    void newClearsTheTableAndRedrawsAtOnce()
    {
        placeExampleTile();
        choose(form->operation, 0);
        // A press without a release leaves the tile picked, so New has to drop an index that would
        // otherwise point into an emptied table.
        QTest::mousePress(form->pic, Qt::RightButton, {}, QPoint(100, 100));
        QCOMPARE(form->selectedTile, 0);
        form->mnuNew->trigger();
        QCOMPARE(form->map().tileCount, 0);
        QCOMPARE(form->selectedTile, -1);
        // Read with no mouse move or scroll in between: New itself must redraw the view.
        QCOMPARE(pixel(100, 100), Black);
    }

    void saveAndOpenThroughTheMenu()
    {
        const QString path = mapPath("saved.map");
        // Stands in for the file dialog's answer, so the menu handlers run to their end without a
        // user. The path is captured by value because the form keeps the function.
        form->SetPathDialog([path] { return std::optional<QString>(path); });
        form->txtB->setText("40");
        placeExampleTile();
        form->mnuSave->trigger();
        QVERIFY(messages.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The exact bytes fix the format: blanks around the numbers, CR LF line ends, the
        // picture's name on a line before its record, and the signature last. The record holds the
        // position 84, 90 and the size 33 by 20.
        QCOMPARE(file.readAll(), QByteArray(" 0 \r\n 1600  800 \r\n 0  0  40 \r\n 1 \r\nb_tall.bmp\r\n"
                                            " 0  0  84  90  0  0  33  20 \r\nGridsmith for Brenmoor 1.0\r\n"));

        form->mnuNew->trigger();
        // Blue goes to 0 first, so the 40 found after opening can have come from the file alone.
        form->txtB->setText("0");
        QCOMPARE(pixel(100, 100), Black);
        form->mnuOpen->trigger();
        QCOMPARE(form->map().tileCount, 1);
        QCOMPARE(form->map().tiles[0].x, 84);
        QCOMPARE(form->txtB->text(), QString("40"));
        QCOMPARE(pixel(100, 100), Green);
        QCOMPARE(pixel(10, 10), QColor(0, 0, 40));

        // Cancelling the dialog changes nothing.
        form->SetPathDialog([] { return std::nullopt; });
        // The map is emptied before the cancelled Open, so a load that happened anyway would show
        // as a tile.
        form->mnuNew->trigger();
        form->mnuOpen->trigger();
        QCOMPARE(form->map().tileCount, 0);
    }

    // Open and Save start in the editor's own folder with no file name, so that
    // Enter chooses nothing; Save is a save dialog that asks before replacing.
    void theFileDialogStartsInTheEditorsFolder()
    {
        const QString folderOfProgram = QDir(QCoreApplication::applicationDirPath()).absolutePath();
        const QString saved = mapPath("saved.map");
        QFile file(saved);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(" 0 \r\n 1600  800 \r\n 0  0  0 \r\n 0 \r\nGridsmith for Brenmoor 1.0\r\n");
        file.close();

        QList<QFileDialog::AcceptMode> modes;
        bool enterAccepted = false;
        form->SetPathDialog([&]() -> std::optional<QString> {
            // The form calls the path function once its dialog is set up, so the dialog can be
            // examined here as the user would meet it.
            QFileDialog* dialog = form->cd;
            modes << dialog->acceptMode();
            // On failure the Qt check macros leave with a bare return, which a lambda returning an
            // optional does not allow. The inner lambda returns nothing, so the checks can stand
            // there.
            [&] {
                QCOMPARE(dialog->directory().absolutePath(), folderOfProgram);
                QCOMPARE(dialog->selectedFiles(), QStringList{folderOfProgram});
                QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
            }();
            if (dialog->acceptMode() == QFileDialog::AcceptOpen) {
                // Leaves the dialog with another folder and a file name in it. The Save that
                // follows has to reset both, which the checks above confirm on the second call.
                dialog->selectFile(saved); // as a user who picked the map
                return saved;
            }
            // show() keeps the test in control, so it can press Enter itself. The key goes to the
            // control with the focus, or to the dialog if none has it.
            dialog->show();
            if (QTest::qWaitForWindowExposed(dialog))
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
            // Either sign counts as acceptance: an accepted result, or a dialog that has closed
            // itself.
            enterAccepted = dialog->result() == QDialog::Accepted || !dialog->isVisible();
            dialog->hide();
            // No path is returned, so Save writes nothing and the test ends without a message.
            return std::nullopt;
        });
        form->mnuOpen->trigger();
        form->mnuNew->trigger();
        form->mnuSave->trigger();
        QCOMPARE(modes, (QList<QFileDialog::AcceptMode>{QFileDialog::AcceptOpen, QFileDialog::AcceptSave}));
        QVERIFY(!enterAccepted);
        QVERIFY(messages.isEmpty());
    }

    void aBadFileLeavesTheMapAsItWas()
    {
        placeExampleTile();
        const QString path = mapPath("bad.map");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header announces two records and the text stops after the first. Its size of 100 by
        // 100 also differs from the map's, which would reveal a partly applied load.
        file.write(" 0 \r\n 100  100 \r\n 0  0  0 \r\n 2 \r\nb_tall.bmp\r\n 0  0  1  2  0  0  8  8 \r\n");
        file.close();
        form->SetPathDialog([path] { return std::optional<QString>(path); });
        form->mnuOpen->trigger();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(path));
        QVERIFY(messages[0].contains("ends before record 2 of 2"));
        QCOMPARE(form->map().tileCount, 1);
        // Both the map and its size box keep 1600: nothing from the file may take effect unless
        // the whole of it can be read.
        QCOMPARE(form->map().mapWidth, 1600);
        QCOMPARE(form->txtMW->text(), QString("1600"));
    }

    void unknownPicturesAreOutlinedAndSavedUnchanged()
    {
        const QByteArray text(" 0 \r\n 1600  800 \r\n 0  0  0 \r\n 1 \r\nmissing.bmp\r\n"
                              " 1  1  10  20  0  0  30  30 \r\nGridsmith for Brenmoor 1.0\r\n");
        const QString in = mapPath("unknown.map");
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        form->OpenMapFile(in);
        QVERIFY(messages.isEmpty());
        // The name is not in the catalogue, so the tile has no picture index. It is kept with its
        // name, which the byte comparison at the end proves.
        QCOMPARE(form->map().tiles[0].tileIndex, -1);
        QVERIFY(pixel(10, 20) != Black); // the outline
        QCOMPARE(pixel(25, 35), Black);

        const QString out = mapPath("unknown-out.map");
        form->SaveMapFile(out);
        QFile saved(out);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), text);
    }

    void aFailedSaveNamesTheFile()
    {
        // The folder is not created, so opening the file for writing fails.
        const QString path = mapPath("no-folder/x.map");
        form->SaveMapFile(path);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(path));
    }

    // A map file names pictures in a line that both readers split at blanks or
    // commas; such names stay out of the catalogue, with one message.
    void picturesWhoseNamesAMapCannotCarryAreLeftOut()
    {
        QTemporaryDir other;
        writePicture(other.filePath("a,b.bmp"), 4, 4, Red);
        writePicture(other.filePath("good.bmp"), 4, 4, Green);
        writePicture(other.filePath("my bush.bmp"), 4, 4, Blue);
        messages.clear();
        // A second editor beside the one from init(), with a folder of its own. Its messages
        // arrive through the same hook, so the list is cleared first.
        ModEditor editorOfOther;
        QString error;
        QVERIFY2(editorOfOther.Main(other.path(), error), qPrintable(error));
        QCOMPARE(editorOfOther.window().tileList->count(), 1);
        QCOMPARE(editorOfOther.window().tileList->itemText(0), QString("good.bmp"));
        // One message names both pictures, instead of one message for each.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("\"a,b.bmp\"") && messages[0].contains("\"my bush.bmp\""),
                 qPrintable(messages[0]));

        // With the last usable picture gone, start-up fails, and the error has to tell the user
        // which files were passed over.
        QVERIFY(QFile::remove(other.filePath("good.bmp")));
        ModEditor editorOfNone;
        QVERIFY(!editorOfNone.Main(other.path(), error));
        QVERIFY2(error.contains("my bush.bmp"), qPrintable(error));
    }

    // The catalogue offers only what the game loads, by the game's own rule:
    // a PNG, a picture Qt reads, is left out and named in the one start-up
    // message, beside a name a map cannot carry.
    void picturesTheGameRefusesAreLeftOut()
    {
        QTemporaryDir other;
        writePicture(other.filePath("good.bmp"), 4, 4, Green);
        writePicture(other.filePath("my bush.bmp"), 4, 4, Blue);
        QImage plant(4, 4, QImage::Format_RGB32);
        plant.fill(Red);
        QVERIFY(plant.save(other.filePath("plant.png"), "PNG"));
        messages.clear();
        ModEditor editorOfOther;
        QString error;
        QVERIFY2(editorOfOther.Main(other.path(), error), qPrintable(error));
        QCOMPARE(editorOfOther.window().tileList->count(), 1);
        QCOMPARE(editorOfOther.window().tileList->itemText(0), QString("good.bmp"));
        QCOMPARE(messages.size(), 1);
        const QString& text = messages[0];
        for (const char* name : {"\"my bush.bmp\"", "\"plant.png\""})
            QVERIFY2(text.contains(name), qPrintable(text));
        QVERIFY2(!text.contains("good.bmp"), qPrintable(text));
        // Each reason is said, and each name stands after its own reason.
        const qsizetype blank = text.indexOf("blank or a comma");
        const qsizetype game = text.indexOf("The game cannot load");
        // indexOf gives -1 for text that is not found. Blank at 0 or more and game beyond it
        // therefore prove that both reasons are present and in this order.
        QVERIFY2(blank >= 0 && game > blank, qPrintable(text));
        QVERIFY(text.indexOf("my bush.bmp") > blank && text.indexOf("my bush.bmp") < game);
        QVERIFY(text.indexOf("plant.png") > game);
    }

    // Run-length pictures, as ImageMagick writes a palette picture by default
    // and other tools with their run-length option, are offered with no
    // message and shown as the game decodes them: runs past a row's end are
    // dropped, a move leaves its pixels at palette entry 0.
    void picturesInRunLengthFormAreOfferedAsTheGameShowsThem()
    {
        QTemporaryDir other;
        // Each row is the pair 04 01, four pixels of palette entry 1, and then 00 00, the end of
        // the line. Entry 1 is red, as palette entries are stored blue, green, red and a spare
        // byte.
        QByteArray red4x4;
        for (int row = 0; row < 4; ++row)
            red4x4.append("\x04\x01\x00\x00", 4);
        // 00 01 marks the end of the picture.
        red4x4.append("\x00\x01", 2);
        writeRunLengthBmp(other.filePath("packed.bmp"), 4, 4, 8, QByteArray("\x00\x00\x00\x00\x00\x00\xff\x00", 8),
                          red4x4);
        // 3 by 2, 4 bits: black, green, blue. The bottom row's run of five
        // passes its end; the top row moves one right, then one blue pixel.
        writeRunLengthBmp(other.filePath("runs4.bmp"), 3, 2, 4,
                          QByteArray("\x00\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\x00", 12),
                          QByteArray("\x05\x12\x00\x00\x00\x02\x01\x00\x01\x20\x00\x01", 12));
        QStringList expected = {"packed.bmp", "runs4.bmp"};
        // The same picture uncompressed and as ImageMagick's default writes
        // it (run-length after the 124-byte header).
        QTemporaryDir elsewhere;
        const QString plain = elsewhere.filePath("plain.bmp");
        // execute() returns a value other than 0 when the program is missing or fails, so without
        // ImageMagick this part is left out instead of failing. The fixed seed makes the random
        // picture the same on each run.
        const bool magick = QProcess::execute("convert", {"-seed", "7", "-size", "40x30", "plasma:", "-type", "Palette",
                                                          "-colors", "200", "-compress", "None", "bmp3:" + plain}) == 0 &&
                            QProcess::execute("convert", {plain, "-type", "Palette", other.filePath("im.bmp")}) == 0;
        if (magick) {
            QFile im(other.filePath("im.bmp"));
            QVERIFY(im.open(QIODevice::ReadOnly));
            // The compression field starts at byte 30, 14 for the file header and 16 into the
            // next. A 1 there proves that the tool really wrote run-length data, without which the
            // comparison would test nothing.
            QCOMPARE(int(im.read(34).at(30)), 1);
            // Put in front because the catalogue is in name order and "im" comes before "packed".
            expected.prepend("im.bmp");
        }
        messages.clear();
        ModEditor editorOfOther;
        QString error;
        QVERIFY2(editorOfOther.Main(other.path(), error), qPrintable(error));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join("\n")));
        frmMap& form = editorOfOther.window();
        QCOMPARE(form.tileList->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(form.tileList->itemText(i), expected[i]);
        // Chooses the picture by its place in the expected list and returns what the preview label
        // then holds.
        const auto preview = [&form, &expected](const char* name) {
            form.tileList->setCurrentIndex(int(expected.indexOf(name)));
            return form.imgShow->pixmap().toImage();
        };
        const QImage packed = preview("packed.bmp");
        QCOMPARE(packed.size(), QSize(4, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(QColor(packed.pixel(x, y)), Red);
        const QImage runs4 = preview("runs4.bmp");
        QCOMPARE(runs4.size(), QSize(3, 2));
        // Top row first, though the file stores it last. The run 05 12 alternates entries 1 and 2:
        // green, blue, green, and two more that are dropped. Above it the move skips one pixel, 01
        // 20 sets one blue, and the third is left, so both ends stay at entry 0, black.
        const QColor shown[2][3] = {{Black, Blue, Black}, {Green, Blue, Green}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(QColor(runs4.pixel(x, y)), shown[y][x]);
        if (magick) {
            // Qt reads the uncompressed twin, which gives a reference that does not depend on the
            // run-length decoding under test.
            const QImage twin(plain);
            const QImage im = preview("im.bmp");
            QCOMPARE(im.size(), QSize(40, 30));
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    QCOMPARE(QColor(im.pixel(x, y)), QColor(twin.pixel(x, y)));
        }
    }

    // Every picture the game loads is offered, up to the game's bound of 2^26
    // pixels, though Qt refuses by default to decode more than 128 MB (its
    // pictures take 32 bits a pixel): a run-length picture of 5800 by 5800
    // (116 bytes on disk) is shown and placed, one of exactly 2^26
    // pixels shown; one pixel row past the bound is still refused with the
    // start-up message, and Qt's limit for every other read is left as it was.
    void largePicturesUpToTheGamesBoundAreOffered()
    {
        // The limit belongs to the whole process, so a change made while loading would affect
        // later reads elsewhere. It is noted here and compared after start-up.
        const int qtLimit = QImageReader::allocationLimit();
        QTemporaryDir other;
        const QByteArray greenThenRed("\x00\xff\x00\x00\x00\x00\xff\x00", 8);
        // Green where the runs set nothing; red at the bottom-left pixel and,
        // eleven moves of 255 and one of 94 later, at (2900, 2900).
        QByteArray runs("\x01\x01", 2);
        for (int i = 0; i < 11; ++i)
            runs.append("\x00\x02\xff\xff", 4);
        // Each move is 00 02, then the steps right and up. From column 1 of the bottom row, 11 *
        // 255 + 94 = 2899 steps lead to column 2900 and row 5799 - 2899 = 2900, where one red
        // pixel is set.
        runs.append("\x00\x02\x5e\x5e\x01\x01\x00\x01", 8);
        // 5800 * 5800 pixels of 4 bytes are 134,560,000 bytes, just over 128 MB (134,217,728).
        writeRunLengthBmp(other.filePath("large.bmp"), 5800, 5800, 8, greenThenRed, runs);
        const QByteArray redCorner("\x01\x01\x00\x01", 4);
        // 16384 * 4096 is exactly 2^26 = 67,108,864 pixels; the next picture has one row of 16384
        // more.
        writeRunLengthBmp(other.filePath("most.bmp"), 16384, 4096, 8, greenThenRed, redCorner);
        writeRunLengthBmp(other.filePath("over.bmp"), 16384, 4097, 8, greenThenRed, redCorner);
        messages.clear();
        ModEditor editorOfOther;
        QString error;
        QVERIFY2(editorOfOther.Main(other.path(), error), qPrintable(error));
        QCOMPARE(QImageReader::allocationLimit(), qtLimit);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].indexOf("\"over.bmp\"") > messages[0].indexOf("The game cannot load"),
                 qPrintable(messages[0]));
        frmMap& form = editorOfOther.window();
        QCOMPARE(form.tileList->count(), 2);
        QCOMPARE(form.tileList->itemText(0), QString("large.bmp"));
        QCOMPARE(form.tileList->itemText(1), QString("most.bmp"));

        // The first entry is chosen at start-up, so the large picture is already in the preview.
        const QImage large = form.imgShow->pixmap().toImage();
        QCOMPARE(large.size(), QSize(5800, 5800));
        // The bottom-left pixel, its right neighbour, the centre and the top-right corner check
        // the ends of the moves as well as the places where the runs set nothing.
        QCOMPARE(QColor(large.pixel(0, 5799)), Red);
        QCOMPARE(QColor(large.pixel(1, 5799)), Green);
        QCOMPARE(QColor(large.pixel(2900, 2900)), Red);
        QCOMPARE(QColor(large.pixel(2901, 2900)), Green);
        QCOMPARE(QColor(large.pixel(5799, 0)), Green);
        // Placed centred on view (100, 100): the picture's (2900, 2900) is there.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.operation[1], Qt::LeftButton);
        QTest::mouseMove(form.pic, QPoint(100, 100));
        QTest::mouseClick(form.pic, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(form.map().tileCount, 1);
        // Half of 5800 is 2900, so the tile's corner is at -2800 and most of the picture lies
        // outside the view. The red pixel falls on (100, 100), with green beside it.
        QCOMPARE(form.map().tiles[0].width, 5800);
        QCOMPARE(QColor(form.pic->image().pixel(100, 100)), Red);
        QCOMPARE(QColor(form.pic->image().pixel(101, 100)), Green);

        form.tileList->setCurrentIndex(1);
        const QImage most = form.imgShow->pixmap().toImage();
        QCOMPARE(most.size(), QSize(16384, 4096));
        QCOMPARE(QColor(most.pixel(0, 4095)), Red);
        QCOMPARE(QColor(most.pixel(16383, 0)), Green);
        QCOMPARE(messages.size(), 1);
    }

    // Start-up reads each picture as the game does: a link to a FIFO or to a
    // device is left out and named at once, never waited on nor read without
    // end (a FIFO itself is no file of the folder).
    void linksToAFifoOrADeviceAreLeftOutAtOnce()
    {
        QTemporaryDir other;
        writePicture(other.filePath("good.bmp"), 4, 4, Green);
        QCOMPARE(mkfifo(QFile::encodeName(other.filePath("pipe.bmp")).constData(), 0644), 0);
        // The target is relative and so resolves inside the link's own folder.
        QVERIFY(QFile::link("pipe.bmp", other.filePath("link-to-pipe.bmp")));
        // Reading /dev/zero does not come to an end, so a loader that reads until the end of the
        // file would not return.
        QVERIFY(QFile::link("/dev/zero", other.filePath("zero.bmp")));
        messages.clear();
        // Made before the editor starts, so its 30 seconds cover the whole of Main(). If a check
        // returns early, its destructor stops and joins the thread.
        const FifoRelease release(other.filePath("pipe.bmp"));
        ModEditor editorOfOther;
        QString error;
        QVERIFY2(editorOfOther.Main(other.path(), error), qPrintable(error));
        // Without this check a start-up that hung until it was released could still pass the
        // checks below.
        QVERIFY2(!release.released(), "start-up waited on the FIFO");
        QCOMPARE(editorOfOther.window().tileList->count(), 1);
        QCOMPARE(editorOfOther.window().tileList->itemText(0), QString("good.bmp"));
        QCOMPARE(messages.size(), 1);
        for (const char* name : {"\"link-to-pipe.bmp\"", "\"zero.bmp\""})
            QVERIFY2(messages[0].contains(name), qPrintable(messages[0]));
    }

    // Pictures with the later Windows headers, as ImageMagick's BMP writer
    // (where it is installed) and other tools write them by default, are
    // offered like any other, with no message.
    void picturesWithTheLaterHeadersAreOffered()
    {
        QTemporaryDir other;
        writeLaterHeaderBmp(other.filePath("v4.bmp"), 108, true);
        writeLaterHeaderBmp(other.filePath("v5.bmp"), 124, false);
        QStringList expected = {"v4.bmp", "v5.bmp"};
        // Runs only where the tool is installed. The name sorts after v5.bmp, so it can be
        // appended to the expected list.
        if (QProcess::execute("convert", {"-size", "4x4", "xc:red", other.filePath("x.bmp")}) == 0)
            expected << "x.bmp";
        messages.clear();
        ModEditor editorOfOther;
        QString error;
        QVERIFY2(editorOfOther.Main(other.path(), error), qPrintable(error));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join("\n")));
        QCOMPARE(editorOfOther.window().tileList->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(editorOfOther.window().tileList->itemText(i), expected[i]);
        // The preview shows the first entry, v4.bmp, so this checks the colours of the bit-field
        // form.
        const QImage preview = editorOfOther.window().imgShow->pixmap().toImage();
        QCOMPARE(preview.size(), QSize(2, 2));
        QCOMPARE(QColor(preview.pixel(1, 1)), Red);
    }

    void startUpFailsOnAFolderWithoutPictures()
    {
        QTemporaryDir empty;
        ModEditor other;
        QString error;
        QVERIFY(!other.Main(empty.path(), error));
        // The error names the folder, so the user can see where pictures were looked for.
        QVERIFY(error.contains(empty.path()));

        // A folder with files but no pictures fails as well, and the error then names the file
        // that was passed over.
        QFile notPicture(empty.filePath("notes.txt"));
        QVERIFY(notPicture.open(QIODevice::WriteOnly));
        notPicture.write("not a picture");
        notPicture.close();
        ModEditor third;
        QVERIFY(!third.Main(empty.path(), error));
        QVERIFY(error.contains("notes.txt"));
    }
};

// Supplies main() with the application object that widgets need, then runs the private slots as
// tests. The moc file is included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(FrmMapTest)
#include "FrmMapTest.moc"
