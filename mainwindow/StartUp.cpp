/*
 * Makes the decisions needed around the program's start. ParseStartAddress turns the first
 * argument into an address and a kind, the two values HandOverAddress sends to a running main
 * window. FeedLinkToAddress separately rewrites feed links for fetching, and DecideWebEngineStart
 * only returns the engine settings without applying them.
 */
#include "mainwindow/StartUp.h"

#include "platform/os/Instance.h"

namespace plat {

StartAddress ParseStartAddress(const QStringList &arguments)
{
    StartAddress start;
    if (arguments.isEmpty())
        return start;
    start.address = arguments.first();
    if (start.address.contains(FeedMarker(), Qt::CaseSensitive)) {
        start.kind = StartKindFeed;
        // The marker test is case-sensitive, the removal is not: "FEED://a/feed://b" loses "FEED://".
        const qsizetype at = start.address.indexOf(FeedMarker(), 0, Qt::CaseInsensitive);
        start.address.remove(at, FeedMarker().size());
    }
    return start;
}

QString FeedLinkToAddress(const QString &text)
{
    static const QLatin1String scheme("feed:");
    QString address = text;
    while (address.startsWith(scheme, Qt::CaseInsensitive)) {
        address.remove(0, scheme.size());
        if (!address.startsWith(QLatin1String("//")))
            continue; // "feed:https://host/x"
        const QString inner = address.mid(2);
        if (inner.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            || inner.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
            || inner.startsWith(scheme, Qt::CaseInsensitive))
            address = inner; // "feed://https://host/x", "feed://feed://host/x"
        else
            address.prepend(QLatin1String("http:")); // "feed://host/x"
    }
    return address;
}

qintptr HandOverAddress(const QString &className, quint8 kind, const QString &address)
{
    return SendCopyData(className, MainWindowTitle(), kind, address, HandOverTimeoutMs);
}

WebEngineStart DecideWebEngineStart(bool runsAsRoot, bool sandboxSwitchSet, const QByteArray &platform,
                                    const QByteArray &chromiumFlags)
{
    WebEngineStart start;
    start.disableSandbox = runsAsRoot && !sandboxSwitchSet;
    start.chromiumFlags = chromiumFlags;
    // The switch is appended so that flags already given survive; the outer trim removes the
    // leading blank when there were none.
    if (platform.trimmed() == "offscreen" && !chromiumFlags.contains("--disable-gpu"))
        start.chromiumFlags = (chromiumFlags.trimmed() + " --disable-gpu").trimmed();
    return start;
}

} // namespace plat
