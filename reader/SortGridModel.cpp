/*
 * Holds the grid's cells in rows_, with the header as row 0, and does the sorting, text clipping
 * and column width work that needs no display. The setters change cells in grid coordinates and
 * emit the matching Qt signal, while data() and headerData() translate model indexes back to grid
 * rows. Code that changes the number or order of rows resets the model, so views drop their
 * selection and indexes. There is always at least one row and one column, and each row has
 * colCount_ cells.
 */
#include "reader/SortGridModel.h"

#include "platform/rtl/Format.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace plat {

bool &SortGridAscending()
{
    // The function hands out a reference to this one static, so a write through it is seen by all
    // callers.
    static bool ascending = false;
    return ascending;
}

// Two indexes close in from both ends; a text of blanks alone makes them meet and gives "".
// Characters above U+0020, such as the no-break space, are kept.
QString TrimControls(const QString &text)
{
    int first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

SortGridModel::SortGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Starts with the header and four empty data rows, five columns each.
    rows_.assign(5, Row(colCount_));
}

void SortGridModel::SetColCount(int count)
{
    count = std::max(1, count);
    if (count == colCount_)
        return;
    beginResetModel();
    colCount_ = count;
    // Every row is resized along with the count, since at() checks columns against colCount_
    // alone. Narrowing drops the cut cells; widening adds empty ones.
    for (Row &row : rows_)
        row.resize(colCount_);
    endResetModel();
}

void SortGridModel::SetRowCount(int count)
{
    count = std::max(1, count);
    if (count == RowCount())
        return;
    beginResetModel();
    // Rows are added or removed at the bottom, so the header and the remaining rows keep their
    // cells.
    rows_.resize(count, Row(colCount_));
    endResetModel();
}

// The one bounds check behind the cell getters and setters: null means outside the grid. The
// pointer is good only until rows_ or its rows are resized or reordered.
SortGridModel::GridCell *SortGridModel::at(int col, int row)
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount())
        return nullptr;
    return &rows_[row][col];
}

const SortGridModel::GridCell *SortGridModel::at(int col, int row) const
{
    return const_cast<SortGridModel *>(this)->at(col, row);
}

QString SortGridModel::Cell(int col, int row) const
{
    const GridCell *cell = at(col, row);
    return cell ? cell->text : QString();
}

void SortGridModel::SetCell(int col, int row, const QString &text)
{
    GridCell *cell = at(col, row);
    if (!cell)
        return;
    cell->text = text;
    // The header row has no model row, so its change is reported as header data; data row r is
    // reported as model row r - 1.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

std::optional<int> SortGridModel::Object(int col, int row) const
{
    const GridCell *cell = at(col, row);
    return cell ? cell->object : std::nullopt;
}

void SortGridModel::SetObject(int col, int row, std::optional<int> imageIndex)
{
    GridCell *cell = at(col, row);
    if (!cell)
        return;
    cell->object = imageIndex;
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void SortGridModel::SetRow(int row, const QStringList &texts)
{
    if (row < 0 || row >= RowCount())
        return;
    Row &cells = rows_[row];
    // Surplus texts are ignored, and with too few the remaining cells keep their old text. Cell
    // objects are not touched.
    const int n = std::min<int>(colCount_, texts.size());
    for (int col = 0; col < n; ++col)
        cells[col].text = texts[col];
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, 0, colCount_ - 1);
    else
        emit dataChanged(index(row - 1, 0), index(row - 1, colCount_ - 1));
}

void SortGridModel::SetDataRows(const QList<QStringList> &rows, int rowCount)
{
    beginResetModel();
    // Cutting back to the header first makes the second resize build fresh rows, so no old text or
    // object survives.
    rows_.resize(1);
    rows_.resize(std::max(1, rowCount), Row(colCount_));
    // Rows beyond rowCount are left out: with rowCount 3 and five rows given, the first two land
    // in grid rows 1 and 2.
    for (int r = 0; r < rows.size() && r + 1 < RowCount(); ++r) {
        Row &cells = rows_[r + 1];
        const QStringList &texts = rows[r];
        const int n = std::min<int>(colCount_, texts.size());
        for (int col = 0; col < n; ++col)
            cells[col].text = texts[col];
    }
    endResetModel();
}

// Stricter than IsNumberKey: a first cell of "1.5" or "1,000" answers false here although it
// counts as a number key in the sort.
bool SortGridModel::SortsAsNumbers(const QString &firstDataCell)
{
    const QString key = TrimControls(firstDataCell);
    if (key.isEmpty())
        return false;
    return std::all_of(key.begin(), key.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-'; });
}

bool SortGridModel::IsNumberKey(const QString &key)
{
    const QString trimmed = TrimControls(key);
    if (trimmed.isEmpty())
        return false;
    return std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'-' || c == u',' || c == u'.';
    });
}

