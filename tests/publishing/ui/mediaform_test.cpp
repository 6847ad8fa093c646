// The main window's media commands on the form the program builds: the podcasts of the
// subscriptions and of selected articles into the player, the article of a play-list entry, the
// text size of the article browser. Nothing injected; questions answered through the prompter.
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/AlertClient.h"
#include "mainwindow/BlogTreeRules.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/TextSize.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/web/WebView.h"
#include "publishing/media/ui/mediaplayer.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/clsTodaysReadingPreferences.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Levels are whole numbers with Normal at 3, and each stands for a zoom factor, 1.0 for Normal.
// ClampLevel brings a level to the nearest end of the given range: Larger in 0 to 3 becomes 3,
// Smallest in 2 to 4 becomes 2, and Normal in 0 to 4 stays 3.
TEST(TextSize, LevelsAndTheBrowsersRange)
{
    EXPECT_EQ(text_size::ClampLevel(text_size::Larger, 0, 3), 3); // a range that ends at 3
    EXPECT_EQ(text_size::ClampLevel(text_size::Smallest, 2, 4), 2);
    EXPECT_EQ(text_size::ClampLevel(text_size::Normal, 0, 4), 3);
    EXPECT_DOUBLE_EQ(text_size::FactorOfLevel(text_size::Normal), 1.0);
    EXPECT_GT(text_size::FactorOfLevel(text_size::Larger), 1.0);
    EXPECT_LT(text_size::FactorOfLevel(text_size::Smallest), text_size::FactorOfLevel(text_size::Smaller));
    int low = 0, high = 0;
    text_size::LevelRange(0.25, 5.0, low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 4);
    // LevelRange turns a browser's lowest and highest zoom factors into the levels that fit
    // between them. An upper limit of 1.0 ends at level 3, since that is Normal's own factor, and
    // a lower limit of 0.85 leaves out levels 0 and 1.
    text_size::LevelRange(0.85, 1.0, low, high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 3);
}

class MediaOnTheForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.documents() + QStringLiteral("quillbox.db"));
        // The preferences must be on disk before makeForm builds the window: no test hands the
        // form a store, so the last accessed file saved here is what leads it to the fixture
        // store.
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetLastAccessedFile(m_path);
        prefs.SetSaveItemsAsPublishDate(false);
        prefs.Save();
        // "Daily" (source 1): two podcasts and an article without one; "Gadgets" (2): one podcast.
        TqxSQLite store(m_path);
        // One title gives the guid, the title, the description and the address, whose spaces
        // become hyphens: "Episode one" ends in "Episode-one". The copy QString(title) is needed
        // because replace changes the string in place. An empty media makes an article without a
        // podcast.
        const auto add = [&](int32_t source, const QString &title, const QString &media) {
            TqxRSSItem item;
            item.guid = title;
            item.title = title;
            item.description = title + QStringLiteral(": what the episode is about.");
            item.url = QStringLiteral("http://news.example/") + QString(title).replace(' ', '-');
            item.media = media;
            item.sourceID = source;
            item.crawlID = -1;
            item.words = 6;
            store.SaveItem(&item, false);
        };
        add(1, "Episode one", "http://news.example/one.mp3");
        add(1, "Plain news", "");
        add(1, "Episode two", "http://news.example/two.mp3");
        add(2, "Gadget cast", "http://tech.example/cast.mp3");
    }

    std::unique_ptr<TForm1> makeForm()
    {
        // The answer has to be queued before the form exists, because the load that follows show()
        // asks its question while the event loop is being pumped.
        m_prompter->Queue(plat::mrNo, true); // the first load's update question
        auto form = std::make_unique<TForm1>();
        form->show();
        // Waiting for either outcome lets a failed load end the wait at once instead of using up
        // the 10 seconds. EXPECT is used because ASSERT macros need a function that returns void.
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        EXPECT_TRUE(qbtest::PumpUntil([&] { return !m_prompter->asked.empty(); }, 5000));
        // Cleared only after the update question has arrived, so that asked holds nothing left
        // over from the start.
        m_prompter->asked.clear();
        form->SetAlertClient(std::make_unique<TAlertClient>(QStringLiteral("/bin/true"), 9));
        // Answers as a cancelled dialog would, so no modal window holds up the test.
        form->OnShowTodaysWords = [](TfrmTodaysReadingPreferences &) { return int(QDialog::Rejected); };
        return form;
    }

    static TTqxMediaPlayer *player(TForm1 &form) { return form.findChild<TTqxMediaPlayer *>("largeMediaPlayer"); }

    // Entries count from row 1, and rows that hold no entry are skipped, so the result has the
    // titles alone, in list order.
    static QStringList playList(TTqxMediaPlayer *p)
    {
        QStringList titles;
        for (int row = 1; row < p->PlayList().RowCount(); ++row)
            if (const TqxMediaType *entry = p->PlayList().Entry(row))
                titles << entry->title;
        return titles;
    }

    // The user opens a subscription of the tree (a double click).
    void open(TForm1 &form, const QString &path)
    {
        TBlogTreeNode *n = mwtest::Find(*form.frmBlogTree1, nkSubscriptions, path);
        ASSERT_NE(n, nullptr);
        // A row under a collapsed parent has an empty visualRect, so every ancestor is expanded
        // first and the row scrolled into view; otherwise the clicks would miss it.
        for (TBlogTreeNode *up = n->parent; up; up = up->parent)
            form.frmBlogTree1->SetExpanded(up, true);
        QTreeView *view = form.frmBlogTree1->GetTree();
        const QModelIndex index = form.frmBlogTree1->Model()->IndexOf(n);
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // The user clicks a row of the play list.
    static void clickEntry(TTqxMediaPlayer *p, int listRow)
    {
        QTableWidget *grid = p->gPlayList;
        // The grid counts from 0 and the play list from 1: list row 1 is grid row 0.
        const QRect cell = grid->visualRect(grid->model()->index(listRow - 1, 0));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The form is a local of each test, so it is destroyed before these members; the data folder
    // and the prompter outlive it.
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
};

TEST_F(MediaOnTheForm, PodcastsOfTheSubscriptionsAndOfSelectedArticlesFillThePlayer)
{
    auto form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TTqxMediaPlayer *p = player(*form);
    ASSERT_NE(p, nullptr);
    QDockWidget *dock = form->findChild<QDockWidget *>("pnlMediaPlayer");
    EXPECT_FALSE(dock->isVisible());

    form->BlogMenuAction(miAddAllPodcasts)->trigger();
    EXPECT_TRUE(dock->isVisible());
    QStringList all = playList(p);
    all.sort();
    EXPECT_EQ(all, QStringList({"Episode one", "Episode two", "Gadget cast"}));

    // The article list's command: only the selected articles with an enclosure.
    open(*form, "News/Daily");
    // "Daily" has three articles, and all must be listed before selectAll, or the selection would
    // be short.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->frmItems1->GetItemTree()->ArticleRows().size() == 3; }));
    form->frmItems1->vrtlBlogItems->selectAll();
    QAction *add = form->findChild<QAction *>("Addpodcasttoplayer1");
    ASSERT_NE(add, nullptr);
    // The menu is not popped up here, so its signal is raised by hand before the command's
    // visibility is checked.
    emit form->pmnBlogItemList->aboutToShow();
    EXPECT_TRUE(add->isVisible());
    add->trigger();
    // The three entries stay and the two podcasts of "Daily" are added again, 3 + 2 = 5:
    // duplicates are not merged. mid(3) looks at the new ones at the end.
    EXPECT_EQ(playList(p).size(), 5);
    EXPECT_TRUE(playList(p).mid(3).contains("Episode one"));
    EXPECT_FALSE(playList(p).contains("Plain news"));
}

TEST_F(MediaOnTheForm, AClickOnAnEntryShowsItsArticleUnlessItWasDeleted)
{
    auto form = makeForm();
    TTqxMediaPlayer *p = player(*form);
    form->BlogMenuAction(miAddAllPodcasts)->trigger();
    ASSERT_EQ(playList(p).size(), 3);
    int row = 1;
    // The search relies on the title being in the list, which the three entries checked above
    // stand for.
    while (p->PlayList().Entry(row)->title != "Episode two")
        ++row;
    clickEntry(p, row);
    ASSERT_NE(p->CurrentEntry(), nullptr);
    EXPECT_EQ(p->CurrentEntry()->title, "Episode two");
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->mainBrowser->CurrentPageText().contains("Episode two"); }));

    // An entry whose article is gone (its subscription deleted, the store purged) shows nothing new.
    int other = 1;
    while (p->PlayList().Entry(other)->title != "Gadget cast")
        ++other;
    // Deleting the source leaves its article an orphan for the purge to remove, hence this order.
    // The play list keeps its entry, whose id now finds nothing in the store.
    form->Store()->DeleteSource(2);
    form->Store()->PurgeOrphanItems();
    ASSERT_EQ(form->Store()->GetItem(p->PlayList().Entry(other)->id, false), nullptr);
    const QString before = form->mainBrowser->CurrentPageText();
    clickEntry(p, other);
    // The click still makes the entry current; only the browser's page stays as it was.
    EXPECT_EQ(p->CurrentEntry()->title, "Gadget cast");
    EXPECT_EQ(form->mainBrowser->CurrentPageText(), before);
}

TEST_F(MediaOnTheForm, TextSizeCommandsZoomTheArticleBrowser)
{
    auto form = makeForm();
    plat::IWebView *view = form->mainBrowser->brwsrMessage->BrowserAt(0);
    ASSERT_NE(view, nullptr);
    // Normal comes last because a view that was never zoomed could already stand at 1.0; after the
    // other sizes, the command has to bring it back.
    const std::pair<const char *, int> commands[] = {
        {"Larger1", text_size::Larger}, {"Smallest1", text_size::Smallest},
        {"Smaller1", text_size::Smaller}, {"Normal1", text_size::Normal}};
    for (const auto &[name, level] : commands) {
        QAction *action = form->findChild<QAction *>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        EXPECT_DOUBLE_EQ(view->zoomFactor(), text_size::FactorOfLevel(level)) << name;
    }
    EXPECT_EQ(form->findChild<QMenu *>("TextSize1")->title(), "Text Size");
}

} // namespace
