// The subscription update: its triggers and guards, the three phases (reading with the feed update
// run, saving with the saving thread, scoring with the scoring thread), the words offered for
// rating between them, the progress windows, and the end (tray, alert, re-armed timer).
//
// Everything here runs in the main thread and only hands work over: the run's workers, the saving
// and the scoring thread do the reading, writing and scoring. Their ends arrive as thread
// termination events, which post the next phase to the event loop, so no phase runs inside a
// thread's own call and a modal question never holds a worker.
#include "mainwindow/ui/Form1UpdateParts.h"

#include "core/MarloFilter.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "feeds/LoadDictionary.h"
#include "feeds/ReadInNewFeeds.h"
#include "feeds/ReadInRSS.h"
#include "feeds/SaveNewItemsThread.h"
#include "feeds/ScoreItems.h"
#include "feeds/UpdateAnalyser.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "feeds/qxTextAnalyser.h"
#include "mainwindow/AlertClient.h"
#include "mainwindow/BlogTreeRules.h"
#include "mainwindow/ProcessSmartFeeds.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/UpdateCycle.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formProgress.h"
#include "reader/ui/clsTodaysReadingPreferences.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <mutex>

namespace {

constexpr int UpdateWorkers = 6;

} // namespace

// Steps handed back from the worker to the main thread. They wait in a list under a lock of
// their own, and a bare event per step tells the main thread to run one: the thread sanitizer
// sees the lock, while a step carried inside a Qt event would pass only Qt's locks, which it
// cannot see. Events still waiting when the parts go are dropped with this object.
class TWorkerSteps : public QObject {
public:
    explicit TWorkerSteps(TUpdateParts &parts) : m_parts(parts) {}

    // Any thread.
    void Add(std::function<void()> step)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_steps.push_back(std::move(step));
        }
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // One step per event, in the order given; nothing of this object is touched once the
        // step has run (it may end in a nested event loop that closes the form).
        std::function<void()> step;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_steps.empty())
                return true;
            step = std::move(m_steps.front());
            m_steps.pop_front();
        }
        // A form that closes meanwhile drops the step.
        if (!m_parts.closing)
            step();
        return true;
    }

private:
    TUpdateParts &m_parts;
    std::mutex m_lock;
    std::deque<std::function<void()>> m_steps;
};

TUpdateParts::~TUpdateParts() = default;

namespace {

// The update's status text and progress bar as last offered, written to the status bar.
void paintUpdateStatus(TForm1 &form, const TUpdateParts &parts)
{
    const TUpdateParts::TStatusShown &shown = parts.statusWaiting;
    // Each setter repaints only when its value changes.
    form.SetStatusText(2, shown.text);
    if (form.ProgressBar->maximum() != shown.maximum)
        form.ProgressBar->setMaximum(shown.maximum);
    form.ProgressBar->setValue(shown.position);
    form.ProgressBar->setVisible(true);
}

// Offers a new status: written at once, or by the paint timer when the last write is too recent.
void paceUpdateStatus(TForm1 &form, TUpdateParts &parts, const TUpdateParts::TStatusShown &status)
{
    parts.statusWaiting = status;
    if (!parts.statusClock.isValid())
        parts.statusClock.start();
    const qint64 wait = parts.statusPacer.Offer(parts.statusClock.elapsed());
    if (wait == 0)
        paintUpdateStatus(form, parts);
    else if (wait > 0)
        parts.statusPaint->start(int(wait));
}

} // namespace

void TForm1::TUpdatePartsDeleter::operator()(TUpdateParts *parts) const { delete parts; }

