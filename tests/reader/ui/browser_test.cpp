// The tabbed browser frame and the browser area over the fake web view: tabs, tab information,
// navigation, feeds, pop-ups, the info panel, the context menu and the history they record.
#include "platform/web/FakeWebView.h"
#include "reader/ui/PostEditorSlot.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formPopupBrowser.h"

#include "tests/htmldoc/PrintQString.h"
#include "tests/support/DripServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using plat::FakeWebView;

// The factory is declared before the area that is built on it, so it is destroyed after the area.
// The frame pointer is borrowed from the area and is valid only while the area lives.
struct BrowserTest : ::testing::Test {
    plat::FakeWebViewFactory factory;
    QTemporaryDir data;
    std::unique_ptr<TfrmBrowser> area;
    TqxBrowser *frame = nullptr;

    void SetUp() override
    {
        area = std::make_unique<TfrmBrowser>(factory);
        area->SetDataFolder(data.path() + QLatin1Char('/'));
        area->resize(800, 600);
        frame = area->brwsrMessage;
    }
    // The cast holds because the area was built with the fake factory. The index counts hidden
    // tabs too, since closing a tab does not renumber the others.
    FakeWebView *view(int index) const { return static_cast<FakeWebView *>(frame->BrowserAt(index)); }
};

TEST_F(BrowserTest, TabsOpenInFrontOrBehindAndTheNewTabPageStaysLast)
{
    // The title is registered before the tab opens, so that it is there when the page completes
    // and the caption is set.
    FakeWebView::titles()[QStringLiteral("http://a.example/")] = QStringLiteral("Page A");
    EXPECT_EQ(frame->TabCount(), 2); // first tab and "new tab"
    frame->AddTab(QStringLiteral("http://a.example/"), false);
    // The new tab goes in before the "new tab" page, which moves from index 1 to 2.
    EXPECT_EQ(frame->ActiveIndex(), 1);
    EXPECT_EQ(frame->CurrentBrowser(), frame->BrowserAt(1));
    // The second argument asks for a tab behind the active one. The blanks around the address are
    // trimmed before it is loaded.
    frame->AddTab(QStringLiteral(" http://b.example/ "), true);
    EXPECT_EQ(frame->ActiveIndex(), 1); // behind: the active tab stays
    EXPECT_EQ(view(2)->url(), QStringLiteral("http://b.example/"));
    EXPECT_EQ(frame->NewTabSheetIndex(), 3);
    // Captions carry one blank on either side, so a comparison with the bare title would fail.
    EXPECT_EQ(frame->TabCaption(1), QStringLiteral(" Page A "));
    frame->AddTab(QString(), true);
    EXPECT_EQ(view(3)->url(), QStringLiteral("about:blank"));
    EXPECT_EQ(frame->TabCaption(3), QStringLiteral(" (untitled) "));

    // Clicking the "new tab" page opens an empty tab in front.
    frame->BrowserTabs->setCurrentIndex(frame->NewTabSheetIndex());
    // The new tab takes index 4, where the "new tab" page stood, and pushes that page to 5.
    EXPECT_EQ(frame->ActiveIndex(), 4);
    EXPECT_EQ(view(4)->url(), QStringLiteral("about:blank"));
    EXPECT_EQ(frame->NewTabSheetIndex(), 5);
}

TEST_F(BrowserTest, ClosingHidesTabsAndKeepsIndexes)
{
    frame->AddTab(QStringLiteral("http://a.example/"), false);
    frame->AddTab(QStringLiteral("http://b.example/"), false);
    int stateChanges = 0;
    frame->OnTabStateChange = [&](const QString &address, bool, int tab, int, int, const QString &) {
        ++stateChanges;
        EXPECT_TRUE(address.isEmpty());
        EXPECT_EQ(tab, -1);
    };
    EXPECT_EQ(frame->ActiveIndex(), 2);
    frame->CloseTab(2);
    EXPECT_FALSE(frame->IsTabVisible(2));
    EXPECT_EQ(frame->ActiveIndex(), 1); // the previous visible tab
    EXPECT_EQ(frame->BrowserAt(2)->url(), QStringLiteral("http://b.example/")); // kept, only hidden
    // The hover index points at tab 0 while tab 1 is active, which shows that closing the current
    // tab does not go by the mouse.
    frame->hoverIndex = 0;
    frame->CloseCurrentTab(); // the shown tab closes, wherever the mouse is
    EXPECT_FALSE(frame->IsTabVisible(1));
    EXPECT_EQ(frame->ActiveIndex(), 0);
    frame->CloseCurrentTab(); // the first tab is never closed
    EXPECT_TRUE(frame->IsTabVisible(0));
    // Tab 1 is hidden already; closing it again must not disturb the active tab.
    frame->CloseTab(1);
    EXPECT_EQ(frame->ActiveIndex(), 0);
    frame->CloseTab(0); // the only visible tab stays
    EXPECT_TRUE(frame->IsTabVisible(0));
    // Just tabs 2 and 1 were hidden, yet the handler ran four times during the five close calls,
    // so a host cannot take the number of reports for the number of closed tabs.
    EXPECT_EQ(stateChanges, 4);
    EXPECT_EQ(frame->GetMainBrowser(), frame->BrowserAt(0));
}

