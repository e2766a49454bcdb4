/*
 * Asks Qt for the folder's sorted file entries and joins their absolute paths into one
 * bar-terminated text.
 */
#include "editor/FolderListing.h"

#include <QDir>
#include <QFileInfo>

QString ListFolderFiles(const QString& folder)
{
    QString result;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        result += file.absoluteFilePath() + QLatin1Char('|');
    return result;
}
