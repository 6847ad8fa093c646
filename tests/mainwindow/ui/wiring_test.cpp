// The main window's remaining event wiring over fake web views: the info panel's user links, the
// tool bar following the active tab, the address list, the mouse filter, help, the hidden debug
// commands and printing the page of the current tab.
#include "core/qxPreferences.h"
#include "feeds/qxTextAnalyser.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/web/FakeWebView.h"
#include "publishing/BlogSettings.h"
#include "reader/FaviconCache.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QUrl>
#include "alerter/QuillboxAlert.h"
#include "alerter/ShowAlert.h"
#include "mainwindow/AlertClient.h"
#include "platform/os/UdpOwner.h"
#include "tests/support/UdpPeer.h"

#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// Each test drives a real main window whose tabs hold fake web views. SetUp has the settings file
// on disk before any window exists, and the test then calls makeForm itself, so that it can first
// add blogs, icons or an environment variable for the window to find at start. The window is a
// local of the test and is therefore destroyed before the home folder and the prompter, which are
// members.
class Wiring : public ::testing::Test {
protected:
    // Runs before each test, and once more by hand in the test that changes m_userName and
    // m_panel. That works because the preferences object is made afresh and saved over the earlier
    // file, and mkpath also succeeds for a folder that is already there.
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false); // no update offered at start
        prefs.SetUserName(m_userName);
        prefs.SetQuillboxPanel(m_panel);
        prefs.Save();
    }
    // Returns when the store is open or when loading has failed, so a failed load does not use up
    // the ten seconds. Only a timeout is reported here; a test that depends on a successful load
    // asserts LoadFailed() itself.
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }
    // Gives nullptr when the view at that index is not a fake one. The callers use the result at
    // once, so the index has to be that of a tab with a FakeWebView.
    static plat::FakeWebView *fake(TqxBrowser *frame, int tab)
    {
        return dynamic_cast<plat::FakeWebView *>(frame->BrowserAt(tab));
    }

    // This and m_panel are read by SetUp only. A new value set in a test body reaches the settings
    // file when SetUp is called again, which has to happen before makeForm.
    QString m_userName;
    bool m_panel = true;
    mwtest::TempHome m_home;
    // Stands in for message boxes: an answer is queued before the action that asks, and the texts
    // asked are kept in order in "asked".
    plat::ScopedPrompter m_prompter;
};

TEST_F(Wiring, InfoPanelShowsTheUserLinksAndAsksForAMissingName)
{
    std::unique_ptr<TForm1> form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    EXPECT_TRUE(frame->pnlQuillbox->isVisible()) << "\"quillboxpanel\" is on by default";
    const QString links = frame->pnlQuillbox->text();
    // With no user name in the preferences the link carries a marker in its place, and the click
    // handler recognises that marker further down.
    EXPECT_TRUE(links.contains("href=\"lumenlist___NO__USER__NAME__\">My Lumenlist</a>")) << links.toStdString();
    EXPECT_TRUE(links.contains(">My Crowdlist</a>"));
    EXPECT_FALSE(links.contains("My Blog")) << "no hosted blog";

    // The user's link without a name asks for one; "No" leaves everything as it was.
    m_prompter->Queue(plat::mrNo);
    // Counted before the first click and used for both: the refused question adds no tab, so the
    // crowd list alone accounts for the one more at the end.
    const int tabs = frame->TabCount();
    frame->InfoPanelAnchorClick(QStringLiteral("lumenlist___NO__USER__NAME__"));
    // An assertion rather than an expectation, since the next line indexes the first question and
    // would read past an empty list.
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "You have not specified a username yet, do you want to do that now?");
    EXPECT_EQ(frame->TabCount(), tabs) << "no page of a user called by the marker";

    // The crowd list opens the service in a tab in front.
    frame->InfoPanelAnchorClick(QStringLiteral("crowdlist_"));
    EXPECT_EQ(frame->TabCount(), tabs + 1);
    EXPECT_EQ(fake(frame, frame->ActiveIndex())->url(), "http://www.quillbox.example/");
}

