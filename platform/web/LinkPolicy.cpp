/*
 * Classifies addresses by scheme after trimming blanks and ignoring case, so that views can tell
 * built pages from web pages and refuse the other schemes a page may name.
 */
#include "platform/web/LinkPolicy.h"

#include <QUrl>

namespace plat {

bool IsBuiltPageAddress(const QString &address)
{
    return QUrl(address.trimmed()).scheme().compare(QLatin1String(BuiltPageScheme), Qt::CaseInsensitive) == 0;
}

bool IsAllowedFromContent(const QString &address)
{
    const QString text = address.trimmed();
    if (text.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return true;
    const QUrl url(text);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A web address without a host is refused, "https:page" for example.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String(BuiltPageScheme);
}

} // namespace plat
