#include "feeds/ScoreItems.h"

#include "core/model/qxRSSItem.h"
#include "core/qxSmartFeeds.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "feeds/VocaBase.h"
#include "platform/rtl/SysUtils.h"

#include <QHashFunctions>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The text of an article as the scoring analyses it.
QString scoringText(const TqxRSSItem &item)
{
    return item.title.trimmed() + u' ' + item.description.trimmed() + u' ' + item.permalinksource.trimmed();
}

// A word's hash in the lower case of ASCII (the reduced words of the analysis are ASCII letters and
// digits, and the dictionary compares them without regard to case).
quint64 wordHash(QStringView word)
{
    quint64 h = 1469598103934665603ull;
    for (const QChar c : word) {
        char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

// The words an article's analysis started its look-ups with, as a Bloom filter: a name added to
// the dictionary changes an analysis only when the text holds the name's first word.
class TWordFilter {
public:
    void Add(quint64 h)
    {
        for (int k = 0; k < 3; ++k) {
            const unsigned bit = unsigned(h >> (k * 11)) & (Bits - 1);
            m_bits[bit / 64] |= quint64(1) << (bit % 64);
        }
    }
    bool MayHold(quint64 h) const
    {
        for (int k = 0; k < 3; ++k) {
            const unsigned bit = unsigned(h >> (k * 11)) & (Bits - 1);
            if (!(m_bits[bit / 64] & (quint64(1) << (bit % 64))))
                return false;
        }
        return true;
    }

private:
    static constexpr unsigned Bits = 2048;
    std::array<quint64, Bits / 64> m_bits{};
};

// What the scoring stores of one article, found ahead by one of several threads.
struct TArticleScore {
    std::atomic<bool> ready{false};
    bool usable = false; // analysed as the pass would analyse it (no name new to the dictionary met)
    int score = 0;
    int images = 0;
    int words = 0;
    int flesch = 0;
    TWordClassCounts counts{};
    TWordFilter lookups;
};

// What one thread ahead of the pass works with, made once for the whole pass: an analyser that
// adds no name and a copy of the concepts of its own.
struct TAheadWorker {
    std::unique_ptr<TqxTextAnalyser> analyser;
    std::unique_ptr<TConceptList> concepts;
};

std::vector<TAheadWorker> aheadWorkers(const TqxTextAnalyser &model, const TConceptList &concepts, int articles,
                                       int threads)
{
    if (threads < 0) {
        // The pass keeps a core for itself (its checks, the store's writes).
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        threads = std::min<int>(int(cores) - 1, std::max(1, articles / 16));
    }
    std::vector<TAheadWorker> workers;
    for (int t = 0; t < threads; ++t) {
        TAheadWorker worker;
        worker.analyser = std::make_unique<TqxTextAnalyser>(true);
        worker.analyser->SetDictionaryWords(model.DictionaryWords());
        worker.analyser->SetExcludeWords(model.ExcludeWords());
        worker.analyser->deferNames = true;
        worker.concepts = std::make_unique<TConceptList>();
        worker.concepts->SetCaseSensitive(false);
        for (int i = 0; i < concepts.Count(); ++i)
            worker.concepts->AddOwned(std::make_unique<TConcept>(*concepts.Concept(i)));
        worker.concepts->SetSorted(true);
        workers.push_back(std::move(worker));
    }
    return workers;
}

// Analyses and scores the articles ahead of the pass, on several threads: each article's analysis
// depends only on its text and the dictionary, except that a name (a group of capitalised words)
// the dictionary lacks is added to it when met, which may change the analysis of any later
// article. The threads add none (deferNames): an article that meets such a name is left to the
// pass, and so is one whose words hold the first word of a name the pass added before it
// (TScoreAhead::Added). What is left is analysed by the pass itself, in order, as before.

class TScoreAhead {
public:
    // The workers' threads run for the articles of one page.
    TScoreAhead(std::vector<TAheadWorker> &workers, const TqxRSSCollection &items, const std::atomic<bool> &aborted)
        : m_items(items), m_aborted(aborted), m_results(size_t(items.Count()))
    {
        for (TAheadWorker &worker : workers)
            m_threads.emplace_back([this, &worker] { work(*worker.analyser, *worker.concepts); });
    }
    ~TScoreAhead()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

    // The result for article i, once it is there; none when the pass must analyse it itself.
    const TArticleScore *Result(int i)
    {
        if (m_threads.empty())
            return nullptr;
        TArticleScore &r = m_results[size_t(i)];
        r.ready.wait(false);
        if (!r.usable)
            return nullptr;
        for (const quint64 h : m_added)
            if (r.lookups.MayHold(h))
                return nullptr;
        return &r;
    }
    // A name the pass added to the dictionary.
    void Added(const QString &name)
    {
        const qsizetype blank = name.indexOf(u' ');
        m_added.push_back(wordHash(QStringView(name).left(blank < 0 ? name.size() : blank)));
    }

private:
    void work(TqxTextAnalyser &analyser, const TConceptList &concepts)
    {
        for (;;) {
            const int i = m_next.fetch_add(1);
            if (i >= m_items.Count())
                return;
            TArticleScore &r = m_results[size_t(i)];
            if (!m_aborted && !m_stop) {
                try {
                    analyse(analyser, concepts, *m_items.GetItem(i), r);
                } catch (...) {
                    r.usable = false;
                }
            }
            r.ready.store(true);
            r.ready.notify_one();
        }
    }

    static void analyse(TqxTextAnalyser &analyser, const TConceptList &concepts, const TqxRSSItem &item,
                        TArticleScore &r)
    {
        const QString text = scoringText(item);
        TWords words;
        TStringList sentences;
        if (!analyser.AnalyseText(text, words, false, 3, QString(), true, &sentences) || analyser.nameDeferred)
            return;
        r.images = analyser.CountImages(item.htmldescription);
        r.score = TScoreItems::Score(words, concepts, item.sourceID);
        r.words = analyser.tokenCount;
        r.flesch = TqxTextAnalyser::Flesch(r.words, sentences.Count(), analyser.CountTextSyllables());
        std::copy(analyser.classCounters.begin(), analyser.classCounters.end(), r.counts.begin());
        analyser.ForEachReducedWord([&r](QStringView word) { r.lookups.Add(wordHash(word)); });
        r.usable = true;
    }

    const TqxRSSCollection &m_items;
    const std::atomic<bool> &m_aborted;
    std::vector<TArticleScore> m_results;
    std::vector<quint64> m_added; // the pass's thread only
    std::atomic<int> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace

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
    const TConceptList::Finder known(concepts);
    for (int i = 0; i < words.Count(); ++i) {
        try {
            const TWord *w = words.GetWord(i);
            const TConcept *c = known.Find(w->word);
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
    // A copy: the user's base may be reloaded or reset while the pass runs.
    const std::unique_ptr<TConceptList> concepts = vocaBase ? vocaBase->CopyConcepts() : std::make_unique<TConceptList>();
    rescored = TRescoredRange();
    if (endDate > 0 && startDate > 0) {
        // The articles of the range are scored again only when that can change their scores: an
        // article's text stays as saved, so its score changes only with the concepts. A range
        // inside the one the last pass scored again with the same concepts is left as it is (the
        // articles saved since then are unscored and scored below).
        // The store takes the range as whole days.
        const TDateTime fromDay = std::floor(startDate), toDay = std::floor(endDate);
        const size_t fingerprint = ConceptsFingerprint(*concepts);
        const bool same = lastRescored.done && lastRescored.concepts == fingerprint && fromDay >= lastRescored.from
                          && toDay <= lastRescored.to;
        if (same) {
            rescored = lastRescored;
        } else {
            store->ResetScores(startDate, endDate);
            rescored = TRescoredRange{fromDay, toDay, fingerprint, false};
        }
    }
    // The articles are read a page at a time, so that a large update's articles are not all in
    // memory at once; the pages together are what one read of them all would give.
    const TqxSQLite::TUnscored unscored = store->CountUnscoredItems(pastDays);
    articleCount = unscored.count;
    if (articleCount > 0) {
        store->BeginTransaction();
        const int step = std::clamp(articleCount / 100, 10, 50);
        bool errorShown = false;
        std::vector<QString> added;
        m_textAnalyser->addedNames = &added;
        const auto forget = qScopeGuard([this] { m_textAnalyser->addedNames = nullptr; });
        std::vector<TAheadWorker> workers =
            aheadThreads == 0 ? std::vector<TAheadWorker>()
                              : aheadWorkers(*m_textAnalyser, *concepts, articleCount, aheadThreads);
        int i = 0;
        int32_t after = std::numeric_limits<int32_t>::min();
        for (;;) {
            if (aborted)
                break;
            store->LoadUnscoredItemsPage(unscored, after, std::max(1, pageSize));
            TqxRSSCollection &items = *store->items;
            if (items.Count() == 0)
                break;
            after = items.GetItem(items.Count() - 1)->id;
            // The names the pass adds to the dictionary on one page are there before the next
            // page's helpers start.
            TScoreAhead ahead(workers, items, aborted);
            for (int k = 0; k < items.Count() && !aborted; ++k, ++i) {
                if (i % step == 0) {
                    progress(QStringLiteral("Scoring ..."), articleCount, i);
                    store->CommitTransaction();
                    store->BeginTransaction();
                }
                TqxRSSItem *item = items.GetItem(k);
                if (const TArticleScore *found = ahead.Result(k)) {
                    store->UpdateItemStatistics(found->score, item->id, 0, found->images, found->words,
                                                int32_t(item->description.size()), found->flesch, found->counts);
                    continue;
                }
                const QString text = scoringText(*item);
                TWords words;
                TStringList sentences;
                added.clear();
                const bool analysed = m_textAnalyser->AnalyseText(text, words, false, 3, QString(), true, &sentences);
                for (const QString &name : added)
                    ahead.Added(name);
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
        }
        store->items->FreeItems();
        progress(QStringLiteral("Scoring ..."), 1, 1);
        store->CommitTransaction();
    }
    if (rescored.to > 0 && !aborted)
        rescored.done = true;
    progress(QStringLiteral("Scored finished"), 1, 1);
}

size_t TScoreItems::ConceptsFingerprint(const TConceptList &concepts)
{
    size_t seed = qHash(concepts.Count());
    for (int i = 0; i < concepts.Count(); ++i) {
        const TConcept *c = concepts.Concept(i);
        if (!c)
            continue;
        seed = qHashMulti(seed, c->Concept, c->Frequency, c->Weight, c->ExtraWeight, c->wordType);
    }
    return seed;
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
    m_score->lastRescored = lastRescored;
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
    rescored = m_score->rescored;
    // The pass's analyser and the connection of its own go with the thread: freeing them (and
    // the thousands of articles loaded) would otherwise hold up whoever deletes the thread.
    {
        std::lock_guard<std::mutex> lock(m_scoreLock);
        m_score.reset();
    }
    m_ownStore.reset();
}
