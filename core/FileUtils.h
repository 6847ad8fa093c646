#pragma once
// TFileUtils: temporary files, recursive listings of files and folders, whole-file reads, file
// sizes and dates, and small path operations.
//
// Paths use "/" as separator; the path operations also take "\" as one (paths of older data).
// Folder arguments are expected to end in "/" (one is added when missing).
//
// File listings put the file's size in bytes into each line's object slot:
//   qint64 size = reinterpret_cast<quintptr>(list.Objects(i));
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <memory>

// Raised when a file cannot be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Raised when a temporary file cannot be created.
class ECreateTempFileError : public Exception {
public:
    using Exception::Exception;
};

class TFileUtils {
public:
    // The folder for temporary files ($TMPDIR when it names a folder, else /tmp), ending in "/".
    static QString GetTempFolder();

    // A new, empty file in the temporary folder named "zudud_" + random characters + extension
    // (which carries its own "."), created exclusively with owner-only access, so nobody else can
    // have made or replaced it. The caller writes into it and deletes it when done.
    // Raises ECreateTempFileError when it cannot be created.
    static QString CreateTempFileName(const QString &extension);

    // Every file matching the mask (wildcards, compared without regard to case; "*.*" is every
    // file) in the folder and all its subfolders, each folder's files before its subfolders'.
    // Adds to the given list, or returns a new unsorted one. Symbolic links to folders are not
    // followed (they could lead round in a circle). A missing folder adds nothing.
    static void FindFilesRecursive(const QString &folder, const QString &mask, TStringList &list);
    static std::unique_ptr<TStringList> FindFilesRecursive(const QString &folder, const QString &mask);

    // Every file directly inside each listed folder, in list order.
    static void FindFilesInFolders(const TStringList &folders, TStringList &list);
    static std::unique_ptr<TStringList> FindFilesInFolders(const TStringList &folders);

    // Every subfolder, as its path + "/", down to the maximum depth counted from the root
    // ("/a/b" has depth 2; -1 means any depth). Adds to the given list, or returns a new sorted one
    // that ignores duplicates.
    static void FindFoldersRecursive(const QString &folder, TStringList &list, int maxDepth);
    static std::unique_ptr<TStringList> FindFoldersRecursive(const QString &folder, int maxDepth);

    // The whole file as text (UTF-8; a file that is no valid UTF-8 is read as Windows-1252).
    // Raises EFOpenError when the file cannot be opened.
    static QString LoadFileToString(const QString &fileName);
    static qint64 GetFileSize(const QString &fileName); // raises EFOpenError

    // Sets the file's last-write time to a local date-time; false when that fails.
    static bool SetFileDate(const QString &fileName, TDateTime localDateTime);

    // Every "\" read as "/", one trailing "/" dropped, then the path up to and including its last
    // "/"; "/" when it holds none.
    static QString GetParentFolder(const QString &path);
    static QString RemoveTrailingBackslash(const QString &path); // one trailing separator dropped, trimmed
    static bool HasTrailingBackslash(const QString &path);       // not empty and ends in a separator
    // The name without " * / : < > ? \ | (other characters stay).
    static QString RemoveInvalidFileNameChars(const QString &name);
    // The number of non-empty parts between separators.
    static int PathDepth(const QString &path);
};
