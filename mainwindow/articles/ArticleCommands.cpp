/*
 * Answers small questions about reading, layouts and lists from the arguments alone, keeping no
 * state between calls. Out-of-range options, layouts and node kinds fall to a default answer
 * instead of failing.
 */
#include "mainwindow/articles/ArticleCommands.h"

#include "core/GlobalQuillbox.h"

namespace article_commands {

QString FormatReadTime(int words, int wordsPerMinute)
{
    // A speed of 0 would otherwise divide by zero.
    const int speed = wordsPerMinute == 0 ? 1 : wordsPerMinute;
    // Whole minutes, the rest cut off: 500 words at 200 a minute give "2min", and 12200 words give
    // 61 minutes, shown as "1hr 01min".
    const int minutes = words / speed;
    if (minutes < 60)
        return QStringLiteral("%1min").arg(minutes);
    return QStringLiteral("%1hr %2min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool OpensPermalink(bool permalink, bool loadPermalink, int option, bool hasRow, int itemSize)
{
    if (!permalink || !loadPermalink || !hasRow)
        return false;
    switch (option) {
    case 0:
        return true;
    case 1:
        // The limits are exclusive: a size of 49 opens the address, 50 does not.
        return itemSize < 50;
    case 2:
        return itemSize < 100;
    case 3:
        return itemSize < 250;
    default:
        return false;
    }
}

bool MarkReadAtOnce(bool alreadyRead, int lastNavigation, bool markRead2, bool markRead1)
{
    if (alreadyRead)
        return false;
    if (markRead2 && (lastNavigation == 0 || lastNavigation == 1))
        return true;
    // Any navigation value outside 0 to 3 answers false, whatever the settings.
    return markRead1 && (lastNavigation == 2 || lastNavigation == 3);
}

int MarkReadInterval(int seconds)
{
    return seconds <= 0 ? 100 : seconds * 1000;
}

int NextLayout(int layout)
{
    // The cycle runs 0, 1, 2, 3, 0; a negative or too large stored value also restarts at 0.
    return layout >= 3 || layout < 0 ? 0 : layout + 1;
}

LayoutArrangement ArrangeLayout(int layout)
{
    switch (layout) {
    case 1:
        return {true, true, true};
    case 2:
        return {false, false, false};
    case 3:
        return {false, true, false};
    // Layout 0 and any unknown number share this arrangement.
    default:
        return {true, true, false};
    }
}

ListPanel ListPanelFor(uint8_t kind)
{
    switch (kind) {
    case 7:
    case 16:
    case 17:
        return ListPanel::BlogEntries;
    case 9:
    case 10:
    case 11:
        return ListPanel::Snippets;
    case 19:
        return ListPanel::Hidden; // the favorite's page opens in its place
    case 12:
    case 20:
        return ListPanel::Unchanged; // nothing takes the list's place: it stays
    case 24:
    case 25:
    case 26:
        return ListPanel::Friends;
    case 0:
    case 1:
    case 2:
    case 8:
    case 13:
    case 14:
    case 15:
    case 18:
        return ListPanel::Articles;
    default:
        return ListPanel::Unchanged;
    }
}

uint8_t StepInterest(uint8_t level, int delta)
{
    return TGlobalQuillbox::StepLevel(level, delta);
}

StoreDayRange MarkAllReadDays(TDateTime rangeFrom, TDateTime rangeTo)
{
    const QDate first = plat::QDateTimeFromDateTime(rangeFrom).date();
    const QDate last = plat::QDateTimeFromDateTime(rangeTo).date();
    // Days 2026-12-07 to 2026-12-09 give "2026-12-07" and "2026-12-10". Compared as text, a date
    // with a time on the first day sorts after the bare day, and any time on the last day sorts
    // before the next one.
    return {first.toString(QStringLiteral("yyyy-MM-dd")), last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
}

} // namespace article_commands
