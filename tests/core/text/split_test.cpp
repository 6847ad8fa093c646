// Splitting, number checks, CSV fields, the mailbox splitter and the reading levels.
#include "core/GlobalQuillbox.h"
#include "core/Stringutils.h"

#include <QFile>
#include <QTemporaryDir>
#include "tests/core/QtPrint.h"

#include <gtest/gtest.h>

namespace {
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

// The two flags work apart from each other: lineBreaks adds CR and LF to the cutting characters,
// keepEmpty decides whether a piece of length zero stays in the list.
TEST(StringutilsSplit, SplitString)
{
    // The delimiters text is a set of single characters, not one separator string: "&=" cuts
    // "k=v&x=y" at both '=' and '&' and so gives four pieces.
    struct Case {
        const char *text, *delimiters;
        bool lineBreaks, keepEmpty;
        QStringList expected;
    } cases[] = {
        {"a,,b", ",", false, true, {"a", "", "b"}},
        {"a,,b", ",", false, false, {"a", "b"}},
        {"a ,b", ",", false, true, {"a ", "b"}}, // inner pieces keep their blanks
        {"a,b,", ",", false, true, {"a", "b"}},  // never an empty last piece
        {",a", ",", false, true, {"", "a"}},
        {",a", ",", false, false, {"a"}},
        {"x", ",", false, true, {"x"}},
        {"", ",", true, true, {}},
        {" last ", ",", false, true, {"last"}},
        {"a\r\nb c", " ", true, false, {"a", "b", "c"}},
        {"a\r\nb", " ", false, false, {"a\r\nb"}},
        {"k=v&x=y", "&=", false, true, {"k", "v", "x", "y"}},
    };
    // The flags go into the message because "a,,b" and ",a" each stand in two rows that differ in
    // keepEmpty alone.
    for (const Case &c : cases)
        EXPECT_EQ(TStringutils::SplitString(q(c.text), q(c.delimiters), c.lineBreaks, c.keepEmpty).ToQStringList(),
                  c.expected)
            << c.text << " / " << c.lineBreaks << c.keepEmpty;
}

// The differences from SplitString matter to callers: a separator at the end does give an empty
// last piece here, and inner pieces lose their outer blanks.
TEST(StringutilsSplit, SplitOnCommaOrSemicolonKeepsEmptyPieces)
{
    EXPECT_EQ(TStringutils::SplitOnCommaOrSemicolon(q("a;b")).ToQStringList(), (QStringList{"a", "b"}));
    EXPECT_EQ(TStringutils::SplitOnCommaOrSemicolon(q("a,")).ToQStringList(), (QStringList{"a", ""}));
    // The expected list holds one empty text and is not an empty list, while SplitString gives no
    // piece at all for an empty text.
    EXPECT_EQ(TStringutils::SplitOnCommaOrSemicolon(QString()).ToQStringList(), QStringList{QString()});
    EXPECT_EQ(TStringutils::SplitOnCommaOrSemicolon(q(" a , b ; c ")).ToQStringList(), (QStringList{"a", "b", "c"}));
}

// The comparison ignores case, so "The" repeats "the". Pieces are cut at every single blank, which
// is why doubled blanks count as repeats.
TEST(StringutilsSplit, HasRepeatedWord)
{
    EXPECT_TRUE(TStringutils::HasRepeatedWord(q("the cat The")));
    EXPECT_FALSE(TStringutils::HasRepeatedWord(q("a b c")));
    EXPECT_TRUE(TStringutils::HasRepeatedWord(q("a  b  c"))); // two empty pieces
    EXPECT_FALSE(TStringutils::HasRepeatedWord(q("word")));
}

// IsNumber looks at the characters and not at the value. "-" and "1-2" pass here, yet StrToIntDef
// returns its default for both, so a passed check does not promise a conversion.
TEST(StringutilsSplit, NumberAndLetterChecks)
{
    for (const char *s : {"-", " 12 ", "1-2", "007"})
        EXPECT_TRUE(TStringutils::IsNumber(q(s))) << s;
    // Outer blanks are ignored, but something must remain after them, so a text of blanks fails
    // just like an empty one.
    for (const char *s : {"", "  ", "1a", "+1", "1.5"})
        EXPECT_FALSE(TStringutils::IsNumber(q(s))) << s;
    EXPECT_TRUE(TStringutils::IsLettersOnly(q(" Abc ")));
    // The literal is cut before the b because b is a hex digit and would otherwise be read as part
    // of the \xA4 escape.
    for (const char *s : {"ab1", "", "\xC3\xA4" "b", "a b"})
        EXPECT_FALSE(TStringutils::IsLettersOnly(q(s))) << s;
    EXPECT_TRUE(TStringutils::IsAlphaNumeric(u'Z'));
    EXPECT_TRUE(TStringutils::IsAlphaNumeric(u'7'));
    EXPECT_FALSE(TStringutils::IsAlphaNumeric(u'_'));
    // U+00E4 is a letter in Unicode; its refusal shows that the check covers ASCII letters and
    // digits.
    EXPECT_FALSE(TStringutils::IsAlphaNumeric(QChar(0xE4)));
}

// Blanks are treated unevenly: " 12" converts, while "12 " gives the default. Values outside the
// signed 32-bit range give the default too, instead of wrapping round.
TEST(StringutilsSplit, StrToIntDefNeverRaises)
{
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int.
    struct Case {
        const char *text;
        int expected;
    } cases[] = {
        {"-", 7}, {" 12", 12}, {"12 ", 7}, {"1-2", 7}, {"-15", -15}, {"99999999999", 7},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", 7}, {"", 7}, {"--1", 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TStringutils::StrToIntDef(q(c.text), 7), c.expected) << c.text;
    EXPECT_EQ(TStringutils::IntToStrSafe(-5), q("-5"));
    EXPECT_EQ(TStringutils::BoolToText(true), q("true"));
    EXPECT_EQ(TStringutils::BoolToText(false), q("false"));
}

// Outside quotes a run of blanks ends a field like a comma does, and blanks before a comma add no
// empty field: "  x  y ,z" gives x, y and z. Text straight after a closing quote starts a new
// field, and a missing closing quote lets the field run to the end.
TEST(StringutilsSplit, ParseCsvFields)
{
    struct Case {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"1,\"a, \"\"b\"\"\",c", {"1", "a, \"b\"", "c"}},
        {"a,", {"a", ""}},
        {"  x  y ,z", {"x", "y", "z"}},
        {"", {}},
        {"\"unclosed", {"unclosed"}},
        {"a,,b", {"a", "", "b"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
    };
    // One list serves every case, so each call has to drop the fields of the call before. The
    // empty text, which follows a row of three fields, would show leftovers.
    TTextFieldList fields;
    for (const Case &c : cases) {
        TStringutils::ParseCsvFields(q(c.text), fields);
        QStringList values;
        for (int i = 0; i < fields.Count(); ++i) {
            // The field's text is stored as the value of its entry; the entry's own string stays
            // empty.
            EXPECT_TRUE(fields.Strings(i).isEmpty());
            values << fields.Value(i);
        }
        EXPECT_EQ(values, c.expected) << c.text;
    }
    // A NUL ends the record.
    TStringutils::ParseCsvFields(QString(QStringLiteral("a,b")) + QChar(0) + QStringLiteral(",c"), fields);
    // Without the stop at the NUL the ",c" behind it would make a third field.
    EXPECT_EQ(fields.Count(), 2);
}

// The separator line itself is dropped, line ends become CR LF, and each message gets one more CR
// LF at its end. A ">From" line keeps its ">".
TEST(StringutilsSplit, SplitMailboxStartsMessagesAtSeparatorLinesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("inbox.mbox"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "From" stands in the middle of one line and behind a ">" in another; neither may start a
    // message, so the count stays at two.
    f.write("From alice@x Mon Jan  1 00:00:00 2007\n"
            "Subject: one\n"
            "\n"
            "Hello From me.\n"
            ">From the start\n"
            "From bob@y Tue Jan  2 00:00:00 2007\n"
            "Subject: two\n"
            "\n"
            "Bye\n");
    // Closing writes the buffered text out, which must happen before SplitMailbox opens the same
    // path.
    f.close();
    const TStringList messages = TStringutils::SplitMailbox(path);
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages[0], q("Subject: one\r\n\r\nHello From me.\r\n>From the start\r\n\r\n"));
    EXPECT_EQ(messages[1], q("Subject: two\r\n\r\nBye\r\n\r\n"));

    // A file that cannot be opened raises an exception, so a caller can tell it from a mailbox
    // without messages.
    EXPECT_THROW(TStringutils::SplitMailbox(dir.filePath(QStringLiteral("missing"))), Exception);
}

TEST(GlobalQuillbox, RatioToLevel)
{
    struct Case {
        int a, b, level;
    } cases[] = {
        {12, 10, 1}, {13, 10, 0}, {5, 10, 3}, {7, 0, 0}, {10, 10, 1}, {9, 10, 2},
        {61, 100, 2}, {6, 10, 3}, {55, 100, 3}, {0, 0, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TGlobalQuillbox::RatioToLevel(c.a, c.b), c.level) << c.a << "/" << c.b;
}

// Just the sign of the direction counts, so -5 moves one step like -1. A positive direction lowers
// the level and stops at 0, a negative one raises it and stops at 3. Level 4 lies outside that
// scale: it steps to 1 or 2, and direction 0 leaves it as it is.
TEST(GlobalQuillbox, StepLevel)
{
    struct Case {
        int level, direction, expected;
    } cases[] = {
        {4, -1, 2}, {3, -1, 3}, {0, 1, 0}, {4, 1, 1}, {2, 0, 2}, {1, -5, 2}, {2, 3, 1}, {4, 0, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TGlobalQuillbox::StepLevel(uint8_t(c.level), c.direction), c.expected)
            << c.level << " " << c.direction;
}
