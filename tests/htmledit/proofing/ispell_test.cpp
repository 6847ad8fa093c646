/*
 * Tests the engine that has an installed ispell program check the text. The fixture writes
 * "ispell.ini" files into sub-folders of a test folder and records that folder in the machine
 * settings; the engine finds its dictionary by language number or display name and starts ispell
 * with the command given there. The tests follow that path from reading the files to verdicts,
 * suggestions, personal words and word positions. They also cover dictionaries that cannot be had
 * and compare a long word list with ispell's own verdicts.
 */
#include "htmledit/proofing/SpellersISpell.h"

#include "ProofingFixture.h"

#include <QFileInfo>
#include <QTextStream>

using namespace proofing_test;

namespace {

// An ispell folder of the test with three dictionaries in two sub-folders, over Debian's ispell.
class IspellEngine : public SettingsFolder {
protected:
    void SetUp() override
    {
        SettingsFolder::SetUp();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ispell")).isEmpty())
            << "the ispell package must be installed";
        // Must be set before the first writeIni call, which builds its paths on it.
        base = path(QStringLiteral("ispell"));
        // The second section leaves out LangNo, Charset and Flag, so the defaults are tested with
        // it. The first command has a Windows program path before its options and the others have
        // options only; both forms must end up running the installed ispell.
        writeIni(QStringLiteral("american"),
                 "[American English]\n"
                 "LangNo=1033\n"
                 "Cmd=%UniRed%ispell\\bin\\ispell.exe -a -d american\n"
                 "Charset=iso-8859-1\n"
                 "\n"
                 "[Plain American]\n"
                 "Cmd=-a -d american\n");
        writeIni(QStringLiteral("german"),
                 "[Deutsch]\n"
                 "LangNo=1031\n"
                 "Cmd=-a -d ngerman -T latin1\n"
                 "Charset=iso-8859-1\n"
                 "Surrogate=de\n"
                 "Flag=DE\n");
        // A sub-folder without an "ispell.ini" must be passed over when the dictionaries are
        // listed, so the count stays at three.
        QDir().mkpath(base + QStringLiteral("/empty"));
        writeMachineValue(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ispell.exe"),
                          QStringLiteral("Path"), base);
        checker.Options = 0;
    }
    // The file closes when the function returns, so its text is on disk before anything reads it.
    // A failed assertion leaves only this function: the caller runs on, with the test already
    // marked as failed.
    void writeIni(const QString &folder, const char *text)
    {
        QDir().mkpath(base + QLatin1Char('/') + folder);
        QFile f(base + QLatin1Char('/') + folder + QStringLiteral("/ispell.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Null if the checker returns nothing or an engine of another class, hence the assertion after
    // each call. The engine stays with the checker.
    TISpeller *engine(TLanguage language)
    {
        return dynamic_cast<TISpeller *>(checker.GetSpeller(language, TSpellerType::sptISpell));
    }

    QString base;
    TSpellChecker checker;
};

// Presets both outputs to -1 so that old values cannot pass for a result, and passes the full
// length of the text. CheckContinued takes len before pos, the reverse of this helper.
int checkOne(TAbstractSpeller *speller, const QString &text, int &pos, int &len)
{
    pos = len = -1;
    return speller->CheckContinued(text, int(text.size()), len, pos);
}

} // namespace

TEST_F(IspellEngine, DictionariesAreReadInFolderAndFileOrder)
{
    const std::vector<TIspellDictionary> list = ReadIspellDictionaries(IspellBasePath());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].displayName, QStringLiteral("American English"));
    EXPECT_EQ(list[0].language, 1033);
    // The American section sets no Flag and no Surrogate: the flag falls back to the folder name
    // and the surrogate to "-". The German section sets both, and its values win.
    EXPECT_EQ(list[0].flag, QStringLiteral("american"));
    EXPECT_EQ(list[0].surrogate, QStringLiteral("-"));
    EXPECT_EQ(list[1].displayName, QStringLiteral("Plain American"));
    // A section without LangNo gets language 0 and can then be told apart only by its display
    // name.
    EXPECT_EQ(list[1].language, 0);
    EXPECT_EQ(list[2].displayName, QStringLiteral("Deutsch"));
    EXPECT_EQ(list[2].charset, QStringLiteral("iso-8859-1"));
    EXPECT_EQ(list[2].surrogate, QStringLiteral("de"));
    EXPECT_EQ(list[2].flag, QStringLiteral("DE"));
}

TEST_F(IspellEngine, WordsOfBothLanguages)
{
    struct Case {
        TLanguage language;
        const char16_t *text;
        int code;
        int pos;
        int len;
    };
    // In "xe-mial" both parts are wrong, and the first is reported: position 0, length 2. In
    // "a\t\tteh wrold" the letter and two tabs take one unit each, so "teh" is at 3, however many
    // blanks ispell was sent for the tabs.
    const Case cases[] = {
        {1033, u"The quick brown fox jumps over the lazy dog.", srNoErrors, -1, -1},
        {1033, u"This is teh text", srUnknownInputWord, 8, 3},
        // The apostrophe holds a word together; the hyphen parts it.
        {1033, u"don't", srNoErrors, -1, -1},
        {1033, u"e-mail", srNoErrors, -1, -1},
        {1033, u"xe-mial", srUnknownInputWord, 0, 2},
        {1033, u"(zzyzzq)", srUnknownInputWord, 1, 6},
        {1031, u"Die Stra\u00dfe ist sch\u00f6n", srNoErrors, -1, -1},
        {1031, u"Das Haus ist grosss", srUnknownInputWord, 13, 6},
        // Tabs are expanded for ispell, but positions stay those of the text given.
        {1033, u"the\tteh", srUnknownInputWord, 4, 3},
        {1033, u"\tteh", srUnknownInputWord, 1, 3},
        {1033, u"a\t\tteh wrold", srUnknownInputWord, 3, 3},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        TAbstractSpeller *speller = engine(c.language);
        ASSERT_NE(speller, nullptr);
        // Unavailable engines accept everything, so the rows of correct text would prove nothing
        // without this.
        ASSERT_FALSE(speller->Unavailable) << c.language;
        int pos = -1;
        int len = -1;
        EXPECT_EQ(checkOne(speller, text, pos, len), c.code) << text.toStdString();
        if (c.code != srNoErrors) {
            EXPECT_EQ(pos, c.pos) << text.toStdString();
            EXPECT_EQ(len, c.len) << text.toStdString();
        }
    }
}

TEST_F(IspellEngine, OnlyTheGivenLengthIsChecked)
{
    TAbstractSpeller *speller = engine(1033);
    ASSERT_NE(speller, nullptr);
    int pos = 0;
    int len = 0;
    const QString text = QStringLiteral("good words teh");
    // The text has 14 units and "teh" starts at 11, so a length of 12 ends after its first letter
    // and the misspelling is not seen. The full length finds it.
    EXPECT_EQ(speller->CheckContinued(text, 12, len, pos), srNoErrors);
    EXPECT_EQ(speller->CheckContinued(text, int(text.size()), len, pos), srUnknownInputWord);
}

TEST_F(IspellEngine, SuggestionsComeFromTheLastReply)
{
    TISpeller *speller = engine(1033);
    ASSERT_NE(speller, nullptr);
    int pos = 0;
    int len = 0;
    ASSERT_EQ(checkOne(speller, QStringLiteral("teh"), pos, len), srUnknownInputWord);
    QStringList list;
    // The word passed in plays no part: the list holds what ispell offered for "teh" in the check
    // above. So a check has to come first, and another check in between would change the list.
    speller->GetSuggestions(QStringLiteral("ignored"), list);
    EXPECT_TRUE(list.contains(QStringLiteral("the"))) << list.join(',').toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("tea")));
    // Long replies do not leak into the next question: many words with long suggestion lists in a
    // row keep their verdicts.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(checkOne(speller, QStringLiteral("teh"), pos, len), srUnknownInputWord);
        EXPECT_EQ(checkOne(speller, QStringLiteral("the"), pos, len), srNoErrors);
    }
}

