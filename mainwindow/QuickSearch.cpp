/*
 * Turns the contents of the search controls into plain values. A search text becomes either a
 * keyword list, which MatchesKeywords tests against an article, or a list of words to highlight.
 * The read filter is converted both ways between its text and its two ticks. The remaining
 * functions format a colour, choose what to reload and compute calendar positions, all from their
 * arguments alone.
 */
#include "mainwindow/QuickSearch.h"

#include <QRegularExpression>

TQuickSearchKind QuickSearchKindOf(const QString &typeText)
{
    if (typeText.compare(QLatin1String("subscriptions"), Qt::CaseInsensitive) == 0)
        return TQuickSearchKind::Subscriptions;
    if (typeText.compare(QLatin1String("tree"), Qt::CaseInsensitive) == 0)
        return TQuickSearchKind::Tree;
    if (typeText.compare(QLatin1String("grab"), Qt::CaseInsensitive) == 0)
        return TQuickSearchKind::Grab;
    return TQuickSearchKind::Other;
}

std::unique_ptr<TStringList> QuickSearchKeywords(const QString &searchText)
{
    // "AND" joins keywords; replacing it inside words would cut "BRAND" into "BR" and "".
    static const QRegularExpression andWord(QStringLiteral("(?<![^\\s,\"])AND(?![^\\s,\"])"));
    QString text = searchText;
    // The match is case-sensitive, so a lower-case "and" stays a keyword. "cats AND dogs" becomes
    // "cats , dogs".
    text.replace(andWord, QStringLiteral(","));
    auto keywords = std::make_unique<TStringList>();
    keywords->SetCommaText(text);
    // Running backwards keeps a deletion from shifting entries that are still to be checked.
    for (int i = keywords->Count() - 1; i >= 0; --i)
        if (keywords->Strings(i).isEmpty())
            keywords->Delete(i);
    if (keywords->CommaText() == QLatin1String("-=ALL=-"))
        keywords->Clear();
    return keywords;
}

bool MatchesKeywords(const TStringList &keywords, const QString &title, const QString &description)
{
    // Each keyword may be found in either field: "red" in the title and "blue" in the description
    // together match both.
    for (const QString &word : keywords)
        if (!title.contains(word, Qt::CaseInsensitive) && !description.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

QStringList HighlightWordsOf(const QString &searchText)
{
    if (searchText.trimmed().isEmpty())
        return {};
    return searchText.split(u' ', Qt::SkipEmptyParts);
}

void ApplyReadFilterText(const QString &text, bool &showRead, bool &showUnread)
{
    if (text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        showRead = true;
        showUnread = true;
    } else if (text.compare(QLatin1String("read"), Qt::CaseInsensitive) == 0) {
        showRead = true;
        showUnread = false;
    } else if (text.compare(QLatin1String("unread"), Qt::CaseInsensitive) == 0) {
        showRead = false;
        showUnread = true;
    }
}

QString ReadFilterEntry(bool showRead, bool showUnread)
{
    // Equal ticks, both on or both off, fall through to "All".
    if (showRead && !showUnread)
        return QStringLiteral("Read");
    if (showUnread && !showRead)
        return QStringLiteral("Unread");
    return QStringLiteral("All");
}

QString ColorToHtml(uint32_t color)
{
    const auto hex = [](uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')); };
    // The lowest byte is red and is written first: 0x00FF8000 gives "#0080ff".
    return u'#' + hex(color) + hex(color >> 8) + hex(color >> 16);
}

TCalendarReload CalendarReloadFor(int filterTarget, bool updateRunning, bool publishFilterOn, bool grabFilterOn)
{
    switch (filterTarget) {
    case 0:
        // Only the articles wait for a running update; the blog entries and snippets ignore that
        // flag.
        return updateRunning ? TCalendarReload::None : TCalendarReload::Articles;
    case 1:
        return publishFilterOn ? TCalendarReload::BlogEntriesInRange : TCalendarReload::AllBlogEntries;
    case 2:
        return grabFilterOn ? TCalendarReload::SnippetsInRange : TCalendarReload::AllSnippets;
    default:
        return TCalendarReload::None;
    }
}

std::vector<TCalendarPlace> LayoutCalendarPlaces(int panelWidth, int panelHeight, int calendarWidth,
                                                 int calendarHeight, bool multipleMonths)
{
    std::vector<TCalendarPlace> places(1);
    if (!multipleMonths || calendarWidth <= 0 || calendarHeight <= 0)
        return places;
    const int columns = panelWidth / calendarWidth;
    const int rows = panelHeight / calendarHeight;
    const int wanted = columns * rows;
    // This also keeps a column count of zero away from the modulo below.
    if (wanted < 2)
        return places;
    places.resize(wanted);
    int column = 1;
    int row = 0;
    // Index 0 is the first calendar, so the loop starts in column 1 of row 0. A 650 x 500 panel
    // with 200 x 160 calendars has 3 columns and 3 rows: entry 1 gets left 220 and top 6, and
    // entry 3 opens row 1 at left 10 and top 170.
    for (int i = 1; i < wanted; ++i) {
        if (i % columns == 0) {
            column = 0;
            row = i / columns;
        }
        places[i].top = row * calendarHeight + (row == 0 ? 6 : 10);
        places[i].left = (calendarWidth + 10) * column + 10;
        ++column;
    }
    return places;
}
