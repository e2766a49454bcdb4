#pragma once

#include "editor/MapFile.h"
#include "editor/MapInfo.h"

#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MapView;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QScrollBar;

// The editor's one window: the map view with its scroll bars, the controls
// that steer editing, and the map menu. Handlers keep their control's name.
class frmMap : public QMainWindow {
public:
    // The editor's pixel is this many HiMetric units; the tile drawing keeps
    // the source rectangle's size in them, so a tile shows its picture from
    // (srcX, srcY) up to the picture's edge.
    static constexpr double HiMetricPerPixel = 26.4573170731707;

    explicit frmMap(QWidget* parent = nullptr);
    ~frmMap() override;

    // Start state of the controls and fields; runs New.
    void Form_Load();
    // Adds one picture of the catalogue: its name to tileList, the picture to
    // tilePictures.
    void AddPicture(const QString& name, const QImage& picture);

    // Replaces the showing of the file dialog shared by Open and Save; it is
    // called once `cd` is set up and returns the chosen path, or nothing when
    // cancelled.
    using PathDialog = std::function<std::optional<QString>()>;
    void SetPathDialog(PathDialog dialog) { pathDialog = std::move(dialog); }

    void DrawMap();
    void DrawMapLayer(int layer);
    void cmdSetMapSize_Click();
    void cmdAll_Click();
    void tileList_Click();
    void pic_MouseDown(int button, int shift, double x, double y);
    void pic_MouseMove(int button, int shift, double x, double y);
    void pic_MouseUp(int button, int shift, double x, double y);
    void hs_Change();
    void vs_Change();
    void layerShow_Click(int index);
    void layerSwitch_Click(int index);
    void operation_Click(int index);
    void txtR_Change();
    void txtG_Change();
    void txtB_Change();
    void mnuNew_Click();
    void mnuSave_Click();
    void mnuOpen_Click();
    void SaveMapFile(const QString& path);
    void OpenMapFile(const QString& path);

    const MapInfo& map() const { return *mapInfo; }
    MapInfo& map() { return *mapInfo; }
    std::int16_t scrollX = 0;
    std::int16_t scrollY = 0;
    std::int16_t currentLayer = 0;
    std::int16_t currentOperation = 0;
    std::int16_t selectedTile = -1;

    // The controls, named as the window's parts are named.
    MapView* pic = nullptr;
    QScrollBar* vs = nullptr;
    QScrollBar* hs = nullptr;
    QGroupBox* info = nullptr;
    QLabel* lbInfo = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLineEdit* txtMW = nullptr;
    QLineEdit* txtMH = nullptr;
    QPushButton* cmdSetMapSize = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> layerSwitch{};
    QGroupBox* Frame2 = nullptr;
    std::array<QCheckBox*, 3> layerShow{};
    QGroupBox* Frame7 = nullptr;
    QComboBox* objectList = nullptr;
    QGroupBox* frame3 = nullptr;
    QComboBox* tileList = nullptr;
    QLabel* imgShow = nullptr;
    QGroupBox* Frame8 = nullptr;
    std::array<QRadioButton*, 3> operation{};
    QGroupBox* sourceFrame = nullptr; // object name "选择素材"
    QPushButton* cmdAll = nullptr;
    QLineEdit* txtPosX = nullptr;
    QLineEdit* txtPosY = nullptr;
    QLineEdit* txtW = nullptr;
    QLineEdit* txtH = nullptr;
    QGroupBox* Frame4 = nullptr;
    QCheckBox* chkAlign = nullptr;
    QLineEdit* txtAlignValue = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLineEdit* txtR = nullptr;
    QLineEdit* txtG = nullptr;
    QLineEdit* txtB = nullptr;
    QFileDialog* cd = nullptr;
    QMenu* mnuMap = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuOpen = nullptr;

private:
    void buildControls();
    void connectHandlers();
    // The scroll bars' ranges for the map size in force.
    void setScrollRanges();
    PictureNames pictureNames() const;
    const QImage* chosenPicture() const;
    void drawTile(QPainter& painter, const MapTile& tile) const;
    // The first tile under the view point, or -1.
    std::int16_t tileAtView(double x, double y) const;
    void placeTile(double x, double y);
    void colourChanged(QLineEdit* box, std::int16_t& channel);
    // Sets `cd` up for Open (AcceptOpen) or Save (AcceptSave).
    void prepareFileDialog(QFileDialog::AcceptMode mode);
    std::optional<QString> askPath(QFileDialog::AcceptMode mode);

    std::unique_ptr<MapInfo> mapInfo;
    std::vector<QImage> tilePictures;
    PathDialog pathDialog;
};
