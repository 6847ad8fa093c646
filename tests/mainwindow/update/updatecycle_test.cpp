// The update cycle's decisions without a window (guards, new day, the end of an update, the daily
// read list, progress phases, shortened addresses), and the two background checks the main form
// starts: read lists recomputed with their marks, and the feed links of a page probed.
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "feeds/qxRDF.h"
#include "core/tree/BlogTree.h"
#include "mainwindow/PaintPacer.h"
#include "mainwindow/ProcessNewFeeds.h"
#include "mainwindow/ProcessSmartFeeds.h"
#include "mainwindow/UpdateCycle.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using qbtest::HttpResponse;

namespace {

// An update starts only when the window is idle, the dictionary is ready and no wizard is open.
// The table has the one case that starts, one case for each condition failing alone, and one with
// two conditions failing.
TEST(UpdateRules, TimerStartsAnUpdateOnlyWhenIdleReadyAndNoWizard)
{
    struct Case {
        bool idle, dictionary, wizard, starts;
    } cases[] = {
        {true, true, false, true},   {false, true, false, false}, {true, false, false, false},
        {true, true, true, false},   {false, false, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::TimerMayStartUpdate(c.idle, c.dictionary, c.wizard), c.starts)
            << c.idle << c.dictionary << c.wizard;
}

// Days are compared by their whole number, so 8:00 and 23:59 of the 17th are one day and 0:01 on
// the 18th is the next, although only two minutes have passed. The call that returns true also
// stores the new day.
TEST(UpdateRules, NewDayIsTrueOncePerDayAndStoresTheDay)
{
    mwtest::TempHome home;
    QDir().mkpath(home.dataFolder());
    TqxPreferences prefs(home.dataFolder());
    // A date is a count of days and a time is a fraction of one, so their sum is the moment.
    const TDateTime morning = plat::EncodeDate(2026, 12, 17) + plat::EncodeTime(8, 0, 0);
    const TDateTime evening = plat::EncodeDate(2026, 12, 17) + plat::EncodeTime(23, 59, 0);
    const TDateTime next = plat::EncodeDate(2026, 12, 18) + plat::EncodeTime(0, 1, 0);
    EXPECT_TRUE(plat::IsNewDay(prefs, morning));
    EXPECT_EQ(prefs.GetDownloadDay(), plat::DayNumber(morning));
    EXPECT_FALSE(plat::IsNewDay(prefs, evening));
    EXPECT_TRUE(plat::IsNewDay(prefs, next));
    // Stored in the settings file: the next start knows the day.
    TqxPreferences again(home.dataFolder());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetDownloadDay(), plat::DayNumber(next));
    EXPECT_FALSE(plat::IsNewDay(again, next));
    // A clock set back does not make a new day.
    EXPECT_FALSE(plat::IsNewDay(again, morning));
}

TEST(UpdateRules, DateRangeQuestionOnlyWhenTheFilterHidesToday)
{
    // 10:30 is 0.4375 of a day. The last case ends at today - 0.4, which is 0:54 of the same day
    // and earlier than now, yet nothing is asked: the range is compared by days, not by moments.
    // The same holds for the range that ends at midnight today.
    const TDateTime today = plat::EncodeDate(2026, 12, 17) + plat::EncodeTime(10, 30, 0);
    const TDateTime lastWeek = today - 7;
    struct Case {
        bool on;
        TDateTime from, to;
        bool asks;
    } cases[] = {
        {true, lastWeek - 3, lastWeek, true},              // last week
        {true, today - 2, plat::EncodeDate(2026, 12, 17), false}, // ends today (midnight)
        {true, today + 1, today + 3, true},                // starts tomorrow
        {false, lastWeek - 3, lastWeek, false},            // filter off
        {true, plat::EncodeDate(2026, 12, 17), today - 0.4, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::DateRangeHidesToday(c.on, c.from, c.to, today), c.asks) << c.from << " " << c.to;
}

// Words are offered when the update was not aborted, there are words to rate, and it was either
// started by the user or the first of the day. A user's update therefore offers them at any time,
// an automatic one only on a new day.
TEST(UpdateRules, WordsAreOfferedAfterAUserUpdateOrTheFirstOfTheDay)
{
    struct Case {
        bool aborted, vocabulary, newDay, automatic, offered;
    } cases[] = {
        {false, true, false, false, true}, // user update, same day
        {false, true, true, true, true},   // automatic, first of the day
        {false, true, false, true, false}, // automatic, same day
        {true, true, true, false, false},  // aborted
        {false, false, true, false, false}, // nothing learnt
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::OfferWordsForRating(c.aborted, c.vocabulary, c.newDay, c.automatic), c.offered);
}

// New articles change the tray, raise the alert and reload only when the window is visible and not
// minimised. An aborted update always raises its alert, even with the window hidden, but leaves
// the tray as it was and reloads nothing. A finished update with no articles does nothing at all.
TEST(UpdateRules, TheEndOfAnUpdateSetsTrayAlertAndReload)
{
    struct Case {
        bool scored;
        int articles;
        bool visible, minimised;
        QString hint;
        int image;
        QString alert;
        bool reload;
    } cases[] = {
        {true, 12, true, false, "12 New Items", 1, "&nbsp;&nbsp;<br><b>New Feeds</b><br>12 new articles", true},
        {true, 0, true, false, "Quillbox", 0, "", false},
        {true, 5, false, false, "Quillbox", 0, "", false}, // hidden in the tray
        {true, 5, true, true, "Quillbox", 0, "", false},   // minimised
        {false, 0, true, false, "Quillbox", 0, "&nbsp;&nbsp;<br><b>The update was<br> aborted</b><br>", false},
        {false, 0, false, false, "Quillbox", 0, "&nbsp;&nbsp;<br><b>The update was<br> aborted</b><br>", false},
    };
    for (const Case &c : cases) {
        const plat::TUpdateEnd end = plat::EndOfUpdate(c.scored, c.articles, c.visible, c.minimised);
        EXPECT_EQ(end.trayHint, c.hint);
        EXPECT_EQ(end.trayImage, c.image);
        EXPECT_EQ(end.alert, c.alert);
        EXPECT_EQ(end.reload, c.reload);
    }
    // The numbers are, in order, feeds done, feeds in all and articles found.
    EXPECT_EQ(plat::SynchronizedText(7, 25, 31), "7 of 25 feeds synchronized, 31 articles found");
}

TEST(UpdateRules, TheDailyReadListIsReplacedByTheChosenWords)
{
    mwtest::TempHome home;
    TqxSmartFeeds lists;
    TqxSmartFeed *other = lists.Add();
    other->name = "Boats";
    other->orwords.Add("sail");
    other->dirty = false;
    // With no words chosen the function refuses and leaves the lists alone, so no empty daily list
    // is created.
    EXPECT_FALSE(plat::StoreDailyReadList(lists, {}));
    EXPECT_EQ(lists.Count(), 1);

    ASSERT_TRUE(plat::StoreDailyReadList(lists, {"harbour", "fog"}));
    lists.Save();
    TqxSmartFeeds loaded;
    loaded.Load();
    ASSERT_EQ(loaded.Count(), 2);
    TqxSmartFeed *daily = loaded.FindDaily();
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->name, "Daily");
    EXPECT_EQ(daily->orwords.CommaText(), "harbour,fog");
    // A list marked as changed is one that the read-list thread recomputes, so new words have to
    // set the mark.
    EXPECT_TRUE(daily->dirty);

    // The next day's words replace the stored daily read list; the other one stays.
    ASSERT_TRUE(plat::StoreDailyReadList(loaded, {"council"}));
    // The count stays at two because the old daily list is replaced and not joined by a second
    // one. Its words are the new ones only: "harbour" and "fog" are gone.
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.FindDaily()->orwords.CommaText(), "council");
    EXPECT_EQ(loaded.GetFeed(0)->name, "Boats");
}

