#pragma once
// What the sortable grid (reader/ui/qxSortGrid.h) decides without a display: its cells as a table
// model, the sort of the data rows, the kind of sort a header press runs, the texts cut with "...",
// the width a header double click fits a column to, and the remembered column widths as text.
//
// Grid coordinates are (column, row) with row 0 the header row, as in a string grid; the Qt model
// shows data row r (from 1) as model row r - 1 and the header row as the horizontal header.
#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plat {

// One value for every grid of the program: true ascending, false descending; false at start.
bool &SortGridAscending();

class SortGridModel : public QAbstractTableModel {
public:
    explicit SortGridModel(QObject *parent = nullptr);

    int ColCount() const { return colCount_; }
    void SetColCount(int count);
    // Rows including the header row; at least 1.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    void SetRowCount(int count);

    // Cells outside the grid read as "" and without object; writes outside it are ignored.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    // A cell object supplies an image index (an icon of the grid's image list); none by default.
    std::optional<int> Object(int col, int row) const;
    void SetObject(int col, int row, std::optional<int> imageIndex);
    // Fills a whole data row at once.
    void SetRow(int row, const QStringList &texts);
    // Replaces every data row at once (the fast way to load many rows): rowCount rows in all, the
    // header kept, the given rows from row 1 on, the others empty.
    void SetDataRows(const QList<QStringList> &rows, int rowCount);

    // Sorts the data rows by their cell in column col, whole rows moving together. Answers false
    // when the sort was abandoned (a key that looks like a number but does not convert), leaving
    // the rows in their old order.
    bool SortByColumn(int col, bool ascending, bool asText);

    // The kind of sort a header press runs on a column whose first data cell is this text:
    // numbers when it is, trimmed, not empty and only the digits and "-".
    static bool SortsAsNumbers(const QString &firstDataCell);
    // A key takes part in a numeric comparison when, trimmed, it is not empty and only digits,
    // "-", "," and ".".
    static bool IsNumberKey(const QString &key);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct GridCell {
        QString text;
        std::optional<int> object;
    };
    using Row = std::vector<GridCell>;
    GridCell *at(int col, int row);
    const GridCell *at(int col, int row) const;

    int colCount_ = 5;
    std::vector<Row> rows_;
};

// Trims blanks and control characters at both ends (everything up to U+0020).
QString TrimControls(const QString &text);

// How a cell text is drawn into a cell rectangle `cellWidth` pixels wide, starting `indent` pixels
// in: when it is wider than the width less the indent, it is clipped `dotsWidth` pixels short of
// the right edge and "..." fills that strip; otherwise it is clipped to the rectangle. A text exactly
// as wide as the space is drawn whole.
struct CellTextLayout {
    bool ellipsis = false;
    int textRight = 0; // the clip edge of the text, from the rectangle's left edge
    int dotsLeft = 0;  // where "..." starts, when drawn
};
CellTextLayout LayOutCellText(const QString &text, int cellWidth, int indent,
                              const std::function<int(const QString &)> &width);

// The width a header double click gives a column: its widest text plus 10 pixels.
int FitColumnWidth(const QStringList &texts, const std::function<int(const QString &)> &width);

// Remembered column widths: "310,64,64,64".
QString ColumnWidthsText(const QList<int> &widths);
// Applies the entries in order to columns 0, 1, ... (entries beyond colCount are ignored). An entry
// that is not a whole number raises EConvertError; the widths applied before it stay.
void ApplyColumnWidthsText(const QString &text, int colCount, const std::function<void(int col, int width)> &apply);

} // namespace plat
