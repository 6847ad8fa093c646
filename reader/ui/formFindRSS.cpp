/*
 * Crawls the pages of the favorites for feeds with up to three threads and subscribes the ticked
 * results. LoadFavoritesToCrawl fills the queue, StartCrawl gives each thread one address, and
 * FeedsFound stores what a thread reports and hands it the next until the queue runs out. The last
 * ThreadFinished writes the stamped favorites file. Saving is a separate path: btnSaveClick queues
 * one background read per ticked row, and saveRead stores each result and counts down to the end.
 * m_running, m_finished and m_saveFetch decide what the buttons do.
 */
#include "reader/ui/formFindRSS.h"

#include "core/qxOPML.h"
#include "core/qxPreferences.h"
#include "core/tree/BlogTree.h"
#include "platform/ui/Prompter.h"
#include "reader/BackgroundFetch.h"
#include "reader/DiscoveredFeeds.h"
#include "feeds/qxRDF.h"
#include "reader/ui/qxAdvTreeComboBox.h"
#include "ui_formFindRSS.h"

#include <QFile>
#include <QHeaderView>
#include <QStandardItem>

TfrmFindRSS::TfrmFindRSS(QWidget *owner, const QString &favoritesFile)
    : QDialog(owner), ui(std::make_unique<Ui::frmFindRSS>()), rows(std::make_unique<TDiscoveredFeeds>()),
      m_favoritesFile(favoritesFile.isEmpty() ? TqxPreferences::DataFolder() + QStringLiteral("favorites.xml")
                                              : favoritesFile)
{
    ui->setupUi(this);
    ui->advRSSFeeds->setModel(rows.get());
    ui->advRSSFeeds->verticalHeader()->hide();
    ui->advRSSFeeds->setColumnWidth(0, 21);
    ui->advRSSFeeds->setColumnWidth(1, 326);
    ui->advRSSFeeds->setColumnWidth(2, 272);
    ui->advRSSFeeds->horizontalHeader()->setStretchLastSection(true);
    // Page addresses are put into these labels, and plain text keeps Qt from rendering any markup
    // in them.
    for (QLabel *label : {ui->elblThread1, ui->elblThread2, ui->elblThread3})
        label->setTextFormat(Qt::PlainText);

    connect(ui->btnFindRSS, &QPushButton::clicked, this, &TfrmFindRSS::StartCrawl);
    connect(ui->btnAbort, &QPushButton::clicked, this, &TfrmFindRSS::btnAbortClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmFindRSS::btnSaveClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmFindRSS::btnCancelClick);
    // clicked comes only from the user, not from setChecked, so code that ticks the box has to
    // reload the queue itself.
    connect(ui->chTryAgain, &QCheckBox::clicked, this, [this](bool all) { LoadFavoritesToCrawl(all); });
    connect(ui->trcmbxSources, &TqxAdvTreeComboBox::itemChosen, this, [this](QStandardItem *item) {
        if (TBlogTreeNode *node = TqxAdvTreeComboBox::NodeOf(item); node && OnSelectNode)
            OnSelectNode(node);
    });
}

TfrmFindRSS::~TfrmFindRSS()
{
    m_saveFetch.reset(); // aborts the reading of a "Save"
    // Every thread is told to stop before any is waited for, so they wind down side by side. The
    // waiting matters because their callbacks hold this dialog's address.
    for (auto &thread : m_threads)
        thread->Terminate();
    for (auto &thread : m_threads)
        if (thread->Started() && !thread->Finished())
            thread->WaitFor();
}

// Fills the queue from the favorites file and returns what the queue's Load reports, or false when
// there is no file.
bool TfrmFindRSS::LoadFavoritesToCrawl(bool all)
{
    bool any = false;
    if (QFile::exists(m_favoritesFile)) {
        TqxOPML favorites(m_favoritesFile);
        any = m_queue.Load(favorites, all);
    }
    // Ten entries give a maximum of 9. With two or fewer the old maximum stays.
    if (m_queue.Count() > 2)
        ui->pbQueue->setMaximum(m_queue.Count() - 1);
    ui->pbQueue->setValue(0);
    return any;
}

// Returns whether there are favorites to work with. Declining the import shows an error and hides
// the dialog; accepting it reloads the queue only if OnManageFavorites is set and returns true.
bool TfrmFindRSS::Initialize()
{
    m_hasFavorites = LoadFavoritesToCrawl(ui->chTryAgain->isChecked());
    if (m_hasFavorites)
        return true;
    const int answer = plat::AskQuestion(QStringLiteral("No favorites were found, do you want to import favorites now?"),
                                         plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning);
    if (answer == plat::mrYes) {
        if (OnManageFavorites && OnManageFavorites())
            m_hasFavorites = LoadFavoritesToCrawl(ui->chTryAgain->isChecked());
    } else {
        plat::ShowError(QStringLiteral("You need to have some favorites before you can use this feature."));
        hide();
    }
    return m_hasFavorites;
}

