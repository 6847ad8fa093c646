#pragma once
// TVocaBaseAnalyser: analyses a text and merges its words into a vocabulary base, with a weight that
// depends on the word classes. TVocaBaseAnalyserThread runs it on a queue of texts the user has read,
// turning reading time and reading speed into weights; its events arrive on the main thread.
#include "feeds/qxTextAnalyser.h"
#include "platform/rtl/Thread.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TConcept;
class TLoadDictionary;
class TVocaBase;

class TVocaBaseAnalyser : public TqxTextAnalyser {
public:
    // Pieces of this many characters are analysed one after the other.
    static constexpr int PieceSize = 100000;

    // An analyser with hyphenation over its own dictionary, "dictionary/dictionary.dat" in the data
    // folder. Raises EResourceError when the syllable table is missing.
    explicit TVocaBaseAnalyser(TVocaBase *vocaBase);
    // Over lists the caller keeps (not owned); skips numbers; loads no syllable table.
    static std::unique_ptr<TVocaBaseAnalyser> CreateWithDictionary(TDictionaryWords *dictionaryWords,
                                                                   TVocaBase *vocaBase, TStringList *excludeWords);
    static std::unique_ptr<TVocaBaseAnalyser> CreateWithoutBase(TDictionaryWords *dictionaryWords,
                                                                TStringList *excludeWords);
    // Saves its vocabulary base.
    ~TVocaBaseAnalyser() override;

    // Analyses the text into words and merges every word as a concept into the base (when there is
    // one), reporting each to OnConcept: words that make word groups with full weight, the others
    // with a part of it (0.8; for unknown words 0.5, or 0.2 when 20 % or more of the words are
    // unknown). A failure on one word skips it.
    void Analyse(const QString &text, int weight, int readTime, bool dropClass4);
    // Analyse in two steps: the words of a text (independent of any base, so analysers of several
    // threads may prepare texts at once), then their merge into the base. Merging prepared texts in
    // the order given leaves the base as analysing them one after the other does.
    struct TPrepared {
        TWords words;
        std::unique_ptr<TStringList> groups;
        int unknownPercent = 0;
    };
    void Prepare(const QString &text, bool dropClass4, TPrepared &out);
    void Merge(const TPrepared &prepared, int weight, int readTime);
    void ReloadVocaBase();
    void SaveVocaBase();

    // The share of class-4 words, in percent, truncated; 0 for no words.
    static int Class4Percent(const TWords &words);
    // The texts of up to four neighbouring words (of more than 2 characters, not of class 14) that
    // hold a noun or proper noun; sorted, without duplicates.
    static std::unique_ptr<TStringList> WordGroups(const TWords &words);
    // The words of the text analysed in pieces of PieceSize characters into one collection; the
    // number of tokens of all pieces.
    static int AnalyseInPieces(TqxTextAnalyser &analyser, const QString &text, TWords &words, bool dropClass4,
                               bool markNames);

    TVocaBase *vocaBase = nullptr;
    bool ownsDictionary = false;
    std::function<void(TVocaBaseAnalyser *sender, const TConcept &item, int weight)> OnConcept;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    // For the factories above.
    TVocaBaseAnalyser(Key, bool useHyphens, TVocaBase *base);

private:

    std::unique_ptr<TLoadDictionary> m_dictionary;
};

// One queued text.
struct TAnalyseQueDetail {
    int kind = 0;            // 0 plain text, 1 article
    int seconds = 0;         // reading time
    int articleId = 0;
    int readMode = 0;        // 1 normal, 2 fast, 3 skim
    void *article = nullptr; // passed through to OnArticleRead
    int earlierReadTime = 0;
    int reference = 0;
};

class TVocaBaseAnalyserThread : public TThread {
public:
    // Created suspended: Start() runs it.
    TVocaBaseAnalyserThread(TDictionaryWords *dictionaryWords, TStringList *excludeWords);
    ~TVocaBaseAnalyserThread() override;

    // Append to the queue. False when the thread has closed its queue (it found it empty and ends,
    // or it was terminated): the text was not taken, and a new thread must handle it.
    bool QueueText(const QString &text, int seconds);
    bool QueueItem(const QString &text, int readMode, void *article, int reference, int earlierReadTime,
                   int articleId, int seconds);
    int QueueCount();

    // Reading speeds in words per minute ("readspeednormal", "readspeedfast", "readspeedskim"), the
    // weight base ("BrowseScoreWeight") and the result factors in percent. Set before Start().
    int readSpeedNormal = 100;
    int readSpeedFast = 100;
    int readSpeedSkim = 100;
    int weightBase = 700;
    int positiveFactor = 0;
    int negativeFactor = 0;

    // All three run on the main thread.
    std::function<void(TVocaBaseAnalyserThread *sender, const TConcept &item, int weight)> OnConcept;
    std::function<void(TVocaBaseAnalyserThread *sender, int articleId, void *article, int level, int effectiveSeconds)>
        OnArticleRead;
    std::function<void(TVocaBaseAnalyserThread *sender, TWords &words, int effectiveSeconds, int result)> OnWordsRead;

protected:
    void Execute() override;

private:
    void handleText(const QString &text, const TAnalyseQueDetail &detail);
    void handleArticle(const QString &text, const TAnalyseQueDetail &detail);

    std::mutex m_queueLock;
    std::deque<std::pair<QString, TAnalyseQueDetail>> m_queue;
    bool m_closed = false;
    std::unique_ptr<TVocaBaseAnalyser> m_vocaAnalyser;
    std::unique_ptr<TqxTextAnalyser> m_analyser;
    TDictionaryWords *m_dictionaryWords;
    TStringList *m_excludeWords;
};
