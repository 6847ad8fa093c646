/*
 * Finds a skin's files and reads the colour set from one of them. The path built by SkinFolder
 * suits ReadSkins, and a path found there suits LoadSkinColours, whose colours are complete only
 * when loaded is true. Row heights and button glyph names are computed separately, without
 * touching the disk.
 */
#include "mainwindow/Skins.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>
#include <cmath>
#include <cstdlib>

namespace plat {

QString SkinFolder(const QString &dataFolder, const QString &skinName)
{
    // The data folder must already end in a slash, as none is added here.
    return dataFolder + QStringLiteral("skins/") + skinName + u'/';
}

SkinFiles ReadSkins(const QString &skinFolder)
{
    SkinFiles files;
    QStringList dialogs;
    QDirIterator it(skinFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = QFileInfo(file).fileName();
        if (name.compare(QLatin1String("main.skn"), Qt::CaseInsensitive) == 0)
            files.mainSkins << file;
        else if (name.compare(QLatin1String("dialogs.skn"), Qt::CaseInsensitive) == 0)
            dialogs << file;
    }
    // The directory iterator promises no order, so sorting makes the choice of the last dialog
    // skin repeatable.
    files.mainSkins.sort();
    dialogs.sort();
    if (!dialogs.isEmpty())
        files.dialogSkin = dialogs.last();
    return files;
}

static bool parseColour(const QString &text, uint32_t &value)
{
    QString t = text.trimmed();
    if (!t.startsWith(u'#') || t.size() != 7)
        return false;
    bool ok = false;
    // Red ends up in the high byte: "#ff8000" gives 0xFF8000.
    value = t.mid(1).toUInt(&ok, 16);
    return ok;
}

SkinColours LoadSkinColours(const QString &skinFile)
{
    SkinColours colours;
    if (!QFileInfo(skinFile).isFile())
        return colours;
    QSettings file(skinFile, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("colours"));
    // The first missing or malformed colour ends the reading; earlier entries are then filled, but
    // loaded stays false.
    for (int i = 0; i < 10; ++i)
        if (!parseColour(file.value(QStringLiteral("colour%1").arg(i + 1)).toString(), colours.colour[i]))
            return colours;
    if (!parseColour(file.value(QStringLiteral("captiontext")).toString(), colours.captionText))
        return colours;
    colours.loaded = true;
    return colours;
}

int RowHeight(int fontHeightPixels, double factor)
{
    const int h = std::abs(fontHeightPixels);
    // The sign of the height does not matter: -13 with factor 0.5 gives 13 + 6 = 19.
    return h + static_cast<int>(std::trunc(std::fabs(fontHeightPixels * factor)));
}

QString ButtonGlyphBase(const QString &buttonName)
{
    QString base = buttonName;
    const int at = base.indexOf(QLatin1String("tb"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        base.remove(at, 2);
    return base;
}

} // namespace plat
