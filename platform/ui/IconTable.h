#pragma once
// The icon table: the program's pictures come from a Debian icon theme (adwaita-icon-theme),
// mapped to the image lists and image indexes the windows use in one text table,
// platform/ui/IconTable.txt ("<list> <index> <theme file>" per line). The build copies each picture
// to "desktop client/icons/<list>/<index>.png"; windows load them with IconFile (or the widget
// helper plat::TableIcon in mainwindow/ui/IconTheme.h). A window issue that needs a new picture
// adds a row to the table and reads it by its list and index.
#include <QString>
#include <vector>

namespace plat {

// The folder the installed pictures lie in: the program folder's "icons/", ending in "/".
// Tests and tools may point it elsewhere with SetIconFolder.
QString IconFolder();
void SetIconFolder(const QString &folder);

// The installed picture of an image list's index (whether or not it exists).
QString IconFile(const QString &list, int index);

struct IconRow {
    QString list;
    int index = -1;
    QString themeFile;
};

// The rows of a table file; comment and blank lines are skipped.
std::vector<IconRow> ReadIconTable(const QString &fileName);

} // namespace plat
