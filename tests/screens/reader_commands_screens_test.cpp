// Pictures of the main window's quick search with its results, and of the subscription tree's
// History branch filled from the browsing history of an earlier run.
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "platform/rtl/DateTime.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/formRssItems.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Prepares a reader's home folder with skins, styles, preferences and a database of known
// articles, then pictures the main window's quick search and its History branch. Folders are
// copied recursively, and SetUp stores five articles under feeds found by title. Each test builds
// its window with makeForm, which waits for the database and fixes the calendar day. Whatever the
// window reads at start has to be on disk before that call, the history file included.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // Leaving out the dot entries matters: with them the recursion would go into the same folder
    // again and never end.
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyFolder(entry.filePath(), to + u'/' + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + u'/' + entry.fileName());
    }
}

class ReaderCommandScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        copyFolder(QStringLiteral(QB_DIST_DIR "/desktop client/skins"), m_home.dataFolder() + "skins");
        copyFolder(QStringLiteral(QB_DIST_DIR "/desktop client/styles"), m_home.dataFolder() + "styles");
        m_path = mwtest::MakeFixtureStore(m_home.documents() + QStringLiteral("quillbox.db"));
        {
            // The inner block closes this connection before a window opens the same database.
            TqxSQLite store(m_path);
            store.LoadSources();
            // The feeds are known here by title only, so ids 1 to 49 are tried in turn. An unknown
            // title gives 0.
            const auto sourceOf = [&store](const QString &title) {
                for (int32_t id = 1; id < 50; ++id)
                    if (TqxBaseSource *source = store.sources.FindById(id); source && source->title == title)
                        return id;
                return int32_t(0);
            };
            const struct {
                const char *feed, *title, *description, *published;
            } articles[] = {
                {"Daily", "Cheap flights to Rome", "Fares fall for the spring.", "2026-12-15T09:30:00"},
                {"Daily", "Cheap hotels by the sea", "Rooms for less.", "2026-12-15T10:10:00"},
                {"Gadgets", "Flights delayed by snow", "Airports closed in the north.", "2026-12-16T07:45:00"},
                {"Gadgets", "A quieter keyboard", "Typing without the clatter.", "2026-12-16T08:00:00"},
                {"Loose", "Cup final moved to Sunday", "The flights of the away fans were changed.",
                 "2026-12-16T12:00:00"},
            };
            int n = 0;
            for (const auto &a : articles) {
                TqxRSSItem item;
                // The counter goes up here and is used again for the address, so the first article
                // is screen-1 and ends in /article/1. Each guid has to be different for the five
                // to be stored as separate articles.
                item.guid = QStringLiteral("screen-%1").arg(++n);
                item.title = QString::fromLatin1(a.title);
                item.description = QString::fromLatin1(a.description);
                item.published = QString::fromLatin1(a.published);
                item.url = QStringLiteral("http://127.0.0.1/article/%1").arg(n);
                item.sourceID = sourceOf(QString::fromLatin1(a.feed));
                item.crawlID = -1;
                // A failed save ends SetUp, and the test framework then skips the test body, so no
                // picture is taken of a half-filled list.
                ASSERT_TRUE(store.SaveItem(&item, true));
            }
        }
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetNewFeedsIntervall(0);
        prefs.SetItemFilterEnabled(false); // every article, whatever the day the picture is taken
        prefs.SetViewHistoryByDate(false);
        prefs.SetHomePage(QString()); // none opened at start: the history holds only the visits below
        // Points the window at the database filled above, since makeForm passes it no path.
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
    }

    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr; }, 10000));
        // The first wait is a checked condition, but this one is not: after three seconds without
        // a counted load the test goes on, and its own checks decide.
        qbtest::PumpUntil([&] { return form->FDatabaseLoads > 0; }, 3000);
        form->frmCalendar->calendar->today = QDate(2026, 12, 17);
        form->frmCalendar->calendar->SetCalendarDate(QDate(2026, 12, 17));
        form->AdvPanelAlert->hide();
        return form;
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
};

TEST_F(ReaderCommandScreens, QuickSearchWithResults)
{
    auto form = makeForm();
    form->aShowSearch->trigger();
    form->edtSearch->setText(QStringLiteral("flights"));
    // Sends the signal of the Enter key directly, so the search box needs no keyboard focus.
    emit form->edtSearch->returnPressed();
    // Two articles have the word in their title and the one about the cup final only in its
    // description. "Flights delayed by snow" counts as well, so the search covers both fields and
    // ignores case.
    ASSERT_EQ(form->frmItems1->GetItemTree()->ArticleRows().size(), 3u);
    EXPECT_EQ(form->btnSearch->text(), "Clear");
    EXPECT_FALSE(qbtest::SaveScreen(form.get(), QStringLiteral("Form1-quicksearch"), QSize(1000, 660)).isEmpty());
}

TEST_F(ReaderCommandScreens, HistoryBranchFilled)
{
    // The browsing history of an earlier run: two days, one page visited three times.
    const auto at = [](int day, int hour) {
        // A date is a number of days, so hours are added as a fraction: 9 o'clock is 0.375 and 18
        // o'clock is 0.75. Six decimals keep the time to within a tenth of a second.
        return QString::number(plat::EncodeDate(2026, 12, day) + hour / 24.0, 'f', 6);
    };
    QFile history(m_home.dataFolder() + "history.txt");
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    // The last visits fall on the 15th and the 16th only, while the first visits cover three days.
    // The two branches expected below therefore come from grouping by last visit.
    const struct {
        const char *url, *title;
        int firstDay, lastDay, count;
    } visits[] = {
        {"http://127.0.0.1/recipes", "Winter recipes", 14, 15, 3},
        {"http://127.0.0.1/trains", "Train times", 15, 15, 1},
        {"http://127.0.0.1/weather", "Weather for the week", 16, 16, 1},
        {"http://127.0.0.1/news", "Morning news", 16, 16, 2},
    };
    // Each line holds the quoted address and title, the first visit at 9:00, the last at 18:00 and
    // the number of visits, and ends with a carriage return and line feed.
    for (const auto &v : visits)
        history.write(QStringLiteral("\"%1\",\"%2\", %3,%4,%5\r\n")
                          .arg(QLatin1String(v.url), QLatin1String(v.title), at(v.firstDay, 9), at(v.lastDay, 18))
                          .arg(v.count)
                          .toUtf8());
    // Closing writes out what is still buffered, so the window built next finds the whole file.
    history.close();

    auto form = makeForm();
    // The tree takes the whole left pane for the picture.
    form->ShowToolsPanel(false);
    form->aShowCalendar->setChecked(false);
    TfrmBlogTree *tree = form->frmBlogTree1;
    TBlogTreeNode *branch = tree->TopNode(nkHistory);
    // Checked before the branch is opened, so a history that was not read stops the test here with
    // a clear message.
    ASSERT_EQ(branch->children.size(), 2u) << "two days";
    tree->SetExpanded(branch, true);
    for (const auto &day : branch->children)
        tree->SetExpanded(day.get(), true);
    // Scrolling comes after the branch and its days are expanded, because the rows that opens give
    // the view room to bring the branch to the top.
    tree->GetTree()->scrollTo(tree->Model()->IndexOf(branch), QAbstractItemView::PositionAtTop);
    EXPECT_FALSE(qbtest::SaveScreen(form.get(), QStringLiteral("Form1-history"), QSize(1000, 660)).isEmpty());
}

} // namespace
