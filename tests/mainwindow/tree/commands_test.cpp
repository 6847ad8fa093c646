// The tree's and the database's commands on the real main window against temporary stores:
// deleting with its questions, new categories, OPML export and import, opening and creating
// databases, the quick search and the calendar's delayed reload.
#include "core/MarloFilter.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/BlogTreeRules.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "platform/rtl/StringList.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

using mwtest::Dump;
using mwtest::Find;

namespace {

// Runs the main window's tree and database commands against a temporary data folder and store,
// with queued answers in place of a user at the dialogs. A test starts from a window that has
// already opened the fixture store, then selects nodes or sets up hooks, calls command handlers
// directly and examines the tree, the recorded questions or the store. Answers and file names must
// be queued before the command that needs them, because it picks them up while it runs. Where the
// tree in memory could hide a missing write, the database is loaded again and the node is looked
// up anew by its path.
class TreeCommandsOnForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/mine.db"));
        // The preferences must be on disk before the window is made, since it finds its first
        // database through the last accessed file. Marking the wizard as run and switching off the
        // download question keeps the start free of dialogs that no test answers.
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
        m_form = std::make_unique<TForm1>();
        m_form->show();
        // The store is opened some time after show(), so events are pumped for up to ten seconds.
        // A failed ASSERT here makes the test framework skip the test body, which may therefore
        // rely on a store and a filled tree.
        ASSERT_TRUE(qbtest::PumpUntil([&] { return m_form->Store() != nullptr; }, 10000));
        // Stands in for the file dialog: each call takes the next name from m_files, and an empty
        // queue gives an empty string. The title is recorded even when no name is left.
        m_form->ChooseFile = [this](const QString &title, const QString &, bool, const QString &) {
            m_titles << title;
            return m_files.isEmpty() ? QString() : m_files.takeFirst();
        };
        // No modal dialog in a test: the commands do their own part only (the OPML import
        // then runs without its progress dialog).
        m_form->treeSeams = {};
        // Questions put during the start are dropped, so the counts in the tests begin at zero and
        // asked[0] belongs to the command under test.
        m_prompter->asked.clear();
    }
    TfrmBlogTree *tree() { return m_form->frmBlogTree1; }
    TBlogTreeNode *node(const QString &path) { return Find(*tree(), nkSubscriptions, path); }
    // Replaces the selection with the given nodes and makes the first one current. The list must
    // hold at least one node, because its first element is dereferenced.
    void select(std::initializer_list<TBlogTreeNode *> nodes)
    {
        QItemSelectionModel *selection = tree()->GetTree()->selectionModel();
        selection->clearSelection();
        for (TBlogTreeNode *n : nodes)
            selection->select(tree()->Model()->IndexOf(n), QItemSelectionModel::Select);
        // NoUpdate moves the current index without touching the selection; a selecting flag here
        // could reduce several chosen nodes to one.
        selection->setCurrentIndex(tree()->Model()->IndexOf(*nodes.begin()), QItemSelectionModel::NoUpdate);
    }

    // Members are destroyed in reverse order, so the window goes before the prompter and the home
    // folder that it was started with.
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
    std::unique_ptr<TForm1> m_form;
    // File names still to be handed out by ChooseFile, first one first. A test assigns the whole
    // list just before the command that asks.
    QStringList m_files;
    QStringList m_titles;
};

TEST_F(TreeCommandsOnForm, DeletingOneNodeOffersYesNoAndCancel)
{
    select({node("Sport/Loose")});
    m_prompter->Queue(plat::mrYes);
    m_form->Delete2Click();
    // An ASSERT rather than an EXPECT, because the lines below index asked[0] and must not run on
    // an empty list.
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, QStringLiteral("Are you sure you want to delete \"Loose\"?"));
    EXPECT_EQ(m_prompter->asked[0].buttons, plat::pbYes | plat::pbNo | plat::pbCancel);
    EXPECT_EQ(node("Sport/Loose"), nullptr);
}

// The answer is No, so the test covers both the wording for a category and the fact that asking
// alone removes nothing.
TEST_F(TreeCommandsOnForm, DeletingACategorySaysItsSubscriptionsGoToo)
{
    select({node("News")});
    m_prompter->Queue(plat::mrNo);
    m_form->Delete2Click();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.contains(QStringLiteral("3 subscription(s)")));
    EXPECT_NE(node("News"), nullptr); // No keeps it
}