void TfrmFindRSS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmFindRSS::FormShow()
{
    // Set first, so that showing the dialog again does not repeat the question below.
    m_shown = true;
    if (SourceTree)
        ui->trcmbxSources->FillCategories(*SourceTree, SelectedNode);
    LoadFavoritesToCrawl(ui->chTryAgain->isChecked());
    if (m_queue.Count() == 0
        && plat::AskQuestion(QStringLiteral("All favorites have already been checked once, do you want to check them "
                                            "again?"),
                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information)
               == plat::mrYes) {
        // setChecked does not emit clicked, hence the explicit reload on the next line.
        ui->chTryAgain->setChecked(true);
        LoadFavoritesToCrawl(true);
    }
}

QLabel *TfrmFindRSS::threadLabel(int number) const
{
    QLabel *labels[] = {ui->elblThread1, ui->elblThread2, ui->elblThread3};
    // Clamped so that an out-of-range thread number still gives a label.
    return labels[std::clamp(number, 0, 2)];
}

void TfrmFindRSS::StartCrawl()
{
    // One crawl at a time: clearing m_threads below would destroy threads that are still running.
    if (m_running > 0)
        return;
    m_threads.clear(); // the threads of an earlier crawl have ended
    m_finished = false;
    m_favorites = std::make_unique<TqxOPML>(m_favoritesFile);
    // Stays open for the whole crawl: FeedsFound stamps addresses in it and the last
    // ThreadFinished saves it.
    m_favorites->Open();
    m_position = 0;
    for (int k = 0; k < 3 && m_queue.Count() > k; ++k) {
        auto thread = std::make_unique<TFindRSSFeedsThread>(k, Bounds);
        thread->CrawlDeeper = ui->ckCrawlDeeper->isChecked();
        thread->SetAddress(m_queue.At(k).address, m_queue.At(k).category);
        // The callbacks change widgets and m_position without a lock, so they rely on being run on
        // the dialog's thread.
        thread->OnFeedsFound = [this](TFindRSSFeedsThread *sender, const QStringList &feeds) { FeedsFound(sender, feeds); };
        thread->OnDownload = [this](TFindRSSFeedsThread *, int kilobytes) { PageDownloaded(kilobytes); };
        thread->OnTerminate = [this](TThread *sender) { ThreadFinished(static_cast<TFindRSSFeedsThread *>(sender)); };
        threadLabel(k)->setText(m_queue.At(k).address);
        m_threads.push_back(std::move(thread));
    }
    // Entries 0 to 2 are handed out already. With two entries only two threads exist, and 3 is
    // past the end, so each stops after its first report.
    m_position = 3;
    // Counted before any thread starts, so an early finish cannot bring the count to zero while
    // others are still to run.
    m_running = int(m_threads.size());
    for (auto &thread : m_threads)
        thread->Start();
}

// The thread's category and address still belong to the page just read, so both are used before
// SetAddress replaces them.
void TfrmFindRSS::FeedsFound(TFindRSSFeedsThread *thread, const QStringList &feeds)
{
    rows->AddFeeds(feeds, thread->Category());
    if (m_favorites) {
        // A stamp that fails is ignored; the feeds are already in the table and the crawl goes on.
        try {
            m_favorites->StampOutline(thread->Address(), 1);
        } catch (...) {
        }
    }
    if (m_position >= m_queue.Count()) {
        thread->Terminate();
        return;
    }
    const TCrawlQueue::Entry &next = m_queue.At(m_position);
    thread->SetAddress(next.address, next.category);
    threadLabel(thread->Number)->setText(next.address);
    ++m_position;
    // With ten entries, handing out the last one moves m_position to 10 and the bar stops at its
    // maximum of 9.
    ui->pbQueue->setValue(std::min(m_position, ui->pbQueue->maximum()));
}

void TfrmFindRSS::PageDownloaded(int kilobytes)
{
    ++m_pages;
    // 1536 KB adds 1.5, shown as "1.50 MB".
    m_megabytes += kilobytes / 1024.0;
    ui->lblDownloadSize->setText(QStringLiteral("%1 MB  Crawled: %2").arg(m_megabytes, 0, 'f', 2).arg(m_pages));
}

void TfrmFindRSS::ThreadFinished(TFindRSSFeedsThread *thread)
{
    --m_running;
    threadLabel(thread->Number)->setText(QStringLiteral("Finished"));
    // Only the last thread to end goes on to save the stamps and mark the crawl as finished.
    if (m_running > 0)
        return;
    if (m_favorites) {
        try {
            m_favorites->SaveToFile();
        } catch (...) {
            // a favorites file that cannot be written stays as it was
        }
    }
    // From now on the Cancel button, renamed to "Close", really closes the dialog instead of
    // hiding it.
    m_finished = true;
    ui->btnCancel->setText(QStringLiteral("Close"));
    ui->lblDownloadSize->clear();
    ui->pbQueue->setValue(0);
}

