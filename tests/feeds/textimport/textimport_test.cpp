/*
 * Checks how text files, web pages, saved pages and mail folders are turned into plain text. Each
 * test writes its input into a temporary folder that is also the current one, runs an importer or
 * a search over it, and compares the text, the progress calls and the files written there. The
 * tests go from single words and files to file lists, folder searches and whole mail folders with
 * sub-folders. The mail tests keep the text of the last progress call, since that one carries the
 * complete import.
 */
#include "feeds/ImportText.h"

#include "../AnalysisTestSupport.h"
#include "core/FileUtils.h"
#include "feeds/MailFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates missing parent folders and replaces an existing file. It returns void because
// ASSERT_TRUE needs that; a failed open leaves only this helper, and the test goes on with the
// failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file, so whether a file exists
// has to be tested separately.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test works in a folder of its own, which is also the current folder (the output files and
// the log lie there).
class TextImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Remembered before the switch so that TearDown can go back to it.
        m_old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    // Leaves the temporary folder before m_dir deletes it, as some platforms refuse to remove the
    // current folder.
    void TearDown() override { QDir::setCurrent(m_old); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// One message in mbox form: the "From " line without a colon starts it and a blank line ends it.
// The number appears in both subject and body, so a test can tell which mails were read.
QByteArray plainMail(int n)
{
    return "From sender@example.org Mon Jan  1 00:00:00 2024\n"
           "From: Sender <sender@example.org>\n"
           "Subject: Subject number " + QByteArray::number(n) + "\n"
           "\n"
           "Body text of message " + QByteArray::number(n) + ".\n\n";
}

} // namespace