TEST_F(IspellEngine, ChangeAllAddAndIgnore)
{
    TISpeller *speller = engine(1033);
    ASSERT_NE(speller, nullptr);
    int pos = 0;
    int len = 0;
    speller->AddChangeAlways(QStringLiteral("teh"), QStringLiteral("the"));
    EXPECT_EQ(checkOne(speller, QStringLiteral("and teh end"), pos, len), srReturningChangeAlways);
    EXPECT_EQ(speller->GetReplacement(), QStringLiteral("the"));
    EXPECT_EQ(pos, 4);
    speller->AddChangeOnce(QStringLiteral("recieve"), QStringLiteral("receive"));
    // A change-once entry does not alter the verdict of this engine: the word is still reported as
    // unknown, where the Hunspell engine returns srReturningChangeOnce.
    EXPECT_EQ(checkOne(speller, QStringLiteral("recieve"), pos, len), srUnknownInputWord);

    speller->IgnoreAlways(QStringLiteral("quillboxy"));
    EXPECT_EQ(checkOne(speller, QStringLiteral("quillboxy"), pos, len), srNoErrors);

    // Saved so the test can prove that only the ispell process is given another HOME, not the
    // program itself.
    const QByteArray ownHome = qgetenv("HOME");
    EXPECT_EQ(checkOne(speller, QStringLiteral("frobnicatorial"), pos, len), srUnknownInputWord);
    speller->AddToUserDictionary(QStringLiteral("frobnicatorial"));
    EXPECT_EQ(checkOne(speller, QStringLiteral("frobnicatorial"), pos, len), srNoErrors);
    // ispell keeps the word in its HOME, the ispell folder; our own HOME is untouched.
    EXPECT_EQ(qgetenv("HOME"), ownHome);
    QFile personal(base + QStringLiteral("/.ispell_american"));
    ASSERT_TRUE(personal.open(QIODevice::ReadOnly)) << "no personal dictionary in the ispell folder";
    // The engine is still alive here, so the word must be saved when it is added and not only when
    // ispell ends.
    EXPECT_TRUE(personal.readAll().contains("frobnicatorial"));
}

