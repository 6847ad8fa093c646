/*
 * Shows the article list as a tree in which date rows, articles and description rows look like one
 * flat list. Each model row carries its own mark and hidden state; methods change the row first,
 * then the store where one is set, and finally refresh the view. Clicks report an article at once,
 * while keyboard movement goes through a short timer so that passing rows are not loaded. Column
 * order, width and visibility are kept in the registry. After the model has been filled,
 * ListFilled must run to apply hiding and expansion.
 */
#include "reader/ui/formRssItems.h"

#include "core/model/BlogItem.h"
#include "core/model/qxSourceCollection.h"
#include "core/store/clsSQLite.h"
#include "platform/os/Registry.h"
#include "core/model/IntegerList.h"
#include "core/model/qxRSSItem.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace article_list;

namespace {

// Each column has its own subkey named after its title, so changing a title makes the column lose
// its saved layout.
const QString kColumnsKey = QStringLiteral("\\Software\\orlith\\quillbox\\columns\\");

} // namespace

TfrmItems::TfrmItems(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmItems1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new TArticleListModel(this);
    vrtlBlogItems = new QTreeView(this);
    vrtlBlogItems->setObjectName(QStringLiteral("vrtlBlogItems"));
    vrtlBlogItems->setModel(m_model);
    vrtlBlogItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    vrtlBlogItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No indentation or branch marks, so that the levels of the tree read as one list.
    vrtlBlogItems->setIndentation(0);
    vrtlBlogItems->setRootIsDecorated(false);
    // Wrapped text gives rows different heights, so the view must measure each row and not reuse
    // the height of the first.
    vrtlBlogItems->setUniformRowHeights(false);
    vrtlBlogItems->setAllColumnsShowFocus(true);
    vrtlBlogItems->setExpandsOnDoubleClick(false);
    vrtlBlogItems->setDragEnabled(true);
    vrtlBlogItems->setAcceptDrops(false);
    vrtlBlogItems->setMinimumHeight(50);
    vrtlBlogItems->setIconSize(QSize(16, 16));
    vrtlBlogItems->setWordWrap(true);
    QPalette palette = vrtlBlogItems->palette();
    palette.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    vrtlBlogItems->setPalette(palette);
    layout->addWidget(vrtlBlogItems);

    QHeaderView *header = vrtlBlogItems->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int column = 0; column < acColumnCount; ++column) {
        header->resizeSection(column, InitialWidth(column));
        // A fixed section cannot be dragged wider by the user, but resizeSection still works on
        // it, so saved widths can be applied.
        if (FixedWidth(column))
            header->setSectionResizeMode(column, QHeaderView::Fixed);
    }
    connect(header, &QHeaderView::sectionClicked, this, &TfrmItems::HeaderClick);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint &pos) {
        // Gives -1 when the click is beyond the last column. HideColumn ignores that value.
        m_menuColumn = header->logicalIndexAt(pos);
        popupColumns(header->mapToGlobal(pos));
    });

    pmnColumns = new QMenu(this);
    pmnColumns->setObjectName(QStringLiteral("pmnColumns"));

    loaditem = new QTimer(this);
    loaditem->setObjectName(QStringLiteral("loaditem"));
    loaditem->setInterval(350);
    // Fires once, 350 ms after the last start, so each further key press puts the loading off.
    loaditem->setSingleShot(true);
    connect(loaditem, &QTimer::timeout, this, [this] {
        TArticleRow *row = m_pending;
        // Cleared before the callback runs, so that code called from it does not find an article
        // still waiting.
        m_pending = nullptr;
        if (row && ShowArticle)
            ShowArticle(row->item);
    });

    // Both objects need the filter: mouse presses arrive at the viewport, key events at the view
    // itself.
    vrtlBlogItems->viewport()->installEventFilter(this);
    vrtlBlogItems->installEventFilter(this);
    connect(vrtlBlogItems, &QAbstractItemView::clicked, this, &TfrmItems::rowClicked);
}

TfrmItems::~TfrmItems() = default;

