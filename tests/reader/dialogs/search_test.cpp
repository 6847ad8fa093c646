// The article search's words and its result rows.
#include "core/model/qxRSSItem.h"
#include "reader/SearchResults.h"

#include <QFont>
#include <gtest/gtest.h>

// Checks how a typed query is cut into words and how the result table orders and draws its rows.
// The second test adds three items, sorts the same table several times and reads the ids back
// after each sort, so the font checks at the end depend on the order the last sort left.
TEST(SearchWords, BlanksAndCommasSeparateQuotesGroup)
{
    EXPECT_EQ(SearchWords("mars rover"), QStringList({"mars", "rover"}));
    EXPECT_EQ(SearchWords("mars,rover"), QStringList({"mars", "rover"}));
    EXPECT_EQ(SearchWords("\"red planet\" rover"), QStringList({"red planet", "rover"}));
    EXPECT_EQ(SearchWords(""), QStringList());
}

TEST(SearchResults, HeaderClicksSortAndMarksChooseTheFont)
{
    TSearchResults results;
    const struct {
        int id;
        const char *title;
        const char *date;
        uint8_t mark;
    } rows[] = {{10, "beta", "2026-12-03T10:00:00", 1}, {9, "Alpha", "2026-12-01T10:00:00", 0},
                {100, "gamma", "2026-12-02T10:00:00", 3}};
    for (const auto &r : rows) {
        TqxRSSItem item;
        item.id = r.id;
        item.title = r.title;
        item.dateadded = r.date;
        item.markItem = r.mark;
        results.AddResult(SearchResultItem(item));
    }
    EXPECT_EQ(results.SortColumn(), 2);
    auto ids = [&] {
        QList<int> list;
        for (int i = 0; i < results.Count(); ++i)
            list << results.Item(i).id;
        return list;
    };
    // The first click on this column sorts descending, and a second click on it turns the order
    // round.
    results.HeaderClick(0); // by number: 9 10 100, not as text
    EXPECT_EQ(results.Direction(), Qt::DescendingOrder);
    EXPECT_EQ(ids(), QList<int>({100, 10, 9}));
    results.HeaderClick(0);
    EXPECT_EQ(ids(), QList<int>({9, 10, 100}));
    results.sort(1, Qt::AscendingOrder); // titles without regard to case
    EXPECT_EQ(ids(), QList<int>({9, 10, 100}));
    results.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(ids(), QList<int>({9, 100, 10}));

    // Sorting by date left ids 9, 100 and 10 in rows 0 to 2, so their marks 0, 3 and 1 stand for
    // read, deleted and unread.
    const auto font = [&](int row) { return results.data(results.index(row, 1), Qt::FontRole).value<QFont>(); };
    EXPECT_FALSE(font(0).bold()); // read
    EXPECT_TRUE(font(1).strikeOut()); // deleted
    EXPECT_FALSE(font(1).bold());
    EXPECT_TRUE(font(2).bold()); // unread
    EXPECT_EQ(results.data(results.index(2, 0)).toString(), QStringLiteral("10"));
}
