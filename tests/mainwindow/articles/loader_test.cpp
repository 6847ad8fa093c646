// The article loader against a real store and a subscription tree; the record it makes of a stored
// article; and the decisions of the main window's article, layout and style commands.
#include "core/MarloFilter.h"
#include "core/model/qxCategoryCollection.h"
#include "core/model/qxRSSItem.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "core/tree/BlogTree.h"
#include "mainwindow/articles/ArticleCommands.h"
#include "mainwindow/articles/ShowItems.h"
#include "platform/xml/XmlDocument.h"
#include "reader/ArticleListModel.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// Runs the article loader over a small store and a tree of one category with two feeds, then
// checks the list rows, counts and page it delivers. The Loader fixture builds both; add() puts
// articles into the store's in-memory list, and run() sets up a fresh TShowItems whose handlers
// write into the fixture's members, which the tests then compare. Some tests set up a loader by
// hand, to leave out the page handler, query the store, or work from nodes taken beforehand. The
// last tests need no fixture: they call the record conversion and the command decisions directly
// with plain values.
const QString kStyle = QStringLiteral(QB_SOURCE_DIR "/data/styles/multiview_paper.xsl");

// A store file with two feeds (ids 1 and 2) in one category, and a tree over them.
class Loader : public ::testing::Test {
protected:
    // Builds the same data twice: rows in the store file, and tree nodes that point at them by ID.
    // The two have to agree, because the loader matches an article's sourceID with the ID in a
    // node's source.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.path() + QStringLiteral("/store.db");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path));
        // QFile::copy carries the permissions of the source file over, so a read-only original
        // would give a store that cannot be written.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The services are set before the store object is made, and the saves below run with them
        // in place.
        TqxSQLite::SetServices(std::make_shared<TQuillboxStoreServices>());
        m_store = std::make_unique<TqxSQLite>(path);
        TqxCategory category;
        category.categoryName = QStringLiteral("News");
        m_store->SaveCategory(&category);
        for (const char *title : {"Daily", "Weekly"}) {
            TqxBlogSource feed;
            feed.title = QString::fromLatin1(title);
            feed.url = QStringLiteral("http://%1.example/rss").arg(feed.title.toLower());
            // The category's ID is read after SaveCategory, which has filled it in. Saving the
            // category later would leave the feeds without their category.
            feed.categoryID = category.categoryID;
            int32_t id = 0;
            m_store->SaveSource(&feed, id);
            m_feedIds << id;
        }
        m_store->LoadSources();
        TBlogTreeNode *root = m_tree.SubscriptionsNode();
        auto categorySource = std::make_unique<TqxBaseSource>();
        categorySource->title = QStringLiteral("News");
        m_category = m_tree.InsertNode(root, -1, nkCategory, std::move(categorySource));
        // The feed nodes get an ID and no title or address. The order follows m_feedIds, so
        // m_feeds[0] is Daily and m_feeds[1] is Weekly, the same index that add() takes as its
        // feed argument.
        for (int32_t id : m_feedIds) {
            auto source = std::make_unique<TqxBlogSource>();
            source->ID = id;
            m_feeds << m_tree.InsertNode(m_category, -1, nkFeed, std::move(source));
        }
    }

    // An in-memory article of the store (the loader's run without a query uses these).
    TqxRSSItem *add(int id, int feed, const QString &title, int score, uint8_t mark = 1,
                    const QString &received = QStringLiteral("2026-12-01 10:00:00"))
    {
        // The article belongs to the store's item list; the returned pointer is there for a test
        // to set further fields, such as a flag. Nothing is written to the file, so a run that
        // queries the store would not find it. Mark 1 stands for unread and 0 for read.
        TqxRSSItem *item = m_store->items->Add();
        item->id = id;
        item->sourceID = m_feedIds[feed];
        item->title = title;
        item->description = QStringLiteral("About ") + title;
        item->url = QStringLiteral("http://a.example/") + QString::number(id);
        item->score = score;
        item->markItem = mark;
        item->dateadded = received;
        // A fixed word count makes the unread total easy to work out: two unread articles give
        // 200.
        item->words = 100;
        item->scoreLevel = 1;
        return item;
    }

    // A display run over the in-memory articles.
    void run(TBlogTreeNode *node, TMarloFilter *filter = nullptr)
    {
        // Each run gets a new loader, but the list, m_counts and m_noItems live on in the fixture.
        // The list shows the latest run's rows, while the counts pile up, so a test with two runs
        // has to index past those of the first.
        m_run = std::make_unique<TShowItems>();
        m_run->ItemTree = &m_list;
        m_run->SourceTree = &m_tree;
        m_run->SelectedNode = node;
        m_run->Sources = &m_store->sources;
        m_run->Store = m_store.get();
        m_run->Filter = filter ? filter : &m_filter;
        // With this off the loader takes the articles that add() placed in memory instead of
        // asking the database.
        m_run->QueryStore = false;
        m_run->StyleSheet = kStyle;
        m_run->DataFolder = m_dir.path() + u'/';
        m_run->GroupByDate = m_group;
        // Search mode follows from m_words: a test turns it on by filling the list, and an empty
        // list is passed on as null.
        m_run->SearchMode = !m_words.isEmpty();
        m_run->SearchWords = m_words.isEmpty() ? nullptr : &m_words;
        m_run->OnPageReady = [this](const QString &page, const TBlogItem *) { m_page = page; };
        m_run->OnSourceCount = [this](TBlogTreeNode *node, int count) { m_counts.append({node, count}); };
        m_run->OnNoItems = [this] { ++m_noItems; };
        m_run->LoadItems();
    }
    QStringList listed() const
    {
        // Skips the description row beneath each article but keeps the other kinds, so with
        // grouping on the day headings appear among the titles.
        QStringList out;
        m_list.Walk([&](TArticleRow *row) {
            if (row->item.rowKind != rkDescription)
                out << row->item.title;
        });
        return out;
    }

    // Members are destroyed in reverse order, so the store is closed before its folder is removed.
    // The loader, declared after the tree, list and filter it points to, goes before them.
    QTemporaryDir m_dir;
    std::unique_ptr<TqxSQLite> m_store;
    TBlogTree m_tree;
    TBlogTreeNode *m_category = nullptr;
    QList<TBlogTreeNode *> m_feeds;
    QList<int32_t> m_feedIds;
    TArticleListModel m_list;
    TMarloFilter m_filter;
    bool m_group = false;
    QStringList m_words;
    std::unique_ptr<TShowItems> m_run;
    QString m_page;
    QList<std::pair<TBlogTreeNode *, int>> m_counts;
    int m_noItems = 0;
};