TEST_F(IspellEngine, OptionsPassOverCapsAndDigits)
{
    struct Case {
        TSpellOptions options;
        const char *word;
        int code;
    };
    // The same word is flagged without options and accepted with the matching one, so the option
    // alone makes the difference. "Qwzx" is not all capitals and stays wrong.
    const Case cases[] = {
        {0, "QWZX", srUnknownInputWord},
        {spoIgnoreAllCaps, "QWZX", srNoErrors},
        {0, "abc1x", srUnknownInputWord},
        {spoIgnoreMixedDigits, "abc1x", srNoErrors},
        {spoIgnoreAllCaps, "Qwzx", srUnknownInputWord},
    };
    for (const Case &c : cases) {
        TSpellChecker own;
        own.Options = c.options;
        TAbstractSpeller *speller = own.GetSpeller(1033, TSpellerType::sptISpell);
        ASSERT_NE(speller, nullptr);
        int pos = 0;
        int len = 0;
        EXPECT_EQ(checkOne(speller, QString::fromLatin1(c.word), pos, len), c.code) << c.word;
    }
}

TEST_F(IspellEngine, LanguageZeroFindsItsDictionaryByName)
{
    // Several dictionaries can share language 0, so the number alone cannot pick one. The name
    // must be set before the engine is requested.
    checker.ISpellDisplayName = QStringLiteral("Plain American");
    TISpeller *speller = engine(0);
    ASSERT_NE(speller, nullptr);
    EXPECT_FALSE(speller->Unavailable);
    EXPECT_EQ(speller->DisplayName, QStringLiteral("Plain American"));
    int pos = 0;
    int len = 0;
    EXPECT_EQ(checkOne(speller, QStringLiteral("teh"), pos, len), srUnknownInputWord);

    // Another dictionary of language 0 picked in the language box gets an engine of its own.
    writeIni(QStringLiteral("zz"), "[Plain German]\nCmd=-a -d ngerman -T latin1\nCharset=iso-8859-1\n");
    checker.ISpellDisplayName = QStringLiteral("Plain German");
    TISpeller *german = engine(0);
    ASSERT_NE(german, nullptr);
    EXPECT_NE(german, speller);
    EXPECT_EQ(german->DisplayName, QStringLiteral("Plain German"));
    EXPECT_EQ(checkOne(german, QStringLiteral("Haus"), pos, len), srNoErrors);
    checker.ISpellDisplayName = QStringLiteral("Plain American");
    // Going back to the first name returns the very same engine: the checker keeps one per name
    // and does not replace the old one on a switch.
    EXPECT_EQ(engine(0), speller);
}

