// The article list's model: cell words and images, sorting and grouping, walking the rows; and
// the highlight words file.
#include "core/model/qxFlags.h"
#include "reader/ArticleListModel.h"
#include "reader/HighlightWords.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QTemporaryDir>

namespace {

using namespace article_list;

// The two lookups cut the score differently. Words change just after a multiple of 20, images on
// it, so 20 still reads "Not Sure" but already shows image 7, the one 21 shows under "Skim".
TEST(ArticleList, ScoreWordsAndImages)
{
    // Each pair of rows sits on both sides of a word boundary. The ends differ too: -1 has a word
    // but no image (-1), while 1001 falls back to "Ignore" and keeps image 4.
    const struct {
        int score;
        const char *word;
        int image;
    } cases[] = {{-1, "Ignore", -1}, {0, "Not Sure", 8},     {20, "Not Sure", 7}, {21, "Skim", 7},
                 {40, "Skim", 6},    {41, "Glance", 6},      {60, "Glance", 5},   {61, "Take a look", 5},
                 {80, "Take a look", 4}, {81, "Interesting", 4}, {1000, "Interesting", 4}, {1001, "Ignore", 4}};
    for (const auto &c : cases) {
        EXPECT_EQ(ScoreWord(c.score), c.word) << c.score;
        EXPECT_EQ(ScoreImage(c.score), c.image) << c.score;
    }
    // The index is the interest level; levels 4 and 5 have no image, which is reported as -1.
    const int interest[] = {13, 12, 10, 11, -1, -1};
    for (int level = 0; level < 6; ++level)
        EXPECT_EQ(InterestImage(uint8_t(level)), interest[level]) << level;
    // The second argument is the image handed back for kinds 0 and 7. Kinds 4 and 6 have fixed
    // images, and kind 3 has none, whatever is passed.
    EXPECT_EQ(SourceImage(0, 17), 17);
    EXPECT_EQ(SourceImage(7, 17), 17);
    EXPECT_EQ(SourceImage(4, 17), 10);
    EXPECT_EQ(SourceImage(6, 17), 11);
    EXPECT_EQ(SourceImage(3, 17), -1);
    EXPECT_EQ(ColumnTitle(10), "Readability "); // with its blank: the stored layout's key
}

TEST(ArticleList, StoredDates)
{
    // Two dates a day apart across a month end, so the comparison holds only if month and day are
    // both read.
    EXPECT_GT(ParseStoredDate(QStringLiteral("2026-12-01 10:00:00")), ParseStoredDate(QStringLiteral("2026-11-30 23:59:59")));
    EXPECT_GT(ParseStoredDate(QStringLiteral("Tue, 01 Dec 2026 10:00:00 GMT")), 0);
    // 0 is the result for text that is no date, so callers can test for it without a separate
    // flag.
    EXPECT_EQ(ParseStoredDate(QStringLiteral("x")), 0);
    EXPECT_EQ(ParseStoredDate(QStringLiteral("not a date")), 0);
    // Line breaks and tabs vanish without leaving a blank ("a", "b", "c" join to "abc"), a doubled
    // apostrophe becomes one, and the &raquo; entity is dropped.
    EXPECT_EQ(DescriptionText(QStringLiteral("a\r\nb\tc ''d'' &raquo;e")), "abc 'd' e");
}

// The store writes "yyyy-mm-ddThh:nn:ss" with its zone offset: read as the written date and time,
// as Qt's ISO parse gives it; texts that only look like it take the general way.
TEST(ArticleList, StoredIsoDatesReadAsWritten)
{
    // The offset is never applied: 10:30:15+01:00 and 23:59:59-05:00 both keep their written clock
    // time. Converting to UTC or local time would shift rows to other hours and sometimes other
    // days.
    const struct {
        const char *text;
        TDateTime expected; // 0: not a date
    } cases[] = {
        {"2026-12-17T10:30:15+01:00", plat::EncodeDate(2026, 12, 17) + plat::EncodeTime(10, 30, 15)},
        {"2026-12-17T23:59:59-05:00", plat::EncodeDate(2026, 12, 17) + plat::EncodeTime(23, 59, 59)},
        {"2026-12-17T00:00:00Z", plat::EncodeDate(2026, 12, 17)},
        {"2026-12-17T08:00:00", plat::EncodeDate(2026, 12, 17) + plat::EncodeTime(8, 0, 0)},
        {"2024-02-29T12:00:00+00:00", plat::EncodeDate(2024, 2, 29) + plat::EncodeTime(12, 0, 0)},
        {"2026-02-30T12:00:00+00:00", 0}, // no such day
        // The general way: 24:00 is the next day's midnight; an unknown form keeps its day.
        {"2026-12-17T24:00:00+00:00", plat::EncodeDate(2026, 12, 18)},
        {"2026-12-17X10:30:15+01:00", plat::EncodeDate(2026, 12, 17)},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_DOUBLE_EQ(ParseStoredDate(text), c.expected) << c.text;
        const QDateTime qt = QDateTime::fromString(text, Qt::ISODate);
        // Qt is a second opinion only where it accepts the text itself; otherwise the expected
        // value in the table decides alone.
        if (c.expected != 0 && qt.isValid())
            EXPECT_DOUBLE_EQ(ParseStoredDate(text), plat::DateTimeFromQDateTime(qt)) << c.text;
    }
    // With fractions of a second Qt's parser still reads it.
    EXPECT_DOUBLE_EQ(ParseStoredDate(QStringLiteral("2026-12-17T10:30:15.500+01:00")),
                     plat::EncodeDate(2026, 12, 17) + plat::EncodeTime(10, 30, 15, 500));
}

// Builds a row with the published date and flag left unset, so tests must fill those in where they
// matter. The mark defaults to 1, which the list shows as unread; 0 sorts before it and 3 is drawn
// struck out.
TBlogItem item(int id, const QString &title, int score, const QString &received, uint8_t mark = 1)
{
    TBlogItem row;
    row.id = id;
    row.title = title;
    row.score = score;
    row.dateadded = received;
    row.markItem = mark;
    return row;
}

// Collects titles in walking order, parents before their children. Description rows are left out
// because they belong to the article above them; date rows stay in, their text being held as the
// title.
QStringList titles(const TArticleListModel &model)
{
    QStringList out;
    model.Walk([&](TArticleRow *row) {
        if (row->item.rowKind != rkDescription)
            out << row->item.title;
    });
    return out;
}

class Filled : public ::testing::Test {
protected:
    // The rows are added as beta, Alpha, gamma, an order none of the sorts expects, so a sort that
    // did nothing would fail the first check. The last argument becomes the text of a description
    // row under the article.
    void SetUp() override
    {
        m_model.AddArticleRow(nullptr, item(1, QStringLiteral("beta"), 50, QStringLiteral("2026-12-02 08:00:00")), "b");
        TBlogItem unpublished = item(2, QStringLiteral("Alpha"), 90, QStringLiteral("2026-12-01 08:00:00"));
        unpublished.published = QStringLiteral("x"); // shorter than 2: the arrival date stands in
        m_model.AddArticleRow(nullptr, unpublished, "a");
        // gamma is last by arrival but first by publication, which tells the two date columns
        // apart; its mark of 0 also makes it differ from the other two.
        TBlogItem late = item(3, QStringLiteral("gamma"), -1, QStringLiteral("2026-12-03 08:00:00"), 0);
        late.published = QStringLiteral("2026-11-01 08:00:00");
        m_model.AddArticleRow(nullptr, late, "g");
    }
    TArticleListModel m_model;
};

TEST_F(Filled, SortsByColumnBothWays)
{
    m_model.sort(acHeadline, Qt::AscendingOrder);
    EXPECT_EQ(titles(m_model), (QStringList{"Alpha", "beta", "gamma"})); // letter case ignored
    m_model.sort(acScore, Qt::DescendingOrder);
    EXPECT_EQ(titles(m_model), (QStringList{"Alpha", "beta", "gamma"}));
    m_model.sort(acReceived, Qt::AscendingOrder);
    EXPECT_EQ(titles(m_model), (QStringList{"Alpha", "beta", "gamma"}));
    // gamma uses its own date, 1 November. Alpha's "x" and beta's empty date give way to their
    // arrivals, 1 and 2 December, hence gamma, Alpha, beta.
    m_model.sort(acPublished, Qt::AscendingOrder);
    EXPECT_EQ(titles(m_model), (QStringList{"gamma", "Alpha", "beta"}));
    // Only the first title is checked: beta and Alpha share mark 1, so their order under this
    // column is a tie.
    m_model.sort(acRead, Qt::AscendingOrder);
    EXPECT_EQ(titles(m_model).first(), "gamma");
    // Positions follow the order: row indexes and the tree walk agree.
    for (int i = 0; i < m_model.TopCount(); ++i)
        EXPECT_EQ(m_model.index(i, 0).row(), m_model.Top(i)->position);
}

TEST_F(Filled, CellsFontsAndColours)
{
    TqxFlags flags;
    // Colours are held as $00BBGGRR, with red in the low byte, so 0x0000FF must come out as
    // QColor(255, 0, 0). The last argument, 2, is the id that an article's flagID refers to.
    flags.Add(QStringLiteral("Todo"), 0x0000FF, 2); // red
    m_model.Flags = &flags;
    // Sorting first fixes the positions used below: Alpha at 0 and beta at 1, the odd row that
    // gets the alternate colour.
    m_model.sort(acHeadline, Qt::AscendingOrder);
    TArticleRow *alpha = m_model.Top(0);
    alpha->item.flagID = 2;
    TArticleRow *beta = m_model.Top(1);
    beta->item.markItem = 3;
    const QModelIndex a = m_model.IndexOf(alpha, acFlag);
    EXPECT_EQ(m_model.data(a).toString(), "Todo");
    EXPECT_EQ(m_model.data(a, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_TRUE(m_model.data(a, Qt::FontRole).value<QFont>().bold()); // unread
    const QModelIndex b = m_model.IndexOf(beta, acScore);
    EXPECT_TRUE(m_model.data(b, Qt::FontRole).value<QFont>().strikeOut()); // deleted
    EXPECT_EQ(m_model.data(b).toString(), "Glance");
    EXPECT_EQ(m_model.data(m_model.IndexOf(beta, acFlag)).toString(), ""); // no flag, no text
    // Alternate rows, and the description row in its own colour.
    EXPECT_EQ(m_model.data(m_model.IndexOf(beta, acAuthor), Qt::BackgroundRole).value<QColor>(), m_model.AlternateColor);
    // The description is child 0 of its article and carries text in the headline column; its score
    // cell yields an invalid value rather than an empty string.
    const QModelIndex description = m_model.index(0, acHeadline, m_model.IndexOf(beta));
    EXPECT_EQ(m_model.data(description).toString(), "b");
    EXPECT_EQ(m_model.data(description, Qt::ForegroundRole).value<QColor>(), m_model.DescriptionColor);
    EXPECT_FALSE(m_model.data(m_model.index(0, acScore, m_model.IndexOf(beta))).isValid());
    // New articles in their colour once highlighting is on.
    m_model.HighlightNew = true;
    // The limit falls between the arrivals: beta came at 08:00 on 2 December and counts as new,
    // Alpha came the day before. Alpha's colour is then left unset, so the view's default applies.
    m_model.NewSince = ParseStoredDate(QStringLiteral("2026-12-02 00:00:00"));
    EXPECT_EQ(m_model.data(m_model.IndexOf(beta, acHeadline), Qt::ForegroundRole).value<QColor>(), m_model.NewItemColor);
    EXPECT_FALSE(m_model.data(m_model.IndexOf(alpha, acHeadline), Qt::ForegroundRole).isValid());
}

// The date rows are added in reverse, so the headline sort has to move them, and each must take
// its own articles along.
TEST(ArticleList, DateRowsSortByTextAndKeepTheirArticles)
{
    TArticleListModel model;
    TArticleRow *second = model.AddDateRow(QStringLiteral("12/2/26"));
    TArticleRow *first = model.AddDateRow(QStringLiteral("12/1/26"));
    model.AddArticleRow(second, item(1, QStringLiteral("b2"), 1, QString()), QString());
    model.AddArticleRow(second, item(2, QStringLiteral("a2"), 2, QString()), QString());
    model.AddArticleRow(first, item(3, QStringLiteral("c1"), 3, QString()), QString());
    model.sort(acHeadline, Qt::AscendingOrder);
    EXPECT_EQ(titles(model), (QStringList{"12/1/26", "c1", "12/2/26", "a2", "b2"}));
    // A column other than the headline leaves date rows where they are, articles sort inside.
    model.sort(acScore, Qt::DescendingOrder);
    // Inside 12/2/26 the scores 2 and 1 put a2 before b2. Sorting the date rows by score as well
    // could have disturbed their order.
    EXPECT_EQ(titles(model), (QStringList{"12/1/26", "c1", "12/2/26", "a2", "b2"}));
    // Date rows are not counted as articles. The first article listed is c1, since its date row
    // now stands first, so its parent must be that row.
    EXPECT_EQ(model.ArticleRows().size(), 3u);
    EXPECT_EQ(model.rowCount(model.IndexOf(first)), 1);
    EXPECT_EQ(model.parent(model.IndexOf(model.ArticleRows()[0])), model.IndexOf(first));
}

TEST(ArticleList, WalkingAndRemoving)
{
    TArticleListModel model;
    TArticleRow *a = model.AddArticleRow(nullptr, item(1, QStringLiteral("a"), 1, QString()), QStringLiteral("da"));
    TArticleRow *b = model.AddArticleRow(nullptr, item(2, QStringLiteral("b"), 1, QString()), QStringLiteral("db"));
    TArticleRow *c = model.AddArticleRow(nullptr, item(3, QStringLiteral("c"), 1, QString()), QStringLiteral("dc"));
    // Stepping goes depth first: down into an article's description, then on to the next article.
    // Stepping back from b therefore lands on a's description, not on a, and both ends give null.
    EXPECT_EQ(model.NextRow(a), a->children.front()); // its description row
    EXPECT_EQ(model.NextRow(a->children.front()), b);
    EXPECT_EQ(model.PreviousRow(b), a->children.front());
    EXPECT_EQ(model.PreviousRow(a), nullptr);
    EXPECT_EQ(model.NextRow(model.LastRow()), nullptr);
    // Removing b takes its description row with it and renumbers what follows: c moves from
    // position 2 to 1. Without that, model indexes built from the position would point at the
    // wrong row.
    model.RemoveRows({b});
    EXPECT_EQ(titles(model), (QStringList{"a", "c"}));
    EXPECT_EQ(c->position, 1);
    EXPECT_EQ(model.NextRow(a->children.front()), c);
}

// ----- highlight words ------------------------------------------------------------------------

TEST(HighlightWords, LinesReadAndWritten)
{
    // A line is word=colour=tick, the colour being a name or a $ hex number. An empty word is
    // accepted, but a missing piece or an unknown colour name refuses the line.
    const struct {
        const char *line;
        bool ok;
        const char *word;
        TColor colour;
        bool ticked;
    } cases[] = {
        {"news=clYellow=T", true, "news", 0x00FFFF, true},
        {"news=$0000FF00=t", true, "news", 0x00FF00, true}, // green, tick letter case ignored
        {"a b=clRed=F", true, "a b", 0x0000FF, false},
        {"x=clRed=Tx", true, "x", 0x0000FF, false},          // the whole piece must be "T"
        {"=clRed=T", true, "", 0x0000FF, true},
        {"two=clRed", false, "", 0, false},
        {"bad=nocolour=T", false, "", 0, false},
    };
    for (const auto &c : cases) {
        THighlightWord word;
        EXPECT_EQ(THighlightWords::ParseLine(QString::fromUtf8(c.line), word), c.ok) << c.line;
        // For a refused line only the return value is checked; what the word then holds is left
        // open.
        if (!c.ok)
            continue;
        EXPECT_EQ(word.word, c.word) << c.line;
        EXPECT_EQ(word.colour, c.colour) << c.line;
        EXPECT_EQ(word.ticked, c.ticked) << c.line;
    }
    EXPECT_EQ(THighlightWords::LineOf({QStringLiteral("news"), 0x00FFFF, true}), "news=clYellow=T");
    // The byte order turns round for HTML: 0x0080FF has red FF, green 80 and blue 00, giving
    // #ff8000.
    EXPECT_EQ(THighlightWords::HtmlColour(0x0080FF), "#ff8000");
}

TEST(HighlightWords, FileStopsAtABadLineAndRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/hilitewords.dat");
    THighlightWords words;
    EXPECT_TRUE(words.LoadWords(path)); // no file: no words
    EXPECT_TRUE(words.words.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bad third line separates two good ones from a fourth that is good in itself, showing
    // that reading stops there instead of skipping on.
    file.write("one=clYellow=T\ntwo=$000000FF=F\nbroken\nthree=clRed=T\n");
    file.close();
    // False does not mean nothing was read: the two words before the bad line stay in the list and
    // can be used.
    EXPECT_FALSE(words.LoadWords(path));
    ASSERT_EQ(words.words.size(), 2);
    EXPECT_EQ(words.words[1].colour, 0x0000FF); // $00BBGGRR: red
    words.words[1].ticked = true;
    // Saving writes just the words in memory, so the broken line and "three" are gone from the
    // file and the next load succeeds.
    ASSERT_TRUE(words.SaveWords(path));
    THighlightWords again;
    EXPECT_TRUE(again.LoadWords(path));
    ASSERT_EQ(again.words.size(), 2);
    // The colour read as $000000FF is written by name, so a round trip keeps the value but not the
    // spelling.
    EXPECT_EQ(THighlightWords::LineOf(again.words[1]), "two=clRed=T");
}

} // namespace