void TForm1::buildUpdateCommands()
{
    FUpdate.reset(new TUpdateParts);
    FUpdate->worker = std::make_unique<QThreadPool>();
    FUpdate->worker->setMaxThreadCount(1); // its tasks run in the order given
    FUpdate->worker->setExpiryTimeout(30000);
    FUpdate->workerSteps = std::make_unique<TWorkerSteps>(*FUpdate);
    aRSSDownload = new QAction(QStringLiteral("Update All"), this);
    aRSSDownload->setObjectName(QStringLiteral("aRSSDownload"));
    aRSSDownload->setToolTip(QStringLiteral("Update subscriptions"));
    aRSSDownload->setIcon(plat::TableIcon(QStringLiteral("form"), 6));
    connect(aRSSDownload, &QAction::triggered, this, &TForm1::aRSSDownloadExecute);
    mnuFile->insertAction(mnuFile->actions().value(0), aRSSDownload);
    connect(tmrDownloadNewFeeds, &QTimer::timeout, this, &TForm1::tmrDownloadNewFeedsTimer);
    FUpdate->statusPaint = new QTimer(this);
    FUpdate->statusPaint->setSingleShot(true);
    connect(FUpdate->statusPaint, &QTimer::timeout, this, [this] {
        FUpdate->statusPacer.Written(FUpdate->statusClock.elapsed());
        if (!FUpdateIdle)
            paintUpdateStatus(*this, *FUpdate);
    });
    connect(BlogMenuAction(miUpdateAll), &QAction::triggered, this, &TForm1::aRSSDownloadExecute);
    treeSeams.UpdateOne = [this](TBlogTreeNode *node) { SingleFeedUpdate(node); };
    treeSeams.ProcessReadLists = [this] { StartReadListThread(); };
    // The day's words go to the reading-preferences window; it is shown only with words to rate.
    OnOfferWordsForRating = [this](TVocaBase &updateVocabulary, const TRateConcept &rate) {
        TRatingChoice choice;
        TfrmTodaysReadingPreferences dialog(this);
        dialog.LoadNewWords(&updateVocabulary);
        if (!dialog.HasWords())
            return choice;
        dialog.OnNewConcept = [&rate](QObject *, TConcept &item, int baseWeight, int rating) {
            rate(item, baseWeight, rating);
        };
        const int result = OnShowTodaysWords ? OnShowTodaysWords(dialog) : dialog.exec();
        if (result == QDialog::Accepted) {
            choice.accepted = true;
            choice.veryInteresting = dialog.GetVeryInterestingWords();
        }
        return choice;
    };
}

void TForm1::finishUpdateParts()
{
    if (!FUpdate)
        return;
    // The threads call back into the form: they end before anything of it goes.
    FUpdate->closing = true;
    // What the worker holds (a run being prepared, threads being freed) ends first.
    FUpdate->worker->waitForDone();
    tmrDownloadNewFeeds->stop();
    tmrTray->stop();
    FUpdate->probe.reset();
    FUpdate->readLists.reset();
    if (FUpdate->scoreThread)
        FUpdate->scoreThread->Abort();
    FUpdate->scoreThread.reset();
    FUpdate->saveThread.reset();
    FUpdate->updateVocaBase = nullptr;
    FUpdate->run.reset();
    FUpdate->runStore.reset();
    if (FUpdate->readAnalyser) {
        FUpdate->readAnalyser->Terminate();
        FUpdate->readAnalyser->WaitFor();
        delete FUpdate->readAnalyser;
        FUpdate->readAnalyser = nullptr;
    }
    delete FUpdate->progress.data();
    delete FUpdate->smallProgress.data();
    FUpdate.reset();
}

void TForm1::later(std::function<void()> step)
{
    // Runs from the event loop, after the thread that asked has ended; not once the form closes.
    QTimer::singleShot(0, this, [this, step = std::move(step)] {
        if (FUpdate && !FUpdate->closing)
            step();
    });
}

namespace {
// Names the hand-over to the update's worker; an address of its own, so that the task can name it
// before reading anything it was given.
const char workerHandOver = 0;
} // namespace

void TForm1::offMainThread(std::function<void()> work)
{
    std::function<void()> task = [work = std::move(work)] {
        plat::TakingOver(&workerHandOver);
        work();
    };
    plat::HandingOver(&workerHandOver);
    FUpdate->worker->start(std::move(task));
}

