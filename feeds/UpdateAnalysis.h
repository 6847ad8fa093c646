#pragma once
// What the feed update uses of the text analysis: the run's analyser over the word-class
// dictionary lists, the text statistics of an article, and a vocabulary analyser that learns the
// texts of newly saved articles into a vocabulary base of the update.
//
// The text analysis implements these; an update made without an analyser reads and saves
// articles without statistics and learns nothing.
#include <QString>
#include <functional>
#include <memory>

class TDictionaryWords;
class TStringList;
class TVocaBase;
class TqxRSSItem;

// Learns texts into a vocabulary base that it owns. Used by one thread at a time.
class IVocabularyLearner {
public:
    virtual ~IVocabularyLearner() = default;
    // Analyses the text and merges its words into the base with that weight.
    virtual void AnalyseText(const QString &text, int weight) = 0;
    // The base learnt into; lives as long as the learner.
    virtual TVocaBase *VocaBase() = 0;
};

// The update run's text analyser. The run owns it; the saving and scoring threads use it after the
// run's workers have ended.
class IUpdateAnalyser {
public:
    virtual ~IUpdateAnalyser() = default;
    // The word-class dictionary and the exclude list; both stay the caller's.
    virtual void SetDictionary(TDictionaryWords *dictionaryWords, TStringList *excludeWords) = 0;
    // images (of htmldescription), words, flesch (of description) of one article.
    virtual void AddStatistics(TqxRSSItem &item) = 0;
    // A vocabulary analyser over the same dictionary lists, learning into a new base kept in the
    // file given (written only when the base is saved).
    virtual std::unique_ptr<IVocabularyLearner> NewLearner(const QString &vocaBaseFile) = 0;
};

using TUpdateAnalyserFactory = std::function<std::unique_ptr<IUpdateAnalyser>()>;
