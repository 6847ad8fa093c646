#include "feeds/VocaBaseAnalyser.h"

#include "../AnalysisTestSupport.h"
#include "feeds/DataFolder.h"
#include "feeds/UpdateAnalyser.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// word -> increment passed to the concept event, with the concept as passed.
struct Seen {
    int weight;
    TConcept c;
};

class VocaAnalyser : public ::testing::Test {
protected:
    void SetUp() override
    {
        dictionary = NewStandardDictionary();
        ASSERT_TRUE(m_dir.isValid());
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_oldData); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    std::unique_ptr<FixtureDictionary> dictionary;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
};

TWords wordsOf(std::initializer_list<std::pair<const char *, int>> entries)
{
    TWords words;
    for (const auto &[text, wordtype] : entries)
        words.AddWord(QString::fromLatin1(text))->wordtype = wordtype;
    return words;
}

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(VocaAnalyserWords, UnknownShareInPercent)
{
    EXPECT_EQ(TVocaBaseAnalyser::Class4Percent(TWords()), 0);
    EXPECT_EQ(TVocaBaseAnalyser::Class4Percent(wordsOf({{"aaa", 4}, {"bbb", 0}, {"ccc", 1}})), 33);
    EXPECT_EQ(TVocaBaseAnalyser::Class4Percent(wordsOf({{"aaa", 4}, {"bbb", 4}})), 100);
}

TEST(VocaAnalyserWords, GroupsHoldANoun)
{
    const TWords words = wordsOf({{"cat", 0}, {"happy", 1}, {"ox", 0}, {"Paris", 15}, {"run", 6}, {"skip", 14}});
    EXPECT_EQ(TVocaBaseAnalyser::WordGroups(words)->ToQStringList(),
              QStringList({"cat", "cat happy", "cat happy Paris", "happy Paris", "happy Paris run", "Paris",
                           "Paris run"}));
    EXPECT_TRUE(TVocaBaseAnalyser::WordGroups(wordsOf({{"run", 6}, {"happy", 1}}))->IsEmpty());
}

TEST_F(VocaAnalyser, WeighsWordsByClass)
{
    TVocaBase base(path("vocabase.txt"));
    auto analyser = TVocaBaseAnalyser::CreateWithDictionary(&dictionary->words, &base, &dictionary->exclude);
    std::map<QString, Seen> seen;
    analyser->OnConcept = [&](TVocaBaseAnalyser *, const TConcept &c, int weight) { seen[c.Concept] = {weight, c}; };
    // Nouns make groups and take the whole weight; the adjective and the verb take 0.8 of it; the
    // unknown words are 2 of 7 words (28 %), so they take 0.2.
    analyser->Analyse(QStringLiteral("The happy cat sat on the mat. Zebras graze table table"), 150, 12, false);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen["cat"].weight, 150);
    EXPECT_EQ(seen["table"].weight, 150);
    EXPECT_EQ(seen["table"].c.Frequency, 2);
    EXPECT_EQ(seen["happy"].weight, 120);
    EXPECT_EQ(seen["sat"].weight, 120);
    EXPECT_EQ(seen["Zebras"].weight, 30);
    EXPECT_DOUBLE_EQ(seen["Zebras"].c.Weight, 20);
    EXPECT_EQ(seen["cat"].c.ReadTime, 12);
    // The base received the same concepts (of more than three letters, or in capitals).
    const TConcept *zebras = base.FindConcept(QStringLiteral("zebras"));
    ASSERT_NE(zebras, nullptr);
    EXPECT_DOUBLE_EQ(zebras->Weight, 20);
    EXPECT_EQ(base.FindConcept(QStringLiteral("cat")), nullptr);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("happy"))->Weight, 80);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("table"))->Weight, 100);

    // Below 20 % unknown words, an unknown word takes half the weight.
    seen.clear();
    analyser->Analyse(QStringLiteral("cat mat dog table happy red sat bark zebra"), 100, 0, false);
    EXPECT_EQ(seen["zebra"].weight, 50);
    EXPECT_DOUBLE_EQ(seen["zebra"].c.Weight, 50);
}