void TForm1::backOnMainThread(std::function<void()> step)
{
    // Called from the worker: the form outlives it (the worker is waited for before the form goes).
    FUpdate->workerSteps->Add(std::move(step));
}

void TForm1::SetAlertClient(std::unique_ptr<TAlertClient> client)
{
    FAlertClient = std::move(client);
}

// --- triggers ---

void TForm1::tmrDownloadNewFeedsTimer()
{
    if (!plat::TimerMayStartUpdate(FUpdateIdle, FDictionaryLoaded, FWizardRunning) || !FStore)
        return;
    UpdateSubscriptions(true);
}

void TForm1::aRSSDownloadExecute()
{
    if (FWizardRunning) {
        plat::ShowWarning(QStringLiteral("Please finish the wizard before updating your subscriptions."));
        return;
    }
    AskUpdateSubscriptions(true);
}

namespace {
// The update question in the message dialog with "Show this dialog again": its tick is kept in
// "showdownloadfeedsnowdialog" (and the settings saved), so that the user can stop the question.
int askWithShowAgain(TqxPreferences &preferences, const QString &text)
{
    plat::PromptRequest request;
    request.kind = plat::PromptKind::Information;
    request.title = QStringLiteral("Update Subscriptions");
    request.text = text;
    request.buttons = plat::pbYes | plat::pbNo;
    request.defaultButton = plat::pbYes;
    request.cancelButton = plat::pbNo;
    request.hasShowAgain = true;
    request.showAgain = true;
    const int result = plat::Prompter().Ask(request);
    preferences.SetShowDownloadFeedsNowDialog(request.showAgain);
    try {
        preferences.Save();
    } catch (const std::exception &) {
    }
    return result;
}
} // namespace

bool TForm1::AskUpdateAtStart()
{
    if (!FPreferences || !FPreferences->GetShowDownloadFeedsNowDialog())
        return false;
    return askWithShowAgain(*FPreferences, QStringLiteral("Do you want to update your subscriptions now?"))
        == plat::mrYes;
}

void TForm1::AskUpdateSubscriptions(bool ask)
{
    if (FUpdateIdle) {
        // The question before an update carries the show-again tick: once the user stops it,
        // "Update All" updates at once.
        if (ask && FPreferences->GetShowDownloadFeedsNowDialog()
            && askWithShowAgain(*FPreferences, QStringLiteral("Do you want to update your subscription list now?"))
                   != plat::mrYes)
            return;
        FUpdateAborted = false;
        ShowProgressWindow();
        UpdateSubscriptions(false);
        return;
    }
    if (plat::AskQuestion(QStringLiteral("Quillbox is currently updating your subscription list, do you want to watch "
                                         "the progress?"),
                          plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information)
        == plat::mrYes)
        ShowProgressWindow();
}

// --- starting ---

