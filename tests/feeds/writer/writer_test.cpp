// The RSS writer and the snippets file: element order, texts, dates in English whatever the
// locale, and deleting snippets by id in memory and after a save and load.
#include "core/model/BlogItem.h"
#include "feeds/qxRSS.h"
#include "platform/rtl/DateTime.h"

#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Gives the names of the direct children in document order, so comparing it with a full list
// catches a missing, an extra and a misplaced element alike.
QStringList childNames(const plat::XmlNode &node)
{
    QStringList names;
    for (const plat::XmlNode child : node.childNodes())
        names << child.nodeName();
    return names;
}

// Holds the process-wide Qt default locale at German while it is in scope. The destructor sets the
// C locale, not whatever was set before, so tests that run later do not inherit German.
struct GermanLocale {
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(RssWriter, ChannelAndItemInOrder)
{
    // Must stand before the writer calls, since month and day names that followed the default
    // locale would then come out in German.
    GermanLocale german;
    TqxRSS rss;
    rss.WriteChannel("Blog", "http://blog.test/", "About things", "(c) me", "en");
    TRDFItem item;
    item.title = "Hello";
    item.link = "http://blog.test/hello";
    // The HTML arrives already escaped. Reading the element's text undoes one level and gives
    // <b>Bold</b>, while the raw XML still shows &lt;b&gt;; escaping a second time would break
    // both checks.
    item.htmlDescription = "&lt;b&gt;Bold&lt;/b&gt; &amp; more";
    // A date that is given goes into pubDate unchanged, including its zone.
    item.date = "Tue, 04 Jan 2005 09:05:07 GMT";
    item.author = "Me";
    item.mediaEnclosure = TRDFEnclosure{"http://blog.test/a.mp3", 12345, "audio/mpeg"};
    rss.AddItem(item);

    const plat::XmlNode root = rss.Document.documentElement();
    EXPECT_EQ(root.nodeName(), "rss");
    EXPECT_EQ(root.getAttribute("version"), "2.0");
    const plat::XmlNode channel = rss.Document.selectSingleNode("rss/channel");
    EXPECT_EQ(childNames(channel), QStringList({"title", "link", "description", "generator", "copyright", "language", "item"}));
    EXPECT_EQ(channel.selectSingleNode("generator").text(), "Quillbox 0.99");
    EXPECT_EQ(channel.selectSingleNode("copyright").text(), "(c) me");

    const plat::XmlNode written = channel.selectSingleNode("item");
    EXPECT_EQ(childNames(written), QStringList({"title", "link", "description", "pubDate", "author", "enclosure"}));
    EXPECT_EQ(written.selectSingleNode("description").text(), "<b>Bold</b> & more");
    EXPECT_EQ(written.selectSingleNode("pubDate").text(), "Tue, 04 Jan 2005 09:05:07 GMT");
    const plat::XmlNode enclosure = written.selectSingleNode("enclosure");
    EXPECT_EQ(enclosure.getAttribute("url"), "http://blog.test/a.mp3");
    EXPECT_EQ(enclosure.getAttribute("length"), "12345");
    EXPECT_EQ(enclosure.getAttribute("type"), "audio/mpeg");
    EXPECT_TRUE(rss.GetXml().contains("&lt;b&gt;Bold&lt;/b&gt; &amp; more"));
}

TEST(RssWriter, UntitledItemAndBlankDate)
{
    GermanLocale german;
    TqxRSS rss;
    rss.WriteChannel("B", "L", "D", "C", "de");
    TRDFItem item;
    // Without a title the item takes the first 25 characters of its description. Here the 25th is
    // a blank, which text() trims, so 24 characters are expected.
    item.description = "A description of exactly forty chars...";
    // A date of blanks counts as none and the writer puts in one of its own. Its value is not
    // known here, so only its shape is checked.
    item.date = "   ";
    rss.AddItem(item);
    const plat::XmlNode written = rss.Document.selectSingleNode("rss/channel/item");
    EXPECT_EQ(written.selectSingleNode("title").text(), "A description of exactly");
    // An item whose mediaEnclosure was never set gets no element at all; a search without a match
    // equals a default-made node.
    EXPECT_EQ(written.selectSingleNode("enclosure"), plat::XmlNode());
    // "ddd, d mmm yyyy h:nn:ss " with English names: no leading zero on day and hour.
    // (text() trims; the trailing blank is in the element's markup)
    const QString date = written.selectSingleNode("pubDate/text()").nodeValue();
    // "Tue, 4 Jan 2005 9:05:07 " matches, but "04" or "09" does not, nor does a German name such
    // as "Mai". The blank before the end is required.
    static const QRegularExpression shape(
        R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), ([1-9]|[12]\d|3[01]) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} (\d|1\d|2[0-3]):[0-5]\d:[0-5]\d $)");
    EXPECT_TRUE(shape.match(date).hasMatch()) << date.toStdString();
}

// AddItem needs the channel that WriteChannel makes, so the order of the two calls matters.
TEST(RssWriter, ItemWithoutChannelRaises)
{
    TqxRSS rss;
    EXPECT_THROW(rss.AddItem(TRDFItem()), plat::EXmlError);
}

