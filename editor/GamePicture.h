#pragma once

#include <QString>

// Whether the game loads the file at the path as a picture, by the game's own
// rule for picture files: the catalogue offers nothing else, so no saved map
// names a picture the game refuses.
bool GameLoadsPicture(const QString& path);
