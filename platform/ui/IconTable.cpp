/*
 * Turns an image list's name and an index into the path of a PNG, and reads the text table of
 * list, index and theme file. The path functions share one process-wide folder string, empty until
 * SetIconFolder fills it.
 */
#include "platform/ui/IconTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace plat {

namespace {
QString &iconFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString IconFolder()
{
    if (!iconFolder().isEmpty())
        return iconFolder();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/icons/");
}

void SetIconFolder(const QString &folder)
{
    // IconFile appends the list name directly, so "/tmp/x" is stored as "/tmp/x/"; an empty folder
    // stays empty and brings back the default.
    iconFolder() = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString IconFile(const QString &list, int index)
{
    return IconFolder() + list + u'/' + QString::number(index) + QStringLiteral(".png");
}

std::vector<IconRow> ReadIconTable(const QString &fileName)
{
    std::vector<IconRow> rows;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // A row with under three fields or a non-numeric index is dropped silently; fields after
        // the third are ignored.
        const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        if (fields.size() < 3)
            continue;
        bool ok = false;
        const int index = fields[1].toInt(&ok);
        if (ok)
            rows.push_back({fields[0], index, fields[2]});
    }
    return rows;
}

} // namespace plat
