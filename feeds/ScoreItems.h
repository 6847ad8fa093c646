#pragma once
// Article scoring: after an update has saved its new articles, TScoreItems refreshes the read lists
// and gives every unscored article a score of how well its words match the user's vocabulary base,
// with its text statistics. TScoreItemsThread runs it on a thread and a store connection of its own.
//
// The read lists are the user's file ("Quillbox/smartfeeds.xml" below the documents folder), read
// and written back by the pass.
#include "feeds/qxTextAnalyser.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TConceptList;
class TVocaBase;
class TqxSQLite;

// A rescoring range a pass has scored again, and the concepts it scored with. A later pass with
// the same concepts and a range inside that one would give the same scores again.
struct TRescoredRange {
    TDateTime from = 0; // whole days, as the store takes the range
    TDateTime to = 0;
    size_t concepts = 0; // the fingerprint of the concepts (ConceptsFingerprint)
    bool done = false;
};

class TScoreItems {
public:
    using TProgressEvent = std::function<void(TScoreItems *sender, const QString &text, int maximum, int position)>;

    // An analyser of its own with hyphenation, over the dictionary word list and exclude list of the
    // given analyser.
    explicit TScoreItems(TqxTextAnalyser &textAnalyser);
    ~TScoreItems();

    // The whole pass: read lists, the rescoring range (both days above 0), then every unscored
    // article of the last pastDays days.
    void Start(TDateTime endDate, TDateTime startDate);
    // The score of one text's words against the concepts (sorted by word, not case-sensitive).
    static int Score(const TWords &words, const TConceptList &concepts, int sourceId);
    // Stops the pass before the next article.
    void Abort() { aborted = true; }
    // What Score reads of each concept (word, frequency, weight, extra weight, word type), as one
    // number: equal lists give equal numbers.
    static size_t ConceptsFingerprint(const TConceptList &concepts);

    TqxSQLite *store = nullptr;     // not owned
    TVocaBase *vocaBase = nullptr;  // not owned; only read
    int articleCount = 0;
    int readListsDone = 0;
    int readListCount = 0;
    int pastDays = 3;
    // The range the last pass scored again (given), and the one this pass leaves scored (set
    // at its end; not done when it was aborted).
    TRescoredRange lastRescored;
    TRescoredRange rescored;
    // Threads that analyse articles ahead of the pass (whose results are those of the pass alone);
    // below 0: one fewer than the machine's cores; 0: the pass analyses every article itself.
    int aheadThreads = -1;
    // Articles read from the store at a time.
    int pageSize = 2000;
    std::atomic<bool> aborted{false};
    TProgressEvent OnProgress;
    // Shows a message to the user; called once in a pass whose analysis fails ("Error in
    // TScoreItems.Start"), not once per article.
    std::function<void(const QString &message)> OnError;

    TqxTextAnalyser &TextAnalyser() { return *m_textAnalyser; }

private:
    void progress(const QString &text, int maximum, int position);

    std::unique_ptr<TqxTextAnalyser> m_textAnalyser;
};

class TScoreItemsThread : public TThread {
public:
    // Created suspended.
    TScoreItemsThread(const QString &databasePath, TVocaBase *vocaBase, TqxTextAnalyser &textAnalyser);
    ~TScoreItemsThread() override;

    // Stops the pass before its next article, then terminates the thread.
    void Abort();

    QString databasePath;
    TqxSQLite *store = nullptr;   // given by the creator (not owned); none: a connection of its own
    TDateTime rescoreFrom = 0;    // the rescoring range; both 0: none
    TDateTime rescoreTo = 0;
    int pastDays = 3;
    TRescoredRange lastRescored; // see TScoreItems
    TRescoredRange rescored;     // when the pass has ended
    int articleCount = 0; // articles selected for scoring, when the pass has ended
    // Both run on the main thread.
    std::function<void(TScoreItemsThread *sender, const QString &text, int maximum, int position)> OnProgress;
    std::function<void(TScoreItemsThread *sender, const QString &message)> OnError;

protected:
    void Execute() override;

private:
    TVocaBase *m_vocaBase;
    std::unique_ptr<TScoreItems> m_score; // freed by the thread when its pass ends
    std::mutex m_scoreLock;               // Abort against that freeing
    std::unique_ptr<TqxSQLite> m_ownStore;
};
