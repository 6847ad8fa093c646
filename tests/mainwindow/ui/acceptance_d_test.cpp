// The main form as the program builds it (nothing assigned by the test, questions answered only
// through the prompter): the seams it leaves empty, its panes and panels kept across a restart,
// the window on the screen, the skin's colours and the grid font on the lists, a reload of the
// database, Enter in the tree, articles marked read after showing, and a start without warnings.
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/Skins.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/web/FakeWebView.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QMenu>
#include <QAction>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// Every message Qt prints while an object lives.
class MessageCatcher {
public:
    MessageCatcher() { s_messages.clear(), s_previous = qInstallMessageHandler(&MessageCatcher::handle); }
    ~MessageCatcher() { qInstallMessageHandler(s_previous); }
    QStringList Messages() const
    {
        const std::lock_guard<std::mutex> lock(s_lock);
        return s_messages;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            const std::lock_guard<std::mutex> lock(s_lock);
            s_messages << text;
        }
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline std::mutex s_lock;
    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

class FormD : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.documents() + QStringLiteral("quillbox.db"));
        {
            TqxSQLite store(m_path);
            for (const char *guid : {"d-one", "d-two", "d-three"}) {
                TqxRSSItem item;
                item.guid = QString::fromLatin1(guid);
                item.title = QStringLiteral("Title of ") + item.guid;
                item.description = QStringLiteral("Words of ") + item.guid;
                item.url = QStringLiteral("http://news.example/") + item.guid;
                item.sourceID = sourceId(store, QStringLiteral("Daily"));
                item.crawlID = -1;
                ASSERT_TRUE(store.SaveItem(&item, false));
            }
        }
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetNewFeedsIntervall(0);
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
    }
    static int32_t sourceId(TqxSQLite &store, const QString &title)
    {
        store.LoadSources();
        for (TqxBaseSource *source = store.sources.First(); source; source = store.sources.Next())
            if (source->title == title)
                return source->ID;
        return 0;
    }
    std::unique_ptr<TqxPreferences> settings() const
    {
        auto prefs = std::make_unique<TqxPreferences>(m_home.dataFolder());
        prefs->Load();
        return prefs;
    }
    template <class Change>
    void changeSettings(Change change)
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        change(prefs);
        prefs.Save();
    }
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        QApplication::processEvents();
        return form;
    }
    static QSplitter *splitterOf(QWidget *pane) { return qobject_cast<QSplitter *>(pane->parentWidget()); }
    static void setPane(QWidget *pane, int size)
    {
        QSplitter *splitter = splitterOf(pane);
        QList<int> sizes = splitter->sizes();
        const int index = splitter->indexOf(pane);
        const int other = index == 0 ? 1 : 0;
        sizes[other] += sizes[index] - size;
        sizes[index] = size;
        splitter->setSizes(sizes);
    }
    static TBlogTreeNode *node(TForm1 &form, const QString &path)
    {
        return mwtest::Find(*form.frmBlogTree1, nkSubscriptions, path);
    }
    // The tree's focus on a node, as the arrow keys leave it.
    static void focusNode(TForm1 &form, TBlogTreeNode *target)
    {
        QTreeView *view = form.frmBlogTree1->vrtlBlogs;
        view->setFocus();
        view->setCurrentIndex(form.frmBlogTree1->Model()->IndexOf(target));
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// ---- the seam rule ----

TEST_F(FormD, SeamsLeftEmptyAreOnlyThoseOfWindowsNotBuiltYet)
{
    std::unique_ptr<TForm1> form = makeForm();
    const QStringList expected = {
        // Empty by design: the window runs modally on its own; only tests answer through these.
        QStringLiteral("Form1.OnShowTodaysWords"),
        QStringLiteral("Form1.OnShowTraining"),
        QStringLiteral("Form1.OnShowReadSpeed"),
        QStringLiteral("Form1.OnShowAddWords"),
        QStringLiteral("Form1.OnShowFlags"),
        QStringLiteral("Form1.OnShowPreferences"),
        QStringLiteral("Form1.OnShowBlogs"),
        QStringLiteral("Form1.OnShowComments"),
        QStringLiteral("Form1.ChooseFile"),
        QStringLiteral("Form1.OpenWithDesktop"),
        QStringLiteral("Form1.OnPrintDialog"),
        QStringLiteral("Form1.OnPageSetupDialog"),
        QStringLiteral("Form1.OnPrintPreview"),
        // Empty by design: the tab strip shows a new tab itself; there is no "new tab" sheet to
        // keep last.
        QStringLiteral("brwsrMessage.OnTabAdded"),

        // Empty by design: the calendars share the form's filter, and "range changed" (wired)
        // already reloads the list after a drag or the filter dialog; the article list shows the
        // clicked article itself (ShowArticle), the click event is for other hosts.
        QStringLiteral("frmCalendar.OnRangeStart"),
        QStringLiteral("frmCalendar.OnRangeEnd"),
        QStringLiteral("frmCalendar.OnStartSelect"),
        QStringLiteral("frmCalendar.OnFilterChosen"),
        QStringLiteral("frmItems1.OnArticleClick"),

        // Empty by design: the form has nothing to do when a navigation starts; pages left are
        // reported through the page-read event, which is wired.
        QStringLiteral("mainBrowser.OnNavigating"),
    };
    EXPECT_EQ(sorted(form->EmptySeams()), sorted(expected)) << form->EmptySeams().join(u'\n').toStdString();

    // The windows the form keeps once made bring no empty seam of their own.
    form->ShowProgressWindow();
    form->aShowNavigation->trigger();
    EXPECT_EQ(sorted(form->EmptySeams()), sorted(expected));
}

// ---- layout and panels across a restart ----

TEST_F(FormD, TrayMenuHoldsTheUpdateAndCommentCommandsInItsOrder)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_NE(form->pmnTray, nullptr);
    QStringList entries;
    for (QAction *action : form->pmnTray->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text().remove(u'&'));
    EXPECT_EQ(entries, (QStringList{"Show", "Hide", "-", "Update All", "Check Comments", "-", "About", "-", "Exit"}));
    EXPECT_EQ(form->pmnTray->defaultAction()->text(), "Show");
}

