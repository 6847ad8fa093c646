// The snippet list of the main window's list area (vrtlGrabItems): shown for the Grabs branch of
// the tree, all snippets or one category's. The snippets belong to the snippet frame; a click or a
// double click on the list does what the same on the frame does, for the rows chosen here.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "mainwindow/ui/GrabItemsModel.h"
#include "mainwindow/ui/frameGrabInfo.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

TGrabItemsModel *grabModel(QTreeView *view)
{
    return static_cast<TGrabItemsModel *>(view->model());
}

} // namespace

void TForm1::buildSnippetList()
{
    pnlGrabitems = new QWidget(pnlGridContainer);
    pnlGrabitems->setObjectName(QStringLiteral("pnlGrabitems"));
    auto *layout = new QVBoxLayout(pnlGrabitems);
    layout->setContentsMargins(0, 0, 0, 0);
    vrtlGrabItems = new QTreeView(pnlGrabitems);
    vrtlGrabItems->setObjectName(QStringLiteral("vrtlGrabItems"));
    vrtlGrabItems->setModel(new TGrabItemsModel(vrtlGrabItems));
    vrtlGrabItems->setRootIsDecorated(false);
    vrtlGrabItems->setUniformRowHeights(true);
    vrtlGrabItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    vrtlGrabItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vrtlGrabItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header sorts on a left click only (the view's own sorting takes every button).
    vrtlGrabItems->header()->setSectionsClickable(true);
    vrtlGrabItems->header()->setSortIndicatorShown(true);
    vrtlGrabItems->header()->setSortIndicator(TGrabItemsModel::colSnippet, Qt::AscendingOrder);
    connect(vrtlGrabItems->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!(QApplication::mouseButtons() & Qt::RightButton)) {
            QHeaderView *header = vrtlGrabItems->header();
            vrtlGrabItems->model()->sort(column, header->sortIndicatorOrder());
        }
    });
    const int widths[] = {300, 100, 170, 24};
    for (int c = 0; c < TGrabItemsModel::colCount; ++c)
        vrtlGrabItems->setColumnWidth(c, widths[c]);
    layout->addWidget(vrtlGrabItems);
    pnlGridContainer->layout()->addWidget(pnlGrabitems);
    pnlGrabitems->hide();

    // The rows chosen here are the frame's chosen snippets.
    const auto handOver = [this] {
        QStringList ids;
        for (const QModelIndex &index : vrtlGrabItems->selectionModel()->selectedRows())
            ids << QString::number(grabModel(vrtlGrabItems)->Snippet(index.row()).id);
        grabInfo->SelectSnippets(ids);
    };
    connect(vrtlGrabItems->selectionModel(), &QItemSelectionModel::selectionChanged, this, handOver);
    connect(vrtlGrabItems, &QTreeView::clicked, this, [this, handOver] {
        handOver();
        grabInfo->infoClick();
    });
    connect(vrtlGrabItems, &QTreeView::doubleClicked, this, [this, handOver] {
        handOver();
        grabInfo->infoDblClick();
    });
    vrtlGrabItems->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vrtlGrabItems, &QWidget::customContextMenuRequested, this, [this, handOver](const QPoint &at) {
        handOver();
        grabInfo->pmneGrabPopup();
        grabInfo->pmneGrab->popup(vrtlGrabItems->viewport()->mapToGlobal(at));
    });
    // What the frame's menu changed shows here once it closes.
    connect(grabInfo->pmneGrab, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (pnlGrabitems->isVisible())
                FShownGrabCategory.isEmpty() ? ShowAllGrabs() : ShowGrabCategory(FShownGrabCategory);
        });
    });
}

void TForm1::ShowAllGrabs()
{
    ShowGrabCategory(QString());
}

void TForm1::ShowGrabCategory(const QString &category)
{
    FShownGrabCategory = category;
    std::vector<TGrabData> rows;
    try {
        for (const auto &row : grabInfo->Grabs().Rows())
            // Rows the calendar's range or a search left out are not listed.
            if (row->visible
                && (category.isEmpty() || row->data.category.compare(category, Qt::CaseInsensitive) == 0))
                rows.push_back(row->data);
    } catch (const std::exception &) {
    }
    auto *model = grabModel(vrtlGrabItems);
    model->AlternateColor = listAlternateColour();
    model->SetSnippets(rows);
    const QHeaderView *header = vrtlGrabItems->header();
    model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void TForm1::GrabsNodeShown(uint8_t kind, TBlogTreeNode *node)
{
    if (kind == nkGrabs || !node)
        ShowAllGrabs();
    else if (kind == nkSnippetCategory)
        ShowGrabCategory(node->Caption());
    else if (node->parent)
        ShowGrabCategory(node->parent->Caption());
}