void TForm1::UpdateSubscriptions(bool automatic)
{
    if (!FUpdateIdle)
        return; // one update at a time
    tmrTray->start();
    if (frmMainToolBar)
        frmMainToolBar->SetDownloading(true);
    FFeedsDone = 0;
    FFeedTotal = 0;
    FArticlesFound = 0;
    FFeedsFailed = 0;
    FUpdateSummary.clear();
    // An abort or a lost connection of an earlier update does not carry over into this one.
    FUpdateAborted = false;
    FStatusText = QStringLiteral("Updating Subscriptions...");
    SetStatusText(2, FStatusText);

    const TDateTime now = plat::Now();
    if (!automatic && FFilter
        && plat::DateRangeHidesToday(FFilter->articleFilterOn, FFilter->articleDates.dateFrom,
                                     FFilter->articleDates.dateTo, now)
        && plat::AskQuestion(QStringLiteral("In the current date range, new articles won't be shown, do you want to "
                                            "automatically change the date range to today?"),
                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning)
               == plat::mrYes) {
        FFilter->articleDates.dateFrom = now - 1;
        FFilter->articleDates.dateTo = now;
    }

    // Asked once per update: the answer also decides the rating offer after saving.
    FNewDay = plat::IsNewDay(*FPreferences, now);
    if (FNewDay)
        FVocaBase->DecayWeights(FPreferences->GetDecay());

    FAutoUpdate = automatic;
    // Written on the worker (the file is synced to disk, twice with its backup); the vocabulary
    // guards its word list, and the scoring that reads it comes after this task.
    offMainThread([vocabulary = FVocaBase.get()] {
        try {
            vocabulary->SaveToFile();
        } catch (const std::exception &) {
        }
    });
    if (FUpdateCount > 0 && OnMarkNewArticlesFrom)
        OnMarkNewArticlesFrom(now);
    ++FUpdateCount;
    FUpdateIdle = false;
    FUpdateRunning = true;
    if (IsReading())
        return;

    try {
        FUpdate->run.reset();
    } catch (...) {
    }
    FReading = true;
    // The run's store connection and its analyser are made on the worker: opening the store,
    // reading the sources and, the first time, the syllable table would hold the window. The last
    // update's connection serves again when it is to the same file.
    auto prepared = std::make_shared<TRunPreparation>();
    prepared->kept = std::move(FUpdate->runStore);
    const QString path = FDatabasePath;
    offMainThread([this, prepared, path] {
        prepared->Make(path);
        backOnMainThread([this, prepared] { startRun(*prepared); });
    });
}

void TForm1::TRunPreparation::Make(const QString &databasePath)
{
    try {
        if (kept && kept->DatabasePath == databasePath)
            store = std::move(kept);
        else
            store = std::make_unique<TqxSQLite>(databasePath);
        kept.reset();
        store->LoadSources();
        analyser = TUpdateAnalyser::Factory()();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        store.reset();
    }
}

void TForm1::startRun(TRunPreparation &prepared)
{
    if (FUpdateAborted) {
        // Aborted while the run was being prepared: nothing was read.
        FReading = false;
        CloseProgressWindow();
        ScoringDone();
        return;
    }
    try {
        if (!prepared.error.isEmpty())
            throw std::runtime_error(prepared.error.toStdString());
        FUpdate->runStore = std::move(prepared.store);
        const bool useDictionary = FPreferences->GetUseDictionary() && FDictionary;
        auto analyser = std::make_shared<std::unique_ptr<IUpdateAnalyser>>(std::move(prepared.analyser));
        FUpdate->run = std::make_unique<TReadInNewFeeds>(
            FUpdate->runStore.get(), false, useDictionary, FDictionary ? &FDictionary->excludeWords : nullptr,
            FDictionary ? &FDictionary->words : nullptr, &FUpdate->runStore->sources, UpdateWorkers,
            [analyser] { return std::move(*analyser); });
    } catch (const std::exception &e) {
        // The store cannot be opened (locked, gone): the update ends here, told once.
        FReading = false;
        FUpdate->run.reset();
        FUpdate->runStore.reset();
        FUpdateAborted = true;
        plat::ShowMessage(QString::fromUtf8(e.what()) + QStringLiteral(" while updating subscriptions."));
        ScoringDone();
        return;
    }
    TReadInNewFeeds &run = *FUpdate->run;
    run.ReachabilityAddress = ReachabilityAddress;
    run.OnProgress = [this](TReadInNewFeeds *, int maximum, int worker, const QString &address, const QString &title,
                            int position) { ReaderProgress(maximum, worker, address, title, position); };
    run.OnOffline = [this](TReadInNewFeeds *) { NoConnection(); };
    run.OnDone = [this](TReadInNewFeeds *) { FeedsRead(); };
    run.OnFeedProgress = [this](int maximum, int position, const TFeedProgressInfo &info) {
        FeedProgress(maximum, position, info);
    };
    // What reading changed of the sources (Last-Modified, parse errors, counts) is saved whether
    // or not anyone watches the progress: a batch of sources per transaction.
    TqxSQLite *runStore = FUpdate->runStore.get();
    run.OnSourcesRead = [runStore](TReadInNewFeeds *, const std::vector<TqxBaseSource *> &sources) {
        try {
            runStore->SaveSources(sources);
        } catch (const std::exception &e) {
            qWarning("Quillbox: the read subscriptions could not be saved: %s", e.what());
        }
    };
    run.Start();
}