// Lets a description row stand for the article above it. Null and date rows come back unchanged,
// so callers still have to check the result.
TArticleRow *TfrmItems::articleOf(TArticleRow *row) const
{
    if (row && row->item.rowKind == rkDescription)
        return row->parent;
    return row;
}

// Both pointers refer to rows of the model, so they are dropped before the rows go. A timer still
// running then finds nothing pending and does nothing.
void TfrmItems::ClearItems()
{
    CurrentNode = nullptr;
    m_pending = nullptr;
    m_model->Clear();
}

void TfrmItems::SetGridBackground(const QColor &colour)
{
    m_model->GridBackground = colour;
}

void TfrmItems::SetCurrentNode(TArticleRow *row)
{
    CurrentNode = row;
}

// Exclusive replaces the selection; otherwise the row is added to it. Either way it becomes the
// current row and is scrolled into view. Null is ignored.
void TfrmItems::SelectRow(TArticleRow *row, bool exclusive)
{
    if (!row)
        return;
    const QModelIndex index = m_model->IndexOf(row);
    auto flags = QItemSelectionModel::Rows | (exclusive ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
    vrtlBlogItems->selectionModel()->setCurrentIndex(index, flags);
    vrtlBlogItems->scrollTo(index);
}

// The selection model gives no promise about tree order, so the rows are collected first and then
// picked out again in a walk over the whole model. Choosing the fifth row and then the second
// gives the second first.
TNodeList TfrmItems::SelectedRows() const
{
    TNodeList rows;
    for (const QModelIndex &index : vrtlBlogItems->selectionModel()->selectedRows())
        if (TArticleRow *row = m_model->RowOf(index))
            rows.push_back(row);
    // In tree order, as the selection was made.
    std::vector<TArticleRow *> ordered;
    m_model->Walk([&](TArticleRow *row) {
        if (std::find(rows.begin(), rows.end(), row) != rows.end())
            ordered.push_back(row);
    });
    return ordered;
}

TArticleRow *TfrmItems::FocusedRow() const
{
    return m_model->RowOf(vrtlBlogItems->currentIndex());
}

// Date and description rows are skipped. Mark 0 means read: it leaves the reading level alone and
// calls OnSourceMarkChanged with true. A nonzero mark raises the level to 4 and passes false. The
// hidden state is not touched, so a row does not disappear at the moment it is marked.
void TfrmItems::SetNodesMark(const TNodeList &rows, uint8_t mark)
{
    for (TArticleRow *row : rows) {
        if (!row || row->item.rowKind != rkArticle)
            continue;
        row->item.markItem = mark;
        row->item.readingLevel = mark != 0 ? 4 : row->item.readingLevel;
        if (Store)
            Store->SetMark(row->item.id, mark);
        if (OnSourceMarkChanged)
            OnSourceMarkChanged(row->item.sourceID, mark == 0);
        m_model->RowChanged(row);
    }
}

// Follows the same path as SetNodesMark, row first and then store, but leaves mark and reading
// level alone and tells no listener.
void TfrmItems::SetNodesFlag(const TNodeList &rows, int32_t flag)
{
    for (TArticleRow *row : rows) {
        if (!row || row->item.rowKind != rkArticle)
            continue;
        row->item.flagID = flag;
        if (Store)
            Store->SetFlag(row->item.id, flag);
        m_model->RowChanged(row);
    }
}

// row->hidden is the wanted state and the view holds its own copy, so this must run after any
// change to it. Rows that already agree are skipped to save the view needless layout work. A
// description needs no call of its own, as it disappears with its parent.
void TfrmItems::applyHidden()
{
    for (TArticleRow *row : m_model->ArticleRows()) {
        const QModelIndex index = m_model->IndexOf(row);
        if (vrtlBlogItems->isRowHidden(index.row(), index.parent()) != row->hidden)
            vrtlBlogItems->setRowHidden(index.row(), index.parent(), row->hidden);
    }
}

// Changes only rows with mark 0. Articles hidden through MarkSourceItems carry mark 2 and so stay
// hidden when read articles are shown again.
void TfrmItems::SetShowRead(bool show)
{
    ShowRead = show;
    for (TArticleRow *row : m_model->ArticleRows())
        if (row->item.markItem == 0)
            row->hidden = !show;
    applyHidden();
}

// The counterpart for mark 1; the other marks keep their state.
void TfrmItems::SetShowUnread(bool show)
{
    ShowUnread = show;
    for (TArticleRow *row : m_model->ArticleRows())
        if (row->item.markItem == 1)
            row->hidden = !show;
    applyHidden();
}

// Adds to the time already on the row and stops at the first matching id. An id that is not in the
// list changes nothing, and the store is not written here.
void TfrmItems::AddItemReadTime(int32_t articleId, int seconds)
{
    for (TArticleRow *row : m_model->ArticleRows())
        if (row->item.id == articleId) {
            row->item.readtime += seconds;
            m_model->RowChanged(row);
            return;
        }
}

// Replaces the level, where AddItemReadTime adds to its value. Again only the row in the list is
// changed.
void TfrmItems::SetItemInterest(int32_t articleId, uint8_t level)
{
    for (TArticleRow *row : m_model->ArticleRows())
        if (row->item.id == articleId) {
            row->item.readingLevel = level;
            m_model->RowChanged(row);
            return;
        }
}

// The ids arrive as text, so each source number is turned into plain decimal digits to compare: 17
// matches "17" but not "017". The article objects in the store are updated directly, without
// SetMark or OnSourceMarkChanged.
void TfrmItems::MarkSourcesRead(const QStringList &sourceIds)
{
    for (TArticleRow *row : m_model->ArticleRows()) {
        if (!sourceIds.contains(QString::number(row->item.sourceID)))
            continue;
        row->item.markItem = 0;
        if (Store && Store->items)
            if (TqxRSSItem *article = Store->items->FindById(row->item.id))
                article->markItem = 0;
    }
    // One refresh for the whole list, as many rows may have changed.
    m_model->AllChanged();
}

// Hiding sets mark 2, which ListFilled hides again after a refill. Undoing sets mark 3, not the
// earlier mark, so the rows show again but SetShowRead and SetShowUnread no longer affect them.
void TfrmItems::MarkSourceItems(int32_t sourceId, bool hide)
{
    const uint8_t mark = hide ? 2 : 3;
    for (TArticleRow *row : m_model->ArticleRows()) {
        if (row->item.sourceID != sourceId)
            continue;
        row->item.markItem = mark;
        row->hidden = hide;
        if (Store && Store->items)
            if (TqxRSSItem *article = Store->items->FindById(row->item.id))
                article->markItem = mark;
    }
    applyHidden();
    m_model->AllChanged();
}

// Hides the articles of each source in the category. Every source costs a full pass over the list,
// and nothing happens without a store or an id list.
void TfrmItems::HideCategoryItems(int32_t categoryId)
{
    if (!Store)
        return;
    const std::unique_ptr<TIntegerList> ids = Store->sources.GetBlogSourceIds(categoryId);
    if (!ids)
        return;
    for (int i = 0; i < ids->Count(); ++i)
        MarkSourceItems(ids->Get(i), true);
}

void TfrmItems::ApplyShowDescription()
{
    if (ShowDescription) {
        vrtlBlogItems->expandAll();
        return;
    }
    // Collapsing everything hides the descriptions but also the articles under date rows, so the
    // date rows are opened again. When the top rows are articles themselves, they simply stay
    // collapsed.
    vrtlBlogItems->collapseAll();
    for (int i = 0; i < m_model->TopCount(); ++i)
        if (m_model->Top(i)->item.rowKind == rkDate)
            vrtlBlogItems->expand(m_model->IndexOf(m_model->Top(i)));
}

// Run after each fill of the model. The old current row may no longer exist, so it is dropped. The
// hidden state is worked out afresh from the mark before applyHidden passes it to the view.
void TfrmItems::ListFilled()
{
    CurrentNode = nullptr;
    for (TArticleRow *row : m_model->ArticleRows())
        row->hidden = row->item.markItem == 2;
    applyHidden();
    ApplyShowDescription();
}

void TfrmItems::SortAgain()
{
    m_model->sort(SortColumn, SortDirection);
}

// The direction flips on every click, even when another column is chosen: after an ascending sort,
// clicking a different header sorts that column descending. The list then scrolls to the first
// selected row, or to the top without a selection; an empty list gives an invalid index and does
// not scroll.
void TfrmItems::HeaderClick(int column)
{
    SortColumn = column;
    SortDirection = SortDirection == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    vrtlBlogItems->header()->setSortIndicatorShown(true);
    vrtlBlogItems->header()->setSortIndicator(column, SortDirection);
    SortAgain();
    const QModelIndexList selected = vrtlBlogItems->selectionModel()->selectedRows();
    const QModelIndex target = !selected.isEmpty() ? selected.first() : m_model->index(0, 0);
    if (target.isValid())
        vrtlBlogItems->scrollTo(target, QAbstractItemView::PositionAtCenter);
}

// The column is made visible first because a hidden section reports size 0. A width below 10 would
// be hard to see or grab, so it goes back to the initial one.
void TfrmItems::ShowColumn(int column)
{
    vrtlBlogItems->header()->setSectionHidden(column, false);
    if (vrtlBlogItems->header()->sectionSize(column) < 10)
        vrtlBlogItems->header()->resizeSection(column, InitialWidth(column));
}

void TfrmItems::HideColumn(int column)
{
    if (column >= 0 && column < acColumnCount)
        vrtlBlogItems->header()->setSectionHidden(column, true);
}

// Rebuilt on each call, as the entries for hidden columns depend on the current layout. A null
// point, which for QPoint means 0,0, fills the menu without showing it.
void TfrmItems::popupColumns(const QPoint &globalPos)
{
    QHeaderView *header = vrtlBlogItems->header();
    pmnColumns->clear();
    QAction *hide = pmnColumns->addAction(QStringLiteral("Hide"));
    hide->setObjectName(QStringLiteral("Hide1"));
    // Copied so that the action keeps the column it was opened for, even if m_menuColumn changes
    // later.
    const int clicked = m_menuColumn;
    connect(hide, &QAction::triggered, this, [this, clicked] { HideColumn(clicked); });
    QAction *showAll = pmnColumns->addAction(QStringLiteral("Show all"));
    showAll->setObjectName(QStringLiteral("Showall1"));
    connect(showAll, &QAction::triggered, this, [this, header] {
        // From the first visible column onward, in display order.
        bool started = false;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            // Hidden columns to the left of the first visible one stay hidden: with hidden,
            // visible, hidden the result is hidden, visible, visible. They can still be shown
            // through their own entries below.
            if (!started && header->isSectionHidden(logical))
                continue;
            started = true;
            ShowColumn(logical);
        }
    });
    pmnColumns->addSeparator();
    for (int column = 0; column < acColumnCount; ++column) {
        if (!header->isSectionHidden(column))
            continue;
        QAction *item = pmnColumns->addAction(ColumnTitle(column));
        item->setData(column);
        connect(item, &QAction::triggered, this, [this, column] { ShowColumn(column); });
    }
    if (!globalPos.isNull())
        pmnColumns->popup(globalPos);
}

