// The reading-log document and its upload: well-formed whatever the values, weights with '.', and
// messages marked sent only after the service accepted the upload.
#include "core/model/qxBaseSource.h"
#include "core/model/qxCategoryCollection.h"
#include "core/qxFriends.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "publishing/QuillboxJabber.h"
#include "publishing/ReadingLog.h"
#include "tests/support/ServiceStandIn.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Tells whether the whole text parses as XML. QXmlStreamReader also reports atEnd() once it has
// hit an error, so the loop stops on malformed input and hasError() afterwards gives the verdict.
bool wellFormed(const QString &text, QString *error = nullptr)
{
    QXmlStreamReader r(text);
    while (!r.atEnd())
        r.readNext();
    if (r.hasError() && error)
        *error = r.errorString();
    return !r.hasError();
}

class ReadingLogTest : public ::testing::Test {
protected:
    // Prepares one archive and three friends for each test. The first friend has both archived
    // messages, the second has groups but no messages, and the third is not public and so must
    // never appear in a log.
    void SetUp() override
    {
        saved = QLocale();
        // Number formatting that follows the default locale would now write 120,25, so the tests
        // that expect 120.25 fail if the log depends on the user's settings.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // a decimal comma
        archive.ArchiveFolder = dir.filePath("archive");
        archive.ArchiveMessage("Hello there, <friend> & co", "Greetings", "pal@service.example/home", "me@service.example", 1);
        archive.ArchiveMessage("A second message", "Again", "", "pal@service.example", 0);

        auto *pal = friends.Add();
        pal->email = "pal@service.example";
        pal->nickname = "Pal \"the\" <best>";
        pal->publicfriend = true;
        auto *quiet = friends.Add();
        quiet->email = "quiet@service.example";
        quiet->publicfriend = true;
        quiet->groups.Add("work \"team\"");
        quiet->groups.Add("chess");
        auto *hidden = friends.Add();
        hidden->email = "hidden@service.example";
        hidden->publicfriend = false;
    }
    // The default locale belongs to the whole process, so it is put back to keep the decimal comma
    // out of later tests.
    void TearDown() override { QLocale::setDefault(saved); }

    QLocale saved;
    QTemporaryDir dir;
    TQuillboxJabber archive;
    TqxFriends friends;
};

// FriendsXml must run first: its result is an input of Document, and as it collects messages it
// also notes in the log's Pending what has to be marked as sent later.
TEST_F(ReadingLogTest, DocumentIsWellFormedWithEscapedValuesAndDotDecimals)
{
    TReadingLog log;
    const QString friendsXml = log.FriendsXml(friends, archive);
    // "ab" has the highest count, 9, but a weight of only 1, and must be missing from the
    // document, so a high count alone does not get a word in. "boats" at exactly 100 stays and is
    // written without decimals.
    const std::vector<TTopWord> words = {{"fish & <chips>", 3, 120.25}, {"ab", 9, 1}, {"boats", 1, 100}};
    const QString items = "<items>\r<item id=\"1\">\r<title><![CDATA[A title]]></title>\r</item>\r</items>\r";
    const QString doc = TReadingLog::Document("ann <&> \"x\"", items, words, friendsXml);
    QString error;
    EXPECT_TRUE(wellFormed(doc, &error)) << error.toStdString() << "\n" << doc.toStdString();
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<alldata>\r<profile>\r<email>email</email>\r"
                               "<username>ann &lt;&amp;&gt; &quot;x&quot;</username>\r</profile>\r<itemdata>\r<items>"));
    EXPECT_TRUE(doc.contains("</items>\r</itemdata>\r<vocabase>\r"
                             "<word count=\"3\" weight=\"120.25\">fish &amp; &lt;chips&gt;</word>\r"
                             "<word count=\"1\" weight=\"100\">boats</word>\r</vocabase>\r<friends>"))
        << doc.toStdString();
    EXPECT_FALSE(doc.contains(">ab<"));
    EXPECT_TRUE(doc.endsWith("</friends></alldata>\r"));
    // The check stops at the friends part because exported messages have CR LF line ends of their
    // own. If the tag were missing, left(-1) would return the whole document.
    EXPECT_FALSE(doc.left(doc.indexOf("<friends>")).contains("\n")); // single CR line ends

    // Public friends only; groups without quotes, "general" for none; the pal's two messages.
    EXPECT_TRUE(friendsXml.contains("<friend jid=\"pal@service.example\" nickname=\"Pal &quot;the&quot; &lt;best&gt;\" groups=\"general\"><messages>"));
    EXPECT_TRUE(friendsXml.contains("<friend jid=\"quiet@service.example\" nickname=\"\" groups=\"work team,chess\"></friend>"));
    EXPECT_FALSE(friendsXml.contains("hidden"));
    // The space after the tag name keeps the enclosing "<messages>" element out of the count.
    EXPECT_EQ(friendsXml.count("<message "), 2);
    // Two messages give one entry here, so Pending is not a list with one entry per message.
    ASSERT_EQ(log.Pending.size(), 1u);
}

