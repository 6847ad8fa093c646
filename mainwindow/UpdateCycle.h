#pragma once
// What the main window decides about a subscription update, without widgets: when a timer tick
// may start one, whether an update is the first of a day, what the progress texts say, how an
// update ends (tray hint, alert, reload), the daily read list made of the day's chosen words, the
// phases of the progress window, worker rows and shortened addresses.
//
// The form (mainwindow/ui/Form1Update.cpp) carries the update through its phases and asks these.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <cstdint>
#include <optional>

class TqxPreferences;
class TqxSmartFeeds;

namespace plat {

// The update timer starts an update only when none runs, the word-class dictionary is loaded and
// the set-up wizard is not running.
bool TimerMayStartUpdate(bool updateIdle, bool dictionaryLoaded, bool wizardRunning);

// Whole days since 1899-12-30, the time of day cut off.
int DayNumber(TDateTime when);

// Whether today is later than the stored "downloadday"; when it is, today is stored. The settings
// are saved either way (a failing save is ignored). Asked once per update: the answer is kept for
// the rating offer after saving.
bool IsNewDay(TqxPreferences &preferences, TDateTime now);

// A user update while the article date filter is on asks to move the range when today lies
// outside it (before its first day or after its last).
bool DateRangeHidesToday(bool filterOn, TDateTime from, TDateTime to, TDateTime now);

// The rating dialog is offered after saving when the update was not aborted, it learnt an update
// vocabulary, and it is the first update of the day or the user started it.
bool OfferWordsForRating(bool aborted, bool hasUpdateVocabulary, bool newDay, bool automatic);

// The progress window's status while feeds are read.
QString SynchronizedText(int feedsDone, int feedTotal, int articlesFound);

// How an update ends.
struct TUpdateEnd {
    QString trayHint;
    int trayImage = 0;
    QString alert;       // empty: none is sent
    bool reload = false; // the views are reloaded
};
// scored: the scoring phase ran (no abort before it); newArticles: what the scorer counted.
TUpdateEnd EndOfUpdate(bool scored, int newArticles, bool windowVisible, bool minimised);

// Replaces the stored daily read list by one named "Daily" whose any-of words are the given ones,
// marked to be searched again. False (nothing changed) without words.
bool StoreDailyReadList(TqxSmartFeeds &readLists, const QStringList &words);

// The phase of the update progress window that a status text opens.
struct TProgressPhase {
    QString header;
    QString explanation;
    bool hideRows = false;
};
std::optional<TProgressPhase> ProgressPhaseFor(const QString &status);

// The row of the progress window a worker reports in: row n for workers 2 to 6, row 1 for every
// other number.
int ProgressRowFor(int workerNumber);

// The address as a row of the given width shows it: whole when it fits; else the host without its
// scheme, "/.../" and the file name; when that is still too wide, "/.../" once more in front.
// width measures a text in the row's font.
QString ShortenUrl(const QString &url, int rowWidth, const std::function<int(const QString &)> &width);

} // namespace plat

// What the browser frame reports when an article was read for some seconds.
struct TArticleReadInfo {
    QString title;
    QString description;
    int32_t itemId = 0;
    int32_t sourceId = 0;
    int readMode = 1;       // 1 normal, 2 fast, 3 skim
    int measure = 0;        // the article's reading measure
    int earlierSeconds = 0; // read before
};

namespace plat {
// The text learnt from a reading: the title, ". " and the description.
QString ReadingText(const TArticleReadInfo &article);
} // namespace plat
