/*
 * Finds the user's folders by shell folder number from environment variables, with fallbacks below
 * the home folder. ShellFolder picks a base path through the helpers, creates the folder where
 * needed and passes the result through withTrailingSlash. The helpers return paths as they find
 * them, so one uniform form is made only at the end.
 */
#include "platform/os/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace plat {
namespace {

QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return fallback;
}

QString dataFolder() { return xdgFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")); }

QString documentsFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    // Reads $XDG_CONFIG_HOME/user-dirs.dirs on every call; ~/Documents when it has no entry.
    const QString fromUserDirs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return fromUserDirs.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : fromUserDirs;
}

QString withTrailingSlash(const QString &path)
{
    // cleanPath removes a trailing slash except from the root: "/home/u//docs/" becomes
    // "/home/u/docs" and gains one slash, while "/" is left as it is.
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (!clean.endsWith(u'/'))
        clean += u'/';
    return clean;
}

} // namespace

QString ShellFolder(int csidl)
{
    QString path;
    bool create = true;
    switch (csidl) {
    case CSIDL_APPDATA:
        path = dataFolder();
        break;
    case CSIDL_PERSONAL:
        path = documentsFolder();
        break;
    case CSIDL_FAVORITES:
        path = dataFolder() + QStringLiteral("/orlith/favorites");
        break;
    case CSIDL_LOCAL_APPDATA:
        path = xdgFolder("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
        break;
    case CSIDL_PROFILE:
        path = QDir::homePath();
        create = false;
        break;
    default:
        return QString();
    }
    // The result of mkpath is not passed on: the path is returned even when the folder could not
    // be created.
    if (create)
        QDir().mkpath(path);
    return withTrailingSlash(path);
}

} // namespace plat
