#include "feeds/ScoreItems.h"

#include "../FeedsTestSupport.h"
#include "core/model/qxRSSItem.h"
#include "feeds/VocaBase.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace {

// An in-memory stand-in of the store connection: articles given by the test, every write recorded.
class MemoryStore : public IScoreStore {
public:
    struct Statistics {
        int32_t score, images, words, itemsize, flesch;
        double density;
        std::array<int, 9> counts;
    };

    int LoadReadLists() override { return readLists; }
    void RefreshReadLists(const std::function<void()> &listDone) override
    {
        for (int i = 0; i < readLists; ++i) {
            log << QStringLiteral("refresh %1").arg(i);
            listDone();
        }
    }
    void ResetScores(TDateTime from, TDateTime to) override
    {
        log << QStringLiteral("reset %1 %2").arg(QString::number(from, 'f', 2), QString::number(to, 'f', 2));
        for (TqxRSSItem &a : articles)
            a.score = -1;
    }
    void LoadUnscoredItems(int pastDays) override
    {
        log << QStringLiteral("load %1").arg(pastDays);
        loaded = std::make_unique<TqxRSSCollection>();
        for (const TqxRSSItem &a : articles) {
            if (a.score != -1)
                continue;
            TqxRSSItem *copy = loaded->Add();
            copy->id = a.id;
            copy->title = a.title;
            copy->description = a.description;
            copy->htmldescription = a.htmldescription;
            copy->permalinksource = a.permalinksource;
            copy->sourceID = a.sourceID;
        }
    }
    TqxRSSCollection &Items() override { return *loaded; }
    void BeginTransaction() override { ++begins; }
    bool CommitTransaction() override
    {
        ++commits;
        return true;
    }
    void UpdateItemStatistics(int32_t score, int32_t itemId, double density, int32_t images, int32_t words,
                              int32_t itemsize, int32_t flesch, const std::array<int, 9> &counts) override
    {
        stats[itemId] = {score, images, words, itemsize, flesch, density, counts};
        for (TqxRSSItem &a : articles)
            if (a.id == itemId)
                a.score = score;
    }

    TqxRSSItem &Add(const QString &title, const QString &description)
    {
        articles.emplace_back();
        TqxRSSItem &a = articles.back();
        a.id = int(articles.size());
        a.title = title;
        a.description = description;
        return a;
    }

    std::deque<TqxRSSItem> articles;
    std::unique_ptr<TqxRSSCollection> loaded = std::make_unique<TqxRSSCollection>();
    int readLists = 0;
    int begins = 0;
    int commits = 0;
    QStringList log;
    std::map<int, Statistics> stats;
};

QString fixtureHyphens() { return QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens"); }

class Scoring : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        TqxTextAnalyser::FreeHyphenTable();
        TqxTextAnalyser::HyphenModule = fixtureHyphens();
        dictionary = NewStandardDictionary();
        runAnalyser = std::make_unique<TqxTextAnalyser>(false);
        runAnalyser->SetDictionaryWords(&dictionary->words);
        runAnalyser->SetExcludeWords(&dictionary->exclude);
        base = std::make_unique<TVocaBase>(m_dir.filePath("vocabase.txt"));
    }
    void TearDown() override
    {
        TqxTextAnalyser::FreeHyphenTable();
        qputenv("XDG_DATA_HOME", m_oldData);
    }

    void addConcept(const char *word, double weight, int frequency = 2, uint8_t wordType = 0, int extra = 0)
    {
        TConcept c;
        c.Concept = QString::fromLatin1(word);
        c.Weight = weight;
        c.Frequency = frequency;
        c.wordType = wordType;
        c.ExtraWeight = extra;
        base->AddConcept(c, 0, 0);
        // Frequency, weight and kind as given (a new concept keeps them).
        TConcept *stored = base->FindConcept(c.Concept);
        ASSERT_NE(stored, nullptr) << word;
        stored->Frequency = frequency;
        stored->wordType = wordType;
        stored->Weight = weight;
    }

    std::unique_ptr<FixtureDictionary> dictionary;
    std::unique_ptr<TqxTextAnalyser> runAnalyser;
    std::unique_ptr<TVocaBase> base;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
};

TWords textWords(int distinct, std::initializer_list<std::pair<const char *, int>> counted)
{
    TWords words;
    for (const auto &[text, count] : counted)
        words.AddWord(QString::fromLatin1(text))->wordcount = count;
    for (int i = words.Count(); i < distinct; ++i)
        words.AddWord(QStringLiteral("filler%1").arg(i));
    return words;
}

} // namespace

