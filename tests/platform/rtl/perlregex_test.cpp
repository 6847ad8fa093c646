/*
 * Drives TPerlRegEx objects through matching, replacing and splitting: a pattern, options and a
 * subject are set, Match finds the first hit, and MatchAgain steps on until it returns false. The
 * current match lives in the object, so replacing text or setting a new subject affects what later
 * calls find. A malformed pattern raises from Match, not from SetRegEx.
 */
#include "platform/rtl/PerlRegEx.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

// Match already holds the first hit, so the loop reads it before MatchAgain moves on. It ends on a
// failed MatchAgain, which leaves re without a current match.
QStringList allMatches(TPerlRegEx &re)
{
    QStringList out;
    if (re.Match()) {
        do
            out << re.MatchedText();
        while (re.MatchAgain());
    }
    return out;
}

} // namespace

TEST(PerlRegEx, MatchWalksEveryMatchWithOneBasedOffsets)
{
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral("b+"));
    re.SetSubject(QStringLiteral("abbcb"));
    ASSERT_TRUE(re.Match());
    EXPECT_EQ(re.MatchedText(), QStringLiteral("bb"));
    EXPECT_EQ(re.MatchedOffset(), 2);
    EXPECT_EQ(re.MatchedLength(), 2);
    ASSERT_TRUE(re.MatchAgain());
    EXPECT_EQ(re.MatchedOffset(), 5);
    EXPECT_FALSE(re.MatchAgain());
    EXPECT_FALSE(re.FoundMatch());
    // Offsets count from one, so 0 is free to mean no match.
    EXPECT_EQ(re.MatchedOffset(), 0);
}

TEST(PerlRegEx, OptionsChangeWhatMatches)
{
    struct Case {
        const char *pattern;
        TPerlRegExOptions options;
        const char *subject;
        // With preExtended the blanks and the # part drop out of the pattern, so "a b # comment"
        // acts as "ab" and finds only the start of "ab a b".
        QStringList expected;
    } cases[] = {
        {"abc", 0, "ABC abc", {"abc"}},
        {"abc", preCaseLess, "ABC abc", {"ABC", "abc"}},
        {"^x", 0, "x\nx", {"x"}},
        {"^x", preMultiLine, "x\nx", {"x", "x"}},
        {"a.b", 0, "a\nb", {}},
        {"a.b", preSingleLine, "a\nb", {"a\nb"}},
        {"a b # comment", preExtended, "ab a b", {"ab"}},
        {"<.+>", 0, "<a><b>", {"<a><b>"}},
        {"<.+>", preUnGreedy, "<a><b>", {"<a>", "<b>"}},
    };
    for (const Case &c : cases) {
        TPerlRegEx re;
        re.SetOptions(c.options);
        re.SetRegEx(QString::fromUtf8(c.pattern));
        re.SetSubject(QString::fromUtf8(c.subject));
        EXPECT_EQ(allMatches(re), c.expected) << c.pattern << " options " << c.options;
    }
}

TEST(PerlRegEx, GroupsGiveTextOffsetAndLength)
{
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral("(\\d+)-(x)?(\\d+)"));
    re.SetSubject(QStringLiteral("id 12-345"));
    ASSERT_TRUE(re.Match());
    EXPECT_EQ(re.GroupCount(), 3);
    EXPECT_EQ(re.Groups(1), QStringLiteral("12"));
    EXPECT_EQ(re.GroupOffsets(1), 4);
    EXPECT_EQ(re.GroupLengths(3), 3);
    EXPECT_EQ(re.GroupOffsets(2), 0); // did not take part
    EXPECT_EQ(re.Groups(2), QString());
}

TEST(PerlRegEx, EmptyMatchesDoNotStallTheCursor)
{
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral("x*"));
    re.SetSubject(QStringLiteral("axb"));
    // Empty before a, the x, empty between x and b, empty at the end. After an empty match the
    // search has to move forward, or it would find the same spot again.
    EXPECT_EQ(allMatches(re), (QStringList{"", "x", "", ""}));
}

TEST(PerlRegEx, ReplaceAllExpandsGroupReferences)
{
    // In a replacement, \0 and \& both stand for the whole match, and a doubled backslash gives
    // one. The empty pattern matches at each gap, which turns "ab" into "-a-b-".
    struct Case {
        const char *pattern, *replacement, *subject, *expected;
        bool any;
    } cases[] = {
        {"[ ]{2,}", " ", "a  b     c d", "a b c d", true},
        {"(\\w+)@(\\w+)", "\\2 at \\1", "joe@host", "host at joe", true},
        {"b", "[\\0|\\&]", "abc", "a[b|b]c", true},
        {"b", "\\\\", "abc", "a\\c", true},
        {"z", "y", "abc", "abc", false},
        {"", "-", "ab", "-a-b-", true},
    };
    for (const Case &c : cases) {
        TPerlRegEx re;
        re.SetRegEx(QString::fromUtf8(c.pattern));
        re.SetSubject(QString::fromUtf8(c.subject));
        re.Replacement = QString::fromUtf8(c.replacement);
        EXPECT_EQ(re.ReplaceAll(), c.any) << c.pattern;
        EXPECT_EQ(re.Subject(), QString::fromUtf8(c.expected)) << c.pattern;
    }
}