TEST_F(Wiring, InfoPanelWithAUserAndAHostedBlogOrSwitchedOff)
{
    m_userName = QStringLiteral("ann");
    m_panel = false;
    // The fixture has already saved an empty name and a visible panel, so the settings are written
    // a second time with the values just set.
    SetUp();
    {
        // The blog has to be in the settings file before makeForm, because the window builds its
        // links from what it finds there at start.
        TBlogSettings settings(m_home.dataFolder());
        auto *blog = settings.Blogs.Add<TAtomQuillboxBlog>();
        blog->Name = "Ann's blog";
        blog->Link = "HTTP://ann.quillbox.example/";
        settings.AddBlog(*blog);
        settings.SaveToFile(settings.SettingsFileName());
    }
    std::unique_ptr<TForm1> form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    EXPECT_FALSE(frame->pnlQuillbox->isVisible()) << "\"quillboxpanel\" off";
    // The links are built even while the panel is hidden, so the text can be checked without
    // showing it.
    const QString links = frame->pnlQuillbox->text();
    EXPECT_TRUE(links.contains("href=\"lumenlist_ann\"")) << links.toStdString();
    EXPECT_TRUE(links.contains("href=\"blog_ann.quillbox.example/\">My Blog</a>")) << links.toStdString();
    form->Preferences()->SetQuillboxPanel(true);
    // Applies the changed preference to the window that is already open; the panel then appears
    // without a restart.
    form->ShowUserLinks();
    EXPECT_TRUE(frame->pnlQuillbox->isVisible());
}

TEST_F(Wiring, ToolBarFollowsTheHistoryAndFeedLinksOfTheActiveTab)
{
    std::unique_ptr<TForm1> form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    TfrmMainToolBar *bar = form->frmMainToolBar;
    plat::FakeWebView::titles()["http://one.example/a"] = "One A";
    plat::FakeWebView::titles()["http://one.example/b"] = "One B";
    plat::FakeWebView::titles()["http://two.example/"] = "Two";

    // With false as its second argument AddTab brings the new tab to the front. The tool bar
    // describes the active tab, so the checks that follow depend on this.
    plat::IWebView *one = frame->AddTab("http://one.example/a", false);
    one->navigate("http://one.example/b");
    const int tabOne = frame->IndexOfBrowser(one);
    // Collects the second part of each menu entry, which is the page's address, in the order of
    // the menu: the newest first, beginning with the page on show.
    auto titles = [&](bool forward) {
        QStringList out;
        for (const auto &entry : bar->HistoryMenuEntries(forward, QDateTime::currentDateTime().addSecs(10)))
            out << entry.second;
        return out;
    };
    EXPECT_EQ(titles(false), QStringList({"http://one.example/b", "http://one.example/a"}));
    EXPECT_TRUE(bar->tbBackHistory->isEnabled());

    plat::IWebView *two = frame->AddTab("http://two.example/", false);
    const int tabTwo = frame->IndexOfBrowser(two);
    EXPECT_EQ(titles(false), QStringList({"http://two.example/"})) << "the new tab's own history";
    // The list includes the page on show, so a single entry means there is nothing to go back to
    // and the button is off. The first tab had two entries and the button was on.
    EXPECT_FALSE(bar->tbBackHistory->isEnabled());

    // Feed links confirmed for the second tab light the feed icon while it is active.
    TProbedFeeds found;
    // Only the address is filled in and the channel information stays null. The result is handed
    // straight to the form as the probe would do, so neither a thread nor a server is needed.
    found.push_back({QStringLiteral("http://two.example/rss"), nullptr});
    form->FeedLinksProbed(std::move(found), tabTwo);
    EXPECT_TRUE(bar->FeedAvailable());
    EXPECT_TRUE(form->BrowserCommands->aRSSAddfeed->isEnabled());
    ASSERT_EQ(form->BrowserCommands->pmnAddLinks->actions().size(), 1);

    // Going from tab to tab has to swap the history and the feed state together. The links found
    // for the second tab must not light the icon of the first, and they must still be there on
    // return.
    frame->ShowTab(tabOne);
    EXPECT_EQ(titles(false), QStringList({"http://one.example/b", "http://one.example/a"}));
    EXPECT_FALSE(bar->FeedAvailable()) << "the first tab found no feeds";
    EXPECT_FALSE(form->BrowserCommands->aRSSAddfeed->isEnabled());

    frame->ShowTab(tabTwo);
    EXPECT_TRUE(bar->FeedAvailable());
    EXPECT_TRUE(form->BrowserCommands->aRSSAddfeed->isEnabled());

    // A history menu's entry takes the tab shown back to that page, in place.
    frame->ShowTab(tabOne);
    // The count stays the same only if the entry loads in the tab on show and not in a new one.
    const int tabCount = frame->TabCount();
    ASSERT_TRUE(bar->OnHistoryItemClick);
    bar->OnHistoryItemClick("http://one.example/a");
    EXPECT_EQ(frame->TabCount(), tabCount);
    EXPECT_EQ(one->url(), "http://one.example/a");
    // Brings back the tab with the lit feed icon, so that closing it has something to put out.
    frame->ShowTab(tabTwo);

    // Closing the tab forgets its feed links.
    frame->CloseTab(tabTwo);
    EXPECT_FALSE(bar->FeedAvailable());
    EXPECT_EQ(form->FFeedLinks.count(QString::number(frame->TabTag(tabTwo))), 0u);
}

