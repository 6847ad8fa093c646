// The main window's browser commands over the fake web view.
#include "core/qxPreferences.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "platform/web/FakeWebView.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formPreviewBrowser.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

using namespace browser_commands;

namespace {

// Checks the browser commands on two levels. First the rule functions get plain strings and
// numbers and their answers are compared. Then a fixture puts the commands on a browser area whose
// web views are fakes, and tests trigger actions or call handlers and read the outcome from the
// tabs, the clipboard and lists filled by callbacks. Link commands work on the last context menu,
// so a test opens one first.
TEST(BrowserCommandRulesTest, HomePages)
{
    // A setting is split at '|' into pages, and the user name marker is matched in either letter
    // case. The name is percent-encoded, so "a b&c=d" becomes a%20b%26c%3Dd and cannot start
    // another query parameter. An empty name gives __no_username.
    const struct {
        const char *setting, *user;
        QStringList addresses;
    } cases[] = {
        {"", "", {"about:blank"}},
        {"http://a.example/", "bob", {"http://a.example/"}},
        {"http://a.example/?u=[username]|http://b.example/[USERNAME]", "bob",
         {"http://a.example/?u=bob", "http://b.example/bob"}},
        {"http://a.example/?u=[USERNAME]", "", {"http://a.example/?u=__no_username"}},
        {"http://a.example/?u=[USERNAME]", "a b&c=d", {"http://a.example/?u=a%20b%26c%3Dd"}},
    };
    for (const auto &c : cases) {
        const auto opens = HomePages(QString::fromUtf8(c.setting), QString::fromUtf8(c.user));
        QStringList addresses;
        for (const auto &o : opens)
            addresses << o.address;
        EXPECT_EQ(addresses, c.addresses) << c.setting;
        for (const auto &o : opens)
            EXPECT_FALSE(o.address.contains(QLatin1String("pwd="))); // no password in an address
        if (opens.size() == 2) {
            EXPECT_FALSE(opens[0].newTab);
            EXPECT_TRUE(opens[1].newTab);
        }
    }
}

TEST(BrowserCommandRulesTest, SearchTextIsEncoded)
{
    // Blanks at the ends are dropped, an inner blank becomes '+', and '&', '=' and '#' are escaped
    // so they stay part of the search text. The suffix is appended as it is, since its own '&'
    // must separate a parameter.
    EXPECT_EQ(SearchAddress(QStringLiteral("http://s.example/?q="), QStringLiteral(" a&b=c d#e "), QStringLiteral("&x=1")),
              QStringLiteral("http://s.example/?q=a%26b%3Dc+d%23e&x=1"));
    // Letters outside ASCII are escaped byte by byte in UTF-8: ü gives %C3%BC and ß gives %C3%9F.
    EXPECT_EQ(SearchAddress(QStringLiteral("http://s.example/?q="), QStringLiteral("Grüße"), QString()),
              QStringLiteral("http://s.example/?q=Gr%C3%BC%C3%9Fe"));
}

TEST(BrowserCommandRulesTest, FeedDiscoveryAndCaptions)
{
    // The first number is the tab that reported feeds, the second the active tab. With -1 the
    // third argument decides between an offer and nothing.
    EXPECT_EQ(DecideFeedDiscovery(-1, 2, true), FeedDiscoveryAction::OfferSubscription);
    EXPECT_EQ(DecideFeedDiscovery(-1, 2, false), FeedDiscoveryAction::Nothing);
    // Tab 0 is not probed even while it is the active one.
    EXPECT_EQ(DecideFeedDiscovery(0, 0, true), FeedDiscoveryAction::Nothing);
    EXPECT_EQ(DecideFeedDiscovery(2, 2, true), FeedDiscoveryAction::Probe);
    EXPECT_EQ(DecideFeedDiscovery(3, 2, true), FeedDiscoveryAction::Forget); // a background tab
    EXPECT_EQ(FeedLinkCaption(QStringLiteral("News"), 1), QStringLiteral("\"News\",Atom"));
    // A difference in letter case alone is not reported as a change.
    EXPECT_EQ(AddressAfterNavigation(QStringLiteral("http://a.example/x"), QStringLiteral("HTTP://A.example/x")).change, false);
    EXPECT_EQ(AddressAfterNavigation(QStringLiteral("http://a.example/x"), QString()).text, QStringLiteral("http://a.example/x"));
    // A blank page is a change to empty text, so about:blank is not shown as an address.
    const auto blank = AddressAfterNavigation(QStringLiteral("about:blank"), QStringLiteral("http://a.example/"));
    EXPECT_TRUE(blank.change);
    EXPECT_TRUE(blank.text.isEmpty());
}

// Members are destroyed in reverse order, so the factory, the folder and the settings outlive the
// area and the commands that were given them.
struct CommandsTest : ::testing::Test {
    plat::FakeWebViewFactory factory;
    QTemporaryDir data;
    TqxPreferences settings{QString()};
    std::unique_ptr<TfrmBrowser> area;
    std::unique_ptr<TBrowserCommands> commands;
    // Borrowed from the area, so it is valid only from SetUp until TearDown resets the area.
    TqxBrowser *frame = nullptr;
    QStringList subscriptions;

