/*
 * Lists the snippets held by a TGrabInfo and turns drops, pastes and menu commands into changes on
 * it. A view row number is also the index in FGrabs.Rows(): filters hide rows in the view rather
 * than take them out, so selection code can index the store directly. Code that adds, removes or
 * edits rows must call FModel->Reset() and then applyVisibility(), in that order, because a reset
 * forgets which rows were hidden. Dialogs, browser and post editor are reached through function
 * members, each tested before its call.
 */
#include "mainwindow/ui/frameGrabInfo.h"

#include "core/Stringutils.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// The snippet rows over the frame's list; one line or up to three per row.
class TGrabListModel : public QAbstractListModel {
public:
    explicit TGrabListModel(TGrabInfo &grabs, QObject *parent) : QAbstractListModel(parent), FGrabs(grabs) {}
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(FGrabs.Rows().size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount({}))
            return {};
        const TGrabData &snippet = FGrabs.Rows()[size_t(index.row())]->data;
        // Line breaks and runs of blanks become single spaces, so the wrapping depends on the
        // row's width alone.
        if (role == Qt::DisplayRole)
            return snippet.text.simplified();
        if (role == Qt::ToolTipRole)
            return snippet.note.isEmpty() ? snippet.title : snippet.note;
        return {};
    }
    // Stands in for row-by-row signals after the store has changed. It also clears the view's
    // selection and current row, so callers read these beforehand.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    bool MultiLines = true;

private:
    TGrabInfo &FGrabs;
};

namespace {

class TGrabRowDelegate : public QStyledItemDelegate {
public:
    TGrabRowDelegate(TGrabListModel *model, QObject *parent) : QStyledItemDelegate(parent), FModel(model) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QFontMetrics metrics(option.font);
        // The rectangle can come without a width; 200 then stands in, and 40 is the floor that
        // keeps the wrapping width positive: 40 - 8 = 32.
        const int width = std::max(40, option.rect.width() > 0 ? option.rect.width() : 200);
        const QString text = index.data().toString();
        const int textHeight =
            metrics.boundingRect(QRect(0, 0, width - 8, 10000), Qt::TextWordWrap, text).height();
        return {width, TGrabInfo::RowHeight(textHeight, FModel->MultiLines, metrics.height() + 4)};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem wrapped(option);
        wrapped.features |= QStyleOptionViewItem::WrapText;
        wrapped.textElideMode = Qt::ElideRight;
        QStyledItemDelegate::paint(painter, wrapped, index);
    }

private:
    TGrabListModel *FModel;
};

} // namespace

TfrmGrabInfo::TfrmGrabInfo(const QString &fileName, QWidget *parent) : QWidget(parent), FGrabs(fileName)
{
    setObjectName(QStringLiteral("frmGrabInfo"));
    FModel = new TGrabListModel(FGrabs, this);
    info = new QListView(this);
    info->setObjectName(QStringLiteral("info"));
    info->setModel(FModel);
    info->setItemDelegate(new TGrabRowDelegate(FModel, info));
    info->setSelectionMode(QAbstractItemView::ExtendedSelection);
    info->setWordWrap(true);
    // Row heights differ with the text; uniform sizes would let the view apply one row's height to
    // the others.
    info->setUniformItemSizes(false);
    info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    info->setAlternatingRowColors(true);
    info->setAcceptDrops(true);
    info->viewport()->setAcceptDrops(true);
    info->setDropIndicatorShown(false);
    // A scroll area receives drag and drop on its viewport, so the filter sits there and not on
    // the list.
    info->viewport()->installEventFilter(this);
    info->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(info);

    pmneGrab = new QMenu(this);
    Delete1 = pmneGrab->addAction(QStringLiteral("Delete"), this, &TfrmGrabInfo::Delete1Click);
    Properties1 = pmneGrab->addAction(QStringLiteral("Properties..."), this, &TfrmGrabInfo::Properties1Click);
    Showmultilines1 = pmneGrab->addAction(QStringLiteral("Show multi lines"), this, &TfrmGrabInfo::Showmultilines1Click);
    Showmultilines1->setCheckable(true);
    Showmultilines1->setChecked(true);
    Write = pmneGrab->addAction(QStringLiteral("New blog item..."), this, &TfrmGrabInfo::WriteClick);
    Quickpublish1 = pmneGrab->addAction(QStringLiteral("Quick publish"), this, &TfrmGrabInfo::Quickpublish1Click);
    pmneGrab->addSeparator();
    Paste1 = pmneGrab->addAction(QStringLiteral("Paste"), this, &TfrmGrabInfo::Paste1Click);
    Copy1 = pmneGrab->addAction(QStringLiteral("Copy"), this, &TfrmGrabInfo::Copy1Click);
    connect(info, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Enabled states are refreshed just before the menu opens; the position is in viewport
        // coordinates.
        pmneGrabPopup();
        pmneGrab->popup(info->viewport()->mapToGlobal(at));
    });
    connect(info, &QListView::clicked, this, &TfrmGrabInfo::infoClick);
    connect(info, &QListView::doubleClicked, this, &TfrmGrabInfo::infoDblClick);
}

