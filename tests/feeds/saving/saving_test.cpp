// The saving thread: transactions with the step rule, articles already stored, the linked page
// of short articles, and the texts handed to the vocabulary analyser.
#include "../FeedsTestSupport.h"
#include "../AnalysisTestSupport.h"

#include "core/ThreadSafeStringList.h"
#include "core/model/qxRSSItem.h"
#include "core/store/clsSQLite.h"
#include "feeds/SaveNewItemsThread.h"
#include "feeds/UpdateAnalyser.h"
#include "feeds/VocaBase.h"
#include "feeds/qxTextAnalyser.h"
#include "feeds/UpdateAnalysis.h"

#include <mutex>

using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// Stands in for the text analysis: keeps what it is asked to learn.
class RecordingAnalyser : public IUpdateAnalyser {
public:
    struct Learnt {
        QString text;
        int weight;
    };
    // Keeps a reference to the analyser that made it, so the analyser must outlive the learner.
    // What it is told is stored there, which lets a test read the texts after the learner is gone.
    class Learner : public IVocabularyLearner {
    public:
        explicit Learner(RecordingAnalyser &owner) : m_owner(owner) {}
        void AnalyseText(const QString &text, int weight) override
        {
            // The learner works for the saving thread while the recording belongs to the test's
            // thread, hence the owner's lock around the list.
            std::lock_guard<std::mutex> guard(m_owner.lock);
            m_owner.learnt.push_back({text, weight});
        }
        // The address of a plain int passed off as a base. It gives the tests a recognisable
        // pointer to compare; following it would be undefined behaviour.
        TVocaBase *VocaBase() override { return reinterpret_cast<TVocaBase *>(&m_owner.baseMarker); }

    private:
        RecordingAnalyser &m_owner;
    };

    void SetDictionary(TDictionaryWords *, TStringList *) override {}
    void AddStatistics(TqxRSSItem &) override {}
    std::unique_ptr<IVocabularyLearner> NewLearner(const QString &file) override
    {
        std::lock_guard<std::mutex> guard(lock);
        baseFile = file;
        return std::make_unique<Learner>(*this);
    }

    // Guards learnt and baseFile while the saving thread runs. The tests read both without it,
    // which holds because save() has waited for the thread by then.
    std::mutex lock;
    std::vector<Learnt> learnt;
    QString baseFile;
    int baseMarker = 0;
};

// A list of new articles as the run hands it over; owns the articles.
class NewArticles {
public:
    NewArticles() : list(true, false, false) {}
    // The returned pointer stays good as long as this object lives, so a test can look at what the
    // thread wrote into the article. An empty url becomes a site.test address ending in the guid.
    TqxRSSItem *add(const QString &guid, const QString &description = QStringLiteral("A short text."),
                    const QString &url = QString())
    {
        auto item = std::make_unique<TqxRSSItem>();
        item->guid = guid;
        item->title = QStringLiteral("Title ") + guid;
        item->url = url.isEmpty() ? QStringLiteral("http://site.test/") + guid : url;
        item->description = description;
        item->htmldescription = QStringLiteral("<p>") + description + QStringLiteral("</p>");
        item->published = QStringLiteral("2005-01-04T09:15:00Z");
        item->sourceID = 1;
        item->crawlID = -1;
        // The list gets the bare pointer before ownership moves to m_items. Moving a unique_ptr
        // leaves the article at its address, so the list's entry still fits.
        list.AddObject(guid, item.get());
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    TThreadSafeStringList list;

private:
    std::vector<std::unique_ptr<TqxRSSItem>> m_items;
};

// vocaBaseHanded tells a base handed over as null from a callback that was not called at all;
// vocaBase alone is null in both cases.
struct SaveResult {
    QStringList progress;
    bool vocaBaseHanded = false;
    TVocaBase *vocaBase = nullptr;
    QString fatal;
};

// Runs one saving thread from start to end and collects what it reported. The thread object dies
// on return, so a base that belongs to it must not be followed through the result; the callers
// compare the pointer and no more.
SaveResult save(const QString &path, NewArticles &articles, IUpdateAnalyser *analyser, bool analyse, bool follow)
{
    SaveResult result;
    // The 150 comes back as the weight of each learnt text, which the test of the short articles
    // checks.
    TSaveNewItemsThread thread(path, 150, analyser, &articles.list);
    thread.analyseText = analyse;
    thread.followPermalink = follow;
    thread.publishDateFlag = true;
    // The callbacks write into the local result by reference, so they are set before Start and the
    // thread has to end before this function returns.
    thread.OnFeedProgress = [&result](int, int, const TFeedProgressInfo &info) {
        EXPECT_EQ(info.kind, 0);
        EXPECT_EQ(info.source, nullptr);
        result.progress << info.detailText;
    };
    thread.OnVocaBase = [&result](TVocaBase *base) {
        result.vocaBaseHanded = true;
        result.vocaBase = base;
    };
    thread.Start();
    // Both the exception text and the collected progress are complete only after this wait.
    thread.WaitFor();
    result.fatal = thread.FatalException;
    return result;
}

int storedArticles(const QString &path) { return feedstest::queryInt(path, "SELECT count(*) FROM tblItem"); }

} // namespace

