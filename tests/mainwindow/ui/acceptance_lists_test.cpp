// What the lists of the main window show after each way the program loads its database, and the
// article date range: the window as the program builds it, nothing injected. Dialogs are
// answered where they open; questions through the prompter.
#include "core/MarloFilter.h"
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "feeds/qxTextAnalyser.h"
#include "mainwindow/BlogTreeRules.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/formCalendar.h"
#include "platform/web/FakeWebView.h"
#include "platform/web/WebView.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/clsTodaysReadingPreferences.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formAdvancedFilter.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formImport.h"
#include "reader/ui/formImportOPML.h"
#include "reader/ui/formRssItems.h"
#include "reader/ui/formSmartFeed.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include "tests/feeds/FeedsTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/publishing/PublishFixtures.h"
#include "tests/support/PumpUntil.h"
#include "ui_formAdvancedFilter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

namespace {

class ListsOnTheForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        // The hyphenation table lies beside the program, not beside this test.
        m_hyphens = TqxTextAnalyser::HyphenModule;
        TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.documents() + QStringLiteral("quillbox.db"));
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetLastAccessedFile(m_path);
        prefs.SetSaveItemsAsPublishDate(true);
        prefs.SetHomePage(QStringLiteral("http://127.0.0.1:9/home"));
        prefs.Save();
    }
    void TearDown() override
    {
        for (const QPointer<QTimer> &poll : m_polls)
            delete poll.data();
        TqxTextAnalyser::HyphenModule = m_hyphens;
    }
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }
    // Articles of a feed of the store, added the given days ago (as an update saving them by
    // their published date does).
    static void addArticles(const QString &path, int32_t source, const QStringList &titles, int daysAgo = 0)
    {
        TqxSQLite store(path);
        for (const QString &title : titles) {
            TqxRSSItem item;
            item.guid = path + title;
            item.title = title;
            item.description = title + QStringLiteral(". A few words of the article.");
            item.url = QStringLiteral("http://news.example/") + QString::number(qHash(title));
            item.sourceID = source;
            item.crawlID = -1;
            item.words = 8;
            item.published = QDateTime::currentDateTime().addDays(-daysAgo).toString(Qt::RFC2822Date);
            store.SaveItem(&item, daysAgo > 0);
        }
    }
    static QStringList rowTitles(TForm1 &form)
    {
        QStringList titles;
        for (TArticleRow *row : form.frmItems1->GetItemTree()->ArticleRows())
            titles << row->item.title;
        titles.sort();
        return titles;
    }
    static int rows(TForm1 &form) { return form.frmItems1->GetItemTree()->TopCount(); }
    static QAction *command(TForm1 &form, const char *name)
    {
        return form.findChild<QAction *>(QString::fromLatin1(name));
    }
    TBlogTreeNode *node(TForm1 &form, const QString &path) { return mwtest::Find(*form.frmBlogTree1, nkSubscriptions, path); }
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
    // Runs the answer on the dialog of that class once it is the modal window.
    template <class D>
    void whenModal(std::function<void(D &)> answer)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
            }
        });
        poll->start(20);
        m_polls.append(poll);
    }
    // The file dialog gets the name typed into its box and is accepted.
    void chooseFile(const QString &file)
    {
        whenModal<QFileDialog>([file](QFileDialog &dialog) {
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(file);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
    QList<QPointer<QTimer>> m_polls;
    QString m_hyphens;
};

// Start, Refresh, the imports, Open and New Database: each load ends with the Subscriptions
// root's articles listed (what the store holds in the date range), never an empty list.
TEST_F(ListsOnTheForm, EveryLoadListsTheSubscriptionsRootsArticles)
{
    addArticles(m_path, 1, {QStringLiteral("Daily one"), QStringLiteral("Daily two")});
    addArticles(m_path, 2, {QStringLiteral("Gadget one")});
    const QStringList all{QStringLiteral("Daily one"), QStringLiteral("Daily two"), QStringLiteral("Gadget one")};
    auto form = makeForm();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 3; }, 5000)) << "at start";
    EXPECT_EQ(rowTitles(*form), all);
    auto *first = dynamic_cast<plat::FakeWebView *>(form->mainBrowser->brwsrMessage->GetMainBrowser());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->lastPageHtml.contains(rowTitles(*form).value(0)) || first->lastPageHtml.contains(all[1])
                || first->lastPageHtml.contains(all[2]))
        << "the items page of the root is shown";
    // The first load of a set-up profile opens the home page in a tab of its own.
    bool homeOpened = false;
    for (int i = 0; i < form->mainBrowser->brwsrMessage->TabCount(); ++i)
        if (plat::IWebView *view = form->mainBrowser->brwsrMessage->BrowserAt(i))
            homeOpened = homeOpened || view->url() == QStringLiteral("http://127.0.0.1:9/home");
    EXPECT_TRUE(homeOpened);

    open(*form, node(*form, QStringLiteral("News/Daily")));
    ASSERT_EQ(rows(*form), 2);
    form->aRefreshTree->trigger();
    EXPECT_EQ(rowTitles(*form), all) << "after Refresh";

    open(*form, node(*form, QStringLiteral("News/Daily")));
    whenModal<TfrmImport>([](TfrmImport &dialog) { dialog.reject(); });
    command(*form, "aImportText")->trigger();
    EXPECT_EQ(rowTitles(*form), all) << "after Import Text";

    const QString opml = m_home.documents() + QStringLiteral("list.opml");
    QFile file(opml);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><opml version=\"1.0\"><body>"
               "<outline text=\"Lab notes\" type=\"rss\" xmlUrl=\"http://lab.test/rss\"/></body></opml>");
    file.close();
    open(*form, node(*form, QStringLiteral("News/Daily")));
    chooseFile(opml);
    whenModal<TfrmImportOPML>([](TfrmImportOPML &dialog) {
        ASSERT_TRUE(qbtest::PumpUntil([&] { return dialog.ImportFinished(); }, 10000));
        QTest::mouseClick(dialog.btnAbort, Qt::LeftButton);
    });
    command(*form, "aImportOPML")->trigger();
    EXPECT_NE(node(*form, QStringLiteral("Lab notes")), nullptr);
    EXPECT_EQ(rowTitles(*form), all) << "after Import OPML";

    // Another database: its articles, not the first one's.
    const QString other = mwtest::MakeFixtureStore(m_home.documents() + QStringLiteral("other.db"));
    addArticles(other, 3, {QStringLiteral("Loose one")});
    chooseFile(other);
    command(*form, "aOpenDB")->trigger();
    EXPECT_EQ(rowTitles(*form), QStringList{QStringLiteral("Loose one")}) << "after Open Database";

    chooseFile(m_home.documents() + QStringLiteral("fresh.db"));
    command(*form, "aNewDB")->trigger();
    EXPECT_EQ(rows(*form), 0) << "a new database holds no article";
    chooseFile(m_path);
    command(*form, "aOpenDB")->trigger();
    EXPECT_EQ(rowTitles(*form), all) << "the first database opened again";
    EXPECT_TRUE(m_prompter->asked.empty()) << m_prompter->asked.front().text.toStdString();
}

