#include "feeds/ScoreItems.h"

#include "tests/core/ScratchUserFolders.h"
#include "tests/core/store/StoreTestSupport.h"

#define QB_FEEDS_TESTS_WITH_STORE
#include "../AnalysisTestSupport.h"
#include "core/qxSmartFeeds.h"
#include "feeds/VocaBase.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

using storetest::StoreTest;

QString fixtureHyphens() { return QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens"); }

// A copy of the template database with a feed, the user's folders in a scratch place, a small
// dictionary and a vocabulary base of the test's own.
class Scoring : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        TqxTextAnalyser::FreeHyphenTable();
        TqxTextAnalyser::HyphenModule = fixtureHyphens();
        dictionary = NewStandardDictionary();
        runAnalyser = std::make_unique<TqxTextAnalyser>(false);
        runAnalyser->SetDictionaryWords(&dictionary->words);
        runAnalyser->SetExcludeWords(&dictionary->exclude);
        base = std::make_unique<TVocaBase>(folders.root() + "vocabase.txt");
        addFeedRow(1, QStringLiteral("Feed"));
        today = int(plat::Trunc(plat::Now()));
    }
    void TearDown() override
    {
        TqxTextAnalyser::FreeHyphenTable();
        StoreTest::TearDown();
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

    // Unscored articles added today, "Title <n>" and the description, in one transaction.
    void addArticles(int from, int count, const QString &description)
    {
        QString sql = QStringLiteral("BEGIN;");
        for (int id = from; id < from + count; ++id)
            sql += QStringLiteral("INSERT INTO tblItem (ID, sourceID, guid, markItem, readtime, score, title, "
                                  "description, dateadded_daynum) VALUES (%1, 1, 'g%1', 1, 0, -1, 'Title %1', "
                                  "'%2', %3);")
                       .arg(id)
                       .arg(description)
                       .arg(today);
        exec(sql + QStringLiteral("COMMIT;"));
    }
    int scored() { return count(QStringLiteral("tblItem"), QStringLiteral("WHERE score <> -1")); }
    QString score(int id) { return value(QStringLiteral("SELECT score FROM tblItem WHERE ID=%1").arg(id)); }

    std::unique_ptr<TScoreItems> newScoring(TqxTextAnalyser &analyser)
    {
        auto scoring = std::make_unique<TScoreItems>(analyser);
        scoring->store = store.get();
        scoring->vocaBase = base.get();
        return scoring;
    }

    ScratchUserFolders folders;
    std::unique_ptr<FixtureDictionary> dictionary;
    std::unique_ptr<TqxTextAnalyser> runAnalyser;
    std::unique_ptr<TVocaBase> base;
    int today = 0;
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
    {
        TqxSmartFeeds feeds;
        TqxSmartFeed *cats = feeds.Add();
        cats->name = QStringLiteral("Cats");
        cats->orwords.Add(QStringLiteral("happy"));
        TqxSmartFeed *none = feeds.Add();
        none->name = QStringLiteral("Nothing");
        none->orwords.Add(QStringLiteral("zeppelin"));
        feeds.Save();
    }
    addItemRow(1, 1, {QStringLiteral("title='  Happy cats  '"),
                      QStringLiteral("description='The happy cat sat on the mat. Dogs bark at the table!'"),
                      QStringLiteral("htmldescription='<img src=\"a.png\"><img src=\"b.svg\"><IMG SRC=\"c.JPEG\">'"),
                      QStringLiteral("permalinkSource=' The dog ran. '"),
                      QStringLiteral("dateadded_daynum=%1").arg(today)});
    addItemRow(2, 1, {QStringLiteral("title='Already'"), QStringLiteral("description='scored before'"),
                      QStringLiteral("score=12"), QStringLiteral("dateadded_daynum=%1").arg(today)});
    addItemRow(3, 1, {QStringLiteral("title='Old happy news'"), QStringLiteral("description='long ago'"),
                      QStringLiteral("dateadded_daynum=%1").arg(today - 30)});

    auto scoring = newScoring(*runAnalyser);
    scoring->pastDays = 7;
    QStringList progress;
    scoring->OnProgress = [&](TScoreItems *, const QString &text, int maximum, int position) {
        progress << QStringLiteral("%1 %2 %3").arg(text).arg(maximum).arg(position);
    };
    int errors = 0;
    scoring->OnError = [&](const QString &) { ++errors; };
    scoring->Start(0, 0);

    EXPECT_EQ(progress, QStringList({"About to process Smart Feeds 1 0", "Processing Readlist... 2 1",
                                     "Processing Readlist... 2 2", "About to score 1 0", "Scoring ... 1 0",
                                     "Scoring ... 1 1", "Scored finished 1 1"}));
    EXPECT_EQ(scoring->readListCount, 2);
    EXPECT_EQ(scoring->readListsDone, 2);
    EXPECT_EQ(scoring->articleCount, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(store->OnReadListDone, nullptr);

    // Text: "Happy cats The happy cat sat on the mat. Dogs bark at the table! The dog ran." (17 tokens).
    // happy (twice) is the only concept: trunc(104.48 * 1.02) = 106 over the collection's 8 words
    // (happy cat sat mat dog bark table ran): 13. Nouns cats cat mat Dogs table dog; adjectives Happy
    // happy; verbs sat bark; unknown ran and the four The/the, which are no dictionary entries (the
    // exclude list drops them after they were counted). Sentences: the mark after "mat", "table!", "ran." and the
    // end of the text.
    const int flesch = TqxTextAnalyser::Flesch(17, 4, scoring->TextAnalyser().CountSyllables(
        *scoring->TextAnalyser().SplitWords(QStringLiteral("Happy cats The happy cat sat on the mat Dogs bark at "
                                                           "the table The dog ran"), false)));
    EXPECT_EQ(rows(QStringLiteral("SELECT score, density, images, words, itemsize, flesch, noun, adjective, verb, "
                                  "unknown, preposition, pronoun, adverb, male, female FROM tblItem WHERE ID=1")),
              QList<QStringList>({{"13", "0.0", "2", "17", "53", QString::number(flesch), "6", "2", "2", "5", "0",
                                   "0", "0", "0", "0"}}));
    EXPECT_EQ(score(2), "12");
    EXPECT_EQ(score(3), "-1"); // older than the past days
    // The read lists were refreshed and written back with their new source ids.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblSource WHERE sourcetype=8")), "2");
    TqxSmartFeeds reread;
    reread.Load();
    ASSERT_EQ(reread.Count(), 2);
    EXPECT_GT(reread.GetFeed(0)->sourceid, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblSmartFeedItems WHERE sourceID=%1")
                        .arg(reread.GetFeed(0)->sourceid)),
              "1");
}

