// What the subscription tree decides: drags it takes, what a drop does, the popup menu by node
// kind, the text of dropped HTML, captions that may be edited, the style a node opens with.
#include "core/qxFriends.h"
#include "mainwindow/BlogTreeRules.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Kinds are written as plain numbers, so the table also pins their values. dragged is -1 when the
// drag doesn't start in this tree and there is no dragged node.
struct DragCase {
    const char *name;
    TDragOrigin origin;
    int dragged;
    int target;
    bool hasUrl;
    bool accept;
};
void PrintTo(const DragCase &c, std::ostream *os) { *os << c.name; }

class DragOver : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragOver, AcceptsOnlyTheAllowedPairs)
{
    const DragCase &c = GetParam();
    // The fourth argument says whether the drag has just entered the tree; it is false here
    // because only acceptance is checked.
    EXPECT_EQ(DragOverRule(c.origin, c.dragged, c.target, false, c.hasUrl).accept, c.accept);
}

// Neighbouring rows differ in one respect to show what decides. A feed may go into a category but
// not onto the root (kind 0), while a category may go to either. On kind 12 an outside drag needs
// an address, on kind 9 plain text is enough, and the root refuses even an address.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DragOver,
    ::testing::Values(DragCase{"FeedOnCategory", TDragOrigin::ThisTree, 2, 1, false, true},
                      DragCase{"FeedOnSubscriptions", TDragOrigin::ThisTree, 2, 0, false, false},
                      DragCase{"FeedOnFeed", TDragOrigin::ThisTree, 2, 2, false, false},
                      DragCase{"CategoryOnSubscriptions", TDragOrigin::ThisTree, 1, 0, false, true},
                      DragCase{"CategoryOnCategory", TDragOrigin::ThisTree, 1, 1, false, true},
                      DragCase{"SnippetOnFriend", TDragOrigin::ThisTree, 11, 26, false, true},
                      DragCase{"FavoriteOnFolder", TDragOrigin::ThisTree, 19, 20, false, true},
                      DragCase{"FavoriteOnFavoritesTop", TDragOrigin::ThisTree, 19, 12, false, false},
                      DragCase{"FriendOnGroup", TDragOrigin::ThisTree, 26, 25, false, true},
                      DragCase{"TopNodeNeverMoves", TDragOrigin::ThisTree, 0, 1, false, false},
                      DragCase{"SnippetCategoryNeverMoves", TDragOrigin::ThisTree, 10, 10, false, false},
                      DragCase{"TabOnFavorites", TDragOrigin::PageTabs, -1, 12, false, true},
                      DragCase{"TabOnCategory", TDragOrigin::PageTabs, -1, 1, false, true},
                      DragCase{"TabOnGrabs", TDragOrigin::PageTabs, -1, 9, false, false},
                      DragCase{"ArticlesOnBlog", TDragOrigin::ArticleList, -1, 17, false, true},
                      DragCase{"ArticlesOnCategory", TDragOrigin::ArticleList, -1, 1, false, false},
                      DragCase{"OtherListIgnored", TDragOrigin::OtherTreeView, -1, 1, false, false},
                      DragCase{"AddressOnFavorites", TDragOrigin::Outside, -1, 12, true, true},
                      DragCase{"TextOnFavorites", TDragOrigin::Outside, -1, 12, false, false},
                      DragCase{"AddressOnCategory", TDragOrigin::Outside, -1, 1, true, true},
                      DragCase{"TextOnGrabs", TDragOrigin::Outside, -1, 9, false, true},
                      DragCase{"AddressOnSubscriptions", TDragOrigin::Outside, -1, 0, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DragOver, TopNodesAreRefusedOnEveryTarget)
{
    // Runs 8 kinds against all 28 targets, 224 pairs, and a failure prints its pair. Entering is
    // true here, so that flag must not make a refused drag acceptable.
    for (int dragged : {0, 7, 8, 9, 10, 12, 21, 24})
        for (int target = 0; target <= 27; ++target)
            EXPECT_FALSE(DragOverRule(TDragOrigin::ThisTree, dragged, target, true, false).accept)
                << dragged << " on " << target;
}

TEST(DragOver, EnteringFoldsSubscriptionsForDragsMeantForOtherBranches)
{
    // The first and third calls differ only in the entering flag: folding happens once on entry,
    // not on each later move. A feed dragged to a category needs the subscriptions open, so they
    // stay unfolded.
    EXPECT_TRUE(DragOverRule(TDragOrigin::ThisTree, 19, 20, true, false).collapseSubscriptions);
    EXPECT_FALSE(DragOverRule(TDragOrigin::ThisTree, 2, 1, true, false).collapseSubscriptions);
    EXPECT_FALSE(DragOverRule(TDragOrigin::ThisTree, 19, 20, false, false).collapseSubscriptions);
    EXPECT_TRUE(DragOverRule(TDragOrigin::PageTabs, -1, 12, true, false).collapseSubscriptions);
}

TEST(Drop, ActionByTargetKind)
{
    // Several kinds share an action, for instance 12 and 20. The root has no special action and
    // falls to Move.
    const std::pair<int, TDropAction> cases[] = {
        {12, TDropAction::Favorites}, {20, TDropAction::Favorites}, {24, TDropAction::Friends},
        {26, TDropAction::Friends},   {17, TDropAction::Blog},      {1, TDropAction::Category},
        {9, TDropAction::Grabs},      {10, TDropAction::Grabs},     {0, TDropAction::Move},
    };
    for (const auto &[kind, action] : cases)
        EXPECT_EQ(DropActionFor(kind), action) << kind;
}

// An "HTML Format" block as browsers put it on the clipboard; the offsets are filled in.
QString htmlFormat(const QString &fragment, const QString &sourceUrl)
{
    const QString pre = QStringLiteral("<html><body><!--StartFragment-->");
    const QString post = QStringLiteral("<!--EndFragment--></body></html>");
    // The four numbers are filled in last, because they depend on the length of the header that
    // contains them.
    QString header = QStringLiteral("Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\nStartFragment:%3\r\nEndFragment:%4\r\n");
    if (!sourceUrl.isEmpty())
        header += QStringLiteral("SourceURL:") + sourceUrl + QStringLiteral("\r\n");
    // Numbers of fixed width keep the header's length known.
    const auto n = [](int v) { return QStringLiteral("%1").arg(v, 10, 10, QLatin1Char('0')); };
    // Filling in zeros gives the final length, as each number takes ten places whatever its value.
    // Counting characters equals counting bytes as long as the header, including the source
    // address, is ASCII.
    const int headerLength = header.arg(n(0), n(0), n(0), n(0)).size();
    // The offsets count bytes of the UTF-8 text.
    const int startFragment = headerLength + int(pre.toUtf8().size());
    // For the fragment "plain" without a source the header has 105 bytes and pre has 32, so the
    // fragment runs from 137 to 142. With the 32 bytes of post, EndHTML is 174. In "Grüße" the
    // five characters count as seven bytes.
    const int endFragment = startFragment + int(fragment.toUtf8().size());
    return header.arg(n(headerLength), n(endFragment + int(post.toUtf8().size())), n(startFragment), n(endFragment))
        + pre + fragment + post;
}

TEST(Drop, HtmlFormatGivesTheFragmentWithItsSource)
{
    // With a source the text starts with a link to it and two line breaks; without one the
    // fragment comes back alone. Text without the header gives an empty string, so HTML is never
    // guessed from plain text.
    EXPECT_EQ(TextFromHtmlFormat(htmlFormat(QStringLiteral("<b>bold</b> text"), QStringLiteral("http://site.example/p"))),
              QStringLiteral("Found at <a href=\"http://site.example/p\">http://site.example/p</a><br><br><b>bold</b> text"));
    EXPECT_EQ(TextFromHtmlFormat(htmlFormat(QStringLiteral("plain"), QString())), QStringLiteral("plain"));
    EXPECT_EQ(TextFromHtmlFormat(QStringLiteral("no header at all")), QString());
    // Offsets count bytes: text outside ASCII before and in the fragment still gives the fragment.
    EXPECT_EQ(TextFromHtmlFormat(htmlFormat(QStringLiteral("Grüße, 東京 — “quoted”"), QString())),
              QStringLiteral("Grüße, 東京 — “quoted”"));
    // An address from another program stays inside its attribute.
    EXPECT_EQ(TextFromHtmlFormat(htmlFormat(QStringLiteral("x"), QStringLiteral("http://a.example/\"><script>"))),
              QStringLiteral("Found at <a href=\"http://a.example/&quot;&gt;&lt;script&gt;\">"
                             "http://a.example/&quot;&gt;&lt;script&gt;</a><br><br>x"));
    // The ampersand is escaped in the attribute and in the visible text alike.
    EXPECT_EQ(LinkOfAddress(QStringLiteral("http://a.example/?a=1&b=2")),
              QStringLiteral("<a href=\"http://a.example/?a=1&amp;b=2\">http://a.example/?a=1&amp;b=2</a>"));
}

// ---------------------------------------------------------------- popup menu

TBlogMenuState menuFor(int kind, bool loggedIn = false, int presence = -1, bool serviceUser = true)
{
    TBlogMenuInput in;
    in.hasNode = true;
    in.kind = kind;
    in.loggedIn = loggedIn;
    in.friendPresenceState = presence;
    in.friendIsServiceUser = serviceUser;
    return BlogMenuState(in);
}

// An item must be visible to be listed at all; enabledOnly then drops those shown greyed. The
// names come in enum order.
QStringList shown(const TBlogMenuState &s, bool enabledOnly)
{
    QStringList names;
    for (int i = 0; i < miCount; ++i)
        if (s.visible[i] && (!enabledOnly || s.enabled[i]))
            names << BlogMenuItemName(TBlogMenuItem(i));
    return names;
}

TEST(PopupMenu, SubscriptionsRootHasNoRenameOrDelete)
{
    const TBlogMenuState s = menuFor(0);
    // Rename is expected to be visible but disabled, unlike the case without a node, where it is
    // hidden.
    EXPECT_TRUE(s.visible[miRename]);
    EXPECT_FALSE(s.enabled[miRename]);
    EXPECT_FALSE(s.enabled[miDelete]);
    EXPECT_TRUE(s.visible[miUpdateAll]);
    EXPECT_TRUE(s.visible[miProperties] && s.enabled[miProperties]);
    EXPECT_TRUE(s.visible[miAddToBlogroll] && !s.enabled[miAddToBlogroll]);
}

TEST(PopupMenu, VisibleAndEnabledItemsByKind)
{
    // Each list is complete, so an item that becomes usable by accident fails the test too. Kinds
    // 1 and 2 differ in three items: Download2 belongs to 1, Addtoblogroll1 and
    // Viewallitemsforthisfeed1 to 2.
    const std::pair<int, QStringList> cases[] = {
        {1, {"Newsource1", "Newcategory1", "Editcategory1", "Delete2", "Newspaper1", "Markallread1", "ExpandAll1",
             "CollapseAll1", "Showonlycategories1", "Showfeedswitherrors1",
             "Addalltoplaylist1", "Addemailsource1", "Properties1", "Addsmartfeed1", "Download2"}},
        {2, {"Newsource1", "Newcategory1", "Editcategory1", "Delete2", "Newspaper1", "Markallread1", "ExpandAll1",
             "CollapseAll1", "Showonlycategories1", "Showfeedswitherrors1",
             "Addtoblogroll1", "Addalltoplaylist1", "Addemailsource1", "Properties1", "Viewallitemsforthisfeed1",
             "Addsmartfeed1"}},
        {27, {"Delete2", "ExpandAll1", "CollapseAll1", "Properties1", "Addsmartfeed1"}},
        {11, {"Delete2", "ExpandAll1", "CollapseAll1", "Properties1", "Addsmartfeed1"}},
        {21, {"ExpandAll1", "CollapseAll1", "HistoryViewbydate", "Addsmartfeed1"}},
    };
    for (const auto &[kind, names] : cases) {
        // Both lists are sorted because only their content matters, not the order of the menu
        // items.
        QStringList expected = names;
        QStringList actual = shown(menuFor(kind), true);
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected) << kind;
    }
}