TfrmGrabInfo::~TfrmGrabInfo() = default;

void TfrmGrabInfo::LoadSnippets()
{
    try {
        FGrabs.LoadSnippets();
    } catch (const std::exception &error) {
        // The snippets read before the broken one stay listed.
        plat::ShowError(QStringLiteral("The snippets file could not be read completely: %1")
                            .arg(QString::fromUtf8(error.what())));
    }
    FModel->Reset();
    applyVisibility();
}

void TfrmGrabInfo::applyVisibility()
{
    const auto &rows = FGrabs.Rows();
    for (int i = 0; i < int(rows.size()); ++i)
        info->setRowHidden(i, !rows[size_t(i)]->visible);
}

void TfrmGrabInfo::TakeSnippet(const QString &html, const QString &text)
{
    QString title;
    int32_t feedId = -1;
    if (CurrentArticle)
        std::tie(title, feedId) = CurrentArticle();
    TGrabData snippet = FGrabs.NewSnippet(html, text, title, feedId, DatabasePath ? DatabasePath() : QString(),
                                          plat::Now());
    // Without a dialog connected the snippet takes the same path as a cancelled one. The dialog
    // works on the snippet by reference, so a note or category it wrote before the cancel is
    // cleared, and LastCategory stays.
    if (AskNote && AskNote(snippet, FGrabs.Categories(), LastCategory)) {
        LastCategory = snippet.category;
        FGrabs.AddCategory(snippet.category);
    } else {
        // Kept without a note when the dialog was cancelled.
        snippet.note.clear();
        snippet.category.clear();
    }
    try {
        FGrabs.AddSnippetRecord(snippet, true);
    } catch (const std::exception &error) {
        plat::ShowError(QStringLiteral("The snippet could not be saved: %1").arg(QString::fromUtf8(error.what())));
    }
    FModel->Reset();
    applyVisibility();
}

bool TfrmGrabInfo::CanTakeDrop(const QMimeData *data) const { return data && data->hasHtml(); }

void TfrmGrabInfo::TakeDrop(const QMimeData *data)
{
    if (!CanTakeDrop(data))
        return;
    const QString html = TGrabInfo::FragmentOfHtmlFormat(data->html());
    // The plain text comes from the same fragment, not from the data's own text format, so both
    // versions cover the same content.
    TStringutils strings;
    TakeSnippet(html, strings.StripHtmlTags(html));
}