TEST_F(Scoring, ScoresFollowTheWorkedNumbers)
{
    addConcept("apple", 100);                 // wordType 0, frequency 2
    addConcept("banana", 100, 1);             // met once: never counts
    addConcept("cherry", 50, 2, 1, 0);
    base->FindConcept(QStringLiteral("cherry"))->ExtraWeight = 20;
    addConcept("durian", 300, 2, 2);          // another kind: counted, adds nothing
    const auto concepts = base->CopyConcepts();

    struct Case {
        const char *name;
        TWords words;
        int expected;
    };
    std::vector<Case> cases;
    cases.push_back({"four words score 0", textWords(4, {{"apple", 3}}), 0});
    // v = 100 + e^1.5 = 104.48; factor 1.03; total 107; counter 2: 107 / 20 words = 5.
    cases.push_back({"one match", textWords(20, {{"apple", 3}}), 5});
    cases.push_back({"met once", textWords(20, {{"banana", 50}}), 0});
    // 250 occurrences count as 100: factor 2.0, 208.96 -> 208; 208 / 20 = 10.
    cases.push_back({"capped occurrences", textWords(20, {{"APPLE", 250}}), 10});
    // (trunc(50 + e^0.75) = 52, plus 20 = 72) * 1.01 = 72.72 -> 72; 72 / 20 = 3.
    cases.push_back({"always important", textWords(20, {{"cherry", 1}}), 3});
    // wordType 2 adds nothing but counts: 107 / 20 still.
    cases.push_back({"other kind", textWords(20, {{"apple", 3}, {"durian", 1}}), 5});
    for (const auto &c : cases)
        EXPECT_EQ(TScoreItems::Score(c.words, *concepts, 0), c.expected) << c.name;
}

TEST_F(Scoring, ElevenMatchesDivideByTheCounter)
{
    const char *names[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
                           "juliet", "kilo"};
    TWords words;
    for (const char *n : names) {
        addConcept(n, 100);
        words.AddWord(QString::fromLatin1(n))->wordcount = 1;
    }
    for (int i = 0; i < 40; ++i)
        words.AddWord(QStringLiteral("filler%1").arg(i));
    // Each adds trunc(104.48 * 1.01) = 105; counter 12: 1155 / 12 = 96 (not 1155 / 51).
    EXPECT_EQ(TScoreItems::Score(words, *base->CopyConcepts(), 0), 96);
}

TEST_F(Scoring, APassScoresTheUnscoredArticlesWithTheirStatistics)
{
    addConcept("happy", 100);
    MemoryStore store;
    store.readLists = 2;
    TqxRSSItem &a = store.Add(QStringLiteral("  Happy cats  "),
                              QStringLiteral("The happy cat sat on the mat. Dogs bark at the table!"));
    a.htmldescription = QStringLiteral("<img src=\"a.png\"><img src=\"b.svg\"><IMG SRC=\"c.JPEG\">");
    a.permalinksource = QStringLiteral(" The dog ran. ");
    store.Add(QStringLiteral("Already"), QStringLiteral("scored before")).score = 12;

    TScoreItems scoring(*runAnalyser);
    scoring.store = &store;
    scoring.vocaBase = base.get();
    scoring.pastDays = 7;
    QStringList progress;
    scoring.OnProgress = [&](TScoreItems *, const QString &text, int maximum, int position) {
        progress << QStringLiteral("%1 %2 %3").arg(text).arg(maximum).arg(position);
    };
    int errors = 0;
    scoring.OnError = [&](const QString &) { ++errors; };
    scoring.Start(0, 0);

    EXPECT_EQ(progress, QStringList({"About to process Smart Feeds 1 0", "Processing Readlist... 2 1",
                                     "Processing Readlist... 2 2", "About to score 1 0", "Scoring ... 1 0",
                                     "Scoring ... 1 1", "Scored finished 1 1"}));
    EXPECT_EQ(store.log, QStringList({"refresh 0", "refresh 1", "load 7"})); // no range: nothing reset
    EXPECT_EQ(scoring.readListCount, 2);
    EXPECT_EQ(scoring.readListsDone, 2);
    EXPECT_EQ(scoring.articleCount, 1);
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(store.stats.size(), 1u);
    const MemoryStore::Statistics &s = store.stats.at(1);
    // Text: "Happy cats The happy cat sat on the mat. Dogs bark at the table! The dog ran." — 17 tokens.
    EXPECT_EQ(s.words, 17);
    EXPECT_EQ(s.images, 2);
    EXPECT_EQ(s.itemsize, a.description.size());
    EXPECT_EQ(s.density, 0);
    // happy (twice) is the only concept: trunc(104.48 * 1.02) = 106 over the collection's 8 words
    // (happy cat sat mat dog bark table ran).
    EXPECT_EQ(s.score, 13);
    EXPECT_EQ(s.counts[0], 6); // cats cat mat Dogs table dog
    EXPECT_EQ(s.counts[1], 2); // Happy happy
    EXPECT_EQ(s.counts[6], 2); // sat bark
    // Sentences: the mark after "mat", "table!", "ran." (the end of the text) and the end: 4.
    // Syllables from the fixture table: unknown words count 1 each.
    EXPECT_EQ(s.flesch, TqxTextAnalyser::Flesch(17, 4, scoring.TextAnalyser().CountSyllables(
                                                           *scoring.TextAnalyser().SplitWords(
                                                               QStringLiteral("Happy cats The happy cat sat on the "
                                                                              "mat Dogs bark at the table The dog ran"),
                                                               false))));
    EXPECT_EQ(store.commits, 2);
}

