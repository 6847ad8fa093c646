/*
 * Tests the spelling engine built on libhunspell with real Debian dictionaries and a few small
 * made-up ones. The fixture links the dictionaries into a test folder and writes their paths into
 * the machine settings; a checker then looks up a language there and hands out an engine. Most
 * checks go through one helper that passes a text and gets back a verdict, a position and a
 * length. Settings and checker properties must be in place before the engine is asked for, since
 * they decide which files it loads. Later tests cover load failures, concurrent use, agreement
 * with the command line tool and registration of installed dictionaries.
 */
#include "htmledit/proofing/SpellLanguageList.h"
#include "htmledit/proofing/SpellersCSAPI.h"

#include "ProofingFixture.h"

#include <QFileInfo>

#include <atomic>
#include <thread>
#include <vector>

using namespace proofing_test;

namespace {

// The %1 takes the language number, so 1033 gives a key ending in "Spelling\1033\Normal". The
// doubled backslashes are C++ escapes for single ones.
const QString kSpelling = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\%1\\Normal");
const QString kCustom = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Custom Dictionaries");

// The Debian dictionaries, linked into a folder of the test so that "CUSTOM.DIC" beside them can be
// written.
class HunspellEngine : public SettingsFolder {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so a machine without the
    // dictionaries reports the missing package instead of a row of wrong verdicts.
    void SetUp() override
    {
        SettingsFolder::SetUp();
        QDir().mkpath(path(QStringLiteral("dicts")));
        for (const char *name : {"en_US", "de_DE"}) {
            for (const char *ext : {".aff", ".dic"}) {
                const QString file = QStringLiteral("%1%2").arg(QLatin1String(name), QLatin1String(ext));
                ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/hunspell/") + file, dict(file)))
                    << "hunspell-en-us and hunspell-de-de must be installed";
            }
        }
        // English gets only a "Dictionary" value while German also names its affix file under
        // "Engine", so both ways of finding the .aff file are exercised.
        writeMachineValue(kSpelling.arg(1033), QStringLiteral("Dictionary"), dict(QStringLiteral("en_US.dic")));
        writeMachineValue(kSpelling.arg(1031), QStringLiteral("Dictionary"), dict(QStringLiteral("de_DE.dic")));
        writeMachineValue(kSpelling.arg(1031), QStringLiteral("Engine"), dict(QStringLiteral("de_DE.aff")));
        // With no options set, capitals, digits and Roman numerals are judged like other words;
        // tests of the options use checkers of their own.
        checker.Options = 0;
    }
    QString dict(const QString &name) const { return path(QStringLiteral("dicts/") + name); }
    // Gives null both when the checker has no engine to offer and when the engine is of another
    // class, so callers assert the result before using it. The checker keeps the engine, and tests
    // must not delete it.
    TCSAPISpeller *engine(TLanguage language)
    {
        return dynamic_cast<TCSAPISpeller *>(checker.GetSpeller(language, TSpellerType::sptMSOffice));
    }

    TSpellChecker checker;
};

// Checks the whole text in one call. Both outputs are first set to -1 so that a position left from
// an earlier call cannot satisfy an expectation. Mind the order: this helper takes pos before len,
// CheckContinued takes len before pos.
int checkOne(TAbstractSpeller *speller, const QString &text, int &pos, int &len)
{
    pos = len = -1;
    return speller->CheckContinued(text, int(text.size()), len, pos);
}

} // namespace

