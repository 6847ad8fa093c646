/*
 * Checks the text analyser from its single counters up to whole analyses, in which a text is split
 * into words, the words are looked up in a dictionary and an exclude list, and the results go into
 * a TWords collection and, on request, a sentence list or a grammar file. The fixture gives each
 * test a new dictionary and analyser. The hyphen table and the path it is loaded from are static,
 * though, so tests free the table and set the path before they construct an analyser that loads
 * it. Analysers work on lists they are handed by pointer and can add names to them; the last tests
 * do so from several threads.
 */
#include "feeds/qxTextAnalyser.h"

#include "../AnalysisTestSupport.h"
#include "core/Stringutils.h"
#include "feeds/Grammar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString fixtureHyphens() { return QStringLiteral(QB_TEST_DATA "/english_hyphens"); }

class TextAnalyser : public ::testing::Test {
protected:
    // The order matters: a table left by an earlier test goes first, then the path is set, and
    // then the analyser is made, whose constructor loads the table because of the argument true.
    void SetUp() override
    {
        TqxTextAnalyser::FreeHyphenTable();
        TqxTextAnalyser::HyphenModule = fixtureHyphens();
        dictionary = NewStandardDictionary();
        analyser = std::make_unique<TqxTextAnalyser>(true);
        // The analyser gets plain pointers to lists that the fixture owns, so the dictionary has
        // to live at least as long as the analyser.
        analyser->SetDictionaryWords(&dictionary->words);
        analyser->SetExcludeWords(&dictionary->exclude);
    }
    // The table is static and would outlive the fixture, so it is freed here and not left for the
    // next test.
    void TearDown() override { TqxTextAnalyser::FreeHyphenTable(); }

    // word -> (count, class) of an analysis, in the order the words were first met.
    struct Counted {
        QString word;
        int count;
        int wordtype;
        // Comparison and output are needed so that whole vectors can be compared in one EXPECT_EQ
        // and a failure prints readable entries.
        bool operator==(const Counted &o) const
        {
            return word == o.word && count == o.count && wordtype == o.wordtype;
        }
        friend std::ostream &operator<<(std::ostream &os, const Counted &c)
        {
            return os << c.word.toStdString() << ":" << c.count << ":" << c.wordtype;
        }
    };
    static std::vector<Counted> counted(const TWords &words)
    {
        std::vector<Counted> out;
        for (int i = 0; i < words.Count(); ++i)
            out.push_back({words.GetWord(i)->word, words.GetWord(i)->wordcount, words.GetWord(i)->wordtype});
        return out;
    }

    // Members are destroyed in reverse order, so the analyser goes before the dictionary it points
    // to. Keep the dictionary declared first.
    std::unique_ptr<FixtureDictionary> dictionary;
    std::unique_ptr<TqxTextAnalyser> analyser;
};

} // namespace

// The score is 206.835 - 1.015 * words / sentences - 84.6 * syllables / words, rounded to a whole
// number. A count of zero or less gives -1 before anything is divided. The result is capped at 100
// but has no lower limit.
TEST(TextAnalyserReadability, FleschFollowsTheFormulaWithItsRounding)
{
    const struct { int words, sentences, syllables, expected; } cases[] = {
        {100, 5, 130, 77},   // 206.835 - 20.3 - 109.98 = 76.555
        {0, 5, 130, -1}, {100, 0, 130, -1}, {100, 5, 0, -1}, {-3, 5, 130, -1},
        {10, 10, 10, 100},   // 121.22 is lowered to 100
        {10, 1, 50, -226},   // no lower bound: -226.315
        {20, 2, 30, 70},     // 206.835 - 10.15 - 126.9 = 69.785
    };
    for (const auto &c : cases)
        EXPECT_EQ(TqxTextAnalyser::Flesch(c.words, c.sentences, c.syllables), c.expected)
            << c.words << " " << c.sentences << " " << c.syllables;
}

// The address decides, not the tag: png, JPG and gif count, while svg and the address without an
// extension do not. The src may follow other attributes and be written in capitals.
TEST_F(TextAnalyser, CountsImagesOfPictureFilesOnly)
{
    const QString page = QStringLiteral(
        "<p><img src=\"a.png\"> text <IMG alt='x' SRC=\"b.JPG\" width=3>"
        "<img src=\"c.gif\"/><img src=\"d.svg\"><img src=\"noext\"></p>");
    EXPECT_EQ(analyser->CountImages(page), 3);
    EXPECT_EQ(analyser->CountImages(QString()), 0);
}

