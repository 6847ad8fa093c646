// Whole update cycles in the real main window (offscreen) against 25 feeds served on 127.0.0.1 and
// a real database file: articles saved and scored, the alert datagram, the tray, the re-armed
// timer; the second cycle conditional; the progress window shown, hidden or aborted; the guards.
#include "core/MarloFilter.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"
#include "feeds/qxTextAnalyser.h"
#include "mainwindow/AlertClient.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/UpdateCycle.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/TrayNotifyIcon.h"
#include "mainwindow/ui/formProgress.h"
#include "reader/ui/RatingGrid.h"
#include "reader/ui/clsTodaysReadingPreferences.h"
#include "tests/feeds/FeedsTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QLabel>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

using qbtest::HttpRequest;
using qbtest::HttpResponse;

namespace {

constexpr int FeedCount = 25;
constexpr int ItemsPerFeed = 4;

QByteArray lastModifiedOf(int feed) { return qbtest::HttpTestServer::httpDate(1104573600 + feed * 60); }
QString feedPath(int feed) { return QStringLiteral("/feed/%1.xml").arg(feed); }

class UpdateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
        server.serve("/home", HttpResponse::ok("<html>home</html>", "text/html"));
        server.serve("/down", HttpResponse::withStatus(503));
        for (int feed = 1; feed <= FeedCount; ++feed)
            feedstest::serveFeed(server, feedPath(feed),
                                 feedstest::rssFeed(QStringLiteral("Feed %1").arg(feed),
                                                    QStringLiteral("f%1").arg(feed), ItemsPerFeed),
                                 lastModifiedOf(feed), feedDelayMs);
        server.start();

        storePath = makeStore(QStringLiteral("quillbox.db"), FeedCount);
        // A small word-class dictionary: a few words of a closed class (left out of the analysis)
        // and a few nouns.
        QDir().mkpath(m_home.dataFolder() + QStringLiteral("dictionary"));
        QFile dictionary(m_home.dataFolder() + QStringLiteral("dictionary/dictionary.dat"));
        ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
        int id = 1;
        for (const char *word : {"a", "in", "of", "or", "the", "two"})
            dictionary.write(TLoadDictionary::Record(QString::fromLatin1(word), 2, id++));
        for (const char *word : {"article", "feed", "sentence", "text"})
            dictionary.write(TLoadDictionary::Record(QString::fromLatin1(word), 0, id++));
        dictionary.close();
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(true);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false); // no update offered at start
        prefs.SetLastAccessedFile(storePath);
        prefs.SetSaveItemsAsPublishDate(false); // stored as added today: the scorer takes them
        prefs.SetNewFeedsIntervall(30);
        prefs.Save();

        ASSERT_TRUE(alerts.bind(QHostAddress(QHostAddress::LocalHost), 0));
    }

    // A database in the documents folder whose subscriptions are the first feeds served (the
    // fixture's own subscriptions and sources go).
    QString makeStore(const QString &name, int feeds)
    {
        const QString path = mwtest::MakeFixtureStore(m_home.documents() + name);
        TqxSQLite store(path);
        store.LoadSources();
        std::vector<int32_t> fixture;
        for (int i = 0; i < store.sources.Count(); ++i)
            fixture.push_back(store.sources.sources.ObjectAs<TqxBaseSource>(i)->ID);
        for (int32_t id : fixture)
            store.DeleteSource(id);
        TqxCategory news;
        news.categoryName = QStringLiteral("Harbour");
        store.SaveCategory(&news);
        const int32_t category = news.categoryID;
        for (int feed = 1; feed <= feeds; ++feed) {
            TqxBlogSource source;
            source.title = QStringLiteral("Feed %1").arg(feed);
            source.url = server.url(feedPath(feed));
            source.categoryID = category;
            int32_t id = 0;
            store.SaveSource(&source, id);
        }
        return path;
    }

    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr; }, 10000));
        // The alerter stands in: a program that starts, and this test's socket as its port.
        form->SetAlertClient(std::make_unique<TAlertClient>(QStringLiteral("/bin/true"), alerts.localPort()));
        // The day's words window is cancelled unless a test answers it itself.
        form->OnShowTodaysWords = [](TfrmTodaysReadingPreferences &) { return int(QDialog::Rejected); };
        return form;
    }

    // Runs until the update has ended; false when it did not.
    bool waitForEnd(TForm1 &form, int ms = 30000)
    {
        return qbtest::PumpUntil([&] { return form.FUpdateIdle; }, ms);
    }

    QStringList receivedAlerts()
    {
        qbtest::PumpUntil([&] { return alerts.hasPendingDatagrams(); }, 300);
        QStringList texts;
        while (alerts.hasPendingDatagrams()) {
            QByteArray datagram(int(alerts.pendingDatagramSize()), '\0');
            alerts.readDatagram(datagram.data(), datagram.size());
            texts << QString::fromUtf8(datagram);
        }
        return texts;
    }

    int count(const char *sql) { return feedstest::queryInt(storePath, sql); }

    QStringList feedMethods() const
    {
        QStringList methods;
        for (const HttpRequest &request : server.requests())
            if (request.path.startsWith(QLatin1String("/feed/")))
                methods << request.method + (request.header(QStringLiteral("If-Modified-Since")).isEmpty() ? "" : "?");
        return methods;
    }

    int feedDelayMs = 0;
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    qbtest::HttpTestServer server;
    QUdpSocket alerts;
    QString storePath;
};

