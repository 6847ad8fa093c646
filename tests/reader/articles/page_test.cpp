// The article page: its XML for awkward articles, the category tally, the readers of a page and
// the transform against each shipped style.
#include "core/model/qxBaseSource.h"
#include "platform/xml/XmlDocument.h"
#include "reader/ArticleStyles.h"
#include "reader/MarloSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Sheet names are appended straight to this path, so the trailing slash is needed. The same joined
// string is compared with what PageStyleFile and a family's singleview give back, so a change of
// form here changes those expectations too.
const QString kStyles = QStringLiteral(QB_SOURCE_DIR "/data/styles/");

TqxBlogSource feed(const QString &category = QStringLiteral("News"))
{
    TqxBlogSource source;
    source.ID = 7;
    source.title = QStringLiteral("Daily");
    source.url = QStringLiteral("http://www.Daily.example/rss");
    source.domainname = QStringLiteral("daily.example");
    source.language = QStringLiteral("en");
    source.categoryname = category;
    return source;
}

// The url carries a bare ampersand, so each page built from this record also needs its link
// escaped; a parsed page must give back x=1&y=2. The score is what the category tally adds up.
TBlogItem article(const QString &title, const QString &description, int score = 10)
{
    TBlogItem item;
    item.id = 42;
    item.sourceID = 7;
    item.title = title;
    item.description = description;
    item.score = score;
    item.url = QStringLiteral("http://daily.example/a?x=1&y=2");
    item.dateadded = QStringLiteral("2026-12-01 10:00:00");
    item.published = QStringLiteral("2026-11-30 09:00:00");
    item.words = 3;
    return item;
}

class Page : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running. The data folder is handed over
    // with its final slash, before a page is built, because the favicon lines name files in the
    // favicons folder below it.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_builder.SetDataFolder(m_data.path() + u'/');
    }
    // The whole page of the articles, with the single-view style of the first family.
    QString build(QList<TBlogItem> &items, const TqxBaseSource &source)
    {
        QStringList lines = m_builder.BeginPage(100, QStringLiteral("Liberation Sans"),
                                                kStyles + QStringLiteral("singleview_paper.xsl"));
        // The loop variable is a non-const reference because AddItem writes the decoded title and
        // description back into the record. Looping over copies would lose that change for tests
        // that look at the items after the build.
        for (TBlogItem &item : items)
            lines << m_builder.AddItem(item, &source);
        lines << m_builder.EndPage();
        return lines.join(u'\n');
    }
    static plat::XmlDocument parse(const QString &page)
    {
        plat::XmlDocument doc;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a document. After a failed load the lookups that follow fail as well; the first
        // 2000 characters of the page are printed to show why.
        EXPECT_TRUE(doc.loadXML(page)) << page.left(2000).toStdString();
        return doc;
    }
    QTemporaryDir m_data;
    // One builder serves all pages of a test, so its category tally grows with each build call.
    // GoogleTest makes a new fixture object for each test, so neither the tally nor a cached icon
    // reaches the next one.
    TMarloSupport m_builder;
};

struct AwkwardCase {
    const char *name;
    QString title, description;
    // These are the texts after parsing, with XML escapes already resolved: "Fish & 'chips'"
    // stands here with a plain ampersand although the page itself has to carry it escaped.
    QString pageTitle, pageDescription; // as the page gives them back
};
// GoogleTest finds this overload through the argument's type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const AwkwardCase &c, std::ostream *os) { *os << c.name; }

class AwkwardArticles : public Page, public ::testing::WithParamInterface<AwkwardCase> {};

// Whatever an article holds, the page stays well formed and gives the text back.
TEST_P(AwkwardArticles, PageStaysWellFormed)
{
    const AwkwardCase &c = GetParam();
    const TqxBlogSource source = feed();
    QList<TBlogItem> items{article(c.title, c.description)};
    const plat::XmlDocument doc = parse(build(items, source));
    // text() returns the unescaped content, so a missing escape shows up as a failed load in
    // parse, and a doubled one as a wrong text here.
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("root/items/item/title")).text(), c.pageTitle);
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("root/items/item/description")).text(), c.pageDescription);
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("root/items/item/link")).text(), "http://daily.example/a?x=1&y=2");
}

