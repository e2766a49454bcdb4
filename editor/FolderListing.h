#pragma once

#include <QString>

// The full path of every file directly in the folder, each followed by "|",
// in name order (subfolders and hidden files are left out). An empty or
// missing folder gives empty text.
QString ListFolderFiles(const QString& folder);
