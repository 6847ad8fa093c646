/*
 * Supplies start-up decisions: whether settings could be loaded, where the window goes, timer
 * intervals and which database to open. WindowBounds fills unset values and FitIntoWorkArea then
 * limits a rectangle to the screen area. ResolveDatabasePath picks the path and says through
 * mustCreate whether CreateDatabaseFile is needed, for which CleanDatabaseFile names the template.
 */
#include "mainwindow/FormLoading.h"

#include "core/qxPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace plat {

PreferencesLoad LoadPreferences(TqxPreferences &preferences, QString &keptCopy)
{
    keptCopy.clear();
    const QString file = preferences.FileName();
    if (!QFileInfo(file).isFile())
        return PreferencesLoad::Missing;
    if (preferences.Load())
        return PreferencesLoad::Loaded;
    // The user's settings must survive the first save of the defaults.
    keptCopy = QFileInfo(file).absolutePath() + QStringLiteral("/setting.unreadable.xml");
    // QFile::copy does not overwrite, so the older copy goes first and only the latest unreadable
    // file is kept.
    QFile::remove(keptCopy);
    if (!QFile::copy(file, keptCopy))
        keptCopy.clear();
    return PreferencesLoad::Unreadable;
}

QRect WindowBounds(TqxPreferences &preferences, const QRect &workArea)
{
    // 0 stands for "not set" in all four values, and the replacement is written back to the
    // preferences. A stored top of 0 therefore becomes 30 when the work area starts at 30.
    if (preferences.GetQuillboxWidth() == 0)
        preferences.SetQuillboxWidth(workArea.width());
    if (preferences.GetQuillboxHeight() == 0)
        preferences.SetQuillboxHeight(workArea.height());
    if (preferences.GetQuillboxTop() == 0)
        preferences.SetQuillboxTop(workArea.top());
    if (preferences.GetQuillboxLeft() == 0)
        preferences.SetQuillboxLeft(workArea.left());
    return QRect(preferences.GetQuillboxLeft(), preferences.GetQuillboxTop(), preferences.GetQuillboxWidth(),
                 preferences.GetQuillboxHeight());
}

QRect FitIntoWorkArea(const QRect &bounds, const QRect &workArea)
{
    if (!workArea.isValid())
        return bounds;
    // Shrinking before moving keeps the upper limit of each clamp at or above its lower one, which
    // std::clamp requires. In a work area from 0 with width 1920, a window at left 1800 and 800
    // wide moves to 1120.
    const QSize size = bounds.size().boundedTo(workArea.size()).expandedTo(QSize(1, 1));
    const int left = std::clamp(bounds.left(), workArea.left(), workArea.left() + workArea.width() - size.width());
    const int top = std::clamp(bounds.top(), workArea.top(), workArea.top() + workArea.height() - size.height());
    return QRect(QPoint(left, top), size);
}

QString NewInstallationId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

bool EnsureInstallationId(TqxPreferences &preferences)
{
    if (!preferences.GetQuillboxId().isEmpty())
        return false;
    preferences.SetQuillboxId(NewInstallationId());
    // True means that the preferences changed in memory; saving them is left to the caller.
    return true;
}

int MarkReadInterval(int seconds)
{
    // Milliseconds, with 0 seconds giving 100. Values above 2147483 seconds would overflow the
    // int.
    return seconds == 0 ? 100 : seconds * 1000;
}

int MinutesInterval(int minutes)
{
    // The product fits an int up to 35791 minutes.
    return minutes * 60000;
}

QString ResolveDatabasePath(const QString &lastAccessed, const QString &documentsFolder, bool &mustCreate)
{
    const QString fallback = documentsFolder + QStringLiteral("quillbox.db");
    QString path = lastAccessed.trimmed().isEmpty() ? fallback : lastAccessed;
    if (!QFileInfo(path).isFile())
        path = fallback;
    const QFileInfo info(path);
    // An existing file of size 0 keeps its path but still has to be created.
    mustCreate = !info.isFile() || info.size() == 0;
    return path;
}

QString CreateDatabaseFile(const QString &path, const QString &cleanDatabase)
{
    QString target = path;
    if (QFileInfo(target).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) != 0)
        target += QStringLiteral(".db");
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Removes whatever stands at the final name, whatever its size, so call this only when
    // mustCreate was set.
    QFile::remove(target); // an empty file is replaced
    if (!QFile::copy(cleanDatabase, target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // May differ from the path passed in, by the added ".db"; an empty string means the copy
    // failed.
    return target;
}

QString CleanDatabaseFile(const QString &programFolder)
{
    // The template lies one level above the program folder: "/opt/q/client/" gives
    // "/opt/q/clean.db", and the doubled slash is removed.
    return QDir::cleanPath(programFolder + QStringLiteral("/../clean.db"));
}

} // namespace plat