// Back and forward of the tool bar step through the active tab's history, the page stepped back
// from waiting in the forward menu; the first tab, which loads the address itself, alike.
TEST_F(Wiring, BackAndForwardStepThroughTheTabsHistoryBothWays)
{
    std::unique_ptr<TForm1> form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    TfrmMainToolBar *bar = form->frmMainToolBar;
    const auto entries = [&](bool forward) {
        QStringList out;
        for (const auto &entry : bar->HistoryMenuEntries(forward, QDateTime::currentDateTime().addSecs(10)))
            out << entry.second;
        return out;
    };
    // Sends a real mouse click. A disabled button would swallow it without a sign, so its state is
    // checked first and the tool tip names the button in the failure message.
    const auto click = [](QToolButton *button) {
        EXPECT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };

    // Both rounds share one window. The tab of its own comes first, then the first tab, whose
    // pages go through the main browser's Navigate and not through the view itself. Different
    // sites keep the two histories apart in the failure messages.
    for (const bool firstTab : {false, true}) {
        SCOPED_TRACE(firstTab ? "the first tab" : "a tab of its own");
        const QString site = firstTab ? QStringLiteral("http://first.example/") : QStringLiteral("http://own.example/");
        plat::IWebView *view = nullptr;
        if (firstTab) {
            frame->ShowTab(0);
            for (const char *page : {"a", "b", "c"})
                form->mainBrowser->Navigate(site + QLatin1String(page), true, false, false);
            view = frame->GetMainBrowser();
        } else {
            view = frame->AddTab(site + "a", false);
            view->navigate(site + "b");
            view->navigate(site + "c");
        }
        // The tool bar's buttons act on the active tab, so the rest of the round would say nothing
        // about this view if another tab were in front.
        ASSERT_EQ(frame->CurrentBrowser(), view);
        // The first tab showed the start page before.
        const QStringList before = entries(false).mid(3);
        ASSERT_EQ(entries(false), QStringList({site + "c", site + "b", site + "a"}) + before);

        click(bar->tbBack);
        EXPECT_EQ(view->url(), site + "b");
        EXPECT_EQ(entries(false), QStringList({site + "b", site + "a"}) + before) << "the page shown again is no new visit";
        // One step back from c moves c out of the back list, leaving b and a, and into the forward
        // list, where it is the only entry.
        EXPECT_EQ(entries(true), QStringList({site + "c"}));
        click(bar->tbBack);
        EXPECT_EQ(view->url(), site + "a");
        EXPECT_TRUE(bar->tbForward->isEnabled());

        click(bar->tbForward);
        EXPECT_EQ(view->url(), site + "b");
        click(bar->tbForward);
        EXPECT_EQ(view->url(), site + "c");
        // Two steps back and two forward restore the list exactly. No visit was added on the way,
        // and with the newest page on show the forward menu is empty.
        EXPECT_EQ(entries(false), QStringList({site + "c", site + "b", site + "a"}) + before);
        EXPECT_TRUE(entries(true).isEmpty());
    }
}