// A timed update that brings nothing while the window is hidden, then minimise and restore: the
// list is still there.
TEST_F(ListsOnTheForm, AnUpdateWithNothingNewWhileHiddenLeavesTheListAfterARestore)
{
    qbtest::HttpTestServer server;
    feedstest::serveFeed(server, QStringLiteral("/daily.xml"), feedstest::rssFeed(QStringLiteral("Daily"), QStringLiteral("d"), 2),
                         qbtest::HttpTestServer::httpDate(1104573600));
    server.start();
    {
        TqxSQLite store(m_path);
        store.LoadSources();
        for (int32_t id : {2, 3, 4, 5})
            store.DeleteSource(id);
        auto *daily = dynamic_cast<TqxBlogSource *>(store.sources.FindById(1));
        ASSERT_NE(daily, nullptr);
        daily->url = server.url(QStringLiteral("/daily.xml"));
        int32_t id = 1;
        store.SaveSource(daily, id);
    }
    TqxPreferences prefs(m_home.dataFolder());
    prefs.Load();
    prefs.SetSaveItemsAsPublishDate(false);
    prefs.Save();
    auto form = makeForm();
    // The day's words, when the update offers them, are not rated.
    const auto noWords = [this] {
        whenModal<TfrmTodaysReadingPreferences>([](TfrmTodaysReadingPreferences &dialog) { dialog.reject(); });
    };
    noWords();
    m_prompter->Queue(plat::mrYes);
    form->aRSSDownload->trigger();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->FUpdateIdle && rows(*form) == 2; }, 30000))
        << rows(*form) << " " << (m_prompter->asked.empty() ? std::string() : m_prompter->asked.back().text.toStdString());

    // The second update runs hidden and finds nothing new.
    form->hide();
    noWords();
    m_prompter->Queue(plat::mrYes);
    form->aRSSDownload->trigger();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->FUpdateIdle; }, 30000));
    form->show();
    form->showMinimized();
    QApplication::processEvents();
    form->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(rows(*form), 2) << "restored: the list is still there";
}

