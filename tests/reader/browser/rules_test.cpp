// Decisions of the tabbed browser and the browser area.
#include "reader/BrowserRules.h"

#include <gtest/gtest.h>

using namespace browser_rules;

namespace {

TEST(BrowserRulesTest, TabCaptions)
{
    // The limit is 20 characters: a title of 20 stays whole, one of 21 keeps its first 20 and
    // gains "...". The address steps in only for an empty title. The caption has a space on both
    // sides in each case.
    const struct {
        const char *title, *address, *caption;
    } cases[] = {
        {"12345678901234567890", "", " 12345678901234567890 "},
        {"123456789012345678901", "", " 12345678901234567890... "},
        {"", "http://a.example/", " http://a.example/ "},
        {"Short", "http://a.example/", " Short "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TabCaption(QString::fromUtf8(c.title), QString::fromUtf8(c.address)), QString::fromUtf8(c.caption));
    // A blank page is untitled even when a title is given, and its address is compared without
    // regard to case.
    EXPECT_EQ(PageTitle(QStringLiteral("x"), QStringLiteral("ABOUT:blank")), QStringLiteral("(untitled)"));
    EXPECT_EQ(PageTitle(QString(), QStringLiteral(" http://a.example/ ")), QStringLiteral("http://a.example/"));
    // A page the program built never shows its own address as the tab's caption.
    EXPECT_EQ(PageTitle(QString(), QStringLiteral("quillbox://page/3")), QStringLiteral("Quillbox"));
    EXPECT_EQ(PageTitle(QStringLiteral("Harbour news"), QStringLiteral("quillbox://page/3")),
              QStringLiteral("Harbour news"));
}

TEST(BrowserRulesTest, InfoPanelAnchors)
{
    const QString service = QStringLiteral("http://service.example/");
    const QString home = QStringLiteral("http://home.example/");
    const struct {
        const char *anchor;
        InfoPanelAction::Kind kind;
        const char *address;
    } cases[] = {
        {"__NO__USER__NAME__", InfoPanelAction::AskUserName, ""},
        {"__no__user__name__", InfoPanelAction::Nothing, ""},
        {"lumenlist___NO__USER__NAME__", InfoPanelAction::AskUserName, ""},
        {"lumenlist_alice", InfoPanelAction::OpenTab, "http://service.example/alice"},
        {"blog_www.example.org/blog", InfoPanelAction::OpenTab, "http://www.example.org/blog"},
        {"crowdlist_", InfoPanelAction::OpenTab, "http://home.example/"},
        {"options.html", InfoPanelAction::Nothing, ""},
        // The anchor comes from a page: what follows "blog_" must still make a web address.
        {"blog_@evil\" onclick=\"x", InfoPanelAction::Nothing, ""},
    };
    for (const auto &c : cases) {
        const InfoPanelAction a = InfoPanelAnchor(QString::fromUtf8(c.anchor), service, home);
        EXPECT_EQ(a.kind, c.kind) << c.anchor;
        // The address is filled in only for OpenTab and stays empty for the other kinds.
        EXPECT_EQ(a.address, QString::fromUtf8(c.address)) << c.anchor;
    }
}

TEST(BrowserRulesTest, PopupDecisions)
{
    // The two flags matter only for PopupKind::Popup, which is blocked when blocking is on and the
    // user did not ask for it. Either flag the other way allows it. The new-tab and same-tab kinds
    // go ahead even with blocking on.
    const struct {
        PopupKind kind;
        bool block, user;
        PopupDecision decision;
    } cases[] = {
        {PopupKind::NewTab, true, false, PopupDecision::OpenTab},
        {PopupKind::NewTab, false, true, PopupDecision::OpenTab},
        {PopupKind::SameTab, true, false, PopupDecision::NavigateHere},
        {PopupKind::Popup, true, false, PopupDecision::Block},
        {PopupKind::Popup, true, true, PopupDecision::Allow},
        {PopupKind::Popup, false, false, PopupDecision::Allow},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecidePopup(c.kind, c.block, c.user), c.decision);
    // The count picks the wording: "window" for 1, "windows" for 2.
    EXPECT_EQ(BlockedPopupMessage(1), QStringLiteral("Quillbox prevented this site from opening 1 popup window."));
    EXPECT_EQ(BlockedPopupMessage(2), QStringLiteral("Quillbox prevented this site from opening 2 popup windows."));
}

TEST(BrowserRulesTest, FeedAddresses)
{
    EXPECT_EQ(FeedToHttp(QStringLiteral("feed://host/rss")), QStringLiteral("http://host/rss"));
    EXPECT_EQ(FeedToHttp(QStringLiteral("FEED://host/rss")), QStringLiteral("http://host/rss"));
    EXPECT_TRUE(IsFeedLinkTarget(QStringLiteral("feed://host/rss")));
    EXPECT_FALSE(IsFeedLinkTarget(QStringLiteral("FEED://host/rss")));
    // The secure scheme has its own counterpart, so https becomes feeds and not feed.
    EXPECT_EQ(FeedSubscribeAddress(QStringLiteral("https://h.example/rss")), QStringLiteral("feeds://h.example/rss"));
    // Only the lower-case mark is replaced. The address is escaped for use inside an attribute, so
    // "&" becomes "&amp;" and the quote becomes "&quot;".
    EXPECT_EQ(ReplaceFeedUrl(QStringLiteral("<a href=\"[feedurl]\">[FEEDURL]</a>"), QStringLiteral("feed://h/?a=1&b=\"")),
              QStringLiteral("<a href=\"feed://h/?a=1&amp;b=&quot;\">[FEEDURL]</a>"));
}

TEST(BrowserRulesTest, FeedLinksOfAPage)
{
    // Seven links give four addresses. The first two differ only in the case of the type and give
    // one result. The type must match whole, so the one with a charset after it is left out, as is
    // the style sheet.
    const QList<PageLink> links = {
        {QStringLiteral("alternate"), QStringLiteral("application/rss+xml"), QStringLiteral("/rss.xml")},
        {QStringLiteral("alternate"), QStringLiteral("APPLICATION/RSS+XML"), QStringLiteral("/rss.xml")},
        {QStringLiteral("alternate"), QStringLiteral("application/rss+xml"), QStringLiteral("bare.xml")},
        {QStringLiteral("alternate"), QStringLiteral("application/atom+xml"), QStringLiteral("/atom")},
        {QStringLiteral("alternate"), QStringLiteral("application/atom+xml"), QStringLiteral("atom.xml")},
        {QStringLiteral("alternate"), QStringLiteral("application/rss+xml; charset=utf-8"), QStringLiteral("/x.xml")},
        {QStringLiteral("stylesheet"), QStringLiteral("text/css"), QStringLiteral("/s.css")},
    };
    // The result is sorted as text and not in page order, which puts "atom.xml" ahead of the
    // addresses that start with "http". The parentheses protect the commas of the list from the
    // macro.
    EXPECT_EQ(FindFeedLinks(links, QStringLiteral("https://news.example/page")),
              (QStringList{QStringLiteral("atom.xml"), QStringLiteral("http://news.example/atom"),
                           QStringLiteral("http://news.example/bare.xml"), QStringLiteral("http://news.example/rss.xml")}));
}

TEST(BrowserRulesTest, PreviewPageEscapesTheAddress)
{
    // The quote in the address would end the src attribute and let the script tag in, so it must
    // arrive escaped.
    const QString page = PreviewPage(QStringLiteral("http://a.example/?q=\"><script>x</script>"), 50, false);
    EXPECT_FALSE(page.contains(QStringLiteral("<script>x")));
    EXPECT_TRUE(page.contains(QStringLiteral("src=\"http://a.example/?q=&quot;&gt;&lt;script&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("transform:scale(0.5)")));
    // The frame is made larger by the inverse of the scale, 100 / 0.5 = 200 percent, so that it
    // fills the full width once it is scaled down.
    EXPECT_TRUE(page.contains(QStringLiteral("width=\"200.00%\"")));
    // Only web addresses go into the frame.
    for (const char *address : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x"})
        EXPECT_TRUE(PreviewPage(QString::fromUtf8(address), 50, true).contains(QStringLiteral("src=\"about:blank\""))) << address;
    EXPECT_TRUE(PreviewPage(QStringLiteral("http://a.example/"), 50, true).contains(QStringLiteral(") / 0.5;")));
    // The zoom is a percentage: 400 of 800 is 50.
    EXPECT_EQ(PreviewZoom(400, 800), 50);
    EXPECT_EQ(ZoomText(50), QStringLiteral("50%  "));
    // The height follows the proportions of the page: 222 * 750 / 1000 is 166.5, which comes back
    // as 166.
    EXPECT_EQ(ThumbnailHeight(222, 1000, 750), 166);
}

TEST(BrowserRulesTest, ContextMenuByKind)
{
    // Fields that are not set keep their defaults, and the later blocks start again from an empty
    // input, so a flag from one kind of menu cannot leak into the next.
    BrowserMenuInput in;
    in.searchEngineName = QStringLiteral("Engine");
    in.kind = ckPage;
    in.firstTabActive = true;
    in.canGoBack = true;
    BrowserMenuState m = BrowserMenu(in);
    // With the first tab active there is no closing it, so the item is disabled.
    EXPECT_FALSE(m.Deletetab1.enabled);
    EXPECT_TRUE(m.Back1.enabled);
    // Only going back was allowed, and the two directions are judged separately.
    EXPECT_FALSE(m.Forward1.enabled);
    EXPECT_TRUE(m.ViewsourceHtml.visible);
    // Visible and enabled are separate states, so an item the user can pick needs both.
    EXPECT_TRUE(m.Selectall2.visible && m.Selectall2.enabled);
    EXPECT_FALSE(m.Copy1.visible);
    EXPECT_FALSE(m.notImplemented);

    in = {};
    in.kind = ckAnchor;
    m = BrowserMenu(in);
    EXPECT_TRUE(m.Openinnewtab1.enabled);
    EXPECT_TRUE(m.Previewlink1.visible && m.Previewlink1.enabled);
    EXPECT_TRUE(m.Copylink1.visible);
    EXPECT_TRUE(m.Subscribetofeed1.visible && m.Subscribetofeed1.enabled);
    EXPECT_FALSE(m.ViewsourceHtml.visible);

    in = {};
    in.kind = ckSelection;
    in.hasSelection = true;
    in.selectedText = QStringLiteral("a rather long selected text");
    in.searchEngineName = QStringLiteral("Engine");
    m = BrowserMenu(in);
    // The selection is cut to 15 characters, "a rather long s", before "..." is added. Both
    // captions use the same shortened text.
    EXPECT_EQ(m.Search2.caption, QStringLiteral("Search Engine for \"a rather long s...\""));
    EXPECT_EQ(m.Defineword1.caption, QStringLiteral("Define word \"a rather long s...\""));
    EXPECT_TRUE(m.Copy1.visible && m.Copy1.enabled);
    EXPECT_TRUE(m.SendTo1.visible && m.SendTo1.enabled);

    in = {};
    in.kind = ckImage;
    in.clipboardHasText = true;
    m = BrowserMenu(in);
    EXPECT_TRUE(m.Copyimagelink1.visible && m.Copyimagelink1.enabled);
    EXPECT_FALSE(m.Selectall2.visible);
    EXPECT_TRUE(m.Paste1.enabled); // text on the clipboard
    // Nothing is selected, so there is nothing to copy, although the clipboard text above does
    // enable pasting.
    EXPECT_FALSE(m.Copy1.enabled);

    // The rest of the input stays as it was for the image, so the kind alone sets the flag.
    in.kind = ckTable;
    EXPECT_TRUE(BrowserMenu(in).notImplemented);
}

} // namespace