// --- progress ---

void TForm1::ReaderProgress(int maximum, int workerNumber, const QString &address, const QString &title, int position)
{
    TFeedProgressInfo info;
    info.kind = workerNumber;
    info.statusText = address;
    info.detailText = title;
    FeedProgress(maximum, position, info);
}

void TForm1::FeedProgress(int maximum, int position, const TFeedProgressInfo &info)
{
    try {
        const bool sourceRead = info.kind >= 1 && info.kind <= 6 && info.source;
        if (sourceRead)
            ShowReadResult(*info.source);
        if (!FUpdateIdle) {
            if (sourceRead) {
                ++FFeedsDone;
                FArticlesFound += info.source->count;
            }
            if (FFeedTotal == 0 && info.kind >= 1)
                FFeedTotal = maximum;
            if (FFeedsDone > maximum && maximum > 0)
                FFeedsDone = FFeedTotal;
            const int barMaximum = std::max(1, FFeedTotal > 0 ? FFeedTotal : maximum);
            paceUpdateStatus(*this, *FUpdate, {info.statusText.isEmpty() ? info.detailText : info.statusText,
                                               barMaximum, std::min(FFeedsDone, barMaximum)});
        }
        TfrmProgress *window = ProgressWindow();
        if (!window || !window->isVisible() || !window->Settled())
            return;
        if (info.kind <= 0) {
            window->SetStatus(info.detailText);
            window->SetMaximum(maximum);
            window->SetPosition(position);
            return;
        }
        // A worker's report; "Finished" comes without a source.
        window->ShowSourceRow(info.statusText, info.detailText, info.kind);
        if (!info.source)
            return;
        window->SetStatus(plat::SynchronizedText(FFeedsDone, FFeedTotal, FArticlesFound));
        window->SetMaximum(FFeedTotal);
        window->SetPosition(FFeedsDone);
    } catch (...) {
        // the progress display never stops an update
    }
}

void TForm1::ShowReadResult(const TqxBaseSource &read)
{
    const auto *feed = dynamic_cast<const TqxBlogSource *>(&read);
    if (!feed)
        return;
    if (feed->parseerror != 0)
        ++FFeedsFailed;
    // The run reads its own copies of the sources: the tree's is told at once, not at the next load.
    TBlogTreeNode *node = FindSourceNode(read.ID);
    auto *shown = node ? dynamic_cast<TqxBlogSource *>(node->data.source) : nullptr;
    if (!shown || shown->parseerror == feed->parseerror)
        return;
    shown->parseerror = feed->parseerror;
    frmBlogTree1->Changed(node);
}

TfrmProgress *TForm1::ShowProgressWindow()
{
    if (!FUpdate->progress) {
        auto *window = new TfrmProgress(this);
        window->OnAbort = [this] { AbortUpdate(); };
        FUpdate->progress = window;
    }
    FUpdate->progress->show();
    FUpdate->progress->raise();
    return FUpdate->progress;
}

TfrmProgress *TForm1::ProgressWindow() const
{
    return FUpdate ? FUpdate->progress.data() : nullptr;
}

void TForm1::CloseProgressWindow()
{
    if (TfrmProgress *window = ProgressWindow()) {
        FUpdate->progress = nullptr;
        window->OnAbort = nullptr;
        window->hide();
        window->deleteLater();
    }
}

TfrmSmallProgress *TForm1::SmallProgress()
{
    if (!FUpdate->smallProgress)
        FUpdate->smallProgress = new TfrmSmallProgress(this);
    return FUpdate->smallProgress;
}

// --- the phases ---

