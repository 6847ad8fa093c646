/*
 * Carries the article, grab and publish date ranges and the chosen flags between a filter and the
 * stored settings. Settings hold a range only as a width in days, so TakeSettings rebuilds each
 * start by counting back from now. It leaves the range ends and the flags as the state already
 * holds them.
 */
#include "reader/AdvancedFilterState.h"

#include "core/MarloFilter.h"
#include "core/qxPreferences.h"

#include <cmath>
#include <utility>

namespace {
TDateTime wholeDay(TDateTime value) { return std::trunc(value); }
// A range picked backwards holds the same days as the range from its earlier day to its later
// one: its width is never negative (a negative width would start the next range in the future).
int32_t days(const TAdvancedFilterState::Range &range)
{
    // Both ends are cut to whole days before subtracting, so the time of day does not count: 10.9
    // to 12.1 gives 2, where cutting the difference would give 1.
    return int32_t(std::abs(wholeDay(range.to) - wholeDay(range.from)));
}
TAdvancedFilterState::Range ordered(TAdvancedFilterState::Range range)
{
    if (range.from > range.to)
        std::swap(range.from, range.to);
    return range;
}
} // namespace

int32_t TAdvancedFilterState::StoredDays(int32_t days)
{
    // Settings written by a version that stored reversed ranges hold negative widths.
    return days < 0 ? -days : days;
}

TAdvancedFilterState TAdvancedFilterState::FromFilter(const TMarloFilter &filter)
{
    TAdvancedFilterState state;
    state.article = {filter.articleDates.dateFrom, filter.articleDates.dateTo, filter.articleFilterOn};
    state.grab = {filter.grabDates.dateFrom, filter.grabDates.dateTo, filter.grabFilterOn};
    state.publish = {filter.publishDates.dateFrom, filter.publishDates.dateTo, filter.publishFilterOn};
    for (int i = 0; i < filter.flagFilter.Count(); ++i)
        state.flags.append(filter.flagFilter.GetFlag(i));
    return state;
}

void TAdvancedFilterState::TakeSettings(const TqxPreferences &settings, TDateTime now)
{
    article.on = settings.GetItemFilterEnabled();
    grab.on = settings.GetGrabFilterEnabled();
    publish.on = settings.GetPublishFilterEnabled();
    // Stored widths of 7 and -7 both start the range at now - 7. The start keeps the time of day
    // of now until ApplyTo cuts it off.
    article.from = now - StoredDays(settings.GetItemFilterFrom());
    grab.from = now - StoredDays(settings.GetGrabFilterFrom());
    publish.from = now - StoredDays(settings.GetPublishFilterFrom());
}

void TAdvancedFilterState::WriteSettings(TqxPreferences &settings) const
{
    settings.SetItemFilterEnabled(article.on);
    settings.SetGrabFilterEnabled(grab.on);
    settings.SetPublishFilterEnabled(publish.on);
    settings.SetItemFilterFrom(days(article));
    settings.SetPublishFilterFrom(days(publish));
    settings.SetGrabFilterFrom(days(grab));
    QStringList numbers;
    for (int flag : flags)
        numbers << QString::number(flag);
    settings.SetFilterFlags(numbers.join(u','));
}

void TAdvancedFilterState::ApplyTo(TMarloFilter &filter) const
{
    // These copies hide the members of the same name: the filter gets its dates in order, while
    // the state keeps them as picked.
    const Range article = ordered(this->article);
    const Range grab = ordered(this->grab);
    const Range publish = ordered(this->publish);
    filter.articleDates.dateFrom = wholeDay(article.from);
    filter.articleDates.dateTo = wholeDay(article.to);
    filter.grabDates.dateFrom = wholeDay(grab.from);
    filter.grabDates.dateTo = wholeDay(grab.to);
    filter.publishDates.dateFrom = wholeDay(publish.from);
    filter.publishDates.dateTo = wholeDay(publish.to);
    filter.articleFilterOn = article.on;
    filter.grabFilterOn = grab.on;
    filter.publishFilterOn = publish.on;
    // Starting from a new TFlagFilter drops the flags the filter held before; AddFlag alone would
    // leave them in. An empty list switches flag filtering off.
    filter.flagFilter = TFlagFilter();
    for (int flag : flags)
        filter.flagFilter.AddFlag(flag);
    filter.flagFilter.enabled = !flags.isEmpty();
}