TEST_F(BrowserTest, TabInformationRecordsVisitsPerTab)
{
    // Asking for a tab without a record is allowed and gives a default one, so callers need no
    // check beforehand.
    EXPECT_FALSE(frame->GetTabInfo(1).canGoBack); // no record yet: an empty one
    auto *tab = static_cast<FakeWebView *>(frame->AddTab(QStringLiteral("http://a.example/"), false));
    // The second address visited in this tab is what makes going back possible.
    tab->clickLink(QStringLiteral("http://a.example/2"));
    TTabInformation info = frame->GetTabInfo(1);
    EXPECT_TRUE(info.canGoBack);
    EXPECT_FALSE(info.canGoForward);
    ASSERT_NE(info.GetLast(), nullptr);
    EXPECT_EQ(info.GetLast()->url, QStringLiteral("http://a.example/2"));
    tab->back();
    // The information is held as a copy, so it has to be fetched again after the tab has moved.
    info = frame->GetTabInfo(1);
    EXPECT_FALSE(info.canGoBack);
    EXPECT_TRUE(info.canGoForward);
    EXPECT_FALSE(frame->GetTabInfo(0).canGoForward); // the first tab has its own
}

TEST_F(BrowserTest, NavigateFromTheFirstTabOpensATabAndRecordsTheTypedAddress)
{
    QStringList navigated;
    area->OnNavigating = [&](int tab, const QString &address) { navigated << QString::number(tab) + address; };
    // The first tab is in front here, and it is not navigated itself: the address gets a tab of
    // its own at index 1.
    area->Navigate(QStringLiteral("example.org"), false, false, false);
    EXPECT_EQ(frame->ActiveIndex(), 1);
    area->Navigate(QStringLiteral("http://b.example/"), false, false, false);
    EXPECT_EQ(frame->ActiveIndex(), 1); // from another tab: navigates there
    EXPECT_EQ(view(1)->navigations.last(), QStringLiteral("http://b.example/"));
    area->Navigate(QStringLiteral("http://c.example/"), false, true, true);
    // With the last two arguments set the address opens in another tab, behind the current one:
    // the going back further down still acts on tab 1.
    EXPECT_EQ(view(2)->url(), QStringLiteral("http://c.example/"));
    // All three addresses count as typed, whichever tab they opened in, and the entered list gives
    // the newest first.
    ASSERT_EQ(area->History().Typed().size(), 3u);
    EXPECT_EQ(area->GetEnteredUrls().first()->url, QStringLiteral("http://c.example/"));
    EXPECT_TRUE(navigated.contains(QStringLiteral("1http://b.example/")));
    // Visits were recorded as the pages completed.
    EXPECT_NE(TBrowsingHistory::FindHistoryItem(QStringLiteral("http://b.example/"), area->History().Visits()), nullptr);

    // Back and forward in a tab use the tab's own history.
    area->GoBack(QString());
    EXPECT_EQ(view(1)->url(), QStringLiteral("http://example.org"));
    area->GoForward(QString());
    EXPECT_EQ(view(1)->url(), QStringLiteral("http://b.example/"));
}