// The default date range (yesterday to today) keeps articles of four weeks ago out of the list:
// the view says so, and "Clear date range" on the calendar lists them.
TEST_F(ListsOnTheForm, TheDateRangeIsShownAndClearDateRangeListsOlderArticles)
{
    const QStringList old{QStringLiteral("Weekly one"), QStringLiteral("Weekly two")};
    addArticles(m_path, 1, old, 28);
    addArticles(m_path, 2, {QStringLiteral("Fresh gadget")});
    auto form = makeForm();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 1; }, 5000));
    EXPECT_TRUE(form->lblDateRange->isVisible());
    EXPECT_TRUE(form->lblDateRange->text().contains(QStringLiteral("2 more articles lie outside the range")))
        << form->lblDateRange->text().toStdString();

    open(*form, node(*form, QStringLiteral("News/Daily")));
    EXPECT_EQ(rows(*form), 0);
    ASSERT_TRUE(form->lblDateRange->isVisible()) << "an empty list says why";
    EXPECT_TRUE(form->lblDateRange->text().contains(QStringLiteral("Date range on")));
    EXPECT_TRUE(form->lblDateRange->text().contains(QStringLiteral("Show all articles")));

    // The calendar's own command, from its popup menu.
    QAction *clear = form->frmCalendar->pmnxCalendar->findChild<QAction *>(QStringLiteral("Clearrange1"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("Clear date range"));
    clear->trigger();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 2; }, 5000)) << rows(*form);
    EXPECT_EQ(rowTitles(*form), old);
    EXPECT_FALSE(form->lblDateRange->isVisible()) << "no range, no notice";

    // The notice's link does the same in one click, on a new window with the range on again.
    form.reset();
    form = makeForm();
    open(*form, node(*form, QStringLiteral("News/Daily")));
    ASSERT_EQ(rows(*form), 0);
    emit form->lblDateRange->linkActivated(QStringLiteral("all"));
    EXPECT_EQ(rowTitles(*form), old);
    EXPECT_FALSE(form->Filter()->articleFilterOn);
}

