// Folders, instance lock, window search, installed programs and resources of TStringutils.
#include "core/FileUtils.h"
#include "core/Stringutils.h"

#include "platform/os/Instance.h"
#include "platform/os/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include "platform/rtl/TextDecode.h"

namespace {

// Adds the slash just where it is missing, so "/a" and "/a/" both give "/a/"; an empty folder
// becomes "/".
QString withSeparator(const QString &folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// The "Name" of the [Desktop Entry] group of a desktop file.
QString desktopEntryName(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Other groups of a desktop file can hold a "Name=" line of their own, so a line counts just
    // while the last header seen was the entry group. A translated "Name[de]=" does not match
    // either.
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Name=")))
            return line.mid(5);
    }
    return QString();
}

} // namespace

QString TStringutils::GetParentFolder(const QString &path) { return TFileUtils::GetParentFolder(path); }

QString TStringutils::GetSpecialFolder(int csidl)
{
    // The search starts from the working directory of the process, not from the folder of the
    // executable.
    QString dir = QDir::currentPath();
    if (dir.contains(QLatin1String("wizard")))
        dir = GetParentFolder(dir) + QStringLiteral("desktop client");
    dir = withSeparator(dir);
    // A "__personal" folder there takes the place of the system folders, except for these two ids,
    // which go straight to the platform.
    if (csidl != plat::CSIDL_PROFILE && csidl != plat::CSIDL_LOCAL_APPDATA &&
        QFileInfo(dir + QStringLiteral("__personal")).isDir())
        return dir + QStringLiteral("__personal/");
    const QString folder = plat::ShellFolder(csidl);
    // Callers append file names directly, so even an unknown folder is answered with a path that
    // ends in "/".
    return folder.isEmpty() ? QStringLiteral("/") : withSeparator(folder);
}

bool TStringutils::FindWindowByClass(const QString &title, const QString &className)
{
    return plat::FindWindow(className, title);
}

bool TStringutils::WindowExists(const QString &title) { return plat::WindowExists(title); }

bool TStringutils::IsAlreadyRunning(const QString &mutexName) { return plat::InstanceMutex::IsAlreadyRunning(mutexName); }

bool TStringutils::IsMailClientInstalled(const QString &programName)
{
    // An empty name is contained in every string and would match the first desktop entry found.
    if (programName.isEmpty())
        return false;
    const QString needle = programName.toLower();
    // Installed programs announce themselves with desktop entries.
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (desktopEntryName(it.next()).toLower().contains(needle))
                return true;
    }
    // A program installed without one is still found by its executable.
    const QStringList path = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString &folder : path) {
        // The empty parts of PATH were skipped above because QDir takes an empty path as the
        // working directory.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Executable);
        for (const QFileInfo &file : files)
            if (file.fileName().toLower().contains(needle))
                return true;
    }
    return false;
}

// Resources are plain files at module/type/name: module "res", type "TEXT" and name "a" are read
// from "res/TEXT/a" beside the executable. An absolute module folder is used as it is.
QString TStringutils::LoadResourceText(const QString &module, const QString &resourceName,
                                       const QString &resourceType)
{
    QString folder = module;
    if (QDir::isRelativePath(folder))
        folder = QCoreApplication::applicationDirPath() + u'/' + folder;
    const QString path = withSeparator(folder) + resourceType + u'/' + resourceName;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EResourceError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll reports no failure itself and may return partial or no bytes. Testing the error
    // before the size keeps a failed read from being reported as an empty resource.
    if (f.error() != QFileDevice::NoError)
        throw EResourceError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    if (bytes.isEmpty())
        throw EResourceError(QStringLiteral("%1: the resource is empty").arg(path));
    return plat::DecodeFileText(bytes);
}