TEST_F(BrowserTest, FeedLinksAreHandedToTheHostNotLoaded)
{
    QList<QPair<QStringList, int>> found;
    area->OnFeedsFound = [&](const QStringList &feeds, int tab) { found.append({feeds, tab}); };
    auto *tab = static_cast<FakeWebView *>(frame->AddTab(QStringLiteral("http://a.example/"), false));
    // The count is taken after the tab's own first load, so an unchanged number proves that the
    // feed link loaded nothing.
    const int before = tab->navigations.size();
    tab->clickLink(QStringLiteral("feed://a.example/rss"));
    EXPECT_EQ(tab->navigations.size(), before);
    ASSERT_FALSE(found.isEmpty());
    // The "feed" scheme is replaced by "http" before the address is handed over.
    EXPECT_EQ(found.last().first, QStringList{QStringLiteral("http://a.example/rss")});
    // A clicked feed link is reported with -1 in place of a tab index, while feeds announced by a
    // page come with the index of their tab, 1 below.
    EXPECT_EQ(found.last().second, -1);

    // Feed links announced in a page of a tab.
    tab->scriptHandler = [](const QString &) {
        // Stands in for what the page's script returns: the content type, and for each link its
        // relation, type and address.
        return QVariantMap{{QStringLiteral("ct"), QStringLiteral("text/html")},
                           {QStringLiteral("links"),
                            QVariantList{QVariantList{QStringLiteral("alternate"), QStringLiteral("application/rss+xml"),
                                                      QStringLiteral("/feed.xml")}}}};
    };
    // The handler has to be in place before this load, because the page is questioned as part of
    // it. The relative "/feed.xml" is resolved against the page's address.
    tab->navigate(QStringLiteral("http://a.example/news"));
    EXPECT_EQ(found.last().first, QStringList{QStringLiteral("http://a.example/feed.xml")});
    EXPECT_EQ(found.last().second, 1);
}

// A server that drips its answers a byte at a time holds workers, never the window: the window's
// event loop turns while the page's icon and the raw feed are both being fetched.
TEST_F(BrowserTest, ADrippingServerNeverHoldsTheWindow)
{
    qbtest::DripServer drip(30, std::chrono::milliseconds(100), "application/rss+xml");
    int displayed = 0;
    // The handler runs once, after the slow answer has ended, and is given an empty text in place
    // of the feed.
    area->OnFeedDisplayed = [&](int kind, const QString &, const QString &xml) {
        ++displayed;
        EXPECT_EQ(kind, 2);
        EXPECT_TRUE(xml.isEmpty());
    };
    auto *tab = static_cast<FakeWebView *>(frame->AddTab(QString(), false));
    tab->scriptHandler = [](const QString &) {
        // A page whose own content type is a feed makes the area fetch that address itself as a
        // raw feed.
        return QVariantMap{{QStringLiteral("ct"), QStringLiteral("application/rss+xml")}};
    };
    int turnsWhileBothDrip = 0;
    QTimer tick;
    // A timer can fire only when the event loop turns. Counting the ticks that see two requests
    // being served shows that neither the feed nor the icon is fetched by blocking the window's
    // thread.
    QObject::connect(&tick, &QTimer::timeout, [&] { turnsWhileBothDrip += drip.Serving() >= 2 ? 1 : 0; });
    tick.start(10);
    tab->navigate(drip.url(QStringLiteral("/feed.xml")));
    EXPECT_TRUE(qbtest::PumpUntil([&] { return turnsWhileBothDrip >= 5; }));
    // Nothing has been displayed yet, so the counted ticks really fell while the feed was still
    // arriving.
    EXPECT_EQ(displayed, 0);
    EXPECT_TRUE(drip.Paths().contains(QStringLiteral("/feed.xml")));
    // The icon's address is formed from the whole page address, not from the root of the server.
    EXPECT_TRUE(drip.Paths().contains(QStringLiteral("/feed.xml/favicon.ico")));
    // Waiting for the end also keeps the server and the counter alive until the handler, which
    // refers to the local counter, has run.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return displayed == 1; }));
}