TEST_F(UpdateWindow, AutomaticCycleSavesScoresAlertsAndReArmsThenTheNextIsConditional)
{
    auto form = makeForm();
    ASSERT_TRUE(form->tmrDownloadNewFeeds->isActive());
    // The timer fires with nobody watching: no progress window at all.
    const int interval = form->tmrDownloadNewFeeds->interval();
    EXPECT_EQ(interval, 30 * 60000);
    form->tmrDownloadNewFeeds->start(20);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !form->FUpdateIdle; }, 5000));
    form->tmrDownloadNewFeeds->setInterval(interval);
    EXPECT_EQ(form->ProgressWindow(), nullptr);
    ASSERT_TRUE(waitForEnd(*form));

    const int articles = FeedCount * ItemsPerFeed;
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), articles);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE score = -1 OR score IS NULL"), 0);
    // The sources' Last-Modified was stored though nobody watched.
    EXPECT_EQ(count("SELECT count(*) FROM tblSource WHERE dateupdated LIKE '%GMT'"), FeedCount);
    EXPECT_EQ(form->TrayIcon()->Hint(), QStringLiteral("%1 New Items").arg(articles));
    EXPECT_EQ(form->TrayIcon()->ImageIndex(), 1);
    EXPECT_EQ(receivedAlerts(),
              QStringList({QStringLiteral("&nbsp;&nbsp;<br><b>New Feeds</b><br>%1 new articles").arg(articles)}));
    EXPECT_FALSE(form->FNewContent); // the views were reloaded
    EXPECT_TRUE(form->FUploadDue);
    // Re-armed: the next one comes a full interval after this end.
    EXPECT_TRUE(form->tmrDownloadNewFeeds->isActive());
    EXPECT_GT(form->tmrDownloadNewFeeds->remainingTime(), 30 * 60000 - 60000);
    for (const auto &request : m_prompter->asked)
        ADD_FAILURE() << request.text.toStdString();

    // Second cycle, by the user, watching and then hiding the window: every feed answers its
    // conditional request with 304 and nothing new is saved.
    server.clearRequests();
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(form->ProgressWindow());
    form->ProgressWindow()->btnHide->click();
    EXPECT_FALSE(form->ProgressWindow()->isVisible());
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_EQ(feedMethods(), QStringList(FeedCount, QStringLiteral("GET?")));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), articles);
    EXPECT_EQ(form->TrayIcon()->Hint(), "Quillbox");
    EXPECT_TRUE(receivedAlerts().isEmpty());
    EXPECT_EQ(form->ProgressWindow(), nullptr); // closed at the end
    EXPECT_EQ(form->FUpdateCount, 2);
}