// A free port of 127.0.0.1 (bound for a moment), handed to another user's socket.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    plat::NoProxy(probe);
    // Binding to port 0 lets the system choose a free port. The probe socket closes as the
    // function returns, which frees the port for the other user's socket. The result is 0 when
    // even this bind fails.
    return probe.bind(QHostAddress(QHostAddress::LocalHost), 0) ? probe.localPort() : 0;
}

// The alerter's public port (QB_ALERTER_PORT) is held by another user and no alerter of the user's
// answers, so alerts would vanish: the window says so on its notice bar.
TEST_F(Wiring, AnotherUserOnTheAlertersPortIsToldOnTheNoticeBar)
{
    // The helper returns a reason when a socket of another user cannot be had on this machine. An
    // empty text means it can, and otherwise the test is skipped, not failed.
    if (const std::string why = qbtest::ForeignUdpPeer::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const quint16 port = FreeUdpPort();
    qbtest::ForeignUdpPeer other;
    ASSERT_TRUE(other.Listen(port)) << other.Errors().toStdString();
    // Set before the window is made, so that the port is already in place at start. The other
    // socket is listening by then too, so the window meets an occupied port.
    mwtest::ScopedVar fixed("QB_ALERTER_PORT", QByteArray::number(port));
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->lblAlertText->text().contains(QStringLiteral("another user")); }))
        << form->lblAlertText->text().toStdString();
    EXPECT_TRUE(form->AdvPanelAlert->isVisible());
    EXPECT_TRUE(form->lblAlertText->text().contains(QString::number(port)));
    // Nothing goes to the other user's socket.
    form->SendAlert(QStringLiteral("Message from bob<br><br>secret"));
    // The condition is never true, so this simply keeps events running for half a second and gives
    // a message sent by mistake time to arrive. The result of the wait is ignored on purpose.
    qbtest::PumpUntil([] { return false; }, 500);
    EXPECT_TRUE(other.Received().isEmpty()) << other.Received().join(u' ').toStdString();
}

