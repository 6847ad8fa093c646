// The main window's article commands that reach beyond the list (offscreen, real store file):
// "Mark All Read" from the tree's popup, the flags menu's "Customize...", "Show Quillbox Panel",
// and deleted articles listed so that UnDelete brings them back.
#include "core/model/qxFlags.h"
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/articles/ArticleCommands.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "platform/rtl/DateTime.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formFlags.h"
#include "reader/ui/formRssItems.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Drives the whole main window over a real store file and checks each command in two places, the
// window's own state and the file. The fixture writes the articles and settings first, and
// makeForm then starts a form that opens that store. Tests pick nodes and rows as a user would,
// call the command, and read the result back through a separate database connection or a second
// preferences object. Dialogs are answered through the form's hooks, so no test waits for a
// person. The order matters: settings and store must be complete before the form is built.
void execSql(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it, and the result is asserted after the
    // close, since a failing ASSERT leaves the function at once.
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// Returns the first column of the first row, or -100 if the file can't be opened, the statement is
// wrong or no row matches. No mark used here has that value, so a failed lookup can't pass for a
// real one. Opening read-only also keeps a mistyped path from creating an empty database.
int queryInt(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    int value = -100;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int(statement, 0);
        // Has to come before the close, because SQLite refuses to close a connection with an open
        // statement. Finalizing a null statement does nothing, so a failed prepare needs no branch
        // of its own.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

class ArticlesWindow : public ::testing::Test {
protected:
    // Prepares everything the form reads at its start. The steps depend on each other: the fixture
    // store supplies the feeds, the articles need the feeds' IDs, and the settings name the
    // finished file.
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        m_path = mwtest::MakeFixtureStore(m_home.documents() + QStringLiteral("quillbox.db"));
        {
            // The block closes this store before the form opens the same file.
            TqxSQLite store(m_path);
            // guid, feed, mark, days before today
            const struct {
                // Marks are 0 for read, 1 for unread and 3 for deleted. Each row covers one case:
                // d-old lies outside the three-day range, d-deleted and d-read have marks the
                // command should leave as they are, and g-today and l-today sit in other
                // categories.
                const char *guid;
                const char *feed;
                int mark;
                int daysAgo;
            } articles[] = {
                {"d-today", "Daily", 1, 0},   {"d-old", "Daily", 1, 10},    {"d-deleted", "Daily", 3, 0},
                {"d-read", "Daily", 0, 0},    {"g-today", "Gadgets", 1, 0}, {"l-today", "Loose", 1, 0},
            };
            for (const auto &a : articles) {
                TqxRSSItem item;
                item.guid = QString::fromLatin1(a.guid);
                item.title = QStringLiteral("Title of ") + item.guid;
                item.description = QStringLiteral("Words of ") + item.guid;
                item.url = QStringLiteral("http://example.com/") + item.guid;
                item.sourceID = sourceId(a.feed);
                item.crawlID = -1;
                ASSERT_TRUE(store.SaveItem(&item, false));
            }
            for (const auto &a : articles) {
                // A TDateTime counts in days, so subtracting 10 goes back ten days at the same
                // time of day, and its whole part is the day number.
                const TDateTime added = plat::Now() - a.daysAgo;
                // Mark and date are set by SQL after the save, so they don't depend on what
                // SaveItem puts there. The text date and the day number are derived from the same
                // value and must stay in step.
                execSql(m_path, QStringLiteral("UPDATE tblItem SET markItem=%1, dateadded='%2', dateadded_daynum=%3 "
                                               "WHERE guid='%4'")
                                    .arg(a.mark)
                                    .arg(TqxSQLite::DateToIsoText(added))
                                    .arg(int(added))
                                    .arg(QString::fromLatin1(a.guid)));
            }
        }
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetNewFeedsIntervall(0);
        prefs.SetItemFilterEnabled(true);
        prefs.SetItemFilterFrom(3); // the article range: the last three days
        // Makes the form open the fixture store by itself at start; makeForm waits for exactly
        // that.
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
    }

    // Looks the feed up by title in the file, because the IDs are given out by the store and are
    // not fixed in the test.
    int32_t sourceId(const char *title) const
    {
        return queryInt(m_path, QStringLiteral("SELECT ID FROM tblSource WHERE title='%1'").arg(QLatin1String(title)));
    }
    // Reads the mark from the file and not from the form, so a passing check means that the
    // command has been written to the database.
    int markOf(const char *guid) const
    {
        return queryInt(m_path, QStringLiteral("SELECT markItem FROM tblItem WHERE guid='%1'").arg(QLatin1String(guid)));
    }

    // Showing the form starts the load, which finishes in later turns of the event loop; PumpUntil
    // runs them until the store is there or the time is up. A timeout is recorded as a failure,
    // but the form is still returned.
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr; }, 10000));
        return form;
    }

    // An empty path means the Subscriptions root, which Find could not name. A path that doesn't
    // match gives null, so callers assert before they use the node.
    TBlogTreeNode *node(TForm1 &form, const QString &path) const
    {
        return path.isEmpty() ? form.frmBlogTree1->SubscriptionsNode()
                              : mwtest::Find(*form.frmBlogTree1, nkSubscriptions, path);
    }

    // The node chosen in the tree, as a right click leaves it for the popup.
    void choose(TForm1 &form, TBlogTreeNode *chosen) const
    {
        QTreeView *view = form.frmBlogTree1->GetTree();
        view->selectionModel()->clearSelection();
        // The old selection is cleared first, so the node made current here is not joined by one
        // left over from an earlier choice.
        view->setCurrentIndex(form.frmBlogTree1->Model()->IndexOf(chosen));
    }

    QStringList listedGuids(TForm1 &form) const
    {
        QStringList guids;
        for (TArticleRow *row : form.frmItems1->GetItemTree()->ArticleRows())
            guids << row->item.url.section(u'/', -1);
        guids.sort();
        return guids;
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
};

