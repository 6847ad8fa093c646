#pragma once
// The feed update's text analysis: the run's TqxTextAnalyser (with hyphenation) over the
// word-class dictionary lists, and vocabulary analysers learning new articles into a fresh
// vocabulary base of the update.
#include "feeds/UpdateAnalysis.h"

#include <memory>

class TqxTextAnalyser;

class TUpdateAnalyser : public IUpdateAnalyser {
public:
    TUpdateAnalyser();
    ~TUpdateAnalyser() override;

    void SetDictionary(TDictionaryWords *dictionaryWords, TStringList *excludeWords) override;
    void AddStatistics(TqxRSSItem &item) override;
    std::unique_ptr<IVocabularyLearner> NewLearner(const QString &vocaBaseFile) override;

    static TUpdateAnalyserFactory Factory();

private:
    std::unique_ptr<TqxTextAnalyser> m_analyser;
};
