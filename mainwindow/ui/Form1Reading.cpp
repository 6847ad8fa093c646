// What the main form learns from reading and rating, and two background checks it starts: the
// read lists recomputed with the tree's "being processed" marks, and the feed links of a page.
#include "mainwindow/ui/Form1UpdateParts.h"

#include "core/GlobalQuillbox.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "feeds/qxTextAnalyser.h"
#include "mainwindow/ProcessSmartFeeds.h"
#include "mainwindow/UpdateCycle.h"
#include "mainwindow/ui/formBlogTree.h"

#include <QTimer>

// --- reading time ---

void TForm1::ArticleRead(const TArticleReadInfo &article, int seconds)
{
    // The reading that follows a rating is not learnt twice.
    if (article.itemId == FLastRatedItem) {
        // Clearing the mark makes the skip good for one reading only: the next reading of the same
        // article is learnt as usual. If another article is read first, that one is learnt and the
        // mark stays.
        FLastRatedItem = 0;
        return;
    }
    QString text;
    try {
        text = plat::ReadingText(article);
    } catch (...) {
        // A text that could not be had becomes an empty one, which QueueReadAnalysis drops, so
        // this reading leaves no trace.
        text.clear();
    }
    QueueReadAnalysis(text, seconds, article.readMode, article.sourceId, article.measure, article.earlierSeconds,
                      article.itemId);
}

// Hands a read text to the one analyser thread kept in FUpdate->readAnalyser, making or replacing
// the thread when needed. Results come back through the handlers set here, which end in
// ReadTimeMeasured and WordsRead.
void TForm1::QueueReadAnalysis(const QString &text, int seconds, int readMode, int32_t sourceId, int measure,
                               int earlierSeconds, int32_t itemId)
{
    if (text.isEmpty())
        return;
    TVocaBaseAnalyserThread *&analyser = FUpdate->readAnalyser;
    if (analyser && analyser->Finished()) {
        // It found its queue empty and ended: a new one takes the text.
        analyser->WaitFor();
        delete analyser;
        analyser = nullptr;
    }
    if (!analyser) {
        analyser = new TVocaBaseAnalyserThread(FDictionary ? &FDictionary->words : nullptr,
                                               FDictionary ? &FDictionary->excludeWords : nullptr);
        // The form deletes the thread itself, after WaitFor. A thread that freed itself would
        // leave readAnalyser dangling for the Finished() test of the next call.
        analyser->FreeOnTerminate = false;
        TVocaBase *main = FVocaBase.get();
        analyser->OnConcept = [main](TVocaBaseAnalyserThread *, const TConcept &word, int weight) {
            main->AddConcept(word, weight, 0);
        };
        analyser->OnArticleRead = [this](TVocaBaseAnalyserThread *, int articleId, void *article, int level,
                                         int effectiveSeconds) {
            ReadTimeMeasured(articleId, int32_t(reinterpret_cast<intptr_t>(article)), level, effectiveSeconds);
        };
        analyser->OnWordsRead = [this](TVocaBaseAnalyserThread *, TWords &words, int effectiveSeconds, int result) {
            WordsRead(words, effectiveSeconds, result);
        };
        // These settings are read when a thread is made, so a changed preference takes effect with
        // the next thread, not with the one still running.
        analyser->readSpeedNormal = FPreferences->GetReadSpeedNormal();
        analyser->weightBase = FPreferences->GetBrowseScoreWeight();
        analyser->readSpeedSkim = FPreferences->GetReadSpeedSkim();
        analyser->readSpeedFast = FPreferences->GetReadSpeedFast();
    }
    // The source id goes through as the article object and comes back with the measured time.
    void *const article = reinterpret_cast<void *>(intptr_t(sourceId));
    // The thread can end between the Finished() test above and this call. The refused text is not
    // lost: the old thread is deleted, the pointer nulled, and the repeated call makes a new one.
    if (!analyser->QueueItem(text, readMode, article, measure, earlierSeconds, itemId, seconds)) {
        analyser->WaitFor();
        delete analyser;
        analyser = nullptr;
        QueueReadAnalysis(text, seconds, readMode, sourceId, measure, earlierSeconds, itemId);
        return;
    }
    // Started only once its first text is queued, since a thread that finds its queue empty ends.
    if (!analyser->Started())
        analyser->Start();
}

void TForm1::ReadTimeMeasured(int32_t itemId, int32_t sourceId, int level, int seconds)
{
    // Comes before the store test, so the display is updated without a store too. It gets the
    // level as measured, while the log below gets it clamped: a level of 6 is logged as 4, -1 as
    // 0.
    if (OnArticleReadingShown)
        OnArticleReadingShown(itemId, seconds, level);
    if (!FStore)
        return;
    try {
        FStore->LogReading(itemId, seconds, uint8_t(std::clamp(level, 0, 4)));
        if (auto *source = dynamic_cast<TqxSubscription *>(FStore->sources.FindById(sourceId))) {
            // Whole minutes only: 150 seconds add 2, 59 add nothing.
            source->score += seconds / 60;
            // Other subscriptions get the new score in memory, but it is not saved here.
            if (dynamic_cast<TqxBlogSource *>(source)) {
                int32_t id = source->ID;
                FStore->SaveSource(source, id);
            }
        }
    } catch (const std::exception &e) {
        qWarning("Quillbox: the reading could not be stored: %s", e.what());
    }
}