// An update that brings nothing new scores nothing again: every feed answers 304, and the scores
// stored (here marked by hand) stay as they are; once the concepts change, the next such update
// scores the date range again.
TEST_F(UpdateWindow, ANothingNewUpdateLeavesTheStoredScoresUntilTheConceptsChange)
{
    auto form = makeForm();
    ASSERT_TRUE(form->Filter() && form->Filter()->articleDates.dateFrom > 0); // a range is rescored
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form));
    const int articles = FeedCount * ItemsPerFeed;
    ASSERT_EQ(count("SELECT count(*) FROM tblItem WHERE score >= 0"), articles);
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE tblItem SET score = 4242", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    server.clearRequests();
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_EQ(feedMethods(), QStringList(FeedCount, QStringLiteral("GET?")));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE score = 4242"), articles);

    TConcept word;
    word.Concept = QStringLiteral("sentence");
    form->VocaBase()->AddConcept(word, 100, 0);
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE score = 4242"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE score = -1 OR score IS NULL"), 0);
}

// An update reads its subscriptions on the connection of the update before; after another
// database is opened, it reads that database's.
TEST_F(UpdateWindow, AnUpdateAfterAnotherDatabaseIsOpenedReadsThatDatabase)
{
    auto form = makeForm();
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form));
    ASSERT_EQ(count("SELECT count(*) FROM tblItem"), FeedCount * ItemsPerFeed);

    const QString first = storePath;
    storePath = makeStore(QStringLiteral("other.db"), 3);
    form->OpenDatabaseFile(storePath);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->Store() && form->Store()->DatabasePath == storePath; }, 10000));
    server.clearRequests();
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_EQ(feedMethods(), QStringList(3, QStringLiteral("GET"))); // unconditional: never read into this one
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), 3 * ItemsPerFeed);
    EXPECT_EQ(feedstest::queryInt(first, "SELECT count(*) FROM tblItem"), FeedCount * ItemsPerFeed);
    for (const auto &request : m_prompter->asked)
        ADD_FAILURE() << request.text.toStdString();
}

TEST_F(UpdateWindow, TheWatchedWindowShowsThePhasesAndTheFeedRows)
{
    auto form = makeForm();
    QStringList statuses;
    QStringList headers;
    QList<int> shownWorkers;
    form->AskUpdateSubscriptions(false);
    TfrmProgress *window = form->ProgressWindow();
    ASSERT_TRUE(window && window->isVisible());
    window->Settle(); // as if 2 seconds had passed
    ASSERT_TRUE(qbtest::PumpUntil([&] {
        if (TfrmProgress *w = form->ProgressWindow()) {
            if (statuses.isEmpty() || statuses.last() != w->Status())
                statuses << w->Status();
            if (headers.isEmpty() || headers.last() != w->lblHeader->text())
                headers << w->lblHeader->text();
            for (int row = 0; row < 6; ++row)
                if (!w->rows[row]->isHidden() && !shownWorkers.contains(row + 1))
                    shownWorkers << row + 1;
        }
        return form->FUpdateIdle;
    }, 30000));
    EXPECT_TRUE(headers.contains("1/3 Synchronizing feeds"));
    EXPECT_FALSE(shownWorkers.isEmpty());
    bool synchronized = false;
    for (const QString &status : statuses)
        synchronized = synchronized || status.contains(" feeds synchronized, ");
    EXPECT_TRUE(synchronized) << statuses.join(" | ").toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), FeedCount * ItemsPerFeed);
}