bool TfrmGrabInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == info->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Both drag event classes derive from QDropEvent, so one cast serves. Moves need an
            // answer as well, since acceptance is decided again for them.
            auto *drag = static_cast<QDropEvent *>(event);
            // Rows dragged out of a tree are no snippets.
            const bool fromTree = drag->source() && drag->source()->inherits("QTreeView");
            if (!fromTree && CanTakeDrop(drag->mimeData())) {
                // Copy is forced so that the source does not remove the dragged original, as it
                // might after a move.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            // Returning true keeps the list's own drag handling from overriding the answer.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!(drop->source() && drop->source()->inherits("QTreeView")))
                TakeDrop(drop->mimeData());
            drop->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<int> TfrmGrabInfo::chosenRows() const
{
    // The selection model does not promise list order, so rows picked as 5 and 2 become 2 and 5.
    // With nothing selected the current row stands in, and the result is empty if there is none
    // either.
    QList<int> rows;
    for (const QModelIndex &index : info->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && info->currentIndex().isValid())
        rows << info->currentIndex().row();
    return rows;
}

TGrabData *TfrmGrabInfo::GetCurrentSnippet()
{
    // Here the current row comes first and the selection second, the reverse of chosenRows(). The
    // result points into FGrabs, so writing to it changes the stored snippet, and it must not be
    // kept across a delete or reload.
    int row = info->currentIndex().isValid() ? info->currentIndex().row() : -1;
    if (row < 0) {
        const QModelIndexList selected = info->selectionModel()->selectedRows();
        if (!selected.isEmpty())
            row = selected.first().row();
    }
    if (row < 0 || row >= int(FGrabs.Rows().size()))
        return nullptr;
    return &FGrabs.Rows()[size_t(row)]->data;
}

void TfrmGrabInfo::infoClick()
{
    const QList<int> rows = chosenRows();
    if (rows.isEmpty() || !ShowPage)
        return;
    QList<const TGrabData *> snippets;
    for (int row : rows)
        snippets << &FGrabs.Rows()[size_t(row)]->data;
    ShowPage(TGrabInfo::SnippetsPage(snippets, QApplication::palette().color(QPalette::Base).name().toUpper()));
}

void TfrmGrabInfo::infoDblClick() { Properties1Click(); }

void TfrmGrabInfo::pmneGrabPopup()
{
    // Write is not switched here: without a row, NewPost gets an empty list.
    const bool hasSnippet = GetCurrentSnippet() != nullptr;
    Delete1->setEnabled(hasSnippet);
    Properties1->setEnabled(hasSnippet);
    Quickpublish1->setEnabled(hasSnippet);
    Copy1->setEnabled(hasSnippet);
    Paste1->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

void TfrmGrabInfo::Delete1Click()
{
    // Ids are collected first because deleting shifts the rows behind: with rows 2 and 5 chosen,
    // removing 2 would move the other to 4. One save follows the loop.
    QList<int32_t> ids;
    for (int row : chosenRows())
        ids << FGrabs.Rows()[size_t(row)]->data.id;
    for (int32_t id : ids)
        FGrabs.DeleteSnippet(id, false);
    try {
        FGrabs.SaveSnippets(nullptr);
    } catch (const std::exception &error) {
        plat::ShowError(QStringLiteral("The snippets could not be saved: %1").arg(QString::fromUtf8(error.what())));
    }
    FModel->Reset();
    applyVisibility();
}

void TfrmGrabInfo::Properties1Click()
{
    if (info->selectionModel()->selectedRows().size() > 1) {
        plat::ShowMessage(QStringLiteral("You can only see the properties for a single grabbed item."));
        return;
    }
    TGrabData *snippet = GetCurrentSnippet();
    if (!snippet || !EditProperties)
        return;
    // The dialog edits a copy, so a cancel leaves the stored snippet as it was.
    TGrabData edited = *snippet;
    if (!EditProperties(edited, FGrabs.Categories()))
        return;
    FGrabs.AddCategory(edited.category);
    *snippet = edited;
    FGrabs.SaveSnippets(snippet);
    FModel->Reset();
    applyVisibility();
}

void TfrmGrabInfo::ShowPropertiesById(int32_t id)
{
    const auto &rows = FGrabs.Rows();
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[size_t(i)]->data.id == id) {
            // Properties1Click() refuses more than one selected row and works on the current one,
            // so the old selection is dropped and the match made current. An unknown id does
            // nothing.
            info->selectionModel()->clearSelection();
            info->setCurrentIndex(FModel->index(i));
            Properties1Click();
            return;
        }
    }
}

void TfrmGrabInfo::Showmultilines1Click()
{
    FModel->MultiLines = Showmultilines1->isChecked();
    // The reset makes the view ask the delegate for the row heights again.
    FModel->Reset();
    applyVisibility();
}

QStringList TfrmGrabInfo::quotations() const
{
    QStringList result;
    for (int row : chosenRows())
        result << TGrabInfo::QuotationText(FGrabs.Rows()[size_t(row)]->data);
    return result;
}

void TfrmGrabInfo::WriteClick()
{
    if (NewPost)
        NewPost(quotations());
}

void TfrmGrabInfo::Quickpublish1Click()
{
    if (!QuickPublish)
        return;
    // Full copies, so the receiver does not depend on the stored rows. Both lists follow
    // chosenRows(), hence entry i of each belongs to the same snippet.
    QList<TGrabData> snippets;
    for (int row : chosenRows())
        snippets << FGrabs.Rows()[size_t(row)]->data;
    QuickPublish(quotations(), snippets);
}

void TfrmGrabInfo::Paste1Click()
{
    // Plain text serves as both the HTML and the text version.
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty())
        TakeSnippet(text, text);
}

void TfrmGrabInfo::Copy1Click()
{
    const TGrabData *snippet = GetCurrentSnippet();
    if (!snippet)
        return;
    TForm1::CopyHtmlToClipboard(QStringLiteral("\"") + snippet->text + QStringLiteral("\""), TGrabInfo::CopyText(*snippet));
}

void TfrmGrabInfo::FilterSnippets(const QString &searchText)
{
    // No reset follows, so the selection survives; this holds as long as filtering changes the
    // visible flags and not the rows.
    FGrabs.FilterSnippets(searchText);
    applyVisibility();
}

void TfrmGrabInfo::ApplyDateFilter(const QDate &start, const QDate &end)
{
    FGrabs.ApplyDateFilter(start, end);
    applyVisibility();
}

void TfrmGrabInfo::SelectSnippets(const QStringList &ids)
{
    // The store marks its rows and the marks are then mirrored in the view. Select adds to what is
    // selected, hence the clear before the loop. The current row is not moved, so
    // GetCurrentSnippet() may still return another snippet.
    FGrabs.SelectSnippets(ids);
    info->selectionModel()->clearSelection();
    const auto &rows = FGrabs.Rows();
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)]->selected)
            info->selectionModel()->select(FModel->index(i), QItemSelectionModel::Select);
}