void TfrmFindRSS::btnAbortClick()
{
    if (m_saveFetch) {
        // "Stop" during a "Save": the reading is aborted; what was stored stays.
        m_saveFetch.reset();
        m_saveLeft = 0;
        ui->pbQueue->setValue(0);
        ui->lblDownloadSize->setText(QStringLiteral("stopped"));
        ui->btnSave->setEnabled(true);
        return;
    }
    // Only asks the threads to stop; each label changes to "Finished" when its thread ends.
    for (auto &thread : m_threads)
        thread->Terminate();
    for (QLabel *label : {ui->elblThread1, ui->elblThread2, ui->elblThread3})
        label->setText(QStringLiteral("Stopping..."));
}

void TfrmFindRSS::btnSaveClick()
{
    if (!OnSubscribe || m_saveFetch)
        return;
    QStandardItem *chosen = ui->trcmbxSources->SelectedItem();
    TBlogTreeNode *node = TqxAdvTreeComboBox::NodeOf(chosen);
    const int32_t target = node && node->data.source ? node->data.source->categoryID : 0;
    const QString path = TqxAdvTreeComboBox::CategoryPath(chosen);
    std::vector<int> ticked;
    for (int i = 0; i < rows->Count(); ++i)
        if (rows->At(i).ticked)
            ticked.push_back(i);
    ui->pbQueue->setMaximum(std::max(int(ticked.size()), 1));
    ui->pbQueue->setValue(0);
    if (ticked.empty())
        return;
    m_saveLeft = int(ticked.size());
    m_saveStep = 0;
    ui->btnSave->setEnabled(false);
    ui->lblDownloadSize->setText(QStringLiteral("saving..."));
    // One worker reads the addresses one after another; each is stored on this thread as it comes.
    m_saveFetch = std::make_unique<TBackgroundFetch>(1);
    for (const int i : ticked) {
        // Address and category are copied here so that the worker thread never touches the table's
        // rows.
        const QString address = rows->At(i).address;
        const QString category = rows->At(i).category;
        // The outer lambda reads the feed on the worker; the one it returns runs on this thread,
        // where it may use widgets and callbacks.
        m_saveFetch->Run([this, i, address, category, target, path](plat::HttpClient &http) -> TBackgroundFetch::Result {
            TqxRDF reader(address, QString(), plat::DownloadLimits(), &http);
            // Null when the feed could not be read; the row still goes to OnSubscribe. The shared
            // pointer keeps the channel alive until the returned lambda has used it.
            std::shared_ptr<TChannelInfo> channel(reader.loaded ? reader.GetChannelInfo().release() : nullptr);
            return [this, i, category, target, path, channel] {
                // Each row starts from the chosen category, and OnCategoryPath may replace the id
                // through the reference.
                int32_t categoryId = target;
                if (ui->chkRetainfolderstructure->isChecked() && OnCategoryPath)
                    OnCategoryPath(path + category, categoryId);
                saveRead(i, categoryId, channel.get());
            };
        });
    }
}

void TfrmFindRSS::saveRead(int row, int32_t categoryId, const TChannelInfo *channel)
{
    try {
        // Starts as false, so a row counts as saved only if OnSubscribe says so.
        bool ok = false;
        OnSubscribe(rows->At(row).address, channel, ok, categoryId);
        rows->SetSaved(row, ok ? TDiscoveredFeeds::Saved::Ok : TDiscoveredFeeds::Saved::Failed);
    } catch (...) {
        // a row that fails is passed over
    }
    // Counting happens after failures too, or the save would never end. Three rows move the bar to
    // 1, 2 and 3; then m_saveLeft is 0 and the button comes back.
    ui->pbQueue->setValue(++m_saveStep);
    if (--m_saveLeft > 0)
        return;
    ui->pbQueue->setValue(0);
    ui->lblDownloadSize->setText(QStringLiteral("done"));
    ui->btnSave->setEnabled(true);
    // The fetch object is done; it goes once this call is over.
    std::shared_ptr<TBackgroundFetch> done(m_saveFetch.release());
    // This call comes from a job of that fetch object, so deleting it here would pull it away from
    // under its caller. The queued empty lambda holds the last reference and drops it from the
    // event loop.
    QMetaObject::invokeMethod(this, [done] {}, Qt::QueuedConnection);
}

void TfrmFindRSS::btnCancelClick()
{
    if (m_saveFetch) {
        m_saveFetch.reset(); // Cancel during a "Save" aborts its reading
        m_saveLeft = 0;
        ui->btnSave->setEnabled(true);
    }
    if (!m_finished) {
        hide(); // the crawl goes on
        return;
    }
    // Closing now deletes the dialog, so it must have been made with new and its pointer must not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}
