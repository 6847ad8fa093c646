// The FTP mirror against a real FTP server (pyftpdlib on 127.0.0.1), plain and with explicit TLS,
// passive and active: whole mirror, changed-only mirror, a file that fails in the middle of a run
// (sent by the next run), the login's failure without the password in its text, and the folder
// listing of the directory chooser.
#include "platform/rtl/DateTime.h"
#include "publishing/FTPPublish.h"
#include "tests/core/QtPrint.h"
#include "tests/support/FtpTestServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An ASSERT in this helper returns from the helper only: the failure is recorded, but the calling
// test goes on without the file. An invalid modified, the default, leaves the file with the time
// of writing.
void writeFile(const QString &path, const QByteArray &data, const QDateTime &modified = QDateTime())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    // The time is set on a second open, once close() has flushed the data. Setting it while
    // written bytes were still buffered would let the later flush move it back to now.
    if (modified.isValid()) {
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, so comparing it with
    // real content fails visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Relative name -> bytes of every file under a folder.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> result;
    // Hidden files are included so that a leftover with a dot name also shows up as a difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Names relative to the given folder let a local tree and a server tree compare equal. The
        // map sorts by name, so the order of the directory walk does not matter.
        result.insert(QDir(folder).relativeFilePath(file), readFile(file));
    }
    return result;
}

class FtpPublishTest : public ::testing::Test {
protected:
    QString site() const { return m_local.path() + QStringLiteral("/publish/My Blog"); }

    // No times are passed, so these files count as just written. The changed-only run with a
    // moment one day back relies on that.
    void makeSite()
    {
        writeFile(site() + "/index.htm", "<html>index</html>");
        writeFile(site() + "/rss.xml", "<rss version=\"2.0\"/>");
        writeFile(site() + "/2008/03/My first post.htm", "first");
        writeFile(site() + "/2008/04/second.htm", QByteArray(70000, 'x'));
        // The length is given because the zero byte at index 3 would otherwise end the data: 4 + 6
        // + 2 = 12 bytes. The literal is split since "b" is a hex digit and would join the \x00
        // escape. The zero, the high bytes and the line break would reveal a transfer that treats
        // the file as text.
        writeFile(site() + "/images/cat (1).jpg", QByteArray("\xff\xd8\xff\x00" "binary\r\n", 12));
    }

    void point(TFTPPublish &ftp, const qbtest::FtpTestServer &server, bool passive = true)
    {
        ftp.Host = "127.0.0.1";
        ftp.Port = server.port();
        ftp.UserName = server.user();
        ftp.Password = server.password();
        ftp.Passive = passive;
        // The server's CA file decides on TLS, so the flag given to the server's constructor sets
        // both ends and they cannot disagree.
        ftp.UseTls = !server.caFile().isEmpty();
        ftp.CaFile = server.caFile();
        ftp.LocalFolder = site();
        ftp.RemoteFolder = "www/blog";
    }

    QTemporaryDir m_local;
};

TEST_F(FtpPublishTest, MirrorsTheWholeTreePlainAndTlsPassiveAndActive)
{
    const struct {
        bool tls;
        bool passive;
    } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    // One local site serves all four combinations, since publishing is expected only to read it.
    makeSite();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("tls=") + (c.tls ? "1" : "0") + " passive=" + (c.passive ? "1" : "0"));
        qbtest::FtpTestServer server(c.tls);
        ASSERT_NO_THROW(server.start());
        TFTPPublish ftp;
        point(ftp, server, c.passive);
        std::vector<std::pair<int, int>> positions;
        QStringList names;
        ftp.OnProgress = [&](TFTPPublish *, const QString &file, qint64 size, int index, int count) {
            positions.emplace_back(index, count);
            names << QDir(site()).relativeFilePath(file);
            EXPECT_EQ(QFileInfo(file).size(), size);
        };
        ASSERT_NO_THROW(ftp.Connect()) << server.log().toStdString();
        EXPECT_TRUE(ftp.Publish(false, 0)) << ftp.LastError.toStdString() << server.log().toStdString();
        ftp.Disconnect();
        // The folder's own files come before those of its sub-folders; every position once.
        EXPECT_EQ(names, QStringList({"index.htm", "rss.xml", "2008/03/My first post.htm", "2008/04/second.htm",
                                      "images/cat (1).jpg"}));
        // Fatal on purpose: the loop below indexes entries 0 to 4 and would read past the end of a
        // shorter list.
        ASSERT_EQ(positions.size(), 5u);
        // Positions count from 1, so entry 0 must be (1, 5) and entry 4 must be (5, 5).
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(positions[size_t(i)], std::make_pair(i + 1, 5));
        // Byte for byte, no temporary names left over.
        EXPECT_EQ(tree(server.root() + "/www/blog"), tree(site()));
    }
}

