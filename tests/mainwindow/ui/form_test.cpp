// The main window offscreen, in a home of its own: loading, the tree from a store, layout saved
// and restored, the notice bar, closing and exiting, and the hand-overs.
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "reader/ui/formBrowser.h"
#include "mainwindow/ui/TrayNotifyIcon.h"
#include "mainwindow/ui/formBlogTree.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QToolBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Starts the main window on a temporary home folder and checks what it loads, shows, asks and
// saves. A test first writes settings and queues answers for the prompter, then calls makeForm,
// which shows the window and runs the event loop until the store is open or loading has failed.
// After that the tests call handlers and replace callbacks directly, and read the window's state,
// the recorded questions or the files on disk. Settings and answers must be in place before the
// step that uses them, since the window reads and asks without waiting for the test.
class MainForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        // The word-class dictionary is big: these tests run without it unless they ask.
        QDir().mkpath(m_home.dataFolder());
        // The base every test starts from. A test that needs something else calls writeSettings
        // again before it makes the window.
        writeSettings({{"usedictionary", "boolean", "false"},
                       {"haswizardbeenrun", "boolean", "true"},
                       {"showdownloadfeedsnowdialog", "boolean", "false"}}); // no update offered at start
    }
    // Values are given as text; type picks the setter that writeSettings uses to convert them.
    struct Setting {
        const char *key, *type, *value;
    };
    // Loads what is stored before changing it, so a second call adds to the first: a test that
    // sets only "lastaccessedfile" keeps the dictionary switched off by SetUp. A boolean is true
    // only for the exact text "true", a number that can't be parsed becomes 0, and a type other
    // than "boolean" or "integer" is stored as a string.
    void writeSettings(std::initializer_list<Setting> settings)
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        for (const Setting &s : settings) {
            const QString type = QString::fromLatin1(s.type);
            if (type == QLatin1String("boolean"))
                prefs.SetBoolean(QString::fromLatin1(s.key), QLatin1String(s.value) == QLatin1String("true"));
            else if (type == QLatin1String("integer"))
                prefs.SetInteger(QString::fromLatin1(s.key), QString::fromLatin1(s.value).toInt());
            else
                prefs.SetString(QString::fromLatin1(s.key), QString::fromLatin1(s.value));
        }
        prefs.Save();
    }
    // Returns the window whether loading worked or failed; a failure ends the wait early instead
    // of using up the timeout. Tests that need the store check LoadFailed() or Store() themselves.
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        // The delayed start loads the database.
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }

    // Outlives the windows, which are locals of the tests, so a window can still save into the
    // folder while it is being destroyed.
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

TEST_F(MainForm, FirstStartMakesTheDatabaseAndAnInstallationId)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    EXPECT_EQ(form->windowTitle(), "Quillbox");
    EXPECT_EQ(form->DatabasePath(), m_home.documents() + QStringLiteral("quillbox.db"));
    EXPECT_TRUE(QFileInfo(form->DatabasePath()).size() > 0);
    EXPECT_FALSE(form->Preferences()->GetQuillboxId().isEmpty());
    EXPECT_EQ(form->frmBlogTree1->TopCount(), 7);
    EXPECT_TRUE(form->frmBlogTree1->SubscriptionsNode()->children.empty());
    // The first start fills the work area.
    EXPECT_GT(form->width(), 600);
    // The notice bar starts hidden, the tool bar and the status bar are there.
    EXPECT_FALSE(form->AdvPanelAlert->isVisible());
    EXPECT_TRUE(form->mainToolBar->isVisible());
}