TEST(PerlRegEx, ReplaceInALoopContinuesBehindTheInsertedText)
{
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral("a"));
    re.SetSubject(QStringLiteral("banana"));
    re.Replacement = QStringLiteral("aa");
    int replaced = 0;
    if (re.Match()) {
        do {
            // Replace edits the subject under the running loop. The search must resume behind the
            // inserted "aa", since resuming inside it would find another a each time.
            EXPECT_EQ(re.Replace(), QStringLiteral("aa"));
            ++replaced;
        } while (re.MatchAgain());
    }
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(re.Subject(), QStringLiteral("baanaanaa"));

    // An empty match replaced in a loop moves on instead of inserting forever.
    TPerlRegEx empty;
    empty.SetRegEx(QStringLiteral("(?=b)"));
    empty.SetSubject(QStringLiteral("abab"));
    empty.Replacement = QStringLiteral("|");
    int n = 0;
    if (empty.Match()) {
        // The lookahead matches with zero length before each b. The bound on n turns a stalled
        // cursor into a failed check instead of a hang.
        do
            empty.Replace();
        while (empty.MatchAgain() && ++n < 10);
    }
    EXPECT_EQ(empty.Subject(), QStringLiteral("a|ba|b"));
}

TEST(PerlRegEx, SplitCutsAtMatchesWithinTheLimit)
{
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral("\\s*,\\s*"));
    re.SetSubject(QStringLiteral("a , b,c ,d"));
    TStringList pieces;
    // This entry must vanish: Split replaces the contents of the list instead of appending.
    pieces.Add(QStringLiteral("old"));
    re.Split(pieces);
    EXPECT_EQ(pieces.ToQStringList(), (QStringList{"a", "b", "c", "d"}));
    // A limit of 2 allows one cut, and the rest stays whole, inner commas and blanks included.
    re.Split(pieces, 2);
    EXPECT_EQ(pieces.ToQStringList(), (QStringList{"a", "b,c ,d"}));
}

TEST(PerlRegEx, BadPatternRaisesWithTheLibraryMessage)
{
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral("a(b"));
    re.SetSubject(QStringLiteral("ab"));
    try {
        re.Match();
        FAIL() << "no exception";
    } catch (const ERegularExpressionError &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("missing closing parenthesis"))) << e.what();
        // Offset 3 is the end of the three-character pattern, where the closing parenthesis was
        // still awaited.
        EXPECT_TRUE(e.Message.contains(QStringLiteral("offset 3"))) << e.what();
    }
    // A good pattern afterwards works again.
    re.SetRegEx(QStringLiteral("a(b)"));
    EXPECT_TRUE(re.Match());
}

TEST(PerlRegEx, ChangingTheSubjectForgetsTheMatch)
{
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral("a"));
    re.SetSubject(QStringLiteral("aa"));
    ASSERT_TRUE(re.Match());
    re.SetSubject(QStringLiteral("bbb"));
    EXPECT_FALSE(re.FoundMatch());
    EXPECT_FALSE(re.MatchAgain());
    EXPECT_FALSE(re.Match());
}

// Compiled patterns are kept by pattern and options: objects that set the same pattern share
// nothing that changes what they match, and a bad pattern is never kept as a good one.
TEST(PerlRegEx, KeptPatternsMatchByTheirOwnOptions)
{
    struct Case {
        TPerlRegExOptions options;
        const char *subject;
        bool matches;
    };
    // The options alternate over one pattern text, so a store keyed by the text alone would hand a
    // case the wrong compiled pattern.
    const Case cases[] = {
        {0, "ABC", false},          {preCaseLess, "ABC", true}, {0, "abc", true},
        {preCaseLess, "xAbCx", true}, {0, "ABC", false},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.subject);
            TPerlRegEx re;
            re.SetOptions(c.options);
            re.SetRegEx(QStringLiteral("abc"));
            re.SetSubject(QString::fromLatin1(c.subject));
            EXPECT_EQ(re.Match(), c.matches);
        }
    }
    // The same object: setting the same pattern again keeps working, a new option is honoured.
    TPerlRegEx re;
    re.SetRegEx(QStringLiteral("abc"));
    re.SetSubject(QStringLiteral("ABC"));
    EXPECT_FALSE(re.Match());
    re.SetRegEx(QStringLiteral("abc"));
    // The option comes after the pattern and after a failed match, so the next Match may not go on
    // using the pattern compiled without it.
    re.SetOptions(preCaseLess);
    EXPECT_TRUE(re.Match());
    // The second pass shows that the first failure left nothing behind that would let the pattern
    // through.
    for (int i = 0; i < 2; ++i) {
        TPerlRegEx bad;
        bad.SetRegEx(QStringLiteral("a(b"));
        bad.SetSubject(QStringLiteral("ab"));
        EXPECT_THROW(bad.Match(), ERegularExpressionError);
    }
}