TEST(PopupMenu, WithoutANodeRenameAndDeleteAreHidden)
{
    // An empty input has no node. Items that act on the whole tree, such as expanding it, must
    // remain.
    const TBlogMenuState s = BlogMenuState({});
    EXPECT_FALSE(s.visible[miRename]);
    EXPECT_FALSE(s.visible[miDelete]);
    EXPECT_TRUE(s.visible[miExpandAll]);
}

TEST(PopupMenu, UpdateOneNeedsAnUpdateRun)
{
    TBlogMenuInput in;
    in.hasNode = true;
    in.kind = 2;
    // The same input is asked twice with one flag changed, so the flag alone must decide.
    EXPECT_FALSE(BlogMenuState(in).enabled[miUpdate]);
    in.updateRunAvailable = true;
    EXPECT_TRUE(BlogMenuState(in).enabled[miUpdate]);
}

TEST(PopupMenu, FriendItemsFollowLoginAndPresence)
{
    EXPECT_TRUE(menuFor(26, false).enabled[miLogin]);
    EXPECT_FALSE(menuFor(26, false).enabled[miLogout]);
    // While logged out, a message can be sent only to a friend who isn't a service user.
    EXPECT_FALSE(menuFor(26, false, -1, true).enabled[miSendMessage]);
    EXPECT_TRUE(menuFor(26, false, -1, false).enabled[miSendMessage]);
    // Presence 3 leaves just the renewed request among the three authorization items. Being logged
    // in isn't enough for it, as the call with presence 0 and no service user shows.
    const TBlogMenuState in3 = menuFor(26, true, 3);
    EXPECT_FALSE(in3.enabled[miAuthorize]);
    EXPECT_FALSE(in3.enabled[miCancelAuthorization]);
    EXPECT_TRUE(in3.enabled[miRerequestAuthorisation]);
    EXPECT_FALSE(menuFor(26, true, 0, false).enabled[miRerequestAuthorisation]);
    // A group (kind 25) offers no status even when logged in.
    EXPECT_FALSE(menuFor(25, true).enabled[miStatus]);
    EXPECT_TRUE(menuFor(24, true).enabled[miAddGroup]);
}

