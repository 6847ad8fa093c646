#pragma once
// TSaveNewItemsThread: after an update run has read every source, writes the new articles into the
// store in transactions, optionally fetches the linked page of an article whose description is
// short, and learns the texts into a vocabulary base of this update, which it hands to the main
// form at its end.
//
// The thread works on a store of its own on the database file; the articles stay the run's. It is
// not freed on termination: the vocabulary base it hands over lives as long as the thread object.
#include "feeds/ProgressThread.h"

#include <QString>
#include <functional>
#include <memory>
#include <thread>

class IUpdateAnalyser;
class IVocabularyLearner;
class TCustomStorage;
class TThreadSafeStringList;
class TVocaBase;

class TSaveNewItemsThread : public TProgressThread {
public:
    // Created suspended; the caller sets the switches, OnTerminate and the priority, then starts it.
    // textAnalyser may be none: then nothing is learnt.
    TSaveNewItemsThread(const QString &databasePath, int scoreWeight, IUpdateAnalyser *textAnalyser,
                        TThreadSafeStringList *newItems);
    ~TSaveNewItemsThread() override;

    // Commits every step saved articles: count / 100, held within 10 to 50.
    static int StepFor(int count);

    bool analyseText = false;
    bool followPermalink = false;
    bool publishDateFlag = false;
    const int scoreWeight;
    // The articles not yet in the store that the thread saved; read after it has ended.
    int savedCount = 0;

    // Called by the thread at its end (in the thread) with its vocabulary base when analyseText is
    // set, else with none (TForm1.SetVocaBase).
    std::function<void(TVocaBase *vocaBase)> OnVocaBase;

protected:
    void Execute() override;

private:
    const QString m_databasePath;
    IUpdateAnalyser *m_textAnalyser;
    TThreadSafeStringList *m_newItems;
    std::unique_ptr<TCustomStorage> m_store;
    std::thread m_checkpoint; // the last checkpoint of the save, on m_store's connection
    std::unique_ptr<IVocabularyLearner> m_learner; // owns the vocabulary base
    QString m_vocaBaseFile;
};
