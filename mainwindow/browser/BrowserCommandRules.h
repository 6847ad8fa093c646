#pragma once
// What the main window's browser commands decide, without widgets.
#include <QString>
#include <QStringList>

namespace browser_commands {

// One page the home button (or the first start) opens.
struct HomePageOpen {
    QString address;
    bool background = true;
    bool newTab = false;
};
// The "homepage" setting split at "|": every "[USERNAME]" (case ignored) is the user name, or
// "__no_username" when there is none, encoded for an address. No password goes into an address.
// No entry opens about:blank in the main tab.
QList<HomePageOpen> HomePages(const QString &setting, const QString &userName);

// The results address of a search: prefix + the text encoded ("+" for blanks) + suffix.
QString SearchAddress(const QString &prefix, const QString &text, const QString &suffix);

// What feed links found in a page lead to.
enum class FeedDiscoveryAction { OfferSubscription, Nothing, Probe, Forget };
FeedDiscoveryAction DecideFeedDiscovery(int tab, int activeIndex, bool hasLinks);

// The feed-link menu's caption of a link: "\"title\",RSS" (kind 0 RSS, 1 Atom, 2 RDF).
QString FeedLinkCaption(const QString &title, int kind);

// The address box after a navigation.
struct AddressBoxUpdate {
    bool change = false;
    QString text;
};
AddressBoxUpdate AddressAfterNavigation(const QString &address, const QString &boxText);

} // namespace browser_commands