TEST_F(FormD, PanesAndPanelsAreKeptAcrossARestart)
{
    {
        std::unique_ptr<TForm1> form = makeForm();
        ASSERT_FALSE(form->pnlQuickSearch->isVisible()) << "\"showquicksearch\" is off at first";
        ASSERT_TRUE(form->pnlCalendar->isVisible()) << "\"showCalendar\" is on at first";
        form->aShowSearch->trigger();
        form->aShowCalendar->trigger();
        EXPECT_TRUE(form->pnlQuickSearch->isVisible());
        EXPECT_FALSE(form->pnlCalendar->isVisible());
        // The user drags the splitters.
        setPane(splitterOf(form->frmBlogTree1), 260);
        setPane(form->pgGrabHiLight, 140);
        setPane(form->pnlGridContainer, 230);
        QApplication::processEvents();
        ASSERT_EQ(form->pgGrabHiLight->height(), 140);
        ASSERT_EQ(form->pnlGridContainer->height(), 230);
    } // "Exit": the destruction keeps them
    const std::unique_ptr<TqxPreferences> kept = settings();
    EXPECT_TRUE(kept->GetShowQuickSearch());
    EXPECT_FALSE(kept->GetShowCalendar());
    EXPECT_EQ(kept->GetTreeWidth(), 260);
    EXPECT_EQ(kept->GetGrabWindowHeight(), 140);
    EXPECT_EQ(kept->GetItemsHeight(), 230);
    EXPECT_EQ(kept->GetCalendarHeight(), 162) << "a hidden panel keeps its size";

    std::unique_ptr<TForm1> form = makeForm();
    EXPECT_TRUE(form->pnlQuickSearch->isVisible());
    EXPECT_TRUE(form->aShowSearch->isChecked());
    EXPECT_FALSE(form->pnlCalendar->isVisible());
    EXPECT_FALSE(form->aShowCalendar->isChecked());
    EXPECT_EQ(form->frmBlogTree1->width(), 260);
    EXPECT_EQ(form->pgGrabHiLight->height(), 140);
    EXPECT_EQ(form->pnlGridContainer->height(), 230);

    // The calendar shown again takes its stored height, now and at the next start.
    form->aShowCalendar->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->pnlCalendar->height(), 162);
    form.reset();
    form = makeForm();
    EXPECT_TRUE(form->pnlCalendar->isVisible());
    EXPECT_EQ(form->pnlCalendar->height(), 162);
}

