#include "editor/frmMap.h"

#include "editor/MapView.h"
#include "editor/MessageBox.h"
#include "editor/NumberConversion.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

template <typename Control>
Control* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromUtf8(name));
    control->setGeometry(left, top, width, height);
    return control;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                 int height)
{
    auto* box = place<QGroupBox>(parent, name, left, top, width, height);
    box->setTitle(QString::fromUtf8(caption));
    return box;
}

// A text box, label or button with its starting text.
template <typename Control>
Control* withText(QWidget* parent, const std::string& name, const char* text, int left, int top, int width,
                  int height)
{
    auto* control = place<Control>(parent, name.c_str(), left, top, width, height);
    control->setText(QString::fromUtf8(text));
    return control;
}

// Whole numbers print without a decimal point, as the status label wants.
QString plainNumber(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

std::string text(const QLineEdit* box) { return box->text().toStdString(); }

int colourChannel(int value) { return std::clamp(value, 0, 255); }

} // namespace

frmMap::frmMap(QWidget* parent) : QMainWindow(parent), mapInfo(std::make_unique<MapInfo>())
{
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Gridsmith"));
    buildControls();
    connectHandlers();
}

frmMap::~frmMap() = default;

void frmMap::buildControls()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("form"));
    form->setMinimumSize(993, 657);
    setCentralWidget(form);

    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    grey.setColor(QPalette::Button, QColor(128, 128, 128));
    // Text boxes, check boxes and the lists' drop-downs fill with Base.
    grey.setColor(QPalette::Base, QColor(128, 128, 128));
    setPalette(grey);
    form->setAutoFillBackground(true);

    pic = new MapView(form);
    pic->setObjectName(QStringLiteral("pic"));
    pic->move(0, 0);
    vs = place<QScrollBar>(form, "vs", 800, 0, 17, 600);
    vs->setOrientation(Qt::Vertical);
    hs = place<QScrollBar>(form, "hs", 0, 600, 817, 17);
    hs->setOrientation(Qt::Horizontal);
    hs->setRange(0, 0);
    vs->setRange(0, 0);

    info = frame(form, "info", "", 8, 616, 809, 33);
    lbInfo = withText<QLabel>(info, "lbInfo", "Position Information ", 8, 16, 793, 15);

    Frame5 = frame(form, "Frame5", "规格", 824, 0, 161, 57);
    txtMW = withText<QLineEdit>(Frame5, "txtMW", "1600", 8, 24, 45, 18);
    txtMH = withText<QLineEdit>(Frame5, "txtMH", "800", 56, 24, 45, 18);
    cmdSetMapSize = withText<QPushButton>(Frame5, "cmdSetMapSize", "Apply", 112, 24, 41, 25);

    static const char* const layerNames[3] = {"背景", "物体", "特效"};
    Frame1 = frame(form, "Frame1", "当前描绘层次", 824, 64, 161, 65);
    Frame2 = frame(form, "Frame2", "显示层次", 824, 136, 161, 65);
    for (int i = 0; i < 3; ++i) {
        const int left = 8 + 48 * i;
        const std::string number = std::to_string(i);
        layerSwitch[i] = withText<QRadioButton>(Frame1, "layerSwitch" + number, layerNames[i], left, 24, 49, 25);
        layerShow[i] = withText<QCheckBox>(Frame2, "layerShow" + number, layerNames[i], left, 24, 49, 25);
    }

    Frame7 = frame(form, "Frame7", "对象类型", 824, 208, 161, 57);
    objectList = place<QComboBox>(Frame7, "objectList", 8, 24, 145, 20);

    frame3 = frame(form, "frame3", "选择素材", 824, 272, 161, 97);
    tileList = place<QComboBox>(frame3, "tileList", 8, 24, 145, 20);
    // A drop-down opens in a window of its own, painted like a menu unless its
    // list has the colours set on itself.
    for (QComboBox* list : {objectList, tileList})
        list->view()->setPalette(grey);
    imgShow = place<QLabel>(frame3, "imgShow", 8, 48, 145, 41);
    imgShow->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    static const char* const operationNames[3] = {"移动", "绘制", "删除"};
    Frame8 = frame(form, "Frame8", "当前操作", 824, 376, 161, 65);
    for (int i = 0; i < 3; ++i)
        operation[i] = withText<QRadioButton>(Frame8, "operation" + std::to_string(i), operationNames[i], 8 + 48 * i,
                                              24, 49, 25);

    sourceFrame = frame(form, "选择素材", "贴图位置和大小", 824, 448, 161, 81);
    cmdAll = withText<QPushButton>(sourceFrame, "cmdAll", "全部", 8, 24, 49, 25);
    txtPosX = withText<QLineEdit>(sourceFrame, "txtPosX", "0", 64, 24, 41, 18);
    txtPosY = withText<QLineEdit>(sourceFrame, "txtPosY", "0", 112, 24, 41, 18);
    txtW = withText<QLineEdit>(sourceFrame, "txtW", "0", 64, 48, 41, 18);
    txtH = withText<QLineEdit>(sourceFrame, "txtH", "0", 112, 48, 41, 18);

    // Shown as the window has always shown it; no operation reads it.
    Frame4 = frame(form, "Frame4", "使用对齐", 824, 536, 161, 49);
    chkAlign = withText<QCheckBox>(Frame4, "chkAlign", "打开", 8, 16, 89, 25);
    txtAlignValue = withText<QLineEdit>(Frame4, "txtAlignValue", "32", 72, 24, 57, 18);

    Frame6 = frame(form, "Frame6", "背景颜色", 824, 592, 161, 57);
    txtR = withText<QLineEdit>(Frame6, "txtR", "0", 8, 24, 41, 18);
    txtG = withText<QLineEdit>(Frame6, "txtG", "0", 56, 24, 41, 18);
    txtB = withText<QLineEdit>(Frame6, "txtB", "0", 104, 24, 41, 18);

    mnuMap = menuBar()->addMenu(QString::fromUtf8("地图"));
    mnuMap->setObjectName(QStringLiteral("mnuMap"));
    // The style lightens a menu's palette; the sheet keeps the window's grey.
    mnuMap->setStyleSheet(QStringLiteral("QMenu { background-color: rgb(128, 128, 128); }"));
    mnuNew = mnuMap->addAction(QString::fromUtf8("新建"));
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuSave = mnuMap->addAction(QString::fromUtf8("保存"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuOpen = mnuMap->addAction(QString::fromUtf8("打开"));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
}

void frmMap::connectHandlers()
{
    connect(pic, &MapView::mouseDown, this, &frmMap::pic_MouseDown);
    connect(pic, &MapView::mouseMove, this, &frmMap::pic_MouseMove);
    connect(pic, &MapView::mouseUp, this, &frmMap::pic_MouseUp);
    connect(hs, &QScrollBar::valueChanged, this, &frmMap::hs_Change);
    connect(vs, &QScrollBar::valueChanged, this, &frmMap::vs_Change);
    for (int i = 0; i < 3; ++i) {
        connect(layerShow[i], &QCheckBox::toggled, this, [this, i] { layerShow_Click(i); });
        connect(layerSwitch[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                layerSwitch_Click(i);
        });
        connect(operation[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                operation_Click(i);
        });
    }
    connect(txtR, &QLineEdit::textChanged, this, &frmMap::txtR_Change);
    connect(txtG, &QLineEdit::textChanged, this, &frmMap::txtG_Change);
    connect(txtB, &QLineEdit::textChanged, this, &frmMap::txtB_Change);
    connect(tileList, &QComboBox::currentIndexChanged, this, &frmMap::tileList_Click);
    connect(cmdAll, &QPushButton::clicked, this, &frmMap::cmdAll_Click);
    connect(cmdSetMapSize, &QPushButton::clicked, this, &frmMap::cmdSetMapSize_Click);
    connect(mnuNew, &QAction::triggered, this, &frmMap::mnuNew_Click);
    connect(mnuSave, &QAction::triggered, this, &frmMap::mnuSave_Click);
    connect(mnuOpen, &QAction::triggered, this, &frmMap::mnuOpen_Click);
}

void frmMap::Form_Load()
{
    for (QCheckBox* box : layerShow)
        box->setChecked(true);
    layerSwitch[0]->setChecked(true);
    selectedTile = -1;
    operation[0]->setChecked(true);
    mnuNew_Click();
}

void frmMap::AddPicture(const QString& name, const QImage& picture)
{
    // The picture goes in first: adding the first entry selects it, and the
    // selection's handler shows the picture.
    tilePictures.push_back(picture);
    tileList->addItem(name);
}

PictureNames frmMap::pictureNames() const
{
    PictureNames names;
    for (int i = 0; i < tileList->count(); ++i)
        names.push_back(tileList->itemText(i).toStdString());
    return names;
}

const QImage* frmMap::chosenPicture() const
{
    const int index = tileList->currentIndex();
    if (index < 0 || std::size_t(index) >= tilePictures.size())
        return nullptr;
    return &tilePictures[std::size_t(index)];
}

void frmMap::DrawMap()
{
    {
        QPainter painter(&pic->image());
        painter.fillRect(pic->image().rect(), QColor(colourChannel(mapInfo->bgRed), colourChannel(mapInfo->bgGreen),
                                                     colourChannel(mapInfo->bgBlue)));
    }
    for (int layer = 0; layer < 3; ++layer) {
        if (layerShow[layer]->isChecked())
            DrawMapLayer(layer);
    }
    pic->update();
}

void frmMap::DrawMapLayer(int layer)
{
    const int viewWidth = MapView::ViewWidth;
    const int viewHeight = MapView::ViewHeight;
    QPainter painter(&pic->image());
    for (int i = 0; i < mapInfo->tileCount && i < MapInfo::SlotCount; ++i) {
        const MapTile& tile = mapInfo->tiles[i];
        if (tile.layer != layer)
            continue;
        // A tile that only touches the view's edge is still drawn.
        if (tile.x > scrollX + viewWidth || tile.y > scrollY + viewHeight || tile.x + tile.width < scrollX
            || tile.y + tile.height < scrollY)
            continue;
        drawTile(painter, tile);
    }
}

void frmMap::drawTile(QPainter& painter, const MapTile& tile) const
{
    const int left = tile.x - scrollX;
    const int top = tile.y - scrollY;
    const bool known = tile.tileIndex >= 0 && std::size_t(tile.tileIndex) < tilePictures.size();
    if (!known) {
        // A picture missing from the catalogue: its area is outlined.
        if (tile.width > 0 && tile.height > 0) {
            painter.setPen(QColor(255, 0, 255));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(left, top, tile.width - 1, tile.height - 1);
        }
        return;
    }
    if (tile.width <= 0 || tile.height <= 0)
        return;
    const QImage& picture = tilePictures[std::size_t(tile.tileIndex)];
    // The copy is 1:1 from (srcX, srcY), at most width x HiMetricPerPixel
    // columns and height x HiMetricPerPixel rows, and never past the
    // picture's edges: nothing is drawn for the part outside the picture.
    const long long columns = static_cast<long long>(tile.width * HiMetricPerPixel);
    const long long rows = static_cast<long long>(tile.height * HiMetricPerPixel);
    const long long sourceLeft = std::max<long long>(tile.srcX, 0);
    const long long sourceTop = std::max<long long>(tile.srcY, 0);
    const long long sourceRight = std::min<long long>(picture.width(), tile.srcX + columns);
    const long long sourceBottom = std::min<long long>(picture.height(), tile.srcY + rows);
    if (sourceRight <= sourceLeft || sourceBottom <= sourceTop)
        return;
    const QRect source(int(sourceLeft), int(sourceTop), int(sourceRight - sourceLeft), int(sourceBottom - sourceTop));
    painter.drawImage(QPoint(left + int(sourceLeft - tile.srcX), top + int(sourceTop - tile.srcY)), picture, source);
}

void frmMap::cmdSetMapSize_Click()
{
    const auto width = StrictNumber(text(txtMW));
    const auto height = StrictNumber(text(txtMH));
    const auto mapWidth = width ? RoundToInt16(*width) : std::nullopt;
    const auto mapHeight = height ? RoundToInt16(*height) : std::nullopt;
    // A map of no width or height is no map: the game lets nothing collide on
    // it, and the hero falls for ever.
    if (!mapWidth || !mapHeight || *mapWidth < 1 || *mapHeight < 1) {
        MessageBox::Show(this, QStringLiteral("The map size \"%1\" by \"%2\" is not two numbers from 1 to 32767; "
                                              "the map stays %3 by %4.")
                                   .arg(txtMW->text(), txtMH->text())
                                   .arg(mapInfo->mapWidth)
                                   .arg(mapInfo->mapHeight));
        return;
    }
    mapInfo->mapWidth = *mapWidth;
    mapInfo->mapHeight = *mapHeight;
    setScrollRanges();
}

void frmMap::setScrollRanges()
{
    // A map smaller than the view cannot be scrolled.
    vs->setPageStep(MapView::ViewHeight);
    vs->setMaximum(std::max(0, mapInfo->mapHeight - MapView::ViewHeight));
    hs->setPageStep(MapView::ViewWidth);
    hs->setMaximum(std::max(0, mapInfo->mapWidth - MapView::ViewWidth));
}

void frmMap::cmdAll_Click()
{
    const QImage* picture = chosenPicture();
    if (!picture)
        return;
    txtPosX->setText(QStringLiteral("0"));
    txtPosY->setText(QStringLiteral("0"));
    txtW->setText(QString::number(picture->width()));
    txtH->setText(QString::number(picture->height()));
}

void frmMap::tileList_Click()
{
    const QImage* picture = chosenPicture();
    if (picture)
        imgShow->setPixmap(QPixmap::fromImage(*picture));
    else
        imgShow->clear();
    cmdAll_Click();
}

std::int16_t frmMap::tileAtView(double x, double y) const
{
    // A map point outside the 16-bit range holds no tile.
    const auto px = RoundToInt16(scrollX + x);
    const auto py = RoundToInt16(scrollY + y);
    return px && py ? mapInfo->FindTileAt(*px, *py) : std::int16_t(-1);
}

void frmMap::pic_MouseDown(int, int, double x, double y)
{
    if (currentOperation != 0)
        return;
    const std::int16_t index = tileAtView(x, y);
    if (index >= 0)
        selectedTile = index;
}

void frmMap::pic_MouseMove(int, int, double x, double y)
{
    if (currentOperation == 1) {
        DrawMap();
        const QImage* picture = chosenPicture();
        const auto w = StrictNumber(text(txtW));
        const auto h = StrictNumber(text(txtH));
        // A size that is not a number leaves the view without a preview.
        const auto left = w ? RoundToInt16(x - *w / 2) : std::nullopt;
        const auto top = h ? RoundToInt16(y - *h / 2) : std::nullopt;
        if (picture && left && top) {
            QPainter painter(&pic->image());
            painter.drawImage(QPoint(*left, *top), *picture);
            pic->update();
        }
    } else if (currentOperation == 0 && selectedTile >= 0 && selectedTile < mapInfo->tileCount) {
        MapTile& tile = mapInfo->tiles[selectedTile];
        // A centre that would put an edge outside the 16-bit range keeps that
        // coordinate where it was.
        if (const auto newX = RoundToInt16(scrollX + x - tile.width / 2.0))
            tile.x = *newX;
        if (const auto newY = RoundToInt16(scrollY + y - tile.height / 2.0))
            tile.y = *newY;
        DrawMap();
    }
    lbInfo->setText(QStringLiteral("MouseX: ") + plainNumber(x) + QStringLiteral(" MouseY: ") + plainNumber(y)
                    + QStringLiteral(" MapX: ") + plainNumber(scrollX + x) + QStringLiteral(" MapY: ")
                    + plainNumber(scrollY + y));
}

void frmMap::pic_MouseUp(int button, int, double x, double y)
{
    if (button == 1) {
        if (currentOperation == 1) {
            placeTile(x, y);
        } else if (currentOperation == 0) {
            selectedTile = -1;
        } else if (currentOperation == 2) {
            const std::int16_t index = tileAtView(x, y);
            if (index >= 0) {
                mapInfo->DeleteTile(index);
                // The picked slot may now hold another tile or none.
                selectedTile = -1;
            }
        }
    }
    DrawMap();
}

void frmMap::placeTile(double x, double y)
{
    const int tileIndex = tileList->currentIndex();
    const int objectType = objectList->currentIndex();
    if (tileIndex < 0 || objectType < 0)
        return;
    const double width = LeadingNumber(text(txtW));
    const double height = LeadingNumber(text(txtH));
    const auto left = RoundToInt16(scrollX + x - width / 2);
    const auto top = RoundToInt16(scrollY + y - height / 2);
    const auto srcX = RoundToInt16(LeadingNumber(text(txtPosX)));
    const auto srcY = RoundToInt16(LeadingNumber(text(txtPosY)));
    const auto tileWidth = RoundToInt16(width);
    const auto tileHeight = RoundToInt16(height);
    const auto type = RoundToByte(objectType);
    const auto layer = RoundToByte(currentLayer);
    if (!left || !top || !srcX || !srcY || !tileWidth || !tileHeight || !type || !layer) {
        MessageBox::Show(this, QStringLiteral("The tile is not placed: its position, source position or size "
                                              "lies outside -32768 to 32767."));
        return;
    }
    // A tile of no size is never drawn nor found, yet it would count and be
    // saved, and the game would show it as its whole picture.
    if (*tileWidth <= 0 || *tileHeight <= 0) {
        MessageBox::Show(this, QStringLiteral("The tile is not placed: its width \"%1\" and height \"%2\" must both "
                                              "be 1 or more.")
                                   .arg(txtW->text(), txtH->text()));
        return;
    }
    MapTile tile;
    tile.x = *left;
    tile.y = *top;
    tile.objectType = *type;
    tile.layer = *layer;
    tile.tileIndex = static_cast<std::int16_t>(tileIndex);
    tile.srcX = *srcX;
    tile.srcY = *srcY;
    tile.width = *tileWidth;
    tile.height = *tileHeight;
    tile.imageName = tileList->itemText(tileIndex).toStdString();
    if (!mapInfo->AddTile(tile))
        MessageBox::Show(this, QString::fromUtf8(MapInfo::TileCountTooMany));
}

void frmMap::hs_Change()
{
    scrollX = static_cast<std::int16_t>(hs->value());
    DrawMap();
}

void frmMap::vs_Change()
{
    scrollY = static_cast<std::int16_t>(vs->value());
    DrawMap();
}

void frmMap::layerShow_Click(int) { DrawMap(); }

void frmMap::layerSwitch_Click(int index) { currentLayer = static_cast<std::int16_t>(index); }

void frmMap::operation_Click(int index) { currentOperation = static_cast<std::int16_t>(index); }

void frmMap::colourChanged(QLineEdit* box, std::int16_t& channel)
{
    // A value outside 0 to 255 is clamped, and the box shows the clamped value,
    // so that the box, the view and the saved file agree. Setting the text runs
    // this handler once more with a value in range.
    const double typed = LeadingNumber(text(box));
    const auto value = RoundToInt16(std::clamp(typed, 0.0, 255.0));
    if (!value)
        return;
    if (typed < 0.0 || typed > 255.0) {
        box->setText(QString::number(*value));
        return;
    }
    channel = *value;
    DrawMap();
}

void frmMap::txtR_Change() { colourChanged(txtR, mapInfo->bgRed); }
void frmMap::txtG_Change() { colourChanged(txtG, mapInfo->bgGreen); }
void frmMap::txtB_Change() { colourChanged(txtB, mapInfo->bgBlue); }

void frmMap::mnuNew_Click()
{
    txtMW->setText(QStringLiteral("1600"));
    txtMH->setText(QStringLiteral("800"));
    mapInfo->tileCount = 0;
    selectedTile = -1;
    cmdSetMapSize_Click();
    DrawMap();
}

void frmMap::prepareFileDialog(QFileDialog::AcceptMode mode)
{
    // A fresh dialog each time: a reused one keeps the last chosen name filled
    // in, and Enter would choose that file again.
    delete cd;
    cd = new QFileDialog(this);
    cd->setObjectName(QStringLiteral("cd"));
    cd->setFileMode(QFileDialog::AnyFile);
    // A save dialog asks before it replaces an existing file.
    cd->setAcceptMode(mode);
    // The editor's own folder, with no file name in it.
    cd->setDirectory(QCoreApplication::applicationDirPath());
}

std::optional<QString> frmMap::askPath(QFileDialog::AcceptMode mode)
{
    prepareFileDialog(mode);
    if (pathDialog)
        return pathDialog();
    if (cd->exec() != QDialog::Accepted || cd->selectedFiles().isEmpty())
        return std::nullopt;
    return cd->selectedFiles().front();
}

void frmMap::mnuSave_Click()
{
    if (const auto path = askPath(QFileDialog::AcceptSave))
        SaveMapFile(*path);
}

void frmMap::mnuOpen_Click()
{
    if (const auto path = askPath(QFileDialog::AcceptOpen))
        OpenMapFile(*path);
}

void frmMap::SaveMapFile(const QString& path)
{
    std::string message;
    if (!::SaveMapFile(*mapInfo, pictureNames(), path.toStdString(), message))
        MessageBox::Show(this, QString::fromStdString(message));
}

void frmMap::OpenMapFile(const QString& path)
{
    std::string message;
    if (!::OpenMapFile(*mapInfo, pictureNames(), path.toStdString(), message)) {
        MessageBox::Show(this, QString::fromStdString(message));
        return;
    }
    selectedTile = -1;
    txtR->setText(QString::number(mapInfo->bgRed));
    txtG->setText(QString::number(mapInfo->bgGreen));
    txtB->setText(QString::number(mapInfo->bgBlue));
    txtMW->setText(QString::number(mapInfo->mapWidth));
    txtMH->setText(QString::number(mapInfo->mapHeight));
    // The boxes hold the size just read, and it stays in force as the file
    // gives it: a stored size below 1, which Apply refuses, still opens.
    setScrollRanges();
    // The colour boxes redraw only when their text changes; the map read must
    // show in any case.
    DrawMap();
}
