// The reading side of the main window as the program builds it, nothing injected: reading time
// learnt when an article is left, a read list deleted from the tree and from its file, the list
// reloaded with new-article colours after updates from a server on 127.0.0.1, the navigation
// window's buttons, the tool bar's commands, the date filter and "Load all Articles", the update
// question with its show-again tick. Questions are answered only through the prompter; commands
// run through their actions and widgets.
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "feeds/LoadDictionary.h"
#include "feeds/qxTextAnalyser.h"
#include "mainwindow/AlertClient.h"
#include "mainwindow/BlogTreeRules.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formRSSNavigation.h"
#include "platform/rtl/DateTime.h"
#include "platform/web/FakeWebView.h"
#include "platform/web/WebView.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/clsTodaysReadingPreferences.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"
#include "tests/feeds/FeedsTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <atomic>

namespace {

class ReadingOnTheForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.documents() + QStringLiteral("quillbox.db"));
        // A small word-class dictionary: a few words of a closed class and a few nouns.
        QDir().mkpath(m_home.dataFolder() + QStringLiteral("dictionary"));
        QFile dictionary(m_home.dataFolder() + QStringLiteral("dictionary/dictionary.dat"));
        ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
        int id = 1;
        for (const char *word : {"a", "in", "of", "or", "the", "with", "as"})
            dictionary.write(TLoadDictionary::Record(QString::fromLatin1(word), 2, id++));
        for (const char *word : {"article", "feed", "harbour", "lines", "sentence", "text", "words"})
            dictionary.write(TLoadDictionary::Record(QString::fromLatin1(word), 0, id++));
        dictionary.close();
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(true);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetLastAccessedFile(m_path);
        prefs.SetSaveItemsAsPublishDate(false);
        prefs.Save();
    }
    // The window as the program opens it. The first load offers an update; unless the test
    // answers that itself, the user says No (and keeps the question).
    std::unique_ptr<TForm1> makeForm(bool answerStart = true)
    {
        if (answerStart)
            m_prompter->Queue(plat::mrNo, true);
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        EXPECT_TRUE(qbtest::PumpUntil([&] { return !m_prompter->asked.empty(); }, 5000));
        if (answerStart)
            m_prompter->asked.clear();
        form->SetAlertClient(std::make_unique<TAlertClient>(QStringLiteral("/bin/true"), 9));
        // The day's words window is the update's own question window: cancelled here.
        form->OnShowTodaysWords = [](TfrmTodaysReadingPreferences &) { return int(QDialog::Rejected); };
        return form;
    }
    // Articles of the fixture's "Daily" feed (source 1), added today unless days ago are given.
    void addArticles(const QStringList &titles, int daysAgo = 0)
    {
        TqxSQLite store(m_path);
        int n = m_articles;
        for (const QString &title : titles) {
            TqxRSSItem item;
            item.guid = QStringLiteral("daily-%1").arg(n);
            item.title = title;
            item.description = QStringLiteral("%1. The first lines of the article, as the feed gave them, "
                                              "with a few more words to read.")
                                   .arg(title);
            item.url = QStringLiteral("http://news.example/%1").arg(n++);
            item.sourceID = 1;
            item.crawlID = -1;
            item.words = 20;
            if (daysAgo > 0)
                item.published = QDateTime::currentDateTime().addDays(-daysAgo).toString(Qt::RFC2822Date);
            store.SaveItem(&item, daysAgo > 0);
        }
        m_articles = n;
    }
    TBlogTreeNode *node(TForm1 &form, const QString &path)
    {
        return mwtest::Find(*form.frmBlogTree1, nkSubscriptions, path);
    }
    // The user double-clicks a node of the tree.
    void open(TForm1 &form, TBlogTreeNode *n)
    {
        for (TBlogTreeNode *up = n->parent; up; up = up->parent)
            form.frmBlogTree1->SetExpanded(up, true);
        QTreeView *view = form.frmBlogTree1->GetTree();
        const QModelIndex index = form.frmBlogTree1->Model()->IndexOf(n);
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The user clicks an article row.
    void clickRow(TForm1 &form, int row)
    {
        QTreeView *view = form.frmItems1->vrtlBlogItems;
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    static QStringList rowTitles(TForm1 &form)
    {
        QStringList titles;
        for (TArticleRow *row : form.frmItems1->GetItemTree()->ArticleRows())
            titles << row->item.title;
        return titles;
    }
    static QString currentTitle(TForm1 &form)
    {
        const TArticleRow *row = form.frmItems1->GetCurrentNode();
        return row ? row->item.title : QString();
    }

    // The fixture's feeds point nowhere: only "Daily", read from this address, is updated.
    void readOnly(const QString &address)
    {
        TqxSQLite store(m_path);
        store.LoadSources();
        std::vector<int32_t> others;
        for (int i = 0; i < store.sources.Count(); ++i)
            others.push_back(store.sources.sources.ObjectAs<TqxBaseSource>(i)->ID);
        for (int32_t id : others)
            if (id != 1)
                store.DeleteSource(id);
        auto *daily = dynamic_cast<TqxBlogSource *>(store.sources.FindById(1));
        ASSERT_NE(daily, nullptr);
        daily->url = address;
        int32_t id = 1;
        store.SaveSource(daily, id);
    }

    int m_articles = 0;
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
};

TEST_F(ReadingOnTheForm, ReadingTimeIsRecordedWhenAnArticleIsShownAndLeft)
{
    addArticles({QStringLiteral("Harbour walls mended"), QStringLiteral("Ferry times change")});
    auto form = makeForm();
    open(*form, node(*form, QStringLiteral("News/Daily")));
    ASSERT_EQ(form->frmItems1->GetItemTree()->TopCount(), 2);
    clickRow(*form, 0);
    const QString read = currentTitle(*form);
    ASSERT_FALSE(read.isEmpty());
    // The browser's reading clock ticks while the user reads (its second made short here).
    form->mainBrowser->tmrReadTime->setInterval(5);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->mainBrowser->ArticleContext() >= 4; }, 5000));
    form->mainBrowser->tmrReadTime->setInterval(1000);
    clickRow(*form, 1);
    ASSERT_NE(currentTitle(*form), read);

    // The reading is learnt in the background and stored with the article.
    const auto readTime = [&] {
        return feedstest::queryInt(m_path, QStringLiteral("SELECT readtime FROM tblItem WHERE title = '%1'")
                                               .arg(read).toUtf8().constData());
    };
    ASSERT_TRUE(qbtest::PumpUntil([&] { return readTime() > 0; }, 10000));
    EXPECT_GE(readTime(), 4);
    EXPECT_EQ(feedstest::queryInt(m_path, "SELECT count(*) FROM tblItem WHERE readtime > 0"), 1)
        << "only the article left was read";
    // ... and the list shows it on the article's row.
    bool shown = false;
    for (TArticleRow *row : form->frmItems1->GetItemTree()->ArticleRows())
        if (row->item.title == read)
            shown = row->item.readtime >= 4;
    EXPECT_TRUE(shown);
}