TEST_F(TreeCommandsOnForm, YesToAllDeletesTheRestWithoutAsking)
{
    select({node("News/Daily"), node("Sport/Loose"), node("Sport/Scores")});
    m_prompter->Queue(plat::mrNo);
    // The second answer settles two nodes: No keeps Daily, then Yes to all deletes Loose and,
    // without a third question, Scores. Hence two questions for three nodes.
    m_prompter->Queue(plat::mrYesToAll);
    m_form->Delete2Click();
    ASSERT_EQ(m_prompter->asked.size(), 2u);
    // The two "to all" buttons belong to a selection of several nodes; the single deletion above
    // offers just Yes, No and Cancel.
    EXPECT_EQ(m_prompter->asked[0].buttons,
              plat::pbYes | plat::pbNo | plat::pbCancel | plat::pbNoToAll | plat::pbYesToAll);
    EXPECT_NE(node("News/Daily"), nullptr);
    EXPECT_EQ(node("Sport/Loose"), nullptr);
    EXPECT_EQ(node("Sport/Scores"), nullptr);
}

// One question for two nodes shows that Cancel ends the whole run. It also spares the node being
// asked about, not just those after it.
TEST_F(TreeCommandsOnForm, CancelStopsBeforeTheRemainingNodes)
{
    select({node("News/Daily"), node("Sport/Loose")});
    m_prompter->Queue(plat::mrCancel);
    m_form->Delete2Click();
    EXPECT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_NE(node("News/Daily"), nullptr);
    EXPECT_NE(node("Sport/Loose"), nullptr);
}

TEST_F(TreeCommandsOnForm, PopupOfTheSubscriptionsRootHasNoRenameOrDelete)
{
    select({tree()->SubscriptionsNode()});
    // The popup handler sets the menu's actions from the selection at the time of the call, so it
    // has to run again after every change of selection before the actions are read.
    m_form->pmnBlogPopup();
    EXPECT_FALSE(m_form->BlogMenuAction(miDelete)->isEnabled());
    EXPECT_FALSE(m_form->BlogMenuAction(miRename)->isEnabled());
    EXPECT_TRUE(m_form->BlogMenuAction(miAddFeed)->isVisible());
    select({node("News/Daily")});
    m_form->pmnBlogPopup();
    EXPECT_TRUE(m_form->BlogMenuAction(miDelete)->isEnabled());
    EXPECT_TRUE(m_form->BlogMenuAction(miViewAllArticles)->isVisible());
}

TEST_F(TreeCommandsOnForm, ANewCategoryIsStoredWithTheNameGivenInPlace)
{
    select({node("Sport")});
    m_form->Newcategory1Click();
    TBlogTreeNode *made = node("Sport/New category");
    ASSERT_NE(made, nullptr);
    // Writing through the model is how the view's editor commits a name, so this follows the path
    // of a user typing over "New category". The reload afterwards proves that the name reached the
    // store.
    EXPECT_TRUE(tree()->Model()->setData(tree()->Model()->IndexOf(made), QStringLiteral("Tennis")));
    m_form->LoadDatabase(true);
    EXPECT_NE(node("Sport/Tennis"), nullptr);
}

TEST_F(TreeCommandsOnForm, PropertiesOfACategoryOpenTheStyleDialog)
{
    int styles = 0;
    // The hook counts calls in place of opening a dialog. A category and the Subscriptions root
    // both lead to it, which makes two.
    m_form->treeSeams.Style = [&styles] { ++styles; };
    select({node("News")});
    m_form->Properties1Click();
    select({tree()->SubscriptionsNode()});
    m_form->Properties1Click();
    EXPECT_EQ(styles, 2);
}