TEST(Captions, EditableKinds)
{
    QList<int> editable;
    // Tries every kind from 0 to 27, so one that becomes editable unnoticed fails as well. Kind 0
    // is editable here although its menu item for renaming is disabled; the two rules are
    // separate.
    for (int kind = 0; kind <= 27; ++kind)
        if (CaptionEditable(kind))
            editable << kind;
    EXPECT_EQ(editable, QList<int>({0, 1, 2, 4, 6, 10, 19, 20, 25}));
}

TEST(Styles, FileByKindAndCategoriesBelow)
{
    // The files are in the order overview, multiple, single. Kind 1 takes the second when the last
    // argument is 1 and the first when it is 2. Kinds 2 and 4 take the third, while kind 6 keeps
    // the style passed in, as does any call here with an empty family.
    const TStyleFamilyFiles family{true, "over.xsl", "multi.xsl", "single.xsl"};
    EXPECT_EQ(StyleFileFor(0, "s.xsl", family, 0), QStringLiteral("over.xsl"));
    EXPECT_EQ(StyleFileFor(1, "s.xsl", family, 1), QStringLiteral("multi.xsl"));
    EXPECT_EQ(StyleFileFor(1, "s.xsl", family, 2), QStringLiteral("over.xsl"));
    EXPECT_EQ(StyleFileFor(2, "s.xsl", family, 0), QStringLiteral("single.xsl"));
    EXPECT_EQ(StyleFileFor(4, "s.xsl", family, 0), QStringLiteral("single.xsl"));
    EXPECT_EQ(StyleFileFor(6, "s.xsl", family, 0), QStringLiteral("s.xsl"));
    EXPECT_EQ(StyleFileFor(0, "s.xsl", TStyleFamilyFiles{}, 0), QStringLiteral("s.xsl"));
}

