/*
 * Holds the limits for filtering articles and tests single scores and flags against them. Loading
 * from the preferences turns day counts into date ranges and fills the flag set, which switches
 * itself on only when it has flags. The score range is not touched by loading.
 */
#include "core/MarloFilter.h"

#include "core/qxPreferences.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

TFlagFilter::TFlagFilter()
{
    flags.SetDuplicates(TDuplicates::dupIgnore);
    flags.SetSorted(true);
}

void TFlagFilter::AddFlag(int32_t flag) { flags.Add(QString::number(flag)); }

void TFlagFilter::SetCommaText(const QString &text)
{
    TStringList pieces;
    pieces.SetCommaText(text);
    // Going through a number gives each flag one spelling, so "07" is stored as "7" and the text
    // search in HasFlag finds it.
    for (const QString &piece : pieces)
        AddFlag(plat::StrToInt(piece));
}

QString TFlagFilter::GetCommaText() const { return flags.CommaText(); }

int32_t TFlagFilter::GetFlag(int index) const { return plat::StrToInt(flags.Strings(index)); }

bool TFlagFilter::HasFlag(int32_t flag) const { return flags.IndexOf(QString::number(flag)) >= 0; }

void TMarloFilter::LoadFromPreferences(const TqxPreferences &prefs, TDateTime now)
{
    // Dropping the time of day makes ranges start at midnight. With now at 45000.75 and 7 days,
    // they start at 44993; the article range ends at 45000, the other two at 45000.75.
    const TDateTime today = static_cast<TDateTime>(plat::Trunc(now));
    filterTarget = 0;
    // A negative width (stored reversed by an older version) is read as the same range the
    // right way round: a range never starts after it ends.
    const auto back = [](int32_t days) { return days < 0 ? -days : days; };
    articleDates.dateFrom = today - back(prefs.GetItemFilterFrom());
    articleDates.dateTo = today;
    publishDates.dateFrom = today - back(prefs.GetPublishFilterFrom());
    publishDates.dateTo = now;
    grabDates.dateFrom = today - back(prefs.GetGrabFilterFrom());
    grabDates.dateTo = now;
    articleFilterOn = prefs.GetItemFilterEnabled();
    grabFilterOn = prefs.GetGrabFilterEnabled();
    publishFilterOn = prefs.GetPublishFilterEnabled();
    flagFilter.SetCommaText(prefs.GetFilterFlags());
    // An enabled but empty set would reject every flag.
    flagFilter.enabled = flagFilter.Count() > 0;
    enabled = true;
}

bool TMarloFilter::ScoreInRange(int32_t score) const
{
    switch (scoreRange) {
    case 1:
        return score >= 50 && score <= 1000;
    case 2:
        return score >= 1 && score <= 19;
    case 3:
        return score >= 20 && score <= 49;
    // Only this case lets scores of -1 and 0 through.
    default:
        return score >= -1 && score <= 1000;
    }
}

bool TMarloFilter::FlagPasses(int32_t flagID) const { return !flagFilter.enabled || flagFilter.HasFlag(flagID); }