    void SetUp() override
    {
        area = std::make_unique<TfrmBrowser>(factory);
        area->SetDataFolder(data.path() + QLatin1Char('/'));
        area->SetPreferences(&settings);
        area->OnAddSubscription = [this](const QString &address, const QString &) { subscriptions << address; };
        frame = area->brwsrMessage;
        commands = std::make_unique<TBrowserCommands>(*area, factory);
        commands->SetPreferences(&settings);
    }
    void TearDown() override
    {
        // The commands were built on a reference to the area, so they have to go first.
        commands.reset();
        area.reset();
    }
    // The cast holds because the area gets its web views from the fake factory. The result follows
    // the active tab, so fetch it again after a tab change.
    plat::FakeWebView *current() const { return static_cast<plat::FakeWebView *>(frame->CurrentBrowser()); }
};

TEST_F(CommandsTest, SearchBoxOpensTheResultsInANewTab)
{
    commands->SearchBoxEnter(QStringLiteral("two words"), QStringLiteral("http://s.example/?q="), QString());
    EXPECT_EQ(frame->ActiveIndex(), 1);
    EXPECT_EQ(current()->url(), QStringLiteral("http://s.example/?q=two+words"));
}

TEST_F(CommandsTest, HomePagesOpenInTabsWithoutThePassword)
{
    settings.SetHomePage(QStringLiteral("http://h.example/[USERNAME]|http://i.example/"));
    settings.SetUserName(QStringLiteral("bob"));
    settings.SetPassword(QStringLiteral("secret"));
    commands->OpenHomePages(false);
    // Stops the test if tabs are missing, since the next lines dereference tabs 1 and 2.
    ASSERT_GE(frame->TabCount(), 4);
    EXPECT_EQ(frame->BrowserAt(1)->url(), QStringLiteral("http://h.example/bob"));
    EXPECT_EQ(frame->BrowserAt(2)->url(), QStringLiteral("http://i.example/"));
    EXPECT_EQ(frame->ActiveIndex(), 0); // opened in the background
}

TEST_F(CommandsTest, BackAndForwardInATabAndTheirEnabledState)
{
    area->Navigate(QStringLiteral("http://a.example/"), false, false, false);
    // Following a link gives the fake view a second history entry, so there is a page to go back
    // to and then forward to.
    current()->clickLink(QStringLiteral("http://a.example/2"));
    commands->aBrowserBack->trigger();
    EXPECT_EQ(current()->url(), QStringLiteral("http://a.example/"));
    commands->aBrowserForward->trigger();
    EXPECT_EQ(current()->url(), QStringLiteral("http://a.example/2"));
    commands->BrowserHistoryChanged(true, false);
    EXPECT_TRUE(commands->aBrowserBack->isEnabled());
    EXPECT_FALSE(commands->aBrowserForward->isEnabled());

    // The first tab with the tool bar's history: it loads the address the tool bar gives.
    frame->ShowFirstTab();
    commands->OnBackAddress = [] { return QStringLiteral("http://earlier.example/"); };
    commands->aBrowserBack->trigger();
    EXPECT_EQ(frame->GetMainBrowser()->url(), QStringLiteral("http://earlier.example/"));
}

TEST_F(CommandsTest, FeedLinksOfTheActiveTabOfferAddFeed)
{
    QList<QPair<QStringList, int>> probed;
    commands->OnProbeFeeds = [&](const QStringList &feeds, int tab) { probed.append({feeds, tab}); };
    // This becomes tab 1 and stays active; the next one is tab 2, opened behind it. The numbers
    // passed to FeedDiscovery rely on this order.
    frame->AddTab(QStringLiteral("http://a.example/"), false);
    frame->AddTab(QStringLiteral("http://b.example/"), true);
    commands->FeedDiscovery({QStringLiteral("http://b.example/rss")}, 2); // background tab
    EXPECT_FALSE(commands->aRSSAddfeed->isEnabled());
    EXPECT_TRUE(probed.isEmpty());
    commands->FeedDiscovery({QStringLiteral("http://a.example/rss")}, 1);
    // The action is enabled as soon as the active tab reports feeds, before a probe has answered.
    EXPECT_TRUE(commands->aRSSAddfeed->isEnabled());
    ASSERT_EQ(probed.size(), 1);

    // The probe callback above only records, so the answer is delivered by hand here. Kind 0 is
    // captioned RSS, and the address is remembered for the add action.
    EXPECT_TRUE(commands->FeedLinksFound({{QStringLiteral("A feed"), QStringLiteral("http://a.example/rss"), 0}}));
    EXPECT_EQ(commands->RememberedFeedAddress(), QStringLiteral("http://a.example/rss"));
    ASSERT_EQ(commands->pmnAddLinks->actions().size(), 1);
    EXPECT_EQ(commands->pmnAddLinks->actions()[0]->text(), QStringLiteral("\"A feed\",RSS"));
    commands->aRSSAddfeed->trigger();
    EXPECT_EQ(subscriptions, QStringList{QStringLiteral("http://a.example/rss")});

    // A "feed:" link followed: the subscription dialog for its address.
    commands->FeedDiscovery({QStringLiteral("http://c.example/rss")}, -1);
    EXPECT_EQ(subscriptions.last(), QStringLiteral("http://c.example/rss"));
}

TEST_F(CommandsTest, LinkCommandsUseTheLinkUnderTheMouse)
{
    frame->AddTab(QStringLiteral("http://a.example/"), false);
    plat::WebContextData link;
    link.linkUrl = QStringLiteral("http://a.example/linked");
    link.linkText = QStringLiteral("Linked page");
    current()->openContextMenu(link);
    // Closes the popup opened by the call above. The link data stays behind, and the commands
    // below still work on it.
    area->pmBrowser->hide();
    commands->Copylink1Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://a.example/linked"));

    QStringList favorites;
    commands->OnAddFavorite = [&](const QString &title, const QString &address) { favorites << title + '|' + address; };
    area->item(QStringLiteral("Addlinktofavorites1"))->trigger();
    EXPECT_EQ(favorites, QStringList{QStringLiteral("Linked page|http://a.example/linked")});

    commands->Previewlink1Click();
    ASSERT_NE(commands->PreviewWindow(), nullptr);
    EXPECT_EQ(commands->PreviewWindow()->address(), QStringLiteral("http://a.example/linked"));

    // An image address that names a script is not opened.
    plat::WebContextData image;
    image.imageUrl = QStringLiteral("javascript:alert(1)");
    current()->openContextMenu(image);
    area->pmBrowser->hide();
    commands->Viewimage1Click();
    // The view is looked up again, so a load in this tab or in a newly activated one would show up
    // here.
    EXPECT_EQ(current()->url(), QStringLiteral("http://a.example/"));

    // Copy keeps the text and adds the HTML fragment form.
    current()->setSelection(QStringLiteral("a < b"));
    commands->Copy1Click();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text(), QStringLiteral("a < b"));
    // The '<' is escaped only in the HTML form; the comment markers enclose the part to be pasted.
    EXPECT_EQ(mime->html(), QStringLiteral("<!--StartFragment-->a &lt; b<!--EndFragment-->"));
}

} // namespace
