#pragma once
// The update cycle's threads and windows held by the main form (Form1Update.cpp, Form1Reading.cpp).
#include "mainwindow/ui/Form1.h"

#include "feeds/ScoreItems.h"

#include "mainwindow/PaintPacer.h"

#include <QElapsedTimer>
#include <QPointer>

#include <map>
#include <QString>
#include <atomic>
#include <memory>

class IUpdateAnalyser;
class QThreadPool;
class TProcessSmartFeeds;
class TStringList;
class TReadInNewFeeds;
class TSaveNewItemsThread;
class TScoreItemsThread;
class TqxTextAnalyser;
class TqxProcessNewFeeds;
class TWorkerSteps;

// What an update needs before its workers start, made off the main thread: its own store
// connection with the sources, and the run's analyser (whose syllable table is read from disk the
// first time).
struct TForm1::TRunPreparation {
    std::unique_ptr<TqxSQLite> kept; // the last update's connection: used again for the same file
    std::unique_ptr<TqxSQLite> store;
    std::unique_ptr<IUpdateAnalyser> analyser;
    QString error; // the store could not be opened or read
    void Make(const QString &databasePath);
};

// The store's subscription tree and unread counts per day as read on a connection of its own,
// off the main thread; the main thread only fills the tree and the calendars from it.
struct TForm1::TStoreSnapshot {
    std::unique_ptr<TqxSQLite> store; // its categories and sources loaded
    std::unique_ptr<TStringList> unreadPerDay;
    std::map<int32_t, int> unreadPerSource; // the tree's counts
    bool unreadPerSourceRead = false;
    QString path;
    bool loaded = false;
    void Load(const QString &databasePath);
};

struct TUpdateParts {
    ~TUpdateParts();

    // The run reads the sources of a store connection of its own (used only in the main thread),
    // so that the form may reload its own store while the workers read. Kept for the next update
    // (opening a connection and reading the schema again is a good part of an update that finds
    // nothing new), until the form closes its own store.
    std::unique_ptr<TqxSQLite> runStore;
    // The run of the current or last update (FFeedRun); kept after the update ends.
    std::unique_ptr<TReadInNewFeeds> run;
    std::unique_ptr<TSaveNewItemsThread> saveThread; // FSaveThread
    std::unique_ptr<TScoreItemsThread> scoreThread;  // FScoreThread
    // The range the last scoring pass scored again, on which database: the next pass leaves it
    // as it is while the concepts are the same.
    TRescoredRange lastRescored;
    QString lastRescoredPath;
    // The status text and progress bar an update shows, written at most every pacer interval.
    struct TStatusShown {
        QString text;
        int maximum = 1;
        int position = 0;
    };
    TStatusShown statusWaiting;
    plat::TPaintPacer statusPacer;
    QElapsedTimer statusClock;
    QTimer *statusPaint = nullptr; // single shot; child of the form
    // The vocabulary of this update's words (FUpdateVocaBase), handed over by the saving thread.
    std::atomic<TVocaBase *> updateVocaBase{nullptr};
    // An analyser over the form's dictionary lists (scoring, rating).
    std::unique_ptr<TqxTextAnalyser> textAnalyser;
    QPointer<TfrmProgress> progress;           // FProgress
    QPointer<TfrmSmallProgress> smallProgress;
    TVocaBaseAnalyserThread *readAnalyser = nullptr; // FReadAnalyser; owned
    std::unique_ptr<TProcessSmartFeeds> readLists;
    std::unique_ptr<TqxProcessNewFeeds> probe; // FFeedProbe
    bool closing = false;                      // the form is being destroyed
    // One worker for what the update would otherwise do in the main thread (preparing the run,
    // freeing the finished threads, reading the tree back); waited for before the parts go.
    std::unique_ptr<QThreadPool> worker;
    // The steps the worker hands back to the main thread.
    std::unique_ptr<TWorkerSteps> workerSteps;
};