TEST_F(BrowserTest, ScriptLocalAndDataAddressesFromPagesAreRefused)
{
    auto *tab = static_cast<FakeWebView *>(frame->AddTab(QStringLiteral("http://a.example/"), false));
    for (const char *address : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>"}) {
        // A refused link leaves the page where it was and notes the address in lastRefused.
        tab->clickLink(QString::fromUtf8(address));
        EXPECT_EQ(frame->lastRefused, QString::fromUtf8(address));
        EXPECT_EQ(tab->url(), QStringLiteral("http://a.example/"));
        // The request is marked as made by the user, so it is the address that is refused here and
        // not an unwanted pop-up.
        plat::WebNewWindowRequest request{QString::fromUtf8(address), plat::WebNewWindowRequest::Kind::BackgroundTab, true, QRect()};
        const int tabs = frame->TabCount();
        tab->requestWindow(request); // a middle-click
        EXPECT_EQ(frame->TabCount(), tabs) << address;
    }
}

TEST_F(BrowserTest, PopupsAreBlockedUnlessTheUserAskedAndLinksToNewWindowsOpenTabs)
{
    frame->blockPopups = true;
    auto *tab = static_cast<FakeWebView *>(frame->AddTab(QStringLiteral("http://a.example/"), false));
    using Kind = plat::WebNewWindowRequest::Kind;
    // The fields are the address, the kind of window, whether the user asked for it, and the
    // wanted place and size, which may be left empty.
    plat::WebNewWindowRequest p1{QStringLiteral("http://ads.example/1"), Kind::Window, false, QRect(20, 30, 300, 200)};
    plat::WebNewWindowRequest p2{QStringLiteral("http://ads.example/2"), Kind::Window, false, QRect()};
    tab->requestWindow(p1);
    tab->requestWindow(p2);
    EXPECT_EQ(frame->BlockedPopups().size(), 2);
    // Both requests came from tab 1, so its information bar counts them together.
    EXPECT_TRUE(frame->InfoBarText(1).contains(QStringLiteral("opening 2 popup windows.")));
    ASSERT_EQ(frame->pmnBlockedUrls->actions().size(), 2);
    EXPECT_EQ(frame->pmnBlockedUrls->actions()[0]->text(), QStringLiteral("Show: http://ads.example/1"));
    EXPECT_TRUE(frame->PopupWindows().isEmpty());

    // Opening a blocked one from the list: its window with its size.
    frame->pmnBlockedUrls->actions()[0]->trigger();
    // Choosing the entry opens the window although blocking is still on; 300 by 200 comes from the
    // rectangle kept with the blocked request.
    ASSERT_EQ(frame->PopupWindows().size(), 1);
    EXPECT_EQ(frame->PopupWindows()[0]->url(), QStringLiteral("http://ads.example/1"));
    EXPECT_EQ(frame->PopupWindows()[0]->size(), QSize(300, 200));

    // A pop-up the user asked for opens; a link aimed at a new window opens a tab.
    plat::WebNewWindowRequest user{QStringLiteral("http://ok.example/"), Kind::Window, true, QRect()};
    tab->requestWindow(user);
    EXPECT_EQ(frame->PopupWindows().size(), 2);
    EXPECT_EQ(frame->PopupWindows()[1]->browser()->url(), QStringLiteral("http://ok.example/"));
    const int tabs = frame->TabCount();
    plat::WebNewWindowRequest blank{QStringLiteral("http://new.example/"), Kind::Tab, false, QRect()};
    // This request is not marked as the user's, yet it opens in front: the blocking applies to
    // windows and not to links that ask for a tab.
    tab->requestWindow(blank);
    EXPECT_EQ(frame->TabCount(), tabs + 1);
    EXPECT_EQ(frame->CurrentBrowser()->url(), QStringLiteral("http://new.example/"));

    // The next navigation forgets the blocked ones.
    frame->BrowserAt(1)->navigate(QStringLiteral("http://a.example/next"));
    // The list and its menu must be emptied together, or the menu would still offer pop-ups of the
    // page that was left.
    EXPECT_TRUE(frame->BlockedPopups().isEmpty());
    EXPECT_TRUE(frame->pmnBlockedUrls->actions().isEmpty());
}

