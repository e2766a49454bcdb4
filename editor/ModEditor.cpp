#include "editor/ModEditor.h"

#include "editor/FileSizeSignal.h"
#include "editor/FolderListing.h"
#include "editor/GamePicture.h"
#include "editor/GamePictureReader.h"
#include "editor/MapFile.h"
#include "editor/MessageBox.h"
#include "editor/PictureAlpha.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <optional>
#include <string>
#include <utility>
#include <vector>

ModEditor::ModEditor() = default;
ModEditor::~ModEditor() = default;

QString ModEditor::ProgramPictureFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("image/object"));
}

bool ModEditor::Main(const QString& pictureFolder, QString& error)
{
    IgnoreFileSizeSignal();
    form = std::make_unique<frmMap>();
    form->Form_Load();
    form->show();

    if (!QFileInfo(pictureFolder).isDir()) {
        error = QStringLiteral("Gridsmith cannot start: the picture folder \"%1\" does not exist.").arg(pictureFolder);
        return false;
    }
    files = ListFolderFiles(pictureFolder).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (files.isEmpty()) {
        error = QStringLiteral("Gridsmith cannot start: the picture folder \"%1\" holds no file.").arg(pictureFolder);
        return false;
    }
    // The catalogue offers only what a saved map can use: a picture whose name
    // a map file cannot carry would read back as another name, and one the
    // game does not load stops the level. Each file is read once, as the game
    // reads it, and the bytes checked are the bytes decoded.
    QStringList badNames;
    QStringList refused;
    QStringList offered;
    std::vector<std::string> contents;
    for (const QString& path : std::as_const(files)) {
        const QString name = QFileInfo(path).fileName();
        if (!MapFileCanCarryName(name.toStdString())) {
            badNames << QLatin1Char('"') + name + QLatin1Char('"');
        } else if (std::optional<std::string> bytes = GamePictureBytes(path)) {
            offered << path;
            contents.push_back(std::move(*bytes));
        } else {
            refused << QLatin1Char('"') + name + QLatin1Char('"');
        }
    }
    files = offered;
    QString leftOutText = QStringLiteral("These files in \"%1\" are left out of the picture list.").arg(pictureFolder);
    if (!badNames.isEmpty())
        leftOutText += QStringLiteral(" A map file cannot carry a name with a blank or a comma: %1.")
                           .arg(badNames.join(QStringLiteral(", ")));
    if (!refused.isEmpty())
        leftOutText += QStringLiteral(" The game cannot load these as pictures (it loads only whole BMP files, "
                                      "uncompressed or run-length): %1.")
                           .arg(refused.join(QStringLiteral(", ")));
    if (files.isEmpty()) {
        error = QStringLiteral("Gridsmith cannot start: no picture is left to offer. ") + leftOutText;
        return false;
    }
    std::vector<QImage> pictures;
    for (int i = 0; i < files.size(); ++i) {
        std::string& bytes = contents[std::size_t(i)];
        // Decoded as the game decodes it, whatever its name ends in.
        QString why;
        QImage picture = GamePictureReader::read(bytes, why);
        if (picture.isNull()) {
            error = QStringLiteral("Gridsmith cannot start: \"%1\" is not a picture it can read (%2).")
                        .arg(files[i], why);
            return false;
        }
        // Transparent where the game leaves the picture out, opaque elsewhere.
        pictures.push_back(PictureAlpha::shown(picture, bytes));
        std::string().swap(bytes); // no longer needed once decoded
    }
    for (int i = 0; i < files.size(); ++i)
        form->AddPicture(QFileInfo(files[i]).fileName(), pictures[std::size_t(i)]);
    form->tileList->setCurrentIndex(0);

    form->objectList->addItem(QString::fromUtf8("装饰"));
    form->objectList->addItem(QString::fromUtf8("障碍物"));
    form->objectList->addItem(QString::fromUtf8("自由落体"));
    form->objectList->setCurrentIndex(0);
    if (!badNames.isEmpty() || !refused.isEmpty())
        MessageBox::Show(form.get(), leftOutText);
    return true;
}
