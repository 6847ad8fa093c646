#include "feeds/UpdateAnalyser.h"

#include "core/model/qxRSSItem.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "feeds/qxTextAnalyser.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Learns the texts of an update: their words are found by analysers of a few threads of its own,
// and merged into the base by the caller's thread in the order the texts were given, so that the
// base is the one that analysing them one after the other would give. The analysis of a text needs
// only the dictionary lists (which carry their own lock); the base is touched only by the merge.
class TVocabularyLearner : public IVocabularyLearner {
public:
    TVocabularyLearner(const QString &file, TDictionaryWords *dictionary, TStringList *exclude)
        : m_base(std::make_unique<TVocaBase>(file)),
          m_analyser(TVocaBaseAnalyser::CreateWithDictionary(dictionary, m_base.get(), exclude)),
          m_dictionary(dictionary), m_exclude(exclude)
    {
    }
    ~TVocabularyLearner() override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &worker : m_workers)
            worker.join();
        // The analyser saves its base when freed: the base of the update is written only when
        // the main form keeps it, so detach it first.
        m_analyser->vocaBase = nullptr;
    }

    void AnalyseText(const QString &text, int weight) override
    {
        startWorkers();
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // Bounded: a fast reader does not queue the whole update's words in memory.
            m_done.wait(guard, [this] { return m_given - m_merged < MaxAhead || m_slots.front().ready; });
            Slot slot;
            slot.text = text;
            slot.weight = weight;
            m_slots.push_back(std::move(slot));
            ++m_given;
        }
        m_wake.notify_one();
        mergeReady(false);
    }

    TVocaBase *VocaBase() override
    {
        mergeReady(true);
        return m_base.get();
    }

private:
    static constexpr qsizetype MaxAhead = 512;

    struct Slot {
        QString text;
        int weight = 0;
        bool taken = false;
        bool ready = false;
        bool failed = false;
        TVocaBaseAnalyser::TPrepared prepared;
    };

    void startWorkers()
    {
        if (!m_workers.empty())
            return;
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        // The caller's thread keeps a core for its own work (saving, merging).
        for (unsigned n = 0; n + 1 < cores; ++n)
            m_workers.emplace_back([this] { work(); });
    }

    void work()
    {
        const auto analyser = TVocaBaseAnalyser::CreateWithoutBase(m_dictionary, m_exclude);
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stopping || m_nextToTake < m_merged + qsizetype(m_slots.size()); });
            if (m_stopping)
                return;
            Slot &slot = m_slots[size_t(m_nextToTake - m_merged)];
            ++m_nextToTake;
            slot.taken = true;
            // The deque's elements stay where they are while others are added or taken off the
            // front (this one is not taken off before it is ready).
            guard.unlock();
            bool failed = false;
            try {
                analyser->Prepare(slot.text, false, slot.prepared);
            } catch (...) {
                failed = true; // the text is skipped, as one that fails in a single analyser
            }
            guard.lock();
            slot.failed = failed;
            slot.ready = true;
            m_done.notify_all();
        }
    }

    // Merges the texts analysed so far in the order given; with all, waits for every one.
    void mergeReady(bool all)
    {
        for (;;) {
            Slot slot;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                if (m_slots.empty())
                    return;
                if (all)
                    m_done.wait(guard, [this] { return m_slots.front().ready; });
                else if (!m_slots.front().ready)
                    return;
                slot = std::move(m_slots.front());
                m_slots.pop_front();
                ++m_merged;
            }
            m_done.notify_all();
            if (!slot.failed) {
                try {
                    m_analyser->Merge(slot.prepared, slot.weight, 0);
                } catch (...) {
                }
            }
        }
    }

    std::unique_ptr<TVocaBase> m_base;
    std::unique_ptr<TVocaBaseAnalyser> m_analyser; // merges into the base
    TDictionaryWords *m_dictionary;
    TStringList *m_exclude;
    std::vector<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_wake; // a text to analyse, or the end
    std::condition_variable m_done; // a text analysed, or one merged
    std::deque<Slot> m_slots;       // given, not yet merged; the first is text number m_merged
    qsizetype m_given = 0;
    qsizetype m_merged = 0;
    qsizetype m_nextToTake = 0;
    bool m_stopping = false;
};

} // namespace

TUpdateAnalyser::TUpdateAnalyser() : m_analyser(std::make_unique<TqxTextAnalyser>(true)) {}

TUpdateAnalyser::~TUpdateAnalyser() = default;

void TUpdateAnalyser::SetDictionary(TDictionaryWords *dictionaryWords, TStringList *excludeWords)
{
    m_analyser->SetDictionaryWords(dictionaryWords);
    m_analyser->SetExcludeWords(excludeWords);
}

void TUpdateAnalyser::AddStatistics(TqxRSSItem &item)
{
    item.images = m_analyser->CountImages(item.htmldescription);
    int count = 0;
    const auto words = m_analyser->GetWords(item.description, false, count, false);
    item.words = count;
    item.flesch = TqxTextAnalyser::Flesch(count, m_analyser->CountSentences(item.description),
                                          m_analyser->CountSyllables(*words));
    item.itemsize = static_cast<int32_t>(item.description.size());
}

std::unique_ptr<IVocabularyLearner> TUpdateAnalyser::NewLearner(const QString &vocaBaseFile)
{
    return std::make_unique<TVocabularyLearner>(vocaBaseFile, m_analyser->DictionaryWords(), m_analyser->ExcludeWords());
}

TUpdateAnalyserFactory TUpdateAnalyser::Factory()
{
    return [] { return std::make_unique<TUpdateAnalyser>(); };
}
