// The analyser's own one-pass splitting and its hashed look-ups against the plain forms they stand
// for, on random texts and random word lists: the reduction of the text utilities split at blanks,
// syllables counted over GetWords, and the dictionary's sorted list searched as it stands.
#include "feeds/qxTextAnalyser.h"

#include "../AnalysisTestSupport.h"
#include "core/Stringutils.h"
#include "feeds/PorterStem.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QString randomText(std::mt19937 &random, int length)
{
    // Words of the syllable table and others, marks, line breaks and what is neither.
    static const QStringList pieces = {"cat", "Dog", "table", "tables", "beautiful", "Reading", "x", "3",
                                       "3.5", " ", " ", " ", ".", "!", "?", ". ", "\r\n", "\n", "\r",
                                       "\t", ",", "\u00e9", "^", "-", "  ", "New York", "ab?c"};
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    QString text;
    while (text.size() < length)
        text += pieces[pick(random)];
    return text;
}

QStringList referenceTokens(const QString &text, bool markSentences)
{
    TStringutils utils;
    return utils.ReduceToWords(TStringutils::LineBreaksToSpaces(text), markSentences)
        .split(u' ', Qt::SkipEmptyParts);
}

} // namespace

TEST(AnalyserTokens, SplitAsTheTextUtilitiesReduceAndSplit)
{
    std::mt19937 random(3);
    TqxTextAnalyser analyser(false);
    for (int round = 0; round < 2000; ++round) {
        const QString text = randomText(random, round % 60);
        for (const bool mark : {true, false})
            ASSERT_EQ(analyser.SplitWords(text, mark)->ToQStringList(), referenceTokens(text, mark))
                << "text \"" << text.toStdString() << "\" marks " << mark;
    }
}

TEST(AnalyserTokens, SyllablesOfTheAnalysedTextAreThoseOfItsWords)
{
    TqxTextAnalyser::FreeHyphenTable();
    TqxTextAnalyser::HyphenModule = QStringLiteral(QB_TEST_DATA "/english_hyphens");
    auto dictionary = NewStandardDictionary();
    TqxTextAnalyser analyser(true);
    analyser.SetDictionaryWords(&dictionary->words);
    analyser.SetExcludeWords(&dictionary->exclude);
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
        const QString text = randomText(random, round % 80);
        TWords words;
        TStringList sentences;
        ASSERT_TRUE(analyser.AnalyseText(text, words, false, 3, QString(), true, &sentences));
        int count = 0;
        const int expected = analyser.CountSyllables(*analyser.GetWords(text, false, count, false));
        ASSERT_EQ(analyser.CountTextSyllables(), expected) << "text \"" << text.toStdString() << "\"";
    }
    TqxTextAnalyser::FreeHyphenTable();
}

TEST(AnalyserTokens, DictionaryFindsWhatItsSortedListHolds)
{
    std::mt19937 random(9);
    const QStringList stems = {"new", "New York", "york", "cat", "Cats", "\u00e9t\u00e9", "\u00c9T\u00c9 York",
                               "zebra", "Zebra crossing", "a b"};
    std::uniform_int_distribution<int> pick(0, int(stems.size()) - 1);
    std::uniform_int_distribution<int> action(0, 9);
    for (int round = 0; round < 50; ++round) {
        TDictionaryWords words;
        TStringList reference; // what the list holds: sorted, not case-sensitive, first one kept
        reference.SetSorted(true);
        reference.SetDuplicates(TDuplicates::dupIgnore);
        for (int step = 0; step < 60; ++step) {
            const QString word = stems[pick(random)] + (step % 3 ? QString() : QString::number(step % 5));
            switch (action(random)) {
            case 0: { // someone looks at the list: it holds every word added so far, in order
                TDictionaryWords::Locked list(words);
                ASSERT_EQ(list->ToQStringList(), reference.ToQStringList()) << "round " << round;
                // and a word added while it is held is in it at once
                const QString held = QStringLiteral("held%1").arg(step);
                words.AddWord(held, 1, 1);
                reference.Add(held);
                ASSERT_GE(list->IndexOf(held), 0);
                break;
            }
            case 1:
            case 2: {
                const int expectedId = 10000000 + reference.Count();
                const bool known = reference.IndexOf(word) >= 0;
                const TWord name = words.AddName(word);
                reference.Add(word);
                if (!known) {
                    ASSERT_EQ(name.id, expectedId) << "round " << round;
                }
                ASSERT_EQ(words.Count(), reference.Count());
                break;
            }
            default:
                ASSERT_EQ(words.AddWord(word, 0, step), reference.IndexOf(word) < 0) << word.toStdString();
                reference.Add(word);
            }
            for (const QString &probe : {word, word.toUpper(), stems[pick(random)], stems[pick(random)] + QStringLiteral(" crossings")}) {
                const std::optional<TWord> found = words.FindWord(probe);
                const int at = reference.IndexOf(probe);
                ASSERT_EQ(found.has_value(), at >= 0) << probe.toStdString();
                if (found) {
                    ASSERT_EQ(found->word, reference[at]);
                }
                // A group whose words before the last are those of an entry's may be there.
                if (!probe.contains(u' '))
                    continue;
                const QString head = probe.left(probe.lastIndexOf(u' '));
                bool group = false;
                for (const QString &entry : reference)
                    group = group || (entry.contains(u' ') &&
                                      QString::compare(entry.left(entry.lastIndexOf(u' ')), head, Qt::CaseInsensitive) == 0);
                if (group) {
                    words.Lock();
                    const bool mayHold = words.MayHoldGroupHeld(probe);
                    const bool mayStart = words.MayHoldGroupStartingWithHeld(probe.section(u' ', 0, 0));
                    words.Unlock();
                    ASSERT_TRUE(mayHold) << probe.toStdString();
                    ASSERT_TRUE(mayStart) << probe.toStdString();
                }
            }
        }
    }
}