namespace {

// Link, feedid and note are derived from the id, so a check can tell which snippet it sees: id 7
// gives feedid 47.
TGrabData snippet(int id, const QString &title, const QString &text)
{
    TGrabData grab;
    grab.id = id;
    grab.title = title;
    grab.text = text;
    grab.html = "<p>" + text + "</p>";
    grab.link = "http://page.test/" + QString::number(id);
    grab.feedid = 40 + id;
    grab.db = "quillbox.db";
    grab.category = "Reading";
    grab.note = "note " + QString::number(id);
    grab.date = plat::EncodeDate(2005, 1, 4) + plat::EncodeTime(9, 5, 7, 0);
    return grab;
}

QStringList snippetIds(const plat::XmlDocument &document)
{
    QStringList ids;
    for (const plat::XmlNode node : document.selectNodes("rss/channel/item/marlo:snippet/marlo:id"))
        ids << node.text();
    return ids;
}

} // namespace

TEST(SnippetRss, SnippetItemCarriesTheMarloElements)
{
    GermanLocale german;
    TqxMarloRSS rss;
    rss.WriteChannel("Snippets", "", "", "", "");
    rss.AddSnippet(snippet(7, "", "Forty characters of snippet text go here"));

    const plat::XmlNode item = rss.Document.selectSingleNode("rss/channel/item");
    EXPECT_EQ(childNames(item), QStringList({"title", "link", "description", "pubDate", "marlo:snippet"}));
    EXPECT_EQ(item.selectSingleNode("title").text(), "Forty characters of snipp");
    // Compared as markup because text() would drop the trailing blank. Unlike the date made for a
    // blank one, this has leading zeros on day and hour.
    EXPECT_EQ(item.selectSingleNode("pubDate").xml().toStdString(), "<pubDate>Tue, 04 Jan 2005 09:05:07 </pubDate>");
    const plat::XmlNode marlo = item.selectSingleNode("marlo:snippet");
    EXPECT_EQ(marlo.namespaceURI(), TqxMarloRSS::MarloNamespace);
    EXPECT_TRUE(TqxMarloRSS::MarloNamespace.startsWith("http://"));
    EXPECT_TRUE(TqxMarloRSS::MarloNamespace.endsWith("/marlo/snippet"));
    EXPECT_EQ(childNames(marlo), QStringList({"marlo:category", "marlo:db", "marlo:feedid", "marlo:date", "marlo:note",
                                              "marlo:html", "marlo:id"}));
    EXPECT_EQ(marlo.selectSingleNode("marlo:feedid").text(), "47");
    // Days since 30 December 1899: 4 January 2005 is day 38356, and 9:05:07 is 32707 of 86400
    // seconds, or 0.3785532407. The decimal point stays a point under the German locale.
    EXPECT_EQ(marlo.selectSingleNode("marlo:date").text(), "38356.3785532407");
    EXPECT_EQ(marlo.selectSingleNode("marlo:html").text(), "<p>Forty characters of snippet text go here</p>");
    EXPECT_EQ(marlo.selectSingleNode("marlo:id").text(), "7");
}

TEST(SnippetRss, DeleteRemovesTheFirstItemWithTheIdInMemoryAndAfterReload)
{
    TqxMarloRSS rss;
    rss.WriteChannel("Snippets", "", "", "", "");
    // The id 2 occurs twice to show that one call deletes a single item, not every match.
    for (int id : {1, 2, 2, 3})
        rss.AddSnippet(snippet(id, "t", "x"));
    rss.DeleteSnippet(2);
    EXPECT_EQ(snippetIds(rss.Document), QStringList({"1", "2", "3"}));
    // An id that is not there leaves the list as it was and raises nothing.
    rss.DeleteSnippet(99);
    EXPECT_EQ(snippetIds(rss.Document), QStringList({"1", "2", "3"}));

    rss.SaveToFile("snippets.xml");
    // No WriteChannel here: the loaded file brings its own channel, and deleting must find the
    // marlo elements in parsed nodes as it does in freshly built ones.
    TqxMarloRSS back;
    ASSERT_TRUE(back.Document.load("snippets.xml"));
    back.DeleteSnippet(3);
    EXPECT_EQ(snippetIds(back.Document), QStringList({"1", "2"}));
    // Takes out the items but keeps the channel element, which AddItem depends on.
    back.ClearItems();
    EXPECT_EQ(back.Document.selectNodes("rss/channel/item").length(), 0);
    EXPECT_EQ(back.Document.selectNodes("rss/channel").length(), 1);
}

TEST(SnippetRss, IdThatIsNoNumberRaises)
{
    TqxMarloRSS rss;
    // Loaded from text because AddSnippet takes its id from an int field and could not produce
    // this one. The stored id is converted to a number for the comparison, so "seven" raises
    // instead of counting as no match.
    ASSERT_TRUE(rss.Document.loadXML(
        "<rss version=\"2.0\"><channel><item><marlo:snippet xmlns:marlo=\"" + TqxMarloRSS::MarloNamespace
        + "\"><marlo:id>seven</marlo:id></marlo:snippet></item></channel></rss>"));
    EXPECT_THROW(rss.DeleteSnippet(7), EConvertError);
}
