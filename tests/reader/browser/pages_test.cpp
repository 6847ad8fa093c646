// Pages built from content: the feed page through "rss.xsl" and the message history page.
#include "reader/BuiltBrowserPages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The macro has to be a string literal, since it is joined to the path at compile time. The tests
// run the style sheets of the source tree, so an edit to those can fail here.
const QString kRssXsl = QStringLiteral(QB_SOURCE_DIR "/data/browser/rss.xsl");
const QString kHistoryXsl = QStringLiteral(QB_SOURCE_DIR "/data/browser/messagehistory.xsl");

TEST(FeedPageTest, RssAndAtomThroughTheStyleSheet)
{
    // The parser turns "&lt;b&gt;" in the title into "<b>", so the page shows it as text only if
    // it is escaped again on output. The link is element text here and must end up in an href.
    const QString rss = QStringLiteral(
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Chan &amp; nel</title>"
        "<description>About</description><item><title>First &lt;b&gt;item</title><link>http://a.example/1</link>"
        "</item></channel></rss>");
    const QString page = built_pages::FeedPage(kRssXsl, rss, QStringLiteral("http://a.example/rss"));
    // The feed's own address comes back with the feed scheme in place of http, as a link to
    // subscribe with.
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"feed://a.example/rss\""))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Chan &amp; nel")));
    EXPECT_TRUE(page.contains(QStringLiteral("First &lt;b&gt;item"))); // text stays text
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"http://a.example/1\"")));

    // Atom elements sit in a namespace and carry the link in an attribute, so the same style sheet
    // has to match them separately from the RSS ones.
    const QString atom = QStringLiteral(
        "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom feed</title>"
        "<entry><title>Entry</title><link rel=\"alternate\" href=\"http://b.example/e\"/></entry></feed>");
    const QString atomPage = built_pages::FeedPage(kRssXsl, atom, QStringLiteral("http://b.example/atom"));
    EXPECT_TRUE(atomPage.contains(QStringLiteral("Atom feed")));
    EXPECT_TRUE(atomPage.contains(QStringLiteral("href=\"http://b.example/e\"")));
}

TEST(FeedPageTest, DescriptionMarkupIsShownAsMarkupAndTitlesStayText)
{
    // The first description is escaped markup and the second is CDATA. After parsing both are
    // plain text holding tags, so one rule in the style sheet serves both.
    const QString rss = QStringLiteral(
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Chan</title>"
        "<item><title>A &lt;i&gt;title</title><description>&lt;p&gt;Para &lt;b&gt;bold&lt;/b&gt;&lt;/p&gt;</description></item>"
        "<item><title>Two</title><description><![CDATA[<em>cdata</em> text]]></description></item>"
        "</channel></rss>");
    const QString page = built_pages::FeedPage(kRssXsl, rss, QStringLiteral("http://a.example/rss"));
    EXPECT_TRUE(page.contains(QStringLiteral("<p>Para <b>bold</b></p>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<em>cdata</em> text")));
    // Rules out a second, escaped copy of the description, which the checks above would not
    // notice.
    EXPECT_FALSE(page.contains(QStringLiteral("&lt;p&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("A &lt;i&gt;title")));
}

// Both failures end in an empty string, so a caller needs just one test: the first feed leaves its
// elements open, the second call names a style sheet that does not exist.
TEST(FeedPageTest, NothingWhenTheStyleOrTheFeedDoesNotParse)
{
    EXPECT_TRUE(built_pages::FeedPage(kRssXsl, QStringLiteral("<rss><channel>"), QStringLiteral("http://a/")).isEmpty());
    EXPECT_TRUE(built_pages::FeedPage(QStringLiteral("/no/such/rss.xsl"), QStringLiteral("<rss/>"), QStringLiteral("http://a/")).isEmpty());
}

TEST(MessageHistoryTest, DirectionAndEscaping)
{
    TqxMessages messages;
    messages.append({QStringLiteral("bob@chat.example"), QStringLiteral("alice@chat.example/home"),
                     QStringLiteral("Hi"), QStringLiteral("body ]]> <b>not markup</b>"), 46000.5});
    // The quotes in the sender would close the attribute and start a new one unless they are
    // written as "&quot;".
    messages.append({QStringLiteral("alice"), QStringLiteral("bob\" evil=\"1"), QString(), QStringLiteral("Ünï"), 46000.75});
    const QString doc = built_pages::MessageDocument(messages, QStringLiteral("alice"));
    EXPECT_TRUE(doc.contains(QStringLiteral("direction=\"out\" to=\"bob@chat.example\"")));
    EXPECT_TRUE(doc.contains(QStringLiteral("direction=\"in\" to=\"alice\" from=\"bob&quot; evil=&quot;1\"")));
    EXPECT_TRUE(doc.contains(QStringLiteral("added=\"2025-12-09 12:00:00\"")));
    // With an empty own name no sender matches, so both messages count as received.
    EXPECT_TRUE(built_pages::MessageDocument(messages, QString()).count(QStringLiteral("direction=\"in\"")) == 2);

    QTemporaryDir data;
    const QString page = built_pages::MessageHistoryPage(kHistoryXsl, data.path() + QLatin1Char('/'), messages,
                                                         QStringLiteral("alice"));
    // Stops here on an empty page, because the check for absent markup below would pass on one.
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains(QStringLiteral("body ]]&gt; &lt;b&gt;not markup&lt;/b&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>not markup")));
    EXPECT_TRUE(page.contains(QStringLiteral("Ünï")));
    EXPECT_TRUE(page.contains(data.path())); // [STYLEROOT]
}

TEST(MessageHistoryTest, EmptyCollectionAndMissingStyle)
{
    QTemporaryDir data;
    // No messages still give a page with a notice, so an empty string stands for a failure and not
    // for an empty collection.
    const QString page = built_pages::MessageHistoryPage(kHistoryXsl, data.path() + QLatin1Char('/'), {}, QString());
    EXPECT_TRUE(page.contains(QStringLiteral("No messages.")));
    EXPECT_TRUE(built_pages::MessageHistoryPage(QStringLiteral("/no/such.xsl"), QString(), {}, QString()).isEmpty());
}

} // namespace