TEST_F(Scoring, CommitsAndReportsEveryStepArticles)
{
    MemoryStore store;
    for (int i = 0; i < 3400; ++i)
        store.Add(QStringLiteral("Title"), QStringLiteral("cat"));
    TScoreItems scoring(*runAnalyser);
    scoring.store = &store;
    scoring.vocaBase = base.get();
    int scoringReports = 0;
    scoring.OnProgress = [&](TScoreItems *, const QString &text, int maximum, int position) {
        if (text == "Scoring ..." && maximum == 3400) {
            EXPECT_EQ(position % 34, 0);
            ++scoringReports;
        }
    };
    scoring.Start(0, 0);
    EXPECT_EQ(scoringReports, 100);
    EXPECT_EQ(store.commits, 101); // every 34 articles and once at the end
    EXPECT_EQ(store.stats.size(), 3400u);
}

TEST_F(Scoring, RescoringRangeResetsScoresFirst)
{
    MemoryStore store;
    store.Add(QStringLiteral("Old"), QStringLiteral("happy cat")).score = 40;
    TScoreItems scoring(*runAnalyser);
    scoring.store = &store;
    scoring.vocaBase = base.get();
    scoring.Start(39000.5, 38990.25);
    EXPECT_EQ(store.log, QStringList({"reset 38990.25 39000.50", "load 3"}));
    EXPECT_EQ(scoring.articleCount, 1);
    // One date of 0: no range.
    store.log.clear();
    scoring.Start(39000.5, 0);
    EXPECT_EQ(store.log, QStringList({"load 3"}));
    EXPECT_EQ(scoring.articleCount, 0);
}

TEST_F(Scoring, WithoutADictionaryTheErrorIsShownOnceAndArticlesAreStillScored)
{
    TStringList emptyExclude;
    TqxTextAnalyser bare(false);
    bare.SetExcludeWords(&emptyExclude);
    MemoryStore store;
    for (int i = 0; i < 5; ++i)
        store.Add(QStringLiteral("Title"), QStringLiteral("a description"));
    TScoreItems scoring(bare);
    scoring.store = &store;
    scoring.vocaBase = base.get();
    QStringList errors;
    scoring.OnError = [&](const QString &message) { errors << message; };
    scoring.Start(0, 0);
    EXPECT_EQ(errors, QStringList({"Error in TScoreItems.Start"}));
    ASSERT_EQ(store.stats.size(), 5u);
    EXPECT_EQ(store.stats.at(3).score, 0);
    EXPECT_EQ(store.stats.at(3).words, 0);
}

TEST_F(Scoring, AbortStopsBeforeTheNextArticle)
{
    MemoryStore store;
    for (int i = 0; i < 30; ++i)
        store.Add(QStringLiteral("Title"), QStringLiteral("cat"));
    TScoreItems scoring(*runAnalyser);
    scoring.store = &store;
    scoring.vocaBase = base.get();
    scoring.OnProgress = [&](TScoreItems *sender, const QString &text, int, int position) {
        if (text == "Scoring ..." && position == 10)
            sender->Abort();
    };
    scoring.Start(0, 0);
    EXPECT_EQ(store.stats.size(), 11u); // the article at the report is scored, then the pass stops
    EXPECT_EQ(scoring.articleCount, 30);
}

