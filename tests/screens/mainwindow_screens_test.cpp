// Pictures of the main window (empty and with a store), the about box and the message dialog.
#include "core/Base64.h"
#include "core/model/qxRSSItem.h"
#include "core/qxFriends.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/formRssItems.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/aboutdlg.h"
#include "mainwindow/ui/formAskDownloadFeeds.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "mainwindow/ui/formRSSNavigation.h"
#include "platform/web/FakeWebView.h"
#include "publishing/QuillboxJabber.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QFileInfo>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QComboBox>
#include <QSplitter>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <array>

namespace {

// The fixture gives each test a home folder of its own with prepared preferences, opens the main
// window on it and checks the saved pictures. A test that needs a store, a friend list or archived
// messages writes them to disk first and then calls form(), which shows the window and waits until
// its store is open. From there the tests work the window through its public widgets and handlers,
// often calling a handler directly where a user or a timer would have set it off. The about box
// and the message dialogs are built alone, without a main window.
class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
    void SetUp() override
    {
        // The macro is joined to the text after it as neighbouring literals, so it has to expand
        // to a quoted string.
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        // The folder is made before the preferences are saved, since they are given this folder to
        // live in.
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false); // no update offered at start
        prefs.Save();
    }
    // Hands the shown window to the test, which owns it as a local; it is therefore destroyed
    // before the fixture's home folder and prompter.
    std::unique_ptr<TForm1> form()
    {
        auto f = std::make_unique<TForm1>();
        f->show();
        // The store opens some time after show(), so events are pumped for up to ten seconds. This
        // is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value;
        // after a timeout the test goes on with the failure recorded.
        EXPECT_TRUE(qbtest::PumpUntil([&] { return f->Store() != nullptr; }, 10000));
        // A fixed day in the calendar: no clock in a picture.
        f->frmCalendar->calendar->today = QDate(2026, 12, 17);
        // The selected date is set as well as today's, so that both marks fall on the same day in
        // every run.
        f->frmCalendar->calendar->SetCalendarDate(QDate(2026, 12, 17));
        return f;
    }
    // A picture that is not one flat colour.
    static bool hasContent(const QString &file)
    {
        // An empty or unreadable file gives a null image, which has no pixel to compare with; it
        // counts as having no content.
        const QImage image(file);
        if (image.isNull())
            return false;
        const QRgb first = image.pixel(0, 0);
        // Every seventh pixel in both directions is compared with the top left one. A 960 by 640
        // picture takes at most 138 by 92 samples, and the first that differs ends the search. A
        // detail that falls between the samples goes unnoticed, so this tells a drawn window from
        // a blank one and no more.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    }
    // GoogleTest builds a new fixture object for each test, so the tests can all call their store
    // fixture.db without meeting each other's file.
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

TEST_F(Screens, MainWindowEmpty)
{
    auto f = form();
    const QString file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-empty"), QSize(960, 640));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(hasContent(file));
    // Nothing of the machine (an alerter or a port of someone else's) shows on the picture.
    EXPECT_FALSE(f->AdvPanelAlert->isVisible()) << f->lblAlertText->text().toStdString();
}

TEST_F(Screens, MainWindowWithAStoreAndANotice)
{
    const QString path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/fixture.db"));
    {
        // Load comes first so that Save keeps what SetUp wrote, such as the wizard being marked as
        // run. The inner block ends this object before the window is made.
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetLastAccessedFile(path);
        prefs.Save();
    }
    auto f = form();
    TBlogTree &tree = *f->frmBlogTree1;
    // The nodes are opened from the outside in: "News/Tech" can be seen once "News" is open, and
    // "Gadgets" once both are.
    tree.SetExpanded(mwtest::Find(tree, nkSubscriptions, QStringLiteral("News")), true);
    tree.SetExpanded(mwtest::Find(tree, nkSubscriptions, QStringLiteral("News/Tech")), true);
    tree.SetExpanded(mwtest::Find(tree, nkSubscriptions, QStringLiteral("Sport")), true);
    // The counts are added to the tree directly, without articles in the store to back them.
    tree.AddToCount(mwtest::Find(tree, nkSubscriptions, QStringLiteral("News/Tech/Gadgets")), 12);
    tree.AddToCount(mwtest::Find(tree, nkSubscriptions, QStringLiteral("News/Daily")), 3);
    // A page handed over opens a second tab (a feed would open the add-subscription dialog).
    f->WMCopyData(0, QStringLiteral("http://example.com/feed.xml"));
    f->ShowNotice(QStringLiteral("<b>Update Subscriptions</b><br>Do you want to update your subscriptions now?"),
                  plat::pbYes | plat::pbNo, true);
    f->resize(960, 640);
    // The timer's handler is called by hand a fixed number of times, so the notice is moved on
    // without waiting for the clock.
    for (int i = 0; i < 39; ++i)
        f->tmrMiniAlertTimer();
    const QString file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-store"), QSize(960, 640));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(hasContent(file));
}

TEST_F(Screens, MainWindowWithTheQuickSearchAndATreeSearch)
{
    const QString path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/fixture.db"));
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetLastAccessedFile(path);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.Save();
    }
    auto f = form();
    f->aShowSearch->setChecked(true);
    // The text has to match an entry of the box: on a list that cannot be edited, setCurrentText
    // leaves the choice as it was when nothing matches.
    f->cmbxSearchType1->setCurrentText(QStringLiteral("Tree"));
    // A part of the feed name "Gadgets", in lower case, so the search has to find a node by a
    // fragment.
    f->edtSearch->setText(QStringLiteral("gadg"));
    // The key handler is called as if Enter had been pressed in the box, after the kind of search
    // and the text are both in place.
    f->edtSearchKeyDown(Qt::Key_Return);
    const QString file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-search"), QSize(960, 640));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(hasContent(file));
}

