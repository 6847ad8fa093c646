/*
 * Pins down how TVocaBase reads a vocabulary file, merges words into its list, moves and limits
 * their weights, and writes the file back. A typical test builds a small base, changes it through
 * AddConcept, SetWeight or a whole-list method such as DecayWeights, then looks the words up again
 * or compares the saved file byte for byte. The fixture supplies a temporary folder, and
 * XDG_DATA_HOME has to point there before a base is built, because the default file and the weight
 * log lie in the data folder. The expected numbers follow from WeightFormula, the weight range 0
 * to 500 and the start values of a new concept.
 */
#include "feeds/VocaBase.h"

#include "../AnalysisTestSupport.h"
#include "feeds/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>

namespace {

// A file that can't be opened gives empty bytes, so a comparison with expected rows fails instead
// of stopping the test. A missing file and an empty one look the same here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder first, since SetUp makes the one for the vocabulary file but not the
// data folder that holds the log. A failed ASSERT leaves this helper only, not the test that
// called it. The file is closed on return, so a base built next reads the full content.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every test gets its own data folder (XDG_DATA_HOME) and vocabulary file.
class VocaBase : public ::testing::Test {
protected:
    // The variable has to be redirected before a test asks for the data folder; otherwise a base
    // without a file name would open the vocabulary of whoever runs the tests.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        file = m_dir.filePath("user/vocabase.txt");
        QDir().mkpath(m_dir.filePath("user"));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_oldData); }

    // Fields not set here keep the defaults of TConcept. The saved rows below show some of them:
    // wordType 3, ExtraWeight 0 and ReadTime 0.
    static TConcept conceptOf(const char *word, int frequency = 2, double weight = 100)
    {
        TConcept c;
        c.Concept = QString::fromLatin1(word);
        c.Frequency = frequency;
        c.Weight = weight;
        return c;
    }

    QString file;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
};

// The first line of a saved file, with its CRLF. Byte comparisons start with it, so a renamed or
// added column shows up in them at once.
const QByteArray header = "ID;Concept;Frequency;Weight;Last Change;#Sessions;#Updates;ExtraWeight;wordType;ReadTime\r\n";

} // namespace

// The rows cover the reader's rules. A frequency of x, a decimal comma and rows with fewer than
// seven fields are dropped; of two words that differ only in case the first stays, and spaces
// around a word are trimmed. The row for seven ends in a separator, so its eighth field is empty
// and reads as ExtraWeight 0. IDs are kept as read, which leaves gaps in the saved file: 1, 2, 4,
// 9.
TEST_F(VocaBase, FileRoundTripIsByteExact)
{
    writeAll(file, header +
                       "1;apple;3;150.50;2.40;4;7;0;0;12\r\n"
                       "2;Banana;2;100.00;0.00;1;1;20;1;0\r\n"
                       "3;cherry;0;100.00;0.00;1;1;0;0;0\r\n"
                       "4; date ;5;99.5;-1.5;2;3;0;3;0\r\n"
                       "5;bad;x;1;1;1;1\r\n"
                       "6;comma;2;150,50;0;1;1\r\n"
                       "7;APPLE;9;1;1;1;1\r\n"
                       "short;line\r\n"
                       "8;six pieces;2;100;0;1\r\n"
                       "9;seven;2;100;0;1;1;\r\n");
    {
        TVocaBase base(file);
        EXPECT_EQ(base.Concepts().Count(), 5); // apple Banana cherry date seven
        const TConcept *apple = base.FindConcept(QStringLiteral("APPLE"));
        ASSERT_NE(apple, nullptr);
        EXPECT_EQ(apple->Sessions, 4);
        EXPECT_DOUBLE_EQ(apple->Weight, 150.5);
        EXPECT_EQ(apple->ReadTime, 12);
        EXPECT_EQ(base.FindConcept(QStringLiteral("date"))->wordType, 0); // a stored 3 becomes 0
        EXPECT_EQ(base.FindConcept(QStringLiteral("seven"))->wordType, 3); // not stored: the default
        EXPECT_NE(base.FindConcept(QStringLiteral("cherry")), nullptr);   // kept in memory
        EXPECT_EQ(base.FindConcept(QStringLiteral("comma")), nullptr);
        base.SaveToFile();
    }
    // Sessions are written one higher; a concept met 0 times is left out.
    const QByteArray expected = header +
                                "1;apple;3;150.50;2.40;5;7;0;0;12\r\n"
                                "2;Banana;2;100.00;0.00;2;1;20;1;0\r\n"
                                "4;date;5;99.50;-1.50;3;3;0;0;0\r\n"
                                "9;seven;2;100.00;0.00;2;1;0;3;0\r\n";
    EXPECT_EQ(readAll(file), expected);
}

