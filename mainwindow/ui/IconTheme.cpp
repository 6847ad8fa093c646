#include "mainwindow/ui/IconTheme.h"

#include "platform/ui/IconTable.h"

#include <QFileInfo>
#include <QHash>

namespace plat {

QIcon TableIcon(const QString &list, int index)
{
    // Icons are shared by every row of a list: load each file once.
    static QHash<QString, QIcon> cache;
    const QString file = IconFile(list, index);
    auto it = cache.find(file);
    if (it == cache.end()) {
        QIcon icon;
        if (QFileInfo(file).isFile())
            icon = QIcon(file);
        it = cache.insert(file, icon);
    }
    return *it;
}

QPixmap TablePixmap(const QString &list, int index, int size)
{
    const QIcon icon = TableIcon(list, index);
    return icon.isNull() ? QPixmap() : icon.pixmap(size, size);
}

} // namespace plat