TEST_F(ReadingOnTheForm, ADeletedReadListLeavesTheTreeAndTheFile)
{
    {
        TqxSmartFeeds lists;
        lists.Load();
        TqxSmartFeed *kept = lists.Add();
        kept->uid = QStringLiteral("20261217101010");
        kept->name = QStringLiteral("Boats");
        kept->orwords.Add(QStringLiteral("boat"));
        TqxSmartFeed *gone = lists.Add();
        gone->uid = QStringLiteral("20261217101011");
        gone->name = QStringLiteral("Harbour news");
        gone->orwords.Add(QStringLiteral("harbour"));
        lists.Save();
    }
    auto form = makeForm();
    TBlogTreeNode *readLists = form->frmBlogTree1->TopNode(nkReadlist);
    ASSERT_NE(readLists, nullptr);
    TBlogTreeNode *target = nullptr;
    for (const auto &child : readLists->children)
        if (child->Caption().startsWith(QStringLiteral("Harbour news")))
            target = child.get();
    ASSERT_NE(target, nullptr);
    QTreeView *view = form->frmBlogTree1->GetTree();
    view->setCurrentIndex(form->frmBlogTree1->Model()->IndexOf(target));
    form->pmnBlogPopup();
    QAction *remove = form->BlogMenuAction(miDelete);
    ASSERT_TRUE(remove->isEnabled());
    m_prompter->Queue(plat::mrYes);
    remove->trigger();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.contains(QStringLiteral("Harbour news")));

    QStringList inTree;
    for (const auto &child : readLists->children)
        inTree << child->Caption();
    EXPECT_EQ(inTree.filter(QStringLiteral("Harbour news")), QStringList());
    TqxSmartFeeds stored;
    stored.Load();
    QStringList names;
    for (int i = 0; i < stored.Count(); ++i)
        names << stored.GetFeed(i)->name;
    EXPECT_FALSE(names.contains(QStringLiteral("Harbour news"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Boats")));
}

// Deleting from the tree what the list shows: the subscription's rows are struck out.
TEST_F(ReadingOnTheForm, ADeletedSubscriptionsRowsAreStruckOut)
{
    addArticles({QStringLiteral("Harbour walls mended"), QStringLiteral("Ferry times change")});
    auto form = makeForm();
    TArticleListModel *list = form->frmItems1->GetItemTree();
    const auto deleteNode = [&](TBlogTreeNode *n) {
        form->frmBlogTree1->GetTree()->setCurrentIndex(form->frmBlogTree1->Model()->IndexOf(n));
        form->pmnBlogPopup();
        m_prompter->Queue(plat::mrYes);
        form->BlogMenuAction(miDelete)->trigger();
    };

    open(*form, node(*form, QStringLiteral("News/Daily")));
    ASSERT_EQ(list->TopCount(), 2);
    deleteNode(node(*form, QStringLiteral("News/Daily")));
    ASSERT_EQ(node(*form, QStringLiteral("News/Daily")), nullptr);
    for (TArticleRow *row : list->ArticleRows()) {
        EXPECT_TRUE(list->data(list->IndexOf(row), Qt::FontRole).value<QFont>().strikeOut()) << row->item.title.toStdString();
        EXPECT_FALSE(row->hidden);
    }
}

// Two updates by the user from a feed on 127.0.0.1: the first brings three articles, the second
// two more; after each the list of the feed on show is loaded again, and the second's articles
// are drawn in the new-article colour. The tool bar's animation runs while the update does.
TEST_F(ReadingOnTheForm, TheListIsReloadedWithNewArticleColoursAfterAnUpdate)
{
    qbtest::HttpTestServer server;
    std::atomic<int> version{1};
    server.on(QStringLiteral("/harbour.xml"), [&version](const qbtest::HttpRequest &request) {
        const int v = version.load();
        const QByteArray lastModified = qbtest::HttpTestServer::httpDate(1104573600 + v * 60);
        qbtest::HttpResponse response =
            request.header(QStringLiteral("If-Modified-Since")) == QString::fromLatin1(lastModified)
                ? qbtest::HttpResponse::withStatus(304)
                : qbtest::HttpResponse::ok(feedstest::rssFeed(QStringLiteral("Harbour"), QStringLiteral("h"),
                                                              v == 1 ? 3 : 5),
                                           "application/rss+xml");
        response.withHeader("Last-Modified", lastModified);
        return response;
    });
    server.start();
    readOnly(server.url(QStringLiteral("/harbour.xml")));
    auto form = makeForm();
    open(*form, node(*form, QStringLiteral("News/Daily")));
    EXPECT_EQ(form->frmItems1->GetItemTree()->TopCount(), 0);

    const auto update = [&] {
        m_prompter->Queue(plat::mrYes);
        form->aRSSDownload->trigger();
        EXPECT_FALSE(form->FUpdateIdle);
        EXPECT_TRUE(form->frmMainToolBar->findChild<QProgressBar *>(QStringLiteral("aniDownloadFeeds"))->isVisible());
        return qbtest::PumpUntil([&] { return form->FUpdateIdle; }, 30000);
    };
    ASSERT_TRUE(update());
    EXPECT_FALSE(form->frmMainToolBar->findChild<QProgressBar *>(QStringLiteral("aniDownloadFeeds"))->isVisible());
    ASSERT_EQ(m_prompter->asked.size(), 1u) << m_prompter->asked.back().text.toStdString();
    EXPECT_EQ(m_prompter->asked[0].text, QStringLiteral("Do you want to update your subscription list now?"));
    EXPECT_TRUE(m_prompter->asked[0].hasShowAgain) << "the user can stop the question";
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->frmItems1->GetItemTree()->TopCount() == 3; }, 5000))
        << rowTitles(*form).join(u',').toStdString();
    TArticleListModel *list = form->frmItems1->GetItemTree();
    const auto colouredTitles = [&] {
        QStringList titles;
        for (TArticleRow *row : list->ArticleRows())
            if (list->data(list->IndexOf(row), Qt::ForegroundRole).value<QColor>() == list->NewItemColor)
                titles << row->item.title;
        titles.sort();
        return titles;
    };
    EXPECT_EQ(colouredTitles(), QStringList()) << "the first update marks nothing new";

    // Stored dates keep whole seconds: the second update starts in a later second than the
    // first one's articles were stored in, as updates minutes apart do.
    QTest::qWait(1100);
    version = 2;
    ASSERT_TRUE(update());
    ASSERT_TRUE(qbtest::PumpUntil([&] { return list->TopCount() == 5; }, 5000));
    EXPECT_EQ(colouredTitles(), QStringList({QStringLiteral("Harbour article 4"), QStringLiteral("Harbour article 5")}));
}