// ---- the window on the screen ----

TEST_F(FormD, WindowOpensInsideTheWorkAreaWithItsTitleBarOnTheScreen)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    {
        std::unique_ptr<TForm1> form = makeForm();
        // The first start fills the work area, frame and all.
        EXPECT_TRUE(work.contains(form->frameGeometry())) << form->frameGeometry().x() << ","
                                                          << form->frameGeometry().y();
        EXPECT_EQ(form->frameGeometry().top(), work.top());
        EXPECT_GE(form->frameGeometry().width(), work.width() * 9 / 10);
    }
    // Bounds of a screen that is gone: the window comes back onto this one.
    changeSettings([](TqxPreferences &prefs) {
        prefs.SetQuillboxLeft(5000);
        prefs.SetQuillboxTop(-400);
        prefs.SetQuillboxWidth(640);
        prefs.SetQuillboxHeight(480);
    });
    std::unique_ptr<TForm1> form = makeForm();
    EXPECT_TRUE(work.contains(form->frameGeometry()));
    EXPECT_EQ(form->frameGeometry().size(), QSize(640, 480));
}

// ---- skin colours and the grid font ----

TEST_F(FormD, SkinColoursReachTheListsTheCalendarAndTheTabs)
{
    std::unique_ptr<TForm1> form = makeForm();
    const plat::SkinColours &skin = form->SkinColours();
    ASSERT_TRUE(skin.loaded) << "the \"black\" skin is installed";
    const QColor window = plat::RgbColour(skin.Colour(10));
    const QColor selection = plat::RgbColour(skin.Colour(4));

    QTreeView *list = form->frmItems1->vrtlBlogItems;
    EXPECT_EQ(list->palette().color(QPalette::Base), window);
    EXPECT_EQ(list->palette().color(QPalette::Active, QPalette::Highlight), selection);
    EXPECT_EQ(form->grabInfo->info->palette().color(QPalette::Base), window);

    // Every calendar cell is in the skin's day colours or its range colours.
    TfrmCalendar *calendar = form->frmCalendar;
    EXPECT_EQ(calendar->palette().color(QPalette::Window), plat::RgbColour(skin.Colour(2)));
    int plainDays = 0;
    for (int row = 1; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            const auto colours = calendar->calendar->CellColors(row, column);
            const bool plain = colours.background == plat::RgbColour(skin.Colour(2)) &&
                               colours.font == plat::RgbColour(skin.Colour(3));
            const bool ranged = colours.background == plat::RgbColour(skin.Colour(4)) &&
                                colours.font == plat::RgbColour(skin.Colour(5));
            EXPECT_TRUE(plain || ranged) << row << "," << column;
            plainDays += plain;
        }
    EXPECT_GT(plainDays, 20);

    // The browser's tab strip: drawn in the face colour beside the tabs.
    QTabBar *tabs = form->mainBrowser->brwsrMessage->BrowserTabs->tabBar();
    const QImage strip = tabs->grab().toImage();
    const QRect first = tabs->tabRect(0);
    EXPECT_EQ(QColor(strip.pixel(first.center().x(), first.bottom() - 2)).name(),
              plat::RgbColour(skin.Colour(1)).lighter(150).name())
        << "the active tab";
}

TEST_F(FormD, GridFontSizeAndRowHeightReachTheArticleList)
{
    changeSettings([](TqxPreferences &prefs) {
        prefs.SetGridFontSize(12);
        prefs.SetGridLineHeight(50);
    });
    std::unique_ptr<TForm1> form = makeForm();
    // Opening "Daily" lists its three articles.
    focusNode(*form, node(*form, QStringLiteral("News/Daily")));
    QTest::keyClick(form->frmBlogTree1->vrtlBlogs, Qt::Key_Return);
    TArticleListModel *model = form->frmItems1->GetItemTree();
    ASSERT_EQ(model->ArticleRows().size(), 3u);
    const QModelIndex first = model->index(0, 0);
    const QFont shown = first.data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(shown.pointSize(), 12);
    const int pixels = QFontInfo(shown).pixelSize();
    EXPECT_EQ(form->frmItems1->vrtlBlogItems->visualRect(first).height(), plat::RowHeight(pixels, 0.5));

    // The preferences' OK applies a new size to the running list.
    form->Preferences()->SetGridFontSize(8);
    form->Preferences()->Save();
    form->ApplyPreferences();
    QApplication::processEvents();
    const QFont smaller = model->index(0, 0).data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(smaller.pointSize(), 8);
    EXPECT_EQ(form->frmItems1->vrtlBlogItems->visualRect(model->index(0, 0)).height(),
              plat::RowHeight(QFontInfo(smaller).pixelSize(), 0.5));
}