TEST_F(BrowserTest, InfoPanelLinks)
{
    // The service address comes first, because the "lumenlist_" links below are built on it.
    frame->SetServiceAddresses(QStringLiteral("http://service.example/"), QStringLiteral("http://home.example/"));
    QStringList asked;
    int userNameAsked = 0;
    // The handler holds this variable by reference, so changing it changes the answer to the next
    // question.
    int answer = QMessageBox::No;
    frame->OnAsk = [&](const QString &text, int) {
        asked << text;
        return answer;
    };
    frame->OnNoUserName = [&] { ++userNameAsked; };
    // With No the question is asked and nothing follows; OnNoUserName runs after Yes.
    frame->InfoPanelAnchorClick(QStringLiteral("__NO__USER__NAME__"));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(userNameAsked, 0);
    answer = QMessageBox::Yes;
    frame->InfoPanelAnchorClick(QStringLiteral("__NO__USER__NAME__"));
    EXPECT_EQ(userNameAsked, 1);
    frame->InfoPanelAnchorClick(QStringLiteral("lumenlist_carol"));
    EXPECT_EQ(frame->CurrentBrowser()->url(), QStringLiteral("http://service.example/carol"));
    frame->InfoPanelAnchorClick(QStringLiteral("blog_example.org/b"));
    EXPECT_EQ(frame->CurrentBrowser()->url(), QStringLiteral("http://example.org/b"));
    const int tabs = frame->TabCount();
    // An anchor with an unknown prefix is ignored and opens no tab.
    frame->InfoPanelAnchorClick(QStringLiteral("something_else"));
    EXPECT_EQ(frame->TabCount(), tabs);

    frame->SetInfoPanelVisible(true);
    EXPECT_TRUE(frame->GetInfoPanelVisible());
    // isHidden() asks about the panel itself. The area is never shown in this fixture, so
    // isVisible() would be false even for an open panel.
    EXPECT_FALSE(frame->pnlQuillbox->isHidden());
}

// Saving leaves the unsaved flag set, so every attempt to leave edit mode asks again and the three
// answers can be tried one after another.
struct FakeEditor : IPostEditorFrame {
    QWidget w;
    bool unsaved = true;
    int saves = 0;
    QWidget *widget() override { return &w; }
    bool HasUnsavedChanges() const override { return unsaved; }
    void SaveChanges() override { ++saves; }
};

TEST_F(BrowserTest, EditModeNeedsAnEditorAndAsksBeforeLeavingUnsavedChanges)
{
    // Without an editor the request has no effect, and it is not remembered either: it is made
    // again once the editor is set.
    frame->SetEditMode(true);
    EXPECT_FALSE(frame->EditMode()); // no editor yet
    FakeEditor editor;
    editor.w.setParent(nullptr);
    // The frame gets a plain pointer to a local object, so ownership stays with the test.
    frame->SetPostEditor(&editor);
    frame->SetEditMode(true);
    EXPECT_TRUE(frame->EditMode());
    int answer = QMessageBox::Yes;
    frame->OnAsk = [&](const QString &, int) { return answer; };
    frame->SetEditMode(false);
    EXPECT_TRUE(frame->EditMode()); // saved, still editing
    EXPECT_EQ(editor.saves, 1);
    answer = QMessageBox::Cancel;
    frame->SetEditMode(false);
    EXPECT_TRUE(frame->EditMode()); // kept editing, nothing given up
    EXPECT_EQ(editor.saves, 1);
    answer = QMessageBox::No;
    frame->SetEditMode(false);
    EXPECT_FALSE(frame->EditMode()); // left without saving
    EXPECT_EQ(editor.saves, 1);
    editor.w.setParent(nullptr); // the editor outlives the frame's layout here
}