// The advanced filter from the calendar edits the window's own filter: OK with no change and a
// restart list the same articles; a flag filter is set and taken away again.
TEST_F(ListsOnTheForm, TheAdvancedFilterRoundTripsThroughARestartAndItsFlagFilterCanBeRemoved)
{
    addArticles(m_path, 1, {QStringLiteral("Daily one"), QStringLiteral("Daily two")});
    {
        const int id = feedstest::queryInt(m_path, "SELECT id FROM tblItem WHERE title = 'Daily two'");
        ASSERT_GT(id, 0);
        TqxSQLite store(m_path);
        store.SetFlag(id, 3);
    }
    auto form = makeForm();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 2; }, 5000));
    const auto openFilter = [&](std::function<void(TfrmAdvancedFilter &)> change) {
        whenModal<TfrmAdvancedFilter>([change](TfrmAdvancedFilter &dialog) {
            EXPECT_LE(dialog.ui->dtpFrom->date(), dialog.ui->dtpTo->date()) << "the range runs forwards";
            change(dialog);
            QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
        });
        form->frmCalendar->Filter1Click();
    };
    for (int round = 0; round < 2; ++round) {
        openFilter([](TfrmAdvancedFilter &) {});
        ASSERT_TRUE(qbtest::PumpUntil([&] { return !form->tmrRefreshDelayForCalendar->isActive(); }, 5000));
        EXPECT_EQ(rows(*form), 2);
        form.reset(); // a restart on the same data folder
        form = makeForm();
        ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 2; }, 5000)) << "restart " << round;
        TqxPreferences saved(m_home.dataFolder());
        saved.Load();
        EXPECT_EQ(saved.GetItemFilterFrom(), 1);
        EXPECT_EQ(saved.GetPublishFilterFrom(), 78);
    }

    openFilter([](TfrmAdvancedFilter &dialog) {
        for (int i = 0; i < dialog.ui->lstvFlags->count(); ++i)
            if (dialog.ui->lstvFlags->item(i)->data(Qt::UserRole).toInt() == 3)
                dialog.ui->lstvFlags->item(i)->setCheckState(Qt::Checked);
    });
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 1; }, 5000));
    EXPECT_EQ(rowTitles(*form), QStringList{QStringLiteral("Daily two")});
    openFilter([](TfrmAdvancedFilter &dialog) {
        for (int i = 0; i < dialog.ui->lstvFlags->count(); ++i)
            dialog.ui->lstvFlags->item(i)->setCheckState(Qt::Unchecked);
    });
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 2; }, 5000)) << "the flag filter is gone";
    form.reset();
    form = makeForm();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 2; }, 5000)) << "and stays gone after a restart";
}