// ---- the tree: Enter, the article page's tab, marking read ----

TEST_F(FormD, EnterOnATreeNodeOpensItAsADoubleClickDoes)
{
    std::unique_ptr<TForm1> form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    // A web page opens in the first tab.
    focusNode(*form, node(*form, QStringLiteral("Sport/Scores")));
    QTest::keyClick(form->frmBlogTree1->vrtlBlogs, Qt::Key_Return);
    auto *view = dynamic_cast<plat::FakeWebView *>(frame->BrowserAt(0));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->url(), "http://sport.example/scores.html");

    // A feed lists its articles, and its page in the first tab carries no address of ours.
    focusNode(*form, node(*form, QStringLiteral("News/Daily")));
    QTest::keyClick(form->frmBlogTree1->vrtlBlogs, Qt::Key_Enter);
    EXPECT_EQ(form->frmItems1->GetItemTree()->ArticleRows().size(), 3u);
    QApplication::processEvents();
    EXPECT_FALSE(frame->BrowserTabs->tabText(0).contains(QStringLiteral("quillbox:")))
        << frame->BrowserTabs->tabText(0).toStdString();
}

TEST_F(FormD, StartsWithoutWarningsAndMarksAShownArticleReadAfterItsDelay)
{
    changeSettings([](TqxPreferences &prefs) { prefs.SetMarkItemReadAfter(0); }); // 100 ms
    MessageCatcher messages;
    std::unique_ptr<TForm1> form = makeForm();
    for (const QString &message : messages.Messages())
        EXPECT_FALSE(message.contains(QStringLiteral("invalid nullptr parameter"))) << message.toStdString();

    TBlogTreeNode *daily = node(*form, QStringLiteral("News/Daily"));
    focusNode(*form, daily);
    QTest::keyClick(form->frmBlogTree1->vrtlBlogs, Qt::Key_Return);
    TArticleListModel *model = form->frmItems1->GetItemTree();
    ASSERT_EQ(model->ArticleRows().size(), 3u);
    const int unreadBefore = daily->data.count;
    TArticleRow *row = model->ArticleRows().front();
    ASSERT_EQ(row->item.markItem, 1);
    QTreeView *list = form->frmItems1->vrtlBlogItems;
    const QRect cell = list->visualRect(model->IndexOf(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(qbtest::PumpUntil([&] { return row->item.markItem == 0; }, 3000)) << "marked read after 100 ms";
    EXPECT_EQ(daily->data.count, unreadBefore - 1);
}

// ---- reloading the database ----

TEST_F(FormD, ReloadReadsTheFileAgainUnlessAnUpdateRuns)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_EQ(node(*form, QStringLiteral("News/Late")), nullptr);
    QTreeView *tree = form->frmBlogTree1->vrtlBlogs;
    tree->expand(form->frmBlogTree1->Model()->IndexOf(node(*form, QStringLiteral("News"))));
    {
        // Another program (the set-up wizard) adds a subscription to the file.
        TqxSQLite other(m_path);
        TqxBlogSource feed;
        feed.title = QStringLiteral("Late");
        feed.url = QStringLiteral("http://late.example/rss");
        other.LoadCategories();
        feed.categoryID = 1; // News
        int32_t id = 0;
        other.SaveSource(&feed, id);
    }
    // While an update runs the reload waits, and says so.
    form->FUpdateRunning = true;
    form->LoadDatabase(false);
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "Download in progress, please wait.");
    EXPECT_EQ(node(*form, QStringLiteral("News/Late")), nullptr);
    form->FUpdateRunning = false;

    form->LoadDatabase(false);
    EXPECT_NE(node(*form, QStringLiteral("News/Late")), nullptr);
    EXPECT_TRUE(tree->isExpanded(
        form->frmBlogTree1->Model()->IndexOf(node(*form, QStringLiteral("News")))))
        << "the open folders stay open";
}

} // namespace
