/*
 * Turns mouse presses into sorting, column fitting and row highlighting over a SortGridModel, and
 * paints header and cells itself. Presses from the header and from the data cells meet in
 * MouseDown, which records the column, row and modifiers; row 0 means the header and also flips
 * the shared direction and sorts through HeaderClicked. DblClick works from that recorded press,
 * so MouseDown must come before it. The header and the delegate read the same pressed state when
 * they paint, which is why a press repaints both viewports. Column widths travel to and from the
 * registry separately, on focus and on destruction.
 */
#include "reader/ui/qxSortGrid.h"

#include "platform/os/Registry.h"
#include "platform/rtl/Exception.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace {

const QString kWidthsValue = QStringLiteral("cellwidths");

// Left margin of a cell's text in pixels. Objects 0 and 1 are the sort arrows and do not count as
// icons, so such cells, like those with no object, get 2. A cell naming an icon leaves room for
// it: 18 with images 16 wide, or 0 when the grid has no image list.
int IndentOf(const TqxSortGrid &grid, const plat::SortGridModel &cells, int col, int row)
{
    const std::optional<int> object = cells.Object(col, row);
    if (!object || *object < 2)
        return 2;
    return grid.ImageList ? grid.ImageList->Width + 2 : 0;
}

// Draws a text as the grid does: indent pixels in, cut with "..." when it is too wide.
void DrawCellText(QPainter &painter, const QRect &rect, int indent, const QString &text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const plat::CellTextLayout layout = plat::LayOutCellText(
        text, rect.width(), indent, [&](const QString &t) { return metrics.horizontalAdvance(t); });
    // Centres the line vertically; in a row lower than the font the text starts at the top edge
    // instead of above it.
    const int top = rect.top() + std::max(0, (rect.height() - metrics.height()) / 2);
    painter.save();
    // The whole text is drawn and the clip cuts it at textRight, so a letter may be cut in the
    // middle. The dots get their own clip over the full cell below.
    painter.setClipRect(QRect(rect.left(), rect.top(), std::max(0, layout.textRight), rect.height()));
    painter.drawText(QPoint(rect.left() + indent, top + metrics.ascent()), text);
    painter.restore();
    if (layout.ellipsis) {
        painter.save();
        painter.setClipRect(rect);
        painter.drawText(QPoint(rect.left() + layout.dotsLeft, top + metrics.ascent()), QStringLiteral("..."));
        painter.restore();
    }
}

} // namespace

