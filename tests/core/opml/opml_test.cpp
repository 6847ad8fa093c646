/*
 * Checks the writing and reading of OPML subscription lists. Export turns a fake subscription tree
 * into a file; reading goes through Open, which turns outlines into a flat list of categories,
 * each with a level and its feeds. Most reading tests compress that list into one line of text and
 * compare it with the expected line. The rest cover broken, missing and remote input, and outlines
 * that are built by hand, stamped with dates and saved.
 */
#include "core/qxOPML.h"
#include "tests/core/FakeSubscriptionTree.h"
#include "tests/core/QtPrint.h"
#include "tests/support/HttpTestServer.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Tree = FakeSubscriptionTree;
constexpr uint8_t kCategory = IqxSubscriptionTree::KindCategory;
constexpr uint8_t kFeed = IqxSubscriptionTree::KindFeed;

// A file that cannot be opened gives empty content, so the comparison in the test fails instead of
// the read.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this helper, not the calling test. Truncating lets one file
// name serve for many cases in turn.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// "name@level[feed,feed]" for every category, in list order.
QString Describe(const TStringList &categories)
{
    QStringList parts;
    for (int i = 0; i < categories.Count(); ++i) {
        const TOPMLCategory *c = categories.ObjectAs<TOPMLCategory>(i);
        // The list's string and the name in its object are stored separately and must agree.
        EXPECT_EQ(categories.Strings(i), c->name);
        QStringList feeds;
        for (int j = 0; j < c->feeds.Count(); ++j)
            feeds << c->Feed(j)->title;
        parts << QStringLiteral("%1@%2[%3]").arg(c->name).arg(c->level).arg(feeds.join(u','));
    }
    return parts.join(u' ');
}

// The subscription tree used by the export tests: same-named categories under two parents, a
// feed address that needs escaping, and nodes of other kinds that are not written.
void BuildSubscriptions(Tree &tree)
{
    Tree::Node *subs = tree.Add(nullptr, IqxSubscriptionTree::KindSubscriptions, "Subscriptions");
    Tree::Node *news = tree.Add(subs, kCategory, "News");
    Tree::Node *tech = tree.Add(news, kCategory, "Tech");
    tree.Add(tech, kFeed, "Tech Daily", "http://tech.example/rss");
    tree.Add(tech, kFeed, "Gadgets & Co", "http://gadgets.example/feed?a=1&b=2");
    // "Local" also occurs under Sports. Each holds a different feed, so an import that joined
    // categories by name alone would show up.
    Tree::Node *newsLocal = tree.Add(news, kCategory, "Local");
    tree.Add(newsLocal, kFeed, "News Local", "http://news.example/local.xml");
    tree.Add(news, kFeed, "World", "http://world.example/rss");
    tree.Add(news, kFeed, "Europe", "http://eu.example/rss");
    Tree::Node *sports = tree.Add(subs, kCategory, "Sports");
    Tree::Node *sportsLocal = tree.Add(sports, kCategory, "Local");
    tree.Add(sportsLocal, kFeed, "Sports Local", "http://sports.example/local.xml");
    tree.Add(sports, kFeed, "Football", "http://football.example/rss");
    // This node and the two groups below are neither categories nor feeds under a category, so the
    // expectations built from this tree leave them out.
    tree.Add(sports, 4, "A web page", "http://page.example/");
    Tree::Node *readlist = tree.Add(nullptr, 8, "Readlist");
    tree.Add(readlist, 27, "My list");
    Tree::Node *favorites = tree.Add(nullptr, IqxSubscriptionTree::KindFavorites, "Favorites");
    tree.Add(favorites, IqxSubscriptionTree::KindFavorite, "A favorite", "http://fav.example/");
}

} // namespace

TEST(OPMLExport, WritesTheGoldenDocument)
{
    QTemporaryDir dir;
    Tree tree;
    BuildSubscriptions(tree);
    TqxOPML opml;
    // The exporter gets a plain pointer to the tree, so the tree is declared first and outlives
    // it.
    opml.tree = &tree;
    const QString file = dir.filePath("export.opml");
    opml.ExportTree(file, "Exported from Quillbox");
    EXPECT_EQ(QString::fromUtf8(ReadFile(file)), QString::fromUtf8(ReadFile(QB_TEST_DATA "/export.opml")));
}