TEST_F(MainForm, TreeShowsTheStoreOfTheLastSession)
{
    const QString path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/mine.db"));
    // The pointer from qPrintable lasts until the end of this statement, which is long enough
    // because writeSettings copies the text into a QString.
    writeSettings({{"lastaccessedfile", "string", qPrintable(path)}});
    std::unique_ptr<TForm1> form = makeForm();
    EXPECT_EQ(form->DatabasePath(), path);
    // The number before a caption is not the category's id: News, Tech and Sport all print 1,
    // while the id of Tech is 2 in the lookup below.
    EXPECT_EQ(mwtest::Dump(*form->frmBlogTree1), "0:Subscriptions\n"
                                                 "  1:News\n"
                                                 "    1:Tech\n"
                                                 "      2:Gadgets\n"
                                                 "    2:Daily\n"
                                                 "    6:Inbox\n"
                                                 "  1:Sport\n"
                                                 "    2:Loose\n"
                                                 "    4:Scores\n");
    // The view shows the same rows below the expanded Subscriptions node.
    QTreeView *view = form->frmBlogTree1->vrtlBlogs;
    const QModelIndex top = view->model()->index(0, 0);
    // News and Sport are the two rows. News then has three of its own, Tech, Daily and Inbox;
    // Gadgets is not among them because it lies one level deeper, under Tech.
    EXPECT_EQ(view->model()->rowCount(top), 2);
    EXPECT_EQ(view->model()->rowCount(view->model()->index(0, 0, top)), 3);
    EXPECT_TRUE(view->isExpanded(top));
    // A category named by its path comes from the store, or is made.
    int32_t id = -5;
    // The path starts at the tree's top node and may end in a backslash. "Nowhere" lacks that top
    // node, so nothing is made and the result is 0. The odd start value of id shows that the call
    // really writes the 0 expected after it.
    EXPECT_EQ(form->FavoriteCategoryNeeded(QStringLiteral("Subscriptions\\News\\Tech\\"), id), 2);
    EXPECT_EQ(form->FavoriteCategoryNeeded(QStringLiteral("Nowhere"), id), 0);
    EXPECT_EQ(id, 0);
    // News exists and World does not, so World is made inside News. A result above 3 tells it from
    // the three categories the store came with.
    EXPECT_GT(form->FavoriteCategoryNeeded(QStringLiteral("Subscriptions\\News\\World"), id), 3);
    EXPECT_NE(mwtest::Find(*form->frmBlogTree1, nkSubscriptions, QStringLiteral("News/World")), nullptr);
}

TEST_F(MainForm, LayoutIsSavedAtTheEndAndRestoredAtTheNextStart)
{
    {
        // The inner block matters: the window's destructor at its end is what saves the layout,
        // and the second window must not be made before that.
        std::unique_ptr<TForm1> form = makeForm();
        form->setGeometry(40, 50, 700, 520);
    }
    std::unique_ptr<TForm1> form = makeForm();
    EXPECT_EQ(form->geometry(), QRect(40, 50, 700, 520));
    // The settings keep the outer bounds, frame included.
    EXPECT_EQ(form->Preferences()->GetQuillboxWidth(), form->frameGeometry().width());
}