TEST_F(VocaAnalyser, LongTextsAreAnalysedInPieces)
{
    // Words that straddle the 100000th and 200000th characters are cut in two.
    QString text = repeated(QStringLiteral("cat "), 24999) + QStringLiteral("  ze") + QStringLiteral("bra ");
    text += repeated(QStringLiteral("mat "), (200000 - text.size()) / 4 - 1) + QStringLiteral(" hip") +
            QStringLiteral("po ");
    ASSERT_EQ(text.indexOf(QStringLiteral("bra")), 100000);
    ASSERT_EQ(text.indexOf(QStringLiteral("po ")), 200000);
    text += repeated(QStringLiteral("dog "), (250000 - text.size()) / 4);
    text += QString(250000 - text.size(), u' ');
    ASSERT_EQ(text.size(), 250000);
    auto analyser = TVocaBaseAnalyser::CreateWithoutBase(&dictionary->words, &dictionary->exclude);
    QStringList words;
    analyser->OnConcept = [&](TVocaBaseAnalyser *, const TConcept &c, int) { words << c.Concept; };
    analyser->Analyse(text, 100, 0, false);
    words.sort();
    EXPECT_EQ(words, QStringList({"bra", "cat", "dog", "hip", "mat"}));
}

TEST_F(VocaAnalyser, OwnDictionaryFromTheDataFolderAndSavesOnDestruction)
{
    TqxTextAnalyser::FreeHyphenTable();
    TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
    const QString dat = plat::DataFolder() + "dictionary/dictionary.dat";
    QDir().mkpath(QFileInfo(dat).absolutePath());
    {
        QFile f(dat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TLoadDictionary::Record("the", 10, 1) + TLoadDictionary::Record("table", 0, 2));
    }
    const QString file = path("own.txt");
    {
        TVocaBase base(file);
        TVocaBaseAnalyser analyser(&base);
        EXPECT_TRUE(analyser.ownsDictionary);
        EXPECT_EQ(analyser.DictionaryWords()->Count(), 1);
        analyser.Analyse(QStringLiteral("the table"), 100, 0, false);
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(";table;1;"));
    TqxTextAnalyser::FreeHyphenTable();
}

TEST_F(VocaAnalyser, WithoutADictionaryNothingIsAnalysed)
{
    TStringList emptyExclude;
    auto analyser = TVocaBaseAnalyser::CreateWithoutBase(nullptr, &emptyExclude);
    int concepts = 0;
    analyser->OnConcept = [&](TVocaBaseAnalyser *, const TConcept &, int) { ++concepts; };
    analyser->Analyse(QStringLiteral("plenty of words in this text"), 100, 0, false);
    EXPECT_EQ(concepts, 0);
}

// --- the thread ---

namespace {

struct ThreadEvents {
    std::vector<std::tuple<int, void *, int, int>> articles; // id, object, level, effective
    std::vector<std::pair<int, int>> wordsRead;               // effective, result
    std::map<QString, Seen> concepts;
    int wordsInLastList = 0;
};

std::unique_ptr<TVocaBaseAnalyserThread> newThread(FixtureDictionary &d, ThreadEvents &events)
{
    auto thread = std::make_unique<TVocaBaseAnalyserThread>(&d.words, &d.exclude);
    thread->OnArticleRead = [&events](TVocaBaseAnalyserThread *, int id, void *article, int level, int effective) {
        EXPECT_TRUE(plat::MainThreadDispatcher::IsMainThread());
        events.articles.emplace_back(id, article, level, effective);
    };
    thread->OnWordsRead = [&events](TVocaBaseAnalyserThread *, TWords &words, int effective, int result) {
        EXPECT_TRUE(plat::MainThreadDispatcher::IsMainThread());
        events.wordsRead.emplace_back(effective, result);
        events.wordsInLastList = words.Count();
    };
    thread->OnConcept = [&events](TVocaBaseAnalyserThread *, const TConcept &c, int weight) {
        EXPECT_TRUE(plat::MainThreadDispatcher::IsMainThread());
        events.concepts[c.Concept] = {weight, c};
    };
    return thread;
}

} // namespace