bool SortGridModel::SortByColumn(int col, bool ascending, bool asText)
{
    // The shared direction is set before any early return, so it changes even when nothing is
    // sorted or the sort is abandoned.
    SortGridAscending() = ascending;
    const int dataRows = RowCount() - 1;
    if (col < 0 || col >= colCount_ || dataRows < 2)
        return true;

    // Holds grid row numbers from 1, leaving the header out. The sort moves these numbers, and the
    // rows follow once it has succeeded.
    std::vector<int> order(dataRows);
    std::iota(order.begin(), order.end(), 1);

    if (asText) {
        // The user's locale, letter case ignored (folded first: the C locale collates by code point
        // whatever the case setting); sort keys make 20,000 rows cheap to order.
        QCollator collator(QLocale::system());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(dataRows);
        for (int row = 1; row <= dataRows; ++row)
            keys.push_back(collator.sortKey(rows_[row][col].text.toCaseFolded()));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // Keys are stored from 0 and row numbers start at 1, hence the - 1.
            const int c = keys[a - 1].compare(keys[b - 1]);
            return ascending ? c < 0 : c > 0;
        });
    } else {
        // Keys that are not numbers compare equal to everything; to keep the ordering well
        // defined they go after the numbers, in their old order. A key that looks like a number
        // but does not convert ("1-2", "1,5") abandons the sort once it meets another number.
        struct NumberKey {
            bool number = false;
            double value = 0;
        };
        std::vector<NumberKey> keys(dataRows);
        int numbers = 0;
        bool unconvertible = false;
        for (int row = 1; row <= dataRows; ++row) {
            const QString &text = rows_[row][col].text;
            if (!IsNumberKey(text))
                continue;
            ++numbers;
            NumberKey &key = keys[row - 1];
            key.number = TryStrToFloat(TrimControls(text), key.value);
            if (!key.number)
                unconvertible = true;
        }
        // Checked before any row moves, so false leaves the grid untouched. A lone "1-2" among
        // plain texts does not abandon the sort; it is placed with the texts.
        if (unconvertible && numbers > 1)
            return false;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const NumberKey &ka = keys[a - 1], &kb = keys[b - 1];
            // Numbers come first in either direction: "10", "x", "2" becomes "2", "10", "x"
            // ascending and "10", "2", "x" descending.
            if (ka.number != kb.number)
                return ka.number;
            // Two keys without a number count as equal, and the stable sort then keeps their old
            // order.
            if (!ka.number)
                return false;
            return ascending ? ka.value < kb.value : ka.value > kb.value;
        });
    }

    beginResetModel();
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    sorted.push_back(std::move(rows_[0]));
    // Each row number occurs once in order, so no row is moved from twice. Texts and objects
    // travel together.
    for (int row : order)
        sorted.push_back(std::move(rows_[row]));
    rows_ = std::move(sorted);
    endResetModel();
    return true;
}

int SortGridModel::rowCount(const QModelIndex &parent) const
{
    // The header row is not counted, so a grid with the header alone has no model rows.
    return parent.isValid() ? 0 : RowCount() - 1;
}

int SortGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colCount_;
}

QVariant SortGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Cell(index.column(), index.row() + 1);
}

QVariant SortGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return Cell(section, 0);
}

// All measuring goes through the width callback. With a cell of 100, an indent of 2 and "..." 9
// wide, a text of 98 is drawn whole with its edge at 100, while one of 99 is clipped at 91, where
// the dots start.
CellTextLayout LayOutCellText(const QString &text, int cellWidth, int indent,
                              const std::function<int(const QString &)> &width)
{
    CellTextLayout layout;
    if (width(text) > cellWidth - indent) {
        layout.ellipsis = true;
        layout.textRight = cellWidth - width(QStringLiteral("..."));
        layout.dotsLeft = layout.textRight;
    } else {
        layout.textRight = cellWidth;
    }
    return layout;
}

int FitColumnWidth(const QStringList &texts, const std::function<int(const QString &)> &width)
{
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, width(text));
    // An empty list gives 10.
    return widest + 10;
}

QString ColumnWidthsText(const QList<int> &widths)
{
    QStringList parts;
    parts.reserve(widths.size());
    for (int width : widths)
        parts << QString::number(width);
    return parts.join(u',');
}

void ApplyColumnWidthsText(const QString &text, int colCount, const std::function<void(int, int)> &apply)
{
    // An empty text still splits into one empty entry, which is converted like the others when
    // there is a column for it. Columns without an entry are not touched.
    const QStringList parts = text.split(u',');
    for (int col = 0; col < parts.size() && col < colCount; ++col)
        apply(col, StrToInt(parts[col]));
}

} // namespace plat