TEST_F(MainForm, UnreadableSettingsAreKeptAndSaid)
{
    // Cut off in the middle of an element, so it can't be parsed as XML.
    const QByteArray broken = "<settings><setting><skin type=\"string\">blue";
    QFile file(m_home.dataFolder() + QStringLiteral("setting.xml"));
    // Replaces the settings written by SetUp, so this start has none of them.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(broken);
    file.close();
    {
        std::unique_ptr<TForm1> form = makeForm();
        // Guards the index below. Just the first question is examined, as others may follow it.
        ASSERT_FALSE(m_prompter->asked.empty());
        EXPECT_TRUE(m_prompter->asked[0].text.startsWith(QStringLiteral("error loading preferences from ")));
        EXPECT_TRUE(m_prompter->asked[0].text.contains(QStringLiteral("setting.unreadable.xml")));
    }
    // Read after the window is gone, so the copy must also survive whatever the window saves when
    // it closes.
    QFile kept(m_home.dataFolder() + QStringLiteral("setting.unreadable.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
}

TEST_F(MainForm, MissingDictionaryEndsTheProgram)
{
    writeSettings({{"usedictionary", "boolean", "true"}});
    // Takes away the copy in the data folder; the next line points the program folder at a path
    // that does not exist. With both gone, the dictionary can't be found. The result of remove()
    // doesn't matter, as the file may not be there at all.
    QFile::remove(m_home.dataFolder() + QStringLiteral("dictionary/dictionary.dat"));
    TForm1::SetProgramFolder(m_home.path() + QStringLiteral("/nothing-installed/"));
    // Built directly and not shown: the failure has to be known when the constructor returns,
    // without the event loop.
    TForm1 form;
    EXPECT_TRUE(form.LoadFailed());
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "Can not find the dictionary, please reinstall Quillbox and try again.");
    EXPECT_EQ(m_prompter->asked[0].kind, plat::PromptKind::Error);
}

TEST_F(MainForm, TimersFollowTheSettings)
{
    writeSettings({{"newfeedsintervall", "integer", "0"}, {"markitemreadafter", "integer", "0"}});
    std::unique_ptr<TForm1> form = makeForm();
    // An interval of 0 means no automatic download, so the timer is not running at all. For
    // marking as read, 0 means almost at once: the timer gets 100 rather than 0.
    EXPECT_FALSE(form->tmrDownloadNewFeeds->isActive());
    EXPECT_EQ(form->tMarkRead->interval(), 100);
}

TEST_F(MainForm, NoticeGrowsToFullHeightWithItsButtons)
{
    std::unique_ptr<TForm1> form = makeForm();
    form->resize(900, 650);
    int answered = 0;
    form->OnNoticeAnswered = [&answered](int result) { answered = result; };
    form->ShowNotice(QStringLiteral("Update now?"), plat::pbYes | plat::pbNo, true);
    ASSERT_TRUE(form->AdvPanelAlert->isVisible());
    EXPECT_EQ(form->AdvPanelAlert->height(), 16);
    // The lower edge is remembered because the panel grows upwards: its height changes while this
    // value must stay.
    const int bottom = form->AdvPanelAlert->geometry().bottom();
    form->tmrMiniAlert->stop(); // stepped by hand below
    // Each step adds one pixel: 16 at the start plus 39 steps gives the full height of 55.
    for (int i = 0; i < 39; ++i)
        form->tmrMiniAlertTimer();
    EXPECT_EQ(form->AdvPanelAlert->height(), 55);
    EXPECT_EQ(form->AdvPanelAlert->geometry().bottom(), bottom);
    // Started again so that the next step has something to stop. At full height the handler ends
    // the timer itself, and without this line the check would pass because of the stop() above.
    form->tmrMiniAlert->start();
    form->tmrMiniAlertTimer();
    EXPECT_FALSE(form->tmrMiniAlert->isActive()); // it stays
    auto *yes = form->AdvPanelAlert->findChild<QPushButton *>(QStringLiteral("btnNoticeYes"));
    auto *no = form->AdvPanelAlert->findChild<QPushButton *>(QStringLiteral("btnNoticeNo"));
    ASSERT_TRUE(yes && no);
    // Places the buttons now; without it their x positions could still be those from before the
    // layout ran.
    form->AdvPanelAlert->layout()->activate();
    EXPECT_LT(yes->x(), no->x()); // "No" is the right-most
    no->click();
    EXPECT_EQ(answered, plat::mrNo);
    EXPECT_FALSE(form->AdvPanelAlert->isVisible());
}

TEST_F(MainForm, ClosingAsksAboutUnpublishedPostsFirst)
{
    std::unique_ptr<TForm1> form = makeForm();
    // Two unpublished items and a second count of 0. The question below has a line for the 2 and
    // leaves the zero out.
    form->CountUnpublished = [] { return std::pair<int, int>(2, 0); };
    bool published = false;
    form->OnPublishBlogs = [&published] { published = true; };
    // The answer is queued first because the question is asked and answered inside the next call.
    // Yes publishes and keeps the window open; the No queued further down lets it close.
    m_prompter->Queue(plat::mrYes);
    form->CheckUnpublishedAndSaveLayout(true);
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text,
              "You have: \r\r    2 items\r\rthat you have not published. Do you want to publish now?");
    EXPECT_TRUE(published);
    EXPECT_TRUE(form->isVisible());
    m_prompter->Queue(plat::mrNo);
    form->CheckUnpublishedAndSaveLayout(true);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainForm, ClosingWithoutANotificationAreaEndsTheProgram)
{
    std::unique_ptr<TForm1> form = makeForm();
    if (TTrayNotifyIcon::HasTray())
        GTEST_SKIP() << "this desktop has a notification area";
    form->close();
    // Closing does not end the program directly but starts a delay timer. The test calls the
    // timer's handler by hand rather than waiting, and the handler stops the timer.
    EXPECT_TRUE(form->trmDelayExit->isActive());
    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&quit] { quit = true; });
    form->trmDelayExitTimer();
    EXPECT_FALSE(form->trmDelayExit->isActive());
}