// The end of an update reads the tree and the calendars back on a connection of its own: the tree
// then shows what the store holds (a subscription added behind the window's back included), each
// node refers to the form's own store's source as it is after the update, and the calendars count
// the new unread articles.
TEST_F(UpdateWindow, TheEndShowsTheStoreAsItIsAfterTheUpdate)
{
    auto form = makeForm();
    int32_t addedId = 0;
    {
        TqxSQLite other(storePath);
        TqxCategory later;
        later.categoryName = QStringLiteral("Later");
        other.SaveCategory(&later);
        TqxBlogSource added;
        added.title = QStringLiteral("Added meanwhile");
        added.url = server.url("/missing.xml");
        added.categoryID = later.categoryID;
        other.SaveSource(&added, addedId);
    }
    ASSERT_GT(addedId, 0);
    EXPECT_EQ(form->FindSourceNode(addedId), nullptr);
    const int loads = form->FDatabaseLoads;

    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_EQ(form->FDatabaseLoads, loads + 1);

    int feeds = 0;
    int fresh = 0;
    TBlogTree::WalkBelow(form->frmBlogTree1->SubscriptionsNode(), [&](TBlogTreeNode *node) {
        if (node->data.kind != nkFeed)
            return;
        ++feeds;
        ASSERT_TRUE(node->data.source);
        EXPECT_EQ(node->data.source, form->Store()->sources.FindById(node->data.source->ID)) << feeds;
        if (static_cast<TqxBlogSource *>(node->data.source)->dateupdated.endsWith(QLatin1String("GMT")))
            ++fresh;
    });
    EXPECT_EQ(feeds, FeedCount + 1);
    EXPECT_EQ(fresh, FeedCount); // the Last-Modified the update stored
    TBlogTreeNode *added = form->FindSourceNode(addedId);
    ASSERT_TRUE(added);
    ASSERT_TRUE(added->parent && added->parent->data.source);
    EXPECT_EQ(added->parent->data.kind, nkCategory);
    EXPECT_EQ(added->parent->data.source->title, QStringLiteral("Later"));

    ASSERT_FALSE(form->Calendars().empty());
    const TStringList *unread = form->Calendars().front()->calendar->unread;
    ASSERT_TRUE(unread);
    int total = 0;
    for (int i = 0; i < unread->Count(); ++i)
        total += int(reinterpret_cast<intptr_t>(unread->Objects(i)));
    EXPECT_EQ(total, FeedCount * ItemsPerFeed);
    for (TfrmCalendar *calendar : form->Calendars())
        EXPECT_EQ(calendar->calendar->unread, unread);
}

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    std::map<QObject *, int> paints;
    void watch(QWidget *widget)
    {
        paints[widget] = 0;
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

class PacedFeeds : public UpdateWindow {
protected:
    void SetUp() override
    {
        // Each answer takes a while, so that the reading lasts about a second.
        feedDelayMs = 200;
        UpdateWindow::SetUp();
    }
};

// What moves in the main window during an update (the status text, the status bar's progress,
// the tool bar's animation) is painted a few times a second, not once per feed or article nor at
// the screen's frame rate; the end still shows "Done".
TEST_F(PacedFeeds, TheUpdatesProgressPaintsAFewTimesASecond)
{
    auto form = makeForm();
    PaintCounter counter;
    auto *animation = form->frmMainToolBar->findChild<QProgressBar *>(QStringLiteral("aniDownloadFeeds"));
    ASSERT_TRUE(animation);
    for (QWidget *widget : {static_cast<QWidget *>(form->lblStatus), static_cast<QWidget *>(form->ProgressBar),
                            static_cast<QWidget *>(animation)})
        counter.watch(widget);
    QElapsedTimer clock;
    clock.start();
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form));
    const qint64 ms = clock.elapsed();
    ASSERT_GT(ms, 800);
    // Four a second at the most, and some for showing, hiding, the phases and the status bar's
    // own layout.
    const int allowed = int(ms / 250) + 10;
    EXPECT_LE(counter.paints[form->lblStatus], allowed) << ms << " ms";
    EXPECT_LE(counter.paints[form->ProgressBar], allowed) << ms << " ms";
    EXPECT_LE(counter.paints[animation], allowed) << ms << " ms";
    EXPECT_GT(counter.paints[animation], 0);
    EXPECT_FALSE(animation->isVisible());
    EXPECT_FALSE(form->ProgressBar->isVisible()); // no paced value arrives after the end
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), FeedCount * ItemsPerFeed);
}

class SlowFeeds : public UpdateWindow {
protected:
    void SetUp() override
    {
        // Every feed holds its answer far longer than the run's read time-out.
        feedDelayMs = 60000;
        UpdateWindow::SetUp();
    }
};