// Two users of one computer: the other user's socket sits on the port the alerts once all went to,
// and the user's own alerter still shows the user's alerts, with no notice.
TEST_F(Wiring, EachUserHasAnAlertChannelOfTheirOwn)
{
    if (const std::string why = qbtest::ForeignUdpPeer::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const quint16 port = FreeUdpPort();
    qbtest::ForeignUdpPeer other;
    ASSERT_TRUE(other.Listen(port)) << other.Errors().toStdString();
    mwtest::ScopedVar fixed("QB_ALERTER_PORT", QByteArray::number(port));
    // The user's alerter, found through its window in the user's runtime folder.
    TQuillboxAlert alerter;
    // The alerter must be listening before the window is made; the window is then expected to
    // report it as found.
    ASSERT_TRUE(alerter.ListenAsWindow());

    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    form->SendAlert(QStringLiteral("Message from bob<br><br>hello"));
    ASSERT_TRUE(qbtest::PumpUntil([&] { return alerter.ShowAlert()->Text() == u"Message from bob<br><br>hello"; }, 10000));
    EXPECT_EQ(form->AlertClient()->AlerterStart(), TAlertClient::AlerterFound);
    EXPECT_FALSE(form->AdvPanelAlert->isVisible()) << form->lblAlertText->text().toStdString();
    EXPECT_TRUE(other.Received().isEmpty()) << other.Received().join(u' ').toStdString();
}

TEST_F(Wiring, AddressListHoldsTheTypedAddressesWithTheirIcons)
{
    QDir().mkpath(m_home.dataFolder() + "favicons");
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // The cache names its files after the address, so the picture is saved under the name it will
    // look for. Only this one of the two addresses gets a file.
    icon.save(m_home.dataFolder() + "favicons/" + TFaviconCache::CacheFileName("http://www.iconic.example/"), "PNG");
    std::unique_ptr<TForm1> form = makeForm();
    // The last argument is the time of typing. With 1000 against 1001 the second address is the
    // newer one and has to be listed above the first.
    form->mainBrowser->AddTypedAddress("http://plain.example/", "", true, 1000.0);
    form->mainBrowser->AddTypedAddress("http://www.iconic.example/", "", true, 1001.0);
    form->BuildAddressIcons();
    const QStringList listed = form->frmMainToolBar->AddressList();
    const qsizetype iconic = listed.indexOf("http://www.iconic.example/");
    const qsizetype plain = listed.indexOf("http://plain.example/");
    // indexOf gives -1 for a missing address, and -1 would pass the order check below, so both
    // addresses must be present first.
    ASSERT_GE(iconic, 0) << listed.join(' ').toStdString();
    ASSERT_GE(plain, 0);
    EXPECT_LT(iconic, plain) << "newest first";
    EXPECT_TRUE(form->edtAddress->text().isEmpty()) << "the box's text is the user's";
    form->frmMainToolBar->SetAddress("http://www.iconic.example/");
    EXPECT_FALSE(form->frmMainToolBar->FPageIconAction->icon().isNull());
    // Going from an address with an icon to one without must clear the picture, or the earlier
    // site's icon would stay beside the new address.
    form->frmMainToolBar->SetAddress("http://plain.example/");
    EXPECT_TRUE(form->frmMainToolBar->FPageIconAction->icon().isNull());
}

TEST_F(Wiring, MouseFilterOpensLinksBehindOpensTabsAndMovesTheFocus)
{
    std::unique_ptr<TForm1> form = makeForm();
    form->activateWindow();
    // A widget has the keyboard focus only in the active window, so the focus checks at the end
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    plat::IWebView *page = frame->AddTab("http://page.example/", false);
    const int active = frame->ActiveIndex();
    QWidget *pageWidget = page->widget();

    // sendEvent delivers at once, so the outcome can be checked on the next line. The position
    // does not choose a link: what is opened is the address last announced by linkHovered, which
    // is why each click below is preceded by that signal.
    auto middleClick = [&] {
        const QPoint at(20, 20);
        QMouseEvent press(QEvent::MouseButtonPress, at, pageWidget->mapToGlobal(at), Qt::MiddleButton,
                          Qt::MiddleButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, pageWidget->mapToGlobal(at), Qt::MiddleButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pageWidget, &press);
        QApplication::sendEvent(pageWidget, &release);
    };

    // A web link opens behind; the active tab stays.
    emit page->linkHovered(QStringLiteral("http://linked.example/story"));
    int tabs = frame->TabCount();
    middleClick();
    ASSERT_EQ(frame->TabCount(), tabs + 1);
    EXPECT_EQ(frame->ActiveIndex(), active);
    // The last tab is the "new tab" page and new tabs go in before it. With four tabs after the
    // click, the opened one is at index 2.
    EXPECT_EQ(fake(frame, frame->TabCount() - 2)->url(), "http://linked.example/story") << "before the \"new tab\" page";

    // A script link, no link, or the hourglass: nothing opens.
    tabs = frame->TabCount();
    emit page->linkHovered(QStringLiteral("javascript:alert(1)"));
    middleClick();
    // An empty address stands for the mouse having left the link; the script link announced before
    // it must not linger.
    emit page->linkHovered(QString());
    middleClick();
    emit page->linkHovered(QStringLiteral("http://linked.example/other"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    middleClick();
    // Override cursors are stacked, so the hourglass has to be taken off again before the double
    // click below.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(frame->TabCount(), tabs);

    // A double click on the tab strip beside the tabs opens a tab in front.
    tabs = frame->TabCount();
    // Five pixels from the right edge of the strip, which is beside the tabs as long as they do
    // not fill its width.
    const QPoint beside(frame->BrowserTabs->width() - 5, 5);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, beside, frame->BrowserTabs->mapToGlobal(beside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame->BrowserTabs, &dbl);
    EXPECT_EQ(frame->TabCount(), tabs + 1);
    EXPECT_EQ(frame->ActiveIndex(), frame->TabCount() - 2);

    // Typing in the address box, the mouse passes over the article list: the list takes the focus.
    form->edtAddress->setFocus();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->edtAddress->hasFocus(); }, 2000));
    QAbstractItemView *list = form->frmItems1->findChild<QAbstractItemView *>();
    ASSERT_NE(list, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // An item view gets its mouse events on its viewport, so the move is sent there, while the
    // focus is expected on the list itself.
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_TRUE(list->hasFocus());
}

TEST_F(Wiring, HelpOpensTheHelpFileWithTheDesktopsViewer)
{
    std::unique_ptr<TForm1> form = makeForm();
    QList<QUrl> opened;
    // Replaces the call to the desktop, so no viewer starts and the addresses can be compared.
    form->OpenWithDesktop = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    const QString help = m_home.path() + "/help/MarloHelp.chm";
    // The property belongs to the application object shared by all tests in the process, so its
    // value is kept and put back at the end.
    const QVariant before = qApp->property("HelpFile");
    qApp->setProperty("HelpFile", help);
    form->aHelp->trigger();
    EXPECT_TRUE(opened.isEmpty()) << "no file yet";
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.contains("MarloHelp.chm"));

    QDir().mkpath(m_home.path() + "/help");
    QFile file(help);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four characters are enough, as the command needs the file to exist and does not judge its
    // contents.
    file.write("ITSF");
    file.close();
    EXPECT_EQ(form->aHelp->shortcut(), QKeySequence(Qt::Key_F1));
    form->aHelp->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(help));
    qApp->setProperty("HelpFile", before);
}