// German writes a decimal comma, and a weight saved as 150,50 would be dropped by the reader on
// the next load. Both the Qt default and the C locale are switched, because numbers could be
// formatted through either.
TEST_F(VocaBase, NumbersDoNotDependOnTheLocale)
{
    const QLocale oldLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char *oldC = std::setlocale(LC_ALL, nullptr);
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale changes.
    const std::string savedC = oldC ? oldC : "C";
    // If this locale is not installed the call changes nothing, and the test then covers the Qt
    // locale alone.
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // when installed
    {
        TVocaBase base(file);
        TConcept c = conceptOf("interest", 3, 150.5);
        base.AddConcept(c, 0, 0);
        base.SaveToFile();
    }
    EXPECT_EQ(readAll(file), header + "1;interest;3;150.50;100.00;2;1;0;3;0\r\n");
    TVocaBase again(file);
    ASSERT_NE(again.FindConcept(QStringLiteral("interest")), nullptr);
    EXPECT_DOUBLE_EQ(again.FindConcept(QStringLiteral("interest"))->Weight, 150.5);
    std::setlocale(LC_ALL, savedC.c_str());
    QLocale::setDefault(oldLocale);
}

// A semicolon would add a field and a line break would start a new row, so each such character is
// written as one space. The semicolon and the space after it become two spaces, and so do CR and
// LF. Loading the result has to give one concept again.
TEST_F(VocaBase, SeparatorsInAWordCannotBreakTheFile)
{
    {
        TVocaBase base(file);
        base.AddConcept(conceptOf("fish; chips\r\nand peas"), 0, 0);
        base.SaveToFile();
    }
    EXPECT_EQ(readAll(file), header + "1;fish  chips  and peas;2;100.00;100.00;2;1;0;3;0\r\n");
    TVocaBase again(file);
    EXPECT_EQ(again.Concepts().Count(), 1);
}

// Fixing the clock makes the backup name predictable: 14:07:31 gives T1407, with the seconds
// dropped. The copy is taken from the file on disk, not from memory, so the first backup still has
// 1 session. The second has the 2 written by the first save, and lacks the word that was added in
// between.
TEST_F(VocaBase, BackupNamedByTheMinuteBeforeEachSave)
{
    writeAll(file, header + "1;first;2;100.00;0.00;1;1;0;0;0\r\n");
    TVocaBase base(file);
    base.Clock = [] { return QDateTime(QDate(2008, 3, 3), QTime(14, 7, 31)); };
    base.SaveToFile();
    const QString backup = QFileInfo(file).absolutePath() + "/backup/vocabase_2008-03-03T1407.txt";
    EXPECT_EQ(readAll(backup), header + "1;first;2;100.00;0.00;1;1;0;0;0\r\n");
    // A second save in the same minute overwrites that copy with the file as it was.
    base.AddConcept(conceptOf("second"), 0, 0);
    base.SaveToFile();
    EXPECT_EQ(readAll(backup), header + "1;first;2;100.00;0.00;2;1;0;0;0\r\n");
    EXPECT_EQ(QDir(QFileInfo(backup).absolutePath()).entryList(QDir::Files).size(), 1);
}

