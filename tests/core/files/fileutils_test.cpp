/*
 * Checks the file helpers on real temporary files: listing files and folders, reading, dating,
 * temporary names and the handling of path text. The fixture builds the same small tree before
 * each of its tests, so a test may add links or files without disturbing another. File listings
 * carry each file's size in the object slot beside its name. The temporary-file test instead
 * changes TMPDIR for the whole process and has to put it back.
 */
#include "core/FileUtils.h"

#include "tests/core/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString q(const char *s) { return QString::fromUtf8(s); }

// Creates missing parent folders, and with empty content it still leaves an empty file behind.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// The object slot holds the number itself cast to a pointer, so it must not be dereferenced. For
// a.txt it reads back as 5.
qint64 sizeAt(const TStringList &list, int i) { return qint64(reinterpret_cast<quintptr>(list.Objects(i))); }

// A small tree:  root/a.txt  root/b.TXT  root/c.log  root/sub/d.txt  root/sub/deep/e.txt  root/.hid/f.txt
class FileTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Names are appended directly to root, so it must end in a slash.
        root = m_dir.path() + u'/';
        writeFile(root + q("a.txt"), "12345");
        // The upper-case extension shows whether a lower-case mask matches without regard to case.
        writeFile(root + q("b.TXT"), "1");
        writeFile(root + q("c.log"), "");
        writeFile(root + q("sub/d.txt"), "abc");
        writeFile(root + q("sub/deep/e.txt"), "abcdefgh");
        writeFile(root + q(".hid/f.txt"), "xy");
    }
    QTemporaryDir m_dir;
    QString root;
};

} // namespace

TEST_F(FileTree, FindFilesRecursiveListsEveryMatchWithItsSize)
{
    TStringList list;
    // An entry already in the list must survive, because the search appends.
    list.Add(q("kept"));
    TFileUtils::FindFilesRecursive(root, q("*.txt"), list);
    // A folder's own files come first, then its subfolders in name order, hidden ones included.
    const QStringList expected{q("kept"),
                               root + q("a.txt"),
                               root + q("b.TXT"),
                               root + q(".hid/f.txt"),
                               root + q("sub/d.txt"),
                               root + q("sub/deep/e.txt")};
    EXPECT_EQ(list.ToQStringList(), expected);
    EXPECT_EQ(sizeAt(list, 1), 5);
    EXPECT_EQ(sizeAt(list, 5), 8);

    const auto all = TFileUtils::FindFilesRecursive(root, q("*.*"));
    EXPECT_EQ(all->Count(), 6);
    // A missing folder gives an empty list instead of an exception.
    EXPECT_EQ(TFileUtils::FindFilesRecursive(root + q("missing/"), q("*"))->Count(), 0);
}

TEST_F(FileTree, SymbolicLinksToFoldersAreNotFollowed)
{
    // The link points back to the root, so following it would list the same files again and again.
    // The count of 5 is the same as without it.
    ASSERT_TRUE(QFile::link(root, root + q("sub/loop")));
    const auto all = TFileUtils::FindFilesRecursive(root, q("*.txt"));
    EXPECT_EQ(all->Count(), 5);
    const auto folders = TFileUtils::FindFoldersRecursive(root, -1);
    EXPECT_EQ(folders->IndexOf(root + q("sub/loop/")), -1);
}

TEST_F(FileTree, FindFilesInFoldersListsOnlyDirectChildren)
{
    TStringList folders;
    // One folder is given without a trailing slash and one with it; both must yield paths with a
    // single separator. The result follows the order of the folders given.
    folders.Add(root + q("sub"));
    folders.Add(root);
    const auto files = TFileUtils::FindFilesInFolders(folders);
    EXPECT_EQ(files->ToQStringList(),
              (QStringList{root + q("sub/d.txt"), root + q("a.txt"), root + q("b.TXT"), root + q("c.log")}));
    EXPECT_EQ(sizeAt(*files, 0), 3);
}

TEST_F(FileTree, FindFoldersRecursiveStopsAtTheDepth)
{
    // The limit is the depth of the whole path, not a distance from the root. If the root has
    // depth 2, a limit of 3 admits sub/ but not sub/deep/, and a limit of 2 admits nothing. A
    // limit of -1 means no limit.
    const int base = TFileUtils::PathDepth(root);
    const auto all = TFileUtils::FindFoldersRecursive(root, -1);
    EXPECT_TRUE(all->Sorted());
    EXPECT_EQ(all->ToQStringList(), (QStringList{root + q(".hid/"), root + q("sub/"), root + q("sub/deep/")}));
    EXPECT_EQ(TFileUtils::FindFoldersRecursive(root, base + 1)->ToQStringList(),
              (QStringList{root + q(".hid/"), root + q("sub/")}));
    EXPECT_EQ(TFileUtils::FindFoldersRecursive(root, base)->Count(), 0);

    TStringList given;
    given.Add(q("zzz"));
    TFileUtils::FindFoldersRecursive(root, given, base + 1);
    EXPECT_EQ(given.Count(), 3);
    // A list passed in is appended to without sorting; sorted, zzz would not stand first.
    EXPECT_EQ(given[0], q("zzz"));
}