// The first run covers one feed, the second the category with both feeds below it. The article d2
// is read (mark 0): it is still listed, but stays out of the unread counts.
TEST_F(Loader, ANodeAndEverythingBelowIt)
{
    add(1, 0, QStringLiteral("d1"), 10);
    add(2, 0, QStringLiteral("d2"), 20, 0);
    add(3, 1, QStringLiteral("w1"), 30);
    run(m_feeds[0]);
    EXPECT_EQ(listed(), (QStringList{"d1", "d2"}));
    EXPECT_EQ(m_feeds[0]->data.sourceCount, 2);
    run(m_category);
    EXPECT_EQ(listed(), (QStringList{"d1", "d2", "w1"}));
    // Unread counts per node, then the total for the chosen node.
    ASSERT_EQ(m_counts.size(), 2 + 4);
    // The first run left entries 0 and 1: Daily's own count and the total for the chosen node. The
    // second adds four: the category itself with 0, since no article belongs to it directly, Daily
    // with 1, Weekly with 1, and the total of 2.
    EXPECT_EQ(m_counts[2], std::make_pair(m_category, 0));
    EXPECT_EQ(m_counts[3], std::make_pair(m_feeds[0], 1));
    EXPECT_EQ(m_counts[4], std::make_pair(m_feeds[1], 1));
    EXPECT_EQ(m_counts.back(), std::make_pair(m_category, 2));
    // d1 and w1 are unread with 100 words each; the read d2 adds nothing.
    EXPECT_EQ(m_run->UnreadWords, 200);
    EXPECT_EQ(m_run->NormalCount, 2);
    // The page holds every listed article.
    plat::XmlDocument page;
    ASSERT_TRUE(page.loadXML(m_page));
    EXPECT_EQ(page.selectNodes(QStringLiteral("root/items/item")).length(), 3);
}