// The first save finds no file to copy, so not even the backup folder appears.
TEST_F(VocaBase, NoBackupOfAMissingFileAndAFailedSaveKeepsTheOldFile)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("alpha"), 0, 0);
    base.SaveToFile();
    EXPECT_FALSE(QDir(QFileInfo(file).absolutePath() + "/backup").exists());
    EXPECT_FALSE(base.changed);

    // Saving into a folder that does not exist returns without an exception and still clears
    // changed. A cleared flag therefore does not prove that the file was written.
    TVocaBase unwritable(QStringLiteral("/nonexistent-folder/vocabase.txt"));
    unwritable.AddConcept(conceptOf("alpha"), 0, 0);
    EXPECT_NO_THROW(unwritable.SaveToFile());
    EXPECT_FALSE(unwritable.changed);
}

// The step is five hundredths of the increment: 40 gives 2, and -200 gives -10. With grown
// sessions the step is a fifth larger, 2 * 1.2 = 2.4. The formula itself sets no limits;
// AddConcept and SetWeight keep the result in range.
TEST(VocaBaseFormula, AddsFivePerHundredAndAFifthMoreWhenSessionsGrew)
{
    EXPECT_DOUBLE_EQ(TVocaBase::WeightFormula(100, 40, false), 102);
    EXPECT_DOUBLE_EQ(TVocaBase::WeightFormula(100, 40, true), 102.4);
    EXPECT_DOUBLE_EQ(TVocaBase::WeightFormula(100, -200, false), 90);
}

// The stem of walking leads to the stored walk, so no second concept appears and the stored
// spelling stays. Frequencies and read times add up: 2 + 3 = 5, then 7 after the last merge. The
// pointer run is taken once and read again after that merge, so merging has to change the concept
// in place and not replace it.
TEST_F(VocaBase, MergesIntoAKnownConceptByWordOrStem)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("walk", 2, 100), 0, 0);
    TConcept running = conceptOf("walking", 3, 100);
    running.ReadTime = 30;
    running.ExtraWeight = 7;
    running.wordType = 1;
    running.Sessions = 2;
    base.AddConcept(running, 40, 0);
    EXPECT_EQ(base.Concepts().Count(), 1);
    const TConcept *run = base.FindConcept(QStringLiteral("walking"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Concept, "walk");
    EXPECT_EQ(run->Frequency, 5);
    EXPECT_EQ(run->ReadTime, 30);
    EXPECT_EQ(run->Updates, 2);
    EXPECT_DOUBLE_EQ(run->Weight, 102.4); // the sessions grew (2 > 1)
    EXPECT_NEAR(run->LastChange, 2.4, 1e-9);
    EXPECT_EQ(run->ExtraWeight, 7);
    EXPECT_EQ(run->wordType, 1);
    EXPECT_FALSE(run->IsNew);
    // wordType 3 and ExtraWeight 0 leave the stored ones.
    base.AddConcept(conceptOf("walk"), 0, 0);
    EXPECT_EQ(run->wordType, 1);
    EXPECT_EQ(run->ExtraWeight, 7);
    EXPECT_TRUE(base.changed);
    // The session list holds its own copy, merged the same way.
    EXPECT_EQ(base.SessionConcepts().Count(), 1);
    const auto session = base.GetSessionConcepts(false);
    EXPECT_EQ(session->Concept(0)->Frequency, 7);
    EXPECT_NE(session->Concept(0), run);
}

// An incoming weight of 0 replaces the stored 300 first and the formula then adds 2, giving 2; the
// other order would end at 0. For heavy, 499 + 50 is cut to 500 while LastChange keeps the full
// step of 50. For light, 10 - 50 is raised to 0.
TEST_F(VocaBase, AWeightOfZeroIsTakenBeforeTheFormulaAndWeightsStayInRange)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("ignored", 2, 300), 0, 0);
    base.AddConcept(conceptOf("ignored", 1, 0), 40, 0);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("ignored"))->Weight, 2);
    base.AddConcept(conceptOf("heavy", 2, 499), 0, 0);
    base.AddConcept(conceptOf("heavy"), 1000, 0);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("heavy"))->Weight, 500);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("heavy"))->LastChange, 50);
    base.AddConcept(conceptOf("light", 2, 10), 0, 0);
    base.AddConcept(conceptOf("light"), -1000, 0);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("light"))->Weight, 0);
}