TEST_F(Scoring, ReportsEveryStepArticles)
{
    addArticles(1, 3400, QStringLiteral("cat"));
    auto scoring = newScoring(*runAnalyser);
    int scoringReports = 0;
    scoring->OnProgress = [&](TScoreItems *, const QString &text, int maximum, int position) {
        if (text == "Scoring ..." && maximum == 3400) {
            EXPECT_EQ(position % 34, 0);
            ++scoringReports;
        }
    };
    scoring->Start(0, 0);
    EXPECT_EQ(scoringReports, 100);
    EXPECT_EQ(scored(), 3400);
}

TEST_F(Scoring, RescoringRangeResetsScoresFirst)
{
    addItemRow(1, 1, {QStringLiteral("title='Inside'"), QStringLiteral("score=40"),
                      QStringLiteral("dateadded_daynum=%1").arg(today - 1)});
    addItemRow(2, 1, {QStringLiteral("title='Outside'"), QStringLiteral("score=40"),
                      QStringLiteral("dateadded_daynum=%1").arg(today - 2)});
    auto scoring = newScoring(*runAnalyser);
    scoring->Start(today + 0.75, today - 1 + 0.25);
    EXPECT_EQ(scoring->articleCount, 1);
    EXPECT_EQ(score(1), "0");
    EXPECT_EQ(score(2), "40");
    // One date of 0: no range, and nothing is unscored.
    scoring->Start(today + 0.75, 0);
    EXPECT_EQ(scoring->articleCount, 0);
}