// A run of marks ends one sentence and not several, and a text that is not empty counts at least
// one even without an end mark.
TEST_F(TextAnalyser, CountsSentences)
{
    const struct { const char *text; int expected; } cases[] = {
        {"", 0},
        {"no end mark at all", 1},
        {"The first one ends here. The second, at the very end!", 2},
        {"Really??? Yes!!! Fine.", 3},
        {"###", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(analyser->CountSentences(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// A word that is not in the table is looked up again without its plural s, which is how "tables"
// gets the 2 syllables of "table". If that fails too, it counts 1.
TEST_F(TextAnalyser, CountsSyllablesFromTheTableWithAPluralFallback)
{
    TStringList words;
    // The words beautiful and tables are what prove the lookup: a word of one syllable adds 1
    // whether it is found or not.
    words.SetCommaText(QStringLiteral("beautiful,tables,CAT,xylophone,dogs,a"));
    // 3 + 2 (table) + 1 + 1 (not in the table) + 1 (dog) + 1 (unknown)
    EXPECT_EQ(analyser->CountSyllables(words), 9);
    // The table stays loaded between calls, so its size can be read without a text; the fixture's
    // table has six entries.
    EXPECT_EQ(analyser->CountSyllables(TStringList()), 0);
    EXPECT_EQ(TqxTextAnalyser::HyphenTableCount(), 6);
}

TEST(TextAnalyserHyphens, MissingResourceFailsTheConstructorOnly)
{
    TqxTextAnalyser::FreeHyphenTable();
    // This path stays set after the test. A later test that loads the table has to set its own
    // path first, as the fixture does.
    TqxTextAnalyser::HyphenModule = QStringLiteral(QB_TEST_DATA "/no_such_module");
    EXPECT_THROW(TqxTextAnalyser(true), EResourceError);
    // With false the constructor does not load the table, so an analyser can be made where the
    // resource is missing.
    EXPECT_NO_THROW(TqxTextAnalyser(false));
    // Without a table every word counts one syllable.
    TqxTextAnalyser plain(false);
    TStringList words;
    words.SetCommaText(QStringLiteral("beautiful,cat"));
    EXPECT_EQ(plain.CountSyllables(words), 2);
}

TEST(TextAnalyserHyphens, InstalledTableLoads)
{
    const QString module = QStringLiteral(QB_DIST_DIR "/desktop client/english_hyphens");
    // The test needs the generated table of the installed program. Stopping here gives a clear
    // message in place of an exception from the constructor.
    ASSERT_TRUE(QFile::exists(module + "/text/hyphens_txt")) << "build the analysis_data target";
    TqxTextAnalyser::FreeHyphenTable();
    TqxTextAnalyser::HyphenModule = module;
    TqxTextAnalyser analyser(true);
    // The lower bound tells the full table from the six entries of the fixture's and from one that
    // was cut short.
    EXPECT_GT(TqxTextAnalyser::HyphenTableCount(), 50000);
    TStringList words;
    words.SetCommaText(QStringLiteral("beautiful,table,cat"));
    // The sum is 3 for beautiful, 2 for table and 1 for cat.
    EXPECT_EQ(analyser.CountSyllables(words), 6);
    TqxTextAnalyser::FreeHyphenTable();
}

// With true, the last word of a sentence carries a "^", which is how AnalyseText can see sentence
// ends in a plain word list. The mark at the very end of the text is not turned into "^" but stays
// on its word, as in "End?". With false both kinds are dropped. An apostrophe cuts a word, so
// "It's" gives two.
TEST_F(TextAnalyser, SplitsWordsAndMarksSentenceEnds)
{
    const QString text = QStringLiteral("Hello, world. It's\r\nnew! End?");
    EXPECT_EQ(analyser->SplitWords(text, true)->ToQStringList(),
              QStringList({"Hello", "world^", "It", "s", "new^", "End?"}));
    EXPECT_EQ(analyser->SplitWords(text, false)->ToQStringList(),
              QStringList({"Hello", "world", "It", "s", "new", "End"}));
    EXPECT_TRUE(analyser->SplitWords(QStringLiteral("  ,;  "), true)->IsEmpty());
}

// The count covers the words of the text before the exclude list is applied, so it is 6 although
// two words are returned. The exclude list ignores case, which is why The and THE both go.
TEST_F(TextAnalyser, GetWordsCountsBeforeDroppingExcludedWords)
{
    int count = 0;
    const auto words = analyser->GetWords(QStringLiteral("The cat is on THE mat"), true, count, false);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(words->ToQStringList(), QStringList({"cat", "mat"}));
    // With false in the second argument the excluded words stay in the list.
    const auto all = analyser->GetWords(QStringLiteral("The cat is on THE mat"), false, count, false);
    EXPECT_EQ(all->Count(), 6);
}

// A name needs at least two words, each with a capital followed by small ASCII letters. "New Y"
// fails on its single letter, "Mr. Smith" on the point, "Bora Bora" on the repeated word and "Über
// Alles" on a letter outside ASCII. Outer blanks do no harm.
TEST(TextAnalyserNames, RecognisesCapitalisedGroups)
{
    const struct { const char *group; bool name; } cases[] = {
        {"New York Times", true}, {"  Ada Lovelace ", true}, {"Ada", false}, {"", false},
        {"New york", false}, {"New Y", false}, {"Mr. Smith", false}, {"Bora Bora", false},
        {"BORA bora", false}, {"New York Times.", false}, {"Über Alles", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TqxTextAnalyser::IsName(QString::fromUtf8(c.group)), c.name) << c.group;
}

// The analyser gets no lists here. The refusal comes back as false and must leave the caller's
// collection as it was, so the word put in beforehand is still the one entry.
TEST_F(TextAnalyser, RefusesToAnalyseWithoutExcludeList)
{
    TqxTextAnalyser bare(false);
    TWords words;
    words.AddWord(QStringLiteral("kept"));
    EXPECT_FALSE(bare.AnalyseText(QStringLiteral("The cat sat."), words, false, 3, QString(), false, nullptr));
    EXPECT_EQ(words.Count(), 1);
}

// Follows one text through the whole analysis: tokens, spelling, classes, densities, class
// counters and sentences. The minimum length is 3 and words of class 4 are kept.
TEST_F(TextAnalyser, CountsWordsUnderTheDictionarySpelling)
{
    TWords words;
    TStringList sentences;
    ASSERT_TRUE(analyser->AnalyseText(
        QStringLiteral("The cat sat on the mat. The CAT ran to paris, and the dogs are running!"), words, false,
        3, QString(), false, &sentences));
    // The tokens are 6 in the first sentence and 10 in the second, with the short and excluded
    // ones included.
    EXPECT_EQ(analyser->tokenCount, 16);
    // "ran", "are" and "to" are shorter than 3 or excluded; "running" finds "run" by its stem and
    // "dogs" finds "dog"; "paris" is counted as the dictionary writes it.
    const std::vector<Counted> expected = {
        {"cat", 2, 0}, {"sat", 1, 6}, {"mat", 1, 0}, {"ran", 1, 4}, {"Paris", 1, 15},
        {"dog", 1, 0}, {"are", 1, 4}, {"run", 1, 6}};
    EXPECT_EQ(counted(words), expected);
    // The density is a percentage of all tokens and not of the counted words: 2 of 16 is 12.5 for
    // cat, 1 of 16 is 6.25 for sat.
    EXPECT_DOUBLE_EQ(words.GetWord(0)->density, 2.0 / 16 * 100);
    EXPECT_DOUBLE_EQ(words.GetWord(1)->density, 1.0 / 16 * 100);
    // Counters of classes 0..8: nouns cat mat CAT dogs, verbs sat running; class 4 holds every word
    // of letters that is no dictionary entry, also the excluded The the The and the (the exclude
    // list is no part of the entries), with ran and are; on and to are too short to count.
    EXPECT_EQ(analyser->classCounters[0], 4);
    EXPECT_EQ(analyser->classCounters[6], 2);
    EXPECT_EQ(analyser->classCounters[4], 7);
    EXPECT_EQ(analyser->classCounters[2], 0);
    // An entry at every sentence end (the mark, and the "!" that ends the text) and one at the end.
    EXPECT_EQ(sentences.ToQStringList(), QStringList({"cat mat", "cat Paris dog", ""}));
}

// Covers the filters that decide whether a word reaches the collection. The class counters are
// raised before the class 4 filter, so they can be higher than the collection suggests.
TEST_F(TextAnalyser, DropsShortWordsNumbersAndClassFourOnRequest)
{
    TWords words;
    analyser->skipNumbers = true;
    // The id 99 lies above the ids the fixture gives out, which end at 22.
    dictionary->words.AddWord(QStringLiteral("1984"), 0, 99);
    ASSERT_TRUE(analyser->AnalyseText(QStringLiteral("ox zebra 1984 4-5 zebra happy"), words, true, 3, QString(),
                                      false, nullptr));
    // ox is too short, the dictionary's number is skipped, other numbers are no words, and zebra
    // (unknown) is dropped with dropClass4.
    EXPECT_EQ(counted(words), std::vector<Counted>({{"happy", 1, 1}}));
    EXPECT_EQ(analyser->classCounters[4], 2); // counted before it was dropped
    EXPECT_EQ(analyser->classCounters[1], 1);

    TWords withNumbers;
    // With skipNumbers off, a number still has to be a dictionary entry to count: 1984 was added
    // above and is counted, 2008 was not and is left out.
    analyser->skipNumbers = false;
    analyser->AnalyseText(QStringLiteral("zebra 1984 2008"), withNumbers, false, 3, QString(), false, nullptr);
    EXPECT_EQ(counted(withNumbers), std::vector<Counted>({{"zebra", 1, 4}, {"1984", 1, 0}}));
}

// With names marked, the longest capitalised group is taken as one word of class 15, ahead of the
// shorter dictionary entry "New York". The name also becomes a dictionary entry, so an analysis of
// this kind changes the list it was given.
TEST_F(TextAnalyser, MarksNamesAndAddsThemToTheDictionary)
{
    TWords words;
    // The count has to be taken before the analysis, because the id of a new name is 10000000 plus
    // the number of entries at that time.
    const int before = dictionary->words.Count();
    ASSERT_TRUE(analyser->AnalyseText(QStringLiteral("New York Times reports"), words, false, 3, QString(), true,
                                      nullptr));
    EXPECT_EQ(counted(words), std::vector<Counted>({{"New York Times", 1, 15}, {"reports", 1, 4}}));
    const std::optional<TWord> entry = dictionary->words.FindWord(QStringLiteral("new york times"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->wordtype, 15);
    EXPECT_EQ(entry->id, 10000000 + before);

    // Without marking names, the dictionary's own group is taken and the rest counted one by one.
    TWords plain;
    // "York" is unknown by itself, since the dictionary holds it just as a part of "New York".
    analyser->AnalyseText(QStringLiteral("Old York Times reports"), plain, false, 3, QString(), false, nullptr);
    EXPECT_EQ(counted(plain), std::vector<Counted>({{"Old", 1, 4}, {"York", 1, 4}, {"Times", 1, 4},
                                                    {"reports", 1, 4}}));
    TWords group;
    // Groups from the dictionary are found in either case and counted under the dictionary's
    // spelling, even without marking names. The word "in" is shorter than 3 and drops out.
    analyser->AnalyseText(QStringLiteral("in new york today"), group, false, 3, QString(), false, nullptr);
    EXPECT_EQ(counted(group), std::vector<Counted>({{"New York", 1, 15}, {"today", 1, 4}}));
}

// The end of the text adds a sentence entry even when no word is left for it. The analysis still
// returns true, so success does not mean that words were found.
TEST_F(TextAnalyser, OnlyExcludedWordsGiveOneEmptySentence)
{
    TWords words;
    TStringList sentences;
    ASSERT_TRUE(analyser->AnalyseText(QStringLiteral("the and not very"), words, false, 3, QString(), false,
                                      &sentences));
    EXPECT_EQ(words.Count(), 0);
    EXPECT_EQ(sentences.ToQStringList(), QStringList({""}));
}

TEST_F(TextAnalyser, TwoSentencesGiveTwoEntries)
{
    // The "!" at the very end stays unmarked; the short word that carries it is dropped before any
    // sentence-end handling, so only the mark and the end of the text give entries.
    const QString text = QStringLiteral("The happy cat sat on the mat. Dogs bark at it!");
    TWords words;
    TStringList sentences;
    ASSERT_TRUE(analyser->AnalyseText(text, words, false, 3, QString(), false, &sentences));
    // There is no empty third entry as after "running!" in the longer text above, because "it!" is
    // too short to be handled as a sentence end. The entry of the last sentence comes from the end
    // of the text; bark is a verb and is not listed.
    EXPECT_EQ(sentences.ToQStringList(), QStringList({"cat mat", "dog"}));
    EXPECT_EQ(analyser->CountSentences(text), 2);
}

// Counts add up when a collection is used again, but the token count starts anew with each text.
// After the second text cat has 3 counts over 2 tokens and a density of 150, so values above 100
// are possible.
TEST_F(TextAnalyser, AccumulatesIntoTheSameCollection)
{
    TWords words;
    analyser->AnalyseText(QStringLiteral("cat cat zebra"), words, false, 3, QString(), false, nullptr);
    analyser->AnalyseText(QStringLiteral("the CAT"), words, false, 3, QString(), false, nullptr);
    EXPECT_EQ(counted(words), std::vector<Counted>({{"cat", 3, 0}, {"zebra", 1, 4}}));
    EXPECT_DOUBLE_EQ(words.GetWord(0)->density, 3.0 / 2 * 100); // of the last text's tokens
}

// A file name that is not empty asks for the document. Unlike the collection, it lists excluded
// words too, with their own type. Known words stand in the dictionary's spelling, so Mary becomes
// mary. The "&" is no word and leaves no element, and the second sentence is closed although no
// mark ends it.
TEST_F(TextAnalyser, WritesTheGrammarDocument)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("grammar.xml");
    TWords words;
    ASSERT_TRUE(analyser->AnalyseText(QStringLiteral("The happy cat sat. Mary ran & Paris"), words, false, 3, file,
                                      false, nullptr));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("<?xml version=\"1.0\"?>\n<sentences>"
                             "<sentence><words><word wordtype=\"exclude\">The</word>"
                             "<word wordtype=\"adjective\">happy</word><word wordtype=\"noun\">cat</word>"
                             "<word wordtype=\"verb\">sat</word></words></sentence>"
                             "<sentence><words><word wordtype=\"female\">mary</word>"
                             "<word wordtype=\"unknown\">ran</word>"
                             "<word wordtype=\"proper noun\">Paris</word></words></sentence>"
                             "</sentences>\n"));
}

// The position in the array is the class number. Class 14 has an empty name, and AddWord still
// writes the attribute for it. The names are compared letter for letter because they go into the
// grammar document as they stand.
TEST(Grammar, NamesEveryWordClass)
{
    const char *const names[] = {"noun", "adjective", "preposition", "pronoun", "unknown", "adverb",
                                 "verb", "male", "female", "acronym", "definate", "indefinate",
                                 "auxiliary", "conjunction", "", "proper noun", "exclude"};
    for (int c = 0; c <= 16; ++c)
        EXPECT_EQ(TGrammar::ClassName(c), QString::fromLatin1(names[c])) << c;
    TGrammar g;
    g.StartSentence();
    // The text holds "<" and "&" to show that AddWord escapes them and the document stays well
    // formed.
    g.AddWord(QStringLiteral("a<b & c"), 14);
    EXPECT_EQ(g.Xml(), QStringLiteral("<?xml version=\"1.0\"?>\n<sentences><sentence><words>"
                                      "<word wordtype=\"\">a&lt;b &amp; c</word>"
                                      "</words></sentence></sentences>\n"));
    // A path that cannot be written raises an exception, so a caller of SaveToFile has to be ready
    // for it.
    EXPECT_THROW(g.SaveToFile(QStringLiteral("/nonexistent-folder/g.xml")), plat::EXmlError);
}

// The log file itself is the switch: LogError appends to it when it exists in the current folder
// and does not create it.
TEST_F(TextAnalyser, ErrorLogIsKeptOnlyWhenItsFileExists)
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    // The log name is relative, so the test has to work inside the scratch folder. The old folder
    // is kept to be set again at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        // The block ends the analyser's life before the folder is checked.
        TqxTextAnalyser a(false);
        a.LogError(QStringLiteral("first"));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("textanalysererror.txt")));
    {
        QFile f(dir.filePath("textanalysererror.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line must still be there at the end, which shows that the log is appended to
        // and not written anew.
        f.write("old\r\n");
    }
    {
        TqxTextAnalyser a(false);
        a.LogError(QStringLiteral("second"));
    }
    QFile f(dir.filePath("textanalysererror.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old\r\nsecond\r\n"));
    // Going back comes before the scratch folder is removed on return, so later tests do not run
    // in a folder that is gone.
    QDir::setCurrent(old);
}

TEST_F(TextAnalyser, AnalysersOfSeveralThreadsShareOneDictionary)
{
    // Each thread marks names of its own while the others search the same list.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            // Each thread has its own analyser, since the token count and the class counters are
            // members of it. What the threads share is the dictionary and the exclude list.
            TqxTextAnalyser own(false);
            own.SetDictionaryWords(&dictionary->words);
            own.SetExcludeWords(&dictionary->exclude);
            for (int round = 0; round < 20; ++round) {
                TWords words;
                // The thread gives the letter and the round the number, such as "Person
                // NumberAx0", so no two analyses add the same name.
                const QString name = QStringLiteral("Person Number%1x%2").arg(QChar(u'A' + t)).arg(round);
                own.AnalyseText(QStringLiteral("the cat met ") + name + QStringLiteral(" on a mat"), words, false,
                                3, QString(), true, nullptr);
            }
        });
    }
    // The list is searched after every thread has ended, so the check below sees the final state.
    for (auto &th : threads)
        th.join();
    // Every name is in the list once, whatever thread added it.
    int names = 0;
    for (int t = 0; t < 4; ++t)
        for (int round = 0; round < 20; ++round)
            if (dictionary->words.FindWord(QStringLiteral("Person Number%1x%2").arg(QChar(u'A' + t)).arg(round)))
                ++names;
    // Four threads with 20 names each make 80; a lower number means that an addition was lost.
    EXPECT_EQ(names, 80);
}

// Analyses that add no name read the list together while others add names: each reader's
// analysis stays what it is alone, and nothing waits for ever (a writer waiting keeps new
// readers out, so a steady stream of readers cannot starve it).
TEST_F(TextAnalyser, ReadersAnalyseTogetherWhileNamesAreAdded)
{
    const QString text = QStringLiteral("The happy cat met a red dog on the mat. She ran to the table, and he sat.");
    // The reference is made before the threads start, from the same text and lists but with nobody
    // else writing.
    TWords reference;
    {
        TqxTextAnalyser alone(false);
        alone.SetDictionaryWords(&dictionary->words);
        alone.SetExcludeWords(&dictionary->exclude);
        ASSERT_TRUE(alone.AnalyseText(text, reference, false, 3, QString(), false, nullptr));
    }
    // Word, class and count go into one line each, in the order of the collection, so a change of
    // order counts as a mismatch too.
    auto summary = [](const TWords &words) {
        QStringList out;
        for (int i = 0; i < words.Count(); ++i)
            out << QStringLiteral("%1/%2/%3")
                       .arg(words.GetWord(i)->word)
                       .arg(words.GetWord(i)->wordtype)
                       .arg(words.GetWord(i)->wordcount);
        return out;
    };
    const QStringList expected = summary(reference);
    // An empty reference would let readers that found nothing pass.
    ASSERT_FALSE(expected.isEmpty());

    // The number must equal the count of writer threads below. If it were higher, the readers
    // would never stop; if it were lower, they would stop while names are still being added.
    std::atomic<int> writersLeft{2};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([this, t, &writersLeft] {
            TqxTextAnalyser writer(false);
            writer.SetDictionaryWords(&dictionary->words);
            writer.SetExcludeWords(&dictionary->exclude);
            for (int round = 0; round < 200; ++round) {
                TWords words;
                writer.AnalyseText(QStringLiteral("a cat met Visitor Number%1x%2 today").arg(QChar(u'A' + t)).arg(round),
                                   words, false, 3, QString(), true, nullptr);
            }
            // Counted down after the last round, so the readers go on for as long as names are
            // being added.
            --writersLeft;
        });
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            TqxTextAnalyser reader(false);
            reader.SetDictionaryWords(&dictionary->words);
            reader.SetExcludeWords(&dictionary->exclude);
            // One of them defers names, as the scoring's helpers do; the others mark none.
            reader.deferNames = t == 0;
            // The condition stands at the end, so each reader does at least one analysis even when
            // the writers have finished before it starts.
            do {
                TWords words;
                reader.AnalyseText(text, words, false, 3, QString(), t == 0, nullptr);
                // Mismatches are counted in an atomic and checked once after the join, which keeps
                // a fault from printing a message in every round.
                if (summary(words) != expected)
                    ++mismatches;
            } while (writersLeft > 0);
        });
    // If readers and writers blocked each other for good, the test would hang here and not fail
    // with a message.
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(mismatches, 0);
    int names = 0;
    for (int t = 0; t < 2; ++t)
        for (int round = 0; round < 200; ++round)
            if (dictionary->words.FindWord(QStringLiteral("Visitor Number%1x%2").arg(QChar(u'A' + t)).arg(round)))
                ++names;
    // Two writers with 200 names each make 400; reading in parallel must not cost one of them.
    EXPECT_EQ(names, 400);
}