// Test names come from the name field, so each must be unique and made of letters, digits or
// underscores. In CDataEnd the marker after "inner" becomes one blank beside the existing one,
// giving two; the marker before "end" stands between two blanks, giving three; no blank is left at
// the front. The control character literals are split because a hex escape takes every hex digit
// that follows: "\x01b" would be a single character.
INSTANTIATE_TEST_SUITE_P(
    Texts, AwkwardArticles,
    ::testing::Values(
        // Entities decoded first, then doubled apostrophes made single.
        AwkwardCase{"EntitiesAndApostrophes", "Fish ''n'' chips", "Fish &amp; ''chips''", "Fish 'n' chips",
                    "Fish & 'chips'"},
        AwkwardCase{"MarkupCharactersInTitle", "AT&T <b>wins</b>", "a < b & c > d", "AT&T <b>wins</b>",
                    "a < b & c > d"},
        // A description's CDATA markers become blanks; a title keeps its "]]>" intact.
        AwkwardCase{"CDataEnd", "x ]]> y", "<![CDATA[inner]]> text ]]> end", "x ]]> y", "inner  text   end"},
        AwkwardCase{"RightToLeft", QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627"),
                    QString::fromUtf8("\u202b\u05e2\u05d1\u05e8\u05d9\u05ea\u202c"),
                    QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627"),
                    QString::fromUtf8("\u202b\u05e2\u05d1\u05e8\u05d9\u05ea\u202c")},
        // Characters XML cannot carry are dropped instead of breaking the page.
        AwkwardCase{"ControlCharacters", QStringLiteral("a\x01" "b\x1f" "c"), QStringLiteral("bell\x07!"),
                    "abc", "bell!"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Page, RecordIsRewrittenAndSizeCountsTheDecodedText)
{
    const TqxBlogSource source = feed();
    QList<TBlogItem> items{article(QStringLiteral("It''s"), QStringLiteral("Fish &amp; ''chips''"))};
    const plat::XmlDocument doc = parse(build(items, source));
    EXPECT_EQ(items[0].description, "Fish & 'chips'");
    EXPECT_EQ(items[0].title, "It's");
    // The raw text has 20 characters. Decoding &amp; saves four and the two doubled apostrophes
    // save one each, which leaves the 14 of "Fish & 'chips'".
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("root/items/item/itemsize")).text(), "14");
}

TEST_F(Page, OptionalLinesOnlyWhenThereIsAValue)
{
    const TqxBlogSource source = feed(QString());
    QList<TBlogItem> items{article(QStringLiteral("t"), QStringLiteral("d"))};
    plat::XmlDocument doc = parse(build(items, source));
    // isNull is checked rather than the text, since an element that is present but empty would
    // also give an empty text.
    for (const char *absent : {"author", "commentslink", "podcast", "category", "images"})
        EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("root/items/item/") + QLatin1String(absent)).isNull()) << absent;
    // Lookup is by exact name, so "recieved" has to be spelled the way the page writes it. The
    // favicon element is expected although no icon lies in the data folder.
    for (const char *present : {"recieved", "published", "itemwords", "itemsize", "bloglink", "favicon"})
        EXPECT_FALSE(doc.selectSingleNode(QStringLiteral("root/items/item/") + QLatin1String(present)).isNull())
            << present;

    TBlogItem full = article(QStringLiteral("t"), QStringLiteral("d"));
    full.author = QStringLiteral("Ann");
    full.comment = QStringLiteral("http://daily.example/c");
    full.media = QStringLiteral("http://daily.example/a.mp3");
    full.images = 2;
    // One address is in double quotes and the other in single quotes; both must be found to reach
    // the two image elements.
    full.htmldescription = QStringLiteral("<p><img src=\"http://i.example/1.png\"> <img src='http://i.example/2.png'></p>");
    QList<TBlogItem> more{full};
    // The temporary source lives until the whole expression ends, so the pointer that build passes
    // on stays valid during the call.
    doc = parse(build(more, feed()));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("root/items/item/author")).text(), "Ann");
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("root/items/item/podcast")).text(), "http://daily.example/a.mp3");
    EXPECT_EQ(doc.selectNodes(QStringLiteral("root/items/item/images/image")).length(), 2);
}

TEST_F(Page, MissingSourceGivesNoLines)
{
    TBlogItem item = article(QStringLiteral("t"), QStringLiteral("d"));
    EXPECT_TRUE(m_builder.AddItem(item, nullptr).isEmpty());
}

