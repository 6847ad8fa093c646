#pragma once
// Widget side of the icon table (platform/ui/IconTable.h): the installed pictures as QIcon and
// QPixmap, and the skin colours as QColor.
#include <QColor>
#include <QIcon>
#include <QString>
#include <cstdint>

namespace plat {

// The picture of an image list's index; a null icon when it is not installed.
QIcon TableIcon(const QString &list, int index);
QPixmap TablePixmap(const QString &list, int index, int size);

// 0xRRGGBB as a colour.
inline QColor RgbColour(uint32_t rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)); }

} // namespace plat
