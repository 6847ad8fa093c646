// The subscription tree's nodes without a display: building from a store, counts, deleting,
// category paths, expanded state and the personal branches.
#include "core/qxFriends.h"
#include "core/qxSmartFeeds.h"
#include "core/store/ReadInRSSFromDB.h"
#include "core/tree/BlogTree.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using mwtest::Dump;
using mwtest::Find;

namespace {

// Subscription trees are built here from a small store, and personal branches from an empty tree,
// then checked through text dumps, counts and lookups by path. The fixture makes a new database in
// a temporary directory per test and gives the same store to the tree and to the reader. Its
// reading routine runs once during set-up, and a test calls it again to see what survives a
// reload. The suites for counts, category paths and addresses inherit the fixture, so a change to
// its store shifts their expected numbers too. The personal-branch tests use a bare tree without a
// store.
class StoreTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no test
        // goes on with a store that was not opened.
        ASSERT_TRUE(m_dir.isValid());
        mwtest::MakeFixtureStore(m_dir.filePath(QStringLiteral("fixture.db")));
        m_store = std::make_unique<TqxSQLite>(m_dir.filePath(QStringLiteral("fixture.db")));
        m_tree.SetStore(m_store.get());
        read();
    }
    void read()
    {
        // Expanded flags live on the nodes, so they have to be saved before the clearing drops
        // those nodes and restored once the reader has made new ones. On the first call, from
        // SetUp, there is no subscription to save yet.
        m_tree.SaveExpanded();
        m_tree.ClearSubscriptions();
        TReadInRSSFromDB reader;
        reader.tree = &m_tree;
        reader.rootNode = m_tree.SubscriptionsNode();
        reader.store = m_store.get();
        reader.ReadAll();
        m_tree.RestoreExpanded();
    }
    // Paths start below the top node, as in "News/Tech", and a path without a node gives nullptr.
    // Look nodes up again after read(), because the old pointers belong to nodes that were
    // cleared.
    TBlogTreeNode *node(const QString &path) { return Find(m_tree, nkSubscriptions, path); }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // tree goes before the store it points to, and the store goes before the directory that holds
    // its file.
    QTemporaryDir m_dir;
    std::unique_ptr<TqxSQLite> m_store;
    TBlogTree m_tree;
};

TEST(BlogTreeTops, SevenTopNodesInTheirOrder)
{
    TBlogTree tree;
    QStringList tops;
    for (int i = 0; i < tree.TopCount(); ++i)
        tops << QString::number(tree.Top(i)->data.kind) + u':' + tree.Top(i)->Caption();
    // The number before each caption is the node's kind. Kinds do not ascend here, so the order of
    // the top nodes cannot be derived from them.
    EXPECT_EQ(tops, QStringList({"0:Subscriptions", "8:Readlist", "24:Friends", "7:My Blogs", "9:Grabs",
                                 "12:Favorites", "21:History"}));
}

TEST_F(StoreTree, BuildsCategoriesAndEverySubscriptionKind)
{
    // A dump line is indented by two spaces per level and holds the kind, a colon and the caption.
    // A count follows in parentheses only when there is one, so this tree starts with no unread
    // items.
    EXPECT_EQ(Dump(m_tree), "0:Subscriptions\n"
                            "  1:News\n"
                            "    1:Tech\n"
                            "      2:Gadgets\n"
                            "    2:Daily\n"
                            "    6:Inbox\n"
                            "  1:Sport\n"
                            "    2:Loose\n"
                            "    4:Scores\n");
    // Gadgets, Daily and Loose are the three nodes of kind 2; Inbox (6) and Scores (4) are left
    // out of the feed count.
    EXPECT_EQ(m_tree.GetFeedCount(), 3);
    EXPECT_EQ(m_tree.FindCategoryNode(node("News/Tech")->data.source->categoryID), node("News/Tech"));
    // An unknown category id leads to the top node instead of nullptr, so a caller cannot tell a
    // miss from the result being null.
    EXPECT_EQ(m_tree.FindCategoryNode(999), m_tree.SubscriptionsNode());
    const int32_t gadgets = node("News/Tech/Gadgets")->data.source->ID;
    EXPECT_EQ(m_tree.FindSourceNode(gadgets), node("News/Tech/Gadgets"));
}

