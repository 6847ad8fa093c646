// The sortable grid: which columns sort as numbers, how rows are ordered and kept whole, when a
// sort is abandoned, texts cut with "...", fitted and remembered column widths, and the widget's
// header presses and double clicks with the direction shared by every grid.
#include "reader/SortGridModel.h"
#include "reader/ui/qxSortGrid.h"

#include "platform/os/Registry.h"
#include "platform/rtl/Exception.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

using plat::SortGridModel;

// A grid of one header row and the given data rows (each row's cells in order).
void Fill(SortGridModel &grid, const QStringList &header, const QList<QStringList> &rows)
{
    // Room is made for one row more than the data, because the header takes grid row 0; entry r of
    // the list therefore lands in grid row r + 1.
    grid.SetColCount(header.size());
    grid.SetRowCount(rows.size() + 1);
    grid.SetRow(0, header);
    for (int r = 0; r < rows.size(); ++r)
        grid.SetRow(r + 1, rows[r]);
}

// Reads one column from row 1 down, so the header is left out. Cell takes the column first and the
// row second.
QStringList Column(const SortGridModel &grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid.RowCount(); ++row)
        texts << grid.Cell(col, row);
    return texts;
}

// The strict rule that picks how a column is sorted: blanks around the digits are ignored and a
// minus may even stand inside, as in "1-2", but a point, a comma or an empty cell makes the column
// text.
TEST(SortGridRules, FirstDataCellDecidesNumbersOrText)
{
    struct Case {
        const char *cell;
        bool numbers;
    } cases[] = {
        {"12", true}, {" 12\t", true}, {"-3", true}, {"1-2", true},
        {"3.5", false}, {"1,5", false}, {"abc", false}, {"", false}, {"  ", false}, {"12a", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SortGridModel::SortsAsNumbers(QString::fromUtf8(c.cell)), c.numbers) << c.cell;
}

// Looser than SortsAsNumbers: "3.5" and "1,5" pass here and fail there. "1-2" passes both although
// it has no value as a number, which is how a numeric sort can start and then be given up.
TEST(SortGridRules, NumberKeysAllowPointAndComma)
{
    for (const char *key : {"12", "3.5", "1,5", " -2 ", "1-2"})
        EXPECT_TRUE(SortGridModel::IsNumberKey(QString::fromUtf8(key))) << key;
    for (const char *key : {"", "abc", "1e5", "+3"})
        EXPECT_FALSE(SortGridModel::IsNumberKey(QString::fromUtf8(key))) << key;
}

TEST(SortGridRules, NumbersSortByValueBothWays)
{
    SortGridModel grid;
    // The weights are chosen so that text order would differ: as text, "10" and "100" come before
    // "9".
    Fill(grid, {"Word", "Weight"}, {{"a", "10"}, {"b", "9"}, {"c", "100"}, {"d", "-1"}, {"e", "2.5"}});
    // The arguments are the column, whether to sort ascending, and whether to compare as text.
    ASSERT_TRUE(grid.SortByColumn(1, true, false));
    EXPECT_EQ(Column(grid, 1), QStringList({"-1", "2.5", "9", "10", "100"}));
    EXPECT_EQ(Column(grid, 0), QStringList({"d", "e", "b", "a", "c"})); // rows stay whole
    // The direction of a finished sort is left in the flag that all grids share.
    EXPECT_TRUE(plat::SortGridAscending());
    ASSERT_TRUE(grid.SortByColumn(1, false, false));
    EXPECT_EQ(Column(grid, 1), QStringList({"100", "10", "9", "2.5", "-1"}));
    EXPECT_FALSE(plat::SortGridAscending());
    EXPECT_EQ(grid.Cell(0, 0), QStringLiteral("Word")); // the header row never moves
}

TEST(SortGridRules, CellsThatAreNotNumbersNeverBreakTheOrderOfTheNumbers)
{
    SortGridModel grid;
    Fill(grid, {"N"}, {{"5"}, {"abc"}, {"1"}, {""}, {"3"}});
    ASSERT_TRUE(grid.SortByColumn(0, true, false));
    // "abc" and the empty cell fail IsNumberKey, so they do not stop the sort. Their places are
    // not pinned down here, so they are taken out before the order is compared.
    QStringList numbers = Column(grid, 0);
    numbers.removeAll(QStringLiteral("abc"));
    numbers.removeAll(QString());
    EXPECT_EQ(numbers, QStringList({"1", "3", "5"}));
    // One header and five data rows: the cells without a number were not dropped.
    EXPECT_EQ(grid.RowCount(), 6);
}

TEST(SortGridRules, TextSortsIgnoreLetterCase)
{
    SortGridModel grid;
    Fill(grid, {"Concept"}, {{"cherry"}, {"Apple"}, {"banana"}, {"apple"}, {"Banana split"}});
    ASSERT_TRUE(grid.SortByColumn(0, true, true));
    const QStringList up = Column(grid, 0);
    // "Apple" and "apple" are equal without letter case, so either may come first; lower-casing
    // both keeps the check free of that tie.
    EXPECT_EQ(up.mid(0, 2).join(u',').toLower(), QStringLiteral("apple,apple"));
    // A case-sensitive sort would put "Banana split" before "banana", since capitals have lower
    // codes.
    EXPECT_EQ(up.mid(2), QStringList({"banana", "Banana split", "cherry"}));
    ASSERT_TRUE(grid.SortByColumn(0, false, true));
    EXPECT_EQ(Column(grid, 0).first(), QStringLiteral("cherry"));
}

TEST(SortGridRules, KeyThatLooksLikeANumberButIsNotAbandonsTheSort)
{
    const QList<QStringList> columns = {
        {"3", "1-2", "1"},
        {"2", "1,5", "1"}, // a decimal comma where the separator is a point
        {"7", "--", "4"},
    };
    // The first key of each column is a plain number, and the unusable one sits in the middle. The
    // Tag column proves that whole rows stayed where they were, not just the keys.
    for (const QStringList &keys : columns) {
        SortGridModel grid;
        Fill(grid, {"N", "Tag"}, {{keys[0], "x"}, {keys[1], "y"}, {keys[2], "z"}});
        EXPECT_FALSE(grid.SortByColumn(0, true, false)) << keys.join(u' ').toStdString();
        EXPECT_EQ(Column(grid, 0), keys);
        EXPECT_EQ(Column(grid, 1), QStringList({"x", "y", "z"}));
    }
}

TEST(SortGridRules, ObjectsTravelWithTheirRows)
{
    SortGridModel grid;
    Fill(grid, {"A", "B"}, {{"2", "two"}, {"1", "one"}});
    // Column 1, row 1 is the cell "two". Its row has key 2, so the ascending sort moves it to row
    // 2 and the object must follow.
    grid.SetObject(1, 1, 7);
    ASSERT_TRUE(grid.SortByColumn(0, true, false));
    EXPECT_EQ(grid.Cell(1, 2), QStringLiteral("two"));
    EXPECT_EQ(grid.Object(1, 2), std::optional<int>(7));
    // Row 1 now holds "one", which never had an object; nullopt keeps "no object" apart from an
    // object of 0.
    EXPECT_EQ(grid.Object(1, 1), std::nullopt);
}

TEST(SortGridRules, ModelShowsDataRowsBelowTheHeader)
{
    SortGridModel grid;
    Fill(grid, {"Concept", "Frequency"}, {{"alpha", "3"}, {"beta", "4"}});
    // The Qt side counts data rows from 0 and takes the row first, so index(1, 0) is the same cell
    // as Cell(0, 2), "beta". The header row appears through headerData instead.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Frequency"));
    EXPECT_EQ(grid.data(grid.index(1, 0)).toString(), QStringLiteral("beta"));
    EXPECT_EQ(grid.Cell(5, 5), QString()); // outside the grid
}

// A fixed measure of 7 pixels a character keeps the expected numbers independent of the installed
// fonts; "..." comes to 21.
int SevenEach(const QString &text) { return 7 * static_cast<int>(text.size()); }

TEST(SortGridRules, TextTooWideForItsCellEndsInDots)
{
    // "abcd" is 28 pixels; the cell is 30 wide with an indent of 2: it fits exactly.
    plat::CellTextLayout whole = plat::LayOutCellText(QStringLiteral("abcd"), 30, 2, SevenEach);
    EXPECT_FALSE(whole.ellipsis);
    EXPECT_EQ(whole.textRight, 30);
    // One pixel less and the text no longer fits: 2 + 28 = 30 is more than 29.
    plat::CellTextLayout cut = plat::LayOutCellText(QStringLiteral("abcd"), 29, 2, SevenEach);
    EXPECT_TRUE(cut.ellipsis);
    EXPECT_EQ(cut.textRight, 29 - 21);
    // The dots are set against the right edge, 29 - 21 = 8, and the text is cut off where they
    // begin.
    EXPECT_EQ(cut.dotsLeft, 8);
}

TEST(SortGridRules, FittedWidthIsTheWidestTextPlusTen)
{
    // "abcde" measures 5 * 7 = 35, and the added 10 gives 45. A column of empty texts still keeps
    // those 10 pixels.
    EXPECT_EQ(plat::FitColumnWidth({"a", "abcde", "ab"}, SevenEach), 45);
    EXPECT_EQ(plat::FitColumnWidth({"", ""}, SevenEach), 10);
}

TEST(SortGridRules, RememberedWidthsAsText)
{
    EXPECT_EQ(plat::ColumnWidthsText({310, 64, 64, 64}), QStringLiteral("310,64,64,64"));
    QList<int> applied;
    plat::ApplyColumnWidthsText(QStringLiteral("10,20,30,40"), 3, [&](int, int w) { applied << w; });
    EXPECT_EQ(applied, QList<int>({10, 20, 30})); // entries beyond the last column are ignored
    applied.clear();
    // Entries are applied one by one as they are read, not checked beforehand: 10 is applied,
    // "wide" throws, and 30 is never reached.
    EXPECT_THROW(plat::ApplyColumnWidthsText(QStringLiteral("10,wide,30"), 3, [&](int, int w) { applied << w; }),
                 EConvertError);
    EXPECT_EQ(applied, QList<int>({10})); // the widths before the bad entry stay
}

// The widget, pressed with the mouse.
class ScopedConfig {
public:
    // The old value is saved in the initializer list, before the body overwrites the variable with
    // the temporary folder.
    ScopedConfig() : old_(qgetenv("XDG_CONFIG_HOME")), had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    }
    ~ScopedConfig()
    {
        // A variable that was not set must be removed again, since setting it to an empty value is
        // not the same thing.
        if (had_)
            qputenv("XDG_CONFIG_HOME", old_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    // Members are destroyed after the destructor's body, so the folder still exists until the
    // variable has been put back.
    QTemporaryDir dir_;
    QByteArray old_;
    bool had_;
};

struct SortGridWidget : ::testing::Test {
    ScopedConfig config;
    // The grids keep a plain pointer to this list, so it lives in the fixture and outlasts the
    // grids local to a test.
    TImageList arrows = SortArrowImages();

    // The direction outlives a single test. Starting from false makes the first header press,
    // which reverses it, sort ascending.
    void SetUp() override { plat::SortGridAscending() = false; }

    std::unique_ptr<TqxSortGrid> MakeGrid(const QList<QStringList> &rows)
    {
        auto grid = std::make_unique<TqxSortGrid>();
        Fill(grid->Grid(), {"Concept", "Frequency"}, rows);
        grid->ImageList = &arrows;
        grid->resize(300, 200);
        grid->show();
        return grid;
    }
    // The middle of the section is used because a press near its edge would start resizing the
    // column.
    static QPoint HeaderPoint(TqxSortGrid &grid, int col)
    {
        QHeaderView *header = grid.horizontalHeader();
        return QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    }
    // The click goes to the viewport, which is the widget that receives a header view's mouse
    // events.
    static void PressHeader(TqxSortGrid &grid, int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, mods, HeaderPoint(grid, col));
    }
};

TEST_F(SortGridWidget, FirstHeaderPressSortsAscendingAndEveryFurtherPressOfAnyGridReverses)
{
    auto first = MakeGrid({{"b", "2"}, {"c", "10"}, {"a", "1"}});
    auto second = MakeGrid({{"x", "5"}, {"y", "6"}});
    QList<int> clicked;
    first->OnHeaderClicked = [&](QObject *sender, int col) {
        EXPECT_EQ(sender, nullptr);
        clicked << col;
    };
    // The shared flag runs false, true, false, true over the three presses, giving ascending,
    // descending and ascending sorts, whichever grid is pressed.
    PressHeader(*first, 1);
    EXPECT_EQ(Column(first->Grid(), 1), QStringList({"1", "2", "10"})); // as numbers, ascending
    EXPECT_EQ(first->PressedRow(), 0);
    EXPECT_EQ(first->PressedCol(), 1);
    PressHeader(*second, 1);
    EXPECT_EQ(Column(second->Grid(), 1), QStringList({"6", "5"})); // the flag is shared
    PressHeader(*first, 0);
    EXPECT_EQ(Column(first->Grid(), 0), QStringList({"a", "b", "c"}));
    EXPECT_EQ(clicked, QList<int>({1, 0}));
}

TEST_F(SortGridWidget, AbandonedSortAndFailingHandlerAreSwallowed)
{
    auto grid = MakeGrid({{"b", "3"}, {"c", "1-2"}, {"a", "1"}});
    int clicked = 0;
    grid->OnHeaderClicked = [&](QObject *, int) {
        ++clicked;
        throw std::runtime_error("handler failed");
    };
    // Column 1 begins with "3" and so sorts as numbers, but "1-2" ends the attempt. The rows stay
    // and the handler is not called.
    PressHeader(*grid, 1);
    EXPECT_EQ(Column(grid->Grid(), 1), QStringList({"3", "1-2", "1"}));
    EXPECT_EQ(clicked, 0);
    PressHeader(*grid, 0); // sorts, then the handler's error goes nowhere
    // Descending, because the abandoned sort had already reversed the shared direction once.
    EXPECT_EQ(Column(grid->Grid(), 0), QStringList({"c", "b", "a"}));
    EXPECT_EQ(clicked, 1);
}

TEST_F(SortGridWidget, PressingADataCellMovesThePressedColumnButNotTheRows)
{
    auto grid = MakeGrid({{"b", "2"}, {"a", "1"}});
    grid->ShowSelectedRow = true;
    const QRect cell = grid->visualRect(grid->Grid().index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->PressedCol(), 1);
    // The pressed row counts the header, so model row 1 is grid row 2.
    EXPECT_EQ(grid->PressedRow(), 2);
    EXPECT_EQ(Column(grid->Grid(), 0), QStringList({"b", "a"}));
    EXPECT_FALSE(plat::SortGridAscending());
}

TEST_F(SortGridWidget, HeaderDoubleClickFitsTheColumnAndCtrlLeavesTheHeaderOut)
{
    auto grid = MakeGrid({{"a", "1"}, {"a much longer concept", "2"}});
    // The header is made wider than the values, so that fitting with it and without it gives
    // different widths.
    grid->Grid().SetCell(1, 0, QStringLiteral("A very wide frequency header"));
    int fitted = -1;
    grid->OnHeaderDblClicked = [&](QObject *, int col) { fitted = col; };

    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, HeaderPoint(*grid, 1));
    EXPECT_EQ(fitted, 1);
    EXPECT_EQ(grid->ColWidths(1), grid->TextWidth(QStringLiteral("A very wide frequency header")) + 10);
    EXPECT_TRUE(plat::SortGridAscending()); // the double click's own press sorted too

    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                       HeaderPoint(*grid, 1));
    // With Ctrl the data cells alone are measured; the larger of the two is taken because digits
    // may differ in width in some fonts.
    EXPECT_EQ(grid->ColWidths(1), std::max(grid->TextWidth(QStringLiteral("1")), grid->TextWidth(QStringLiteral("2"))) + 10);
    EXPECT_FALSE(plat::SortGridAscending());
}