// A timed update does not take the page the user reads: the notice bar asks, and Yes shows the
// list's first new article.
TEST_F(ReadingOnTheForm, AnAutomaticUpdateAsksOnTheNoticeBarBeforeShowingItsArticle)
{
    qbtest::HttpTestServer server;
    std::atomic<int> items{2};
    server.on(QStringLiteral("/harbour.xml"), [&items](const qbtest::HttpRequest &) {
        return qbtest::HttpResponse::ok(feedstest::rssFeed(QStringLiteral("Harbour"), QStringLiteral("h"), items.load()),
                                        "application/rss+xml");
    });
    server.start();
    readOnly(server.url(QStringLiteral("/harbour.xml")));
    auto form = makeForm();
    open(*form, node(*form, QStringLiteral("News/Daily")));
    auto *first = dynamic_cast<plat::FakeWebView *>(form->mainBrowser->brwsrMessage->GetMainBrowser());
    ASSERT_NE(first, nullptr);
    const auto firstTabShowsHarbour = [&] { return first->lastPageHtml.contains(QStringLiteral("Harbour article")); };

    // The update timer fires once (the next one an hour on).
    form->tmrDownloadNewFeeds->setInterval(1);
    form->tmrDownloadNewFeeds->start();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !form->FUpdateIdle; }, 5000));
    form->tmrDownloadNewFeeds->setInterval(3600 * 1000);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->FUpdateIdle; }, 30000));
    EXPECT_TRUE(m_prompter->asked.empty()) << "a timed update asks nothing in a dialog";
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->frmItems1->GetItemTree()->TopCount() == 2; }, 5000));
    ASSERT_TRUE(form->AdvPanelAlert->isVisible());
    EXPECT_EQ(form->lblAlertText->text(),
              QStringLiteral("The subscriptions have now been updated with new content, do you want to view it now?"));
    EXPECT_FALSE(firstTabShowsHarbour()) << "the page read stays until the user answers";

    auto *yes = form->AdvPanelAlert->findChild<QPushButton *>(QStringLiteral("btnNoticeYes"));
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_FALSE(form->AdvPanelAlert->isVisible());
    EXPECT_TRUE(firstTabShowsHarbour()) << first->lastPageHtml.left(300).toStdString();

    // No lets the waiting page go. Stored dates keep whole seconds: the next update's articles
    // come a second later, as updates minutes apart do.
    first->showPage(QStringLiteral("<p>Reading on</p>"));
    QTest::qWait(1100);
    items = 3;
    form->tmrDownloadNewFeeds->setInterval(1);
    form->tmrDownloadNewFeeds->start();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !form->FUpdateIdle; }, 5000));
    form->tmrDownloadNewFeeds->setInterval(3600 * 1000);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->FUpdateIdle && form->AdvPanelAlert->isVisible(); }, 30000));
    QTest::mouseClick(form->AdvPanelAlert->findChild<QPushButton *>(QStringLiteral("btnNoticeNo")), Qt::LeftButton);
    EXPECT_FALSE(form->AdvPanelAlert->isVisible());
    EXPECT_EQ(first->lastPageHtml, QStringLiteral("<p>Reading on</p>"));
}

