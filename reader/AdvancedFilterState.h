#pragma once
// What the "Advanced Filter" dialog edits: three date ranges with their switches and the ticked
// flags. The dialog shows a state and builds one from its controls.
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <cstdint>

class TMarloFilter;
class TqxPreferences;

struct TAdvancedFilterState {
    struct Range {
        TDateTime from = 0;
        TDateTime to = 0;
        bool on = false;
    };
    Range article;
    Range grab;
    Range publish;
    QList<int> flags; // numbers of the ticked flags

    // The filter's ranges, switches and flag selection.
    static TAdvancedFilterState FromFilter(const TMarloFilter &filter);
    // What the dialog shows when it opens: the switches from the settings, each from-date the
    // settings' number of days before now (the to-dates stay).
    void TakeSettings(const TqxPreferences &settings, TDateTime now);
    // "Ok": the switches, each range's width in whole days and the ticked flags as comma text go
    // to the settings (saving is the caller's).
    void WriteSettings(TqxPreferences &settings) const;
    // The filter takes the dates truncated to whole days (a range picked backwards from its
    // earlier day to its later one), the switches, and a new flag selection that is active when
    // at least one flag is ticked.
    void ApplyTo(TMarloFilter &filter) const;
    // A stored range width read back: never negative.
    static int32_t StoredDays(int32_t days);
};