TEST_F(SlowFeeds, AbortCutsTheRequestsInFlightAndEndsTheUpdateCleanly)
{
    auto form = makeForm();
    form->AskUpdateSubscriptions(false);
    TfrmProgress *window = form->ProgressWindow();
    ASSERT_TRUE(window);
    // Six workers wait for their first answers.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return server.requestCount() >= 6; }, 10000));
    window->btnAbort->click();
    EXPECT_TRUE(window->lblAbort->isVisible());
    // The update ends while every answer is still held: well inside the read time-out (10 s).
    ASSERT_TRUE(waitForEnd(*form, 8000));
    EXPECT_TRUE(form->FUpdateAborted);
    EXPECT_EQ(receivedAlerts(), QStringList({"&nbsp;&nbsp;<br><b>The update was<br> aborted</b><br>"}));
    EXPECT_EQ(form->TrayIcon()->Hint(), "Quillbox");
    EXPECT_EQ(form->ProgressWindow(), nullptr);
    // Nothing half-read was stored, and no feed was marked as failing for the abort.
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblSource WHERE parseerror <> 0"), 0);
    EXPECT_TRUE(form->tmrDownloadNewFeeds->isActive());
}

// Three feeds break after subscribing: one answers 404, one is malformed XML, one's server refuses
// the connection. Right after the update (no restart) each node's hint names its own cause, the
// node is marked, and the status line says how many failed.
class FailingFeeds : public UpdateWindow {
protected:
    void SetUp() override
    {
        server.serve("/broken.xml", HttpResponse::ok("<?xml version=\"1.0\"?>\n<rss version=\"2.0\">\n<channel>\n"
                                                     "<title>Broken</item>\n</channel></rss>",
                                                     "application/rss+xml"));
        UpdateWindow::SetUp();
        const QString refused = QStringLiteral("http://127.0.0.1:%1/rss.xml").arg(qbtest::HttpTestServer::unusedPort());
        const std::pair<int, QString> broken[] = {
            {1, server.url("/gone.xml")}, {2, server.url("/broken.xml")}, {3, refused}};
        TqxSQLite store(storePath);
        store.LoadSources();
        for (int i = 0; i < store.sources.Count(); ++i) {
            auto *feed = dynamic_cast<TqxBlogSource *>(store.sources.sources.ObjectAs<TqxBaseSource>(i));
            for (const auto &[number, address] : broken)
                if (feed && feed->title == QStringLiteral("Feed %1").arg(number)) {
                    feed->url = address;
                    int32_t id = feed->ID;
                    store.SaveSource(feed, id);
                }
        }
    }
};

TEST_F(FailingFeeds, EachFailureIsShownAtOnceWithItsCause)
{
    auto form = makeForm();
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form, 60000));
    TfrmBlogTree *tree = form->frmBlogTree1;
    const auto hintOf = [&](const QString &title) {
        TBlogTreeNode *node = mwtest::Find(*tree, nkSubscriptions, QStringLiteral("Harbour/") + title);
        EXPECT_NE(node, nullptr) << title.toStdString();
        return node ? tree->Model()->data(tree->Model()->IndexOf(node), Qt::ToolTipRole).toString() : QString();
    };
    EXPECT_TRUE(hintOf("Feed 1").contains(QStringLiteral("HTTP status 404"))) << hintOf("Feed 1").toStdString();
    EXPECT_TRUE(hintOf("Feed 2").contains(QStringLiteral("not well-formed XML (line 4)"))) << hintOf("Feed 2").toStdString();
    EXPECT_TRUE(hintOf("Feed 3").contains(QStringLiteral("could not be reached"))) << hintOf("Feed 3").toStdString();
    EXPECT_FALSE(hintOf("Feed 4").contains(QStringLiteral("failed")));
    // The status line keeps saying it when the page it shows has nothing to say.
    EXPECT_TRUE(form->lblStatus->text().endsWith(QStringLiteral("3 subscriptions could not be updated (their hints say why)")))
        << form->lblStatus->text().toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblSource WHERE parseerror <> 0"), 3);
}