// "Mark All Read" of the tree popup, by the node chosen: its feeds' unread articles inside the
// article range become read; older ones and deleted ones keep their marks; a category (not a
// feed source) changes nothing.
struct MarkAllReadCase {
    const char *node;
    // Needs an entry for every article that can appear in the list, because the test looks the
    // guids up with at(), which throws on a missing key.
    std::map<std::string, int> marks; // after the command
};
// GoogleTest finds this by its name and uses it to print the case in its output, here as the path
// of the node.
void PrintTo(const MarkAllReadCase &c, std::ostream *os) { *os << '"' << c.node << '"'; }

class MarkAllRead : public ArticlesWindow, public ::testing::WithParamInterface<MarkAllReadCase> {};

TEST_P(MarkAllRead, MarksTheChosenSubtreeInsideTheArticleRange)
{
    auto form = makeForm();
    TBlogTreeNode *chosen = node(*form, QString::fromLatin1(GetParam().node));
    ASSERT_TRUE(chosen);
    // The list shows the Subscriptions root's articles: the command marks its rows too.
    form->TreeNodeSelected(nkSubscriptions, form->frmBlogTree1->SubscriptionsNode(), QString(), nullptr);
    // The list shows the root's articles while the tree now points at another node. The command
    // goes by the tree's choice, so this order tells the two apart.
    choose(*form, chosen);
    form->Markallread1Click();
    for (const auto &[guid, mark] : GetParam().marks)
        EXPECT_EQ(markOf(guid.c_str()), mark) << guid;
    for (TArticleRow *row : form->frmItems1->GetItemTree()->ArticleRows()) {
        const std::string guid = row->item.url.section(u'/', -1).toStdString();
        // Rows are checked just where the mark should be 0: the list has to follow the store at
        // once, without being loaded again.
        if (GetParam().marks.at(guid) == 0)
            EXPECT_EQ(row->item.markItem, 0) << guid << " in the list";
    }
}