void TForm1::WordsRead(TWords &words, int seconds, int result)
{
    // Each word is credited with the full seconds of the reading, not a share of them.
    for (int i = 0; i < words.Count(); ++i)
        FVocaBase->AddReadTime(words.GetWord(i)->word, result, seconds);
}

// Applies a rating at once, without the analyser thread: logs the stepped level, shows it, passes
// the step on to the words of the description and returns the new level.
uint8_t TForm1::AdjustInterest(int32_t itemId, const QString &description, uint8_t level, int step)
{
    if (!FUpdate->textAnalyser) {
        FUpdate->textAnalyser = std::make_unique<TqxTextAnalyser>(false);
        FUpdate->textAnalyser->SetDictionaryWords(FDictionary ? &FDictionary->words : nullptr);
        FUpdate->textAnalyser->SetExcludeWords(FDictionary ? &FDictionary->excludeWords : nullptr);
    }
    // Tells ArticleRead to skip the next reading of this article.
    FLastRatedItem = itemId;
    int count = 0;
    const std::unique_ptr<TStringList> words = FUpdate->textAnalyser->GetWords(description, true, count, false);
    const uint8_t stepped = TGlobalQuillbox::StepLevel(level, step);
    if (FStore) {
        try {
            // Zero seconds: a rating adds no reading time.
            FStore->LogReading(itemId, 0, stepped);
        } catch (const std::exception &e) {
            qWarning("Quillbox: the rating could not be stored: %s", e.what());
        }
    }
    if (OnArticleReadingShown)
        OnArticleReadingShown(itemId, 0, stepped);
    // The words get the raw step, not the level that came of it.
    if (words)
        for (const QString &word : *words)
            FVocaBase->AddReadTime(word, step, 0);
    return stepped;
}

// --- read lists ---

void TForm1::StartReadListThread()
{
    // One run at a time: a call during a run is dropped, not queued.
    if (FUpdate->readLists || FDatabasePath.isEmpty())
        return;
    auto thread = std::make_unique<TProcessSmartFeeds>(FDatabasePath);
    thread->OnReadListStarted = [this](const TqxSmartFeed &readList) {
        frmBlogTree1->MarkReadListProcessing(readList, true);
    };
    thread->OnReadListDone = [this](const TqxSmartFeed &readList) {
        frmBlogTree1->MarkReadListProcessing(readList, false);
    };
    thread->OnTerminate = [this](TThread *) {
        // Resetting the pointer destroys the thread object, which must not happen inside its own
        // handler, so it is handed to later().
        later([this] {
            // Reset first, so that ReadListsProcessing() is already false when
            // ReadListsProcessed() runs.
            FUpdate->readLists.reset();
            ReadListsProcessed();
        });
    };
    thread->FreeOnTerminate = false;
    FUpdate->readLists = std::move(thread);
    FUpdate->readLists->Start();
}

bool TForm1::ReadListsProcessing() const
{
    return FUpdate && FUpdate->readLists;
}

// --- feed-link probes ---

bool TForm1::FeedDiscovery(const QStringList &candidates, int tabIndex)
{
    // False means that nothing was started and the candidates were not kept.
    if (FUpdate->probe || candidates.isEmpty())
        return false;
    auto probe = std::make_unique<TqxProcessNewFeeds>(candidates, tabIndex);
    probe->OnFeedsFound = [this](TqxProcessNewFeeds *, TProbedFeeds found, int tab) {
        FeedLinksProbed(std::move(found), tab);
    };
    probe->OnTerminate = [this](TThread *) { later([this] { ProbeThreadDone(); }); };
    probe->FreeOnTerminate = false;
    FUpdate->probe = std::move(probe);
    FUpdate->probe->Start();
    return true;
}

bool TForm1::FeedProbeRunning() const
{
    return FUpdate && FUpdate->probe;
}

void TForm1::FeedLinksProbed(TProbedFeeds found, int tabIndex)
{
    // Results are filed under the tab's tag where TabTagAt is assigned, otherwise under its index.
    const QString key = QString::number(TabTagAt ? TabTagAt(tabIndex) : tabIndex);
    FFeedLinks.erase(key);
    const TProbedFeeds &stored = FFeedLinks[key] = std::move(found);
    if (FeedLinksFound)
        FeedLinksFound(stored);
}

void TForm1::ProbeThreadDone()
{
    // Until this runs, FeedDiscovery refuses new candidates, even if the results have already
    // arrived.
    FUpdate->probe.reset();
}