TEST(ProgressRules, PhasesRowsAndShortenedAddresses)
{
    EXPECT_EQ(plat::ProgressPhaseFor("About to update")->header, "1/3 Synchronizing feeds");
    EXPECT_FALSE(plat::ProgressPhaseFor("About to update")->hideRows);
    // The text only has to begin with the key, so the number of items may follow it. A text that
    // begins with no key, or with a key in other case, gives no phase, and the header on show can
    // stay.
    EXPECT_EQ(plat::ProgressPhaseFor("About to save 1500 items")->header, "2/3 Saving and analysing");
    EXPECT_TRUE(plat::ProgressPhaseFor("About to save")->hideRows);
    EXPECT_EQ(plat::ProgressPhaseFor("About to score")->header, "3/3 Scoring feeds");
    EXPECT_FALSE(plat::ProgressPhaseFor("Scoring ...").has_value());
    EXPECT_FALSE(plat::ProgressPhaseFor("about to save").has_value()); // the keys are exact

    // Workers 1 to 6 have the row of their own number. The values outside that range tried here,
    // 7, 0 and -1, all land on row 1, so the result can always be used as a row.
    for (auto [worker, row] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {6, 6}, {7, 1}, {0, 1}, {-1, 1}})
        EXPECT_EQ(plat::ProgressRowFor(worker), row) << worker;

    // One character is 1 wide here.
    const auto width = [](const QString &text) { return int(text.size()); };
    // The address is 50 characters long and fits into 200 unchanged. At 40 it is cut to host and
    // file name, 16 + 5 + 7 = 28 characters. At 20 those 28 are too wide as well, and the form
    // with a leading "/.../" is returned.
    const QString url = "http://news.example.org/feeds/world/latest/rss.xml";
    EXPECT_EQ(plat::ShortenUrl(url, 200, width), url);
    EXPECT_EQ(plat::ShortenUrl(url, 40, width), "news.example.org/.../rss.xml");
    EXPECT_EQ(plat::ShortenUrl(url, 20, width), "/.../news.example.org/.../rss.xml");
    // Without a file name the whole address stands in for it.
    EXPECT_EQ(plat::ShortenUrl("http://news.example.org/feeds/world/latest/", 30, width),
              "/.../news.example.org/.../http://news.example.org/feeds/world/latest/");
}