TEST_F(FtpPublishTest, ChangedOnlySendsFilesWrittenAtOrAfterTheMoment)
{
    // The three files straddle this moment: one second before it is skipped, exactly on it is
    // sent, sixty seconds after it is sent. The exact case also needs the moment to survive its
    // conversion to TDateTime without moving past the file's time.
    const QDateTime since = QDateTime::currentDateTime().addSecs(-3600);
    writeFile(site() + "/old.htm", "old", since.addSecs(-1));
    writeFile(site() + "/exact.htm", "exact", since);
    writeFile(site() + "/2008/03/new.htm", "new", since.addSecs(60));
    qbtest::FtpTestServer server;
    ASSERT_NO_THROW(server.start());
    TFTPPublish ftp;
    point(ftp, server);
    ASSERT_NO_THROW(ftp.Connect());
    EXPECT_TRUE(ftp.Publish(true, plat::DateTimeFromQDateTime(since)));
    QMap<QString, QByteArray> expected{{"exact.htm", "exact"}, {"2008/03/new.htm", "new"}};
    EXPECT_EQ(tree(server.root() + "/www/blog"), expected);

    // Without changed-only every file goes, however old.
    EXPECT_TRUE(ftp.Publish(false, plat::DateTimeFromQDateTime(since)));
    EXPECT_EQ(tree(server.root() + "/www/blog"), tree(site()));
}

TEST_F(FtpPublishTest, AFileThatFailsIsReportedAndSentByTheNextRun)
{
    makeSite();
    qbtest::FtpTestServer server;
    ASSERT_NO_THROW(server.start());
    // A file where the folder 2008/03 must go: that folder cannot be made, its post not stored.
    writeFile(server.root() + "/www/blog/2008/03", "in the way");
    // The old copy of a file that does go stays until its new copy is complete.
    writeFile(server.root() + "/www/blog/index.htm", "old index");

    TFTPPublish ftp;
    point(ftp, server);
    ASSERT_NO_THROW(ftp.Connect());
    // A TDateTime counts in days, so this is the same time yesterday and every file of the site is
    // newer.
    const TDateTime lastPublished = plat::Now() - 1;
    EXPECT_FALSE(ftp.Publish(true, lastPublished));
    // Only the post in 2008/03 is listed. 2008/04/second.htm is not, so one blocked sub-folder
    // must not take its sibling down with it.
    EXPECT_EQ(ftp.FailedFiles, QStringList{"2008/03/My first post.htm"});
    // Stopped tells an aborted run from one that ran to its end with failures; Publish returns
    // false for both.
    EXPECT_FALSE(ftp.Stopped);
    EXPECT_FALSE(ftp.LastError.isEmpty());
    EXPECT_FALSE(ftp.LastError.contains(server.password()));
    // The files after the failing one went all the same.
    EXPECT_EQ(readFile(server.root() + "/www/blog/index.htm"), "<html>index</html>");
    EXPECT_EQ(readFile(server.root() + "/www/blog/images/cat (1).jpg"), readFile(site() + "/images/cat (1).jpg"));

    // The caller kept LastPublished: the next changed-only run sends the file.
    QFile::remove(server.root() + "/www/blog/2008/03");
    // There is no new Connect here: the same object must still be able to publish after the failed
    // file.
    EXPECT_TRUE(ftp.Publish(true, lastPublished)) << ftp.LastError.toStdString();
    EXPECT_EQ(tree(server.root() + "/www/blog"), tree(site()));
}

TEST_F(FtpPublishTest, ARefusedLoginRaisesWithoutThePassword)
{
    qbtest::FtpTestServer server;
    ASSERT_NO_THROW(server.start());
    TFTPPublish ftp;
    point(ftp, server);
    ftp.Password = "wrong-Secret-42";
    // A try block instead of EXPECT_THROW, because the message itself is examined. An exception of
    // another type would escape and fail the test.
    try {
        ftp.Connect();
        FAIL() << "the login should be refused";
    } catch (const plat::EFtpError &e) {
        EXPECT_FALSE(e.Message.contains("wrong-Secret-42")) << e.Message.toStdString();
        EXPECT_FALSE(e.Message.isEmpty());
    }

    // A server that does not answer at all.
    server.stop();
    // With the right password back in place, only the stopped server can be the cause of the
    // failure.
    ftp.Password = server.password();
    EXPECT_THROW(ftp.Connect(), plat::EFtpConnectionError);
}