// The refused cat uses up no ID, so CAT gets 1 and kitten 2. The limit of 500 holds for new
// concepts too, hence 800 becomes 500. A negative third argument stores puppy with weight 0
// whatever weight it brought.
TEST_F(VocaBase, NewConceptsOfThreeLettersOrFewerOnlyInCapitals)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("cat"), 0, 0);
    EXPECT_EQ(base.Concepts().Count(), 0);
    base.AddConcept(conceptOf("CAT"), 0, 0);
    base.AddConcept(conceptOf("kitten", 4, 800), 0, 0);
    base.AddConcept(conceptOf("puppy", 2, 150), 0, -1);
    ASSERT_EQ(base.Concepts().Count(), 3);
    const TConcept *cat = base.FindConcept(QStringLiteral("CAT"));
    EXPECT_EQ(cat->ID, 1);
    EXPECT_TRUE(cat->IsNew);
    EXPECT_EQ(cat->Sessions, 1);
    EXPECT_EQ(cat->Updates, 1);
    EXPECT_DOUBLE_EQ(cat->LastChange, 100);
    EXPECT_EQ(base.FindConcept(QStringLiteral("kitten"))->ID, 2);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("kitten"))->Weight, 500);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("puppy"))->Weight, 0); // keepWeight negative
    EXPECT_EQ(base.SessionConcepts().Count(), 3);
}

TEST_F(VocaBase, DecayCapsThenLowers)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("huge", 2, 600), 0, 0); // capped to 500 on entry
    // Written straight into the concept, because AddConcept would not let a weight above 500
    // through.
    base.FindConcept(QStringLiteral("huge"))->Weight = 600;
    base.AddConcept(conceptOf("plain", 2, 100), 0, 0);
    // An argument of 100 takes a tenth off. The cap comes first: 600 becomes 500 and then 450,
    // where lowering first would give 540 and then 500.
    base.DecayWeights(100);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("huge"))->Weight, 450);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("plain"))->Weight, 90);
    EXPECT_FALSE(base.changed); // saved
    EXPECT_TRUE(readAll(file).contains("2;plain;2;90.00;"));
}

// The highest weight sets the factor: 300 / 200 = 1.5, so 50 becomes 75 and 200 becomes 300.
// Frequencies do not scale but go back to 2.
TEST_F(VocaBase, NormaliseScalesToTheGivenTop)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("lowly", 5, 50), 0, 0);
    base.AddConcept(conceptOf("high", 9, 200), 0, 0);
    base.NormaliseWeights(300);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("lowly"))->Weight, 75);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("high"))->Weight, 300);
    EXPECT_EQ(base.FindConcept(QStringLiteral("high"))->Frequency, 2);
    EXPECT_EQ(base.FindConcept(QStringLiteral("high"))->Sessions, 2);
    EXPECT_FALSE(base.changed);

    // With a top weight of 0 there is no factor to compute, and the weight has to stay 0 instead
    // of turning into a division by zero. The separate file name keeps the words of the first base
    // out.
    TVocaBase zeros(file + ".zeros");
    zeros.AddConcept(conceptOf("nothing", 2, 0), 0, 0);
    zeros.NormaliseWeights(300);
    EXPECT_DOUBLE_EQ(zeros.FindConcept(QStringLiteral("nothing"))->Weight, 0);
}

// Resetting returns a word to frequency 2, weight 100 and read time 0, but a weight of 0 survives
// it, so words set to 0 do not come back into play.
TEST_F(VocaBase, ResetAllKeepsZeroWeights)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("kept", 7, 350), 0, 0);
    base.AddConcept(conceptOf("zero", 7, 0), 0, 0);
    base.FindConcept(QStringLiteral("kept"))->ReadTime = 99;
    base.ResetAll();
    const TConcept *kept = base.FindConcept(QStringLiteral("kept"));
    EXPECT_EQ(kept->Frequency, 2);
    EXPECT_DOUBLE_EQ(kept->Weight, 100);
    EXPECT_DOUBLE_EQ(kept->LastChange, 100);
    EXPECT_FALSE(kept->IsNew);
    EXPECT_EQ(kept->ReadTime, 0);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("zero"))->Weight, 0);
}