TEST(OPMLExport, ImportGivesTheSameTree)
{
    QTemporaryDir dir;
    Tree tree;
    BuildSubscriptions(tree);
    const QString file = dir.filePath("export.opml");
    {
        TqxOPML out;
        out.tree = &tree;
        out.ExportTree(file, "Exported from Quillbox");
    }

    // What the tree holds, in the reader's terms: categories in display order with their depth
    // below Subscriptions, each with its feeds newest first.
    QStringList expected{"Exported from Quillbox@0[]"};
    QStringList expectedUrls;
    for (IqxSubscriptionTree::PNode n = tree.GetFirst(); n; n = tree.GetNext(n)) {
        if (tree.GetKind(n) != kCategory)
            continue;
        int level = 0;
        // Counts the steps up to a node without a parent: one for News, whose parent is
        // Subscriptions, and two for Tech.
        for (IqxSubscriptionTree::PNode p = n; tree.GetParent(p); p = tree.GetParent(p))
            ++level;
        QStringList feeds;
        for (IqxSubscriptionTree::PNode c = tree.GetFirstChild(n); c; c = tree.GetNextSibling(c))
            if (tree.GetKind(c) == kFeed) {
                // Prepending turns tree order into the reader's order: World and Europe under News
                // become "Europe,World".
                feeds.prepend(tree.GetTitle(c));
                expectedUrls.prepend(tree.GetUrl(c));
            }
        expected << QStringLiteral("%1@%2[%3]").arg(tree.GetTitle(n)).arg(level).arg(feeds.join(u','));
    }

    // The constructor already parses the file and sets the error fields; the categories are filled
    // only by Open.
    TqxOPML in(file);
    EXPECT_EQ(in.ErrorCode, 0);
    EXPECT_EQ(in.categories.Count(), 0) << "nothing is read before Open";
    const TStringList &categories = in.Open();
    EXPECT_EQ(Describe(categories), expected.join(u' '));

    QStringList urls;
    for (int i = 0; i < categories.Count(); ++i) {
        const TOPMLCategory *c = categories.ObjectAs<TOPMLCategory>(i);
        for (int j = 0; j < c->feeds.Count(); ++j) {
            // An exported feed keeps its address in xmlUrl and leaves url empty.
            EXPECT_EQ(c->Feed(j)->url, "");
            urls.prepend(c->Feed(j)->xmlUrl);
        }
    }
    // The two address lists were gathered in different orders. Feed order is already covered by
    // the Describe comparison, so here only the content counts.
    std::sort(urls.begin(), urls.end());
    std::sort(expectedUrls.begin(), expectedUrls.end());
    EXPECT_EQ(urls, expectedUrls);

    // A second Open replaces what the first read.
    EXPECT_EQ(Describe(in.Open()), expected.join(u' '));
}

TEST(OPMLExport, WithoutATreeWritesHeadAndBody)
{
    QTemporaryDir dir;
    TqxOPML opml;
    // With no tree set, the export still writes a complete document with an empty body.
    opml.ExportTree(dir.filePath("empty.opml"), "T");
    EXPECT_EQ(QString::fromUtf8(ReadFile(dir.filePath("empty.opml"))),
              "<?xml version=\"1.0\"?>\n<opml xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><head><title>T</title></head><body/></opml>\n");
    // A folder that does not exist raises an exception; the export does not create it.
    EXPECT_THROW(opml.ExportTree(dir.filePath("missing/folder/x.opml"), "T"), plat::EXmlError);
}