TEST_F(FtpPublishTest, AbortStopsTheRunAndNamesWhatWasNotSent)
{
    makeSite();
    qbtest::FtpTestServer server;
    ASSERT_NO_THROW(server.start());
    TFTPPublish ftp;
    point(ftp, server);
    ASSERT_NO_THROW(ftp.Connect());
    // The progress call comes before its file is sent. Aborting at index 3 therefore leaves files
    // 1 and 2 on the server and puts the third, along with the two after it, into FailedFiles.
    ftp.OnProgress = [](TFTPPublish *sender, const QString &, qint64, int index, int) {
        if (index == 3)
            sender->Abort();
    };
    EXPECT_FALSE(ftp.Publish(false, 0));
    EXPECT_TRUE(ftp.Stopped);
    EXPECT_EQ(ftp.FailedFiles, QStringList({"2008/03/My first post.htm", "2008/04/second.htm", "images/cat (1).jpg"}));
    EXPECT_EQ(tree(server.root() + "/www/blog").keys(), QStringList({"index.htm", "rss.xml"}));
}

TEST(FtpClientTest, ListsTheFoldersOfAServerFolderPlainAndTls)
{
    for (const bool tls : {false, true}) {
        qbtest::FtpTestServer server(tls);
        ASSERT_NO_THROW(server.start());
        QDir().mkpath(server.root() + "/site/www");
        QDir().mkpath(server.root() + "/site/old stuff");
        QDir().mkpath(server.root() + "/logs");
        writeFile(server.root() + "/site/readme.txt", "not a folder");
        plat::FtpClient client;
        client.setHost("127.0.0.1", server.port());
        client.setUserName(server.user());
        client.setPassword(server.password());
        client.setTls(tls);
        client.setCaFile(server.caFile());
        ASSERT_NO_THROW(client.connect());
        EXPECT_EQ(client.entryPath(), "/");
        QStringList top = client.listFolders("/");
        // Sorted before comparing, so the test does not depend on the order in which the server
        // lists its entries.
        top.sort();
        EXPECT_EQ(top, QStringList({"logs", "site"}));
        QStringList below = client.listFolders("/site");
        below.sort();
        EXPECT_EQ(below, QStringList({"old stuff", "www"}));
        // A folder without sub-folders gives an empty list, while a missing one raises, so a
        // caller can tell the two apart.
        EXPECT_TRUE(client.listFolders("/site/www").isEmpty());
        EXPECT_THROW(client.listFolders("/missing"), plat::EFtpError);
    }
}

TEST(FtpClientTest, ANameWithALineBreakIsRefusedBeforeItReachesTheServer)
{
    plat::FtpClient client;
    client.setHost("127.0.0.1", 1);
    QTemporaryDir dir;
    // The local file exists, so a missing source cannot be what raises the error.
    writeFile(dir.path() + "/a", "a");
    // An FTP command ends at its line break, so the rest of this name would reach a server as a
    // second command, DELE. The next check does the same with a lone line feed in a folder name.
    EXPECT_THROW(client.storeFile(dir.path() + "/a", "/www/a\r\nDELE /index.htm"), plat::EFtpError);
    EXPECT_THROW(client.makeFolders({"/www\nRMD /"}), plat::EFtpError);
}

TEST(FtpClientTest, ParsesFolderListings)
{
    // Unix and DOS style lines are mixed. Kept are entries marked "d" or <DIR>; plain files, the
    // link, "." and the total line are dropped. "old stuff" must keep its space, and its date has
    // a year where the first line has a time.
    const QByteArray listing = "drwxr-xr-x   2 root     root         4096 Dec 18 01:54 www\r\n"
                               "-rw-r--r--   1 root     root            3 Dec 18 01:54 x.txt\r\n"
                               "drwxr-xr-x   2 ann      ann          4096 Jan  1  2008 old stuff\r\n"
                               "lrwxrwxrwx   1 ann      ann             4 Jan  1  2008 link -> www\r\n"
                               "drwxr-xr-x   2 ann      ann          4096 Jan  1  2008 .\r\n"
                               "03-03-08  12:00PM       <DIR>          Dos Folder\r\n"
                               "03-03-08  12:00PM                  123 file.txt\r\n"
                               "total 12\r\n";
    EXPECT_EQ(plat::FtpClient::ParseFolderListing(listing), QStringList({"www", "old stuff", "Dos Folder"}));
}

TEST(FtpPublishPaths, RemoteFoldersFromTheTopDown)
{
    // Each parent comes before its child, because a folder can only be made inside one that
    // exists.
    EXPECT_EQ(TFTPPublish::RemoteDirs("/www/blog/2008/03"), QStringList({"/www", "/www/blog", "/www/blog/2008", "/www/blog/2008/03"}));
    // Backslashes count as separators, and the doubled and trailing slashes add no empty level:
    // three names remain.
    EXPECT_EQ(TFTPPublish::RemoteDirs("\\www\\blog//x/"), QStringList({"/www", "/www/blog", "/www/blog/x"}));
    // The root itself needs no making, so the list is empty.
    EXPECT_TRUE(TFTPPublish::RemoteDirs("/").isEmpty());
}

} // namespace