// The header row: presses sort, double clicks fit the column, the pressed column shows the arrow.
class SortGridHeader : public QHeaderView {
public:
    explicit SortGridHeader(TqxSortGrid *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        // The header's own click handling stays off, because presses are passed to the grid's
        // MouseDown instead.
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    // A press on a section edge only resizes the column, as in any header.
    bool OnHandle(const QPoint &pos) const
    {
        // Near an edge means within the style's grip margin. With a margin of 4, a column from 100
        // to 164 has its handles at x below 104 and from 160 on. The leftmost column has no
        // neighbour to resize on its left, so a press there counts as a normal one.
        const int col = logicalIndexAt(pos);
        if (col < 0)
            return false;
        const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        const int left = sectionViewportPosition(col);
        const int right = left + sectionSize(col);
        return pos.x() >= right - margin || (visualIndex(col) > 0 && pos.x() < left + margin);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The base class goes first, since it starts the column resizing when the press is on an
        // edge.
        QHeaderView::mousePressEvent(event);
        const QPoint pos = event->position().toPoint();
        if (!OnHandle(pos))
            grid_->MouseDown(logicalIndexAt(pos), 0, event->modifiers());
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QPoint pos = event->position().toPoint();
        if (OnHandle(pos)) {
            QHeaderView::mouseDoubleClickEvent(event);
            return;
        }
        // The second press of a double click sorts too, then the column is fitted.
        grid_->MouseDown(logicalIndexAt(pos), 0, event->modifiers());
        grid_->DblClick();
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        option.state |= QStyle::State_Enabled;
        // Draws only the section's background and frame; the text, the icon and the arrow are
        // painted over it afterwards.
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

        const plat::SortGridModel &cells = grid_->Grid();
        const TImageList *images = grid_->ImageList;
        const int indent = IndentOf(*grid_, cells, logicalIndex, 0);
        QRect textRect = rect;
        const bool pressed = logicalIndex == grid_->PressedCol();
        // Keeps the right end free for the arrow, so a long title is cut before it. With images 9
        // wide, 11 pixels are taken off and a section of 100 leaves 89 for the text; the arrow is
        // then drawn just after the shortened rectangle.
        if (pressed)
            textRect.setRight(textRect.right() - ((images ? images->Width : 0) + 2));
        painter->save();
        painter->setPen(palette().color(QPalette::ButtonText));
        DrawCellText(*painter, textRect, indent, cells.Cell(logicalIndex, 0));
        painter->restore();
        if (!images)
            return;
        const std::optional<int> object = cells.Object(logicalIndex, 0);
        const int top = rect.top() + std::max(0, (rect.height() - images->Height) / 2);
        // An index past the end of the list draws no icon, although the indent for it remains.
        if (object && *object >= 2 && *object < images->Images.size())
            painter->drawPixmap(textRect.left(), top, images->Images[*object]);
        const int arrow = plat::SortGridAscending() ? 1 : 0;
        if (pressed && arrow < images->Images.size())
            painter->drawPixmap(textRect.right() + 1, top, images->Images[arrow]);
    }

private:
    TqxSortGrid *grid_;
};

// The data cells: indent, "..." and the highlighted pressed row.
class SortGridDelegate : public QStyledItemDelegate {
public:
    explicit SortGridDelegate(TqxSortGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column();
        // The view counts data rows from 0, while the grid's row 0 is the header, so view row 0 is
        // grid row 1.
        const int row = index.row() + 1;
        const plat::SortGridModel &cells = grid_->Grid();
        QColor brush = option.palette.color(QPalette::Base);
        QColor text = option.palette.color(QPalette::Text);
        if (grid_->ShowSelectedRow && row == grid_->PressedRow() && row > 0) {
            brush = option.palette.color(QPalette::Highlight);
            text = option.palette.color(QPalette::HighlightedText);
        }
        painter->save();
        // The base delegate is not called, so this fill is the cell's whole background and no
        // selection or focus marks of the style appear.
        painter->fillRect(option.rect, brush);
        painter->setPen(text);
        painter->setFont(option.font);
        DrawCellText(*painter, option.rect, IndentOf(*grid_, cells, col, row), cells.Cell(col, row));
        painter->restore();
    }

private:
    TqxSortGrid *grid_;
};

TqxSortGrid::TqxSortGrid(QWidget *parent) : QTableView(parent), grid_(new plat::SortGridModel(this))
{
    header_ = new SortGridHeader(this);
    setHorizontalHeader(header_);
    setModel(grid_);
    setItemDelegate(new SortGridDelegate(this));
    // Qt's selection is off because the highlighted row comes from pressedRow_ in the delegate;
    // with both, two notions of the current row would exist.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setDefaultSectionSize(64);
    header_->setMinimumSectionSize(4);
    header_->setStretchLastSection(false);
    setFocusPolicy(Qt::StrongFocus);
}

TqxSortGrid::~TqxSortGrid()
{
    // The header and the model are children of the grid and are destroyed only after this body, so
    // the widths can still be read here.
    if (RememberCellWidth)
        StoreWidths();
}

void TqxSortGrid::SetColCount(int count)
{
    grid_->SetColCount(count);
}

int TqxSortGrid::ColWidths(int col) const
{
    return header_->sectionSize(col);
}

void TqxSortGrid::SetColWidths(int col, int width)
{
    header_->resizeSection(col, width);
}

int TqxSortGrid::TextWidth(const QString &text) const
{
    return fontMetrics().horizontalAdvance(text);
}

bool TqxSortGrid::SortByColumn(int ACol, bool Ascending, bool AsText)
{
    const bool sorted = grid_->SortByColumn(ACol, Ascending, AsText);
    viewport()->update();
    header_->viewport()->update();
    return sorted;
}

void TqxSortGrid::HeaderClicked(QObject *, int ACol)
{
    try {
        // The first data row alone decides for the whole column whether it is sorted as numbers or
        // as text.
        const bool asText = !plat::SortGridModel::SortsAsNumbers(Cells(ACol, 1));
        // After an abandoned sort OnHeaderClicked is not called, so a handler can rely on the rows
        // being sorted.
        if (!SortByColumn(ACol, plat::SortGridAscending(), asText))
            return;
        if (OnHeaderClicked)
            OnHeaderClicked(nullptr, ACol);
    } catch (...) {
        // A header press never reports: a failed sort or handler leaves the grid as it is.
    }
}

void TqxSortGrid::HeaderDblClicked(QObject *, int ACol)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    QStringList texts;
    // With Ctrl held the title in row 0 is left out, and the column is fitted to its data alone.
    // The modifiers are those of the second press of the double click, which MouseDown has just
    // recorded.
    const int first = pressedShift_.testFlag(Qt::ControlModifier) ? 1 : 0;
    for (int row = first; row < RowCount(); ++row)
        texts << Cells(ACol, row);
    SetColWidths(ACol, plat::FitColumnWidth(texts, [this](const QString &t) { return TextWidth(t); }));
    if (OnHeaderDblClicked)
        OnHeaderDblClicked(nullptr, ACol);
}