TEST_F(UpdateWindow, GuardsOfTheTimerAndTheCommand)
{
    auto form = makeForm();
    // The set-up wizard runs: neither the timer nor the command starts anything.
    form->FWizardRunning = true;
    form->tmrDownloadNewFeedsTimer();
    EXPECT_TRUE(form->FUpdateIdle);
    form->aRSSDownloadExecute();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "Please finish the wizard before updating your subscriptions.");
    form->FWizardRunning = false;

    // The word-class dictionary is not loaded (yet, or switched off).
    ASSERT_TRUE(form->FDictionaryLoaded);
    form->FDictionaryLoaded = false;
    form->tmrDownloadNewFeedsTimer();
    EXPECT_TRUE(form->FUpdateIdle);
    form->FDictionaryLoaded = true;
    EXPECT_EQ(server.requestCount(), 0);

    // "Update All" asks first (the question not stopped); during the update it offers the
    // progress window, no second run.
    form->Preferences()->SetShowDownloadFeedsNowDialog(true);
    m_prompter->Queue(plat::mrYes);
    form->aRSSDownloadExecute();
    EXPECT_EQ(m_prompter->asked.back().text, "Do you want to update your subscription list now?");
    ASSERT_FALSE(form->FUpdateIdle);
    form->ProgressWindow()->btnHide->click();
    m_prompter->Queue(plat::mrYes);
    form->aRSSDownloadExecute();
    EXPECT_TRUE(m_prompter->asked.back().text.startsWith("Quillbox is currently updating your subscription list"));
    EXPECT_TRUE(form->ProgressWindow()->isVisible());
    form->tmrDownloadNewFeedsTimer(); // a tick meanwhile does nothing
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_EQ(form->FUpdateCount, 1);
    EXPECT_EQ(feedMethods().count("GET"), FeedCount);
}

TEST_F(UpdateWindow, NoConnectionEndsTheUpdateAndTheNextTickStartsNormally)
{
    auto form = makeForm();
    form->ReachabilityAddress = server.url("/down");
    form->AskUpdateSubscriptions(false);
    // The run is prepared off the main thread; the check comes when it starts.
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_FALSE(form->IsReading());
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.startsWith("You need to be connected to the Internet"));
    EXPECT_EQ(form->ProgressWindow(), nullptr);
    EXPECT_EQ(form->TrayIcon()->Hint(), "");

    form->ReachabilityAddress = server.url("/home");
    form->tmrDownloadNewFeedsTimer();
    ASSERT_FALSE(form->FUpdateIdle);
    ASSERT_TRUE(waitForEnd(*form));
    // Not taken for aborted: the articles were saved and scored.
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE score >= 0"), FeedCount * ItemsPerFeed);
}

TEST_F(UpdateWindow, DateRangeQuestionAndTheDailyDecay)
{
    auto form = makeForm();
    TConcept word;
    word.Concept = "harbour";
    form->VocaBase()->AddConcept(word, 0, 0);
    const double before = form->VocaBase()->FindConcept("harbour")->Weight;
    const TDateTime now = plat::Now();
    form->Preferences()->SetDownloadDay(plat::DayNumber(now) - 1);
    form->Filter()->articleFilterOn = true;
    form->Filter()->articleDates.dateFrom = now - 10;
    form->Filter()->articleDates.dateTo = now - 7;

    m_prompter->Queue(plat::mrYes);
    form->AskUpdateSubscriptions(false);
    ASSERT_FALSE(m_prompter->asked.empty());
    EXPECT_EQ(m_prompter->asked[0].text, "In the current date range, new articles won't be shown, do you want to "
                                         "automatically change the date range to today?");
    EXPECT_NEAR(form->Filter()->articleDates.dateTo, now, 0.01);
    EXPECT_NEAR(form->Filter()->articleDates.dateFrom, now - 1, 0.01);
    ASSERT_TRUE(waitForEnd(*form));
    const double afterFirst = form->VocaBase()->FindConcept("harbour")->Weight;
    EXPECT_LT(afterFirst, before);
    EXPECT_EQ(form->Preferences()->GetDownloadDay(), plat::DayNumber(plat::Now()));

    // The second update of the day lowers nothing.
    form->tmrDownloadNewFeedsTimer();
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_DOUBLE_EQ(form->VocaBase()->FindConcept("harbour")->Weight, afterFirst);
}

} // namespace