// --- the read-list thread ---

class ReadListThread : public ::testing::Test {
protected:
    // Prepares a store whose three titles decide the counts expected later: "Boats" finds two
    // articles, "council" one and "sea" one. "Boats at sea" belongs to two lists at once.
    void SetUp() override
    {
        m_path = mwtest::MakeFixtureStore(m_home.path() + "/quillbox.db");
        TqxSQLite store(m_path);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &db), SQLITE_OK);
        // Articles of the first feed: two about boats, one about the council.
        for (const char *title : {"Boats in the harbour", "Boats at sea", "The council met"}) {
            // One placeholder fills title, address, description and guid, so each article gets a
            // guid of its own. The titles go straight into the SQL text and must not contain an
            // apostrophe.
            const QString sql = QStringLiteral("INSERT INTO tblItem(title,url,description,sourceID,guid,dateadded,"
                                               "markItem,dateadded_daynum,score) VALUES('%1','http://x/%1','%1',1,"
                                               "'%1','2026-12-01T10:00:00+00:00',1,46357,10)")
                                    .arg(QString::fromLatin1(title));
            ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(db);
    }
    // Takes pairs of comma-separated words and the changed mark, and saves them as the lists that
    // the thread will load. The mark decides whether the thread works on a list.
    void writeReadLists(const std::vector<std::pair<QString, bool>> &lists)
    {
        TqxSmartFeeds feeds;
        for (const auto &[words, dirty] : lists) {
            TqxSmartFeed *feed = feeds.Add();
            feed->name = "List " + words;
            feed->uid = "uid-" + words; // made in one instant, they would share one
            feed->orwords.SetCommaText(words);
            feed->dirty = dirty;
        }
        feeds.Save();
    }
    // Opens a connection of its own, so it counts what the thread has really written to the file.
    // The result is -1 if the query yields no row, which no expected count equals.
    int members(int32_t sourceId)
    {
        sqlite3 *db = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM tblSmartFeedItems WHERE sourceID=?", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, sourceId);
        int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }

    mwtest::TempHome m_home;
    QString m_path;
};