void TForm1::NoConnection()
{
    FUpdateAborted = true;
    FUpdateIdle = true;
    FUpdate->statusPaint->stop();
    FUpdate->statusPacer.Cancel();
    FUpdateRunning = false;
    FReading = false;
    tmrTray->stop();
    if (frmMainToolBar)
        frmMainToolBar->SetDownloading(false);
    FStatusText.clear();
    SetTrayState(QString(), 0);
    CloseProgressWindow();
    plat::ShowMessage(QStringLiteral("You need to be connected to the Internet to send messages to your friends, please "
                                     "check that you are connected."));
}

void TForm1::FeedsRead()
{
    FTreeCountsValid = false;
    SaveNewItems();
    FReading = false;
}

void TForm1::SetVocaBase(TVocaBase *vocaBase)
{
    FUpdate->updateVocaBase = vocaBase;
}

void TForm1::SaveNewItems()
{
    if (!FUpdate->run)
        return;
    FStatusText = QStringLiteral("Saving feeds...");
    if (FUpdateAborted) {
        if (frmMainToolBar)
            frmMainToolBar->SetDownloading(false);
        CloseProgressWindow();
        ItemsSaved();
        return;
    }
    TReadInNewFeeds &run = *FUpdate->run;
    if (run.newItems->Count() == 0) {
        // Nothing new (every feed unchanged): nothing to save or learn, so no saving thread.
        FUpdate->updateVocaBase = nullptr;
        later([this] { ItemsSaved(); });
        return;
    }
    auto thread = std::make_unique<TSaveNewItemsThread>(FDatabasePath, FPreferences->GetDownloadScoreWeight(),
                                                        run.textAnalyser.get(), run.newItems.get());
    // The first update after the set-up wizard started learns nothing: the wizard's vocabulary
    // comes first.
    thread->analyseText = !(FWizardStarted && FUpdateCount <= 1) && FDictionary;
    thread->followPermalink = FPreferences->GetFollowPermalinkAndAnalyse();
    thread->publishDateFlag = FPreferences->GetSaveItemsAsPublishDate();
    thread->OnFeedProgress = [this](int maximum, int position, const TFeedProgressInfo &info) {
        FeedProgress(maximum, position, info);
    };
    thread->OnVocaBase = [this](TVocaBase *vocaBase) { SetVocaBase(vocaBase); };
    thread->OnTerminate = [this](TThread *) { later([this] { ItemsSaved(); }); };
    thread->FreeOnTerminate = false;
    thread->Priority = TThreadPriority::tpLowest;
    FUpdate->saveThread = std::move(thread);
    FUpdate->saveThread->Start();
}

void TForm1::ItemsSaved()
{
    bool saveFailed = false;
    if (FUpdate->saveThread && !FUpdate->saveThread->FatalException.isEmpty()) {
        saveFailed = true;
        plat::ShowMessage(FUpdate->saveThread->FatalException + QStringLiteral(" while saving items."));
    }
    TVocaBase *updateVocabulary = FUpdate->updateVocaBase.load();
    // An update that learnt no word has nothing to offer.
    const bool hasWords = updateVocabulary && updateVocabulary->GetConcepts(false)->Count() > 0;
    if (plat::OfferWordsForRating(FUpdateAborted, hasWords, FNewDay, FAutoUpdate) && OnOfferWordsForRating) {
        TVocaBase *main = FVocaBase.get();
        const TRatingChoice choice = OnOfferWordsForRating(
            *updateVocabulary,
            [main](const TConcept &word, int weight, int kind) { main->AddConcept(word, weight, kind); });
        if (choice.accepted) {
            if (FPreferences->GetUpdateVocabaseWhenDownloading()) {
                const std::unique_ptr<TConceptList> concepts = updateVocabulary->CopyConcepts();
                for (int i = 0; i < concepts->Count(); ++i) {
                    TConcept word;
                    word.Concept = concepts->Concept(i)->Concept;
                    FVocaBase->AddConcept(word, FPreferences->GetDownloadScoreWeight(), 0);
                }
                FVocaBase->SaveToFile();
            }
            try {
                TqxSmartFeeds readLists;
                readLists.Load();
                if (plat::StoreDailyReadList(readLists, choice.veryInteresting)) {
                    readLists.Save();
                    FDailyReadListChanged = true;
                }
            } catch (const std::exception &e) {
                qWarning("Quillbox: the daily read list could not be saved: %s", e.what());
            }
        }
    }
    // The run's articles are in the store now: the run goes (freed on the worker, it holds every
    // article read) before the scoring loads the new articles again, so the two are never in
    // memory together. A single-feed update makes a new run.
    if (FUpdate->run) {
        std::shared_ptr<TReadInNewFeeds> run(FUpdate->run.release());
        offMainThread([run = std::move(run)]() mutable { run.reset(); });
    }
    FStatusText = QStringLiteral("Scoring feeds...");
    // A failed save is told once above; scoring the same store would only fail again.
    if (FUpdateAborted || saveFailed)
        ScoringDone();
    else
        StartScoring();
}