// The view box of the quick-search panel: All, Read and Unread change the rows listed, and the
// menu's ticks follow.
TEST_F(ListsOnTheForm, TheViewBoxChangesTheRowsListed)
{
    addArticles(m_path, 1, {QStringLiteral("Read one"), QStringLiteral("Unread one"), QStringLiteral("Unread two")});
    {
        const int id = feedstest::queryInt(m_path, "SELECT id FROM tblItem WHERE title = 'Read one'");
        TqxSQLite store(m_path);
        store.SetMark(id, 0);
    }
    auto form = makeForm();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 3; }, 5000));
    const auto shown = [&] {
        QStringList titles;
        for (TArticleRow *row : form->frmItems1->GetItemTree()->ArticleRows())
            if (!row->hidden)
                titles << row->item.title;
        titles.sort();
        return titles;
    };
    form->aShowSearch->setChecked(true);
    QComboBox *box = form->cmbxCategory;
    ASSERT_EQ(box->count(), 3);
    const auto choose = [&](const QString &text) {
        box->setCurrentIndex(box->findText(text));
        emit box->textActivated(text);
    };
    choose(QStringLiteral("Read"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Read one")});
    EXPECT_TRUE(form->aRSSShowRead->isChecked());
    EXPECT_FALSE(form->aRSSShowUnread->isChecked());
    choose(QStringLiteral("Unread"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Unread one"), QStringLiteral("Unread two")}));
    choose(QStringLiteral("All"));
    EXPECT_EQ(shown().size(), 3);
    // The list loaded again keeps the choice.
    choose(QStringLiteral("Unread"));
    open(*form, node(*form, QStringLiteral("News/Daily")));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Unread one"), QStringLiteral("Unread two")}));
}

// A read list added from the menu lists the article that matches it; a favorite opened from the
// tree asks for its page in a tab of its own.
TEST_F(ListsOnTheForm, ANewReadListListsItsArticleAndAFavoriteOpensItsPage)
{
    addArticles(m_path, 1, {QStringLiteral("Harbour walls mended"), QStringLiteral("Weather today")});
    auto form = makeForm();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 2; }, 5000));
    whenModal<TfrmSmartFeed>([](TfrmSmartFeed &dialog) {
        dialog.edtSmartFeedName->setText(QStringLiteral("Harbours"));
        dialog.edtOrWords->setText(QStringLiteral("harbour"));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    command(*form, "aAddSmartFeed")->trigger();
    TBlogTreeNode *readList = nullptr;
    ASSERT_TRUE(qbtest::PumpUntil([&] {
        readList = mwtest::Find(*form->frmBlogTree1, nkReadlist, QStringLiteral("Harbours"));
        return readList && !form->ReadListsProcessing();
    }, 15000)) << mwtest::Dump(*form->frmBlogTree1).toStdString();
    open(*form, readList);
    EXPECT_EQ(rowTitles(*form), QStringList{QStringLiteral("Harbour walls mended")});

    TBlogTreeNode *favorite = form->frmBlogTree1->AddFavorite(QString(), QStringLiteral("Tides"),
                                                              QStringLiteral("http://127.0.0.1:9/tides"));
    ASSERT_NE(favorite, nullptr);
    const int tabs = form->mainBrowser->brwsrMessage->TabCount();
    open(*form, favorite);
    ASSERT_EQ(form->mainBrowser->brwsrMessage->TabCount(), tabs + 1);
    bool requested = false;
    for (int i = 0; i < form->mainBrowser->brwsrMessage->TabCount(); ++i)
        if (plat::IWebView *view = form->mainBrowser->brwsrMessage->BrowserAt(i))
            requested = requested || view->url() == QStringLiteral("http://127.0.0.1:9/tides");
    EXPECT_TRUE(requested) << "not the message history page: the favorite's own page";
}

// With the snippet list shown the calendar edits the snippets' range: the advanced filter's
// "Grab date range" narrows the list, and without it every snippet is listed again.
TEST_F(ListsOnTheForm, TheCalendarNarrowsTheSnippetList)
{
    auto form = makeForm();
    const TDateTime today = plat::Trunc(plat::Now());
    for (int daysAgo : {0, 10}) {
        TGrabData snippet;
        snippet.title = QStringLiteral("Snippet of %1 days ago").arg(daysAgo);
        snippet.text = snippet.title;
        snippet.category = QStringLiteral("Quotes");
        snippet.date = today - daysAgo + 0.5;
        form->grabInfo->Grabs().AddSnippetRecord(snippet, true);
    }
    open(*form, form->frmBlogTree1->TopNode(nkGrabs));
    ASSERT_TRUE(form->pnlGrabitems->isVisible());
    EXPECT_EQ(form->Filter()->filterTarget, 2) << "the calendar edits the snippets' range";
    const auto listed = [&] { return form->vrtlGrabItems->model()->rowCount(); };
    ASSERT_EQ(listed(), 2);
    const auto filter = [&](bool on) {
        whenModal<TfrmAdvancedFilter>([on](TfrmAdvancedFilter &dialog) {
            dialog.ui->chkGrabFilter->setChecked(on);
            dialog.ui->dtpGrabFrom->setDate(QDate::currentDate().addDays(-2));
            dialog.ui->dtpGrabTo->setDate(QDate::currentDate());
            QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
        });
        form->frmCalendar->Filter1Click();
    };
    filter(true);
    // The post of ten days ago lies before the range; the one of today lies in the range ending today.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return listed() == 1; }, 5000)) << listed();
    filter(false);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return listed() == 2; }, 5000)) << listed();
}