TEST_F(TreeCommandsOnForm, OpmlExportThenImportIntoANewDatabaseGivesTheSameTree)
{
    const QString opml = m_home.path() + QStringLiteral("/out.opml");
    // The export asks for its target through ChooseFile, so the name has to be queued first.
    m_files = {opml};
    m_form->aExportOPMLExecute();
    ASSERT_TRUE(QFileInfo(opml).size() > 0);
    QFile file(opml);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Exported from Quillbox"));

    // The name is given without an extension, and the command completes it to news.db.
    m_files = {m_home.path() + QStringLiteral("/news")};
    m_form->aNewDBExecute();
    EXPECT_EQ(m_form->DatabasePath(), m_home.path() + QStringLiteral("/news.db"));
    // The new database starts empty, so whatever the tree shows after the import can come from the
    // OPML file alone.
    EXPECT_TRUE(tree()->SubscriptionsNode()->children.empty());

    m_files = {opml};
    // An empty path makes the import ask for the file, which takes the name queued just above.
    m_form->ImportOpmlFile(QString());
    // The feeds come back in their categories, as they were (the file's title makes no category
    // of its own); web pages and mailboxes are no OPML feeds.
    EXPECT_EQ(Dump(*tree()), "0:Subscriptions\n"
                             "  1:News\n"
                             "    1:Tech\n"
                             "      2:Gadgets\n"
                             "    2:Daily\n"
                             "  1:Sport\n"
                             "    2:Loose\n");
}

TEST_F(TreeCommandsOnForm, ANewDatabaseNamesAndAnExistingFile)
{
    // An extension in capitals counts as present: the name stays upper.DB and does not become
    // upper.DB.db.
    m_files = {m_home.path() + QStringLiteral("/upper.DB")};
    m_form->aNewDBExecute();
    EXPECT_EQ(m_form->DatabasePath(), m_home.path() + QStringLiteral("/upper.DB"));
    // An existing file is opened, not overwritten.
    m_files = {m_path};
    m_form->aNewDBExecute();
    EXPECT_EQ(m_form->DatabasePath(), m_path);
    // A nested feed of the fixture is still found, so the file kept its contents when it was
    // chosen as the new database.
    EXPECT_NE(node("News/Tech/Gadgets"), nullptr);
}

TEST_F(TreeCommandsOnForm, AFailedCopyOfTheTemplateIsSaidAndTheDatabaseStays)
{
    QTemporaryDir noTemplate;
    QDir().mkpath(noTemplate.path() + QStringLiteral("/desktop client"));
    // The program folder now points to an empty directory, so there is no template to copy for the
    // new database.
    TForm1::SetProgramFolder(noTemplate.path() + QStringLiteral("/desktop client/"));
    m_files = {m_home.path() + QStringLiteral("/other")};
    m_form->aNewDBExecute();
    // The folder is a static setting that outlives this window. It is put back before the first
    // ASSERT, which could otherwise leave the test early with the empty folder still set.
    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.startsWith(QStringLiteral("The new database could not be created")));
    EXPECT_EQ(m_form->DatabasePath(), m_path);
    EXPECT_NE(node("News/Daily"), nullptr);
    // A failed creation must leave no file behind under the completed name, or the next attempt
    // would find an existing database there.
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + QStringLiteral("/other.db")));
}

TEST_F(TreeCommandsOnForm, OpeningAnotherDatabaseShowsItsTree)
{
    const QString other = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/other.db"));
    {
        TqxSQLite store(other);
        store.DeleteSourcesAndCategories({}, {1});
    }
    m_files = {other};
    m_form->aOpenDBExecute();
    EXPECT_EQ(m_form->DatabasePath(), other);
    EXPECT_EQ(node("News"), nullptr);
    EXPECT_NE(node("Sport/Loose"), nullptr);
}

// The first column of the first row, -1 when there is none.
int scalarOf(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    // A statement that fails to prepare also leaves -1, so a mistake in the SQL cannot pass for a
    // count of 0.
    int value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    // SQLite ignores a null statement here, so the same exit serves a failed prepare as well.
    sqlite3_finalize(stmt);
    return value;
}