TEST_F(BrowserTest, ContextMenuFollowsWhatWasClicked)
{
    auto *tab = static_cast<FakeWebView *>(frame->AddTab(QStringLiteral("http://a.example/"), false));
    // The second page gives the tab something to go back to, which is what enables "Back1" further
    // down.
    tab->clickLink(QStringLiteral("http://a.example/2"));
    QStringList messages;
    area->OnMessage = [&](const QString &text) { messages << text; };
    plat::WebContextData link;
    link.linkUrl = QStringLiteral("http://a.example/linked");
    link.linkText = QStringLiteral("Linked");
    tab->openContextMenu(link);
    // The menu is put away before the next request. The checks after it still work, because an
    // action's own visible flag does not depend on its menu being open.
    area->pmBrowser->hide();
    EXPECT_EQ(frame->contextKind, 5);
    EXPECT_EQ(frame->contextAddress, QStringLiteral("http://a.example/linked"));
    EXPECT_TRUE(area->item(QStringLiteral("Copylink1"))->isVisible());
    EXPECT_TRUE(area->item(QStringLiteral("Openinnewtab1"))->isEnabled());
    EXPECT_TRUE(area->item(QStringLiteral("Back1"))->isEnabled());
    EXPECT_TRUE(area->item(QStringLiteral("Deletetab1"))->isEnabled());

    // "Open in New Tab": the link in a background tab.
    const int tabs = frame->TabCount();
    // The action takes no address: it uses the one the frame kept from the last context request.
    area->item(QStringLiteral("Openinnewtab1"))->trigger();
    EXPECT_EQ(frame->TabCount(), tabs + 1);
    EXPECT_EQ(frame->ActiveIndex(), 1);

    plat::WebContextData image;
    image.imageUrl = QStringLiteral("http://a.example/i.png");
    tab->openContextMenu(image);
    area->pmBrowser->hide();
    // The kind follows from which fields of the request are filled: 5 for a link, 1 for an image,
    // 4 for selected text.
    EXPECT_EQ(frame->contextKind, 1);
    EXPECT_TRUE(area->item(QStringLiteral("Copyimagelink1"))->isVisible());
    EXPECT_FALSE(area->item(QStringLiteral("Copylink1"))->isVisible());

    // The view's selection has blanks around it while the request's text has none; the menu's
    // caption must show the words without them.
    tab->setSelection(QStringLiteral("  chosen words  "));
    plat::WebContextData selection;
    selection.selectedText = QStringLiteral("chosen words");
    tab->openContextMenu(selection);
    area->pmBrowser->hide();
    EXPECT_EQ(frame->contextKind, 4);
    EXPECT_EQ(area->item(QStringLiteral("Search2"))->text(), QStringLiteral("Search Google for \"chosen words\""));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowserTest, MessageHistoryPageInTheFirstTab)
{
    area->SetProgramFolder(QStringLiteral(QB_SOURCE_DIR "/data/browser/../"));
    frame->AddTab(QStringLiteral("http://a.example/"), false);
    // The name and the message contain markup, so the built page shows whether both are escaped
    // before they reach the view.
    TqxMessages messages{{QStringLiteral("me"), QStringLiteral("<friend>"), QStringLiteral("s"),
                          QStringLiteral("<script>alert(1)</script>"), 46000.5}};
    // The folder is made first because QFile::copy does not create missing folders, and the
    // stylesheet must be there before the history is shown.
    QDir(data.path()).mkpath(QStringLiteral("styles"));
    QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/browser/messagehistory.xsl"),
                data.path() + QStringLiteral("/styles/messagehistory.xsl"));
    area->ShowMessageHistory(messages);
    // The history goes to the first tab and brings it to the front, although tab 1 was active
    // before.
    EXPECT_EQ(frame->ActiveIndex(), 0);
    const QString html = view(0)->lastPageHtml;
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;friend&gt;")));
    EXPECT_TRUE(view(0)->url().startsWith(QStringLiteral("quillbox://page/")));
    // Built pages of the first tab are not browsing history.
    EXPECT_EQ(TBrowsingHistory::FindHistoryItem(view(0)->url(), area->History().Visits()), nullptr);
}

} // namespace

namespace {

// A host that only learns from the pages it left (the main window) hears of a page with its text
// when the tab moves on from it, without a navigation handler of its own.
TEST_F(BrowserTest, APageLeftIsReportedWithItsTextWithoutANavigationHandler)
{
    QStringList read;
    area->OnPageRead = [&](const QString &text, int) {
        // Reports with an empty text are passed over, so the list holds just the pages whose words
        // were known.
        if (!text.isEmpty())
            read << text;
    };
    auto *tab = static_cast<FakeWebView *>(frame->AddTab(QStringLiteral("http://a.example/"), false));
    // The answer is put together from the address at the time of the call, so each text tells
    // which page it was taken from.
    tab->scriptHandler = [tab](const QString &) {
        return QVariant(QVariantMap{{QStringLiteral("text"), QStringLiteral("Words of ") + tab->url()}});
    };
    tab->clickLink(QStringLiteral("http://a.example/2"));
    tab->clickLink(QStringLiteral("http://a.example/3"));
    // The first page completed before the script handler was set and so has no text to report; the
    // third has not been left yet. That leaves the second, whose text was taken while it was shown
    // and reported on the move to the third.
    EXPECT_EQ(read, QStringList{QStringLiteral("Words of http://a.example/2")});
}

} // namespace
