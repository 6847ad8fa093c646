// The quick search's keywords, the view box, the delayed reload after a date-range change, and
// where the month calendars of the calendar panel stand.
#include "mainwindow/QuickSearch.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One search text and the keywords expected from it, in the order they appear; the comparison is
// exact in both order and letter case.
struct KeywordCase {
    const char *name;
    const char *text;
    QStringList keywords;
};
void PrintTo(const KeywordCase &c, std::ostream *os) { *os << c.name; }

class Keywords : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(Keywords, AreTheWordsAndPhrasesOfTheText)
{
    EXPECT_EQ(QuickSearchKeywords(QString::fromUtf8(GetParam().text))->ToQStringList(), GetParam().keywords);
}

// Blanks, commas and the upper-case word AND all separate, and quotes protect the blanks between
// them. Neighbouring separators leave no empty keyword behind: "a,AND,b" gives just a and b.
INSTANTIATE_TEST_SUITE_P(
    Texts, Keywords,
    ::testing::Values(KeywordCase{"AndJoinsTwoWords", "cheap AND flights", {"cheap", "flights"}},
                      KeywordCase{"BlanksSeparate", "cheap flights", {"cheap", "flights"}},
                      KeywordCase{"CommasSeparate", "cheap,flights", {"cheap", "flights"}},
                      KeywordCase{"QuotesKeepAPhrase", "\"cheap flights\" AND rome", {"cheap flights", "rome"}},
                      // Only the word AND joins: letters inside words stay.
                      KeywordCase{"AndInsideAWordStays", "BRAND ANDROID", {"BRAND", "ANDROID"}},
                      KeywordCase{"AndNextToACommaGoes", "a,AND,b", {"a", "b"}},
                      KeywordCase{"LowerCaseAndIsAWord", "salt and pepper", {"salt", "and", "pepper"}},
                      KeywordCase{"AllMeansEveryArticle", "-=ALL=-", {}},
                      KeywordCase{"BlankTextIsNoKeyword", "   ", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QuickSearch, EveryKeywordMustBeInTitleOrDescription)
{
    const auto keywords = QuickSearchKeywords(QStringLiteral("cheap AND flights"));
    // The words may be spread over both texts: "cheap" is met by the title and "flights" by the
    // description, each without regard to case. Below, one unmatched word is enough to reject the
    // article.
    EXPECT_TRUE(MatchesKeywords(*keywords, QStringLiteral("Cheap tickets"), QStringLiteral("more FLIGHTS to Rome")));
    EXPECT_FALSE(MatchesKeywords(*keywords, QStringLiteral("Cheap tickets"), QStringLiteral("trains")));
    // An empty keyword list sets no condition, so it accepts even an article with neither title
    // nor description.
    EXPECT_TRUE(MatchesKeywords(*QuickSearchKeywords(QStringLiteral("-=ALL=-")), QString(), QString()));
}

TEST(QuickSearch, KindOfTheSearchTypeIgnoresCaseOverTheWholeText)
{
    EXPECT_EQ(QuickSearchKindOf(QStringLiteral("Subscriptions")), TQuickSearchKind::Subscriptions);
    EXPECT_EQ(QuickSearchKindOf(QStringLiteral("TREE")), TQuickSearchKind::Tree);
    EXPECT_EQ(QuickSearchKindOf(QStringLiteral("grab")), TQuickSearchKind::Grab);
    EXPECT_EQ(QuickSearchKindOf(QStringLiteral("My Blogs")), TQuickSearchKind::Other);
    // One letter more than "Tree" already gives Other, so the comparison is with the whole text
    // and not its beginning.
    EXPECT_EQ(QuickSearchKindOf(QStringLiteral("Trees")), TQuickSearchKind::Other);
}

TEST(QuickSearch, HighlightWordsAreTheBlankSeparatedWords)
{
    // Leading, trailing and doubled blanks must not produce empty words.
    EXPECT_EQ(HighlightWordsOf(QStringLiteral(" cheap  flights ")), QStringList({"cheap", "flights"}));
    EXPECT_TRUE(HighlightWordsOf(QStringLiteral("   ")).isEmpty());
    // The lowest byte is red: 0x0080FF holds blue 00, green 80 and red FF, which HTML writes in
    // the reverse order.
    EXPECT_EQ(ColorToHtml(0x0080FF), QStringLiteral("#ff8000")); // 0x00BBGGRR
}

struct ReadFilterCase {
    const char *text;
    // The state before the call matters for texts that are no entry of the box: "Other" leaves
    // both flags as they were.
    bool readBefore, unreadBefore;
    bool read, unread;
    const char *entry;
};

TEST(ReadFilter, ViewBoxTicksShowReadAndShowUnread)
{
    const ReadFilterCase cases[] = {
        {"All", false, true, true, true, "All"},      {"read", true, true, true, false, "Read"},
        {"UNREAD", true, true, false, true, "Unread"}, {"Other", true, false, true, false, "Read"},
    };
    for (const auto &c : cases) {
        // Copies, because ApplyReadFilterText changes its arguments in place.
        bool read = c.readBefore, unread = c.unreadBefore;
        ApplyReadFilterText(QString::fromLatin1(c.text), read, unread);
        EXPECT_EQ(read, c.read) << c.text;
        EXPECT_EQ(unread, c.unread) << c.text;
        // Goes the way back, from the two flags to the entry shown, which also brings "read" and
        // "UNREAD" to their proper spelling.
        EXPECT_EQ(ReadFilterEntry(read, unread), QString::fromLatin1(c.entry)) << c.text;
    }
}

TEST(CalendarFilter, ADateRangeChangeReloadsTheListOfTheTarget)
{
    EXPECT_EQ(CalendarReloadFor(0, false, false, false), TCalendarReload::Articles);
    EXPECT_EQ(CalendarReloadFor(0, true, true, true), TCalendarReload::None); // an update runs
    // Target 1 goes by the third argument and target 2 by the fourth. With only the other one's
    // flag set, each reloads its complete list instead of the range.
    EXPECT_EQ(CalendarReloadFor(1, false, true, false), TCalendarReload::BlogEntriesInRange);
    EXPECT_EQ(CalendarReloadFor(1, false, false, true), TCalendarReload::AllBlogEntries);
    EXPECT_EQ(CalendarReloadFor(2, false, false, true), TCalendarReload::SnippetsInRange);
    EXPECT_EQ(CalendarReloadFor(2, false, true, false), TCalendarReload::AllSnippets);
    // A target without a list of its own reloads nothing, whatever the flags say.
    EXPECT_EQ(CalendarReloadFor(5, false, true, true), TCalendarReload::None);
}

TEST(CalendarPanel, SeveralMonthsFillThePanelRowByRow)
{
    // Two calendars wide and three high: six calendars.
    const auto places = LayoutCalendarPlaces(320, 450, 150, 145, true);
    ASSERT_EQ(places.size(), 6u);
    // Entry 0 is a filler that keeps the indexes in step with the result; the loop starts at 1 and
    // does not check the first calendar's position. The columns start at 10 and 170, and the order
    // runs along a row before going down.
    const std::pair<int, int> expected[] = {{0, 0}, {170, 6}, {10, 155}, {170, 155}, {10, 300}, {170, 300}};
    for (size_t i = 1; i < places.size(); ++i) {
        EXPECT_EQ(places[i].left, expected[i].first) << i;
        EXPECT_EQ(places[i].top, expected[i].second) << i;
    }
    // The last argument allows several months. Without it there is one calendar however much room
    // the panel has.
    EXPECT_EQ(LayoutCalendarPlaces(320, 450, 150, 145, false).size(), 1u);
    EXPECT_EQ(LayoutCalendarPlaces(149, 450, 150, 145, true).size(), 1u); // not one column fits
}

} // namespace