// Zero weights count neither in the sum nor in the number of words: (100 + 300) / 2 = 200, where
// counting all three would give about 133. Without a positive weight the mean is 0. The loaded
// base is asked for its field, not the method, so loading has to fill meanWeight itself.
TEST_F(VocaBase, MeanOfPositiveWeights)
{
    TVocaBase base(file);
    EXPECT_DOUBLE_EQ(base.MeanWeight(), 0);
    base.AddConcept(conceptOf("zero", 2, 0), 0, 0);
    EXPECT_DOUBLE_EQ(base.MeanWeight(), 0);
    base.AddConcept(conceptOf("first", 2, 100), 0, 0);
    base.AddConcept(conceptOf("second", 2, 300), 0, 0);
    EXPECT_DOUBLE_EQ(base.MeanWeight(), 200);
    base.SaveToFile();
    TVocaBase loaded(file);
    EXPECT_DOUBLE_EQ(loaded.meanWeight, 200);
}

// With true the number is the new weight, limited to 500; with false it is an increment for the
// formula. A stored weight of 0 stays 0 even when a weight is given, and an unknown word is added.
TEST_F(VocaBase, SetWeightAndReadTime)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("given", 2, 100), 0, 0);
    base.AddConcept(conceptOf("formula", 2, 100), 0, 0);
    base.AddConcept(conceptOf("ignored", 2, 0), 0, 0);
    base.SetWeight(QStringLiteral("given"), true, 700);
    base.SetWeight(QStringLiteral("formula"), false, 40.9); // the increment is truncated to 40
    base.SetWeight(QStringLiteral("ignored"), true, 300);
    base.SetWeight(QStringLiteral("newcomer"), true, 250);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("given"))->Weight, 500);
    EXPECT_EQ(base.FindConcept(QStringLiteral("given"))->Updates, 2);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("formula"))->Weight, 102);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("ignored"))->Weight, 0);
    const TConcept *newcomer = base.FindConcept(QStringLiteral("newcomer"));
    ASSERT_NE(newcomer, nullptr);
    EXPECT_DOUBLE_EQ(newcomer->Weight, 250);
    EXPECT_EQ(newcomer->Frequency, 2);

    // A known word takes the plain step, 102 - 2 = 100. An unknown one is added at 100 and gets
    // the larger step at once, 100 + 2.4.
    base.AddReadTime(QStringLiteral("formula"), -40, 30);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("formula"))->Weight, 100);
    EXPECT_EQ(base.FindConcept(QStringLiteral("formula"))->ReadTime, 30);
    base.AddReadTime(QStringLiteral("reader"), 40, 12);
    const TConcept *reader = base.FindConcept(QStringLiteral("reader"));
    ASSERT_NE(reader, nullptr);
    EXPECT_DOUBLE_EQ(reader->Weight, 102.4);
    EXPECT_EQ(reader->ReadTime, 12);
}

