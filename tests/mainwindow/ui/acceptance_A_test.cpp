// Subscribing in the running program: the main window built as the program builds it, its
// commands triggered through their menu items, every question answered through the prompter and
// every dialog driven through its own controls. Feeds come from a server on 127.0.0.1.
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "feeds/qxTextAnalyser.h"
#include "mainwindow/BlogTreeRules.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/web/FakeWebView.h"
#include "reader/DiscoveredFeeds.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formAddRssLink.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formFindRSS.h"
#include "reader/ui/formImportOPML.h"
#include "reader/ui/formProperties.h"
#include "reader/ui/qxAdvTreeComboBox.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"
#include "ui_formFindRSS.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using mwtest::Find;

namespace {

// These tests run a real main window against a temporary home, a fixture store and a small local
// server. The fixture's set-up writes files and preferences first, so that a test can add its own
// input before it builds the window. A triggered command may block inside a modal dialog, so the
// code that answers the dialog is armed beforehand on a timer and runs in the dialog's own event
// loop. Results are then read twice: from the tree's nodes in memory, and from the database file
// over a separate connection. The feed below carries three articles, which is where the expected
// counts of 3 come from.
const QByteArray Rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Harbour news</title>"
                       "<link>http://harbour.example/</link><description>Ships</description>"
                       "<item><title>Ferry late</title><link>http://harbour.example/1</link><guid>h1</guid>"
                       "<description>The ferry was late.</description></item>"
                       "<item><title>Storm warning</title><link>http://harbour.example/2</link><guid>h2</guid>"
                       "<description>A storm comes.</description></item>"
                       "<item><title>New pier</title><link>http://harbour.example/3</link><guid>h3</guid>"
                       "<description>The pier opens.</description></item>"
                       "</channel></rss>";

// Reads the first column of the first row over its own connection, so it sees what was written to
// the file and not what the window holds in memory. A statement that fails to prepare or yields no
// row gives -1, which keeps "no such row" apart from a count of 0. A NULL column reads as 0.
int queryInt(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    int value = -1;
    // The step runs only if the statement was prepared. On failure st stays null, and finalizing a
    // null statement does nothing.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// Hands back SQLite's result code for the caller to compare with SQLITE_OK. An UPDATE that matches
// no row also returns SQLITE_OK, so success says nothing about how many rows changed.
int exec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

class SubscribingInTheProgram : public ::testing::Test {
protected:
    // Leaves the window unbuilt: each test creates it once its own files and rows are in place.
    // The server is started here because its port, and so each address the tests compare with,
    // must be known before they run.
    void SetUp() override
    {
        server.serve("/rss.xml", qbtest::HttpResponse::ok(Rss, "application/rss+xml"));
        server.serve("/home.html", qbtest::HttpResponse::ok("<html><head><link rel=\"alternate\" "
                                                            "type=\"application/rss+xml\" href=\"/rss.xml\"></head>"
                                                            "<body>Harbour</body></html>",
                                                            "text/html"));
        server.start();
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        // The hyphenation table lies beside the program, not beside this test.
        m_hyphens = TqxTextAnalyser::HyphenModule;
        TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
        // QFile does not create missing folders, and one test writes favorites.xml straight into
        // this one.
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/mine.db"));
        // Saved to disk before any window exists, so that the window starts on the fixture store.
        // With the download question switched off, the first load does not put its update offer in
        // front of a test's own dialogs.
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
    }
    // Showing the window does not load the store at once, so this pumps events for up to ten
    // seconds until there is one. It returns void because the ASSERT macros need that.
    void makeForm()
    {
        m_form = std::make_unique<TForm1>();
        m_form->show();
        ASSERT_TRUE(qbtest::PumpUntil([&] { return m_form->Store() != nullptr; }, 10000));
        // Drops what was asked during the start, so that a later check for an empty list speaks of
        // the tested command alone.
        m_prompter->asked.clear();
    }
    TfrmBlogTree *tree() const { return m_form->frmBlogTree1; }
    // The path starts below the subscriptions root, as in "News/Tech/Gadgets". A path that leads
    // nowhere gives null, which the tests use to show that something was not added.
    TBlogTreeNode *node(const QString &path) const { return Find(*tree(), nkSubscriptions, path); }
    QAction *command(const QString &name) const { return m_form->findChild<QAction *>(name); }
    // Dereferences the node unchecked, so the path must exist.
    int32_t categoryId(const QString &path) const { return node(path)->data.source->categoryID; }

    // Runs the answer on the dialog of that class once it is the modal window (while the command
    // that opened it waits for it).
    template <class D>
    void whenModal(std::function<void(D &)> answer)
    {
        // Must be armed before the command is triggered, since trigger() does not return while the
        // dialog is open. The timer keeps firing in the dialog's nested event loop and looks every
        // 20 ms at the active modal widget. A dialog of another class is left alone, so several
        // answers can wait side by side. The answer is copied into the slot, but what it captured
        // by reference must outlive the dialog.
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                // Stopped before answering, because an answer may pump events itself, as the OPML
                // ones do, and the timer would then answer the same dialog again. Deletion is
                // deferred since this timer's own slot is still running.
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
            }
        });
        poll->start(20);
        // The guarded pointer turns null when the timer deletes itself, so the list never holds a
        // dangling entry.
        m_polls.append(poll);
    }
    void TearDown() override
    {
        // A dialog that never opened leaves its timer running, with references to locals of a test
        // body that has ended. These timers go before the window does, so none can fire late.
        // Deleting a null pointer is harmless for those already gone.
        for (const QPointer<QTimer> &poll : m_polls)
            delete poll.data();
        // The window is destroyed while the hyphenation setting, the prompter, the home folder and
        // the server it was built with are still in place.
        m_form.reset();
        TqxTextAnalyser::HyphenModule = m_hyphens;
    }

    qbtest::HttpTestServer server;
    mwtest::TempHome m_home;
    // Records each question in asked and answers from what was queued. Declared before the window,
    // so it also outlives it.
    plat::ScopedPrompter m_prompter;
    QString m_path;
    std::unique_ptr<TForm1> m_form;
    QList<QPointer<QTimer>> m_polls;
    // The static setting's value from before the test, put back in TearDown because it is shared
    // by the whole process.
    QString m_hyphens;
};