TEST(OPMLRead, OutlineLayouts)
{
    // The expected text uses the notation of Describe. The root group, at level 0, is named after
    // the head, or "\" when there is no head title.
    struct Case {
        const char *name;
        const char *xml;
        const char *expected;
    };
    // The root group joins the list when the head names it or when the first feed lands in it, so
    // in the "News" case it comes last. A category keeps its own feeds even if another has the
    // same name; the lookup by name, without regard to case, serves only entries inside an outline
    // that is no category. In the climbing cases "f5" lies at depth 5 and the next outline at
    // depth 1, four levels up; "f6" lies one deeper, so its next outline is lost.
    const Case cases[] = {
        {"two categories of three feeds: feeds newest first",
         "<opml><head><title>H</title></head><body>"
         "<outline title='A'><outline title='a1' xmlUrl='u1'/><outline title='a2' xmlUrl='u2'/><outline title='a3' xmlUrl='u3'/></outline>"
         "<outline title='B'><outline title='b1' xmlUrl='v1'/><outline title='b2' xmlUrl='v2'/><outline title='b3' xmlUrl='v3'/></outline>"
         "</body></opml>",
         "H@0[] A@1[a3,a2,a1] B@1[b3,b2,b1]"},
        {"feeds standing in body go to the root group, newest first too",
         "<opml><body><outline title='r1' xmlUrl='x'/><outline title='C'><outline title='c1' xmlUrl='y'/></outline>"
         "<outline title='r2' url='z'/></body></opml>",
         "\\@0[r2,r1] C@1[c1]"},
        {"text in place of title",
         "<opml><head><text>T</text></head><body><outline text='Cat'><outline text='f' xmlUrl='u'/></outline></body></opml>",
         "T@0[] Cat@1[f]"},
        {"an outline without title is passed over, its children read",
         "<opml><body><outline><outline title='In' xmlUrl='u'/></outline><outline title='C'/></body></opml>",
         "\\@0[In] C@1[]"},
        {"a favorite holding a feed gives way to the category above; a feed holding one drops it",
         "<opml><body><outline title='C'>"
         "<outline title='both' url='p' xmlUrl='q'><outline title='inner' url='r'/></outline>"
         "<outline title='one' xmlUrl='s'><outline title='lost' url='t'/></outline>"
         "</outline></body></opml>",
         "C@1[one,inner,both]"},
        {"same-named categories keep their own feeds",
         "<opml><body>"
         "<outline title='X'><outline title='L'><outline title='x1' xmlUrl='1'/></outline></outline>"
         "<outline title='Y'><outline title='l'><outline title='y1' xmlUrl='2'/></outline></outline>"
         "</body></opml>",
         "X@1[] L@2[x1] Y@1[] l@2[y1]"},
        {"a feed inside an outline that is no category goes to the category of that name",
         "<opml><body><outline title='News'/><outline title='news' xmlUrl='o'>"
         "<outline title='n' url='u'/></outline></body></opml>",
         "News@1[n] \\@0[news]"},
        {"climbing four levels at once goes on",
         "<opml><body><outline title='M1'><outline title='M2'><outline title='M3'><outline title='M4'>"
         "<outline title='f5' xmlUrl='u'/></outline></outline></outline></outline>"
         "<outline title='M1b'><outline title='g' xmlUrl='v'/></outline></body></opml>",
         "M1@1[] M2@2[] M3@3[] M4@4[f5] M1b@1[g]"},
        {"climbing five levels at once ends the walk",
         "<opml><body><outline title='L1'><outline title='L2'><outline title='L3'><outline title='L4'><outline title='L5'>"
         "<outline title='f6' xmlUrl='u'/></outline></outline></outline></outline></outline>"
         "<outline title='L1b'><outline title='g' xmlUrl='v'/></outline></body></opml>",
         "L1@1[] L2@2[] L3@3[] L4@4[] L5@5[f6]"},
        {"nothing after body is read",
         "<opml><body><outline title='A'/></body><outline title='After'/></opml>",
         "A@1[]"},
        {"no body",
         "<opml><head><title>Only</title></head></opml>",
         "Only@0[]"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        // Adds the case's name to any failure message, since all cases fail at the same lines.
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("case.opml");
        WriteFile(file, c.xml);
        TqxOPML opml(file);
        EXPECT_EQ(opml.ErrorCode, 0);
        EXPECT_EQ(Describe(opml.Open()), QString::fromUtf8(c.expected));
    }
}

TEST(OPMLRead, FeedFieldsAndStamps)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("stamps.opml");
    // The values cover a plain number, a word, a number with spaces around it and "NAN". The
    // spaces are ignored, and the word and "NAN" both read as 0, so no not-a-number date gets into
    // a feed.
    WriteFile(file, "<opml><body><outline title='F'>"
                    "<outline title='p' type='favorite' url='http://p.example/' added='45123.25' visited='soon' crawled=' 45124.5 '/>"
                    "<outline title='q' type='rss' xmlUrl='http://q.example/rss' added='NAN'/>"
                    "</outline></body></opml>");
    TqxOPML opml;
    const TStringList &categories = opml.Open(file);
    ASSERT_EQ(categories.Count(), 1);
    const TOPMLCategory *c = categories.ObjectAs<TOPMLCategory>(0);
    ASSERT_EQ(c->feeds.Count(), 2);
    // Feeds come newest first, so the outline written last is at index 0.
    const TOPMLFeed *q = c->Feed(0);
    const TOPMLFeed *p = c->Feed(1);
    EXPECT_EQ(p->url, "http://p.example/");
    EXPECT_EQ(p->xmlUrl, "");
    EXPECT_DOUBLE_EQ(p->added, 45123.25);
    EXPECT_EQ(p->visited, 0);
    EXPECT_DOUBLE_EQ(p->crawled, 45124.5);
    EXPECT_EQ(q->xmlUrl, "http://q.example/rss");
    EXPECT_EQ(q->added, 0);
}