// The article list above the article page: one article (list view), then every listed article
// on one page (newspaper view). The page is drawn by the engine-less view here.
TEST_F(Screens, MainWindowWithArticles)
{
    const QString path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/fixture.db"));
    {
        // The store is opened in a block of its own, so this connection is gone before the window
        // opens the same file.
        TqxSQLite store(path);
        store.LoadSources();
        // Two of the titles hold an ampersand and a tag-like word, so a place that puts a title
        // into HTML without escaping it would show in the picture.
        const QStringList titles{QStringLiteral("Quiet streets return to the old town"),
                                 QStringLiteral("Markets & prices: what changed this week"),
                                 QStringLiteral("A <small> guide to winter gardens"),
                                 QStringLiteral("Rail line reopens after repairs")};
        int n = 0;
        for (const QString &title : titles) {
            TqxRSSItem item;
            item.guid = QStringLiteral("screen-%1").arg(n);
            item.title = title;
            item.author = n % 2 ? QStringLiteral("Ann Reed") : QStringLiteral("Tom Hale");
            item.description = QStringLiteral("The first lines of \"%1\", as the feed gave them.").arg(title);
            // The title is escaped here because this field is markup; the plain description above
            // takes it as it is.
            item.htmldescription = QStringLiteral("<p>The first lines of <b>%1</b>, as the feed gave them.</p>").arg(title.toHtmlEscaped());
            // The counter goes up inside this call, so the lines above and this address use the
            // old number and the lines below the new one. The first article gets guid screen-0,
            // address /0, 160 words and the score at index 0, 92; the last gets screen-3, address
            // /3, 280 words and score 12.
            item.url = QStringLiteral("http://news.example/%1").arg(n++);
            item.sourceID = 1;
            item.crawlID = -1;
            item.words = 120 + 40 * n;
            // Scored as an update leaves them: one of each level the list names.
            item.score = std::array<int32_t, 4>{92, 67, 45, 12}[size_t(n - 1)];
            store.SaveItem(&item, false);
        }
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetLastAccessedFile(path);
        prefs.Save();
    }
    auto f = form();
    // As the program starts: the Subscriptions root's articles listed, the date range told above.
    ASSERT_EQ(f->frmItems1->GetItemTree()->TopCount(), 4);
    // No node has been selected yet, so the range label has to be visible from the start-up
    // listing alone.
    EXPECT_TRUE(f->lblDateRange->isVisible());
    QString start = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-start"), QSize(1100, 700));
    ASSERT_FALSE(start.isEmpty());
    EXPECT_TRUE(hasContent(start));
    TBlogTree &tree = *f->frmBlogTree1;
    tree.SetExpanded(mwtest::Find(tree, nkSubscriptions, QStringLiteral("News")), true);
    TBlogTreeNode *daily = mwtest::Find(tree, nkSubscriptions, QStringLiteral("News/Daily"));
    ASSERT_NE(daily, nullptr);
    // The selection handler is called directly with the node and its kind. The four articles were
    // saved under source 1, and the count after this call ties that source to "News/Daily".
    f->TreeNodeSelected(daily->data.kind, daily, QString(), nullptr);
    ASSERT_EQ(f->frmItems1->GetItemTree()->TopCount(), 4);
    // The second row clicked: its article is the page shown below the list.
    QTreeView *rows = f->frmItems1->vrtlBlogItems;
    const QModelIndex second = rows->model()->index(1, 0);
    // visualRect answers in viewport coordinates, so the click is sent to the viewport and not to
    // the view itself.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(second).center());
    const TArticleRow *clicked = f->frmItems1->GetCurrentNode();
    ASSERT_NE(clicked, nullptr);
    // The title is taken from the row that was clicked, so the check holds whatever order the list
    // is sorted in. It is escaped before the comparison because the page text carries it in that
    // form.
    EXPECT_TRUE(f->mainBrowser->CurrentPageText().contains(clicked->item.title.toHtmlEscaped()));
    QString file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-articles"), QSize(1100, 700));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(hasContent(file));

    // The navigation window the View menu opens, with the form's own article commands.
    f->FindCommand(QStringLiteral("aShowNavigation"))->trigger();
    // The window is looked up among the form's children, so it has to be parented to the form;
    // without one the result is null and the test stops.
    auto *navigation = f->findChild<TfrmRSSNavigation *>();
    ASSERT_NE(navigation, nullptr);
    navigation->tlbtnShowStats->click();
    // The statistics handler is run by hand, so the picture does not depend on when its timer
    // would fire.
    navigation->tmrReadStatsTimer();
    EXPECT_FALSE(qbtest::SaveScreen(navigation, QStringLiteral("frmRSSNavigation-form")).isEmpty());
    f->FindCommand(QStringLiteral("aShowNavigation"))->trigger();

    f->aRSSNewpaper->setChecked(true);
    // Changing to the newspaper view has to leave the list itself alone: the same four articles
    // stay in it.
    ASSERT_EQ(f->frmItems1->GetItemTree()->TopCount(), 4);
    file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-newspaper"), QSize(1100, 700));
    ASSERT_FALSE(file.isEmpty());
}

