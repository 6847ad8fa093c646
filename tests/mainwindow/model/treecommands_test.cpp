// The tree's own commands against a real store: moving subscriptions and categories (and finding
// them there after reloading), renaming, deleting in one transaction, the tree search, and a
// subscription without a category.
#include "core/model/qxCategoryCollection.h"
#include "core/store/ReadInRSSFromDB.h"
#include "core/tree/BlogTree.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using mwtest::Dump;
using mwtest::Find;

namespace {

// Each test works on its own store file in a temporary directory, with one store object and one
// tree read from it. node() shows what the tree holds in memory and scalar() what the file holds,
// so a test can check both sides of a command, and reopen() shows whether the two agree.
class TreeCommands : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests may rely on a filled tree.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = mwtest::MakeFixtureStore(m_dir.filePath(QStringLiteral("fixture.db")));
        reopen();
    }
    // A fresh store object on the file and a fresh tree read from it: what a restart shows.
    void reopen()
    {
        // The tree is replaced before the store because the old tree was given a raw pointer to
        // the old store. Node pointers taken before reopen() dangle afterwards, which is why tests
        // look nodes up again by path.
        m_tree = std::make_unique<TBlogTree>();
        m_store = std::make_unique<TqxSQLite>(m_path);
        m_tree->SetStore(m_store.get());
        TReadInRSSFromDB reader;
        reader.tree = m_tree.get();
        reader.rootNode = m_tree->SubscriptionsNode();
        reader.store = m_store.get();
        reader.ReadAll();
    }
    // The path holds captions from below Subscriptions, joined by slashes. A path that leads
    // nowhere gives nullptr, which tests use to show that a node is gone.
    TBlogTreeNode *node(const QString &path) { return Find(*m_tree, nkSubscriptions, path); }
    // Reads through a second connection, so it sees what the store has committed and not what it
    // merely holds in memory. A failing query or one without a row gives -1, which no COUNT can
    // return.
    int scalar(const char *sql)
    {
        sqlite3 *db = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        const int value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return value;
    }
    // One call may carry several statements separated by semicolons. The tree learns of new
    // subscriptions only through reopen().
    void exec(const QString &sql)
    {
        sqlite3 *db = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &db);
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // Members are destroyed in reverse order: the tree goes before the store it points to, and the
    // directory goes last, once the store object on its file is gone.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<TqxSQLite> m_store;
    std::unique_ptr<TBlogTree> m_tree;
};

TEST_F(TreeCommands, AFeedMovedToAnotherCategoryStaysThereAndTakesItsCount)
{
    // Counts add up along the branch: Daily's 3 also stand on News and Loose's 1 on Sport. The
    // move takes 3 from News, leaving 0, and brings Sport to 1 + 3 = 4, while the total stays 4.
    m_tree->AddToCount(node("News/Daily"), 3);
    m_tree->AddToCount(node("Sport/Loose"), 1);
    m_tree->MoveSelectedNodes({node("News/Daily")}, node("Sport"));
    EXPECT_EQ(node("News/Daily"), nullptr);
    ASSERT_NE(node("Sport/Daily"), nullptr);
    EXPECT_EQ(node("Sport/Daily")->Index(), 0); // the target's first child
    EXPECT_EQ(node("Sport/Daily")->data.count, 3);
    EXPECT_EQ(node("News")->data.count, 0);
    EXPECT_EQ(node("Sport")->data.count, 4);
    EXPECT_EQ(m_tree->GetUnreadTotal(), 4);

    // Up to here only the tree in memory was checked; the new parent must also have reached the
    // file.
    reopen();
    EXPECT_NE(node("Sport/Daily"), nullptr);
    EXPECT_EQ(node("News/Daily"), nullptr);
}

TEST_F(TreeCommands, ACategoryMovedUnderAnotherKeepsItsSubscriptionsAfterReloading)
{
    m_tree->MoveSelectedNodes({node("News/Tech")}, node("Sport"));
    ASSERT_NE(node("Sport/Tech/Gadgets"), nullptr);
    reopen();
    // Each level is indented by two spaces and the number is the node's kind: feeds show as 2, the
    // web page Scores as 4. Gadgets must still hang below Tech, though only Tech was moved.
    EXPECT_EQ(Dump(*m_tree), "0:Subscriptions\n"
                             "  1:News\n"
                             "    2:Daily\n"
                             "    6:Inbox\n"
                             "  1:Sport\n"
                             "    1:Tech\n"
                             "      2:Gadgets\n"
                             "    2:Loose\n"
                             "    4:Scores\n");
    // And back to the top.
    m_tree->MoveSelectedNodes({node("Sport/Tech")}, m_tree->SubscriptionsNode());
    // The move back started from the reloaded tree, so it also proves that a category whose parent
    // came from the file can be moved again.
    reopen();
    EXPECT_NE(node("Tech/Gadgets"), nullptr);
}