TEST_F(VocaAnalyser, ArticleReadingGivesLevelAndResult)
{
    ThreadEvents events;
    auto thread = newThread(*dictionary, events);
    thread->readSpeedNormal = 200;
    thread->positiveFactor = 100; // the result as computed (the main form leaves both factors 0)
    int object = 0;
    // 300 tokens read for 400 seconds: quarter 50, expected 360 s, so effective 360 and 6 minutes;
    // speed 50, normal mode: diff 150, result 75. Level: 360 s of a reference of 300 is a ratio of
    // 1.2, level 1.
    ASSERT_TRUE(thread->QueueItem(repeated(QStringLiteral("cat "), 300), 1, &object, 300, 0, 42, 400));
    // The same read quickly in skim mode: 60 tokens in 10 s with 30 s before: expected 72, minutes
    // 40 / 60, speed 90; skim speed 30: diff -60, result trunc(-60 / 150 * 100) = -40, no negative
    // factor: 0.
    thread->readSpeedSkim = 30;
    ASSERT_TRUE(thread->QueueItem(repeated(QStringLiteral("dog "), 60), 3, nullptr, 72, 30, 7, 10));
    // An unknown mode gives the article event but no word result.
    ASSERT_TRUE(thread->QueueItem(QStringLiteral("cat mat"), 9, nullptr, 10, 0, 8, 5));
    thread->Start();
    thread->WaitFor();
    ASSERT_EQ(events.articles.size(), 3u);
    EXPECT_EQ(events.articles[0], std::make_tuple(42, static_cast<void *>(&object), 1, 360));
    EXPECT_EQ(std::get<3>(events.articles[1]), 10);
    EXPECT_EQ(std::get<2>(events.articles[1]), 3); // 40 s of a reference of 72: ratio 0.56, level 3
    ASSERT_EQ(events.wordsRead.size(), 2u);
    EXPECT_EQ(events.wordsRead[0], std::make_pair(360, 75));
    EXPECT_EQ(events.wordsRead[1], std::make_pair(10, 0));
    EXPECT_TRUE(events.concepts.empty());
}

TEST_F(VocaAnalyser, PlainTextWeightFollowsReadingSpeed)
{
    ThreadEvents events;
    auto thread = newThread(*dictionary, events);
    thread->readSpeedNormal = 100;
    thread->weightBase = 700;
    // 4 distinct words in 60 seconds: wpm 4; percent trunc(trunc(150 - 2.8) / 150 * 100) = 98;
    // weight trunc(7 * 98) = 686. 4 tokens take at most trunc(4 / (150 / 3 / 60)) = 4 seconds.
    ASSERT_TRUE(thread->QueueText(QStringLiteral("cat dog mat table"), 60));
    ASSERT_TRUE(thread->QueueText(QStringLiteral("never read"), 0));
    thread->Start();
    thread->WaitFor();
    ASSERT_EQ(events.concepts.size(), 4u);
    EXPECT_EQ(events.concepts["table"].weight, 686);
    EXPECT_EQ(events.concepts["table"].c.ReadTime, 4);
    EXPECT_TRUE(events.articles.empty());
}

TEST_F(VocaAnalyser, TinyOrZeroReadingSpeedsDoNotDivideByZero)
{
    for (int speed : {0, 1, 3}) {
        ThreadEvents events;
        auto thread = newThread(*dictionary, events);
        thread->readSpeedNormal = speed;
        thread->readSpeedFast = 0;
        ASSERT_TRUE(thread->QueueItem(QStringLiteral("cat dog mat"), 1, nullptr, 10, 0, 1, 30));
        ASSERT_TRUE(thread->QueueItem(QStringLiteral("cat dog mat"), 2, nullptr, 10, 0, 2, 30));
        ASSERT_TRUE(thread->QueueText(QStringLiteral("cat dog mat"), 30));
        thread->Start();
        thread->WaitFor();
        EXPECT_TRUE(thread->FatalException.isEmpty()) << speed;
        ASSERT_EQ(events.articles.size(), 2u) << speed;
        // The quarter counts as 1: 3 tokens are expected to take 180 seconds, more than the 30 read.
        EXPECT_EQ(std::get<3>(events.articles[0]), 30) << speed;
        // A reading speed of 0 for the mode gives no result.
        EXPECT_EQ(events.wordsRead.size(), speed > 0 ? 1u : 0u) << speed;
        EXPECT_EQ(events.concepts.size(), 3u) << speed;
    }
}