TEST_F(Page, CategoryTallyMeansTruncateAndSpanPages)
{
    const TqxBlogSource news = feed(QStringLiteral("News"));
    // Differs from "News" in case alone. Its score must fall into the same tally entry, which
    // keeps the spelling met first.
    const TqxBlogSource lower = feed(QStringLiteral("news"));
    const TqxBlogSource sport = feed(QStringLiteral("Sport"));
    QList<TBlogItem> first{article("a", "a", 10), article("b", "b", 5)};
    // The returned page is dropped; the call matters for what it adds to the tally. The zero score
    // in the next page adds nothing to the sum but counts as a third article, so the mean is 15 /
    // 3 and not 15 / 2.
    build(first, news);
    QList<TBlogItem> minus{article("c", "c", 0)};
    build(minus, lower);
    QList<TBlogItem> second{article("d", "d", -7), article("e", "e", 0)};
    const plat::XmlDocument doc = parse(build(second, sport));
    // The builder's tally spans every page it built: "News" (15 / 3) and "Sport" (-7 / 2).
    const plat::XmlNodeList names = doc.selectNodes(QStringLiteral("root/categories/category/catname"));
    const plat::XmlNodeList scores = doc.selectNodes(QStringLiteral("root/categories/category/catscore"));
    ASSERT_EQ(names.length(), 2);
    EXPECT_EQ(names.item(0).text(), "News");
    EXPECT_EQ(scores.item(0).text(), "5");
    EXPECT_EQ(names.item(1).text(), "Sport");
    // -7 / 2 is -3.5, and the mean is cut towards zero. Rounding down would give -4.
    EXPECT_EQ(scores.item(1).text(), "-3");
    // A count of zero gives zero instead of a division by zero.
    EXPECT_EQ(TMarloSupport::MeanScore(7, 0), 0);
}

TEST_F(Page, LargeDescriptionStaysWhole)
{
    // The tail has characters that need escaping and stands after a full megabyte, so a cut at any
    // length or a lost escape near the end changes the comparison.
    const QString big = QString(1024 * 1024, u'x') + QStringLiteral("<end>&");
    QList<TBlogItem> items{article(QStringLiteral("big"), big)};
    const QString page = build(items, feed());
    EXPECT_EQ(TMarloSupport::LoadItemFromItemsXml(page).description, QString(1024 * 1024, u'x') + "<end>&");
}

TEST_F(Page, StyleThatCannotBeReadRaises)
{
    // The style is read as early as BeginPage, so the exception comes before an article is added.
    EXPECT_THROW(m_builder.BeginPage(100, QStringLiteral("Arial"), QStringLiteral("/no/such/style.xsl")),
                 std::runtime_error);
}

TEST_F(Page, FaviconNamesAndTheCachedIconConverted)
{
    EXPECT_EQ(TMarloSupport::FaviconName(QStringLiteral("http://WWW.A.b/rss")), "A_b.bmp");
    EXPECT_EQ(TMarloSupport::FaviconName(QStringLiteral("https://news.example.org:8080/x")), "news_example_org:8080.bmp");

    const QString folder = m_data.path() + QStringLiteral("/favicons/");
    QDir().mkpath(folder);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // The name must match the host in feed(). Building the page then has to write the .bmp beside
    // this .ico and name it with its full path. The folder is made first because saving an image
    // does not create one.
    ASSERT_TRUE(icon.save(folder + QStringLiteral("Daily_example.ico"), "ICO"));
    QList<TBlogItem> items{article(QStringLiteral("t"), QStringLiteral("d"))};
    const plat::XmlDocument doc = parse(build(items, feed()));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("root/items/item/favicon")).text(), folder + "Daily_example.bmp");
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Daily_example.bmp")));
}

TEST_F(Page, ReadersOfAPage)
{
    QList<TBlogItem> items{article(QStringLiteral("one"), QStringLiteral("1")), article(QStringLiteral("two"), QStringLiteral("2"))};
    // Both articles start with the same url, so the first gets its own; otherwise reading the
    // wrong item's link would go unnoticed.
    items[0].url = QStringLiteral("http://first.example/");
    const QString page = build(items, feed());
    EXPECT_EQ(TMarloSupport::CountItemsInText(page), 2);
    QString link = QStringLiteral("unchanged");
    EXPECT_TRUE(TMarloSupport::ReadFirstItemLinkInText(page, link));
    EXPECT_EQ(link, "http://first.example/");
    EXPECT_EQ(TMarloSupport::LoadItemFromItemsXml(page).title, "two"); // the last item wins

    EXPECT_EQ(TMarloSupport::CountItems(QStringLiteral("/no/such/page.xml")), 0);
    // The marker is set again because the earlier read replaced it. A page that cannot be read
    // must leave the caller's string as it was.
    link = QStringLiteral("unchanged");
    TMarloSupport::ReadFirstItemLink(QStringLiteral("/no/such/page.xml"), link);
    EXPECT_EQ(link, "unchanged");
    // Text that is cut off and so not well formed counts as no items, just like a missing file.
    EXPECT_EQ(TMarloSupport::CountItemsInText(QStringLiteral("<root><items>")), 0);
}