TEST_F(HunspellEngine, WordsOfBothLanguages)
{
    // Positions and lengths count UTF-16 units, as QString does. The -1 in rows without an error
    // is a filler and is not compared.
    struct Case {
        TLanguage language;
        const char16_t *text;
        int code;
        int pos;
        int len;
    };
    // In "Das Haus ist grosss" the words before the error take 4, 5 and 4 units with their spaces,
    // so it starts at 13 and is 6 long. The row with two leading blanks shows that they count
    // towards the position.
    const Case cases[] = {
        {1033, u"The quick brown fox jumps over the lazy dog.", srNoErrors, -1, -1},
        {1033, u"This is teh text", srUnknownInputWord, 8, 3},
        {1033, u"don't stop", srNoErrors, -1, -1},
        {1033, u"  recieve", srUnknownInputWord, 2, 7},
        {1031, u"Die Stra\u00dfe ist sch\u00f6n", srNoErrors, -1, -1},
        {1031, u"Das Haus ist grosss", srUnknownInputWord, 13, 6},
        // 2055 (Swiss German) has no key: its primary language 1031 serves it.
        {2055, u"Die Stra\u00dfe", srNoErrors, -1, -1},
        {2055, u"Die Strasssse", srUnknownInputWord, 4, 9},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        TAbstractSpeller *speller = engine(c.language);
        ASSERT_NE(speller, nullptr);
        // An unavailable engine answers srNoErrors to whatever it is given, so without this check
        // the rows of correct text would pass with no dictionary loaded.
        ASSERT_FALSE(speller->Unavailable) << c.language;
        int pos = -1;
        int len = -1;
        EXPECT_EQ(checkOne(speller, text, pos, len), c.code) << text.toStdString();
        if (c.code != srNoErrors) {
            EXPECT_EQ(pos, c.pos) << text.toStdString();
            EXPECT_EQ(len, c.len) << text.toStdString();
            // The engine remembers the word of its latest check, so this has to be read before the
            // next one. For "This is teh text" it is mid(8, 3), "teh".
            EXPECT_EQ(speller->GetErrorWord(), text.mid(c.pos, c.len));
        }
    }
}

TEST_F(HunspellEngine, SuggestionsAreUniqueAndDecoded)
{
    // The list starts with an entry that is no suggestion, to prove that GetSuggestions replaces
    // the contents and does not append to them.
    QStringList list{QStringLiteral("stale")};
    checker.GetSuggestions(QStringLiteral("teh"), list, 1033);
    EXPECT_TRUE(list.contains(QStringLiteral("the"))) << list.join(',').toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("stale")));
    // A set drops duplicates, so the sizes are equal only if no suggestion came twice.
    EXPECT_EQ(list.size(), QSet<QString>(list.begin(), list.end()).size());

    // The expected word has a letter outside ASCII, so it is found only if the engine decodes the
    // dictionary's bytes with the right character set.
    checker.GetSuggestions(QStringLiteral("Strase"), list, 1031);
    EXPECT_TRUE(list.contains(QString::fromUtf16(u"Stra\u00dfe"))) << list.join(',').toStdString();
}

TEST_F(HunspellEngine, OptionsPassOverCapsDigitsAndRomanNumerals)
{
    struct Case {
        TSpellOptions options;
        const char *word;
        int code;
    };
    // Words are paired: flagged with no options, accepted with the one option that covers them,
    // which pins the change on that option. "Qwzx" stays wrong under spoIgnoreAllCaps because only
    // its first letter is a capital, and "12345" passes without any option.
    const Case cases[] = {
        {0, "QWZX", srUnknownInputWord},
        {spoIgnoreAllCaps, "QWZX", srNoErrors},
        {0, "abc1x", srUnknownInputWord},
        {spoIgnoreMixedDigits, "abc1x", srNoErrors},
        {0, "MCMXCIV", srUnknownInputWord},
        {spoIgnoreRomanNumerals, "MCMXCIV", srNoErrors},
        {spoIgnoreAllCaps, "Qwzx", srUnknownInputWord},
        {0, "12345", srNoErrors},
    };
    for (const Case &c : cases) {
        // Each row gets a new checker with its options set before the engine is requested, so no
        // engine made under the options of an earlier row can answer.
        TSpellChecker own;
        own.Options = c.options;
        TAbstractSpeller *speller = own.GetSpeller(1033, TSpellerType::sptMSOffice);
        ASSERT_NE(speller, nullptr);
        int pos = 0;
        int len = 0;
        EXPECT_EQ(checkOne(speller, QString::fromLatin1(c.word), pos, len), c.code)
            << c.word << " options " << c.options;
    }
}