// With no articles the run ends in a single OnNoItems call. Not even a zero count is reported, so
// a caller can't rely on OnSourceCount to clear an old number.
TEST_F(Loader, EmptyStoreFiresOnlyNoItems)
{
    run(m_category);
    EXPECT_EQ(m_noItems, 1);
    EXPECT_TRUE(m_page.isEmpty());
    EXPECT_TRUE(m_counts.isEmpty());
}

TEST_F(Loader, WithoutAPageHandlerOnlyCounts)
{
    add(1, 0, QStringLiteral("d1"), 10);
    // A row placed by hand shows whether the run clears or fills the list. A list that had been
    // refilled could also end up with one top row here, but the run has no page handler and must
    // leave it alone.
    m_list.AddArticleRow(nullptr, TBlogItem(), QStringLiteral("kept"));
    TShowItems counting;
    counting.ItemTree = &m_list;
    counting.SelectedNode = m_feeds[0];
    counting.Store = m_store.get();
    counting.QueryStore = false;
    counting.StyleSheet = kStyle;
    int counted = -1;
    counting.OnSourceCount = [&](TBlogTreeNode *node, int count) {
        if (node == m_feeds[0])
            counted = count;
    };
    counting.LoadItems();
    EXPECT_EQ(m_list.TopCount(), 1); // untouched
    EXPECT_EQ(counted, 1);
}

// Filters are tried one kind at a time on the same five articles. The scores sit at the class
// borders: 19 falls in class 2 and 20 in class 3, while 50 falls in class 1. The unscored article,
// with -1, shows up in class 0 alone, which filters nothing.
TEST_F(Loader, FiltersByScoreClassFlagsAndSearchWords)
{
    add(1, 0, QStringLiteral("one"), 1);
    add(2, 0, QStringLiteral("nineteen"), 19);
    add(3, 0, QStringLiteral("twenty"), 20)->flagID = 3;
    add(4, 0, QStringLiteral("fifty"), 50);
    add(5, 0, QStringLiteral("unscored"), -1);
    // The list is in title order (no sort column chosen).
    const struct {
        uint8_t scoreClass;
        QStringList listed;
    } classes[] = {{0, {"fifty", "nineteen", "one", "twenty", "unscored"}},
                   {1, {"fifty"}},
                   {2, {"nineteen", "one"}},
                   {3, {"twenty"}}};
    for (const auto &c : classes) {
        m_filter.scoreRange = c.scoreClass;
        run(m_category);
        EXPECT_EQ(listed(), c.listed) << int(c.scoreClass);
    }
    // The score class goes back to 0 so that the flag alone decides; of the five articles one
    // carries flag 3.
    m_filter.scoreRange = 0;
    m_filter.flagFilter.enabled = true;
    m_filter.flagFilter.AddFlag(3);
    run(m_category);
    EXPECT_EQ(listed(), QStringList{"twenty"});
    m_filter.flagFilter.enabled = false;

    // The descriptions from add() start with "About", which holds both letters searched for below.
    // They are replaced so that a match can come from the texts set here and from nowhere else.
    for (int i = 0; i < m_store->items->Count(); ++i)
        m_store->items->GetItem(i)->description = QStringLiteral("text");
    m_store->items->GetItem(0)->description = QStringLiteral("A and B");
    m_store->items->GetItem(1)->title = QStringLiteral("b only");
    // The article "one" has both words in its description, "A and B", though its title has
    // neither. The second article has "b" in its title but no "a", so it drops out.
    m_words = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    run(m_category);
    EXPECT_EQ(listed(), QStringList{"one"}); // every word, any letter case
    EXPECT_TRUE(m_page.contains(QStringLiteral("<h4>Search results</h4>")));
}