TEST_F(Page, StyleFileNamedInThePageAndChanged)
{
    QList<TBlogItem> items{article(QStringLiteral("t"), QStringLiteral("d"))};
    const QString page = build(items, feed());
    EXPECT_EQ(TMarloSupport::PageStyleFile(page), kStyles + "singleview_paper.xsl");
    // Quotes, blanks and an ampersand in a path must survive being written into the page and read
    // back. The count afterwards shows that the changed page still parses.
    const QString other = TMarloSupport::WithStyleFile(page, QStringLiteral("/tmp/a \"b\" & c.xsl"));
    EXPECT_EQ(TMarloSupport::PageStyleFile(other), "/tmp/a \"b\" & c.xsl");
    EXPECT_EQ(TMarloSupport::CountItemsInText(other), 1);
}

// Every shipped style sheet transforms a page of awkward articles into HTML that shows them, and
// an article's markup runs only as the page's text (no script is carried over from the style).
TEST_F(Page, EveryShippedStyleTransformsThePage)
{
    const QStringList sheets = QDir(kStyles).entryList({QStringLiteral("*.xsl")}, QDir::Files);
    // Without a lower bound an empty folder would let the loop below pass with nothing checked.
    ASSERT_GE(sheets.size(), 6);
    for (const QString &sheet : sheets) {
        // A new builder for each sheet keeps the category tally at the one article of this page.
        TMarloSupport builder;
        builder.SetDataFolder(m_data.path() + u'/');
        QStringList lines = builder.BeginPage(120, QStringLiteral("Liberation Serif"), kStyles + sheet);
        TBlogItem one = article(QStringLiteral("Tom & Jerry <3"), QStringLiteral("plain"));
        one.htmldescription = QStringLiteral("<p>Para <b>bold</b></p>");
        const TqxBlogSource source = feed();
        lines << builder.AddItem(one, &source) << builder.EndPage();
        const QString page = lines.join(u'\n');
        const QString html = TMarloSupport::RenderPage(page, 120, QStringLiteral("Liberation Serif"), m_data.path() + u'/');
        ASSERT_FALSE(html.isEmpty()) << sheet.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("Tom &amp; Jerry &lt;3"))) << sheet.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("Liberation Serif"))) << sheet.toStdString();
        // The font name has to appear in place of this word, so none of it may be left in the
        // finished HTML.
        EXPECT_FALSE(html.contains(QStringLiteral("FONTFAMILY"))) << sheet.toStdString();
        // Sheets whose names start with "overview" are not required to show the article's own
        // markup. For the others the bold tag must arrive as markup, not as escaped text.
        if (!sheet.startsWith(QLatin1String("overview")))
            EXPECT_TRUE(html.contains(QStringLiteral("<b>bold</b>"))) << sheet.toStdString();
    }
}

TEST(ArticleStyles, FamiliesAndTheirSheets)
{
    const QList<TArticleStyleFamily> families = article_styles::LoadFamilies(kStyles);
    ASSERT_EQ(families.size(), 2);
    // The lookup ignores the folder and the case: a Windows path in mixed case still finds the
    // family whose overview sheet has that file name.
    const TArticleStyleFamily *family =
        article_styles::FindByStyleFile(families, QStringLiteral("C:\\old\\Overview_Default_Black.XSL"));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->name, "Default black");
    EXPECT_EQ(family->singleview, kStyles + "singleview_default_black.xsl");
    EXPECT_EQ(article_styles::FindByStyleFile(families, QStringLiteral("unknown.xsl")), nullptr);

    // Neither file may yield a family: the first is XML that breaks off, the second has good XML
    // but a capital S in its name. Both are closed before loading so that their bytes are on disk.
    QTemporaryDir dir;
    QFile bad(dir.path() + QStringLiteral("/style_bad.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<stylefamily");
    bad.close();
    QFile wrongCase(dir.path() + QStringLiteral("/Style_x.xml"));
    ASSERT_TRUE(wrongCase.open(QIODevice::WriteOnly));
    wrongCase.write("<stylefamily name=\"x\"/>");
    wrongCase.close();
    EXPECT_TRUE(article_styles::LoadFamilies(dir.path() + u'/').isEmpty());
}

} // namespace