TEST_F(MainForm, FirstExitOfASharingUserAsksForConsent)
{
    // Sharing is on, a user name is set and the consent text has not been shown yet: the state in
    // which leaving the program brings up the question.
    writeSettings({{"shareonexit", "boolean", "true"},
                   {"username", "string", "reader"},
                   {"firstuploadtextshown", "boolean", "false"},
                   {"sharedata", "boolean", "true"}});
    std::unique_ptr<TForm1> form = makeForm();
    m_prompter->Queue(plat::mrNo);
    form->aAppExitExecute();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].title, "Information for first upload to Lumenlist");
    // No turns sharing off and also records that the text was shown, so the second exit below has
    // no reason to ask. The exit itself goes on either way.
    EXPECT_FALSE(form->Preferences()->GetShareData());
    EXPECT_TRUE(form->Preferences()->GetFirstUploadTextShown());
    EXPECT_TRUE(form->trmDelayExit->isActive());
    // Keeps the delayed exit from firing and lets the second call start from a stopped timer.
    form->trmDelayExit->stop();
    // The second exit asks nothing.
    form->aAppExitExecute();
    EXPECT_EQ(m_prompter->asked.size(), 1u);
    form->trmDelayExit->stop();
}

TEST_F(MainForm, HandedOverFeedGoesToTheBrowserAndTheHiddenWindowShows)
{
    std::unique_ptr<TForm1> form = makeForm();
    QStringList feeds;
    form->mainBrowser->OnAddSubscription = [&feeds](const QString &address, const QString &) { feeds << address; };
    form->hide();
    EXPECT_EQ(form->WMCopyData(1, QStringLiteral("feed://example.com/rss")), 1);
    // The dialog opens from the event loop, once the sender has its answer.
    EXPECT_TRUE(qbtest::PumpUntil([&] { return !feeds.isEmpty(); }, 5000));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(feeds, QStringList{"http://example.com/rss"});
}

// The set-up wizard program is not installed: the first start still goes the whole way of every
// later one (the database, then the offer of a first update), and the next start does not look
// for the wizard again.
TEST_F(MainForm, FirstRunWithoutTheWizardReachesTheUpdateQuestion)
{
    writeSettings({{"haswizardbeenrun", "boolean", "false"}, {"showdownloadfeedsnowdialog", "boolean", "true"}});
    // A condition of the test, not a result: with the wizard present, the start would take another
    // way.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral(QB_DIST_DIR "/wizard/quillboxwizard")));
    m_prompter->Queue(plat::mrNo);
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_NE(form->Store(), nullptr);
    // makeForm returns as soon as the store is open, and the question may come later, so it needs
    // a wait of its own.
    EXPECT_TRUE(qbtest::PumpUntil([&] { return !m_prompter->asked.empty(); }, 5000));
    ASSERT_FALSE(m_prompter->asked.empty());
    EXPECT_EQ(m_prompter->asked[0].text, QStringLiteral("Do you want to update your subscriptions now?"));
    // Reads the file again while the window is still open, which shows that the flag is saved
    // during the start and not just on closing.
    TqxPreferences stored(m_home.dataFolder());
    stored.Load();
    EXPECT_TRUE(stored.GetHasWizardBeenRun());
}

TEST_F(MainForm, EmptyPageTextStartsNoAnalysis)
{
    std::unique_ptr<TForm1> form = makeForm();
    form->AnalysePageText(QString(), 5);
    EXPECT_EQ(form->PageAnalyser(), nullptr); // no thread: destruction has nothing to wait for
    // A page with text does start one (so the empty page's "none" is not for want of a way).
    form->AnalysePageText(QStringLiteral("The harbour opened a new pier for the ferries."), 5);
    EXPECT_NE(form->PageAnalyser(), nullptr);
}

} // namespace
