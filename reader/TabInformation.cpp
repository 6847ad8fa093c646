#include "reader/TabInformation.h"

#include <QLocale>

QString TTabInformation::KeyOf(TDateTime visitTime)
{
    // Shortest text that reads back to the same number, independent of the locale.
    return QLocale::c().toString(visitTime, 'g', 15);
}

void TTabInformation::AddHistoryItem(std::shared_ptr<TTabHistoryItem> item)
{
    if (!item)
        return;
    history.try_emplace(KeyOf(item->visitTime), std::move(item));
}

void TTabInformation::DeleteLast()
{
    if (!history.empty())
        history.erase(std::prev(history.end()));
}

std::shared_ptr<TTabHistoryItem> TTabInformation::GetLast() const
{
    return history.empty() ? nullptr : std::prev(history.end())->second;
}
