/*
 * Checks the binary dictionary format and the two word lists read from it. One test holds Record
 * to literal bytes, and the others build their input with records and int32 and hand it to
 * LoadFromBytes or, through a file, to Load. Loading sorts each record by its word class into
 * words or excludeWords, which the tests then question with Count, FindWord and IndexOf. One test
 * reads the installed dictionary instead and needs the analysis_data target built first.
 */
#include "feeds/LoadDictionary.h"

#include "../AnalysisTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Joins the records in the order given, which matters because the first record of a word wins.
// Words pass through fromLatin1, so bytes such as 0x99 need a record built by hand.
QByteArray records(std::initializer_list<std::tuple<const char *, int, int>> entries)
{
    QByteArray out;
    for (const auto &[word, wordClass, value] : entries)
        out += TLoadDictionary::Record(QString::fromLatin1(word), wordClass, value);
    return out;
}

// Writes the lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00. The cast to quint32 keeps
// the shift well defined for negative numbers, so -5 becomes FB FF FF FF.
QByteArray int32(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

TEST(Dictionary, RecordLayout)
{
    // Length, text without a terminator, class and value make 4 + 3 + 4 + 4 = 15 bytes. The size
    // is passed because the literal contains zero bytes, and the literal is split before "cat"
    // because c and a would be read as further hex digits of the escape.
    EXPECT_EQ(TLoadDictionary::Record(QStringLiteral("cat"), 0, 7),
              QByteArray("\x03\x00\x00\x00" "cat" "\x00\x00\x00\x00" "\x07\x00\x00\x00", 15));
    // Class 16 is 0x10 and -2 is stored in two's complement, so the value field is signed; 4 + 1 +
    // 4 + 4 = 13 bytes.
    EXPECT_EQ(TLoadDictionary::Record(QStringLiteral("x"), 16, -2),
              QByteArray("\x01\x00\x00\x00" "x" "\x10\x00\x00\x00" "\xFE\xFF\xFF\xFF", 13));
}

TEST(Dictionary, SplitsWordsAndExcludedClasses)
{
    TLoadDictionary d;
    // Classes 2, 5, 10, 11, 12, 13 and 16 are expected among the excluded words, and 0, 1, 6 and
    // 15 among the words. "over" comes with classes 2 and 0, and "Table" and "table" differ only
    // in case.
    d.LoadFromBytes(records({{"the", 10, 1}, {"over", 2, 2}, {"over", 0, 3}, {"Table", 0, 4}, {"run", 6, 5},
                             {"quickly", 5, 6}, {"table", 1, 7}, {"and", 13, 8}, {"must", 12, 9}, {"a", 11, 10},
                             {"never", 16, 11}, {"New York", 15, 12}}));
    EXPECT_EQ(d.excludeWords.ToQStringList(), QStringList({"a", "and", "must", "never", "over", "quickly", "the"}));
    EXPECT_EQ(d.words.Count(), 4); // over, Table, run, New York
    // A word of an excluded class and of another class is in both lists.
    ASSERT_TRUE(d.words.FindWord(QStringLiteral("over")));
    // Class 0 shows that the earlier record of class 2 went to the excluded list alone and did not
    // claim the entry here.
    EXPECT_EQ(d.words.FindWord(QStringLiteral("over"))->wordtype, 0);
    // The first record of a word wins; the value becomes the id.
    const std::optional<TWord> table = d.words.FindWord(QStringLiteral("TABLE"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->word, "Table");
    EXPECT_EQ(table->wordtype, 0);
    EXPECT_EQ(table->id, 4);
    EXPECT_EQ(d.words.FindWord(QStringLiteral("new york"))->id, 12);
}

TEST(Dictionary, EightBitTextIsWindows1252)
{
    TLoadDictionary d;
    // The length counts bytes, five here. 0x99 is the trade mark sign in Windows-1252 but a
    // control character in Latin-1, so it tells the two encodings apart.
    QByteArray bytes = int32(5) + QByteArray("caf\xE9\x99", 5) + int32(0) + int32(1);
    d.LoadFromBytes(bytes);
    ASSERT_EQ(d.words.Count(), 1);
    EXPECT_EQ(d.words.FindWord(QString::fromUtf8("café™"))->word, QString::fromUtf8("café™"));
}

TEST(Dictionary, ABrokenRecordEndsTheReading)
{
    const QByteArray good = records({{"apple", 0, 1}, {"berry", 0, 2}});
    // Each tail follows two good records. Where "cherry" comes after the damage, the count staying
    // at 2 shows that the reader does not look for a next record. 0x7FFFFFFF is the largest signed
    // 32-bit length, so adding a position to it in 32 bits would overflow.
    const struct { const char *name; QByteArray tail; } cases[] = {
        {"length past the end", int32(1000) + QByteArray("abc") + records({{"cherry", 0, 3}})},
        {"negative length", int32(-5) + records({{"cherry", 0, 3}})},
        {"huge length", int32(0x7FFFFFFF) + records({{"cherry", 0, 3}})},
        {"missing numbers", int32(3) + QByteArray("abc") + int32(0)},
        {"stray bytes", QByteArray("\x01\x02", 2)},
    };
    for (const auto &c : cases) {
        TLoadDictionary d;
        d.LoadFromBytes(good + c.tail);
        EXPECT_EQ(d.words.Count(), 2) << c.name;
        EXPECT_TRUE(d.words.FindWord(QStringLiteral("berry"))) << c.name;
    }
}

TEST(Dictionary, LoadsAFileAndReportsProgress)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dictionary.dat");
    {
        // The inner block destroys the file object, which flushes and closes it before Load reads
        // the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(records({{"the", 10, 1}, {"cat", 0, 2}}));
    }
    TLoadDictionary d(file);
    QStringList progress;
    d.OnProgress = [&](TLoadDictionary *sender, const QString &text, int maximum, int position) {
        EXPECT_EQ(sender, &d);
        progress << QStringLiteral("%1 %2 %3").arg(text).arg(maximum).arg(position);
    };
    d.Load();
    // Compared before the later loads, since the callback stays set and would add to the same
    // list.
    EXPECT_EQ(progress, QStringList({"About to load dictionary 1 0"}));
    EXPECT_EQ(d.words.Count(), 1);
    EXPECT_EQ(d.excludeWords.Count(), 1);
    // Loading again replaces what was there; a missing file leaves both lists empty.
    d.Load();
    EXPECT_EQ(d.words.Count(), 1);
    d.fileName = dir.filePath("missing.dat");
    d.Load();
    EXPECT_EQ(d.words.Count(), 0);
    EXPECT_EQ(d.excludeWords.Count(), 0);
}

TEST(Dictionary, InstalledDictionaryLoads)
{
    const QString file = QStringLiteral(QB_DIST_DIR "/desktop client/dictionary/dictionary.dat");
    ASSERT_TRUE(QFile::exists(file)) << "build the analysis_data target";
    TLoadDictionary d(file);
    d.Load();
    EXPECT_GT(d.words.Count(), 100000);
    // The look-up ignores case, so "new york" may be written in small letters here whatever the
    // entry's own capitals are.
    const struct { const char *word; int wordClass; } known[] = {
        {"table", 0}, {"run", 6}, {"beautiful", 1}, {"Paris", 15}, {"NATO", 9}, {"she", 3},
        {"mary", 8}, {"john", 7}, {"new york", 15}};
    for (const auto &k : known) {
        const std::optional<TWord> w = d.words.FindWord(QString::fromLatin1(k.word));
        ASSERT_TRUE(w) << k.word;
        EXPECT_EQ(w->wordtype, k.wordClass) << k.word;
    }
    for (const char *excluded : {"the", "a", "an", "and", "of", "would", "quickly", "not"})
        EXPECT_GE(d.excludeWords.IndexOf(QString::fromLatin1(excluded)), 0) << excluded;
    EXPECT_LT(d.excludeWords.IndexOf(QStringLiteral("table")), 0);
}

TEST(Dictionary, CopiesOfTheWordListAreIndependent)
{
    TLoadDictionary d;
    d.LoadFromBytes(records({{"cat", 0, 1}, {"run", 6, 2}}));
    TDictionaryWords copy;
    copy.AddWord(QStringLiteral("stale"), 0, 9);
    // Assign replaces the content instead of merging: "stale" is gone and the count is 2, not 3.
    copy.Assign(d.words);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_FALSE(copy.FindWord(QStringLiteral("stale")));
    EXPECT_EQ(copy.FindWord(QStringLiteral("RUN"))->id, 2);
    // A name added to the copy stays out of the original.
    EXPECT_EQ(copy.AddName(QStringLiteral("Ada Lovelace")).id, 10000002);
    EXPECT_FALSE(d.words.FindWord(QStringLiteral("Ada Lovelace")));
    // Emptying the source after the copy was made shows that the copy does not lean on the
    // source's entries.
    d.words.ClearWords();
    EXPECT_EQ(copy.FindWord(QStringLiteral("cat"))->wordtype, 0);
}
