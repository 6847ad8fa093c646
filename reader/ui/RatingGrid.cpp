/*
 * Keeps rows of a word and a chosen radio option and shows them as a two-column table. The setters
 * count data rows from 1, Qt's indexes from 0, so the model converts between the two at its
 * border. A left press goes from mousePressEvent through OptionAt and ClickRadio to SetRadio,
 * whose dataChanged makes the view repaint the cell through RatingDelegate. Painting and hit
 * testing share OptionWidths and the same starting offset, and must be changed together.
 */
#include "reader/ui/RatingGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

// --- model ---

RatingGridModel::RatingGridModel(const QStringList &headers, const QStringList &options, QObject *parent)
    : QAbstractTableModel(parent), m_headers(headers), m_options(options)
{
}

void RatingGridModel::SetRowCount(int count)
{
    beginResetModel();
    // Rows below the new count keep their values; added ones start with an empty word and no radio
    // buttons. A negative count empties the grid.
    m_rows.resize(std::max(0, count));
    endResetModel();
}

void RatingGridModel::AddRow()
{
    const int at = RowCount();
    // Qt requires the vector to change between the begin and end calls, with the range named as it
    // will be after the insertion.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.emplace_back();
    endInsertRows();
}

void RatingGridModel::RemoveRow(int row)
{
    // Data rows run from 1 to RowCount, so with 3 rows 0 and 4 are ignored; the vector and Qt take
    // row - 1.
    if (row < 1 || row > RowCount())
        return;
    beginRemoveRows(QModelIndex(), row - 1, row - 1);
    m_rows.erase(m_rows.begin() + (row - 1));
    endRemoveRows();
}

void RatingGridModel::SetWord(int row, const QString &word)
{
    if (row < 1 || row > RowCount())
        return;
    m_rows[row - 1].word = word;
    emit dataChanged(index(row - 1, 0), index(row - 1, 0));
}

void RatingGridModel::SetRadio(int row, int radio)
{
    if (row < 1 || row > RowCount())
        return;
    // With 3 options 0 to 2 are stored, while 3 becomes -1 and the row loses its buttons. Negative
    // values are stored as they come.
    m_rows[row - 1].radio = radio < m_options.size() ? radio : -1;
    emit dataChanged(index(row - 1, 1), index(row - 1, 1));
}

void RatingGridModel::SetBold(int row, bool bold)
{
    if (row < 1 || row > RowCount())
        return;
    m_rows[row - 1].bold = bold;
    emit dataChanged(index(row - 1, 0), index(row - 1, 0));
}

int RatingGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table has no child rows, and Qt expects 0 for a valid parent.
    return parent.isValid() ? 0 : RowCount();
}

int RatingGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RatingGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount())
        return {};
    const Row &row = m_rows[index.row()];
    if (index.column() == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.word;
        if (role == Qt::FontRole && row.bold) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
    } else if (role == Qt::UserRole) {
        // The option number travels under UserRole for the delegate; the display role stays empty,
        // so no number appears as text.
        return row.radio;
    }
    return {};
}

bool RatingGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != 0 || !wordsEditable)
        return false;
    m_rows[index.row()].word = value.toString();
    emit dataChanged(index, index);
    // Called after the word is stored, so the callback can read it with At. SetWord does not come
    // through here, so filling the grid from code does not call it.
    if (OnEditChange)
        OnEditChange(index.row() + 1);
    return true;
}

Qt::ItemFlags RatingGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && wordsEditable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RatingGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
        return m_headers[section];
    return {};
}

// --- the radio buttons ---

class RatingDelegate : public QStyledItemDelegate {
public:
    explicit RatingDelegate(TRatingGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != 1) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The radio cell is painted entirely here, so its background has to be cleared first; a
        // row with -1 ends as an empty cell.
        painter->fillRect(option.rect, option.palette.base());
        const int radio = index.data(Qt::UserRole).toInt();
        if (radio < 0)
            return;
        const QStringList options = m_grid->m_model->Options();
        const QList<int> widths = m_grid->OptionWidths();
        QStyle *style = m_grid->style();
        // The same start and steps as in OptionAt: widths of 60 and 70 put the first button at
        // pixels 2 to 61 and the second at 62 to 131.
        int x = option.rect.left() + 2;
        for (int i = 0; i < options.size(); ++i) {
            QStyleOptionButton button;
            button.rect = QRect(x, option.rect.top(), widths[i], option.rect.height());
            button.text = options[i];
            button.state = QStyle::State_Enabled | (i == radio ? QStyle::State_On : QStyle::State_Off);
            button.palette = option.palette;
            button.fontMetrics = option.fontMetrics;
            style->drawControl(QStyle::CE_RadioButton, &button, painter, m_grid);
            x += widths[i];
        }
    }

private:
    TRatingGrid *m_grid;
};

TRatingGrid::TRatingGrid(const QStringList &headers, const QStringList &options, QWidget *parent)
    : QTableView(parent), m_model(new RatingGridModel(headers, options, this))
{
    setModel(m_model);
    setItemDelegate(new RatingDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(true);
    setWordWrap(false);
}

QList<int> TRatingGrid::OptionWidths() const
{
    QList<int> widths;
    // A button's width is the round indicator, its gap to the label, the label text and 6 spare
    // pixels, in the grid's current style and font.
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this) +
                          style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
    for (const QString &option : m_model->Options())
        widths << indicator + fontMetrics().horizontalAdvance(option) + 6;
    return widths;
}

int TRatingGrid::OptionAt(int x) const
{
    int left = 2;
    const QList<int> widths = OptionWidths();
    for (int i = 0; i < widths.size(); ++i) {
        if (x >= left && x < left + widths[i])
            return i;
        left += widths[i];
    }
    // Left of the first button or right of the last one, no option is hit.
    return -1;
}

void TRatingGrid::ClickRadio(int row, int option)
{
    // A row without buttons stays without them, and a press beside the buttons (option -1) keeps
    // the present choice instead of clearing it.
    if (row < 1 || row > m_model->RowCount() || m_model->At(row).radio < 0 || option < 0)
        return;
    m_model->SetRadio(row, option);
}

void TRatingGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Called before the cell is looked at, so a press on the empty area below the rows counts too.
    if (OnClick)
        OnClick();
    if (index.isValid() && event->button() == Qt::RightButton && OnRightClickCell) {
        OnRightClickCell(index.row() + 1, index.column());
        // The right press ends here and does not reach QTableView.
        return;
    }
    if (index.isValid() && index.column() == 1 && event->button() == Qt::LeftButton) {
        const QRect cell = visualRect(index);
        // Both positions are in viewport coordinates; their difference is the x within the cell
        // that OptionAt expects, also when the table is scrolled.
        ClickRadio(index.row() + 1, OptionAt(event->position().toPoint().x() - cell.left()));
    }
    QTableView::mousePressEvent(event);
}
