#pragma once
// What the main window's article, layout and style commands decide, without widgets.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>

namespace article_commands {

// "%dmin" under an hour, else "%dhr %.2dmin"; a speed of 0 counts as 1 word a minute.
QString FormatReadTime(int words, int wordsPerMinute);

// Whether an article's own address is loaded instead of its page: asked for (permalink), the
// "loadpermalink" setting on, a row given, and its size under the "loadpermalinkoption" limit
// (0 always, 1 under 50, 2 under 100, 3 under 250, any other never).
bool OpensPermalink(bool permalink, bool loadPermalink, int option, bool hasRow, int itemSize);

// Mark read at once when an unread article is shown: "markitemread2" after Next / Previous
// (navigation 0, 1), "markitemread1" after the unread ones (2, 3).
bool MarkReadAtOnce(bool alreadyRead, int lastNavigation, bool markRead2, bool markRead1);
// The mark-read delay: seconds x 1000 ms, 100 ms for 0.
int MarkReadInterval(int seconds);

// Layouts: 0 Classic, 1 3 Columns, 2 Browser, 3 No columns.
int NextLayout(int layout);
struct LayoutArrangement {
    bool treeVisible = true;
    bool listVisible = true;
    bool listBeside = false; // the list left of the browser instead of above it
};
LayoutArrangement ArrangeLayout(int layout);

// Which lists the list panel shows for a node kind.
enum class ListPanel { Unchanged, Articles, BlogEntries, Snippets, Friends, Hidden };
ListPanel ListPanelFor(uint8_t kind);

// The interest level after "more" (delta > 0) or "less" interesting.
uint8_t StepInterest(uint8_t level, int delta);

// The flag number "no flag" is stored as; a flag number above 0 names a flag.
constexpr int32_t NoFlag = -1;
inline bool HasFlag(int32_t flagId) { return flagId > 0; }

// "Mark All Read": the store marks articles added strictly between these two days, written as
// the store's date texts begin ("2026-12-07"): the range's first day, and the day after its last.
struct StoreDayRange {
    QString after;
    QString before;
};
StoreDayRange MarkAllReadDays(TDateTime rangeFrom, TDateTime rangeTo);

} // namespace article_commands
