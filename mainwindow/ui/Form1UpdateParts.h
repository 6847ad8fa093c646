#pragma once
// The update cycle's threads and windows held by the main form (Form1Update.cpp, Form1Reading.cpp).
#include "mainwindow/ui/Form1.h"

#include <QPointer>
#include <atomic>
#include <memory>

class TProcessSmartFeeds;
class TReadInNewFeeds;
class TSaveNewItemsThread;
class TScoreItemsThread;
class TqxTextAnalyser;
class TqxProcessNewFeeds;

struct TUpdateParts {
    ~TUpdateParts();

    // The run reads the sources of a store connection of its own (used only in the main thread),
    // so that the form may reload its own store while the workers read.
    std::unique_ptr<TqxSQLite> runStore;
    // The run of the current or last update (FFeedRun); kept after the update ends.
    std::unique_ptr<TReadInNewFeeds> run;
    std::unique_ptr<TSaveNewItemsThread> saveThread; // FSaveThread
    std::unique_ptr<TScoreItemsThread> scoreThread;  // FScoreThread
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
};
