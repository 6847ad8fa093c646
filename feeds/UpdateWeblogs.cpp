/*
 * Fills a sorted name list from feed titles, then looks up the entries of a weblog change list in
 * it, so names must be filled before ReadChanges can count anything.
 */
#include "feeds/UpdateWeblogs.h"

#include "core/model/qxSourceCollection.h"

TUpdateWeblogs::TUpdateWeblogs()
{
    names.SetCaseSensitive(false);
    names.SetSorted(true);
    names.SetDuplicates(TDuplicates::dupIgnore);
}

void TUpdateWeblogs::CollectBlogNames(const TqxSourceCollection &sources)
{
    // Sources of another type fail the cast and are passed over.
    for (int i = 0; i < sources.sources.Count(); ++i)
        if (auto *feed = dynamic_cast<TqxBlogSource *>(sources.sources.ObjectAs<TqxBaseSource>(i)))
            names.Add(feed->title);
}

int TUpdateWeblogs::ReadChanges()
{
    if (!Document.load(QStringLiteral("changes.xml")))
        return 0;
    int matches = 0;
    for (const plat::XmlNode weblog : Document.selectNodes(QStringLiteral("weblogUpdates/weblog"))) {
        int index;
        if (names.Find(weblog.getAttribute(QStringLiteral("name")), index))
            ++matches;
    }
    return matches;
}