TEST_F(TextImport, ExtractsWordRuns)
{
    TImportText import;
    // In the second case the all-capital WORLD and "abc," are dropped, yet "now." stays: three
    // letters pass with a full stop but not with a comma. In the fourth, a run of 30 letters is
    // cut after the 26th and the other four follow as a word of their own.
    const struct { const char *text, *words; } cases[] = {
        {"The quick brown foxes jumped.", "quick brown foxes jumped."},
        {"Hello WORLD abc, what? now.", "Hello what? now."},
        {"", ""},
        {"abcdefghijklmnopqrstuvwxyzabcd", "abcdefghijklmnopqrstuvwxyz abcd"},
        {"Xylophones", "Xylophones"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(import.ExtractWords(QString::fromLatin1(c.text)), QString::fromLatin1(c.words)) << c.text;
}

TEST_F(TextImport, ReadsTextAndHtmlFiles)
{
    TImportText import;
    writeFile(path("notes.txt"), "Sentences are here. Another sentence follows now. Tiny end");
    // Only the middle sentence comes back, neither the opening one nor the tail without a full
    // stop.
    EXPECT_EQ(import.ReadTextFile(path("notes.txt")), "Another sentence follows now.");
    writeFile(path("page.html"),
              "<!DOCTYPE html><html><head><title>Title</title></head><body><script>var a = 1;</script>"
              "<p>Hello <b>world</b></p><!-- a note --><style>p { color: red }</style></body></html>");
    // The title, script, comment and style add nothing, and the bold tag leaves no extra blank
    // inside the sentence.
    EXPECT_EQ(import.ReadHtmlFile(path("page.html")), "Hello world");
    // A missing file raises an error instead of giving empty text; ReadFiles passes the same error
    // on further down.
    EXPECT_THROW(import.ReadTextFile(path("missing.txt")), EFOpenError);
}

TEST_F(TextImport, ReadsDocumentsByExtensionWithALog)
{
    writeFile(path("docs/a.txt"), "This first text file holds three sentences. Second one is here too! Third.");
    writeFile(path("docs/B.TXT"), "Capital letters in the extension do not matter here.");
    writeFile(path("docs/c.htm"), "<html><body><p>Pages written as markup are read too.</p></body></html>");
    writeFile(path("docs/d.pdf"), "%PDF-1.4 binary stuff");
    TStringList files;
    for (const char *name : {"docs/a.txt", "docs/B.TXT", "docs/c.htm", "docs/d.pdf"})
        files.Add(path(QString::fromLatin1(name)));
    TStringList extensions;
    // Extensions are listed without a dot and compared without regard to case, so B.TXT is read.
    // The list has no pdf, so d.pdf is skipped.
    extensions.SetCommaText(QStringLiteral("htm,html,txt,doc"));

    // The log is written only if the file already exists, so an empty one is created to switch it
    // on.
    writeFile(path("logfile.txt"), "");
    TSearchHardDrive search;
    QStringList progress;
    // The handler gets the total first, but the text shows the position first, as in "2/4".
    search.OnProgress = [&](TCustomSearch *, int total, int position) {
        progress << QStringLiteral("%1/%2").arg(position).arg(total);
    };
    search.ReadFiles(files, extensions);
    // Five calls for four files: the first position is reported twice, and the skipped pdf still
    // counts towards 4/4.
    EXPECT_EQ(progress, QStringList({"1/4", "1/4", "2/4", "3/4", "4/4"}));
    // One entry for each file read, in list order and without the short words; the pdf leaves no
    // entry.
    EXPECT_EQ(search.results.ToQStringList(),
              QStringList({"first text file holds three sentences. Second here",
                           "Capital letters extension matter here.", "Pages written markup read too."}));
    // The log names each file in list order and ends its lines with CR LF on every platform.
    EXPECT_EQ(QString::fromUtf8(readFile(path("logfile.txt"))),
              "DONE - " + files[0] + "\r\nDONE - " + files[1] + "\r\nDONE - " + files[2] + "\r\nSKIPPED - " +
                  files[3] + "\r\n");
    // The run also writes its results to this file in the current folder.
    EXPECT_EQ(readFile(path("alltext.txt")), search.results.Text().toUtf8());

    // Without the log file nothing is logged; a file that cannot be read ends the run.
    QFile::remove(path("logfile.txt"));
    // A new object, so its result count covers only this run.
    TSearchHardDrive again;
    TStringList broken;
    broken.Add(path("docs/a.txt"));
    broken.Add(path("docs/gone.txt"));
    EXPECT_THROW(again.ReadFiles(broken, extensions), EFOpenError);
    EXPECT_FALSE(QFile::exists(path("logfile.txt")));
    // The text of a.txt, read before the missing file ended the run, is kept.
    EXPECT_EQ(again.results.Count(), 1);
}

TEST_F(TextImport, SearchesAFolderForAPattern)
{
    writeFile(path("docs/one.txt"), "Words of the first kind are here.");
    writeFile(path("docs/two.TXT"), "Words of the second kind are here.");
    writeFile(path("docs/three.doc"), "Not listed by the pattern at all.");
    TSearchHardDrive search;
    // The pattern ignores case, so two.TXT is found as well, while the .doc file is not.
    EXPECT_EQ(search.Search(path("docs/*.txt")).Count(), 2);
    // Without patterns nothing is searched, and the count returned is 0.
    EXPECT_EQ(search.SearchAll(TStringList()), 0);
}

TEST_F(TextImport, ReadsAFolderOfSavedPagesOncePerFile)
{
    const QString pages = path("pages");
    writeFile(pages + "/a.html", "<html><body><p>The first saved page has text.</p></body></html>");
    writeFile(pages + "/sub/b.htm", "<html><body><p>The second saved page has more text.</p></body></html>");
    writeFile(pages + "/c.php", "<html><body><p>The third page came from a script.</p></body></html>");
    // Fits both *.htm* and *.php*, but its text may appear only once in the results.
    writeFile(pages + "/d.php.html", "<html><body><p>The fourth page matches two patterns.</p></body></html>");
    writeFile(pages + "/e.css", "body { color: red }");
    TSearchIECache search;
    // Replaces the folder to search with the test's own, so no real browser cache is read.
    search.cacheFolder = pages;
    int calls = 0;
    search.OnProgress = [&](TCustomSearch *, int, int) { ++calls; };
    TStringList patterns;
    patterns.SetCommaText(QStringLiteral("*.htm*,*.asp*,*.php*"));
    EXPECT_EQ(search.SearchAll(patterns), 4);
    QStringList texts = search.results.ToQStringList();
    // The order in which a folder lists its files is not fixed, so only the set of texts is
    // compared.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"The first saved page has text.", "The fourth page matches two patterns.",
                                  "The second saved page has more text.", "The third page came from a script."}));
    EXPECT_EQ(calls, 5); // a, b, d for the first pattern; c and d for the third
    EXPECT_EQ(readFile(path("alltext_html_ie_cache.txt")), search.results.Text().toUtf8());
}