void TForm1::StartScoring()
{
    if (!FUpdate->textAnalyser) {
        FUpdate->textAnalyser = std::make_unique<TqxTextAnalyser>(false);
        FUpdate->textAnalyser->SetDictionaryWords(FDictionary ? &FDictionary->words : nullptr);
        FUpdate->textAnalyser->SetExcludeWords(FDictionary ? &FDictionary->excludeWords : nullptr);
    }
    auto thread = std::make_unique<TScoreItemsThread>(FDatabasePath, FVocaBase.get(), *FUpdate->textAnalyser);
    thread->OnProgress = [this](TScoreItemsThread *, const QString &text, int maximum, int position) {
        ScoringProgress(text, maximum, position);
    };
    thread->OnError = [](TScoreItemsThread *, const QString &message) { plat::ShowMessage(message); };
    if (FPreferences->GetRescoreEachUpdate() && FFilter) {
        thread->rescoreFrom = FFilter->articleDates.dateFrom;
        thread->rescoreTo = FFilter->articleDates.dateTo;
    }
    thread->pastDays = FPreferences->GetScorePastDays();
    if (FUpdate->lastRescoredPath == FDatabasePath)
        thread->lastRescored = FUpdate->lastRescored;
    thread->OnTerminate = [this](TThread *) { later([this] { ScoringDone(); }); };
    thread->FreeOnTerminate = false;
    thread->Priority = TThreadPriority::tpLowest;
    FUpdate->scoreThread = std::move(thread);
    FUpdate->scoreThread->Start();
}

void TForm1::ScoringProgress(const QString &text, int maximum, int position)
{
    TFeedProgressInfo info;
    info.detailText = text;
    FeedProgress(maximum, position, info);
}