TEST_F(IspellEngine, MissingInstallationOrDictionaryIsUnavailable)
{
    TAbstractSpeller *french = engine(1036);
    ASSERT_NE(french, nullptr);
    EXPECT_TRUE(french->Unavailable);
    int pos = 0;
    int len = 0;
    EXPECT_EQ(checkOne(french, QStringLiteral("zzyzzq"), pos, len), srNoErrors);

    // This dictionary is listed properly, but ispell cannot load it. The failure shows only once
    // the program is started, and it must end in an unavailable engine, not in an exception.
    writeIni(QStringLiteral("broken"), "[Broken]\nLangNo=1040\nCmd=-a -d no-such-dictionary\n");
    TAbstractSpeller *broken = engine(1040);
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->Unavailable);
    EXPECT_EQ(checkOne(broken, QStringLiteral("zzyzzq"), pos, len), srNoErrors);

    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ispell.exe")));
    // A new checker is used because the first may still hold engines made while the key existed.
    // Language 1033 works in the other tests, so only the deleted key can make it unavailable
    // here.
    TSpellChecker other;
    TAbstractSpeller *none = other.GetSpeller(1033, TSpellerType::sptISpell);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->Unavailable);
}

// Ten thousand words (a third of them misspelled) get the same verdicts as from "ispell -l".
TEST_F(IspellEngine, WordListVerdictsMatchTheCommandLineTool)
{
    const QStringList words = wordList(QStringLiteral("/usr/share/dict/american-english"), 10000, "UTF-8", true);
    ASSERT_GE(words.size(), 9000);
    // The words go to the tool in ISO-8859-1, the character set the American "ispell.ini" names
    // for the engine, so both sides judge the same bytes.
    const QSet<QString> flagged = flaggedByTool(QStandardPaths::findExecutable(QStringLiteral("ispell")),
                                                {QStringLiteral("-l"), QStringLiteral("-d"), QStringLiteral("american")},
                                                words, "ISO-8859-1", path(QStringLiteral("home")));
    TAbstractSpeller *speller = engine(1033);
    ASSERT_NE(speller, nullptr);
    int mismatches = 0;
    int misspelled = 0;
    for (const QString &word : words) {
        int pos = 0;
        int len = 0;
        const bool wrong = checkOne(speller, word, pos, len) != srNoErrors;
        misspelled += wrong;
        // Mismatches are all counted, but only the first ten are printed, to keep the output
        // readable when something basic breaks.
        if (wrong != flagged.contains(word) && ++mismatches <= 10)
            ADD_FAILURE() << word.toStdString() << ": engine " << wrong << ", ispell -l " << !wrong;
    }
    EXPECT_EQ(mismatches, 0);
    // Full agreement would mean little if hardly a word were rejected, so more than a fifth of the
    // list has to be.
    EXPECT_GT(misspelled, words.size() / 5);
}