TEST_F(ReadListThread, ChangedReadListsAreMarkedInTurnAndStoredWithTheirArticles)
{
    writeReadLists({{"Boats", true}, {"nothing", false}, {"council", true}, {"sea", true}});
    // Starts empty. Marking a list that the tree does not know yet adds a node for it, which is
    // how the nodes counted at the end come about.
    TBlogTree tree;
    TProcessSmartFeeds thread(m_path);
    QStringList events;
    // Called on the main thread, so the handler may touch the tree and the event list without a
    // lock.
    thread.OnReadListStarted = [&](const TqxSmartFeed &list) {
        EXPECT_TRUE(plat::MainThreadDispatcher::IsMainThread());
        tree.MarkReadListProcessing(list, true);
        events << "start " + list.name;
        // Only this one is being processed now.
        int marked = 0;
        // Adds up the marks of all nodes. A sum of 1 shows that the mark of the previous list was
        // taken off before this one started.
        for (TBlogTreeNode *node : tree.GetReadListNodes())
            marked += TBlogTree::IsReadListProcessing(node);
        EXPECT_EQ(marked, 1);
    };
    thread.OnReadListDone = [&](const TqxSmartFeed &list) {
        TBlogTreeNode *node = tree.MarkReadListProcessing(list, false);
        EXPECT_FALSE(TBlogTree::IsReadListProcessing(node));
        // By the time a list is reported as done it has its source number, the key under which its
        // articles are stored.
        EXPECT_GT(list.sourceid, 0);
        events << "done " + list.name;
    };
    bool ended = false;
    thread.OnTerminate = [&](TThread *) { ended = true; };
    thread.Start();
    // The main thread has to keep serving events while it waits, since the handlers above run on
    // it; blocking here would hold them up.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return ended; }, 20000));
    EXPECT_TRUE(thread.FatalException.isEmpty()) << thread.FatalException.toStdString();
    // Start and done alternate strictly, in the stored order of the lists. "List nothing" was not
    // marked as changed and does not appear.
    EXPECT_EQ(events, QStringList({"start List Boats", "done List Boats", "start List council", "done List council",
                                   "start List sea", "done List sea"}));
    EXPECT_TRUE(thread.saved);
    // The read lists were written back: none is left marked as changed, each has its source.
    TqxSmartFeeds after;
    after.Load();
    ASSERT_EQ(after.Count(), 4);
    for (int i = 0; i < after.Count(); ++i)
        EXPECT_EQ(after.GetFeed(i)->dirty, false) << i;
    // Index 1 is the unchanged list and is left out. The other three match the titles from SetUp:
    // two boats, one council, one sea.
    EXPECT_EQ(members(after.GetFeed(0)->sourceid), 2);
    EXPECT_EQ(members(after.GetFeed(2)->sourceid), 1);
    EXPECT_EQ(members(after.GetFeed(3)->sourceid), 1);
    EXPECT_EQ(tree.GetReadListNodes().size(), 3u);
}

// Without a changed list neither handler runs, yet the lists are still written back. Waiting with
// WaitFor is enough here because no event is expected.
TEST_F(ReadListThread, NoChangedReadListRaisesNoEventButSaves)
{
    writeReadLists({{"Boats", false}});
    TProcessSmartFeeds thread(m_path);
    int events = 0;
    thread.OnReadListStarted = [&](const TqxSmartFeed &) { ++events; };
    thread.OnReadListDone = [&](const TqxSmartFeed &) { ++events; };
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(thread.saved);
}

// --- the feed-link probe ---

class FeedProbe : public ::testing::Test {
protected:
    // The server offers two feeds, two pages that are not feeds and one address that answers 404.
    // The addresses are set up before the server starts.
    void SetUp() override
    {
        const QByteArray rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Harbour news</title>"
                               "<link>http://harbour.test/</link><description>Boats</description></channel></rss>";
        const QByteArray atom = "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Fog</title>"
                                "</feed>";
        server.serve("/rss.xml", HttpResponse::ok(rss, "application/rss+xml"));
        server.serve("/atom.xml", HttpResponse::ok(atom, "application/atom+xml"));
        server.serve("/page.html", HttpResponse::ok("<html><body><p>Just a page<br></p></body></html>", "text/html"));
        server.serve("/about.xhtml", HttpResponse::ok("<html><body/></html>", "application/xhtml+xml"));
        server.serve("/gone.xml", HttpResponse::withStatus(404));
        server.start();
    }