TEST_F(SubscribingInTheProgram, AddFromTheMenuStoresShowsAndReadsTheFeed)
{
    makeForm();
    // The focused category is what the dialog should preselect, and so where the feed should land.
    tree()->SetFocusedNode(node("Sport"));
    QString offered;
    int32_t preselected = -1;
    // The values are copied out and checked after the command returns. The typed address stands
    // alone in the box because the box is expected to start empty.
    whenModal<TfrmAddRSSLink>([&](TfrmAddRSSLink &dialog) {
        offered = dialog.GetUrl();
        preselected = dialog.GetCategoryId();
        QTest::keyClicks(dialog.edtUrl, server.url("/rss.xml"));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    ASSERT_NE(command("Addfeed1"), nullptr);
    command("Addfeed1")->trigger();

    EXPECT_EQ(offered, QString()); // no page announced a feed
    EXPECT_EQ(preselected, categoryId("Sport"));
    EXPECT_TRUE(m_prompter->asked.empty());
    // Stored under its channel's title, in the chosen category ...
    EXPECT_EQ(queryInt(m_path, QStringLiteral("SELECT categoryID FROM tblSource WHERE url='%1'").arg(server.url("/rss.xml"))),
              categoryId("Sport"));
    // ... shown there at once, and read: its three articles are stored and counted as unread.
    TBlogTreeNode *added = node("Sport/Harbour news");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->data.kind, nkFeed);
    // The articles arrive after the command has returned, so this waits for the node to be ready
    // as well as for its count.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return added->data.ready && added->data.count == 3; }, 15000))
        << mwtest::Dump(*tree()).toStdString();
    EXPECT_EQ(queryInt(m_path, QStringLiteral("SELECT count(*) FROM tblItem WHERE sourceID=%1").arg(added->data.source->ID)),
              3);
    // The feed's 3 carries up to the category and to the root unchanged, so the fixture's other
    // feeds must contribute no unread articles.
    EXPECT_EQ(node("Sport")->data.count, 3);
    EXPECT_EQ(tree()->SubscriptionsNode()->data.count, 3);
    EXPECT_EQ(tree()->Model()->data(tree()->Model()->IndexOf(added)).toString(), "Harbour news (3)");
}

// Every other way in opens the same dialog with the address it carries; Cancel stores nothing.
TEST_F(SubscribingInTheProgram, EveryEntryPointOpensTheDialog)
{
    makeForm();
    // The dialog is expected to show this as the server's ordinary address, with the "feed:"
    // scheme replaced.
    const QString feedLink = QStringLiteral("feed://127.0.0.1:%1/rss.xml").arg(server.port());
    // One way into the dialog: the name labels a failure, open performs the user's step, and
    // offered is the address the dialog should then hold.
    struct EntryPoint {
        const char *name;
        std::function<void()> open;
        QString offered;
    };
    const QList<EntryPoint> entries = {
        {"TreePopupAddFeed",
         [this] {
             tree()->SetFocusedNode(node("News"));
             m_form->pmnBlogPopup();
             m_form->BlogMenuAction(miAddFeed)->trigger();
         },
         QString()},
        // AddFeedToQuillbox hands a "feed:" link over to the running program.
        {"HandOver", [&] { m_form->WMCopyData(1, feedLink); }, server.url("/rss.xml")},
        // The feed page's "Subscribe to this feed" link, clicked in a tab.
        {"FeedPageLink",
         [&] {
             TqxBrowser *frame = m_form->mainBrowser->brwsrMessage;
             frame->AddTab(server.url("/rss.xml"), false);
             // The cast relies on the tab's view being the fake one, whose clickLink plays the
             // user's click.
             static_cast<plat::FakeWebView *>(frame->CurrentBrowser())->clickLink(feedLink);
         },
         server.url("/rss.xml")},
    };
    for (const EntryPoint &entry : entries) {
        SCOPED_TRACE(entry.name);
        // A marker that no entry point can offer. An empty string would not do, because the tree's
        // popup is expected to offer exactly that.
        QString offered = QStringLiteral("(not opened)");
        whenModal<TfrmAddRSSLink>([&](TfrmAddRSSLink &dialog) {
            offered = dialog.GetUrl();
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        });
        entry.open();
        // Covers an entry point that returns before its dialog has opened. The marker changing is
        // the sign that the dialog was answered.
        EXPECT_TRUE(qbtest::PumpUntil([&] { return offered != QStringLiteral("(not opened)"); }, 5000));
        EXPECT_EQ(offered, entry.offered);
    }
    // A 0 here also shows that the query itself worked, since a failed one would give -1.
    EXPECT_EQ(queryInt(m_path, QStringLiteral("SELECT count(*) FROM tblSource WHERE url='%1'").arg(server.url("/rss.xml"))), 0);
}

// The program opens a "feed:" start-up address right after showing the window, before its
// delayed first load.
TEST_F(SubscribingInTheProgram, AStartUpFeedAddressIsOfferedAndSubscribed)
{
    // Built by hand, because makeForm would wait for the store and so let the delayed first load
    // happen before the address is opened.
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QString offered;
    whenModal<TfrmAddRSSLink>([&](TfrmAddRSSLink &dialog) {
        offered = dialog.GetUrl();
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    // The checks below follow without pumping events, so by the time this returns the store must
    // be loaded, the dialog answered and the feed saved.
    m_form->OpenStartAddress(QStringLiteral("feed://127.0.0.1:%1/rss.xml").arg(server.port()), 1);
    EXPECT_EQ(offered, server.url("/rss.xml"));
    ASSERT_NE(m_form->Store(), nullptr);
    // The first category was preselected.
    EXPECT_NE(node("News/Harbour news"), nullptr) << mwtest::Dump(*tree()).toStdString();
    EXPECT_EQ(queryInt(m_path, QStringLiteral("SELECT count(*) FROM tblSource WHERE url='%1'").arg(server.url("/rss.xml"))),
              1);
}

TEST_F(SubscribingInTheProgram, ImportFeedsFindsTheFeedsOfTheFavoritesAndSubscribesTheTicked)
{
    // Written before the window is built. The favourite points at a web page, not a feed: the
    // finder has to fetch /home.html, read its alternate link and resolve the relative "/rss.xml"
    // against the server.
    QFile favorites(m_home.dataFolder() + QStringLiteral("favorites.xml"));
    ASSERT_TRUE(favorites.open(QIODevice::WriteOnly));
    favorites.write(QStringLiteral("<?xml version=\"1.0\"?><opml><head><title>Favorites</title></head><body>"
                                   "<outline title=\"Sea\"><outline title=\"Harbour\" type=\"favorite\" url=\"%1\"/>"
                                   "</outline></body></opml>")
                        .arg(server.url("/home.html"))
                        .toUtf8());
    favorites.close();
    makeForm();
    tree()->SetFocusedNode(node("Sport"));
    ASSERT_NE(command("aImportFeeds"), nullptr);
    command("aImportFeeds")->trigger();
    // This window is not modal, so the command returns with it open and the test drives it
    // directly instead of through whenModal.
    TfrmFindRSS *finder = m_form->FindRSSWindow();
    ASSERT_NE(finder, nullptr);
    ASSERT_TRUE(finder->isVisible());
    QTest::mouseClick(finder->ui->btnFindRSS, Qt::LeftButton);
    // A row can appear while other searches still run. Waiting for no running threads too makes
    // sure the list is final before row 0 is ticked.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return finder->rows->Count() == 1 && finder->RunningThreads() == 0; }, 15000));
    EXPECT_EQ(finder->rows->At(0).address, server.url("/rss.xml"));
    finder->rows->setData(finder->rows->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(finder->ui->btnSave, Qt::LeftButton);
    // Saving continues after the click, so the store and the tree are looked at only once it has
    // ended.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !finder->Saving(); }, 15000));

    EXPECT_EQ(queryInt(m_path, QStringLiteral("SELECT categoryID FROM tblSource WHERE url='%1'").arg(server.url("/rss.xml"))),
              categoryId("Sport"));
    EXPECT_NE(node("Sport/Harbour news"), nullptr) << mwtest::Dump(*tree()).toStdString();
    EXPECT_TRUE(m_prompter->asked.empty());
}

TEST_F(SubscribingInTheProgram, OpmlImportKeepsLooseFeedsAtTheTopAndSaysWhatCameIn)
{
    const QString file = m_home.documents() + QStringLiteral("list.opml");
    QFile opml(file);
    ASSERT_TRUE(opml.open(QIODevice::WriteOnly));
    opml.write("<?xml version=\"1.0\"?><opml version=\"1.0\"><head><title>My subscriptions</title></head><body>"
               "<outline text=\"Loose feed\" type=\"rss\" xmlUrl=\"http://loose.test/rss\"/>"
               "<outline text=\"Science\"><outline text=\"Lab notes\" type=\"rss\" xmlUrl=\"http://lab.test/rss\"/>"
               "</outline></body></opml>");
    // Closing flushes the text to disk before the import reads the file.
    opml.close();
    makeForm();
    QString startFolder;
    // Both answers are armed before the command, as the file dialog and the import dialog open one
    // after the other inside a single trigger(). Each timer waits for its own class.
    whenModal<QFileDialog>([&](QFileDialog &dialog) {
        startFolder = dialog.directory().absolutePath();
        // Typed into the dialog's file box, as a user does.
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
        // Called by name through the meta-object, because accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(&dialog, "accept"); // as its Open button does
    });
    QString summary;
    whenModal<TfrmImportOPML>([&](TfrmImportOPML &dialog) {
        // The import runs while its dialog is open, so events are pumped here until it ends. Read
        // earlier, the status text would not yet be the final summary.
        ASSERT_TRUE(qbtest::PumpUntil([&] { return dialog.ImportFinished(); }, 10000));
        summary = dialog.mStatus->toPlainText();
        QTest::mouseClick(dialog.btnAbort, Qt::LeftButton); // reads "Ok" now
    });
    ASSERT_NE(command("aImportOPML"), nullptr);
    command("aImportOPML")->trigger();

    EXPECT_EQ(startFolder + u'/', QDir(m_home.documents()).absolutePath() + u'/');
    // The two subscriptions are "Loose feed" and "Lab notes", and the one category is "Science".
    EXPECT_EQ(summary, QStringLiteral("Done importing\n2 subscriptions in 1 category imported."));
    EXPECT_NE(node("Loose feed"), nullptr) << mwtest::Dump(*tree()).toStdString();
    EXPECT_NE(node("Science/Lab notes"), nullptr);
    // The list's head title must not become a category, and the loose feed must not bring one in
    // either.
    EXPECT_EQ(node("My subscriptions"), nullptr);
    EXPECT_EQ(node("\\"), nullptr);
}

TEST_F(SubscribingInTheProgram, AFeedThatFailsSaysWhyInItsHintAndProperties)
{
    makeForm();
    // "Loose" points at a host of the fixture; make it a missing page of the local server.
    TBlogTreeNode *loose = node("Sport/Loose");
    ASSERT_NE(loose, nullptr);
    // Changes the address in memory alone, without saving the source. The server has no page under
    // this path, so it answers 404.
    static_cast<TqxBlogSource *>(loose->data.source)->url = server.url("/gone.xml");
    tree()->SetFocusedNode(loose);
    m_form->pmnBlogPopup();
    // The results are checked straight afterwards, so the update has to be complete when trigger()
    // returns.
    m_form->BlogMenuAction(miUpdate)->trigger();
    // The cause is named: the server's status.
    const QString error = FeedErrorText(-404);
    EXPECT_TRUE(error.contains(QStringLiteral("HTTP status 404"))) << error.toStdString();
    EXPECT_EQ(static_cast<TqxBlogSource *>(loose->data.source)->parseerror, -404);
    const QString hint = tree()->Model()->data(tree()->Model()->IndexOf(loose), Qt::ToolTipRole).toString();
    EXPECT_TRUE(hint.contains(error)) << hint.toStdString();

    QString shown;
    bool visible = false;
    whenModal<TfrmProperties>([&](TfrmProperties &dialog) {
        shown = dialog.stLastError->text();
        // Asks whether the label itself is hidden within the dialog, whatever the dialog's own
        // state on screen.
        visible = dialog.stLastError->isVisibleTo(&dialog);
        dialog.reject();
    });
    m_form->pmnBlogPopup();
    m_form->BlogMenuAction(miProperties)->trigger();
    EXPECT_EQ(shown, error);
    EXPECT_TRUE(visible);
    // The state is the store's: it is there after a restart too.
    EXPECT_EQ(queryInt(m_path, QStringLiteral("SELECT parseerror FROM tblSource WHERE ID=%1").arg(loose->data.source->ID)),
              -404);
}

TEST_F(SubscribingInTheProgram, UnreadCountsAreTheStoresWholeAfterARestart)
{
    // Unread articles far outside the article date range, and read ones.
    QStringList marks;
    {
        // The store lives in this block so that it is gone before the marks are applied and the
        // window opens the same file.
        TqxSQLite store(m_path);
        store.LoadSources();
        const auto sourceOf = [&store](const QString &title) {
            for (TqxBaseSource *s = store.sources.First(); s; s = store.sources.Next())
                if (s->title == title)
                    return s->ID;
            return 0;
        };
        // Numbers the articles across all feeds, "Old 1" to "Old 12", so each guid is unique and
        // the later UPDATE hits exactly one row.
        int n = 0;
        const auto article = [&](const QString &source, int mark) {
            TqxRSSItem item;
            item.title = QStringLiteral("Old %1").arg(++n);
            item.guid = item.title;
            item.url = QStringLiteral("http://old.example/%1").arg(n);
            item.sourceID = sourceOf(source);
            item.crawlID = -1;
            ASSERT_TRUE(store.SaveItem(&item, false));
            // Collected now and run after the store is closed. They set the read mark, 1 for
            // unread and 0 for read, and move the article back to 2020.
            marks << QStringLiteral("UPDATE tblItem SET markItem=%1, dateadded='2020-01-02T08:00:00', "
                                    "dateadded_daynum=43832 WHERE guid='%2'")
                         .arg(mark)
                         .arg(item.guid);
        };
        for (int i = 0; i < 7; ++i)
            article(QStringLiteral("Daily"), 1);
        for (int i = 0; i < 3; ++i)
            article(QStringLiteral("Gadgets"), 1);
        article(QStringLiteral("Gadgets"), 0);
        article(QStringLiteral("Loose"), 0);
    }
    for (const QString &sql : marks)
        ASSERT_EQ(exec(m_path, sql), SQLITE_OK);
    // The second round opens the same file again, to show that showing and closing the window
    // changed none of the counts.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "restart");
        makeForm();
        // The list of the root is shown once the database is loaded; counts stay the store's.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(node("News/Daily")->data.count, 7);
        EXPECT_EQ(node("News/Tech/Gadgets")->data.count, 3);
        EXPECT_EQ(node("News/Tech")->data.count, 3);
        // The 7 of "Daily" plus the 3 that reach "News" through "Tech". The two articles marked
        // read add nothing anywhere.
        EXPECT_EQ(node("News")->data.count, 10);
        EXPECT_EQ(node("Sport/Loose")->data.count, 0);
        EXPECT_EQ(node("Sport")->data.count, 0);
        EXPECT_EQ(tree()->SubscriptionsNode()->data.count, 10);
        // Bold with a count, plain without.
        EXPECT_TRUE(tree()->Model()->data(tree()->Model()->IndexOf(node("News/Daily")), Qt::FontRole).value<QFont>().bold());
        EXPECT_FALSE(tree()->Model()->data(tree()->Model()->IndexOf(node("Sport/Loose")), Qt::FontRole).value<QFont>().bold());
        // Without this the second makeForm would construct the new window while the first one
        // still existed, because the assignment destroys the old one last.
        m_form.reset();
    }
}

} // namespace

TEST_F(SubscribingInTheProgram, AnOpmlListOpenedInATabIsOfferedForImport)
{
    makeForm();
    const QByteArray list = "<?xml version=\"1.0\"?><opml version=\"1.0\"><head><title>Shared</title></head><body>"
                            "<outline text=\"Shared feed\" type=\"rss\" xmlUrl=\"http://shared.test/rss\"/>"
                            "</body></opml>";
    // Armed once for the whole test: it stays waiting through the "No" and closes the import
    // dialog that "Yes" opens.
    whenModal<TfrmImportOPML>([&](TfrmImportOPML &dialog) {
        ASSERT_TRUE(qbtest::PumpUntil([&] { return dialog.ImportFinished(); }, 10000));
        QTest::mouseClick(dialog.btnAbort, Qt::LeftButton);
    });
    // The tab reports the list it shows; "No" imports nothing, "Yes" the list as it was shown.
    m_prompter->Queue(plat::mrNo);
    // The server has nothing at this address, so the import can succeed only from the text handed
    // over here, not by fetching the list again.
    m_form->mainBrowser->brwsrMessage->OnFeedDisplayed(0, server.url("/gone.opml"), QString::fromUtf8(list));
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, QStringLiteral("Do you want to import this opml?"));
    EXPECT_EQ(node("Shared feed"), nullptr);

    m_prompter->Queue(plat::mrYes);
    m_form->mainBrowser->brwsrMessage->OnFeedDisplayed(0, server.url("/gone.opml"), QString::fromUtf8(list));
    EXPECT_NE(node("Shared feed"), nullptr) << mwtest::Dump(*tree()).toStdString();

    // A feed shown in a tab asks nothing (it carries its own subscribe link).
    m_prompter->asked.clear();
    // The first argument is 1 for a feed, where the lists above passed 0, and that alone should
    // keep the question away.
    m_form->mainBrowser->brwsrMessage->OnFeedDisplayed(1, server.url("/rss.xml"), QStringLiteral("<rss/>"));
    EXPECT_TRUE(m_prompter->asked.empty());
}
