#include "editor/ModEditor.h"

#include "editor/FolderListing.h"
#include "editor/MapFile.h"
#include "editor/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <vector>

ModEditor::ModEditor() = default;
ModEditor::~ModEditor() = default;

QString ModEditor::ProgramPictureFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("image/object"));
}

bool ModEditor::Main(const QString& pictureFolder, QString& error)
{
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
    // A picture whose name a map file cannot carry is left out of the
    // catalogue, so that no map is ever saved in a form that reads back wrong.
    QStringList leftOut;
    files.removeIf([&leftOut](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        if (MapFileCanCarryName(name.toStdString()))
            return false;
        leftOut << QLatin1Char('"') + name + QLatin1Char('"');
        return true;
    });
    const QString leftOutText =
        QStringLiteral("A map file cannot carry a picture name with a blank or a comma; these pictures in \"%1\" are "
                       "left out: %2.")
            .arg(pictureFolder, leftOut.join(QStringLiteral(", ")));
    if (files.isEmpty()) {
        error = QStringLiteral("Gridsmith cannot start: ") + leftOutText;
        return false;
    }
    std::vector<QImage> pictures;
    for (const QString& path : files) {
        QImageReader reader(path);
        QImage picture = reader.read();
        if (picture.isNull()) {
            error = QStringLiteral("Gridsmith cannot start: \"%1\" is not a picture it can read (%2).")
                        .arg(path, reader.errorString());
            return false;
        }
        pictures.push_back(std::move(picture));
    }
    for (int i = 0; i < files.size(); ++i)
        form->AddPicture(QFileInfo(files[i]).fileName(), pictures[std::size_t(i)]);
    form->tileList->setCurrentIndex(0);

    form->objectList->addItem(QString::fromUtf8("装饰"));
    form->objectList->addItem(QString::fromUtf8("障碍物"));
    form->objectList->addItem(QString::fromUtf8("自由落体"));
    form->objectList->setCurrentIndex(0);
    if (!leftOut.isEmpty())
        MessageBox::Show(form.get(), leftOutText);
    return true;
}