TEST_F(Scoring, APassKeepsItsConceptsWhenTheBaseIsReloaded)
{
    addConcept("happy", 100);
    base->SaveToFile();
    MemoryStore store;
    for (int i = 0; i < 25; ++i)
        store.Add(QStringLiteral("Happy happy"), QStringLiteral("happy cat mat dog table"));
    TScoreItems scoring(*runAnalyser);
    scoring.store = &store;
    scoring.vocaBase = base.get();
    scoring.OnProgress = [&](TScoreItems *, const QString &text, int, int position) {
        if (text == "Scoring ..." && position == 10) {
            // The user trains meanwhile: the base is changed, saved and read again.
            base->SetWeight(QStringLiteral("happy"), true, 400);
            base->LoadFromFile();
        }
    };
    scoring.Start(0, 0);
    ASSERT_EQ(store.stats.size(), 25u);
    EXPECT_EQ(store.stats.at(1).score, store.stats.at(25).score); // the weights at the start of the pass
    EXPECT_DOUBLE_EQ(base->FindConcept(QStringLiteral("happy"))->Weight, 400);
}

TEST_F(Scoring, TheThreadReportsOnTheMainThreadAndKeepsTheCount)
{
    addConcept("happy", 100);
    MemoryStore store;
    for (int i = 0; i < 60; ++i)
        store.Add(QStringLiteral("Happy day"), QStringLiteral("happy cat sat on the mat with a dog"));
    TScoreItemsThread thread(QStringLiteral("unused.db"), base.get(), *runAnalyser);
    thread.store = &store;
    thread.pastDays = 5;
    QStringList texts;
    thread.OnProgress = [&](TScoreItemsThread *sender, const QString &text, int, int) {
        EXPECT_EQ(sender, &thread);
        EXPECT_TRUE(plat::MainThreadDispatcher::IsMainThread());
        texts << text;
    };
    thread.Start();
    // The user's base changes on the main thread while the pass copies it.
    for (int i = 0; i < 200; ++i) {
        TConcept c;
        c.Concept = QStringLiteral("word%1").arg(i);
        c.Frequency = 2;
        base->AddConcept(c, 10, 0);
    }
    thread.WaitFor();
    EXPECT_TRUE(thread.FatalException.isEmpty()) << thread.FatalException.toStdString();
    EXPECT_EQ(thread.articleCount, 60);
    EXPECT_EQ(store.stats.size(), 60u);
    EXPECT_EQ(texts.back(), "Scored finished");
    EXPECT_EQ(store.log.back(), "load 5");
}

TEST_F(Scoring, TheThreadMakesItsOwnConnection)
{
    MemoryStore *made = nullptr;
    QString madeFor;
    TScoreItemsThread::StoreFactory = [&](const QString &path) {
        auto store = std::make_unique<MemoryStore>();
        store->Add(QStringLiteral("Title"), QStringLiteral("cat"));
        made = store.get();
        madeFor = path;
        return store;
    };
    {
        TScoreItemsThread thread(QStringLiteral("/tmp/quillbox.db"), base.get(), *runAnalyser);
        thread.Start();
        thread.WaitFor();
        EXPECT_EQ(thread.articleCount, 1);
        EXPECT_EQ(madeFor, "/tmp/quillbox.db");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->stats.size(), 1u);
    }
    TScoreItemsThread::StoreFactory = nullptr;
    TScoreItemsThread orphan(QStringLiteral("/tmp/quillbox.db"), base.get(), *runAnalyser);
    orphan.Start();
    orphan.WaitFor();
    EXPECT_FALSE(orphan.FatalException.isEmpty());
}

TEST_F(Scoring, AbortingTheThread)
{
    MemoryStore store;
    for (int i = 0; i < 500; ++i)
        store.Add(QStringLiteral("Title"), QStringLiteral("cat dog"));
    TScoreItemsThread thread(QString(), base.get(), *runAnalyser);
    thread.store = &store;
    thread.OnProgress = [&](TScoreItemsThread *sender, const QString &text, int, int position) {
        if (text == "Scoring ..." && position == 20)
            sender->Abort();
    };
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(thread.Terminated());
    EXPECT_EQ(store.stats.size(), 21u);
    EXPECT_EQ(thread.articleCount, 500);
}