// Each step gives a node a count (feeds are set, groups add) and the counts of the whole branch
// afterwards.
struct CountCase {
    const char *name;
    std::vector<std::pair<const char *, int>> steps;
    // Expected counts once all steps have run; top is compared with the unread total of the whole
    // tree.
    int daily, gadgets, tech, news, top;
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of the struct.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const CountCase &c, std::ostream *os) { *os << c.name; }

class Counts : public StoreTree, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Counts, PropagateToEveryAncestor)
{
    for (const auto &[path, delta] : GetParam().steps)
        m_tree.AddToCount(node(QString::fromLatin1(path)), delta);
    const CountCase &c = GetParam();
    EXPECT_EQ(node("News/Daily")->data.count, c.daily);
    EXPECT_EQ(node("News/Tech/Gadgets")->data.count, c.gadgets);
    EXPECT_EQ(node("News/Tech")->data.count, c.tech);
    EXPECT_EQ(node("News")->data.count, c.news);
    EXPECT_EQ(m_tree.GetUnreadTotal(), c.top);
}

// In FeedSetTwice, Daily goes to 3 and then to 1, while News and the top add both steps: 3 + 1 =
// 4. A group may therefore differ from the sum of its feeds until a recount. In
// NegativeStopsAtZero, News and the top stand at 2, and 2 - 5 is held at 0; Daily keeps its 2
// because a step travels upwards only. The names become test names, so they must be unique and
// contain just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, Counts,
    ::testing::Values(CountCase{"OneFeed", {{"News/Tech/Gadgets", 4}}, 0, 4, 4, 4, 4},
                      CountCase{"TwoFeeds", {{"News/Tech/Gadgets", 4}, {"News/Daily", 3}}, 3, 4, 4, 7, 7},
                      // A feed's count is set, not added; its groups add the step.
                      CountCase{"FeedSetTwice", {{"News/Daily", 3}, {"News/Daily", 1}}, 1, 0, 0, 4, 4},
                      CountCase{"NegativeStopsAtZero", {{"News/Daily", 2}, {"News", -5}}, 2, 0, 0, 0, 0},
                      CountCase{"GroupsNeverBelowZero", {{"News/Tech", -3}}, 0, 0, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTree, RecountGivesEachGroupTheSumOfItsLeaves)
{
    // Writing the field directly goes round AddToCount, so the groups above hear nothing and only
    // the recount can bring them into line.
    node("News/Daily")->data.count = 2;
    node("News/Tech/Gadgets")->data.count = 5;
    node("Sport/Loose")->data.count = 1;
    // The recount has to replace this value, not add to it: News becomes 5 from Tech plus 2 from
    // Daily, and the top becomes 7 plus 1 from Sport.
    node("News")->data.count = 40; // stale
    m_tree.RecountTree(nkSubscriptions);
    EXPECT_EQ(node("News/Tech")->data.count, 5);
    EXPECT_EQ(node("News")->data.count, 7);
    EXPECT_EQ(m_tree.GetUnreadTotal(), 8);
}

TEST_F(StoreTree, DeletingACategoryTellsEachCategoryParentFirstAndRecounts)
{
    // A second sub-category below News, so that News holds two.
    int32_t newsId = node("News")->data.source->categoryID;
    int32_t worldId = 0;
    // The category's row and its node come from two separate calls. The id is passed in as 0 to be
    // filled in, and the node below must carry the same id, or the deletion would report a
    // different one.
    m_tree.AddCategory(QStringLiteral("World"), worldId, 2, newsId);
    TqxCategory world;
    world.categoryID = worldId;
    world.parentID = newsId;
    world.categoryName = QStringLiteral("World");
    m_tree.AddCategoryNode(world);
    // These steps leave News at 4, Sport at 2 and the top at 6, so deleting News has to take
    // exactly 4 off the total.
    m_tree.AddToCount(node("News/Tech/Gadgets"), 4);
    m_tree.AddToCount(node("Sport/Loose"), 2);

    std::vector<int32_t> told;
    m_tree.OnCategoryDeleted = [&told](int32_t id) { told.push_back(id); };
    m_tree.DeleteNode(node("News"));
    // This is Tech's id in the fixture store, written out by hand; it must be adjusted if the
    // fixture numbers its categories differently.
    const int32_t techId = 2;
    EXPECT_EQ(told, (std::vector<int32_t>{newsId, techId, worldId}));
    EXPECT_EQ(node("News"), nullptr);
    EXPECT_EQ(m_tree.GetUnreadTotal(), 2);
    EXPECT_EQ(node("Sport")->data.count, 2);
    // The store lost them too.
    m_store->LoadCategories();
    // News, Tech, Sport and World made four categories. Deleting News takes its two children
    // along, which leaves Sport. The list is loaded afresh first, so the number reflects the store
    // and not an earlier load.
    EXPECT_EQ(m_store->categories.Count(), 1);
}

TEST_F(StoreTree, DeletingASubscriptionTellsItsIdAndRemovesIt)
{
    // The id has to be read before the deletion, because the node and its source are gone
    // afterwards.
    const int32_t id = node("Sport/Loose")->data.source->ID;
    std::vector<int32_t> told;
    m_tree.OnSourceDeleted = [&told](int32_t sourceId) { told.push_back(sourceId); };
    m_tree.DeleteNode(node("Sport/Loose"));
    EXPECT_EQ(told, std::vector<int32_t>{id});
    // Building the tree again from the store shows that the subscription's row is gone as well.
    // Had only the node been removed, Loose would come back here.
    read();
    EXPECT_EQ(node("Sport/Loose"), nullptr);
    EXPECT_NE(node("Sport/Scores"), nullptr);
    EXPECT_EQ(m_tree.GetFeedCount(), 2);
}

TEST_F(StoreTree, ExpandedCategoriesComeBackAfterAReloadUnlessRenamed)
{
    m_tree.SetExpanded(node("News"), true);
    m_tree.SetExpanded(node("Sport"), true);
    // This replaces the nodes, so the flags checked next can only come from the saved state. Tech
    // was not expanded and must not inherit the flag from News.
    read();
    EXPECT_TRUE(node("News")->expanded);
    EXPECT_TRUE(node("Sport")->expanded);
    EXPECT_FALSE(node("News/Tech")->expanded);

    // Renamed in between: it comes back collapsed.
    m_tree.SaveExpanded();
    node("Sport")->data.source->title = QStringLiteral("Sports");
    // No node is rebuilt this time, so the renamed one was last set to expanded. For it to end up
    // collapsed, restoring must also clear the flag where the saved state has no match, not just
    // set it where there is one.
    m_tree.RestoreExpanded();
    EXPECT_FALSE(Find(m_tree, nkSubscriptions, QStringLiteral("Sports"))->expanded);
    EXPECT_TRUE(node("News")->expanded);
}

struct PathCase {
    const char *name;
    QString path;
    // The id is passed in and out of the call. A value of 77 shows whether it was overwritten: it
    // must survive when nothing is looked up and give way to the id of a category that is found.
    int32_t idBefore;
    int newCategories;    // rows the store gained
    QString lastName;     // name of the category whose id comes back ("" = the id is unchanged)
};
void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class CategoryPaths : public StoreTree, public ::testing::WithParamInterface<PathCase> {};

TEST_P(CategoryPaths, MakeWhatIsMissingBelowTheFirstPart)
{
    const PathCase &c = GetParam();
    // The baseline is loaded from the store, as is the second count, so that the difference
    // measures rows and not the age of the list in memory.
    m_store->LoadCategories();
    const int before = m_store->categories.Count();
    int32_t id = c.idBefore;
    m_tree.EnsureCategoryPath(c.path, id);
    m_store->LoadCategories();
    EXPECT_EQ(m_store->categories.Count() - before, c.newCategories);
    if (c.lastName.isEmpty()) {
        EXPECT_EQ(id, c.idBefore);
    } else {
        TqxCategory *found = nullptr;
        // Searching by the returned id and comparing the name afterwards proves that the id
        // belongs to a stored category, and to the last part of the path rather than one of its
        // parents.
        for (int i = 0; i < m_store->categories.Count(); ++i)
            if (m_store->categories.GetCategory(i)->categoryID == id)
                found = m_store->categories.GetCategory(i);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->categoryName, c.lastName);
    }
}