// Writes one key per column. A registry exception is swallowed, so a failed save does not stop the
// program from closing.
void TfrmItems::SaveColumnSettings()
{
    QHeaderView *header = vrtlBlogItems->header();
    try {
        TRegistry registry;
        // One write of the file for the whole layout: this runs while the program closes.
        registry.BeginBatch();
        for (int column = 0; column < acColumnCount; ++column) {
            if (!registry.OpenKey(kColumnsKey + ColumnTitle(column), true))
                continue;
            registry.WriteInteger(QStringLiteral("index"), column);
            registry.WriteInteger(QStringLiteral("position"), header->visualIndex(column));
            registry.WriteBool(QStringLiteral("visible"), !header->isSectionHidden(column));
            // A hidden column reports size 0, and that is what gets stored. ShowColumn makes up
            // for it by restoring the initial width.
            registry.WriteInteger(QStringLiteral("width"), header->sectionSize(column));
            registry.CloseKey();
        }
        registry.EndBatch();
    } catch (const std::exception &) {
    }
}

void TfrmItems::LoadColumnSettings()
{
    QHeaderView *header = vrtlBlogItems->header();
    std::vector<std::pair<int, int>> positions; // column, position
    try {
        TRegistry registry;
        for (int column = 0; column < acColumnCount; ++column) {
            if (!registry.OpenKey(kColumnsKey + ColumnTitle(column), true))
                continue;
            // A column without a stored value counts as visible, so a first run shows every column
            // whose key can be opened.
            const bool visible = registry.ValueExists(QStringLiteral("visible"))
                                     ? registry.ReadBool(QStringLiteral("visible"))
                                     : true;
            if (registry.ValueExists(QStringLiteral("position"))) {
                const int position = registry.ReadInteger(QStringLiteral("position"));
                // Positions outside 0 to acColumnCount - 1 are ignored, since the header has no
                // such place to move a section to.
                if (position >= 0 && position < acColumnCount) {
                    header->moveSection(header->visualIndex(column), position);
                    positions.emplace_back(column, position);
                }
            }
            // Without a stored width a column keeps its initial one (the headline its 200).
            const int width = registry.ValueExists(QStringLiteral("width"))
                                  ? registry.ReadInteger(QStringLiteral("width"))
                                  : InitialWidth(column);
            header->resizeSection(column, width);
            header->setSectionHidden(column, !visible);
            registry.CloseKey();
        }
    } catch (const std::exception &) {
    }
    // Once more in column order, so that a later move does not disturb an earlier column.
    for (const auto &[column, position] : positions)
        header->moveSection(header->visualIndex(column), position);
}