// The steps share one engine and build on its state, so each uses words of its own to keep one
// list from affecting the next check.
TEST_F(HunspellEngine, ChangesIgnoredWordsAndTheUserDictionary)
{
    TCSAPISpeller *speller = engine(1033);
    ASSERT_NE(speller, nullptr);
    int pos = 0;
    int len = 0;

    // A word on the change list is reported with a code of its own in place of srUnknownInputWord,
    // and the replacement is fetched separately. The position is still that of the word in the
    // text: "see " takes 4 units.
    speller->AddChangeAlways(QStringLiteral("teh"), QStringLiteral("the"));
    EXPECT_EQ(checkOne(speller, QStringLiteral("see teh cat"), pos, len), srReturningChangeAlways);
    EXPECT_EQ(speller->GetReplacement(), QStringLiteral("the"));
    EXPECT_EQ(pos, 4);

    speller->AddChangeOnce(QStringLiteral("recieve"), QStringLiteral("receive"));
    EXPECT_EQ(checkOne(speller, QStringLiteral("recieve"), pos, len), srReturningChangeOnce);
    EXPECT_EQ(speller->GetReplacement(), QStringLiteral("receive"));

    // The ignored word is stepped over and the check goes on to "rocks", so the verdict covers the
    // rest of the text too.
    speller->IgnoreAlways(QStringLiteral("Quillboxy"));
    EXPECT_EQ(checkOne(speller, QStringLiteral("Quillboxy rocks"), pos, len), srNoErrors);

    // Added words are accepted at once and kept in CUSTOM.DIC beside the main dictionary, whose
    // path is remembered in the settings.
    EXPECT_EQ(checkOne(speller, QStringLiteral("frobnicatorial"), pos, len), srUnknownInputWord);
    speller->AddToUserDictionary(QStringLiteral("frobnicatorial"));
    EXPECT_EQ(checkOne(speller, QStringLiteral("frobnicatorial"), pos, len), srNoErrors);
    EXPECT_EQ(speller->CustomDictionaryPath, dict(QStringLiteral("CUSTOM.DIC")));
    EXPECT_EQ(readMachineValue(kCustom, QStringLiteral("1")), dict(QStringLiteral("CUSTOM.DIC")));

    // A second checker asks while the first engine is still alive, so the word must already be
    // stored where others can read it, not held in the first engine's memory until it is freed.
    TSpellChecker later;
    later.Options = 0;
    TAbstractSpeller *again = later.GetSpeller(1033, TSpellerType::sptMSOffice);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(checkOne(again, QStringLiteral("frobnicatorial"), pos, len), srNoErrors);
}

TEST_F(HunspellEngine, CustomDictionaryFromTheCheckerOrItsEvent)
{
    // Set before the first request for an engine, which takes its custom dictionary path from here
    // in place of the default CUSTOM.DIC.
    checker.CustomDict = path(QStringLiteral("mine.dic"));
    TCSAPISpeller *speller = engine(1033);
    ASSERT_NE(speller, nullptr);
    EXPECT_EQ(speller->CustomDictionaryPath, path(QStringLiteral("mine.dic")));
    // A path given by the checker holds for that checker only: nothing is recorded in the
    // settings, unlike the default path in the test before.
    EXPECT_EQ(readMachineValue(kCustom, QStringLiteral("1")), QStringLiteral("<no key>"));

    TSpellChecker other;
    TLanguage asked = 0;
    // The handler gets the language being loaded and answers through the dictPath reference.
    // Recording the language shows that the event was raised, and for 1031.
    other.OnGetDictionary = [&](TSpellChecker *, TLanguage language, QString &dictPath) {
        asked = language;
        dictPath = path(QStringLiteral("event.dic"));
    };
    auto *second = dynamic_cast<TCSAPISpeller *>(other.GetSpeller(1031, TSpellerType::sptMSOffice));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(asked, 1031);
    EXPECT_EQ(second->CustomDictionaryPath, path(QStringLiteral("event.dic")));
    // The test itself never creates this file, so its existence shows that making the engine did.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("event.dic"))));
}

TEST_F(HunspellEngine, MissingKeyIsUnavailableAndMissingFilesRaise)
{
    // French has neither a key nor a primary language to fall back on, as 2055 has. The checker
    // still returns an object, marked unavailable, that accepts every word and suggests nothing,
    // so callers need no special case.
    TAbstractSpeller *none = checker.GetSpeller(1036, TSpellerType::sptMSOffice);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->Unavailable);
    int pos = 0;
    int len = 0;
    EXPECT_EQ(checkOne(none, QStringLiteral("zzzqx"), pos, len), srNoErrors);
    QStringList list;
    none->GetSuggestions(QStringLiteral("zzzqx"), list);
    EXPECT_TRUE(list.isEmpty());

    // Here the key exists but its files do not, which is an error and not mere absence. The
    // constructor is called directly because the checker catches the exception and returns null.
    writeMachineValue(kSpelling.arg(1040), QStringLiteral("Dictionary"), path(QStringLiteral("gone.dic")));
    try {
        TCSAPISpeller broken(1040, 0, &checker);
        FAIL() << "no error for a missing dictionary";
    } catch (const ESpellError &e) {
        // The setting names gone.dic but the message names gone.aff: with no "Engine" value the
        // affix path is derived from the dictionary path.
        EXPECT_EQ(e.Message, QStringLiteral("Error loading Spell DLL %1").arg(path(QStringLiteral("gone.aff"))));
    }
    // The message language follows the checker passed to the constructor, so the same failure now
    // has to read in German.
    checker.UserLanguage = TUserLanguage::ulOwn;
    try {
        TCSAPISpeller broken(1040, 0, &checker);
        FAIL() << "no error for a missing dictionary";
    } catch (const ESpellError &e) {
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Fehler beim Laden der Spell DLL"))) << e.what();
    }
    // The checker drops an engine that raised and asks again next time.
    EXPECT_EQ(checker.GetSpeller(1040, TSpellerType::sptMSOffice), nullptr);
    EXPECT_EQ(checker.GetSpeller(1040, TSpellerType::sptMSOffice), nullptr);
}