TEST_F(ReadingOnTheForm, TheQuestionBeforeAnUpdateCanBeStopped)
{
    auto form = makeForm();
    // "No", and the tick taken off: no update, and the question is not asked again.
    m_prompter->Queue(plat::mrNo, false);
    form->aRSSDownload->trigger();
    EXPECT_TRUE(form->FUpdateIdle);
    EXPECT_FALSE(form->Preferences()->GetShowDownloadFeedsNowDialog());
    TqxPreferences saved(m_home.dataFolder());
    saved.Load();
    EXPECT_FALSE(saved.GetShowDownloadFeedsNowDialog()) << "kept for the next start";
    ASSERT_EQ(m_prompter->asked.size(), 1u);
}

TEST_F(ReadingOnTheForm, TheFirstLoadOffersAnUpdateWithTheShowAgainTick)
{
    m_prompter->Queue(plat::mrNo, false);
    auto form = makeForm(false);
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    const plat::PromptRequest &asked = m_prompter->asked[0];
    EXPECT_EQ(asked.title, QStringLiteral("Update Subscriptions"));
    EXPECT_EQ(asked.text, QStringLiteral("Do you want to update your subscriptions now?"));
    EXPECT_TRUE(asked.hasShowAgain);
    EXPECT_EQ(asked.defaultButton, plat::pbYes);
    EXPECT_EQ(asked.cancelButton, plat::pbNo);
    EXPECT_TRUE(form->FUpdateIdle);
    TqxPreferences saved(m_home.dataFolder());
    saved.Load();
    EXPECT_FALSE(saved.GetShowDownloadFeedsNowDialog());
}

