#include "feeds/ScoreItems.h"

#include "core/model/qxRSSItem.h"
#include "core/qxSmartFeeds.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "feeds/VocaBase.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

// --- TScoreItems ---

TScoreItems::TScoreItems(TqxTextAnalyser &textAnalyser) : m_textAnalyser(std::make_unique<TqxTextAnalyser>(true))
{
    m_textAnalyser->SetDictionaryWords(textAnalyser.DictionaryWords());
    m_textAnalyser->SetExcludeWords(textAnalyser.ExcludeWords());
}

TScoreItems::~TScoreItems() = default;

void TScoreItems::progress(const QString &text, int maximum, int position)
{
    if (OnProgress)
        OnProgress(this, text, maximum, position);
}

int TScoreItems::Score(const TWords &words, const TConceptList &concepts, int /*sourceId*/)
{
    if (words.Count() < 5)
        return 0;
    int64_t total = 0;
    int counter = 1;
    for (int i = 0; i < words.Count(); ++i) {
        try {
            const TWord *w = words.GetWord(i);
            const TConcept *c = concepts.FindConcept(w->word);
            if (!c || c->Frequency < 2)
                continue;
            const int n = std::clamp(w->wordcount, 1, 100);
            const double factor = 1 + n / 100.0;
            const double v = c->Weight + std::exp(0.015 * c->Weight);
            if (c->wordType == 0)
                total += plat::Trunc(v * factor);
            else if (c->wordType == 1)
                total += plat::Trunc(double(plat::Trunc(v) + c->ExtraWeight) * factor);
            ++counter;
        } catch (const std::exception &) {
            // a word that fails is left out
        }
    }
    const int64_t divisor = counter > 10 ? counter : words.Count();
    return divisor > 0 ? int(total / divisor) : 0;
}

void TScoreItems::Start(TDateTime endDate, TDateTime startDate)
{
    readListsDone = 0;
    progress(QStringLiteral("About to process Smart Feeds"), 1, 0);
    {
        TqxSmartFeeds feeds;
        feeds.Load();
        TSmartFeedReadLists readLists(feeds);
        readListCount = readLists.ReadListCount();
        store->OnReadListDone = [this](TCustomStorage *, IReadList *) {
            ++readListsDone;
            progress(QStringLiteral("Processing Readlist..."), readListCount, readListsDone);
        };
        try {
            store->RefreshReadLists(readLists, 0, true);
        } catch (...) {
            store->OnReadListDone = nullptr;
            throw;
        }
        store->OnReadListDone = nullptr;
    }

    progress(QStringLiteral("About to score"), 1, 0);
    if (endDate > 0 && startDate > 0)
        store->ResetScores(startDate, endDate);
    store->LoadUnscoredItems(pastDays);
    TqxRSSCollection &items = *store->items;
    articleCount = items.Count();
    if (articleCount > 0) {
        store->BeginTransaction();
        // A copy: the user's base may be reloaded or reset while the pass runs.
        const std::unique_ptr<TConceptList> concepts =
            vocaBase ? vocaBase->CopyConcepts() : std::make_unique<TConceptList>();
        const int step = std::clamp(articleCount / 100, 10, 50);
        bool errorShown = false;
        for (int i = 0; i < articleCount && !aborted; ++i) {
            if (i % step == 0) {
                progress(QStringLiteral("Scoring ..."), articleCount, i);
                store->CommitTransaction();
                store->BeginTransaction();
            }
            TqxRSSItem *item = items.GetItem(i);
            const QString text =
                item->title.trimmed() + u' ' + item->description.trimmed() + u' ' + item->permalinksource.trimmed();
            TWords words;
            TStringList sentences;
            const bool analysed = m_textAnalyser->AnalyseText(text, words, false, 3, QString(), true, &sentences);
            if (!analysed) {
                m_textAnalyser->tokenCount = 0;
                m_textAnalyser->classCounters.fill(0);
                if (!errorShown && OnError)
                    OnError(QStringLiteral("Error in TScoreItems.Start"));
                errorShown = true;
            }
            const int images = m_textAnalyser->CountImages(item->htmldescription);
            const int score = Score(words, *concepts, item->sourceID);
            // The syllables of the text's words, from the tokens the analysis made (a refused analysis
            // made none).
            int syllables = 0;
            if (analysed) {
                syllables = m_textAnalyser->CountTextSyllables();
            } else {
                int tokens = 0;
                syllables = m_textAnalyser->CountSyllables(*m_textAnalyser->GetWords(text, false, tokens, false));
            }
            const int wordTotal = m_textAnalyser->tokenCount;
            const int flesch = TqxTextAnalyser::Flesch(wordTotal, sentences.Count(), syllables);
            TWordClassCounts counts{};
            std::copy(m_textAnalyser->classCounters.begin(), m_textAnalyser->classCounters.end(), counts.begin());
            store->UpdateItemStatistics(score, item->id, 0, images, wordTotal, int32_t(item->description.size()),
                                        flesch, counts);
        }
        progress(QStringLiteral("Scoring ..."), 1, 1);
        store->CommitTransaction();
    }
    progress(QStringLiteral("Scored finished"), 1, 1);
}

// --- TScoreItemsThread ---

TScoreItemsThread::TScoreItemsThread(const QString &path, TVocaBase *vocaBase, TqxTextAnalyser &textAnalyser)
    : TThread(true), databasePath(path), m_vocaBase(vocaBase), m_score(std::make_unique<TScoreItems>(textAnalyser))
{
}

TScoreItemsThread::~TScoreItemsThread()
{
    if (Started()) {
        Terminate();
        WaitFor();
    }
}

void TScoreItemsThread::Abort()
{
    {
        std::lock_guard<std::mutex> lock(m_scoreLock);
        if (m_score)
            m_score->Abort();
    }
    Terminate();
}

void TScoreItemsThread::Execute()
{
    m_score->vocaBase = m_vocaBase;
    TqxSQLite *use = store;
    if (!use) {
        m_ownStore = std::make_unique<TqxSQLite>(databasePath);
        use = m_ownStore.get();
    }
    m_score->store = use;
    m_score->pastDays = pastDays;
    m_score->OnProgress = [this](TScoreItems *, const QString &text, int maximum, int position) {
        Synchronize([&] {
            if (OnProgress)
                OnProgress(this, text, maximum, position);
        });
    };
    m_score->OnError = [this](const QString &message) {
        Synchronize([&] {
            if (OnError)
                OnError(this, message);
        });
    };
    m_score->Start(rescoreTo, rescoreFrom);
    articleCount = m_score->articleCount;
    // The pass's analyser and the connection of its own go with the thread: freeing them (and
    // the thousands of articles loaded) would otherwise hold up whoever deletes the thread.
    {
        std::lock_guard<std::mutex> lock(m_scoreLock);
        m_score.reset();
    }
    m_ownStore.reset();
}