// The empty path is the Subscriptions root and reaches all feeds: three unread articles become
// read, while d-old keeps 1 for its age and d-deleted keeps 3. The two feed cases change one
// article each. Sport is a category, so l-today below it stays unread.
INSTANTIATE_TEST_SUITE_P(
    Nodes, MarkAllRead,
    ::testing::Values(
        MarkAllReadCase{"", {{"d-today", 0}, {"d-old", 1}, {"d-deleted", 3}, {"d-read", 0}, {"g-today", 0}, {"l-today", 0}}},
        MarkAllReadCase{"News/Tech/Gadgets",
                        {{"d-today", 1}, {"d-old", 1}, {"d-deleted", 3}, {"d-read", 0}, {"g-today", 0}, {"l-today", 1}}},
        MarkAllReadCase{"News/Daily",
                        {{"d-today", 0}, {"d-old", 1}, {"d-deleted", 3}, {"d-read", 0}, {"g-today", 1}, {"l-today", 1}}},
        MarkAllReadCase{"Sport", {{"d-today", 1}, {"d-old", 1}, {"d-deleted", 3}, {"d-read", 0}, {"g-today", 1}, {"l-today", 1}}}));

TEST_F(ArticlesWindow, MarkAllReadZeroesTheFeedAndTakesItsCountFromTheCategoriesAbove)
{
    auto form = makeForm();
    TBlogTreeNode *gadgets = node(*form, QStringLiteral("News/Tech/Gadgets"));
    TBlogTreeNode *tech = node(*form, QStringLiteral("News/Tech"));
    TBlogTreeNode *news = node(*form, QStringLiteral("News"));
    ASSERT_TRUE(gadgets && tech && news);
    // Unread counts as the tree shows them: 2 in Gadgets, 3 in Daily.
    gadgets->data.count = 2;
    node(*form, QStringLiteral("News/Daily"))->data.count = 3;
    form->frmBlogTree1->RecountTree(nkSubscriptions);
    ASSERT_EQ(news->data.count, 5);
    choose(*form, gadgets);
    form->Markallread1Click();
    EXPECT_EQ(gadgets->data.count, 0);
    EXPECT_EQ(tech->data.count, 0);
    // Gadgets gives up its 2, and the categories above lose the same amount: Tech goes from 2 to 0
    // and News from 5 to 3, which is Daily's share.
    EXPECT_EQ(news->data.count, 3);
    // The Subscriptions root takes every feed's count to 0.
    choose(*form, form->frmBlogTree1->SubscriptionsNode());
    form->Markallread1Click();
    EXPECT_EQ(news->data.count, 0);
    EXPECT_EQ(node(*form, QStringLiteral("News/Daily"))->data.count, 0);
}

TEST(MarkAllReadDays, TheRangesFirstDayAndTheDayAfterItsLast)
{
    // The range runs from midnight on 7 December to 23:59 on the 31st. The upper bound is the day
    // after, which here crosses into the next year. Both bounds are bare day texts compared as
    // strings, so a stored time with its zone on the last day still sorts below 2027-01-01.
    const TDateTime from = plat::DateTimeFromQDateTime(QDateTime(QDate(2026, 12, 7), QTime(0, 0)));
    const TDateTime to = plat::DateTimeFromQDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    const article_commands::StoreDayRange days = article_commands::MarkAllReadDays(from, to);
    EXPECT_EQ(days.after, "2026-12-07");
    EXPECT_EQ(days.before, "2027-01-01");
    // An article added on the range's first day compares above the bare day text.
    EXPECT_GT(QStringLiteral("2026-12-07T08:00:00+01:00"), days.after);
    EXPECT_LT(QStringLiteral("2026-12-31T23:00:00+01:00"), days.before);
}