TEST(SavingStep, CountOverHundredHeldWithinTenAndFifty)
{
    // The values sit around the two limits: 999 / 100 is 9 and is raised to 10, 1000 gives exactly
    // 10, 3400 gives 34, and 7000 gives 70, cut to 50.
    const std::pair<int, int> cases[] = {{0, 10}, {250, 10}, {999, 10}, {1000, 10}, {3400, 34}, {5000, 50}, {7000, 50}};
    for (const auto &[count, step] : cases)
        EXPECT_EQ(TSaveNewItemsThread::StepFor(count), step) << count;
}

TEST(SavingThread, CommitsEveryStepAndSkipsStoredArticles)
{
    feedstest::ScratchDatabase database;
    NewArticles articles;
    // The numbers are padded to two digits because the list sorts by key as text: "a10" would come
    // before "a2", and the positions expected below would shift.
    for (int i = 0; i < 25; ++i)
        articles.add(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')));
    {
        // The inner block ends this store's life before the saving thread starts on the same
        // database.
        TqxSQLite store(database.path());
        for (int i = 0; i < 5; ++i) // a00..a04 are stored already
            store.SaveItem(static_cast<TqxRSSItem *>(articles.list.GetObject(i)), true);
    }

    SaveResult first = save(database.path(), articles, nullptr, false, false);
    EXPECT_TRUE(first.fatal.isEmpty()) << first.fatal.toStdString();
    // With 25 articles the step is 10, and it counts newly saved articles, not list positions.
    // Entries 0 to 4 are skipped, so the count stays at 0 and each of them reports, as does entry
    // 5. Entries 5 to 14 make the first ten, saved at 14; entries 15 to 24 make the second, saved
    // at 24.
    EXPECT_EQ(first.progress, QStringList({"About to save", "Processing... (0 of 25)", "Processing... (1 of 25)",
                                           "Processing... (2 of 25)", "Processing... (3 of 25)", "Processing... (4 of 25)",
                                           "Processing... (5 of 25)", "Saving... (14 of 25)", "Processing... (15 of 25)",
                                           "Saving... (24 of 25)"}));
    EXPECT_TRUE(first.vocaBaseHanded);
    // Without analysis the callback still comes, with a null base, so a receiver has to expect
    // null.
    EXPECT_EQ(first.vocaBase, nullptr);
    EXPECT_EQ(storedArticles(database.path()), 25);

    // Everything stored now: nothing saved, "Processing..." at every entry.
    SaveResult again = save(database.path(), articles, nullptr, false, false);
    // "About to save" plus one line for each of the 25 entries: the saved count stays at 0, so no
    // step is ever completed.
    EXPECT_EQ(again.progress.size(), 26);
    EXPECT_EQ(again.progress.last(), "Processing... (24 of 25)");
    EXPECT_EQ(storedArticles(database.path()), 25);
}

// The thread checkpoints its articles itself before it ends, so the next commit of another
// connection (the main form's, still open) has none of its pages to copy into the database file.
TEST(SavingThread, TheSavedArticlesAreInTheDatabaseFileWhenTheThreadEnds)
{
    feedstest::ScratchDatabase database;
    TqxSQLite mainStore(database.path()); // stays open: closing the last connection would checkpoint too
    NewArticles articles;
    for (int i = 0; i < 120; ++i)
        articles.add(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')));
    SaveResult result = save(database.path(), articles, nullptr, false, false);
    EXPECT_TRUE(result.fatal.isEmpty()) << result.fatal.toStdString();
    // The copy takes the database file alone, without SQLite's write-ahead log beside it. Articles
    // still waiting in the log would be absent from the copy.
    const QString alone = database.path() + QStringLiteral(".alone");
    ASSERT_TRUE(QFile::copy(database.path(), alone));
    EXPECT_EQ(storedArticles(alone), 120);
    // Read under its own path the database would show the log's articles too, so this count alone
    // would not prove the checkpoint; the one on the copy does.
    EXPECT_EQ(storedArticles(database.path()), 120);
}

TEST(SavingThread, NoArticlesStillCommitsAndHandsTheBaseOver)
{
    feedstest::ScratchDatabase database;
    NewArticles none;
    RecordingAnalyser analyser;
    SaveResult result = save(database.path(), none, &analyser, true, true);
    // An empty list gives no "Processing..." or "Saving..." line, yet a learner is still asked for
    // and its base handed over.
    EXPECT_EQ(result.progress, QStringList({"About to save"}));
    EXPECT_TRUE(result.vocaBaseHanded);
    EXPECT_EQ(result.vocaBase, reinterpret_cast<TVocaBase *>(&analyser.baseMarker));
    EXPECT_TRUE(analyser.baseFile.endsWith(".txt"));
    EXPECT_TRUE(analyser.learnt.empty());
}

TEST(SavingThread, ShortArticlesFollowTheirLinkAndTextsAreLearnt)
{
    feedstest::ScratchDatabase database;
    HttpTestServer server;
    // The title and the script must not turn up in the extracted text, and its two sentences come
    // back on separate lines.
    server.serve("/story", HttpResponse::ok("<html><head><title>x</title><script>var a;</script></head><body>"
                                            "<p>The whole story is told on this page. It has two sentences here.</p>"
                                            "</body></html>",
                                            "text/html"));
    server.start();

    NewArticles articles;
    // The two lengths stand on either side of the limit: a description of 99 characters counts as
    // short, one of 100 does not.
    const QString exactly100(100, QLatin1Char('w'));
    const QString short99 = QString(99, QLatin1Char('s'));
    TqxRSSItem *followed = articles.add("follow", "Short.", server.url("/story"));
    // The capital extension checks that audio links are recognised whatever their case. Such a
    // link is not downloaded, short description or not.
    TqxRSSItem *audio = articles.add("audio", short99, "http://site.test/show.MP3");
    articles.add("long", exactly100);
    // Nothing listens on this port, so the download fails. That must not end the thread: the
    // article is learnt without page text and saved.
    TqxRSSItem *gone = articles.add("gone", "Short too.",
                                    QStringLiteral("http://127.0.0.1:%1/x").arg(HttpTestServer::unusedPort()));

    RecordingAnalyser analyser;
    SaveResult result = save(database.path(), articles, &analyser, true, true);
    EXPECT_TRUE(result.fatal.isEmpty()) << result.fatal.toStdString();
    EXPECT_TRUE(result.progress.contains("Downloading... " + server.url("/story")));
    EXPECT_FALSE(result.progress.contains("Downloading... http://site.test/show.MP3"));

    EXPECT_EQ(followed->permalinksource, "The whole story is told on this page.\r\nIt has two sentences here.");
    EXPECT_EQ(audio->permalinksource, "");
    EXPECT_EQ(gone->permalinksource, "");

    // A short article is learnt as title, description and page text joined by spaces, so the
    // failed download leaves a trailing space. The long one is learnt as its description alone,
    // without the title.
    QStringList texts;
    for (const auto &l : analyser.learnt) {
        EXPECT_EQ(l.weight, 150);
        texts << l.text;
    }
    // The list is sorted by key: audio, follow, gone, long.
    EXPECT_EQ(texts, QStringList({"Title follow Short. The whole story is told on this page.\r\nIt has two sentences here.",
                                  "Title gone Short too. ", exactly100}));
    EXPECT_EQ(storedArticles(database.path()), 4); // the audio article is saved, only not analysed
}

TEST(SavingThread, WithoutAnalysisNothingIsFetchedOrLearnt)
{
    feedstest::ScratchDatabase database;
    HttpTestServer server;
    server.start();
    NewArticles articles;
    articles.add("one", "Short.", server.url("/page"));
    RecordingAnalyser analyser;
    // Following links is switched on here but analysis is off, and that alone must keep the thread
    // from fetching the page.
    SaveResult result = save(database.path(), articles, &analyser, false, true);
    EXPECT_TRUE(result.vocaBaseHanded);
    EXPECT_EQ(result.vocaBase, nullptr);
    EXPECT_TRUE(analyser.learnt.empty());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(storedArticles(database.path()), 1);
}


TEST(SavingThread, TheUpdateAnalyserGivesStatisticsAndLearnsTheNewArticles)
{
    feedstest::ScratchDatabase database;
    // The hyphen file is a static setting shared by all analysers and outlasts this test. The
    // table is freed after the change so that one loaded earlier is not used with the new setting.
    TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
    TqxTextAnalyser::FreeHyphenTable();
    // The analyser is given pointers into this dictionary, so it is declared first and thereby
    // destroyed last.
    const auto dictionary = NewStandardDictionary();
    TUpdateAnalyser analyser;
    analyser.SetDictionary(&dictionary->words, &dictionary->exclude);

    NewArticles articles;
    TqxRSSItem *item = articles.add("g1", QStringLiteral("The happy cat sat on the red mat. The dog sat on the table."));
    item->htmldescription += QStringLiteral("<img src=\"a.png\">");
    analyser.AddStatistics(*item);
    EXPECT_EQ(item->images, 1);
    // Eight words in the first sentence and six in the second; the words of the title are not
    // among them.
    EXPECT_EQ(item->words, 14);
    EXPECT_GT(item->flesch, 0);
    // The size is that of the plain description; the HTML with the added picture does not count
    // towards it.
    EXPECT_EQ(item->itemsize, item->description.size());

    // The base stays the thread object's: look at it while the thread object lives.
    TSaveNewItemsThread thread(database.path(), 150, &analyser, &articles.list);
    thread.analyseText = true;
    TVocaBase *base = nullptr;
    thread.OnVocaBase = [&base](TVocaBase *handed) { base = handed; };
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(thread.FatalException.isEmpty()) << thread.FatalException.toStdString();
    EXPECT_EQ(storedArticles(database.path()), 1);
    // An ASSERT, since the lines below follow the pointer and a null base would crash the whole
    // test run.
    ASSERT_NE(base, nullptr);
    for (const char *word : {"happy", "table"})
        EXPECT_NE(base->FindConcept(QString::fromLatin1(word)), nullptr) << word;
    EXPECT_EQ(base->FindConcept(QStringLiteral("the")), nullptr); // never counted
}