// A range the last pass scored again with the same concepts is left as it is; a wider range, or
// the same range after the concepts changed, is scored again.
TEST_F(Scoring, ARangeScoredWithTheSameConceptsIsNotScoredAgain)
{
    addConcept("harbour", 100);
    addItemRow(1, 1, {QStringLiteral("title='Inside'"), QStringLiteral("score=-1"),
                      QStringLiteral("dateadded_daynum=%1").arg(today)});
    addItemRow(2, 1, {QStringLiteral("title='Day before'"), QStringLiteral("score=40"),
                      QStringLiteral("dateadded_daynum=%1").arg(today - 1)});
    const TDateTime from = today + 0.25, to = today + 0.75; // the articles of today (whole days)
    auto first = newScoring(*runAnalyser);
    first->Start(to, from);
    EXPECT_EQ(first->articleCount, 1);
    ASSERT_TRUE(first->rescored.done);
    exec(QStringLiteral("UPDATE tblItem SET score = 4242 WHERE ID = 1"));

    struct Case {
        const char *what;
        TDateTime from, to;
        bool conceptsChange;
        const char *score1, *score2;
    };
    const Case cases[] = {
        {"the same range", from, to, false, "4242", "40"},
        {"a range inside it", from + 0.1, to - 0.1, false, "4242", "40"},
        {"later the same day", from + 0.5, to + 0.2, false, "4242", "40"},
        {"a wider range", from - 1, to, false, "0", "0"},
        {"the same range, new concepts", from, to, true, "0", "40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("UPDATE tblItem SET score = 4242 WHERE ID = 1; UPDATE tblItem SET score = 40 WHERE ID = 2"));
        if (c.conceptsChange)
            addConcept("tide", 50);
        auto again = newScoring(*runAnalyser);
        again->lastRescored = first->rescored;
        again->Start(c.to, c.from);
        EXPECT_EQ(score(1), c.score1);
        EXPECT_EQ(score(2), c.score2);
        EXPECT_TRUE(again->rescored.done);
    }
    // An aborted pass leaves nothing taken as scored again.
    auto aborted = newScoring(*runAnalyser);
    aborted->Abort();
    aborted->Start(to, from - 1);
    EXPECT_FALSE(aborted->rescored.done);
}

TEST_F(Scoring, WithoutADictionaryTheErrorIsShownOnceAndArticlesAreStillScored)
{
    TStringList emptyExclude;
    TqxTextAnalyser bare(false);
    bare.SetExcludeWords(&emptyExclude);
    addArticles(1, 5, QStringLiteral("a description"));
    auto scoring = newScoring(bare);
    QStringList errors;
    scoring->OnError = [&](const QString &message) { errors << message; };
    scoring->Start(0, 0);
    EXPECT_EQ(errors, QStringList({"Error in TScoreItems.Start"}));
    EXPECT_EQ(scored(), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT words FROM tblItem WHERE ID=3")), "0");
}

TEST_F(Scoring, AbortStopsBeforeTheNextArticle)
{
    addArticles(1, 30, QStringLiteral("cat"));
    auto scoring = newScoring(*runAnalyser);
    scoring->OnProgress = [&](TScoreItems *sender, const QString &text, int, int position) {
        if (text == "Scoring ..." && position == 10)
            sender->Abort();
    };
    scoring->Start(0, 0);
    EXPECT_EQ(scored(), 11); // the article at the report is scored, then the pass stops
    EXPECT_EQ(scoring->articleCount, 30);
}

TEST_F(Scoring, APassKeepsItsConceptsWhenTheBaseIsReloaded)
{
    addConcept("happy", 100);
    base->SaveToFile();
    addArticles(1, 25, QStringLiteral("happy happy cat mat dog table"));
    auto scoring = newScoring(*runAnalyser);
    scoring->OnProgress = [&](TScoreItems *, const QString &text, int, int position) {
        if (text == "Scoring ..." && position == 10) {
            // The user trains meanwhile: the base is changed, saved and read again.
            base->SetWeight(QStringLiteral("happy"), true, 400);
            base->LoadFromFile();
        }
    };
    scoring->Start(0, 0);
    EXPECT_EQ(scored(), 25);
    EXPECT_EQ(score(1), score(25)); // the weights at the start of the pass
    EXPECT_NE(score(1), "0");
    EXPECT_DOUBLE_EQ(base->FindConcept(QStringLiteral("happy"))->Weight, 400);
}

TEST_F(Scoring, TheThreadUsesAConnectionOfItsOwnAndReportsOnTheMainThread)
{
    addConcept("happy", 100);
    addArticles(1, 60, QStringLiteral("happy cat sat on the mat with a dog"));
    TScoreItemsThread thread(dbPath(), base.get(), *runAnalyser);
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
    EXPECT_EQ(scored(), 60);
    EXPECT_EQ(texts.back(), "Scored finished");
}

TEST_F(Scoring, TheThreadUsesTheStoreItIsGiven)
{
    addArticles(1, 3, QStringLiteral("cat dog"));
    TScoreItemsThread thread(QStringLiteral("/nonexistent/quillbox.db"), base.get(), *runAnalyser);
    thread.store = store.get();
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.articleCount, 3);
    EXPECT_EQ(scored(), 3);
}

TEST_F(Scoring, AbortingTheThread)
{
    addArticles(1, 500, QStringLiteral("cat dog"));
    TScoreItemsThread thread(dbPath(), base.get(), *runAnalyser);
    thread.OnProgress = [&](TScoreItemsThread *sender, const QString &text, int, int position) {
        if (text == "Scoring ..." && position == 20)
            sender->Abort();
    };
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(thread.Terminated());
    EXPECT_EQ(thread.articleCount, 500);
    EXPECT_EQ(scored(), 21);
}

// Articles analysed ahead of the pass on other threads, and read a page at a time, are stored as
// the pass alone stores them when it reads them all at once,
// also where a name one article adds to the dictionary changes the analysis of later ones: here
// "Harbour Master Jones" (new) makes the lower-case "harbour master jones" of later articles a
// name, and "Quay Street" is new in the middle of the pass.
TEST_F(Scoring, AnalysingAheadStoresWhatThePassAloneStores)
{
    addConcept("happy", 100);
    addConcept("harbour", 300);
    addConcept("table", 150, 3, 1, 20);
    const QStringList texts = {
        QStringLiteral("Harbour Master Jones met the happy cat. The dog sat on the mat!"),
        QStringLiteral("the harbour master jones sat on the mat with a red dog"),
        QStringLiteral("happy cat happy dog, the table is red. She ran."),
        QStringLiteral("Nothing about harbours here: a cat, a mat and a dog."),
        QStringLiteral("A walk down Quay Street with John and Mary in New York."),
        QStringLiteral("quay street was busy; the harbour master jones was not."),
        QStringLiteral("Paris and New York, happy and red, cat and dog."),
    };
    QString sql = QStringLiteral("BEGIN;");
    for (int id = 1; id <= 140; ++id)
        sql += QStringLiteral("INSERT INTO tblItem (ID, sourceID, guid, markItem, readtime, score, title, description, "
                              "htmldescription, dateadded_daynum) VALUES (%1, 1, 'g%1', 1, 0, -1, 'Title %1', '%2', "
                              "'%3', %4);")
                   .arg(id)
                   .arg(texts[(id * 5) % texts.size()])
                   .arg(id % 3 == 0 ? QStringLiteral("<img src=\"x.png\">") : QString())
                   .arg(today);
    exec(sql + QStringLiteral("COMMIT;"));
    const QString statistics = QStringLiteral("SELECT ID, score, images, words, itemsize, flesch, noun, adjective, "
                                              "verb, unknown, preposition, pronoun, adverb, male, female FROM tblItem "
                                              "ORDER BY ID");
    auto run = [&](int aheadThreads, int pageSize = 2000) {
        exec(QStringLiteral("UPDATE tblItem SET score=-1"));
        // Each pass starts from the same dictionary: the names the last one added are gone.
        auto fresh = NewStandardDictionary();
        TqxTextAnalyser analyser(false);
        analyser.SetDictionaryWords(&fresh->words);
        analyser.SetExcludeWords(&fresh->exclude);
        auto scoring = newScoring(analyser);
        scoring->aheadThreads = aheadThreads;
        scoring->pageSize = pageSize;
        scoring->Start(0, 0);
        EXPECT_EQ(scoring->articleCount, 140);
        return rows(statistics);
    };
    const QList<QStringList> alone = run(0);
    ASSERT_EQ(alone.size(), 140);
    for (const int threads : {1, 4})
        EXPECT_EQ(run(threads), alone) << threads << " threads";
    // Read a few at a time, with the name of article 7 added on an earlier page than the articles
    // it changes, and in pages that split the first name's articles.
    for (const auto &[threads, pageSize] : {std::pair{0, 6}, std::pair{4, 6}, std::pair{4, 1}, std::pair{2, 139}})
        EXPECT_EQ(run(threads, pageSize), alone) << threads << " threads, pages of " << pageSize;
    // The fixture shows what it is meant to: article 3 and article 24 have the same text and
    // picture, before and after article 7 added the name; the name is not three unknown words.
    EXPECT_NE(alone[2].mid(1), alone[23].mid(1));
}