// The articles are added out of date order. The expected list has the days ascending and the
// titles in order within a day; "undated" falls under 2 December because the article added before
// it, "same day", belongs there.
TEST_F(Loader, GroupsByDayAndSortsTheDays)
{
    add(1, 0, QStringLiteral("late"), 1, 1, QStringLiteral("2026-12-02 23:00:00"));
    add(2, 0, QStringLiteral("early"), 1, 1, QStringLiteral("2026-12-01 08:00:00"));
    add(3, 1, QStringLiteral("same day"), 1, 1, QStringLiteral("2026-12-02 01:00:00"));
    // Without a readable date an article joins the day of the one before it.
    add(4, 1, QStringLiteral("undated"), 1, 1, QStringLiteral("someday"));
    m_group = true;
    run(m_category);
    // The headings are formatted with the same locale and short format as the test machine uses,
    // so the expectation holds under any regional setting.
    const QString first = QLocale().toString(QDate(2026, 12, 1), QLocale::ShortFormat);
    const QString second = QLocale().toString(QDate(2026, 12, 2), QLocale::ShortFormat);
    const QStringList expected{first, QStringLiteral("early"), second, QStringLiteral("late"),
                               QStringLiteral("same day"), QStringLiteral("undated")};
    EXPECT_EQ(listed(), expected);
}

// After an update the list is filled on the update's worker: the tree is taken beforehand (its
// nodes and the icon of each source), the run fills a list no view shows, and the window's list
// takes its rows. What the window then shows is what the run on the main thread shows.
TEST_F(Loader, ARunWithTheTreeTakenBeforehandFillsTheSameList)
{
    // Weekly gets an icon index of its own, so the comparison of icons further down would notice a
    // run that lost track of which source a row came from.
    m_feeds[1]->data.iconIndex = 7;
    add(1, 0, QStringLiteral("d1"), 10, 1, QStringLiteral("2026-12-02 09:00:00"));
    add(2, 0, QStringLiteral("d2"), 20, 0, QStringLiteral("2026-12-01 10:00:00"));
    add(3, 1, QStringLiteral("w1"), 30, 1, QStringLiteral("2026-12-02 11:00:00"));
    add(4, 1, QStringLiteral("w2"), 5, 1, QStringLiteral("not a date"));
    m_group = true;
    run(m_category);
    // The results of the walk over the tree are copied here, because m_list is cleared later on
    // and its rows are replaced.
    const QStringList walked = listed();
    const QString walkedPage = m_page;
    const auto walkedCounts = m_counts;
    const int walkedUnread = m_run->UnreadWords;
    std::vector<int32_t> walkedIcons;
    // A list row keeps the image index of its source in treeLevel, so this collects the icons in
    // list order.
    for (TArticleRow *row : m_list.ArticleRows())
        walkedIcons.push_back(row->item.treeLevel);
    // A value no run would produce. If the second run wrote to the shared nodes, it would put 2
    // here, the number of rows for either feed.
    for (TBlogTreeNode *feed : m_feeds)
        feed->data.sourceCount = -5;

    // SourceTree is left unset on purpose: Nodes and Icons stand in for it. Both are taken before
    // LoadItems, so the run has no need to walk a tree that belongs to the main thread.
    TShowItems taken;
    taken.Nodes = TShowItems::TakeNodes(m_category);
    taken.Icons = TShowItems::TakeIcons(m_tree);
    ASSERT_EQ(taken.Nodes.size(), 3u) << "the node and the two feeds below it";
    TArticleListModel filled;
    taken.ItemTree = &filled;
    taken.SelectedNode = m_category;
    taken.Sources = &m_store->sources;
    taken.Store = m_store.get();
    taken.Filter = &m_filter;
    taken.QueryStore = false;
    taken.StyleSheet = kStyle;
    taken.DataFolder = m_dir.path() + u'/';
    taken.GroupByDate = true;
    QString page;
    QList<std::pair<TBlogTreeNode *, int>> counts;
    taken.OnPageReady = [&page](const QString &text, const TBlogItem *) { page = text; };
    taken.OnSourceCount = [&counts](TBlogTreeNode *node, int count) { counts.append({node, count}); };
    taken.LoadItems();

    EXPECT_EQ(m_feeds[0]->data.sourceCount, -5) << "the tree's nodes are not written by the run";
    // The number of rows is kept in the taken node instead of in the tree's sourceCount. Entry 0
    // is the category, 1 is Daily with d1 and d2, and 2 is Weekly with w1 and w2.
    EXPECT_EQ(taken.Nodes[1].rows, 2);
    EXPECT_EQ(taken.Nodes[2].rows, 2);
    EXPECT_EQ(page, walkedPage);
    EXPECT_EQ(counts, walkedCounts);
    EXPECT_EQ(taken.UnreadWords, walkedUnread);

    m_list.Clear();
    // Stands for what the window showed before the update. AdoptRows trades the contents of the
    // two lists: the filled list had two day headings at the top and is left with this one row.
    m_list.AddArticleRow(nullptr, TBlogItem(), QStringLiteral("shown before"));
    m_list.AdoptRows(filled);
    EXPECT_EQ(listed(), walked);
    std::vector<int32_t> icons;
    for (TArticleRow *row : m_list.ArticleRows())
        icons.push_back(row->item.treeLevel);
    EXPECT_EQ(icons, walkedIcons);
    EXPECT_EQ(filled.TopCount(), 1) << "the list shown before goes with the filled one";
}

