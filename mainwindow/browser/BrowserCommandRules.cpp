/*
 * These are the decisions behind the browser commands: each function turns its arguments into a
 * value and keeps no state, so the caller has to carry the result out.
 */
#include "mainwindow/browser/BrowserCommandRules.h"

#include "core/Stringutils.h"

#include <QUrl>

namespace browser_commands {

QList<HomePageOpen> HomePages(const QString &setting, const QString &userName)
{
    QList<HomePageOpen> out;
    const QStringList entries = setting.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (entries.isEmpty()) {
        // Both flags false mark the fallback: OpenHomePages sends it straight to the main tab,
        // while entries from the setting carry background true.
        out.append({QStringLiteral("about:blank"), false, false});
        return out;
    }
    const QString name = userName.isEmpty() ? QStringLiteral("__no_username") : userName;
    for (int i = 0; i < entries.size(); ++i) {
        QString address = entries[i].trimmed();
        // Percent encoding yields plain ASCII, so fromLatin1 loses nothing: the name "a b" goes in
        // as "a%20b".
        address.replace(QLatin1String("[USERNAME]"), QString::fromLatin1(QUrl::toPercentEncoding(name)), Qt::CaseInsensitive);
        // For "x|y", x gets newTab false and y gets true.
        out.append({address, true, i > 0});
    }
    return out;
}

QString SearchAddress(const QString &prefix, const QString &text, const QString &suffix)
{
    return prefix + TStringutils::UrlEncode(text.trimmed(), true) + suffix;
}

FeedDiscoveryAction DecideFeedDiscovery(int tab, int activeIndex, bool hasLinks)
{
    if (tab == -1)
        return hasLinks ? FeedDiscoveryAction::OfferSubscription : FeedDiscoveryAction::Nothing;
    if (tab == 0)
        return FeedDiscoveryAction::Nothing;
    // With tab 2, an activeIndex of 2 gives Probe and 3 gives Forget; hasLinks counts just for tab
    // -1.
    return tab == activeIndex ? FeedDiscoveryAction::Probe : FeedDiscoveryAction::Forget;
}

QString FeedLinkCaption(const QString &title, int kind)
{
    static const char *const kinds[] = {"RSS", "Atom", "RDF"};
    // A kind outside 0 to 2 leaves nothing after the comma instead of reading past the table.
    const QString kindText = kind >= 0 && kind < 3 ? QString::fromLatin1(kinds[kind]) : QString();
    return QLatin1Char('"') + QString(title).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1String("\",") + kindText;
}

AddressBoxUpdate AddressAfterNavigation(const QString &address, const QString &boxText)
{
    const QString shown = QString(address).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // This test comes first, so a full URL that contains "items.xml" is still shown; a difference
    // in case alone leaves the box untouched.
    if (TStringutils::IsUrl(shown)) {
        if (boxText.compare(shown, Qt::CaseInsensitive) != 0)
            return {true, shown};
        return {};
    }
    // Change with an empty text clears the box, whereas the default result below leaves it as it
    // is.
    if (shown.contains(QLatin1String("about:")) || shown.startsWith(QLatin1String("quillbox:")) ||
        shown.contains(QLatin1String("items.xml")))
        return {true, QString()};
    return {};
}

} // namespace browser_commands