TEST_F(ArticlesWindow, CustomizeFlagsRenamesOnOkAndStoresTheFlags)
{
    auto form = makeForm();
    ASSERT_TRUE(form->Flags());
    ASSERT_GT(form->Flags()->Count(), 1);
    const QString firstBefore = form->Flags()->GetFlag(0)->flagName;
    QAction *customize = form->Flags1->findChild<QAction *>(QStringLiteral("Customize2"));
    ASSERT_TRUE(customize);
    EXPECT_EQ(customize->text(), "Customize...");
    EXPECT_EQ(form->Flags1->actions().last(), customize);

    // Cancel: nothing changes.
    form->OnShowFlags = [](TfrmFlags &dialog) {
        dialog.edits[0]->setText(QStringLiteral("Never"));
        dialog.reject();
        return dialog.result();
    };
    customize->trigger();
    EXPECT_EQ(form->Flags()->GetFlag(0)->flagName, firstBefore);

    // OK: the menu and the store take the new title.
    form->OnShowFlags = [](TfrmFlags &dialog) {
        dialog.edits[0]->setText(QStringLiteral("Urgent"));
        dialog.accept();
        return dialog.result();
    };
    // The action is looked up again instead of using the earlier pointer, which would dangle if
    // the menu had been filled anew in between.
    form->Flags1->findChild<QAction *>(QStringLiteral("Customize2"))->trigger();
    QStringList captions;
    for (QAction *item : form->Flags1->actions())
        captions << item->text();
    EXPECT_EQ(captions.value(0), "Urgent");
    EXPECT_TRUE(captions.contains("Un Mark"));
    EXPECT_EQ(captions.last(), "Customize...");
    // A second store on the same file reads the flags from disk, apart from the ones the form
    // holds.
    TqxSQLite store(m_path);
    const std::unique_ptr<TqxFlags> stored = store.LoadFlags();
    ASSERT_GT(stored->Count(), 0);
    EXPECT_EQ(stored->GetFlag(0)->flagName, "Urgent");

    // The calendars' filter dialog offers the flags as they are now.
    ASSERT_FALSE(form->Calendars().empty());
    for (TfrmCalendar *calendar : form->Calendars()) {
        QStringList offered;
        // The hook notes the flags the dialog is handed and returns false, so no filter is taken
        // over. It is set anew for each calendar because it refers to that turn's own list.
        form->treeSeams.AdvancedFilter = [&offered](TMarloFilter *, const TqxFlags *flags) {
            for (int i = 0; flags && i < flags->Count(); ++i)
                offered << flags->GetFlag(i)->flagName;
            return false;
        };
        calendar->Filter1Click();
        EXPECT_EQ(offered.value(0), "Urgent");
        EXPECT_EQ(offered.size(), form->Flags()->Count());
    }
}

TEST_F(ArticlesWindow, ShowQuillboxPanelTogglesThePanelAndTheSetting)
{
    auto form = makeForm();
    TqxBrowser *browser = form->mainBrowser->brwsrMessage;
    // The starting state is read and not assumed, so the test holds whether the panel begins shown
    // or hidden. Two triggers bring it back to where it was.
    const bool before = browser->GetInfoPanelVisible();
    form->ShowQuillboxpanel1->trigger();
    EXPECT_EQ(browser->GetInfoPanelVisible(), !before);
    EXPECT_EQ(form->Preferences()->GetQuillboxPanel(), !before);
    EXPECT_EQ(form->ShowQuillboxpanel1->isChecked(), !before);
    form->ShowQuillboxpanel1->trigger();
    EXPECT_EQ(browser->GetInfoPanelVisible(), before);
    EXPECT_EQ(form->Preferences()->GetQuillboxPanel(), before);
    // The View menu ticks the item by the panel, whoever changed it.
    browser->SetInfoPanelVisible(!before);
    emit form->mnuView->aboutToShow();
    EXPECT_EQ(form->ShowQuillboxpanel1->isChecked(), !before);
}