// A read list is matched through the article's own readLists, which hold the list's ID as text
// ("40"), and not through sourceID. Both articles keep their feed as source, yet the one with the
// link is found.
TEST_F(Loader, ReadListsTakeTheirArticlesFromTheLinks)
{
    add(1, 0, QStringLiteral("listed"), 1)->readLists.Add(QStringLiteral("40"));
    add(2, 1, QStringLiteral("not listed"), 1);
    auto source = std::make_unique<TqxBaseSource>();
    source->ID = 40;
    TBlogTreeNode *list = m_tree.InsertNode(m_tree.TopNode(nkReadlist), -1, nkReadList, std::move(source));
    run(list);
    EXPECT_EQ(listed(), QStringList{"listed"});
}

TEST_F(Loader, QueriesTheStoreForTheNodesSource)
{
    // The articles are saved to the file this time. Numbers 0 and 1 go to Daily and number 2 to
    // Weekly, so a query that ignored the source would list three instead of two.
    for (int i = 0; i < 3; ++i) {
        TqxRSSItem item;
        item.guid = QStringLiteral("g%1").arg(i);
        item.title = QStringLiteral("Stored & <listed> %1").arg(i);
        item.description = QStringLiteral("text\r\nof\t''%1''").arg(i);
        item.htmldescription = QStringLiteral("<p>Stored page %1</p>").arg(i);
        item.url = QStringLiteral("http://a.example/%1").arg(i);
        item.sourceID = m_feedIds[i == 2 ? 1 : 0];
        item.crawlID = -1;
        ASSERT_TRUE(m_store->SaveItem(&item, false));
    }
    TMarloFilter filter;
    // The query is narrowed by the filter's sourceID, so it has to name the same feed as
    // SelectedNode. QueryStore is left at its default, which makes this run read from the
    // database.
    filter.sourceID = m_feedIds[0];
    m_run = std::make_unique<TShowItems>();
    m_run->ItemTree = &m_list;
    m_run->SelectedNode = m_feeds[0];
    m_run->Sources = &m_store->sources;
    m_run->Store = m_store.get();
    m_run->Filter = &filter;
    m_run->StyleSheet = kStyle;
    m_run->OnPageReady = [this](const QString &page, const TBlogItem *) { m_page = page; };
    m_run->LoadItems();
    QStringList titles = listed();
    // Sorted because the order in which the query returns its rows is not what is tested.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Stored & <listed> 0", "Stored & <listed> 1"}));
    EXPECT_TRUE(m_page.contains(QStringLiteral("Stored & <listed> 0")));
    // The list rows leave the page text in the store; the page of every listed article has it,
    // and each description row shows its article's text on one line.
    for (int i = 0; i < m_list.TopCount(); ++i) {
        const TArticleRow *row = m_list.Top(i);
        EXPECT_TRUE(row->item.htmldescription.isEmpty());
        // The line break becomes <br>, while the tab and the doubled quotes stay as stored. The
        // last character of the title is the article's number, which ties the text to its row.
        EXPECT_EQ(row->item.description, QStringLiteral("text<br>of\t''%1''").arg(row->item.title.back()));
        ASSERT_EQ(row->children.size(), 1u);
        // The cell text goes further than the record: the <br> and the tab vanish and each doubled
        // quote becomes one, so text<br>of, a tab and ''0'' show as textof'0'.
        EXPECT_EQ(m_list.CellText(*row->children.front(), acHeadline),
                  QStringLiteral("textof'%1'").arg(row->item.title.back()));
    }
    EXPECT_TRUE(m_page.contains(QStringLiteral("<p>Stored page 0</p>")));
    EXPECT_TRUE(m_page.contains(QStringLiteral("<p>Stored page 1</p>")));
    EXPECT_FALSE(m_page.contains(QStringLiteral("<p>Stored page 2</p>")));
}