// The 3-column layout with a page open in a second tab: the tree, the list and the page share
// the width, with no blank area beside or below them.
TEST_F(Screens, MainWindowThreeColumnsWithATab)
{
    const QString path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/fixture.db"));
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetLastAccessedFile(path);
        prefs.Save();
    }
    auto f = form();
    // The layout is changed before the feed is selected and the tab opened, so both are placed in
    // the new columns.
    f->SetLayout(1);
    TBlogTreeNode *daily = mwtest::Find(*f->frmBlogTree1, nkSubscriptions, QStringLiteral("News/Daily"));
    ASSERT_NE(daily, nullptr);
    f->TreeNodeSelected(daily->data.kind, daily, QString(), nullptr);
    f->mainBrowser->brwsrMessage->AddTab(QStringLiteral("http://news.example/page.html"), false);
    const QString file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-3columns-tab"), QSize(1100, 700));
    ASSERT_FALSE(file.isEmpty());
    QWidget *page = f->mainBrowser->brwsrMessage->CurrentBrowser()->widget();
    ASSERT_NE(page, nullptr);
    // A hidden widget can keep an old size, so the measurements below count just for a page that
    // is on the screen.
    ASSERT_TRUE(page->isVisible());
    // The page fills the browser area's width and most of its height (the tab strip above it).
    EXPECT_GE(page->width(), f->mainBrowser->width() - 12);
    // The 80 pixels leave room for the tab strip: in a browser area 660 high the page has to be at
    // least 580.
    EXPECT_GE(page->height(), f->mainBrowser->height() - 80);
    // The list and the browser area fill their splitter.
    EXPECT_GE(f->pnlGridContainer->width() + f->mainBrowser->width(), f->spItems->width() - 12);
}