// The first part is dropped without being compared with the top's caption, so
// "Subscriptions\Science\Space" makes two categories and returns the id of Space. "Anything" has
// nothing below its first part: no row is made and 77 stays. A trailing backslash adds no empty
// level, and letter case does not lead to a second category.
INSTANTIATE_TEST_SUITE_P(
    Paths, CategoryPaths,
    ::testing::Values(PathCase{"OneLevelMakesNothing", "Anything", 77, 0, ""},
                      PathCase{"ExistingIsFound", "Subscriptions\\News\\Tech\\", 77, 0, "Tech"},
                      PathCase{"FoundIgnoringCase", "subscriptions\\NEWS\\", 77, 0, "News"},
                      PathCase{"MissingLevelsAreMade", "Subscriptions\\Science\\Space", 0, 2, "Space"},
                      PathCase{"BelowAnExistingOne", "Subscriptions\\News\\World\\", 0, 1, "World"},
                      // The first part names the top: "A\B" makes only "B".
                      PathCase{"TwoLevelsMakeOne", "A\\B", 0, 1, "B"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTree, MadeCategoriesJoinTheTreeBelowTheirParent)
{
    int32_t id = 0;
    // The tree is not read again after this call, so the new nodes must be added along with the
    // rows. The id that comes back is that of Europe, the deepest level.
    m_tree.EnsureCategoryPath(QStringLiteral("Subscriptions\\News\\World\\Europe"), id);
    ASSERT_NE(node("News/World/Europe"), nullptr);
    EXPECT_EQ(node("News/World/Europe")->data.source->categoryID, id);
}

struct UrlCase {
    const char *name;
    QString url;
    uint8_t kind;
    bool found;
    QString category;
};
void PrintTo(const UrlCase &c, std::ostream *os) { *os << c.name; }
class SourceByUrl : public StoreTree, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(SourceByUrl, ComparesWithoutCaseAndOneTrailingSlash)
{
    const UrlCase &c = GetParam();
    // The old text must be gone afterwards even when nothing is found, which shows that the call
    // writes the category in both cases.
    QString category = QStringLiteral("stale");
    EXPECT_EQ(m_tree.FindSourceByUrl(c.url, category, c.kind), c.found);
    EXPECT_EQ(category, c.category);
}

// The kind takes part in the match: the scores page is missed as a feed and found as a web page.
// The category is filled in for the feeds that are found, but stays empty for the found page.
INSTANTIATE_TEST_SUITE_P(
    Urls, SourceByUrl,
    ::testing::Values(UrlCase{"Feed", "http://tech.example/rss", nkFeed, true, "Tech"},
                      UrlCase{"FeedOtherCaseAndSlash", "HTTP://TECH.example/rss/", nkFeed, true, "Tech"},
                      UrlCase{"FeedInAnotherCategory", "http://loose.example/atom", nkFeed, true, "Sport"},
                      UrlCase{"PageIsNoFeed", "http://sport.example/scores.html", nkFeed, false, ""},
                      UrlCase{"Page", "http://sport.example/scores.html", nkWebPage, true, ""},
                      UrlCase{"Unknown", "http://nowhere.example/", nkFeed, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTree, AddWebPageOnlyIntoAKnownCategoryAndOnce)
{
    TqxLinkSource page;
    page.title = QStringLiteral("Table");
    page.url = QStringLiteral("http://sport.example/table");
    page.categoryID = node("Sport")->data.source->categoryID;
    ASSERT_NE(m_tree.AddWebPage(page), nullptr);
    EXPECT_EQ(node("Sport")->children.front()->Caption(), "Table"); // the first child
    EXPECT_EQ(m_tree.AddWebPage(page), nullptr);
    // The address changes together with the category, so the refusal cannot be put down to the
    // duplicate check. Here an unknown category is not replaced by the top node, unlike in
    // FindCategoryNode.
    page.categoryID = 999;
    page.url = QStringLiteral("http://sport.example/other");
    EXPECT_EQ(m_tree.AddWebPage(page), nullptr);
}

struct FolderCase {
    const char *name;
    uint8_t parentKind;
    // Signed, unlike parentKind, so that -1 lies outside the range of the kinds.
    int made; // kind of the new folder, -1 for none
};
void PrintTo(const FolderCase &c, std::ostream *os) { *os << c.name; }
class ChildFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ChildFolders, KindFollowsTheParent)
{
    TBlogTree tree;
    TBlogTreeNode *parent = tree.TopNode(GetParam().parentKind);
    // Categories and feeds have no top node of their own, so the lookup gives nullptr and the
    // parent is first inserted below Subscriptions.
    if (!parent)
        parent = tree.InsertNode(tree.SubscriptionsNode(), -1, GetParam().parentKind,
                                 std::make_unique<TqxSubscription>());
    TBlogTreeNode *folder = tree.AddChildFolder(parent);
    if (GetParam().made < 0) {
        EXPECT_EQ(folder, nullptr);
        return;
    }
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->data.kind, GetParam().made);
    EXPECT_EQ(folder->Caption(), "New category");
    EXPECT_EQ(parent->children.front().get(), folder);
    // The level is stored in the data as well as worked out from the position in the tree, and
    // both must agree after an insertion.
    EXPECT_EQ(folder->data.level, folder->Level());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChildFolders,
                         ::testing::Values(FolderCase{"Subscriptions", nkSubscriptions, nkCategory},
                                           FolderCase{"Category", nkCategory, nkCategory},
                                           FolderCase{"Grabs", nkGrabs, nkSnippetCategory},
                                           FolderCase{"Favorites", nkFavorites, nkFavoritesFolder},
                                           FolderCase{"History", nkHistory, -1},
                                           FolderCase{"Feed", nkFeed, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

// ----- personal branches ------------------------------------------------------------------------

TEST(PersonalBranches, SnippetCategoriesIgnoreCase)
{
    TBlogTree tree;
    tree.AddSnippet(nullptr, QStringLiteral("Recipes"), QStringLiteral("A soup of tomatoes and basil, slowly cooked"));
    tree.AddSnippet(nullptr, QStringLiteral("recipes"), QStringLiteral("Bread"));
    // The first spelling names the folder, and the second one joins it. Captions are cut to 30
    // characters: "A soup of tomatoes and basil, " ends with its blank, which belongs to the
    // expected text.
    EXPECT_EQ(Dump(tree, nkGrabs), "9:Grabs\n"
                                   "  10:Recipes\n"
                                   "    11:A soup of tomatoes and basil, \n"
                                   "    11:Bread\n");
}

TEST(PersonalBranches, FriendsFallIntoGroups)
{
    TBlogTree tree;
    TqxFriend anna;
    anna.email = QStringLiteral("anna@example.org");
    anna.nickname = QStringLiteral("Anna");
    tree.AddFriend(anna);
    TqxFriend ghost;
    ghost.email = QStringLiteral("ghost@example.org");
    ghost.groups.Add(QStringLiteral("Team"));
    tree.AddFriend(ghost); // no nickname: the group comes, the friend does not
    TqxFriend bob;
    bob.email = QStringLiteral("bob@example.org");
    bob.nickname = QStringLiteral("Bob");
    // Groups match without case, so Bob lands in the folder that the ghost's "Team" has already
    // made. He gets one node in each of his groups.
    bob.groups.Add(QStringLiteral("team"));
    bob.groups.Add(QStringLiteral("Work"));
    tree.AddFriend(bob);
    EXPECT_EQ(Dump(tree, nkFriends), "24:Friends\n"
                                     "  25:no group\n"
                                     "    26:Anna\n"
                                     "  25:Team\n"
                                     "    26:Bob\n"
                                     "  25:Work\n"
                                     "    26:Bob\n");
    // Adding a friend again replaces its nodes.
    tree.AddFriend(bob);
    // Two nodes, one per group, and not four: the earlier pair has to go before the new one is
    // added.
    EXPECT_EQ(tree.FindFriendNodes(QStringLiteral("bob@example.org")).size(), 2u);
    // The collection saved from the tree has each friend once, with its groups.
    std::unique_ptr<TqxFriends> saved = tree.GetFriends(nullptr);
    // Anna and Bob are saved. The friend without a nickname has no node, and is therefore missing
    // from a collection gathered from the tree.
    ASSERT_EQ(saved->Count(), 2);
    // The groups are taken from the folders the nodes stand in, which is why Bob's own "team"
    // comes back as "Team".
    EXPECT_EQ(saved->FindByEmail(QStringLiteral("bob@example.org"))->groups.CommaText(), "Team,Work");
}

TEST(PersonalBranches, MessagesCountUpAndUnknownSendersBecomeFriends)
{
    TBlogTree tree;
    TqxFriend anna;
    anna.email = QStringLiteral("anna@example.org");
    anna.nickname = QStringLiteral("Anna");
    tree.AddFriend(anna);
    // The part after the slash is ignored when the friend is looked up, so this message and the
    // next one both count for Anna.
    tree.FriendMessageReceived(QStringLiteral("anna@example.org/laptop"));
    tree.FriendMessageReceived(QStringLiteral("anna@example.org"));
    tree.FriendMessageReceived(QStringLiteral("carl@example.org/phone"));
    // Anna's two messages also raise her group and the top to 2. Carl gets a node named after the
    // part before the "@", but the message that introduced him is not counted.
    EXPECT_EQ(Dump(tree, nkFriends), "24:Friends(2)\n"
                                     "  25:no group(2)\n"
                                     "    26:Anna(2)\n"
                                     "  25:incomming\n"
                                     "    26:carl\n");
    // Reading counts down, never below zero anywhere.
    for (int i = 0; i < 4; ++i)
        tree.UpdateFriendCount(QStringLiteral("anna@example.org"), 0, false);
    // The loop runs four times against two messages, so taking one off each time without a floor
    // would end at -2.
    EXPECT_EQ(tree.TopNode(nkFriends)->data.count, 0);
    EXPECT_EQ(Find(tree, nkFriends, QStringLiteral("no group/Anna"))->data.count, 0);
    tree.UpdateFriendCount(QStringLiteral("anna@example.org"), 1, true);
    EXPECT_EQ(tree.TopNode(nkFriends)->data.count, 1);
    tree.UpdateFriendCount(QStringLiteral("anna@example.org"), 0, true); // no-negative: nothing
    EXPECT_EQ(tree.TopNode(nkFriends)->data.count, 1);
}

TEST(PersonalBranches, AuthorisationRequestsGetOneGroup)
{
    TBlogTree tree;
    tree.AddAuthorisationRequest(QStringLiteral("dora@example.org/home"));
    tree.AddAuthorisationRequest(QStringLiteral("eve@example.org"));
    EXPECT_EQ(Dump(tree, nkFriends), "24:Friends\n"
                                     "  25:Users asking for Authorisation\n"
                                     "    26:dora@example.org\n"
                                     "    26:eve@example.org\n");
    // Having a node in the friends branch is not enough to be a mutual friend; a request alone
    // does not count.
    EXPECT_FALSE(tree.IsMutualFriend(QStringLiteral("dora@example.org")));
}

TEST(PersonalBranches, HistoryKeepsOneEntryPerPageAndDay)
{
    TBlogTree tree;
    tree.viewHistoryByDate = false;
    // The whole part of the date counts days and the fraction is the time, so this is noon. Adding
    // 0.1 gives 0.6, which is still the same day and must fall into the same entry.
    const TDateTime day = plat::EncodeDate(2007, 3, 5) + 0.5;
    tree.AddHistoryItem({QStringLiteral("Page"), QStringLiteral("http://a.example/"), day, day, 1});
    tree.AddHistoryItem({QStringLiteral("Page"), QStringLiteral("HTTP://A.example/"), day + 0.1, day, 4});
    tree.AddHistoryItem({QStringLiteral("Old"), QStringLiteral("http://b.example/"), 0, 0, 1}); // no date
    EXPECT_EQ(Dump(tree, nkHistory), "21:History\n"
                                     "  22:2007-03-05\n"
                                     "    23:Page\n");
    // A repeated visit replaces the count: 4 is expected, not 1 + 4.
    EXPECT_EQ(Find(tree, nkHistory, QStringLiteral("2007-03-05/Page"))->data.source->count, 4);

    TBlogTree byDate;
    byDate.viewHistoryByDate = true;
    byDate.AddHistoryItem({QStringLiteral("Page"), QStringLiteral("http://a.example/"), day, day, 1});
    byDate.AddHistoryItem({QStringLiteral("Next"), QStringLiteral("http://c.example/"), day, day, 1});
    // By date, the day is split into nested year, month and day folders of the same kind, and
    // their numbers carry no leading zeros, unlike the flat "2007-03-05".
    EXPECT_EQ(Dump(byDate, nkHistory), "21:History\n"
                                       "  22:2007\n"
                                       "    22:3\n"
                                       "      22:5\n"
                                       "        23:Next\n"
                                       "        23:Page\n");
}

TEST(PersonalBranches, PostsByDateMakeYearMonthDayFolders)
{
    TBlogTree tree;
    tree.viewBlogsByDate = true;
    TBlogTreePost post;
    post.title = QStringLiteral("Spring");
    post.guid = QStringLiteral("g1");
    post.blogName = QStringLiteral("Diary");
    post.date = plat::EncodeDate(2007, 3, 5);
    tree.AddPost(post);
    // The same object is changed and added again. The first node must keep "Spring", so it cannot
    // depend on this object after AddPost returns.
    post.guid = QStringLiteral("g2");
    post.title = QStringLiteral("Earlier");
    post.date = plat::EncodeDate(2007, 3, 2);
    tree.AddPost(post);
    EXPECT_EQ(tree.AddPost(post), nullptr); // the same guid again
    EXPECT_EQ(Dump(tree, nkMyBlogs), "7:My Blogs\n"
                                     "  17:Diary\n"
                                     "    17:2007\n"
                                     "      17:3\n"
                                     "        17:2\n"
                                     "          16:Earlier\n"
                                     "        17:5\n"
                                     "          16:Spring\n");
    // The path starts below the top node and finds the blog without regard to case.
    EXPECT_EQ(tree.FindBlogPath(QStringLiteral("diary/2007/3/5")), Find(tree, nkMyBlogs, "Diary/2007/3/5"));
    EXPECT_TRUE(tree.HasPost(QStringLiteral("g2")));
}

TEST(PersonalBranches, FavoritesFileIntoFoldersOnce)
{
    TBlogTree tree;
    tree.AddFavorite(QStringLiteral("\\Links\\"), QStringLiteral("Home"), QStringLiteral("http://home.example/"));
    tree.AddFavorite(QStringLiteral("\\Links\\Work\\"), QStringLiteral("Desk"), QStringLiteral("http://desk.example"));
    // Already in the tree, ignoring case and one trailing slash.
    EXPECT_EQ(tree.AddFavorite(QStringLiteral("\\Links\\"), QStringLiteral("Again"), QStringLiteral("HTTP://HOME.example")),
              nullptr);
    tree.AddFavorite(QStringLiteral("\\"), QStringLiteral("Top"), QStringLiteral("http://top.example/"));
    // Top was filed last and straight under the root, yet it stands before the Links folder. The
    // second favorite reuses Links and only adds Work below it.
    EXPECT_EQ(Dump(tree, nkFavorites), "12:Favorites\n"
                                       "  19:Top\n"
                                       "  20:Links\n"
                                       "    19:Home\n"
                                       "    20:Work\n"
                                       "      19:Desk\n");
}

TEST(PersonalBranches, FolderPathsWithoutTrailingBackslashNestToo)
{
    TBlogTree tree;
    tree.AddFavorite(QStringLiteral("News"), QStringLiteral("Daily"), QStringLiteral("http://daily.example/"));
    tree.AddFavorite(QStringLiteral("News\\Tech"), QStringLiteral("Gadgets"), QStringLiteral("http://g.example/"));
    tree.AddFavorite(QStringLiteral("Other\\Deep"), QStringLiteral("Far"), QStringLiteral("http://far.example/"));
    // A single part makes its folder, and Tech nests because News already exists. For
    // "Other\Deep", with no Other in the tree, only Deep is made, directly below the root.
    EXPECT_EQ(Dump(tree, nkFavorites), "12:Favorites\n"
                                       "  20:News\n"
                                       "    19:Daily\n"
                                       "    20:Tech\n"
                                       "      19:Gadgets\n"
                                       "  20:Deep\n"
                                       "    19:Far\n");
}

TEST(PersonalBranches, ReadListsMatchByUidOrTheDailyFlag)
{
    TBlogTree tree;
    TqxSmartFeeds lists;
    TqxSmartFeed *a = lists.Add();
    a->name = QStringLiteral("Science");
    a->uid = QStringLiteral("100");
    a->sourceid = 7;
    TqxSmartFeed *daily = lists.Add();
    daily->name = QStringLiteral("Today");
    daily->daily = true;
    tree.LoadReadLists(lists);
    EXPECT_EQ(Dump(tree, nkReadlist), "8:Readlist\n  27:Science\n  27:Today\n");
    // The ids are the sourceid values in node order; the daily list has none set and gives 0.
    EXPECT_EQ(tree.GetReadListIds()->Values(), QList<int32_t>({7, 0}));

    // A read list with the same uid replaces the node's source; another daily one replaces the daily.
    auto renamed = std::make_unique<TqxSmartFeed>(*a);
    renamed->name = QStringLiteral("Physics");
    // The feed is moved into the source, so renamed is null from here on. The copy kept the uid
    // "100", and that is what finds the old node despite the new name.
    auto source = TqxSmartFeedSource::CreateForFeed(std::move(renamed));
    source->title = QStringLiteral("Physics");
    tree.AddReadList(std::move(source));
    auto otherDaily = std::make_unique<TqxSmartFeed>();
    otherDaily->daily = true;
    auto dailySource = TqxSmartFeedSource::CreateForFeed(std::move(otherDaily));
    dailySource->title = QStringLiteral("New day");
    tree.AddReadList(std::move(dailySource));
    // Both nodes are replaced in place, so there are still two, in the same order. The daily list
    // had no uid to match and was found by its flag.
    EXPECT_EQ(Dump(tree, nkReadlist), "8:Readlist\n  27:Physics\n  27:New day\n");

    // The counts are set behind the top node's back, so its 5 can only come from the recount, 3 +
    // 2.
    tree.GetReadListNodes()[0]->data.count = 3;
    tree.GetReadListNodes()[1]->data.count = 2;
    tree.RecountReadLists();
    EXPECT_EQ(tree.TopNode(nkReadlist)->data.count, 5);
}

TEST(PersonalBranches, DeletingPersonalNodesTellsTheirOwners)
{
    TBlogTree tree;
    TqxFriend anna;
    anna.email = QStringLiteral("anna@example.org");
    anna.nickname = QStringLiteral("Anna");
    anna.groups.Add(QStringLiteral("Team"));
    tree.AddFriend(anna);
    QStringList told;
    // The handler copies the address during the call instead of keeping the pointer, since the
    // friend need not outlive its node.
    tree.OnFriendDeleted = [&told](TqxFriend *f) { told << f->email; };
    tree.DeleteNode(Find(tree, nkFriends, QStringLiteral("Team")));
    EXPECT_EQ(told, QStringList{"anna@example.org"});
    // Deleting a group reports the friend inside it and removes the group node too, leaving the
    // branch empty.
    EXPECT_TRUE(tree.TopNode(nkFriends)->children.empty());
}

} // namespace
