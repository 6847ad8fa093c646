/*
 * Computes what the tool bar shows from plain values, with no state between calls. Address
 * filtering puts the typed text and every history entry through the same normalisation before
 * comparing them. The other functions look up the security box, format history entries with their
 * age in minutes, lay out the buttons in place and pick the states for a view.
 */
#include "mainwindow/ToolBarRules.h"

#include <algorithm>
#include <cmath>

namespace ToolBarRules {

namespace {
void RemoveFirst(QString &text, const QString &what)
{
    const int at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.remove(at, what.length());
}
} // namespace

QString NormaliseAddress(const QString &address)
{
    QString text = address;
    RemoveFirst(text, QStringLiteral("www."));
    RemoveFirst(text, QStringLiteral("http://"));
    RemoveFirst(text, QStringLiteral("https://"));
    return text.toLower();
}

QStringList FilterAddresses(const QStringList &history, const QString &typed)
{
    QStringList result = history;
    result.sort(Qt::CaseInsensitive);
    const QString prefix = NormaliseAddress(typed);
    // An empty typed text normalises to an empty prefix, which keeps the whole history.
    result.removeIf([&](const QString &address) { return !NormaliseAddress(address).startsWith(prefix); });
    return result;
}

bool GetSecurityInfo(int level, SecurityInfo &info)
{
    constexpr uint32_t mixed = 0xDED87F; // 222, 216, 127
    constexpr uint32_t good = 0x8CCB87;  // 140, 203, 135
    switch (level) {
    case 0:
        info = {-1, 0xFFFFFF, QStringLiteral("unsecure")};
        return true;
    case 1:
        info = {0, mixed, QStringLiteral("SSL Secured (Mixed)")};
        return true;
    case 2:
        info = {1, mixed, QStringLiteral("SSL Secured (Unknown)")};
        return true;
    case 3:
        info = {1, good, QStringLiteral("SSL Secured (40 Bits)")};
        return true;
    case 4:
        info = {1, good, QStringLiteral("SSL Secured (56 Bits)")};
        return true;
    case 5:
        info = {1, good, QStringLiteral("SSL Secured (Fortezza)")};
        return true;
    case 6:
        info = {1, good, QStringLiteral("SSL Secured (128 Bits)")};
        return true;
    default:
        // The caller's info is left unchanged for an unknown level.
        return false;
    }
}

QString HistoryItemText(const QString &title, int minutes)
{
    // A title of 40 characters stays whole; one of 41 is cut to 37 plus three dots, again 40.
    const QString shown = title.length() > 40 ? title.left(37) + QStringLiteral("...") : title;
    return QStringLiteral("\"%1\",\"(%2 mins)\"").arg(shown).arg(minutes);
}

int MinutesSince(const QDateTime &visit, const QDateTime &now)
{
    // The remainder keeps the sign, so a visit later than now needs a day added: 60 seconds ahead
    // gives 86340 seconds, or 1439 minutes.
    qint64 seconds = visit.secsTo(now) % 86400;
    if (seconds < 0)
        seconds += 86400;
    return int(seconds / 3600) * 60 + int(seconds % 3600) / 60;
}

void ArrangeToolButtons(std::vector<ButtonPlace> &buttons)
{
    // Buttons with equal positions keep the order in which the caller listed them.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const ButtonPlace &a, const ButtonPlace &b) { return a.position < b.position; });
    bool first = true;
    double x = 0;
    for (ButtonPlace &button : buttons) {
        button.x = -1;
        // A skipped button takes up no room, so the next visible one follows the last placed one.
        if (!button.visible || button.size <= 0)
            continue;
        if (first) {
            x = 0;
            first = false;
        } else {
            // The rounded value is carried on: sizes 16, 16 and 17 give 0, 24 and 50, the last
            // from 49.5.
            x = std::nearbyint(x + button.size * 1.5); // the default rounding mode: halves to even
        }
        button.x = int(x);
    }
}

ViewKindStates StatesForViewKind(int kind)
{
    // Adding a blog item stays enabled for every kind, since its default is true and nothing here
    // clears it.
    ViewKindStates states;
    if (kind == 2)
        states.addFavorite = true;
    if (kind == 3) {
        states.deleteBlogItem = true;
        states.editBlogItem = true;
    }
    return states;
}

} // namespace ToolBarRules