namespace {

TEST_F(UpdateWindow, TheDaysWordsAreOfferedAndTheChosenOnesMakeTheDailyReadList)
{
    auto form = makeForm();
    int offers = 0;
    QStringList offered;
    form->OnOfferWordsForRating = [&](TVocaBase &updateVocabulary, const TForm1::TRateConcept &rate) {
        ++offers;
        const std::unique_ptr<TConceptList> words = updateVocabulary.CopyConcepts();
        for (int i = 0; i < words->Count(); ++i)
            offered << words->Concept(i)->Concept;
        TConcept chosen;
        chosen.Concept = QStringLiteral("sentence");
        rate(chosen, 300, 0);
        TForm1::TRatingChoice choice;
        choice.accepted = true;
        choice.veryInteresting = {QStringLiteral("sentence")};
        return choice;
    };
    form->Preferences()->SetDownloadDay(plat::DayNumber(plat::Now()) - 1);
    form->tmrDownloadNewFeedsTimer(); // automatic, the first of the day
    ASSERT_TRUE(waitForEnd(*form));
    ASSERT_EQ(offers, 1);
    EXPECT_TRUE(offered.contains("sentence")) << offered.join(',').toStdString();
    ASSERT_TRUE(form->VocaBase()->FindConcept("sentence"));
    TqxSmartFeeds readLists;
    readLists.Load();
    ASSERT_TRUE(readLists.FindDaily());
    EXPECT_EQ(readLists.FindDaily()->orwords.CommaText(), "sentence");
    // The tree shows the daily read list, not marked as being processed.
    TqxSmartFeed daily;
    daily.daily = true;
    TBlogTreeNode *node = form->frmBlogTree1->FindReadList(daily);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Caption(), "Daily");
    EXPECT_FALSE(TBlogTree::IsReadListProcessing(node));

    // A later automatic update of the same day offers nothing; one by the user does.
    form->tmrDownloadNewFeedsTimer();
    ASSERT_TRUE(waitForEnd(*form));
    EXPECT_EQ(offers, 1);
    form->AskUpdateSubscriptions(false);
    ASSERT_TRUE(waitForEnd(*form));
    // Nothing new came: the update learnt no words, so there is nothing to offer.
    EXPECT_EQ(offers, 1);
}

// The form's own offer: the reading-preferences window lists the update's words; "Very" on one
// and a typed word reach the vocabulary base and make the daily read list; OK is needed for both.
TEST_F(UpdateWindow, TheDaysWordsWindowRatesWordsAndMakesTheDailyReadList)
{
    auto form = makeForm();
    QStringList listed;
    int shown = 0;
    form->OnShowTodaysWords = [&](TfrmTodaysReadingPreferences &dialog) {
        ++shown;
        EXPECT_EQ(dialog.parentWidget(), form.get());
        int sentenceRow = 0;
        for (int i = 0; i < plat::TodaysWords::Rows; ++i) {
            if (dialog.Words().Word(i).isEmpty())
                continue;
            listed << dialog.Words().Word(i);
            if (dialog.Words().Word(i) == QLatin1String("sentence"))
                sentenceRow = i + 1;
        }
        if (sentenceRow == 0)
            return int(QDialog::Rejected);
        dialog.FormShow(); // the radio buttons, "  Normal  " preselected
        dialog.advNewWords->Rows().SetRadio(sentenceRow, 0); // "  Very  "
        dialog.advAdditionalWords->Rows().SetWord(1, QStringLiteral(" lighthouse "));
        dialog.btnOkClick();
        return dialog.result();
    };
    form->AskUpdateSubscriptions(false); // by the user: offered whatever the day
    ASSERT_TRUE(waitForEnd(*form));
    ASSERT_EQ(shown, 1);
    ASSERT_TRUE(listed.contains("sentence")) << listed.join(',').toStdString();
    EXPECT_FALSE(listed.contains("the")) << "closed-class words are not offered";
    // Rated "Very": the concept reached the user's base with the dialog's rating as extra weight.
    const TConcept *sentence = form->VocaBase()->FindConcept("sentence");
    ASSERT_TRUE(sentence);
    EXPECT_EQ(sentence->ExtraWeight, 120);
    ASSERT_TRUE(form->VocaBase()->FindConcept("lighthouse"));
    TqxSmartFeeds readLists;
    readLists.Load();
    ASSERT_TRUE(readLists.FindDaily());
    EXPECT_EQ(readLists.FindDaily()->orwords.CommaText(), "sentence,lighthouse");
}

} // namespace