TEST(OPMLRead, BrokenOrMissingFileGivesErrorAndNoFeeds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("broken.opml");
    WriteFile(file, "<opml><head><title>H</title></head><body>\n<outline title=\"a\" xmlUrl=\"u\">\n</opml>");
    TqxOPML broken(file);
    EXPECT_NE(broken.ErrorCode, 0);
    EXPECT_EQ(broken.ErrorLine, 3);
    EXPECT_FALSE(broken.ErrorReason.isEmpty());
    EXPECT_EQ(broken.Open().Count(), 0);

    // A missing file is reported through ErrorCode, like a broken one, and not by an exception.
    TqxOPML missing(dir.filePath("none.opml"));
    EXPECT_NE(missing.ErrorCode, 0);
    EXPECT_EQ(missing.Open().Count(), 0);

    // After a good file, a broken one leaves nothing of the good one behind.
    const QString good = dir.filePath("good.opml");
    WriteFile(good, "<opml><body><outline title='A'><outline title='f' xmlUrl='u'/></outline></body></opml>");
    TqxOPML opml(good);
    EXPECT_EQ(opml.Open().Count(), 1);
    // Open with a name loads another file into the same object; its failure must also clear the
    // category that the first Open produced.
    EXPECT_EQ(opml.Open(file).Count(), 0);
    EXPECT_NE(opml.ErrorCode, 0);
}

