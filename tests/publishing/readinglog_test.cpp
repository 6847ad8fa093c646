// The reading-log document and its upload: well-formed whatever the values, weights with '.', and
// messages marked sent only after the service accepted the upload.
#include "core/qxFriends.h"
#include "publishing/QuillboxJabber.h"
#include "publishing/ReadingLog.h"
#include "tests/support/ServiceStandIn.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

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
    void SetUp() override
    {
        saved = QLocale();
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
    void TearDown() override { QLocale::setDefault(saved); }

    QLocale saved;
    QTemporaryDir dir;
    TQuillboxJabber archive;
    TqxFriends friends;
};

TEST_F(ReadingLogTest, DocumentIsWellFormedWithEscapedValuesAndDotDecimals)
{
    TReadingLog log;
    const QString friendsXml = log.FriendsXml(friends, archive);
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
    EXPECT_FALSE(doc.left(doc.indexOf("<friends>")).contains("\n")); // single CR line ends

    // Public friends only; groups without quotes, "general" for none; the pal's two messages.
    EXPECT_TRUE(friendsXml.contains("<friend jid=\"pal@service.example\" nickname=\"Pal &quot;the&quot; &lt;best&gt;\" groups=\"general\"><messages>"));
    EXPECT_TRUE(friendsXml.contains("<friend jid=\"quiet@service.example\" nickname=\"\" groups=\"work team,chess\"></friend>"));
    EXPECT_FALSE(friendsXml.contains("hidden"));
    EXPECT_EQ(friendsXml.count("<message "), 2);
    ASSERT_EQ(log.Pending.size(), 1u);
}

TEST_F(ReadingLogTest, MessagesAreMarkedSentOnlyAfterAnAcceptedUpload)
{
    qbtest::ServiceStandIn service;
    service.start();
    TServiceSettings settings;
    settings.ServiceHost = service.base();

    friends.FileName = dir.filePath("friends.xml");
    friends.Save();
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

    service.force("/sdk/upload.php", qbtest::HttpResponse::withStatus(500), 1);
    EXPECT_EQ(upload(database), 500);
    EXPECT_EQ(archive.LoadContactMessages("pal@service.example", true)->Count(), 2);

    EXPECT_EQ(upload(database), 200);
    ASSERT_EQ(service.uploads().size(), 1);
    EXPECT_TRUE(service.uploads()[0].body.contains("<word count=\"2\" weight=\"101.5\">boats</word>\r"));
    EXPECT_EQ(service.uploads()[0].title, "ann.xml");
    EXPECT_EQ(archive.LoadContactMessages("pal@service.example", true)->Count(), 0);
    QFile copy(dir.filePath("quillbox/ann.xml"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains("<alldata>\r\n<profile>"));

    // Nothing more to send: the next log names no message.
    EXPECT_EQ(upload(database), 200);
    EXPECT_FALSE(service.uploads().last().body.contains("<message "));
}

TEST(ReadingLogFile, UserNameCannotLeaveTheFolder)
{
    QTemporaryDir dir;
    const QString path = TReadingLog::Save(dir.filePath("q"), "../../etc/evil", "<alldata/>\r");
    EXPECT_TRUE(path.startsWith(dir.filePath("q") + "/")) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
