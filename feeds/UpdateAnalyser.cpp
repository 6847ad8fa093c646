#include "feeds/UpdateAnalyser.h"

#include "core/model/qxRSSItem.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "feeds/qxTextAnalyser.h"

namespace {

class TVocabularyLearner : public IVocabularyLearner {
public:
    TVocabularyLearner(const QString &file, TDictionaryWords *dictionary, TStringList *exclude)
        : m_base(std::make_unique<TVocaBase>(file)),
          m_analyser(TVocaBaseAnalyser::CreateWithDictionary(dictionary, m_base.get(), exclude))
    {
    }
    ~TVocabularyLearner() override
    {
        // The analyser saves its base when freed: the base of the update is written only when
        // the main form keeps it, so detach it first.
        m_analyser->vocaBase = nullptr;
    }

    void AnalyseText(const QString &text, int weight) override { m_analyser->Analyse(text, weight, 0, false); }
    TVocaBase *VocaBase() override { return m_base.get(); }

private:
    std::unique_ptr<TVocaBase> m_base;
    std::unique_ptr<TVocaBaseAnalyser> m_analyser;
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