// A store from an older template (no interest column, no index beyond the row-id keys) is
// upgraded when it is opened, and keeps its articles.
TEST_F(TreeCommandsOnForm, OpeningAnOlderStoreUpgradesItsSchema)
{
    const QString older = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/older.db"));
    int articles = -1;
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(older.toUtf8().constData(), &db), SQLITE_OK);
        // Counted before the schema is taken back, to be compared with the count after the
        // upgrade.
        articles = scalarOf(db, "SELECT count(*) FROM tblItem");
        std::vector<std::string> indexes;
        sqlite3_stmt *stmt = nullptr;
        // Indexes that SQLite makes itself for keys have no SQL text and cannot be dropped, so
        // they are left out.
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", -1, &stmt,
                           nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        // The names are collected first and the query is finished before anything is dropped,
        // because SQLite refuses to drop an index while a read is still under way on the
        // connection.
        sqlite3_finalize(stmt);
        for (const std::string &name : indexes)
            ASSERT_EQ(sqlite3_exec(db, ("DROP INDEX " + name).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The column can go only after the indexes, since SQLite rejects dropping a column that an
        // index uses.
        ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE tblItem DROP COLUMN interest", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    m_files = {older};
    m_form->aOpenDBExecute();
    ASSERT_EQ(m_form->DatabasePath(), older);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(older.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(scalarOf(db, "SELECT count(*) FROM pragma_table_info('tblItem') WHERE name='interest'"), 1);
    EXPECT_EQ(scalarOf(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('ixItemGuid', 'ixItemUnscored')"), 2);
    EXPECT_EQ(scalarOf(db, "SELECT count(*) FROM tblItem"), articles);
    sqlite3_close(db);
}

TEST_F(TreeCommandsOnForm, ImportingWhileTheWizardRunsIsRefused)
{
    m_form->FWizardRunning = true;
    // The file does not exist, yet the sole message is the one about the wizard: the refusal comes
    // before any attempt to read it.
    m_form->ImportOpmlFile(QStringLiteral("/nowhere.opml"));
    m_form->aRSSAddFeedExecute();
    ASSERT_EQ(m_prompter->asked.size(), 2u);
    EXPECT_EQ(m_prompter->asked[0].text, QStringLiteral("Please finish the wizard before importing."));
    EXPECT_EQ(m_prompter->asked[1].text, QStringLiteral("Please finish the wizard before you add subscriptions"));
}

TEST_F(TreeCommandsOnForm, QuickSearchButtonSearchesAndClears)
{
    std::vector<QStringList> searches;
    // Records the keywords of each search. A null pointer is noted as an empty list, so a search
    // without keywords counts as a call too.
    m_form->treeSeams.ShowKeywordResults = [&searches](const TStringList *keywords) {
        searches.push_back(keywords ? keywords->ToQStringList() : QStringList());
    };
    m_form->aShowSearch->setChecked(true);
    QTest::keyClicks(m_form->edtSearch, QStringLiteral("cheap AND flights"));
    QTest::keyClick(m_form->edtSearch, Qt::Key_Return);
    ASSERT_EQ(searches.size(), 1u);
    // The word AND joins the terms and is not searched for itself, so three typed words give two
    // keywords.
    EXPECT_EQ(searches[0], QStringList({"cheap", "flights"}));
    EXPECT_EQ(m_form->btnSearch->text(), QStringLiteral("Clear"));
    // Typing turns the button back without searching again.
    QTest::keyClicks(m_form->edtSearch, QStringLiteral("x"));
    EXPECT_EQ(m_form->btnSearch->text(), QStringLiteral("Search"));
    EXPECT_EQ(searches.size(), 1u);
    // Search, then Clear: the box empties and every article of the range is listed again.
    QTest::mouseClick(m_form->btnSearch, Qt::LeftButton);
    EXPECT_EQ(m_form->btnSearch->text(), QStringLiteral("Clear"));
    QTest::mouseClick(m_form->btnSearch, Qt::LeftButton);
    EXPECT_TRUE(m_form->edtSearch->text().isEmpty());
    // Clearing runs a search of its own without keywords; emptying the box alone would leave the
    // last results in the list.
    EXPECT_EQ(searches.back(), QStringList());
}

TEST_F(TreeCommandsOnForm, QuickSearchInTheTreeHidesOtherFeeds)
{
    // The search type decides where the text is looked for; with "Tree" it filters nodes instead
    // of listing articles. The part "gadg" matches "Gadgets" whatever the case.
    m_form->cmbxSearchType1->setCurrentText(QStringLiteral("Tree"));
    m_form->edtSearch->setText(QStringLiteral("gadg"));
    m_form->edtSearchKeyDown(Qt::Key_Return);
    EXPECT_FALSE(node("News/Daily")->visible);
    EXPECT_TRUE(node("News/Tech/Gadgets")->visible);
}

TEST_F(TreeCommandsOnForm, ThreeRangeChangesWithinASecondReloadOnce)
{
    int reloads = 0;
    m_form->treeSeams.ShowArticles = [&reloads] { ++reloads; };
    // The three calls lie about 100 ms apart, well inside the delay, so they have to merge into a
    // single reload.
    for (int i = 0; i < 3; ++i) {
        m_form->CalendarRangeChanged();
        QTest::qWait(100);
    }
    EXPECT_TRUE(qbtest::PumpUntil([&] { return reloads > 0; }, 3000));
    // After the first reload the test waits longer than the delay, so that a second one would have
    // time to show itself. The same wait further down gives a suppressed reload its chance to
    // appear.
    QTest::qWait(1200);
    EXPECT_EQ(reloads, 1);
    // While an update runs nothing is reloaded.
    m_form->FUpdateRunning = true;
    m_form->CalendarRangeChanged();
    QTest::qWait(1200);
    EXPECT_EQ(reloads, 1);
}

TEST_F(TreeCommandsOnForm, ViewBoxTicksReadAndUnread)
{
    m_form->ApplyReadFilter(QStringLiteral("Unread"));
    EXPECT_FALSE(m_form->aRSSShowRead->isChecked());
    EXPECT_TRUE(m_form->aRSSShowUnread->isChecked());
    // Each target refills the category box and switches the search type with it. Target 0 shows
    // the read state set above, 1 lists the grab folders and 2 disables the box.
    m_form->SetFilterTarget(0);
    EXPECT_EQ(m_form->cmbxCategory->currentText(), QStringLiteral("Unread"));
    // The folder is added before target 1 is chosen, because the box is filled at that moment. It
    // then holds two entries, with Quotes second.
    tree()->RenameNode(tree()->AddChildFolder(tree()->TopNode(nkGrabs)), QStringLiteral("Quotes"));
    m_form->SetFilterTarget(1);
    ASSERT_EQ(m_form->cmbxCategory->count(), 2);
    EXPECT_EQ(m_form->cmbxCategory->itemText(1), QStringLiteral("Quotes"));
    EXPECT_EQ(m_form->cmbxSearchType1->currentText(), QStringLiteral("Grab"));
    m_form->SetFilterTarget(2);
    EXPECT_FALSE(m_form->cmbxCategory->isEnabled());
    EXPECT_EQ(m_form->cmbxSearchType1->currentText(), QStringLiteral("My Blogs"));
}

TEST_F(TreeCommandsOnForm, SeveralMonthsFillTheCalendarPanel)
{
    TqxPreferences *prefs = m_form->Preferences();
    prefs->SetShowMultipleMonths(true);
    m_form->frmCalendar->calendar->SetCalendarDate(QDate(2026, 11, 10));
    // The size of the panel decides how many months are laid out: 330 by 310 pixels gives four. It
    // must be set before LayoutCalendars().
    m_form->pnlCalendar->resize(330, 310);
    m_form->LayoutCalendars();
    const auto calendars = m_form->Calendars();
    ASSERT_EQ(calendars.size(), 4u);
    // Months are compared through addMonths() because the row crosses the year: from November 2026
    // the four are 11, 12, 1 and 2, and adding 1 to December's number would give 13.
    for (size_t i = 1; i < calendars.size(); ++i)
        EXPECT_EQ(calendars[i]->calendar->CalendarDate().month(),
                  calendars[i - 1]->calendar->CalendarDate().addMonths(1).month());
    m_form->ScrollCalendars(1);
    EXPECT_EQ(calendars[0]->calendar->CalendarDate(), QDate(2026, 12, 10));
}

} // namespace

namespace {

// The smallest feed the tests need; its title becomes the caption of the stored subscription.
const QByteArray Atom = "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom Site</title>"
                        "<entry><title>One</title><id>urn:1</id></entry></feed>";

TEST_F(TreeCommandsOnForm, AMailboxAddedUnderTheHighlightedCategoryIsStored)
{
    // Plays a user who fills in the dialog and accepts it: the return value reports the
    // acceptance, and the flag reports that the source was edited.
    m_form->treeSeams.EditEmailSource = [](TqxEmailSource &source, bool &changed) {
        source.title = QStringLiteral("Letters");
        changed = true;
        return true;
    };
    // The command takes its category from the active node, so no selection is made here.
    tree()->SetActiveNode(node("Sport"));
    m_form->aAddEmailSourceExecute();
    ASSERT_NE(node("Sport/Letters"), nullptr);
    EXPECT_EQ(node("Sport/Letters")->data.kind, nkEmailSource);
    m_form->LoadDatabase(true);
    EXPECT_NE(node("Sport/Letters"), nullptr);
}

TEST_F(TreeCommandsOnForm, AReadListAddedIsSavedShownAndProcessed)
{
    int processed = 0;
    m_form->treeSeams.ProcessReadLists = [&processed] { ++processed; };
    // Returns a finished list in place of the dialog and hands its ownership to the command. The
    // argument is ignored, as a new list is being added.
    m_form->treeSeams.EditReadList = [](TqxSmartFeedSource *) {
        auto list = std::make_unique<TqxSmartFeedSource>();
        list->title = QStringLiteral("Climate");
        list->smartfeed->name = QStringLiteral("Climate");
        list->smartfeed->andwords.Add(QStringLiteral("climate"));
        return list;
    };
    m_form->aAddSmartFeedExecute();
    EXPECT_EQ(processed, 1);
    EXPECT_NE(Find(*tree(), nkReadlist, QStringLiteral("Climate")), nullptr);
    // A second object reads the lists from disk, so the name is found only if the command has
    // saved it, not merely because the window holds it.
    TqxSmartFeeds saved;
    saved.Load();
    bool found = false;
    for (int i = 0; i < saved.Count(); ++i)
        found = found || saved.GetFeed(i)->name == QLatin1String("Climate");
    EXPECT_TRUE(found);
}

TEST_F(TreeCommandsOnForm, LoadAllArticlesOpensTheFeedWithoutTheDateRange)
{
    const TMarloFilter *seen = nullptr;
    // These starting values would fail the checks below if the handler were not called with a
    // filter.
    int32_t sourceId = -1;
    bool rangeOn = true;
    tree()->OnShowNode = [&](uint8_t, TBlogTreeNode *, const QString &, const TMarloFilter *filter) {
        seen = filter;
        // The values are copied during the call. Afterwards the pointer serves only to tell
        // whether there was a filter, as nothing here promises that it lives longer.
        if (filter) {
            sourceId = filter->sourceID;
            rangeOn = filter->articleFilterOn;
        }
    };
    tree()->SetActiveNode(node("News/Daily"));
    m_form->Viewallitemsforthisfeed1Click();
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(sourceId, node("News/Daily")->data.source->ID);
    EXPECT_FALSE(rangeOn);
}

TEST_F(TreeCommandsOnForm, SubscribingToAFoundFeedStoresItOnlyWhenItIsOne)
{
    qbtest::HttpTestServer server;
    server.on("/atom.xml", [](const qbtest::HttpRequest &) { return qbtest::HttpResponse::ok(Atom, "application/atom+xml"); });
    server.on("/page.html", [](const qbtest::HttpRequest &) { return qbtest::HttpResponse::ok("<html></html>", "text/html"); });
    server.start();
    const int32_t sport = node("Sport")->data.source->categoryID;
    // A page that is no feed is refused and the feed is accepted, both for the same category, so
    // the results differ by the content served alone.
    EXPECT_FALSE(m_form->SubscribeFeedUrl(server.url("/page.html"), sport));
    EXPECT_TRUE(m_form->SubscribeFeedUrl(server.url("/atom.xml"), sport));
    EXPECT_EQ(node("Sport/Atom Site"), nullptr); // the tree is not touched
    EXPECT_NE(m_form->AddLinkSource(QStringLiteral("A page"), QStringLiteral("http://page.example/"), sport), nullptr);
    // Neither call above puts a node into the tree, so the stored sources show up after a reload.
    m_form->LoadDatabase(true);
    ASSERT_NE(node("Sport/Atom Site"), nullptr);
    // An Atom document is stored as source type 2.
    sqlite3 *db = nullptr;
    sqlite3_open(m_form->DatabasePath().toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sourcetype FROM tblSource WHERE title='Atom Site'", -1, &st, nullptr);
    // The column may be read only once a row has been fetched, so a missing row ends the test
    // here.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(node("Sport/A page")->data.kind, nkWebPage);
}

} // namespace
