/*
 * Checks a typed address in stages, and a failed stage ends the check: first the form of the text,
 * then, if validation is wanted, the load of the document and the kind of its channel. The result
 * starts out refused with format sfNotValidated, so each path sets only what differs from that.
 */
#include "reader/AddSubscriptionRules.h"

#include "core/Stringutils.h"
#include "feeds/qxRDF.h"

TFeedAddressCheck CheckFeedAddress(const QString &address, bool validate, plat::HttpClient *http)
{
    TFeedAddressCheck check;
    if (!TStringutils::IsUrl(address)) {
        check.message = QStringLiteral("Url is not valid, please check for any spelling mistakes");
        return check;
    }
    if (!validate) {
        check.ok = true;
        return check;
    }
    TqxRDF feed(address.trimmed(), QString(), plat::DownloadLimits(), http);
    // An error without a LoadFailure text passes this test: channel then stays null, kind becomes
    // fkOther and the default branch gives the general message.
    if (feed.ErrorCode != 0 && !feed.LoadFailure.isEmpty()) {
        check.feedFormat = sfOther;
        check.message = feed.LoadFailure + QStringLiteral(".\nPlease check that you have specified the correct url.");
        return check;
    }
    const std::unique_ptr<TChannelInfo> channel = feed.ErrorCode == 0 ? feed.GetChannelInfo() : nullptr;
    const uint8_t kind = channel ? channel->kind : uint8_t(fkOther);
    if (channel)
        check.title = channel->title;
    switch (kind) {
    case fkRSS:
        check.feedFormat = sfRSS;
        check.ok = true;
        break;
    case fkAtom:
        check.feedFormat = sfAtom;
        check.ok = true;
        break;
    case fkRDF:
        check.feedFormat = sfRDF;
        check.ok = true;
        break;
    // feedFormat stays sfNotValidated here, while the default branch sets sfOther.
    case fkOPML:
        check.message = QStringLiteral("Url is a list of subscriptions (OPML), not a feed: use Import OPML to "
                                       "subscribe to the feeds it lists.");
        break;
    default:
        check.feedFormat = sfOther;
        check.message = QStringLiteral("Url is not a valid RSS or ATOM feed, please check that you have specified "
                                       "the correct url.");
        break;
    }
    return check;
}