TEST_F(SortGridWidget, RememberedWidthsAreStoredOnDestructionAndRestoredOnFocus)
{
    {
        auto grid = MakeGrid({{"a", "1"}});
        // The object name is the last part of the registry key, so the second grid must carry the
        // same name to find these widths.
        grid->setObjectName(QStringLiteral("stgVocaBase"));
        grid->RememberCellWidth = true;
        grid->SetColWidths(0, 150);
        grid->SetColWidths(1, 70);
    }
    TRegistry registry;
    // Passing false means the key is not created here, so opening it succeeds only if the
    // destroyed grid has written it.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\software\\orlith\\qxSortGrid\\stgVocaBase"), false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("cellwidths")), QStringLiteral("150,70"));

    auto grid = MakeGrid({{"a", "1"}});
    grid->setObjectName(QStringLiteral("stgVocaBase"));
    grid->RememberCellWidth = true;
    grid->RestoreWidths();
    EXPECT_EQ(grid->ColWidths(0), 150);
    EXPECT_EQ(grid->ColWidths(1), 70);

    // The bad second entry does not escape from RestoreWidths as an exception: 90 is applied and
    // column 1 keeps its 70.
    registry.WriteString(QStringLiteral("cellwidths"), QStringLiteral("90,x"));
    grid->RestoreWidths();
    EXPECT_EQ(grid->ColWidths(0), 90);
    EXPECT_EQ(grid->ColWidths(1), 70);
    grid->RememberCellWidth = false; // nothing stored on the way out
}

} // namespace