TEST_F(ReadingOnTheForm, TheNavigationWindowsButtonsMoveThroughTheArticles)
{
    addArticles({QStringLiteral("Harbour walls mended"), QStringLiteral("Ferry times change"),
                 QStringLiteral("Lighthouse open again")});
    auto form = makeForm();
    open(*form, node(*form, QStringLiteral("News/Daily")));
    ASSERT_EQ(form->frmItems1->GetItemTree()->TopCount(), 3);
    form->FindCommand(QStringLiteral("aShowNavigation"))->trigger();
    auto *navigation = form->findChild<TfrmRSSNavigation *>();
    ASSERT_NE(navigation, nullptr);
    ASSERT_TRUE(navigation->isVisible());
    QList<QToolButton *> buttons;
    for (QAction *action : navigation->ToolBar1->actions())
        if (auto *button = qobject_cast<QToolButton *>(navigation->ToolBar1->widgetForAction(action));
            button && !action->isSeparator() && button != navigation->tlbtnShowStats)
            buttons << button;
    ASSERT_EQ(buttons.size(), 4) << "next, previous, next unread, previous unread";

    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        visited << currentTitle(*form);
    }
    EXPECT_EQ(visited, rowTitles(*form)) << "Next walks the list in order";
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(currentTitle(*form), rowTitles(*form)[1]) << "Previous steps back";
    EXPECT_TRUE(form->mainBrowser->CurrentPageText().contains(rowTitles(*form)[1].toHtmlEscaped()))
        << "the page shows the article the buttons reached";
    // Next unread skips the read articles: only the last one is unread.
    TArticleListModel *list = form->frmItems1->GetItemTree();
    form->frmItems1->SetNodesMark({list->Top(0), list->Top(1)}, 0);
    form->frmItems1->SetNodesMark({list->Top(2)}, 1);
    QTest::mouseClick(buttons[1], Qt::LeftButton); // previous: row 0
    ASSERT_EQ(currentTitle(*form), rowTitles(*form)[0]);
    QTest::mouseClick(buttons[2], Qt::LeftButton); // next unread
    EXPECT_EQ(currentTitle(*form), rowTitles(*form)[2]);
}