void TqxSortGrid::MouseDown(int col, int row, Qt::KeyboardModifiers shift)
{
    // The press is stored before anything else, so handlers called by the sort already see the new
    // column and row.
    pressedCol_ = col;
    pressedRow_ = row;
    pressedShift_ = shift;
    if (row == 0) {
        // Must be flipped before HeaderClicked, which reads the flag as the direction to sort in.
        // Both presses of a double click come through here, so it sorts twice and the direction
        // ends as it was before.
        plat::SortGridAscending() = !plat::SortGridAscending();
        HeaderClicked(nullptr, col);
    }
    viewport()->update();
    header_->viewport()->update();
}

void TqxSortGrid::DblClick()
{
    // Called for a double click anywhere, the header and the empty area included; only the header
    // goes on to fit a column.
    if (OnDblClick)
        OnDblClick(this);
    if (pressedRow_ == 0)
        HeaderDblClicked(nullptr, pressedCol_);
}

void TqxSortGrid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        MouseDown(index.column(), index.row() + 1, event->modifiers());
    else
        MouseDown(-1, -1, event->modifiers());
}

void TqxSortGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    MouseDown(index.isValid() ? index.column() : -1, index.isValid() ? index.row() + 1 : -1, event->modifiers());
    DblClick();
}

void TqxSortGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (RememberCellWidth)
        RestoreWidths();
}

QString TqxSortGrid::WidthsKey() const
{
    // The object name is the only part that tells grids apart, so it must be set before the widths
    // are restored or stored, and grids of the same name share one entry.
    return QStringLiteral("\\software\\orlith\\qxSortGrid\\") + objectName();
}

void TqxSortGrid::RestoreWidths()
{
    try {
        TRegistry registry;
        if (!registry.OpenKey(WidthsKey(), true) || !registry.ValueExists(kWidthsValue))
            return;
        plat::ApplyColumnWidthsText(registry.ReadString(kWidthsValue), ColCount(),
                                    [this](int col, int width) { SetColWidths(col, width); });
    } catch (const Exception &) {
        // A stored entry that is not a number ends the restoring; the widths set before it stay.
    }
}

void TqxSortGrid::StoreWidths()
{
    // The destructor calls this, and an exception leaving a destructor ends the program, so a
    // failed write is dropped and the widths are simply not kept.
    try {
        TRegistry registry;
        if (!registry.OpenKey(WidthsKey(), true))
            return;
        QList<int> widths;
        for (int col = 0; col < ColCount(); ++col)
            widths << ColWidths(col);
        registry.WriteString(kWidthsValue, plat::ColumnWidthsText(widths));
    } catch (const Exception &) {
    }
}

TImageList SortArrowImages(int size)
{
    // A grid holds only a pointer to its image list, so the caller must keep the returned list
    // alive for as long as a grid draws from it.
    TImageList list;
    list.Width = size;
    list.Height = size;
    // The order fixes the indexes: the down arrow is added first as image 0, for descending, and
    // the up arrow as image 1, the same numbers the header picks when it paints.
    for (int up = 0; up < 2; ++up) {
        QPixmap picture(size, size);
        // A new pixmap starts with undefined contents; the transparent fill lets the header show
        // around the arrow.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x50, 0x50, 0x50));
        QPainterPath path;
        // The arrow takes the middle half of the height: at size 9 it runs from 2.25 to 6.75, is 7
        // wide from x 1 to 8, and has its tip at 4.5.
        const double top = size * 0.25, bottom = size * 0.75;
        if (up) {
            path.moveTo(size / 2.0, top);
            path.lineTo(size - 1.0, bottom);
            path.lineTo(1.0, bottom);
        } else {
            path.moveTo(1.0, top);
            path.lineTo(size - 1.0, top);
            path.lineTo(size / 2.0, bottom);
        }
        path.closeSubpath();
        painter.drawPath(path);
        list.Images << picture;
    }
    return list;
}
