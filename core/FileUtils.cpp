/*
 * Lists files and folders, reads whole files, sets file times and takes paths apart. The listings
 * go through one helper that fixes filter and order, and they put a separator after the folder
 * first, so that entry names can be appended directly. The overloads that fill a caller's list do
 * the work, while those that return a list create one, pass it on and hand over ownership. No
 * state is kept between calls. Failing to open a file for reading or to create a temporary one
 * raises an exception, whereas setting a date reports failure by its result.
 */
#include "core/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/rtl/TextDecode.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

QString withSeparator(const QString &folder)
{
    // An empty folder stays empty, since a "/" added to it would name the root folder.
    return folder.isEmpty() || isSeparator(folder.back()) ? folder : folder + u'/';
}

// The number itself becomes the pointer value. Nothing is allocated, so the slot must never be
// dereferenced or freed.
void *sizeObject(qint64 size) { return reinterpret_cast<void *>(static_cast<quintptr>(size)); }

// Entries of one folder in a stable order; hidden entries included.
QFileInfoList entries(const QString &folder, QDir::Filters filters, const QStringList &nameFilters = {})
{
    QDir dir(folder);
    // Without NoDotAndDotDot the recursive listings would enter the folder itself and its parent
    // again and again.
    dir.setFilter(filters | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name);
    if (!nameFilters.isEmpty())
        dir.setNameFilters(nameFilters);
    return dir.entryInfoList();
}

QStringList maskFilters(const QString &mask)
{
    // "*.*" is every file here, also one without a ".".
    if (mask.isEmpty() || mask == QLatin1String("*.*"))
        return {QStringLiteral("*")};
    return {mask};
}

} // namespace

QString TFileUtils::GetTempFolder()
{
    // Qt gives an empty path when $TMPDIR names no existing folder; never fall back to the
    // current folder then.
    const QString path = QDir::tempPath().trimmed();
    return withSeparator(path.isEmpty() ? QStringLiteral("/tmp") : path);
}

QString TFileUtils::CreateTempFileName(const QString &extension)
{
    // mkstemps overwrites the six X in this buffer, so the final name is read back from it. The
    // suffix length must count encoded bytes, not characters: ".txt" gives 4, but a letter outside
    // ASCII can take several bytes.
    QByteArray templ = QFile::encodeName(GetTempFolder() + QStringLiteral("zudud_XXXXXX") + extension);
    const int suffixLength = int(QFile::encodeName(extension).size());
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600: the name cannot be taken over in between.
    const int fd = ::mkstemps(templ.data(), suffixLength);
    if (fd < 0)
        throw ECreateTempFileError(QStringLiteral("Cannot create a temporary file in %1: %2")
                                       .arg(GetTempFolder(), QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    return QFile::decodeName(templ);
}

void TFileUtils::FindFilesRecursive(const QString &folder, const QString &mask, TStringList &list)
{
    const QString base = withSeparator(folder);
    for (const QFileInfo &file : entries(base, QDir::Files, maskFilters(mask)))
        list.AddObject(base + file.fileName(), sizeObject(file.size()));
    for (const QFileInfo &sub : entries(base, QDir::Dirs | QDir::NoSymLinks))
        FindFilesRecursive(base + sub.fileName() + u'/', mask, list);
}

std::unique_ptr<TStringList> TFileUtils::FindFilesRecursive(const QString &folder, const QString &mask)
{
    auto list = std::make_unique<TStringList>();
    FindFilesRecursive(folder, mask, *list);
    return list;
}

void TFileUtils::FindFilesInFolders(const TStringList &folders, TStringList &list)
{
    for (const QString &folder : folders) {
        const QString base = withSeparator(folder);
        for (const QFileInfo &file : entries(base, QDir::Files, maskFilters(QStringLiteral("*.*"))))
            list.AddObject(base + file.fileName(), sizeObject(file.size()));
    }
}

std::unique_ptr<TStringList> TFileUtils::FindFilesInFolders(const TStringList &folders)
{
    auto list = std::make_unique<TStringList>();
    FindFilesInFolders(folders, *list);
    return list;
}

void TFileUtils::FindFoldersRecursive(const QString &folder, TStringList &list, int maxDepth)
{
    if (maxDepth == -1)
        maxDepth = 999;
    const QString base = withSeparator(folder);
    for (const QFileInfo &sub : entries(base, QDir::Dirs | QDir::NoSymLinks)) {
        const QString path = base + sub.fileName();
        // The depth counts from the root, not from the starting folder. With a maximum of 2,
        // "/a/b" is added, then the first entry below it, such as "/a/b/c" with depth 3, ends that
        // level.
        if (PathDepth(path) > maxDepth)
            return; // every entry of this folder is as deep
        list.Add(path + u'/');
        FindFoldersRecursive(path + u'/', list, maxDepth);
    }
}

std::unique_ptr<TStringList> TFileUtils::FindFoldersRecursive(const QString &folder, int maxDepth)
{
    auto list = std::make_unique<TStringList>();
    // Both settings come before the first folder is added, so that they govern the whole listing.
    list->SetSorted(true);
    list->SetDuplicates(TDuplicates::dupIgnore);
    FindFoldersRecursive(folder, *list, maxDepth);
    return list;
}

QString TFileUtils::LoadFileToString(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    return plat::DecodeFileText(f.readAll());
}

qint64 TFileUtils::GetFileSize(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    return f.size();
}

bool TFileUtils::SetFileDate(const QString &fileName, TDateTime localDateTime)
{
    // NaN and infinity stand for no date and are turned away before the conversion.
    if (!std::isfinite(localDateTime))
        return false;
    const QDateTime when = plat::QDateTimeFromDateTime(localDateTime, Qt::LocalTime);
    if (!when.isValid())
        return false;
    QFile f(fileName);
    // ExistingOnly keeps the open from creating a missing file, and setFileTime needs the file to
    // be open.
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    return f.setFileTime(when, QFileDevice::FileModificationTime);
}

QString TFileUtils::GetParentFolder(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    // The trailing "/" goes first, or a folder would be its own parent. "C:\a\b\" becomes "C:/a/b"
    // and gives "C:/a/"; "/" becomes empty and gives "/".
    if (p.endsWith(u'/'))
        p.chop(1);
    const qsizetype last = p.lastIndexOf(u'/');
    return last < 0 ? QStringLiteral("/") : p.left(last + 1);
}

QString TFileUtils::RemoveTrailingBackslash(const QString &path)
{
    QString p = path;
    if (!p.isEmpty() && isSeparator(p.back()))
        p.chop(1);
    return p.trimmed();
}

bool TFileUtils::HasTrailingBackslash(const QString &path) { return !path.isEmpty() && isSeparator(path.back()); }

QString TFileUtils::RemoveInvalidFileNameChars(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (!QStringView(u"\"*/:<>?\\|").contains(c))
            out += c;
    return out;
}

int TFileUtils::PathDepth(const QString &path)
{
    int depth = 0;
    qsizetype start = 0;
    // The loop runs one step past the end to count a last part with no separator after it; the
    // size test comes first, so path[i] is not read there. "/a/b" gives an empty part, then "a"
    // and "b", so 2.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            if (i > start)
                ++depth;
            start = i + 1;
        }
    }
    return depth;
}
