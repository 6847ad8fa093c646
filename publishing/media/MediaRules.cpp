#include "publishing/media/MediaRules.h"

#include "core/FileUtils.h"
#include "core/Stringutils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace media_rules {

namespace {

int roundEven(double value)
{
    return int(std::nearbyint(value));
}

QRect barRect(int left, int top, int right, int bottom)
{
    // The corners as a painter's rectangle: right and bottom are the first pixels outside it.
    top = std::clamp(top, 0, bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

bool CanOpenStream(const QString &url)
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

QString SafeFileName(const QString &name)
{
    QString safe = TFileUtils::RemoveInvalidFileNameChars(name);
    safe.remove(QChar(0));
    // No hidden file either: leading dots go (and with them "." and "..").
    safe = safe.trimmed();
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    return safe.trimmed();
}

QString StreamSaveFile(const QString &musicFolder, const QString &url)
{
    QString name = TStringutils::GetUrlFileName(url);
    // An address without a file name part: the last piece of its path, else the host.
    if (name.contains(u'/'))
        name = name.section(u'/', -1, -1, QString::SectionSkipEmpty);
    const int query = int(name.indexOf(QRegularExpression(QStringLiteral("[?#]"))));
    if (query >= 0)
        name.truncate(query);
    name = SafeFileName(name);
    if (name.isEmpty())
        name = QStringLiteral("stream.mp3");
    QString folder = musicFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("Quillbox/") + name;
}

QString PlayerClock(int elapsedSeconds)
{
    return QString::asprintf(" %.2d:%.2d/%.2d:%.2d", elapsedSeconds / 60, elapsedSeconds % 60, 0, 0);
}

QString RecorderClock(int elapsedMs)
{
    const int seconds = elapsedMs / 1000;
    return QString::asprintf("%.2d:%.2d:%.2d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

QString PodcastFile(const QString &typed, const QString &prefix, const QDateTime &now, const QString &targetFolder)
{
    QString folder = targetFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    QString name = typed.trimmed();
    QString path;
    if (name.isEmpty()) {
        const QDate d = now.date();
        const QTime t = now.time();
        name = QString::asprintf("%s-%d-%.2d-%.2d-%.2d%.2d%.2d.mp3", qPrintable(SafeFileName(prefix)), d.year(), d.month(),
                                 d.day(), t.hour(), t.minute(), t.second());
        path = folder + name;
    } else if (QDir::isAbsolutePath(name)) {
        // Chosen in the save dialog: the folder stays, the file name itself is checked.
        const QFileInfo info(name);
        const QString file = SafeFileName(info.fileName());
        if (file.isEmpty())
            return {};
        path = QDir::cleanPath(info.absolutePath()) + u'/' + file;
    } else {
        const QString file = SafeFileName(name);
        if (file.isEmpty())
            return {};
        path = folder + file;
    }
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mp3");
    return path;
}

QString VideoFileName(const QString &title)
{
    QString name = title.trimmed();
    name.replace(u' ', u'_');
    name = SafeFileName(name);
    if (name.isEmpty())
        return {};
    const int dot = int(name.lastIndexOf(u'.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot).toLower();
    if (extension.size() < 2)
        name += QStringLiteral(".mp4");
    else if (extension != QLatin1String(".mp4"))
        name = name.left(dot) + QStringLiteral(".mp4");
    return name;
}

QVector<QRect> PlayerBars(const plat::SpectrumData &spectrum, int width, int height)
{
    QVector<QRect> bars;
    if (width <= 0 || height <= 0)
        return bars;
    const double widthUnit = width / 127.0;
    const double heightUnit = height / 100.0;
    for (int i = 0; i < 125; ++i) {
        const double value = i == 0 ? spectrum[0] : spectrum[size_t(i)] * 1000.0;
        const int left = roundEven(widthUnit * (i + 1));
        const int right = roundEven(widthUnit * (i + 2));
        const int top = height - roundEven(std::min(heightUnit * value, double(height) + 1)) - 1;
        bars << barRect(left, top, right, height - 1);
    }
    return bars;
}

QVector<QRect> RecorderBars(const plat::SpectrumData &spectrum, int width, int height)
{
    QVector<QRect> bars;
    if (width <= 0 || height < 21)
        return bars;
    const double barWidth = width / 256.0;
    const double unit = double(height) / (height - 20);
    for (int i = 0; i < 256; ++i) {
        const double value = i == 0 ? spectrum[0] : spectrum[size_t(i)] * height;
        const int left = roundEven(barWidth * i);
        const int right = roundEven(barWidth * (i + 1));
        const int top = height - roundEven(std::min(unit * value, double(height)));
        bars << barRect(left, top, right, height - 1);
    }
    return bars;
}

} // namespace media_rules