TEST_F(TextImport, MailOfAnMboxAndItsSubFolders)
{
    QByteArray mbox = plainMail(1);
    // The subject is encoded in UTF-8 and the body in iso-8859-1, so each has to be decoded by its
    // own charset: =C3=BC becomes ü and =E9 becomes é. Of the two alternatives only the plain text
    // part may be used.
    mbox += "From someone Mon Jan  1 00:00:00 2024\n"
            "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n"
            "MIME-Version: 1.0\n"
            "Content-Type: multipart/alternative; boundary=\"xx\"\n"
            "\n"
            "--xx\n"
            "Content-Type: text/plain; charset=iso-8859-1\n"
            "Content-Transfer-Encoding: quoted-printable\n"
            "\n"
            "Caf=E9 au lait\n"
            "--xx\n"
            "Content-Type: text/html\n"
            "\n"
            "<p>not this one</p>\n"
            "--xx--\n"
            "\n";
    // With no plain text part to choose, the markup itself is turned into text.
    mbox += "From someone Mon Jan  1 00:00:00 2024\n"
            "Subject: Only markup\n"
            "Content-Type: text/html\n"
            "\n"
            "<html><body><p>Marked <b>up</b></p></body></html>\n";
    writeFile(path("mail/Sent"), mbox);
    // Sub-folders of the mbox Sent lie in Sent.sbd next to it. The .msf index beside Old must not
    // be taken for a mail folder, hence two folders below and not three.
    writeFile(path("mail/Sent.sbd/Old"), plainMail(4));
    writeFile(path("mail/Sent.sbd/Old.msf"), "index of the mail program");

    const QList<plat::MailFolder> folders = plat::CollectMailFolders(path("mail/Sent"));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].count, 3);
    EXPECT_EQ(folders[1].count, 1);

    TImportText import;
    import.mailFolder = path("mail/Sent");
    QStringList calls;
    QString whole;
    import.OnProgress = [&](TImportText *, int done, const QString &message, const QString &text, int total) {
        calls << QStringLiteral("%1 %2 %3").arg(message).arg(done).arg(total);
        whole = text;
    };
    import.ImportOutlookFolder();
    // Four mails are too few for a report in between, so the single call is the closing one with
    // the whole text.
    EXPECT_EQ(calls, QStringList({"Importing outlook 4 4"}));
    // Each mail adds a blank, its subject, a blank and its body (line breaks of bodies aside).
    EXPECT_TRUE(whole.startsWith(" Subject number 1 Body"));
    // The mails of Sent come first, in file order, then those of the sub-folder.
    EXPECT_EQ(whole.simplified(), QString::fromUtf8("Subject number 1 Body text of message 1. Grüße Café au lait "
                                                    "Only markup Marked up Subject number 4 Body text of message 4."));
}

TEST_F(TextImport, MaildirWithSubFolders)
{
    // A Maildir file holds one message without the mbox "From " line, so everything up to the
    // first line break is cut off.
    writeFile(path("Maildir/cur/1.mail"), plainMail(1).mid(plainMail(1).indexOf('\n') + 1));
    writeFile(path("Maildir/new/2.mail"), plainMail(2).mid(plainMail(2).indexOf('\n') + 1));
    // A sub-folder of a Maildir is a folder with a leading dot that has its own cur.
    writeFile(path("Maildir/.Archive/cur/3.mail"), plainMail(3).mid(plainMail(3).indexOf('\n') + 1));
    QDir().mkpath(path("Maildir/tmp"));
    TImportText import;
    import.mailFolder = path("Maildir");
    QString whole;
    int total = 0;
    import.OnProgress = [&](TImportText *, int, const QString &, const QString &text, int t) {
        whole = text;
        total = t;
    };
    import.ImportOutlookFolder();
    // One mail each from cur, new and the sub-folder. The text is checked piece by piece, so the
    // order of the folders is left open.
    EXPECT_EQ(total, 3);
    EXPECT_TRUE(whole.contains("Subject number 1 Body text of message 1."));
    EXPECT_TRUE(whole.contains("Subject number 2"));
    EXPECT_TRUE(whole.contains("Subject number 3"));
}

TEST_F(TextImport, AtMostFiveHundredMails)
{
    QByteArray mbox;
    // 120 more than the limit, so the cut falls inside a single mailbox.
    for (int i = 1; i <= 620; ++i)
        mbox += plainMail(i);
    writeFile(path("Sent"), mbox);
    TImportText import;
    import.mailFolder = path("Sent");
    std::vector<std::pair<int, int>> calls;
    QString last;
    import.OnProgress = [&](TImportText *, int done, const QString &, const QString &text, int total) {
        calls.emplace_back(done, total);
        last = text;
    };
    import.ImportOutlookFolder();
    ASSERT_EQ(calls.size(), 51u); // every 10 mails, then the whole text
    // The total is already the limited 500, not the 620 mails in the file.
    EXPECT_EQ(calls[0], std::make_pair(10, 500));
    EXPECT_EQ(calls[49], std::make_pair(500, 500));
    // The same numbers as the call before: the fiftieth report in steps of ten and the closing one
    // both stand at 500.
    EXPECT_EQ(calls[50], std::make_pair(500, 500));
    EXPECT_TRUE(last.contains("Subject number 500 "));
    // The first 500 mails in file order are kept. The blank after the number makes the search
    // match the whole number.
    EXPECT_FALSE(last.contains("Subject number 501 "));
}

// Neither a missing folder nor one without mail raises an error, and the handler is not called
// even for a closing report.
TEST_F(TextImport, NoMailFolderNoText)
{
    TImportText import;
    import.mailFolder = path("nothing-here");
    int calls = 0;
    import.OnProgress = [&](TImportText *, int, const QString &, const QString &, int) { ++calls; };
    import.ImportOutlookFolder();
    EXPECT_EQ(calls, 0);
    // Creates a folder that exists but is neither a Maildir nor an mbox.
    writeFile(path("empty-folder/readme"), "not a mail folder");
    import.mailFolder = path("empty-folder");
    import.ImportOutlookFolder();
    EXPECT_EQ(calls, 0);
}