// A missing style sheet ends the run without a page: the handler is not called and PageText stays
// empty. The error file is looked for by a relative path, which means in the test's working
// directory.
TEST_F(Loader, AStyleThatCannotBeReadShowsNothingAndWritesNoErrorFile)
{
    add(1, 0, QStringLiteral("d1"), 10);
    m_run = std::make_unique<TShowItems>();
    m_run->ItemTree = &m_list;
    m_run->SelectedNode = m_feeds[0];
    m_run->Store = m_store.get();
    m_run->QueryStore = false;
    m_run->StyleSheet = QStringLiteral("/no/such.xsl");
    bool ready = false;
    m_run->OnPageReady = [&](const QString &, const TBlogItem *) { ready = true; };
    m_run->LoadItems();
    EXPECT_FALSE(ready);
    EXPECT_TRUE(m_run->PageText.isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("errors.txt")));
}

// ----- the seam between a stored article and a list row --------------------------------------

TEST(ItemRecord, StoredArticleToListRow)
{
    TqxRSSItem article;
    article.id = 9;
    article.sourceID = 3;
    article.title = QStringLiteral("Title");
    article.description = QStringLiteral("line one\r\nline two");
    article.readingTime = 120; // estimated seconds
    article.readtime = 130;    // seconds spent
    article.scoreLevel = 2;
    article.flagID = 4;
    article.markItem = 0;
    // The second argument is the image index of the source, which the caller looks up; the record
    // puts it into treeLevel.
    TBlogItem row = TShowItems::ItemRecord(article, 17);
    EXPECT_EQ(row.rowKind, rkArticle);
    EXPECT_EQ(row.readingTime, 120);
    EXPECT_EQ(row.readtime, 130);
    EXPECT_EQ(row.scoreLevel, 2);
    EXPECT_EQ(row.treeLevel, 17); // the source's image
    EXPECT_EQ(row.flagID, 4);
    EXPECT_EQ(row.description, "line one<br>line two");
    EXPECT_EQ(row.readingLevel, 1); // read for 1.08 times the estimate: interest level 1
    article.markItem = 1;
    // The same reading times give level 4 once the article is unread, so the mark is looked at
    // before the times.
    EXPECT_EQ(TShowItems::ItemRecord(article, 0).readingLevel, 4);

    // Without a title: the host of the address, else the start of the description.
    article.title.clear();
    article.url = QStringLiteral("http://www.example.org/a/b");
    EXPECT_EQ(TShowItems::ItemRecord(article, 0).title, "www.example.org");
    article.url.clear();
    // A description of 60 characters is cut to its first 50, followed by three dots.
    article.description = QString(60, u'x');
    EXPECT_EQ(TShowItems::ItemRecord(article, 0).title, QString(50, u'x') + "...");
}

// ----- the main window's decisions ---------------------------------------------------------------