// The Friends branch: a friend's messages in the message list, the first one unread, and their
// history on the page.
TEST_F(Screens, MainWindowWithAFriendsMessages)
{
    const QString path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/fixture.db"));
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetLastAccessedFile(path);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetUserName(QStringLiteral("me"));
        prefs.Save();
        TqxFriends friends;
        friends.FileName = TqxFriends::DefaultFileName();
        // The new entry is filled through the returned pointer, and Save then writes it with the
        // list.
        TqxFriend *ann = friends.Add();
        ann->email = QStringLiteral("ann@quillbox.example");
        ann->nickname = QStringLiteral("Ann");
        ann->groups.Add(QStringLiteral("Friends"));
        ann->subscription = 1;
        friends.Save();
        TQuillboxJabber archive;
        // Each row holds subject, text and a number as text. ArchiveMessage takes the text ahead
        // of the subject, which is why m[1] is passed before m[0]. One message carries 0 and the
        // other 1, and the tree is expected to count one of them as unread.
        for (const auto &m : {std::array<const char *, 3>{"Ferry", "Is the ferry running today?", "0"},
                              std::array<const char *, 3>{"Tickets", "I booked two <b>tickets</b> for Sunday.", "1"}})
            // Texts are archived as they travel, in Base64.
            archive.ArchiveMessage(StrToBase64(QString::fromUtf8(m[1])), StrToBase64(QString::fromUtf8(m[0])),
                                   QStringLiteral("ann@quillbox.example/home"), QStringLiteral("me@quillbox.example"),
                                   QString::fromLatin1(m[2]).toInt());
    }
    auto f = form();
    // A list comes back because a friend can stand under more than one group; the first node is
    // used from here on.
    const TqxNodeList nodes = f->frmBlogTree1->FindFriendNodes(QStringLiteral("ann@quillbox.example"));
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front()->data.count, 1) << "one unread message";
    // Starts at the parent and climbs until there is none, so every branch above the friend is
    // open and the node can be seen.
    for (TBlogTreeNode *up = nodes.front()->parent; up; up = up->parent)
        f->frmBlogTree1->SetExpanded(up, true);
    f->TreeNodeSelected(nodes.front()->data.kind, nodes.front(), QString(), nullptr);
    ASSERT_EQ(f->vrtlFriendItems->topLevelItemCount(), 2);
    // The cast gives null for any other kind of browser; the fake one keeps the last HTML it was
    // given, which is what the next check reads.
    auto *page = dynamic_cast<plat::FakeWebView *>(f->mainBrowser->brwsrMessage->GetMainBrowser());
    ASSERT_TRUE(page);
    // The text was archived in Base64, so finding it in plain words shows that it was decoded on
    // the way to the page. A failure prints just the first 600 characters.
    ASSERT_TRUE(page->lastPageHtml.contains(QStringLiteral("Is the ferry running today?"))) << page->lastPageHtml.left(600).toStdString();
    const QString file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-messages"), QSize(1100, 700));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(hasContent(file));
}

TEST_F(Screens, AboutBox)
{
    Tabout about;
    about.SetTitle(QStringLiteral("About Quillbox"));
    about.SetAppName(QStringLiteral("Quillbox"));
    about.SetCompany(QStringLiteral("orlith"));
    about.SetTagline(QStringLiteral("Read, learn, write and share: a reading workbench for one person."));
    about.AddLine(QStringLiteral("Quillbox brings your feeds, web pages and mail into one place."));
    about.AddLine(QStringLiteral("Built with Qt, SQLite, libxml2 and libcurl."));
    // No size is passed here, and the picture is still expected to measure exactly 450 by 399.
    const QString file = qbtest::SaveScreen(&about, QStringLiteral("about"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QImage(file).size(), QSize(450, 399));
}

TEST_F(Screens, MessageDialog)
{
    TfrmMessageDialog dialog;
    dialog.SetMessage(QStringLiteral("Do you want to update your subscriptions now?"));
    dialog.SetDefaultButton(plat::pbYes);
    dialog.SetCancelButton(plat::pbNo);
    dialog.SetButtons(plat::pbYes | plat::pbNo);
    EXPECT_FALSE(qbtest::SaveScreen(&dialog, QStringLiteral("frmMessageDialog")).isEmpty());

    TfrmMessageDialog browser;
    browser.setWindowTitle(QStringLiteral("Default browser"));
    // The carriage return inside the text is the line break that this second dialog is here to
    // show.
    browser.SetMessage(QStringLiteral("Quillbox is not your default browser,\rdo you want to make quillbox your "
                                      "default browser?"));
    browser.SetButtons(plat::pbYes | plat::pbNo);
    EXPECT_FALSE(qbtest::SaveScreen(&browser, QStringLiteral("frmMessageDialog-twolines")).isEmpty());
}

} // namespace