// A group the dictionary does not hold is searched under its Porter stem, which may drop its last
// word, make a lone "y" an "i", put an "e" in place of "ing", or lose one of two blanks: whatever
// the stem became, the search finds it when the dictionary holds it (alone under that first part,
// in capitals or not), and nothing when it does not.
TEST(AnalyserTokens, AGroupIsFoundUnderItsStemWhateverItsLastWordBecomes)
{
    const struct {
        const char *group, *stem;
    } cases[] = {
        {"hot dogs", "hot dog"},     {"new relational", "new rel"}, {"go ing", "go e"}, {"sea y", "sea i"},
        {"sea ys", "sea i"},         {"cat s", "cat "},               {"sea  ed", "sea "},  {"big red ness", "big red "},
        {"Big Red Cats", "big red cat"},
    };
    for (const auto &c : cases) {
        const QString group = QString::fromUtf8(c.group);
        ASSERT_EQ(PorterStem(group.toLower()), QString::fromUtf8(c.stem)) << c.group;
        for (const bool capitals : {false, true}) {
            TDictionaryWords words;
            const QString entry = capitals ? QString::fromUtf8(c.stem).toUpper() : QString::fromUtf8(c.stem);
            words.AddWord(entry, 0, 1);
            words.AddWord(QStringLiteral("decoy words"), 0, 2);
            TqxTextAnalyser analyser(false);
            analyser.SetDictionaryWords(&words);
            const std::optional<TWord> found = analyser.LookupWord(group, 2);
            ASSERT_TRUE(found.has_value()) << c.group;
            EXPECT_EQ(found->word, entry);
        }
        TDictionaryWords other;
        other.AddWord(group.left(group.lastIndexOf(u' ')) + QStringLiteral(" xylophone"), 0, 1);
        TqxTextAnalyser analyser(false);
        analyser.SetDictionaryWords(&other);
        EXPECT_FALSE(analyser.LookupWord(group, 2).has_value()) << c.group;
    }

    // Many groups at once, the dictionary holding the stems of some.
    const QStringList heads = {"go", "Hot", "sea", "a", "big red", "new", "sea "};
    const QStringList tails = {"s",     "ed",   "ing",        "y",     "ying", "ies", "ations",   "eed",
                               "e",     "ness", "ful",        "ative", "ings", "yed", "ys",       "hopping",
                               "hoped", "cats", "Relational", "happy", "sky",  "ly",  "al",       "ll",
                               "I",     "ied",  "yings",      "2nd",   "\u00e9t\u00e9s"};
    for (int round = 0; round < 3; ++round) {
        TDictionaryWords words;
        TStringList reference;
        reference.SetSorted(true);
        reference.SetDuplicates(TDuplicates::dupIgnore);
        reference.SetCaseSensitive(false);
        int n = 0;
        for (const QString &head : heads)
            for (const QString &tail : tails)
                if (++n % (round + 2) == 0) {
                    const QString stem = PorterStem((head + u' ' + tail).toLower());
                    words.AddWord(round == 2 ? stem.toUpper() : stem, 0, reference.Count());
                    reference.Add(stem);
                }
        TqxTextAnalyser analyser(false);
        analyser.SetDictionaryWords(&words);
        for (const QString &head : heads)
            for (const QString &tail : tails) {
                const QString group = head + u' ' + tail;
                const bool held = reference.IndexOf(PorterStem(group.toLower())) >= 0;
                ASSERT_EQ(analyser.LookupWord(group, 2).has_value(), held) << "round " << round << " " << group.toStdString();
            }
    }
}