TEST_F(Wiring, HiddenDebugCommands)
{
    std::unique_ptr<TForm1> form = makeForm();
    // The scoring command below runs between updates, so the window must have finished its start
    // and be idle first.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->FUpdateIdle; }, 5000));
    EXPECT_FALSE(form->DEBUGscoreitems1->isVisible());
    EXPECT_FALSE(form->Debugminialert1->isVisible());
    EXPECT_TRUE(form->mnuHelp->actions().contains(form->Debugminialert1));

    form->Debugminialert1->trigger();
    EXPECT_TRUE(form->AdvPanelAlert->isVisible());
    EXPECT_TRUE(form->FNoticeStays);
    EXPECT_TRUE(form->lblAlertText->text().contains("Sample notice"));
    QStringList buttons;
    for (QPushButton *b : form->AdvPanelAlert->findChildren<QPushButton *>())
        buttons << b->text();
    // Sorted so that the order in which the children are found does not matter.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"No", "Yes"}));

    // Scoring runs between updates and leaves the window idle again.
    const QString hyphens = TqxTextAnalyser::HyphenModule;
    // A static setting shared by the whole process: it is changed only while the command is
    // triggered and put back before the wait.
    TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
    form->DEBUGscoreitems1->trigger();
    TqxTextAnalyser::HyphenModule = hyphens;
    // No events have run since the trigger, so the window must still be busy here. This also shows
    // that the wait below is for the end of the scoring and not for the idle state from before.
    EXPECT_FALSE(form->FUpdateIdle);
    EXPECT_TRUE(qbtest::PumpUntil([&] { return form->FUpdateIdle && !form->FUpdateRunning; }, 20000));
}