// An affix file holding a NUL byte is refused as damaged: libhunspell matched a replacement rule
// whose pattern starts with one as an empty C string, and its suggestions read outside their buffer
// (found by the fuzz target htmledit_dictionaries). The same file without the byte loads.
TEST_F(HunspellEngine, AffixFileWithANulByteIsRefused)
{
    struct Case {
        const char *name;
        QByteArray affix;
        bool loads;
    };
    // The rows with a NUL need QByteArrayLiteral, which takes its size from the literal. The
    // QByteArray constructor from a C string would stop at the NUL and leave a shortened file
    // without the byte under test.
    const Case cases[] = {
        {"replacement", QByteArray("SET UTF-8\nREP 1\nREP w wr\n"), true},
        {"nul_replacement_pattern", QByteArrayLiteral("SET UTF-8\nREP 1\nREP \0 wr\n"), false},
        {"nul_in_a_later_line", QByteArrayLiteral("SET UTF-8\nTRY abc\0\n"), false},
    };
    for (const Case &c : cases) {
        // Both files are rewritten for each case under the same names. Each QFile closes at the
        // end of its round, so the bytes are on disk before the engine loads them. The "2" heading
        // the .dic file is its word count.
        for (const auto &[name, bytes] : {std::pair{QStringLiteral("xx_XX.aff"), c.affix},
                                          std::pair{QStringLiteral("xx_XX.dic"), QByteArray("2\nbrown\nfox\n")}}) {
            QFile file(dict(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        writeMachineValue(kSpelling.arg(1040), QStringLiteral("Dictionary"), dict(QStringLiteral("xx_XX.dic")));
        try {
            TCSAPISpeller engine(1040, 0, &checker);
            // Reached only if the constructor did not throw; the handler below checks the
            // opposite, so each case is judged whichever way it goes.
            EXPECT_TRUE(c.loads) << c.name;
            EXPECT_TRUE(engine.IsCorrect(QStringLiteral("brown"))) << c.name;
            QStringList list;
            engine.GetSuggestions(QStringLiteral("brwn"), list);
            EXPECT_TRUE(list.contains(QStringLiteral("brown"))) << c.name;
        } catch (const ESpellError &e) {
            EXPECT_FALSE(c.loads) << c.name;
            EXPECT_EQ(e.Message, QStringLiteral("Error loading Spell DLL %1").arg(dict(QStringLiteral("xx_XX.aff"))))
                << c.name;
        }
    }
}

// The checker and the smart tags make and free their engines on threads of their own, at the same
// moment: libhunspell's shared character table must not be filled or freed by two at once (the
// address sanitizer build saw a leak and a use after free here).
TEST_F(HunspellEngine, EnginesMadeAndFreedOnSeveralThreadsAtOnce)
{
    // Written before the threads start, so that the custom dictionary path is already settled when
    // the engines look for it.
    writeMachineValue(kCustom, QStringLiteral("1"), dict(QStringLiteral("CUSTOM.DIC")));
    std::atomic<int> correct{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop changes it while threads run. Even
    // numbers use English and odd ones German, so different dictionaries load side by side.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                try {
                    // The engine lives for one round only, so each thread makes and frees three of
                    // them while the others do the same.
                    TCSAPISpeller engine(t % 2 ? 1031 : 1033, 0, nullptr);
                    correct += engine.IsCorrect(t % 2 ? QStringLiteral("Haus") : QStringLiteral("house")) ? 1 : 0;
                } catch (...) {
                    // An exception leaving a thread function would end the whole process, so it is
                    // counted here and reported after the join.
                    ++failures;
                }
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Four threads with three rounds each give 12 correct answers.
    EXPECT_EQ(correct.load(), 12);
}

// Ten thousand words (a third of them misspelled) get the same verdicts as from "hunspell -l".
TEST_F(HunspellEngine, WordListVerdictsMatchTheCommandLineTool)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("hunspell"));
    ASSERT_FALSE(tool.isEmpty()) << "the hunspell package must be installed";
    struct Run {
        TLanguage language;
        QString words;
        QString dictionary;
        int count;
    };
    const Run runs[] = {
        {1033, QStringLiteral("/usr/share/dict/american-english"), QStringLiteral("en_US"), 10000},
        {1031, QStringLiteral("/usr/share/hunspell/de_DE.dic"), QStringLiteral("de_DE"), 3000},
    };
    for (const Run &run : runs) {
        const QStringList words = wordList(run.words, run.count);
        ASSERT_GE(words.size(), run.count * 9 / 10) << run.words.toStdString();
        // The tool reads the same linked dictionary files as the engine, so a difference lies in
        // how they are used. With -l it prints only the words it rejects; a word absent from the
        // set counts as accepted.
        const QSet<QString> flagged =
            flaggedByTool(tool, {QStringLiteral("-d"), dict(run.dictionary), QStringLiteral("-i"), QStringLiteral("UTF-8"),
                                 QStringLiteral("-l")},
                          words, "UTF-8", path(QStringLiteral("home")));
        TAbstractSpeller *speller = engine(run.language);
        ASSERT_NE(speller, nullptr);
        int mismatches = 0;
        int misspelled = 0;
        for (const QString &word : words) {
            int pos = 0;
            int len = 0;
            const bool wrong = checkOne(speller, word, pos, len) != srNoErrors;
            misspelled += wrong;
            // The counter rises only on a disagreement, because && skips it otherwise. All of them
            // are counted but only the first ten are printed. As the two verdicts differ, the
            // tool's is simply !wrong.
            if (wrong != flagged.contains(word) && ++mismatches <= 10)
                ADD_FAILURE() << word.toStdString() << ": engine " << wrong << ", hunspell -l " << !wrong;
        }
        EXPECT_EQ(mismatches, 0) << run.dictionary.toStdString();
        // Guards against empty agreement: if both sides accepted nearly everything there would be
        // no mismatch either. With 9000 words, more than 1800 must be rejected.
        EXPECT_GT(misspelled, words.size() / 5);
    }
}

// Has no settings of its own, unlike the fixture above, so that English is still unregistered when
// the test starts.
class InstalledDictionaries : public SettingsFolder {};

TEST_F(InstalledDictionaries, SystemDictionariesAreRegisteredOnceAndFound)
{
    // A folder like the system's: two known locales and a file whose name is no locale.
    QDir().mkpath(path(QStringLiteral("dicts")));
    for (const char *name : {"en_US.dic", "en_US.aff", "de_DE.dic", "de_DE.aff"})
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/hunspell/") + QLatin1String(name),
                                path(QStringLiteral("dicts/") + QLatin1String(name))));
    QFile other(path(QStringLiteral("dicts/hyph_xx.dic")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    writeMachineValue(kSpelling.arg(1031), QStringLiteral("Dictionary"), QStringLiteral("/elsewhere/de.dic"));

    // The result counts new entries only: English is added, German already has a value and the
    // hyphenation file is passed over, which makes 1. The repeated call below finds nothing left
    // to add.
    EXPECT_EQ(RegisterInstalledDictionaries(path(QStringLiteral("dicts"))), 1);
    EXPECT_EQ(readMachineValue(kSpelling.arg(1033), QStringLiteral("Dictionary")), path(QStringLiteral("dicts/en_US.dic")));
    EXPECT_EQ(readMachineValue(kSpelling.arg(1031), QStringLiteral("Dictionary")), QStringLiteral("/elsewhere/de.dic"))
        << "a dictionary chosen before stays";
    EXPECT_EQ(RegisterInstalledDictionaries(path(QStringLiteral("dicts"))), 0);

    // Goes through a checker to show that the registered path really loads, not just that the
    // value was written.
    TSpellChecker checker;
    checker.Options = 0;
    TAbstractSpeller *speller = checker.GetSpeller(1033, TSpellerType::sptMSOffice);
    ASSERT_NE(speller, nullptr);
    int pos = 0, len = 0;
    EXPECT_EQ(checkOne(speller, QStringLiteral("a wrold"), pos, len), srUnknownInputWord);
    EXPECT_EQ(pos, 2);
}