TEST_F(ReadingLogTest, MessagesAreMarkedSentOnlyAfterAnAcceptedUpload)
{
    qbtest::ServiceStandIn service;
    service.start();
    TServiceSettings settings;
    settings.ServiceHost = service.base();

    // The upload is given a file name and not the friends object, so the list must be on disk
    // before the thread starts.
    friends.FileName = dir.filePath("friends.xml");
    friends.Save();
    // Runs one complete upload with a new thread object. Status is read only after WaitFor, when
    // the thread no longer writes to it. The thread works on the same archive folder as the
    // fixture, which is why the fixture's archive shows the result.
    const auto upload = [&](const QString &database) {
        TUploadItems thread(database, {{"boats", 2, 101.5}}, "ann", settings);
        thread.FriendsFile = friends.FileName;
        thread.ArchiveFolder = archive.ArchiveFolder;
        thread.SaveFolder = dir.filePath("quillbox");
        thread.Start();
        thread.WaitFor();
        return thread.Status;
    };
    const QString database = dir.filePath("none.db"); // no store: the log has no articles

    // The last argument limits the forced answer to one request: the first upload gets 500 and the
    // next one reaches the normal handling.
    service.force("/sdk/upload.php", qbtest::HttpResponse::withStatus(500), 1);
    EXPECT_EQ(upload(database), 500);
    // With true as second argument only messages not yet sent are loaded. The count is still 2
    // after the refusal and falls to 0 after the accepted upload.
    EXPECT_EQ(archive.LoadContactMessages("pal@service.example", true)->Count(), 2);

    EXPECT_EQ(upload(database), 200);
    ASSERT_EQ(service.uploads().size(), 1);
    EXPECT_TRUE(service.uploads()[0].body.contains("<word count=\"2\" weight=\"101.5\">boats</word>\r"));
    EXPECT_EQ(service.uploads()[0].title, "ann.xml");
    EXPECT_EQ(archive.LoadContactMessages("pal@service.example", true)->Count(), 0);
    QFile copy(dir.filePath("quillbox/ann.xml"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The local copy has CR LF line ends, while the uploaded body checked above keeps its single
    // CR. The file is opened without the Text flag, so the bytes are compared unconverted.
    EXPECT_TRUE(copy.readAll().contains("<alldata>\r\n<profile>"));

    // Nothing more to send: the next log names no message.
    EXPECT_EQ(upload(database), 200);
    EXPECT_FALSE(service.uploads().last().body.contains("<message "));
}

// A store with one article read long enough to be shared.
QString storeWithOneReadArticle(const QString &path)
{
    // QFile::copy does not overwrite an existing file, so an older store has to go first.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path))
        return QString();
    // QFile::copy takes over the permissions of its source. A read-only template would otherwise
    // give a store that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // The services are set on the class and not on one store, and must be in place before the
    // store below is used.
    TqxSQLite::SetServices(std::make_shared<TQuillboxStoreServices>());
    TqxSQLite store(path);
    TqxCategory category;
    category.categoryName = "News";
    // The order of saving matters: the feed takes categoryID from the saved category, and the
    // article takes its sourceID from the saved feed.
    store.SaveCategory(&category);
    TqxBlogSource feed;
    feed.title = "Daily";
    feed.url = "http://news.example/daily.xml";
    feed.categoryID = category.categoryID;
    int32_t sourceId = 0;
    store.SaveSource(&feed, sourceId);
    TqxRSSItem item;
    item.guid = item.title = "Harbour news";
    item.url = "http://news.example/harbour";
    item.description = "The ferry runs again.";
    item.sourceID = feed.ID;
    item.crawlID = -1;
    item.score = 60;
    store.SaveItem(&item, false);
    store.LogReading(1, 45, 1); // the first article of a fresh store

    return path;
}

TEST_F(ReadingLogTest, ArticlesAreMarkedUploadedOnlyAfterAnAcceptedUpload)
{
    const QString database = storeWithOneReadArticle(dir.filePath("quillbox.db"));
    ASSERT_FALSE(database.isEmpty()) << "the template database " QB_DIST_DIR "/clean.db is missing";
    qbtest::ServiceStandIn service;
    service.start();
    TServiceSettings settings;
    settings.ServiceHost = service.base();
    friends.FileName = dir.filePath("friends.xml");
    friends.Save();
    const auto upload = [&] {
        TUploadItems thread(database, {}, "ann", settings);
        thread.FriendsFile = friends.FileName;
        thread.ArchiveFolder = archive.ArchiveFolder;
        thread.Start();
        thread.WaitFor();
        // Status and document are copied into the pair, because the thread object ends with this
        // call.
        return std::make_pair(thread.Status, thread.Document);
    };
    const QString article = "<permalink><![CDATA[http://news.example/harbour]]></permalink>";

    // Refused: the article stays to be shared with the next log.
    service.force("/sdk/upload.php", qbtest::HttpResponse::withStatus(500), 1);
    auto [refused, first] = upload();
    EXPECT_EQ(refused, 500);
    EXPECT_TRUE(first.contains(article)) << first.toStdString();
    auto [accepted, second] = upload();
    EXPECT_EQ(accepted, 200);
    EXPECT_TRUE(second.contains(article)) << second.toStdString();
    ASSERT_EQ(service.uploads().size(), 1);
    EXPECT_TRUE(service.uploads()[0].body.contains(article.toUtf8()));
    // Accepted once: not sent again.
    auto [again, third] = upload();
    EXPECT_EQ(again, 200);
    // The store holds a single article, so any permalink at all would mean that it was sent twice.
    EXPECT_FALSE(third.contains("<permalink>")) << third.toStdString();
}

TEST(ReadingLogMessages, ExportIsWellFormedWhateverTheTexts)
{
    xmpp::TqxMessages messages;
    xmpp::TqxMessage *m = messages.Add();
    m->To = "me@service.example";
    m->From = "pal\"<&>'@service.example";
    m->Subject = "Ends ]]> here";
    // The body holds "]]>" twice, the second time behind two more brackets. Since this sequence
    // ends a CDATA section, a text written unchanged would break off there.
    m->Body = "<p>Code: a[b[0]]>c and ]]]]> twice</p>";
    // Date and time are added into one value. The single-digit parts show that the export pads
    // with zeros, as in "2024-05-06 07:08:09".
    m->Added = plat::EncodeDate(2024, 5, 6) + plat::EncodeTime(7, 8, 9);
    const QString xml = messages.ExportXml();
    QXmlStreamReader r(xml);
    QString from, subject, body, added, current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            current = r.name().toString();
            if (current == u"message") {
                from = r.attributes().value("from").toString();
                added = r.attributes().value("added").toString();
            }
        } else if (r.isCharacters() && current == u"subject") {
            // Text is appended and not assigned, because the reader may deliver one element's text
            // in several pieces, for example when it spans several CDATA sections.
            subject += r.text();
        } else if (r.isCharacters() && current == u"body") {
            body += r.text();
        } else if (r.isEndElement()) {
            // Forgetting the element at its end keeps the line breaks between elements from being
            // added to the subject or the body.
            current.clear();
        }
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString() << "\n" << xml.toStdString();
    EXPECT_EQ(from, m->From);
    EXPECT_EQ(subject, m->Subject);
    EXPECT_EQ(body, m->Body);
    EXPECT_EQ(added, "2024-05-06 07:08:09");
    EXPECT_TRUE(xml.startsWith("<messages>\r\n<message to=\"me@service.example\" from=\"")) << xml.toStdString();
}

TEST(ReadingLogFile, UserNameCannotLeaveTheFolder)
{
    QTemporaryDir dir;
    // The folder "q" does not exist yet, so Save also has to create it for the file to be found
    // below.
    const QString path = TReadingLog::Save(dir.filePath("q"), "../../etc/evil", "<alldata/>\r");
    EXPECT_TRUE(path.startsWith(dir.filePath("q") + "/")) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