// Heavier words come first and equal weights go by the word, so apple stands before mango at 120.
TEST_F(VocaBase, ListsByWeightWithFiltersAndDictionary)
{
    TVocaBase base(file);
    base.AddConcept(conceptOf("apple", 2, 120), 0, 0);
    base.AddConcept(conceptOf("zebra", 2, 300), 0, 0);
    base.AddConcept(conceptOf("mango", 2, 120), 0, 0);
    TConcept always = conceptOf("always", 2, 50);
    always.wordType = 1;
    base.AddConcept(always, 0, 0);
    const auto all = base.GetConcepts(false);
    EXPECT_EQ(all->ToQStringList(), QStringList({"zebra", "apple", "mango", "always"}));

    FixtureDictionary dictionary{{"apple", 0}, {"zebra", 4}, {"always", 1}};
    base.dictionaryWords = &dictionary.words;
    // Of the dictionary words, apple (0) and always (1) pass and zebra (4) does not; mango is left
    // out because the dictionary lacks it.
    EXPECT_EQ(base.GetConcepts(true)->ToQStringList(), QStringList({"apple", "always"}));

    TVocaBaseFilter filter{100, 200, false, 3};
    EXPECT_EQ(base.FilterConcepts(&filter)->ToQStringList(), QStringList({"apple", "mango"}));
    filter.wordType = 1;
    // No match gives a null pointer, not an empty list, so callers have to test the result before
    // using it. Here always has the right type but its weight of 50 lies below the minimum of 100.
    EXPECT_EQ(base.FilterConcepts(&filter), nullptr);
    filter.minimumWeight = 0;
    EXPECT_EQ(base.FilterConcepts(&filter)->ToQStringList(), QStringList({"always"}));
    EXPECT_EQ(base.FilterConcepts(nullptr), nullptr);

    TWords words;
    words.AddWord(QStringLiteral("zebras")); // by its stem
    words.AddWord(QStringLiteral("unknown"));
    words.AddWord(QStringLiteral("APPLE"));
    // Words found in the base come back as the base's own concepts, so a change made through this
    // list changes the base. A word not found gets a new concept in the list alone; the base does
    // not learn it.
    const auto matched = base.MatchWords(words);
    ASSERT_EQ(matched->Count(), 3);
    EXPECT_EQ(matched->ToQStringList(), QStringList({"zebra", "apple", "unknown"}));
    EXPECT_EQ(matched->Concept(1), base.FindConcept(QStringLiteral("apple")));
    EXPECT_TRUE(matched->Concept(2)->IsNew);
    EXPECT_EQ(matched->Concept(2)->wordType, 0);
    EXPECT_EQ(base.FindConcept(QStringLiteral("unknown")), nullptr);
}

// The copies have to own their data, since LoadFromFile frees the concepts they were made from.
// They also keep the old weight, 100, while the merge takes the base to 100 + 2.
TEST_F(VocaBase, CopiesSurviveAReload)
{
    writeAll(file, header + "1;stable;2;100.00;0.00;1;1;0;0;0\r\n");
    TVocaBase base(file);
    const auto copies = base.CopyConcepts();
    base.AddConcept(conceptOf("stable"), 40, 0);
    base.LoadFromFile(); // saves the change first, then frees and reads again
    ASSERT_EQ(copies->Count(), 1);
    EXPECT_EQ(copies->Concept(0)->Concept, "stable");
    EXPECT_DOUBLE_EQ(copies->Concept(0)->Weight, 100);
    EXPECT_DOUBLE_EQ(base.FindConcept(QStringLiteral("stable"))->Weight, 102);
    EXPECT_TRUE(copies->Sorted());
}

// Weights are collected in memory either way, but the existence of the log file decides whether
// they reach the disk. The file is read after the block, when the base is gone. New weights extend
// the word's existing line, and the quotes around 1.5 are dropped when that line is rewritten.
TEST_F(VocaBase, WeightLogOnlyWhenItsFileExists)
{
    const QString log = plat::DataFolder() + "vocabase.log";
    {
        TVocaBase base(file);
        base.AddConcept(conceptOf("logged", 3, 100), 0, 0);
        EXPECT_EQ(base.WeightLog().Count(), 1);
    }
    EXPECT_FALSE(QFile::exists(log));

    writeAll(log, "older,\"1.5\",2\r\n");
    {
        TVocaBase base(file);
        base.AddConcept(conceptOf("older", 3, 100), 0, 0);   // new, logged with its weight
        base.AddConcept(conceptOf("older", 1, 100), 40, 0);  // merged: the weight before the formula
        base.SetWeight(QStringLiteral("older"), true, 250);
    }
    EXPECT_EQ(readAll(log), QByteArray("older,1.5,2,100,100,250\r\n"));
}

// The file name is appended without a separator, so DataFolder has to end in one.
TEST_F(VocaBase, DefaultFileIsInTheDataFolder)
{
    TVocaBase base;
    EXPECT_EQ(base.FileName(), plat::DataFolder() + "vocabase.txt");
    EXPECT_TRUE(base.FileName().contains("/orlith/quillbox/"));
}