void TForm1::ScoringDone()
{
    tmrTray->stop();
    TScoreItemsThread *scoring = FUpdate->scoreThread.get();
    if (scoring && !scoring->FatalException.isEmpty())
        plat::ShowMessage(scoring->FatalException + QStringLiteral(" while scoring items"));
    if (scoring) {
        FUpdate->lastRescored = scoring->FatalException.isEmpty() ? scoring->rescored : TRescoredRange();
        FUpdate->lastRescoredPath = scoring->databasePath;
    }
    if (frmMainToolBar)
        frmMainToolBar->SetDownloading(false);
    CloseProgressWindow();
    // The new articles are those the saving stored: the scorer's count also holds the articles it
    // scored again (the rescored date range), which are not new.
    const int newArticles = FUpdate->saveThread ? FUpdate->saveThread->savedCount : 0;
    // Only new articles make the next showing of the window load the database again.
    FNewContent = newArticles > 0;
    const plat::TUpdateEnd end =
        plat::EndOfUpdate(scoring != nullptr, newArticles, isVisible(), FMinimized || isMinimized());
    FTrayImage = end.trayImage;
    SetTrayState(end.trayHint, end.trayImage);
    if (!end.alert.isEmpty())
        SendAlert(end.alert);
    // The finished threads (the update's vocabulary, the analysers, their store connections) are
    // freed on the worker, and the tree and calendars are read back there too; the main thread
    // only fills the views from what was read. The update is idle once that is done.
    FUpdate->updateVocaBase = nullptr;
    std::shared_ptr<TScoreItemsThread> scored(FUpdate->scoreThread.release());
    std::shared_ptr<TSaveNewItemsThread> saved(FUpdate->saveThread.release());
    // Moved in: the last reference is dropped on the worker, whichever side finishes first.
    offMainThread([scored = std::move(scored), saved = std::move(saved)]() mutable {
        scored.reset();
        saved.reset();
    });
    const auto idle = [this] {
        FUpdateIdle = true;
        FUpdateRunning = false;
    };
    if (end.reload) {
        auto snapshot = std::make_shared<TStoreSnapshot>();
        const QString path = FDatabasePath;
        offMainThread([this, snapshot, path, idle] {
            snapshot->Load(path);
            backOnMainThread([this, snapshot, idle] {
                showStoreSnapshot(*snapshot);
                if (OnNewContent)
                    OnNewContent();
                // Idle once the list has been taken: its load went to the worker just now, and
                // the worker and the steps back keep their order.
                offMainThread([this, idle] { backOnMainThread([this, idle] { later(idle); }); });
            });
        });
    } else {
        later(idle);
    }

    FUpdate->statusPaint->stop();
    FUpdate->statusPacer.Cancel();
    // Feeds that failed stay told on the status line until the next update.
    FUpdateSummary = FFeedsFailed == 0 ? QString()
                     : FFeedsFailed == 1
                         ? QStringLiteral("1 subscription could not be updated (its hint says why)")
                         : QStringLiteral("%1 subscriptions could not be updated (their hints say why)").arg(FFeedsFailed);
    SetStatusText(2, FUpdateSummary.isEmpty() ? QStringLiteral("Done") : QStringLiteral("Done; ") + FUpdateSummary);
    ProgressBar->setValue(0);
    ProgressBar->setVisible(false);
    FUploadDue = true;

    if (FDailyReadListChanged) {
        FDailyReadListChanged = false;
        try {
            TqxSmartFeeds readLists;
            readLists.Load();
            if (TqxSmartFeed *daily = readLists.FindDaily())
                frmBlogTree1->MarkReadListProcessing(*daily, false);
        } catch (const std::exception &) {
        }
    }

    // The next automatic update comes one full interval after this end.
    tmrDownloadNewFeeds->stop();
    if (FPreferences->GetNewFeedsIntervall() != 0)
        tmrDownloadNewFeeds->start();
}

void TForm1::AbortUpdate()
{
    FUpdateAborted = true;
    if (FUpdate->run)
        FUpdate->run->Abort();
    if (FUpdate->scoreThread)
        FUpdate->scoreThread->Abort();
}

// --- one subscription ---

void TForm1::SingleFeedUpdate(TBlogTreeNode *node)
{
    if (!node || !node->data.source || !FStore)
        return;
    // The reader needs the text analyser of a run; before the first update one is made unstarted.
    if (!FUpdate->run) {
        FUpdate->run = std::make_unique<TReadInNewFeeds>(
            FStore.get(), false, false, nullptr, nullptr, nullptr, 0, TUpdateAnalyser::Factory());
        if (FDictionary && FUpdate->run->textAnalyser)
            FUpdate->run->textAnalyser->SetDictionary(&FDictionary->words, &FDictionary->excludeWords);
        FUpdate->run->OnOffline = [this](TReadInNewFeeds *) { NoConnection(); };
    }
    TReadInRSS reader;
    reader.SetStore(FStore.get());
    reader.SetTextAnalyser(FUpdate->run->textAnalyser.get());
    try {
        reader.ReadSource(node->data.source, true);
    } catch (const std::exception &e) {
        qWarning("Quillbox: the subscription could not be read: %s", e.what());
    }
    frmBlogTree1->Changed(node);
}