TEST_F(VocaAnalyser, AFinishedThreadRefusesNewTexts)
{
    ThreadEvents events;
    auto thread = newThread(*dictionary, events);
    ASSERT_TRUE(thread->QueueText(QStringLiteral("cat"), 60));
    thread->Start();
    thread->WaitFor();
    EXPECT_EQ(events.concepts.size(), 1u);
    // The queue closed when the thread found it empty: a late text is refused, not lost silently.
    EXPECT_FALSE(thread->QueueText(QStringLiteral("dog"), 60));
    EXPECT_FALSE(thread->QueueItem(QStringLiteral("dog"), 1, nullptr, 1, 0, 1, 60));
    EXPECT_EQ(thread->QueueCount(), 0);
}

TEST_F(VocaAnalyser, QueueingWhileTheThreadRunsLosesNothing)
{
    // Texts are queued from the main thread while the worker takes them; every text is either
    // handled or refused, and the refused ones go to a second thread.
    ThreadEvents events;
    int handled = 0;
    auto first = newThread(*dictionary, events);
    first->OnArticleRead = [&](TVocaBaseAnalyserThread *, int, void *, int, int) { ++handled; };
    std::unique_ptr<TVocaBaseAnalyserThread> second;
    ASSERT_TRUE(first->QueueItem(QStringLiteral("cat mat"), 1, nullptr, 10, 0, 0, 5));
    first->Start();
    int refused = 0;
    for (int i = 1; i < 200; ++i) {
        if (first->QueueItem(QStringLiteral("cat dog table"), 1, nullptr, 10, 0, i, 5))
            continue;
        if (!second) {
            second = newThread(*dictionary, events);
            second->OnArticleRead = first->OnArticleRead;
        }
        ASSERT_TRUE(second->QueueItem(QStringLiteral("cat dog table"), 1, nullptr, 10, 0, i, 5));
        ++refused;
    }
    first->WaitFor();
    if (second) {
        second->Start();
        second->WaitFor();
    }
    EXPECT_EQ(handled, 200);
    (void)refused;
}

// The update's learner analyses its texts on several threads and merges them in the order given:
// the vocabulary file is the one a single analyser learning them one after the other writes.
TEST_F(VocaAnalyser, TheUpdateLearnerWritesWhatOneAnalyserWrites)
{
    const QStringList pieces = {QStringLiteral("The happy cat sat on the mat. "),
                                QStringLiteral("A red dog and a cat ran to the table! "),
                                QStringLiteral("She met John and Mary in New York and Paris. "),
                                QStringLiteral("zebras 1984 quokka quokka the vocabulary base grows. "),
                                QStringLiteral("Unknown words: frobnicate, wibble, zorp, blorb, quux, snark. ")};
    QStringList texts;
    for (int i = 0; i < 400; ++i) {
        QString text;
        for (int k = 0; k <= i % 7; ++k)
            text += pieces[(i * 3 + k) % pieces.size()];
        texts << text + QStringLiteral("word%1 ").arg(i % 37);
    }
    texts << QString() << QStringLiteral("   ");

    TqxTextAnalyser::FreeHyphenTable();
    TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
    const auto freeTable = qScopeGuard([] { TqxTextAnalyser::FreeHyphenTable(); });
    TUpdateAnalyser update;
    update.SetDictionary(&dictionary->words, &dictionary->exclude);
    const std::unique_ptr<IVocabularyLearner> learner = update.NewLearner(path("parallel.txt"));
    for (int i = 0; i < texts.size(); ++i)
        learner->AnalyseText(texts[i], 100 + i % 5 * 60);
    learner->VocaBase()->SaveToFile();

    TVocaBase serialBase(path("serial.txt"));
    {
        const auto serial = TVocaBaseAnalyser::CreateWithDictionary(&dictionary->words, &serialBase, &dictionary->exclude);
        for (int i = 0; i < texts.size(); ++i)
            serial->Analyse(texts[i], 100 + i % 5 * 60, 0, false);
        serial->vocaBase = nullptr;
    }
    serialBase.SaveToFile();

    QFile parallel(path("parallel.txt")), serial(path("serial.txt"));
    ASSERT_TRUE(parallel.open(QIODevice::ReadOnly));
    ASSERT_TRUE(serial.open(QIODevice::ReadOnly));
    const QByteArray written = parallel.readAll();
    EXPECT_GT(written.count('\n'), 15);
    EXPECT_EQ(written, serial.readAll());
}