TEST(ArticleCommands, ReadTimes)
{
    using article_commands::FormatReadTime;
    // The first argument is a number of words, the second words per minute: 5900 / 100 gives 59
    // minutes, and 6100 / 100 gives 61, shown as one hour and a two-digit minute.
    EXPECT_EQ(FormatReadTime(5900, 100), "59min");
    EXPECT_EQ(FormatReadTime(6100, 100), "1hr 01min");
    EXPECT_EQ(FormatReadTime(0, 250), "0min");
    EXPECT_EQ(FormatReadTime(59, 0), "59min"); // a speed of 0 counts as 1
}

TEST(ArticleCommands, PermalinkBySizeLimit)
{
    using article_commands::OpensPermalink;
    // Options 1, 2 and 3 open the permalink below sizes of 50, 100 and 250; the limit itself no
    // longer counts as below. Option 0 has no limit, and option 4 refuses even an article of size
    // 0.
    const struct {
        int option;
        int size;
        bool opens;
    } cases[] = {{0, 100000, true}, {1, 49, true}, {1, 50, false}, {2, 99, true}, {2, 100, false},
                 {3, 249, true},     {3, 250, false}, {4, 0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(OpensPermalink(true, true, c.option, true, c.size), c.opens) << c.option << " " << c.size;
    // Option 0 with size 0 would open if the three switches were on, so each of these lines shows
    // that one switch alone is enough to prevent it.
    EXPECT_FALSE(OpensPermalink(false, true, 0, true, 0));
    EXPECT_FALSE(OpensPermalink(true, false, 0, true, 0));
    EXPECT_FALSE(OpensPermalink(true, true, 0, false, 0));
}

TEST(ArticleCommands, MarkReadNavigationLayoutsAndInterest)
{
    using namespace article_commands;
    // markitemread2 for Next / Previous, markitemread1 for the unread ones.
    EXPECT_TRUE(MarkReadAtOnce(false, 0, true, false));
    EXPECT_FALSE(MarkReadAtOnce(false, 2, true, false));
    EXPECT_TRUE(MarkReadAtOnce(false, 3, false, true));
    // A true first argument overrides the rest: options of 0 that mark at once elsewhere have no
    // effect here.
    EXPECT_FALSE(MarkReadAtOnce(true, 0, true, true));
    // An option of 0 still gives a short interval of 100, not 0; an option of 2 gives 2 * 1000.
    EXPECT_EQ(MarkReadInterval(0), 100);
    EXPECT_EQ(MarkReadInterval(2), 2000);
    // Layouts run from 0 to 3, and the step after the last one wraps round to the first.
    EXPECT_EQ(NextLayout(3), 0);
    EXPECT_EQ(NextLayout(1), 2);
    EXPECT_FALSE(ArrangeLayout(2).treeVisible);
    EXPECT_FALSE(ArrangeLayout(2).listVisible);
    EXPECT_TRUE(ArrangeLayout(1).listBeside);
    EXPECT_FALSE(ArrangeLayout(3).treeVisible);
    EXPECT_TRUE(ArrangeLayout(3).listVisible);
    EXPECT_EQ(ListPanelFor(19), ListPanel::Hidden);   // a favorite: its page takes the list's place
    EXPECT_EQ(ListPanelFor(12), ListPanel::Unchanged); // the Favorites top and its folders show nothing else
    EXPECT_EQ(ListPanelFor(20), ListPanel::Unchanged);
    EXPECT_EQ(ListPanelFor(2), ListPanel::Articles);
    EXPECT_EQ(ListPanelFor(4), ListPanel::Unchanged);
    // From level 4, that of an unread article, a step up leads to 1 and a step down to 2. The ends
    // hold: 3 can't go lower and 0 can't go higher.
    EXPECT_EQ(StepInterest(4, +50), 1);
    EXPECT_EQ(StepInterest(4, -50), 2);
    EXPECT_EQ(StepInterest(3, -50), 3);
    EXPECT_EQ(StepInterest(0, +50), 0);
    EXPECT_FALSE(HasFlag(NoFlag));
    EXPECT_FALSE(HasFlag(0));
}

} // namespace