// "Refresh" of the Subscriptions menu loads the tree again and lists the Subscriptions root's
// articles; every node keeps the unread count of the whole store.
TEST_F(ReadingOnTheForm, RefreshListsTheSubscriptionsRootAndKeepsTheWholeStoreCounts)
{
    addArticles({QStringLiteral("Harbour walls mended")});
    addArticles({QStringLiteral("Old harbour news")}, 20);
    auto form = makeForm();
    open(*form, node(*form, QStringLiteral("News/Daily")));
    ASSERT_EQ(form->frmItems1->GetItemTree()->TopCount(), 1);
    QAction *refresh = nullptr;
    for (QAction *action : form->mnuSubscriptions->actions())
        if (action->text() == QStringLiteral("Refresh"))
            refresh = action;
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("Refresh tree"));
    refresh->trigger();
    EXPECT_EQ(rowTitles(*form), QStringList{QStringLiteral("Harbour walls mended")});
    EXPECT_TRUE(form->FTreeCountsValid);
    TBlogTreeNode *daily = node(*form, QStringLiteral("News/Daily"));
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->data.count, 2) << "both unread articles, also the one outside the date range";
    open(*form, daily);
    EXPECT_EQ(daily->data.count, 2) << "showing the node keeps its count";
}

// "Show browser only", "Switch to next layout" and Home on the tool bar run their commands.
TEST_F(ReadingOnTheForm, TheToolBarsLayoutAndHomeButtonsWork)
{
    auto form = makeForm();
    TfrmMainToolBar *bar = form->frmMainToolBar;
    QToolButton *browserView = bar->Button(16);
    QToolButton *nextLayout = bar->Button(19);
    ASSERT_TRUE(browserView && nextLayout);
    EXPECT_TRUE(browserView->isEnabled());
    EXPECT_TRUE(nextLayout->isEnabled());
    EXPECT_TRUE(bar->tbHome->isEnabled());

    const int stored = form->Preferences()->GetLayout();
    browserView->click();
    EXPECT_FALSE(form->pnlGridContainer->isVisible()) << "the browser alone";
    EXPECT_EQ(form->Preferences()->GetLayout(), stored);
    browserView->click();
    EXPECT_TRUE(form->pnlGridContainer->isVisible()) << "back to the stored layout";

    nextLayout->click();
    EXPECT_EQ(form->Preferences()->GetLayout(), (stored + 1) % 4);

    form->Preferences()->SetHomePage(QStringLiteral("http://127.0.0.1:9/start"));
    form->mainBrowser->brwsrMessage->ShowFirstTab();
    bar->tbHome->click();
    plat::IWebView *shown = form->mainBrowser->brwsrMessage->CurrentBrowser();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->url(), QStringLiteral("http://127.0.0.1:9/start"));
}

// Articles received today are all listed by the article date filter (one day by default); older
// ones only once the user asks for all of the subscription's articles.
TEST_F(ReadingOnTheForm, TheDateFilterListsEveryArticleOfItsRangeAndLoadAllWidensIt)
{
    QStringList today;
    for (int i = 1; i <= 11; ++i)
        today << QStringLiteral("Episode %1").arg(i);
    addArticles(today);
    addArticles({QStringLiteral("Old episode A"), QStringLiteral("Old episode B")}, 20);
    auto form = makeForm();
    TBlogTreeNode *daily = node(*form, QStringLiteral("News/Daily"));
    open(*form, daily);
    EXPECT_EQ(form->frmItems1->GetItemTree()->TopCount(), 11) << rowTitles(*form).join(u',').toStdString();

    // "Load all Articles for This Subscription" from the tree's popup on the feed.
    form->frmBlogTree1->GetTree()->setCurrentIndex(form->frmBlogTree1->Model()->IndexOf(daily));
    form->pmnBlogPopup();
    QAction *all = form->BlogMenuAction(miViewAllArticles);
    ASSERT_TRUE(all->isVisible() && all->isEnabled());
    all->trigger();
    EXPECT_EQ(form->frmItems1->GetItemTree()->TopCount(), 13) << rowTitles(*form).join(u',').toStdString();
}

} // namespace