TEST(Hints, TopNodesAndSubscriptions)
{
    TBlogTree tree;
    EXPECT_EQ(BlogTreeHint(tree.SubscriptionsNode(), {}),
              QStringLiteral("Drag and drop RSS or Web URL's to download updates"));
    auto feed = std::make_unique<TqxBlogSource>();
    feed->title = QStringLiteral("Daily");
    feed->url = QStringLiteral("http://news.example/daily.xml");
    // A description of blanks counts as none: the hint ends after the address, with no further
    // line.
    feed->description = QStringLiteral("  ");
    TBlogTreeNode *node = tree.InsertNode(tree.SubscriptionsNode(), -1, nkFeed, std::move(feed));
    EXPECT_EQ(BlogTreeHint(node, {}), QStringLiteral("Daily\rhttp://news.example/daily.xml"));
    // This node stands outside any tree and gets only a raw pointer to the friend, so person must
    // live until the hint is built.
    TBlogTreeNode friendNode;
    friendNode.data.kind = nkFriend;
    auto person = std::make_unique<TqxFriendSource>();
    person->Friend->email = QStringLiteral("ann@chat.example");
    person->Friend->nickname = QStringLiteral("Ann");
    // A value without a text of its own leaves the label with nothing after it, and the lines that
    // follow still appear.
    person->Friend->subscription = 9;
    friendNode.data.source = person.get();
    EXPECT_TRUE(BlogTreeHint(&friendNode, {}).contains(QStringLiteral("\rSubscription: \rShare messages: false")));
}

TEST(Deleting, QuestionSaysWhatGoesAlong)
{
    // A count of zero adds nothing to the question, so with both at zero only the plain sentence
    // remains.
    EXPECT_EQ(DeleteQuestion(QStringLiteral("News"), 0, 0), QStringLiteral("Are you sure you want to delete \"News\"?"));
    EXPECT_TRUE(DeleteQuestion(QStringLiteral("News"), 3, 0).contains(QStringLiteral("3 subscription(s)")));
    EXPECT_TRUE(DeleteQuestion(QStringLiteral("Daily"), 0, 2).contains(QStringLiteral("2 flagged article(s)")));
}

} // namespace