// The calendar edits the post list's range while the post list is shown: a range of the last
// days lists only the posts made in it, and switching the range off lists every post again.
TEST_F(ListsOnTheForm, TheCalendarNarrowsThePostList)
{
    pubtest::WriteAccounts(m_home.dataFolder(), 21, QStringLiteral("ann"), QStringLiteral("pw"));
    {
        TBlogSettings settings(m_home.dataFolder());
        settings.Load();
        TPublishItems items;
        items.Folder = m_home.dataFolder();
        for (int daysAgo : {0, 10}) {
            TPublishItem *post = items.Add();
            post->Title = QStringLiteral("Post of %1 days ago").arg(daysAgo);
            post->Content = QStringLiteral("<p>%1</p>").arg(post->Title);
            post->DateCreated = plat::Now() - daysAgo - 0.01;
            post->Blog = settings.Blogs.FindByName(QStringLiteral("My Blog"));
            items.SavePost(post);
        }
    }
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("viewpublishbydate", false); // the list holds the posts, not their months
        prefs.Save();
    }
    auto form = makeForm();
    open(*form, form->frmBlogTree1->TopNode(nkMyBlogs));
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->pnlPublishContainer->isVisible(); }, 5000));
    EXPECT_EQ(form->Filter()->filterTarget, 1) << "the calendar edits the posts' range";
    const auto listed = [&] { return form->BlogEntries()->rowCount(); };
    const auto filter = [&](bool on) {
        whenModal<TfrmAdvancedFilter>([on](TfrmAdvancedFilter &dialog) {
            dialog.ui->chkPublishFilter->setChecked(on);
            dialog.ui->dtpPublishFrom->setDate(QDate::currentDate().addDays(-2));
            dialog.ui->dtpPublishTo->setDate(QDate::currentDate());
            QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
        });
        form->frmCalendar->Filter1Click();
    };
    filter(false);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return listed() == 2; }, 5000)) << listed();
    filter(true);
    // The post of ten days ago lies before the range; the one of today lies in the range ending today.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return listed() == 1; }, 5000)) << listed();
    filter(false);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return listed() == 2; }, 5000)) << listed();
}

// The settings of the list and the tree take effect: the colour of new articles and the tree's
// lines; the author column shows the stored author; the Overview page of the Subscriptions root
// counts every listed article.
TEST_F(ListsOnTheForm, ColoursLinesAuthorAndTheOverviewFollowTheStore)
{
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetNewItemGridColor(QStringLiteral("clRed"));
        prefs.SetShowTreeLines(true);
        prefs.Save();
        TqxSQLite store(m_path);
        for (int n = 1; n <= 3; ++n) {
            TqxRSSItem item;
            item.guid = QStringLiteral("by-%1").arg(n);
            item.title = QStringLiteral("Written %1").arg(n);
            item.author = QStringLiteral("Ann Lee");
            item.description = QStringLiteral("Some words.");
            item.url = QStringLiteral("http://news.example/by/%1").arg(n);
            item.sourceID = n == 3 ? 2 : 1;
            item.crawlID = -1;
            store.SaveItem(&item, false);
        }
    }
    auto form = makeForm();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return rows(*form) == 3; }, 5000));
    TArticleListModel *list = form->frmItems1->GetItemTree();
    EXPECT_EQ(list->NewItemColor, QColor(255, 0, 0));
    EXPECT_NE(form->frmBlogTree1->GetTree()->style(), QApplication::style()) << "the tree draws its lines";
    const TArticleRow *row = list->ArticleRows().front();
    EXPECT_EQ(list->data(list->IndexOf(row, acAuthor), Qt::DisplayRole).toString(), QStringLiteral("Ann Lee"));

    open(*form, form->frmBlogTree1->SubscriptionsNode());
    auto *first = dynamic_cast<plat::FakeWebView *>(form->mainBrowser->brwsrMessage->GetMainBrowser());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->lastPageHtml.contains(QStringLiteral("3 articles in 2 categories")))
        << first->lastPageHtml.left(2000).toStdString();
}

} // namespace
