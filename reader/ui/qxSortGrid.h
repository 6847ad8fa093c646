#pragma once
// TqxSortGrid: a string grid whose header row sorts the rows below it when pressed.
//
// A table view over plat::SortGridModel (reader/SortGridModel.h, where the sorting and the other
// decisions live). Row 0 is the header row and is drawn by the view's header; every other row is
// a data row. Beyond a plain grid it draws the sort arrow and optional header icons from its image
// list, cuts texts too wide for their cell with "...", can paint the row pressed last in the
// highlight colours, fits a column to its texts on a double click in the header, and can keep its
// column widths in the registry under "\software\orlith\qxSortGrid\<object name>", value
// "cellwidths" (restored each time the grid gets the focus, stored when it is destroyed).
//
// The sort direction is one flag for every grid of the program (plat::SortGridAscending()):
// each header press flips it and sorts; the first press of the program sorts ascending.
#include "reader/SortGridModel.h"

#include <QList>
#include <QPixmap>
#include <QTableView>

#include <functional>

class QHeaderView;

// An image list: images of one size; 0 and 1 are the sort arrows (0 descending, 1 ascending),
// images from 2 on are header icons named by a cell object's image index.
struct TImageList {
    int Width = 16;
    int Height = 16;
    QList<QPixmap> Images;
};

class TqxSortGrid : public QTableView {
    Q_OBJECT
public:
    using THeaderClickEvent = std::function<void(QObject *Sender, int ACol)>;
    using THeaderDblClickEvent = std::function<void(QObject *Sender, int ACol)>;

    explicit TqxSortGrid(QWidget *parent = nullptr);
    ~TqxSortGrid() override;

    // The grid's cells.
    plat::SortGridModel &Grid() { return *grid_; }
    int ColCount() const { return grid_->ColCount(); }
    void SetColCount(int count);
    int RowCount() const { return grid_->RowCount(); }
    void SetRowCount(int count) { grid_->SetRowCount(count); }
    QString Cells(int col, int row) const { return grid_->Cell(col, row); }
    void SetCells(int col, int row, const QString &text) { grid_->SetCell(col, row, text); }
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    // Fonts width of a text in the grid's font (what a header double click measures).
    int TextWidth(const QString &text) const;

    // Published properties.
    const TImageList *ImageList = nullptr; // not owned
    THeaderClickEvent OnHeaderClicked;
    THeaderDblClickEvent OnHeaderDblClicked;
    std::function<void(QObject *Sender)> OnDblClick;
    bool ShowSelectedRow = false;
    bool RememberCellWidth = false;

    // Sets the shared direction to `Ascending` and sorts the data rows by column ACol, as text
    // (letter case ignored) or as numbers; an abandoned sort leaves the rows as they were.
    // Answers whether the rows were sorted.
    bool SortByColumn(int ACol, bool Ascending, bool AsText);
    virtual void HeaderClicked(QObject *Sender, int ACol);
    virtual void HeaderDblClicked(QObject *Sender, int ACol);

    // The cell of the last press (row 0: the header) and how it was pressed.
    int PressedCol() const { return pressedCol_; }
    int PressedRow() const { return pressedRow_; }
    Qt::KeyboardModifiers PressedShift() const { return pressedShift_; }

    // The registry key the widths are kept under.
    QString WidthsKey() const;
    void RestoreWidths();
    void StoreWidths();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class SortGridHeader;
    friend class SortGridDelegate;
    // A press at a cell (row 0: the header) with the modifiers held.
    void MouseDown(int col, int row, Qt::KeyboardModifiers shift);
    void DblClick();

    plat::SortGridModel *grid_;
    QHeaderView *header_;
    int pressedCol_ = -1;
    int pressedRow_ = -1;
    Qt::KeyboardModifiers pressedShift_;
};

// The two arrows of a sort grid's image list, drawn in code (images 0 down, 1 up).
TImageList SortArrowImages(int size = 9);