// The panel's own close button: hidden, unticked, and the setting off in the settings file.
TEST_F(ArticlesWindow, TheInfoPanelsCloseButtonSwitchesItOffForGood)
{
    auto form = makeForm();
    TqxBrowser *browser = form->mainBrowser->brwsrMessage;
    // The action toggles, so it is triggered just when the panel is hidden; otherwise it would
    // hide the panel the test needs.
    if (!browser->GetInfoPanelVisible())
        form->ShowQuillboxpanel1->trigger();
    ASSERT_TRUE(browser->pnlQuillbox->isVisible());
    ASSERT_TRUE(browser->btnQuillboxClose->isVisible());
    // The button sits inside the panel, at its right end.
    EXPECT_TRUE(browser->pnlQuillbox->rect().contains(browser->btnQuillboxClose->geometry()));
    EXPECT_GT(browser->btnQuillboxClose->x(), browser->pnlQuillbox->width() / 2);
    browser->btnQuillboxClose->click();
    EXPECT_FALSE(browser->pnlQuillbox->isVisible());
    EXPECT_FALSE(browser->GetInfoPanelVisible());
    EXPECT_FALSE(form->ShowQuillboxpanel1->isChecked());
    EXPECT_FALSE(form->Preferences()->GetQuillboxPanel());
    // A new preferences object reads the file, which shows that the close was saved at once and
    // not left until the form ends.
    TqxPreferences saved(m_home.dataFolder());
    saved.Load();
    EXPECT_FALSE(saved.GetQuillboxPanel());
    // The View menu brings it back.
    form->ShowQuillboxpanel1->trigger();
    EXPECT_TRUE(browser->pnlQuillbox->isVisible());
}

// Delete strikes an article out of the list; "Show Deleted Articles" lists it, UnDelete brings it
// back, and the normal view lists it again.
TEST_F(ArticlesWindow, DeletedArticlesAreListedAndUnDeleteRestoresThem)
{
    auto form = makeForm();
    TBlogTreeNode *daily = node(*form, QStringLiteral("News/Daily"));
    form->TreeNodeSelected(daily->data.kind, daily, QString(), nullptr);
    // Of Daily's four articles two are listed: d-old is outside the article range and d-deleted
    // carries mark 3.
    EXPECT_EQ(listedGuids(*form), QStringList({"d-read", "d-today"}));
    EXPECT_FALSE(form->UnDelete1->isEnabled());

    TArticleRow *today = nullptr;
    for (TArticleRow *row : form->frmItems1->GetItemTree()->ArticleRows())
        if (row->item.url.endsWith(QLatin1String("d-today")))
            today = row;
    ASSERT_TRUE(today);
    // Delete1Click works on the selected row. The pointer must not be used after it, since the
    // article leaves the list.
    form->frmItems1->SelectRow(today);
    form->Delete1Click();
    EXPECT_EQ(markOf("d-today"), 3);
    EXPECT_EQ(listedGuids(*form), QStringList({"d-read"}));

    form->aShowDeleted->trigger();
    ASSERT_TRUE(form->DeletedView());
    EXPECT_TRUE(form->UnDelete1->isEnabled());
    // This view lists the deleted articles alone: the one deleted in the fixture and the one
    // deleted just now.
    EXPECT_EQ(listedGuids(*form), QStringList({"d-deleted", "d-today"}));

    for (TArticleRow *row : form->frmItems1->GetItemTree()->ArticleRows())
        if (row->item.url.endsWith(QLatin1String("d-deleted")))
            form->frmItems1->SelectRow(row);
    form->UnDelete1Click();
    // UnDelete leaves the article read (0), whatever it was before the deletion, and takes the
    // selected one alone: d-today keeps its 3.
    EXPECT_EQ(markOf("d-deleted"), 0);
    EXPECT_EQ(markOf("d-today"), 3);
    EXPECT_EQ(listedGuids(*form), QStringList({"d-today"}));

    form->aShowDeleted->trigger();
    EXPECT_FALSE(form->DeletedView());
    EXPECT_FALSE(form->UnDelete1->isEnabled());
    // The restored article is back in the normal list, while d-today stays out because it is still
    // deleted.
    EXPECT_EQ(listedGuids(*form), QStringList({"d-deleted", "d-read"}));
}

} // namespace
