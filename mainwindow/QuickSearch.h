#pragma once
// What the quick-search panel, the view box and the calendar filter of the main window decide,
// without widgets: the keywords of a search text, the kind of a search, the read filter's ticks,
// what a date-range change reloads, and where the month calendars of the calendar panel go.
#include "platform/rtl/StringList.h"

#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

// The search types of the "search in" box, compared without regard to case over the whole text.
enum class TQuickSearchKind { Subscriptions, Tree, Grab, Other };
TQuickSearchKind QuickSearchKindOf(const QString &typeText);

// The keywords of a quick search over the articles: blanks and commas separate keywords, double
// quotes keep a phrase together and the word AND between keywords is dropped. Only AND as a word
// of its own is dropped ("BRAND" keeps its letters). The whole text "-=ALL=-" gives no keywords,
// which matches every article.
std::unique_ptr<TStringList> QuickSearchKeywords(const QString &searchText);

// True when the article's title or description holds every keyword, ignoring case; an empty
// keyword list matches every article.
bool MatchesKeywords(const TStringList &keywords, const QString &title, const QString &description);

// The words of the search text the browser highlights: split at blanks, none for a blank text.
QStringList HighlightWordsOf(const QString &searchText);

// The view box ("All", "Read", "Unread"): the ticks of Show Read and Show Unread after choosing
// the text; any other text leaves both as they are.
void ApplyReadFilterText(const QString &text, bool &showRead, bool &showUnread);
// The entry the view box shows for the two ticks.
QString ReadFilterEntry(bool showRead, bool showUnread);

// The colour 0x00BBGGRR as "#rrggbb".
QString ColorToHtml(uint32_t color);

// What the delayed reload after a date-range change does, by the filter target
// (0 subscriptions, 1 blog entries, 2 snippets).
enum class TCalendarReload { None, Articles, BlogEntriesInRange, AllBlogEntries, SnippetsInRange, AllSnippets };
TCalendarReload CalendarReloadFor(int filterTarget, bool updateRunning, bool publishFilterOn, bool grabFilterOn);

// Where the month calendars of the calendar panel stand: one entry per calendar (the first stays
// where it is, at index 0), as many as fit (columns x rows) when several months are shown.
struct TCalendarPlace {
    int left = 0;
    int top = 0;
};
std::vector<TCalendarPlace> LayoutCalendarPlaces(int panelWidth, int panelHeight, int calendarWidth,
                                                 int calendarHeight, bool multipleMonths);
