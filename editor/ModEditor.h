#pragma once

#include "editor/frmMap.h"

#include <QString>
#include <QStringList>

#include <memory>

// The editor's start-up and its picture catalogue: the pictures of one folder,
// listed once and fixed for the run.
class ModEditor {
public:
    ModEditor();
    ~ModEditor();

    // Loads and shows the window, then fills the catalogue from the folder,
    // leaving out, with one message, every file whose name a map file cannot
    // carry or that the game does not load as a picture. False, with the
    // reason in `error`, when the folder is missing or no picture is left, or
    // a picture the game loads cannot be read.
    bool Main(const QString& pictureFolder, QString& error);

    frmMap& window() { return *form; }
    const QStringList& imageFiles() const { return files; }

    // The picture folder beside the program: image/object below its folder.
    static QString ProgramPictureFolder();

private:
    std::unique_ptr<frmMap> form;
    QStringList files;
};