TEST_F(FileTree, WholeFileReadsAndSizes)
{
    // The literal is split because c, a and f are hex digits and would otherwise be read as part
    // of the last escape. The three leading bytes are the UTF-8 mark, which must not appear in the
    // text.
    writeFile(root + q("utf8.txt"), "\xEF\xBB\xBF" "caf\xC3\xA9");
    writeFile(root + q("latin.txt"), "caf\xE9 \x80");
    EXPECT_EQ(TFileUtils::LoadFileToString(root + q("utf8.txt")), q("caf\xC3\xA9"));
    // The bytes E9 and 80 are not valid UTF-8 here, so they are read as Windows-1252, where 80 is
    // the euro sign.
    EXPECT_EQ(TFileUtils::LoadFileToString(root + q("latin.txt")), q("caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_EQ(TFileUtils::LoadFileToString(root + q("c.log")), QString());
    EXPECT_EQ(TFileUtils::GetFileSize(root + q("a.txt")), 5);
    EXPECT_THROW(TFileUtils::LoadFileToString(root + q("none.txt")), EFOpenError);
    EXPECT_THROW(TFileUtils::GetFileSize(root + q("none.txt")), EFOpenError);
}

TEST_F(FileTree, SetFileDateSetsTheLastWriteTime)
{
    const QString path = root + q("a.txt");
    const TDateTime when = plat::EncodeDate(2005, 6, 7) + plat::EncodeTime(8, 9, 10);
    ASSERT_TRUE(TFileUtils::SetFileDate(path, when));
    // The date is taken as local time, as this QDateTime constructor does.
    EXPECT_EQ(QFileInfo(path).lastModified(), QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10)));
    EXPECT_EQ(TFileUtils::GetFileSize(path), 5); // the content is untouched
    EXPECT_FALSE(TFileUtils::SetFileDate(root + q("none.txt"), when));
    EXPECT_FALSE(QFile::exists(root + q("none.txt")));
    // A date that is not a number is refused with false.
    EXPECT_FALSE(TFileUtils::SetFileDate(path, std::nan("")));
}

TEST(FileUtils, CreateTempFileNameMakesAPrivateFileOfItsOwn)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Tells an unset variable from an empty one, so the process gets back exactly the state it
    // had.
    auto restoreTmp = [&] { hadTmp ? qputenv("TMPDIR", oldTmp) : qunsetenv("TMPDIR"); };
    qputenv("TMPDIR", tmp.path().toUtf8());
    const QString folder = TFileUtils::GetTempFolder();
    const QString a = TFileUtils::CreateTempFileName(q(".avi"));
    const QString b = TFileUtils::CreateTempFileName(q(".avi"));
    // Restored before the checks, since a failing ASSERT below would leave the test at once.
    restoreTmp();

    EXPECT_EQ(folder, tmp.path() + u'/');
    for (const QString &name : {a, b}) {
        EXPECT_TRUE(name.startsWith(folder + q("zudud_"))) << name.toStdString();
        EXPECT_TRUE(name.endsWith(q(".avi"))) << name.toStdString();
        struct stat st {};
        // lstat does not follow links, so a link in place of a regular file would fail the next
        // check.
        ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Only the owner may read and write the file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no stray ".tmp" file

    // A $TMPDIR that names no folder falls back to /tmp, never to the current folder.
    qputenv("TMPDIR", (tmp.path() + q("/missing")).toUtf8());
    EXPECT_EQ(TFileUtils::GetTempFolder(), q("/tmp/"));
    // A $TMPDIR that names a file: nothing can be created there.
    writeFile(tmp.path() + q("/plain"), "x");
    qputenv("TMPDIR", (tmp.path() + q("/plain")).toUtf8());
    // EXPECT rather than ASSERT, so the restore below runs even if this fails.
    EXPECT_THROW(TFileUtils::CreateTempFileName(q(".tmp")), ECreateTempFileError);
    restoreTmp();
}

TEST(FileUtils, PathOperations)
{
    // Results use forward slashes whatever the input used, a separator at the end does not count
    // as a level, and a path without a parent gives a single slash.
    struct Case {
        const char *path, *parent;
    } parents[] = {
        {"c:/a/b/", "c:/a/"}, {"name", "/"}, {"/a/b", "/a/"}, {"\\x\\y\\", "/x/"}, {"/", "/"}, {"", "/"},
    };
    for (const auto &c : parents)
        EXPECT_EQ(TFileUtils::GetParentFolder(q(c.path)), q(c.parent)) << c.path;

    EXPECT_EQ(TFileUtils::RemoveTrailingBackslash(q("/a/b/")), q("/a/b"));
    // With a space after the backslash only the space goes, and the backslash stays.
    EXPECT_EQ(TFileUtils::RemoveTrailingBackslash(q("c:\\a\\ ")), q("c:\\a\\"));
    EXPECT_EQ(TFileUtils::RemoveTrailingBackslash(q("/a\\")), q("/a"));
    EXPECT_TRUE(TFileUtils::HasTrailingBackslash(q("/a/")));
    EXPECT_TRUE(TFileUtils::HasTrailingBackslash(q("a\\")));
    EXPECT_FALSE(TFileUtils::HasTrailingBackslash(q("/a")));
    EXPECT_FALSE(TFileUtils::HasTrailingBackslash(QString()));

    EXPECT_EQ(TFileUtils::RemoveInvalidFileNameChars(q("a:b?c.txt")), q("abc.txt"));
    // Invalid characters are dropped, not replaced; a tab and an accented letter are kept.
    EXPECT_EQ(TFileUtils::RemoveInvalidFileNameChars(q("\"<x>|*/\\\t\xC3\xA9")), q("x\t\xC3\xA9"));

    // Depth counts the non-empty parts between separators of either kind, so the doubled separator
    // in /a//b/ adds nothing and the result is 2.
    struct Depth {
        const char *path;
        int depth;
    } depths[] = {{"C:\\\\a", 2}, {"C:\\a\\b", 3}, {"/a/b", 2}, {"/a//b/", 2}, {"", 0}, {"/", 0}, {"x", 1}};
    for (const auto &d : depths)
        EXPECT_EQ(TFileUtils::PathDepth(q(d.path)), d.depth) << d.path;
}