TEST_F(TreeCommands, RenamingIsStoredForCategoriesAndSubscriptions)
{
    EXPECT_TRUE(m_tree->RenameNode(node("News"), QStringLiteral("Headlines")));
    EXPECT_TRUE(m_tree->RenameNode(node("Sport/Loose"), QStringLiteral("Tight")));
    reopen();
    // Gadgets is found through the new caption, so renaming a category must not cut off what lies
    // below it.
    EXPECT_NE(node("Headlines/Tech/Gadgets"), nullptr);
    EXPECT_NE(node("Sport/Tight"), nullptr);
}

TEST_F(TreeCommands, RenamingOtherKindsOnlyChangesTheCaption)
{
    std::pair<QString, QString> told;
    // The handler gets the old caption first and the new one second; a new folder starts as "New
    // category".
    m_tree->OnSnippetCategoryRenamed = [&told](const QString &a, const QString &b) { told = {a, b}; };
    TBlogTreeNode *folder = m_tree->AddChildFolder(m_tree->TopNode(nkGrabs));
    EXPECT_TRUE(m_tree->RenameNode(folder, QStringLiteral("Quotes")));
    EXPECT_EQ(told, std::make_pair(QStringLiteral("New category"), QStringLiteral("Quotes")));
    EXPECT_FALSE(m_tree->RenameNode(m_tree->TopNode(nkGrabs), QStringLiteral("x"))); // not editable
    EXPECT_EQ(m_tree->TopNode(nkGrabs)->Caption(), QStringLiteral("Grabs"));
}

