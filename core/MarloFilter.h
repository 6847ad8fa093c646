#pragma once
// The main window's one article filter: a date range for each list (articles, blog entries,
// snippets), the chosen flags and a score range.
#include "core/CustomFilter.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>

class TqxPreferences;

// A date range; day numbers with the time as fraction.
class TDateFilter : public TCustomFilter {
public:
    TDateTime dateFrom = 0;
    TDateTime dateTo = 0;
};

// The chosen flag numbers, kept as decimal texts sorted as text ("10" before "2"), no duplicates.
class TFlagFilter : public TCustomFilter {
public:
    TFlagFilter();

    void AddFlag(int32_t flag);
    // Adds every piece of the comma text as a number. A piece that is no whole number raises
    // EConvertError; the pieces before it stay added.
    void SetCommaText(const QString &text);
    QString GetCommaText() const;
    int Count() const { return flags.Count(); }
    int32_t GetFlag(int index) const;
    bool HasFlag(int32_t flag) const;

    TStringList flags;
};

class TMarloFilter : public TCustomFilter {
public:
    TDateFilter articleDates;
    TFlagFilter flagFilter;
    TDateFilter publishDates;
    TDateFilter grabDates;
    uint8_t filterTarget = 0; // the list the advanced filter dialog edits: 0 articles, 1 blog entries, 2 snippets
    bool grabFilterOn = false;
    bool articleFilterOn = false;
    bool publishFilterOn = false;
    // 0 all scores (-1 to 1000), 1 scores 50 to 1000, 2 scores 1 to 19, 3 scores 20 to 49.
    uint8_t scoreRange = 0;
    int32_t sourceID = 0; // the source or read list whose articles are shown; 0 for none
    uint8_t readSpeed = 0; // the reading speed chosen in the tree: 0 any, 1 normal, 2 fast, 3 skim

    // The filter of the main window at start-up, from the settings: each date range starts the
    // settings' number of days before now (whole days); the article range ends today, the others
    // now; the flags of "filterflags", on when there is one. The filter as a whole is on.
    void LoadFromPreferences(const TqxPreferences &prefs, TDateTime now);

    // True when the score lies in the score range, bounds included.
    bool ScoreInRange(int32_t score) const;
    // True when the flag filter is off or holds the flag.
    bool FlagPasses(int32_t flagID) const;
};
