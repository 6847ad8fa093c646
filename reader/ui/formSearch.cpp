/*
 * Runs one article search at a time on a worker thread and feeds the hits into the result model.
 * btnSearchClick opens the store, copies the inputs into the thread and starts it; hits come back
 * through OnItemFound, and the thread's end leads to searchEnded, which frees everything. A set
 * m_thread means a search is running, and the button, searchEnded and the destructor all rely on
 * that.
 */
#include "reader/ui/formSearch.h"

#include "core/model/qxRSSItem.h"
#include "core/store/clsSQLite.h"
#include "feeds/SearchThread.h"
#include "reader/SearchResults.h"
#include "ui_formSearch.h"

#include <QHeaderView>

namespace {
TDateTime dayOf(const QDate &date) { return plat::EncodeDate(date.year(), date.month(), date.day()); }
} // namespace

TfrmSearch::TfrmSearch(QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::frmSearch>()), results(std::make_unique<TSearchResults>())
{
    ui->setupUi(this);
    ui->vrtlResults->setModel(results.get());
    ui->vrtlResults->setColumnWidth(0, 50);
    ui->vrtlResults->setColumnWidth(1, 200);
    ui->vrtlResults->setColumnWidth(2, 90);
    ui->vrtlResults->header()->setSectionsClickable(true);
    ui->Animate1->setRange(0, 0);
    const QDate today = QDate::currentDate();
    ui->dateTo->setDate(today);
    ui->dateFrom->setDate(today.addDays(-30));

    connect(ui->btnSearch, &QPushButton::clicked, this, &TfrmSearch::btnSearchClick);
    connect(ui->btnClear, &QPushButton::clicked, ui->edtSearch, &QLineEdit::clear);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->vrtlResults->header(), &QHeaderView::sectionClicked, results.get(), &TSearchResults::HeaderClick);
    connect(ui->vrtlResults, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && OnShowArticle)
            OnShowArticle(results->Item(index.row()));
    });
}

TfrmSearch::~TfrmSearch()
{
    // The worker uses m_store and callbacks that capture this, so it has to be finished before the
    // members go.
    if (m_thread) {
        m_thread->Terminate();
        m_thread->WaitFor();
    }
}

void TfrmSearch::btnSearchClick()
{
    if (m_thread)
        return; // one search at a time
    results->Clear();
    ui->pgSearch->setCurrentWidget(ui->tabResults);
    ui->Animate1->show();
    m_store = std::make_unique<TqxSQLite>(DatabaseFile);
    m_thread = std::make_unique<TSearchThread>(m_store.get());
    // m_thread owns the object; a thread that also freed itself would be deleted twice.
    m_thread->FreeOnTerminate = false;
    for (const QString &word : SearchWords(ui->edtSearch->text()))
        m_thread->words.Add(word);
    m_thread->searchTitles = ui->chkSearchTitles->isChecked();
    m_thread->searchDescriptions = ui->chkSearchDescription->isChecked();
    m_thread->dateFrom = dayOf(ui->dateFrom->date());
    m_thread->dateTo = dayOf(ui->dateTo->date());
    m_thread->OnItemFound = [this](TSearchThread *, int, std::unique_ptr<TqxRSSItem> item) {
        const TBlogItem row = SearchResultItem(*item);
        // The model belongs to the view, so rows are added through Synchronize. Capturing row by
        // reference relies on that call returning only after the lambda has run.
        TThread::Synchronize([this, &row] { results->AddResult(row); });
    };
    // Queued, so searchEnded runs later from the event loop and doesn't destroy the thread from
    // inside its own callback.
    m_thread->OnTerminate = [this](TThread *) { QMetaObject::invokeMethod(this, &TfrmSearch::searchEnded, Qt::QueuedConnection); };
    m_thread->Start();
}

void TfrmSearch::searchEnded()
{
    if (m_thread) {
        m_thread->WaitFor();
        // The thread goes before the store, because it was given a raw pointer to it.
        m_thread.reset();
    }
    m_store.reset();
    ui->Animate1->hide();
}