TEST_F(TreeCommands, DeletingACategoryTakesItsSubscriptionsAndArticlesInOneGo)
{
    // Gives each subscription exactly one article, with a guid built from its ID. That makes
    // article counts equal subscription counts: News holds Gadgets (inside Tech), Daily and Inbox,
    // hence 3.
    exec(QStringLiteral("INSERT INTO tblItem(title,sourceID,guid,markItem,flagID) SELECT 'a', ID, 'g'||ID, 1, 2 FROM tblSource"));
    const int before = scalar("SELECT COUNT(*) FROM tblItem");
    // There was no reopen() after the insert, so the flagged articles must be counted in the store
    // and not from what the tree read earlier.
    EXPECT_EQ(m_tree->SubscriptionsBelow(node("News")), 3);
    EXPECT_EQ(m_tree->FlaggedArticlesBelow(node("News")), 3);
    EXPECT_EQ(m_tree->FlaggedArticlesBelow(node("Sport/Loose")), 1);
    m_tree->DeleteNode(node("News"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblItem"), before - 3);
    // News and its subcategory Tech are both gone, which leaves Sport as the one row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSourceCategory"), 1);
    reopen();
    EXPECT_EQ(Dump(*m_tree), "0:Subscriptions\n"
                             "  1:Sport\n"
                             "    2:Loose\n"
                             "    4:Scores\n");
}

TEST_F(TreeCommands, AFailedDeletionLeavesStoreAndTreeAsTheyWere)
{
    // A trigger that refuses to delete articles makes the transaction fail half-way.
    exec(QStringLiteral("INSERT INTO tblItem(title,sourceID,guid,markItem) SELECT 'a', ID, 'g'||ID, 1 FROM tblSource;"
                        "CREATE TRIGGER keep BEFORE DELETE ON tblItem BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    reopen();
    bool told = false;
    m_tree->OnSourceDeleted = [&told](int32_t) { told = true; };
    // Handler, node and row are checked together: the tree may drop a node and report it only
    // after the store has carried out the deletion.
    m_tree->DeleteNode(node("News/Daily"));
    EXPECT_FALSE(told);
    EXPECT_NE(node("News/Daily"), nullptr);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSource WHERE title='Daily'"), 1);
}

TEST_F(TreeCommands, ASubscriptionWithoutCategoryStandsUnderSubscriptions)
{
    // Category 0 matches no category, and the reader must still give such a subscription a place.
    exec(QStringLiteral("INSERT INTO tblSource(title,url,categoryID,sourcetype,parseError) "
                        "VALUES('Stray','http://stray.example/rss',0,0,0)"));
    reopen();
    ASSERT_NE(node("Stray"), nullptr);
    EXPECT_EQ(node("Stray")->data.kind, nkFeed);
}

// visibleFeeds is compared as an ordered list, so it must follow the order in which the tree is
// walked.
struct SearchCase {
    const char *name;
    const char *text;
    QStringList visibleFeeds;
};
// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const SearchCase &c, std::ostream *os) { *os << c.name; }

class TreeSearch : public TreeCommands, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(TreeSearch, HidesFeedsThatLackTheTextButNoCategory)
{
    m_tree->FilterFeeds(QString::fromLatin1(GetParam().text));
    QStringList feeds;
    int hiddenOthers = 0;
    // Feeds are collected by caption, while hidden nodes of other kinds are only counted, since
    // none may be hidden by a search.
    m_tree->Walk([&](TBlogTreeNode *n) {
        if (n->data.kind == nkFeed && n->visible)
            feeds << n->Caption();
        else if (n->data.kind != nkFeed && !n->visible)
            ++hiddenOthers;
    });
    EXPECT_EQ(feeds, GetParam().visibleFeeds);
    EXPECT_EQ(hiddenOthers, 0);
}

// " GADG " finds Gadgets, so outer spaces and case don't matter. "news.example" occurs in no title
// and must match the address. With empty text Gadgets comes first because Tech is walked before
// Daily.
INSTANTIATE_TEST_SUITE_P(
    Texts, TreeSearch,
    ::testing::Values(SearchCase{"ByTitleIgnoringCase", " GADG ", {"Gadgets"}},
                      SearchCase{"ByAddress", "news.example", {"Daily"}},
                      SearchCase{"NothingFound", "zzz", {}},
                      SearchCase{"EmptyShowsAll", "", {"Gadgets", "Daily", "Loose"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TreeCommands, SearchHitsStayUntilCleared)
{
    // Hits are asked for by subscription ID, not by node.
    const int32_t gadgets = node("News/Tech/Gadgets")->data.source->ID;
    EXPECT_EQ(m_tree->FilterFeeds(QStringLiteral("gadg")), node("News/Tech/Gadgets"));
    m_tree->FilterFeeds(QString());
    EXPECT_TRUE(node("News/Daily")->visible);
    EXPECT_TRUE(m_tree->IsSearchHit(gadgets)); // the tint stays after an empty search
    m_tree->ClearSearchHits();
    EXPECT_FALSE(m_tree->IsSearchHit(gadgets));
}

TEST_F(TreeCommands, ShowOnlyCategoriesAndErrorFeeds)
{
    m_tree->ShowOnlyCategories(true);
    EXPECT_FALSE(node("News/Daily")->visible);
    EXPECT_TRUE(node("Sport/Scores")->visible); // web pages are no feeds
    // Undone first, so that the error filter below is tested alone.
    m_tree->ShowOnlyCategories(false);
    EXPECT_TRUE(node("News/Daily")->visible);
    // The cast reaches a field of the feed class through the node's more general source pointer.
    // The value is set in memory only, so a reopen() here would lose it.
    static_cast<TqxBlogSource *>(node("Sport/Loose")->data.source)->parseerror = -1;
    m_tree->ShowErrorFeeds(false);
    EXPECT_FALSE(node("Sport/Loose")->visible);
    EXPECT_TRUE(node("News/Daily")->visible);
}

TEST_F(TreeCommands, AnAddedFeedJoinsTheStoreCollection)
{
    auto feed = std::make_unique<TqxBlogSource>();
    feed->title = QStringLiteral("Fresh");
    // Set to a value other than 0 so that the check below can show FeedAdded resetting it.
    feed->parseerror = -1;
    int32_t id = 0;
    // The category has to be set before SaveSource, which writes the subscription.
    feed->categoryID = node("Sport")->data.source->categoryID;
    m_store->SaveSource(feed.get(), id);
    // Kept because feed is null after the move. The lookup by ID below must return this very
    // object, not a copy.
    TqxBlogSource *raw = feed.get();
    TBlogTreeNode *added = m_tree->FeedAdded(node("Sport"), std::move(feed));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->data.kind, nkFeed);
    EXPECT_EQ(raw->parseerror, 0);
    EXPECT_EQ(m_store->sources.FindById(raw->ID), raw);
    // An added feed goes to the end of its category, whereas a moved one becomes the first child.
    EXPECT_EQ(node("Sport")->children.back().get(), added);
}

} // namespace