TEST_F(Wiring, PrintingTheCurrentTabWithTheSessionsPageSetUp)
{
    std::unique_ptr<TForm1> form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    ASSERT_NE(form->mnuPrint, nullptr);
    EXPECT_EQ(form->mnuPrint->actions(), QList<QAction *>({form->aPrint, form->aPrintPreview, form->aPrintSetup}));
    EXPECT_EQ(form->frmMainToolBar->Button(4)->defaultAction(), form->aPrint) << "the tool bar's Print";

    // The tab is opened without an address, and opening it in front is enough to switch the
    // command off. The tab with a page that follows switches it on again.
    frame->AddTab(QString(), false);
    EXPECT_FALSE(form->aPrint->isEnabled()) << "an empty tab has nothing to print";
    plat::IWebView *page = frame->AddTab("http://print.example/", false);
    EXPECT_TRUE(form->aPrint->isEnabled());

    int dialogs = 0;
    // Returning true stands for the user's OK. The counter shows that printing asks once and that
    // the page set-up does not go through this dialog.
    form->OnPrintDialog = [&](QPrinter &) {
        ++dialogs;
        return true;
    };
    form->OnPageSetupDialog = [](QPrinter &printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    // The set-up runs first and prints nothing itself. Its landscape layout has to be carried over
    // to the print command, which is what the single entry in the view's list shows.
    form->aPrintSetup->trigger();
    form->aPrint->trigger();
    auto *view = fake(frame, frame->IndexOfBrowser(page));
    ASSERT_EQ(view->printed.size(), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(view->printed[0].url, "http://print.example/");
    EXPECT_EQ(view->printed[0].layout.orientation(), QPageLayout::Landscape);

    // The preview prints the same page on the printer it is given; the set-up still holds.
    form->OnPrintPreview = [](QPrinter &printer, const std::function<void(QPrinter *)> &paint) { paint(&printer); };
    form->aPrintPreview->trigger();
    ASSERT_EQ(view->printed.size(), 2);
    EXPECT_EQ(view->printed[1].layout.orientation(), QPageLayout::Landscape);

    // A cancelled print dialog prints nothing; the browser popup's "Print" is the same command.
    form->OnPrintDialog = [](QPrinter &) { return false; };
    form->mainBrowser->item("Print1")->trigger();
    EXPECT_EQ(view->printed.size(), 2);
    form->OnPrintDialog = [](QPrinter &) { return true; };
    // Accepted this time, the same command takes the count from 2 to 3, which proves that the
    // unchanged count before came from the cancelled dialog.
    form->mainBrowser->item("Print1")->trigger();
    EXPECT_EQ(view->printed.size(), 3);
}

} // namespace

namespace {

TEST_F(Wiring, StopRefreshArticleLinksAndReadingTimes)
{
    std::unique_ptr<TForm1> form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    TfrmMainToolBar *bar = form->frmMainToolBar;
    EXPECT_TRUE(bar->tbRefresh->isVisible());
    EXPECT_FALSE(bar->tbStop->isVisible());
    ASSERT_TRUE(frame->OnBusyChange);
    // The first flag goes with Refresh and the second with Stop. The two buttons share one place,
    // so one is hidden whenever the other is shown, and the actions are enabled in step.
    frame->OnBusyChange(false, true); // a page starts loading
    EXPECT_TRUE(bar->tbStop->isVisible());
    EXPECT_FALSE(bar->tbRefresh->isVisible());
    EXPECT_TRUE(form->BrowserCommands->aBrowserStop->isEnabled());
    EXPECT_FALSE(form->BrowserCommands->aBrowserRefresh->isEnabled());
    frame->OnBusyChange(true, false);
    EXPECT_TRUE(bar->tbRefresh->isVisible());
    EXPECT_FALSE(bar->tbStop->isVisible());

    // A link of the article page in the first tab opens in a tab in front.
    frame->ShowFirstTab();
    const int tabs = frame->TabCount();
    // The click is on the article page, which has to stay where it is; the story goes to a tab of
    // its own, and the form remembers its address as the current article.
    fake(frame, 0)->clickLink("http://story.example/1");
    ASSERT_EQ(frame->TabCount(), tabs + 1);
    EXPECT_EQ(fake(frame, frame->ActiveIndex())->url(), "http://story.example/1");
    EXPECT_EQ(form->FCurrentArticleUrl, "http://story.example/1");

    // The reading-speed nodes' hints.
    form->lblSpeedRead->setText("12min");
    // Filled beforehand to show that the handler replaces the text. In the second call it still
    // holds "12min", so the empty result means that a node without a reading time clears the hint.
    QString text = "stale";
    form->frmBlogTree1->OnGetReadTime(text, 2);
    EXPECT_EQ(text, "12min");
    form->frmBlogTree1->OnGetReadTime(text, 4);
    EXPECT_EQ(text, "");
}

} // namespace