    // The starting values mean "nothing reported": found stays false and tab stays -1 unless the
    // handler runs, which tells a silent probe from one that reported.
    struct Result {
        bool found = false;
        bool ended = false;
        TProbedFeeds feeds;
        int tab = -1;
    };
    Result probe(const QStringList &paths, int tab)
    {
        QStringList addresses;
        for (const QString &path : paths)
            addresses << server.url(path);
        Result result;
        // The thread frees itself when it ends, so it is not deleted here and must not be used
        // after the wait. FreeOnTerminate and the handlers are set before Start, since the thread
        // may finish at any time after it. The handlers write to the local result, which is why
        // the function waits for the end before returning.
        auto *thread = new TqxProcessNewFeeds(addresses, tab);
        thread->OnFeedsFound = [&result](TqxProcessNewFeeds *, TProbedFeeds feeds, int tabIndex) {
            EXPECT_TRUE(plat::MainThreadDispatcher::IsMainThread());
            result.found = true;
            result.feeds = std::move(feeds);
            result.tab = tabIndex;
        };
        thread->OnTerminate = [&result](TThread *) { result.ended = true; };
        thread->FreeOnTerminate = true;
        thread->Start();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return result.ended; }, 20000));
        return result;
    }

    qbtest::HttpTestServer server;
};

TEST_F(FeedProbe, FeedsAmongPagesAreHandedBackWithTheirChannels)
{
    const Result r = probe({"/page.html", "/rss.xml", "/atom.xml"}, 3);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.tab, 3);
    // As soon as one feed is among the addresses the whole list comes back in the order asked, the
    // ordinary page included; its kind tells it apart.
    ASSERT_EQ(r.feeds.size(), 3u);
    EXPECT_EQ(r.feeds[0].info->kind, fkOther);
    EXPECT_EQ(r.feeds[1].address, server.url("/rss.xml"));
    EXPECT_EQ(r.feeds[1].info->kind, fkRSS);
    EXPECT_EQ(r.feeds[1].info->title, "Harbour news");
    EXPECT_EQ(r.feeds[2].info->kind, fkAtom);
}

// The second page is sent with an XML content type but is still not a feed. With no feed at all
// the handler is not called, not even with an empty list.
TEST_F(FeedProbe, OnlyPagesRaiseNothing)
{
    const Result r = probe({"/page.html", "/about.xhtml"}, 1);
    EXPECT_FALSE(r.found);
}

TEST_F(FeedProbe, AFailingAddressStopsTheProbeButWhatWasFoundComes)
{
    // The failing address lies between two good feeds. The first was probed before the failure and
    // is still reported; the third would have been found if the probe had gone on, and the
    // server's list of requests shows that it was never asked for.
    const Result r = probe({"/rss.xml", "/gone.xml", "/atom.xml"}, 0);
    ASSERT_TRUE(r.found);
    ASSERT_EQ(r.feeds.size(), 1u);
    EXPECT_EQ(r.feeds[0].info->kind, fkRSS);
    // The probe did not go on past the failure.
    for (const auto &request : server.requests())
        EXPECT_NE(request.path, "/atom.xml");
}

} // namespace

// A value offered while the last write is younger than the interval waits for the rest of it;
// values offered meanwhile ride along with the one write.
TEST(PaintPacer, WritesAtMostOncePerIntervalAndTheLastValueArrives)
{
    // An answer of 0 means write now, a positive one is the milliseconds to wait, and -1 means a
    // write is already due. The answer is not compared for steps that report the timer's write.
    struct Step {
        const char *what;
        qint64 now;
        bool written; // the timer's write (Written) instead of an offer
        qint64 answer;
    };
    // With an interval of 250, the write at 1000 makes 1100 wait 150, and 1200 finds that wait
    // already running. The timer writes at 1250, so 1260 waits 240. An offer answered with 0
    // counts as a write itself: after 2000 the next may follow at exactly 2250.
    const Step steps[] = {
        {"first value: at once", 1000, false, 0},
        {"100 ms later: waits the rest", 1100, false, 150},
        {"a third meanwhile: already due", 1200, false, -1},
        {"the timer writes", 1250, true, 0},
        {"just after: waits", 1260, false, 240},
        {"the timer writes again", 1500, true, 0},
        {"a long pause: at once", 2000, false, 0},
        {"at once again after the interval", 2250, false, 0},
    };
    plat::TPaintPacer pacer(250);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.written)
            pacer.Written(step.now);
        else
            EXPECT_EQ(pacer.Offer(step.now), step.answer);
    }
    // This offer starts a wait after the write at 2250, which Cancel then drops. The offer at 2400
    // therefore gets a wait again and not -1. It is 100, up to 2500, so Cancel keeps the time of
    // the last write.
    pacer.Offer(2300);
    pacer.Cancel(); // the display was reset: the next value is not taken as due
    EXPECT_EQ(pacer.Offer(2400), 100);
}