TEST(OPMLRead, AnAddressIsNeverFetched)
{
    qbtest::HttpTestServer server;
    // The served document is valid, so the error below cannot come from its content.
    server.serve("/list.opml", qbtest::HttpResponse::ok("<opml><body><outline title='A'/></body></opml>", "text/xml"));
    server.start();
    TqxOPML opml(server.url("/list.opml"));
    EXPECT_NE(opml.ErrorCode, 0);
    EXPECT_EQ(opml.Open().Count(), 0);
    EXPECT_EQ(opml.Open(server.url("/list.opml")).Count(), 0);
    // The request count is the real proof: an address is treated as a file name that does not
    // exist, in the constructor and in Open alike.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(OPMLWrite, OutlinesByTypeAndStamps)
{
    TqxOPML opml;
    // The document has to exist before head and body are added, and AddBody returns the node under
    // which the outlines are placed.
    opml.NewDocument();
    opml.AddHead("H");
    plat::XmlNode body = opml.AddBody();
    EXPECT_EQ(opml.bodyNode, body);
    plat::XmlNode folder = opml.AddCategoryOutline(body, "Folder");
    // Holds both kinds of quote and a bracket. XPath 1.0 has no escape inside a string literal, so
    // a lookup that pasted this address into a quoted query would fail.
    const QString odd = "http://odd.example/?q='x\"]";
    const TDateTime before = plat::Now();
    // The type is compared without regard to case but stored as given: "Favorite" puts the address
    // in url and adds a date, while "rss" below uses xmlUrl and gets no date.
    plat::XmlNode fav = opml.AddOutline("Fav", odd, "Favorite", folder);
    plat::XmlNode twin = opml.AddOutline("Twin", odd, "favorite", body);
    plat::XmlNode other = opml.AddOutline("Other", "http://other.example/", "favorite", body);
    plat::XmlNode feed = opml.AddOutline("Feed", odd, "rss", folder);

    EXPECT_EQ(fav.getAttribute("url"), odd);
    EXPECT_FALSE(fav.hasAttribute("xmlUrl"));
    EXPECT_EQ(fav.getAttribute("type"), "Favorite");
    // Dates are counted in days, so the allowance of 1e-6 is about 0.09 seconds and covers what is
    // lost when the date is turned into text.
    EXPECT_GE(TqxOPML::TextToDate(fav.getAttribute("added")), before - 1e-6);
    EXPECT_EQ(feed.getAttribute("xmlUrl"), odd);
    EXPECT_FALSE(feed.hasAttribute("url"));
    EXPECT_FALSE(feed.hasAttribute("added"));

    // The second argument picks the stamp: 1 writes crawled, 0 writes visited. Every outline with
    // this url is stamped, at any depth, so both "Fav" inside the folder and "Twin" in body
    // change.
    opml.StampOutline(odd, 1);
    for (const plat::XmlNode &n : {fav, twin})
        EXPECT_GE(TqxOPML::TextToDate(n.getAttribute("crawled")), before - 1e-6);
    EXPECT_FALSE(fav.hasAttribute("visited"));
    EXPECT_FALSE(other.hasAttribute("crawled"));
    // "Feed" has the same address, but in xmlUrl, so it does not match.
    EXPECT_FALSE(feed.hasAttribute("crawled")) << "only outlines whose url is the address";
    opml.StampOutline("http://other.example/", 0);
    EXPECT_TRUE(other.hasAttribute("visited"));
    EXPECT_FALSE(other.hasAttribute("crawled"));
}

TEST(OPMLWrite, SavesToTheLoadedFileAndStampsSurvive)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("favs.opml");
    WriteFile(file, "<opml><body><outline title='p' type='favorite' url='http://p.example/' added='1'/></body></opml>");
    {
        TqxOPML opml(file);
        // Stamping works on the document loaded by the constructor; no Open is needed first.
        opml.StampOutline("http://p.example/", 1);
        // Without a name the document goes back to the file it was loaded from.
        opml.SaveToFile();
    }
    TqxOPML back(file);
    // The outline stands directly in body and the file has no head, so the only category is the
    // root group.
    const TStringList &categories = back.Open();
    ASSERT_EQ(categories.Count(), 1);
    const TOPMLFeed *p = categories.ObjectAs<TOPMLCategory>(0)->Feed(0);
    // The older date has to survive the rewrite unchanged next to the new stamp.
    EXPECT_DOUBLE_EQ(p->added, 1);
    // Days count from the end of 1899, so a stamp of the present lies well above 40000, while an
    // absent or unreadable one would give 0.
    EXPECT_GT(p->crawled, 40000);
}

TEST(OPMLWrite, StampsDoNotDependOnTheLocale)
{
    const QLocale saved;
    // German numbers use a decimal comma, so text made through the default locale would read
    // "45123,25", and the file could not be exchanged between systems.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TqxOPML::DateToText(45123.25), "45123.25");
    EXPECT_DOUBLE_EQ(TqxOPML::TextToDate("45123.25"), 45123.25);
    // The default locale belongs to the whole process and would otherwise carry over into the
    // tests that run afterwards. The checks above do not return on failure, so this line is
    // reached.
    QLocale::setDefault(saved);
}
