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
// and merged into the base by one more thread in the order the texts were given, so that the
// base is the one that analysing them one after the other would give. The analysis of a text needs
// only the dictionary lists (which carry their own lock); the base is touched only by the merge.
// The caller's thread only hands the texts over.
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
        m_done.notify_all();
        for (std::thread &worker : m_workers)
            worker.join();
        if (m_merger.joinable())
            m_merger.join();
        // The analyser saves its base when freed: the base of the update is written only when
        // the main form keeps it, so detach it first.
        m_analyser->vocaBase = nullptr;
    }

    void AnalyseText(const QString &text, int weight) override
    {
        startThreads();
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // Bounded: a fast reader does not queue the whole update's words in memory.
            m_done.wait(guard, [this] { return m_given - m_merged < MaxAhead; });
            Slot slot;
            slot.text = text;
            slot.weight = weight;
            m_slots.push_back(std::move(slot));
            ++m_given;
        }
        m_wake.notify_one();
    }

    // Every text given so far is merged first.
    TVocaBase *VocaBase() override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_done.wait(guard, [this] { return m_merged == m_given; });
        return m_base.get();
    }

private:
    static constexpr qsizetype MaxAhead = 512;

    struct Slot {
        QString text;
        int weight = 0;
        bool ready = false;
        bool failed = false;
        TVocaBaseAnalyser::TPrepared prepared;
    };

    void startThreads()
    {
        if (m_merger.joinable())
            return;
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        // The merging thread and the caller's (saving) take a core each between them.
        for (unsigned n = 0; n + 1 < cores; ++n)
            m_workers.emplace_back([this] { work(); });
        m_merger = std::thread([this] { merge(); });
    }

    void work()
    {
        const auto analyser = TVocaBaseAnalyser::CreateWithoutBase(m_dictionary, m_exclude);
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stopping || m_nextToTake < m_front + qsizetype(m_slots.size()); });
            if (m_stopping)
                return;
            // The deque's elements stay where they are while others are added or taken off the
            // front (this one is not taken off before it is ready).
            Slot &slot = m_slots[size_t(m_nextToTake - m_front)];
            ++m_nextToTake;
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

    // Merges the analysed texts in the order given.
    void merge()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_done.wait(guard, [this] { return m_stopping || (!m_slots.empty() && m_slots.front().ready); });
            if (m_stopping)
                return;
            Slot slot = std::move(m_slots.front());
            m_slots.pop_front();
            ++m_front;
            guard.unlock();
            if (!slot.failed) {
                try {
                    m_analyser->Merge(slot.prepared, slot.weight, 0);
                } catch (...) {
                }
            }
            slot = Slot();
            guard.lock();
            ++m_merged;
            m_done.notify_all();
        }
    }

    std::unique_ptr<TVocaBase> m_base;
    std::unique_ptr<TVocaBaseAnalyser> m_analyser; // merges into the base
    TDictionaryWords *m_dictionary;
    TStringList *m_exclude;
    std::vector<std::thread> m_workers;
    std::thread m_merger;
    std::mutex m_lock;
    std::condition_variable m_wake; // a text to analyse, or the end
    std::condition_variable m_done; // a text analysed or merged, or the end
    std::deque<Slot> m_slots;       // given, not yet taken by the merge; the first is text number m_front
    qsizetype m_given = 0;
    qsizetype m_front = 0;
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