// A click on a description counts as a click on its article, and date rows are ignored. The
// podcast column starts playback and then goes on to show the article, while the interest column
// only reports the click and returns.
void TfrmItems::rowClicked(const QModelIndex &index)
{
    TArticleRow *row = articleOf(m_model->RowOf(index));
    if (!row || row->item.rowKind != rkArticle)
        return;
    CurrentNode = row;
    m_clickedColumn = index.column();
    if (m_clickedColumn == acPodcast && !row->item.media.trimmed().isEmpty() && OnPlayMedia) {
        TqxMediaType media;
        media.media = row->item.media;
        media.title = row->item.title;
        media.id = row->item.id;
        OnPlayMedia(media, true);
    }
    if (m_clickedColumn == acInterest) {
        if (OnInterestClick) {
            // The cell rectangle is in viewport coordinates, so the corner must be mapped through
            // the viewport and not through the tree view.
            const QRect cell = vrtlBlogItems->visualRect(index);
            OnInterestClick(row->item, vrtlBlogItems->viewport()->mapToGlobal(cell.bottomRight()));
        }
        return;
    }
    if (ShowArticle)
        ShowArticle(row->item);
    // Shift and Ctrl clicks extend the selection, so they show the article but do not count as a
    // plain article click.
    if (OnArticleClick && !(QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        OnArticleClick(row->item);
    m_model->RowChanged(row);
}

bool TfrmItems::eventFilter(QObject *watched, QEvent *event)
{
    // Key release is used because the view has already moved the current row on the press, so
    // currentIndex() gives the new row. Returning false lets the view handle the event as usual.
    if (watched == vrtlBlogItems && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            return false;
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down && key->key() != Qt::Key_Space)
            return false;
        loaditem->stop();
        TArticleRow *row = m_model->RowOf(vrtlBlogItems->currentIndex());
        if (!row)
            return false;
        // CurrentNode may be a description row here, while m_pending is its article. With three
        // Down presses 200 ms apart, each release restarts the 350 ms wait and only the third row
        // is shown.
        CurrentNode = row;
        // A run of key presses shows only the article reached last.
        m_pending = articleOf(row);
        if (m_pending && m_pending->item.rowKind == rkArticle)
            loaditem->start();
        else
            m_pending = nullptr;
    }
    // Runs for every mouse button and before the clicked signal, so CurrentNode is already set
    // when a right click opens a menu. For a left click on a description, rowClicked later
    // replaces it with the article.
    if (watched == vrtlBlogItems->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        CurrentNode = m_model->RowOf(vrtlBlogItems->indexAt(mouse->position().toPoint()));
    }
    return QWidget::eventFilter(watched, event);
}
