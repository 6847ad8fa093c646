#pragma once
// What "Add Subscription" decides about the typed address when "Ok" is pressed: whether it is an
// address at all, and, when asked to validate, what kind of document it serves.
#include <QString>
#include <cstdint>

namespace plat {
class HttpClient;
}

// Subscription formats handed to the caller: 0 RSS, 2 Atom, 7 RDF, 3 anything else, 4 not validated.
enum : uint8_t { sfRSS = 0, sfAtom = 2, sfOther = 3, sfNotValidated = 4, sfRDF = 7 };

struct TFeedAddressCheck {
    bool ok = false;
    uint8_t feedFormat = sfNotValidated;
    QString title;   // the channel title (validated addresses)
    QString message; // the warning to show when not ok
};

// No address: "Url is not valid, please check for any spelling mistakes". Validated: an RSS,
// Atom or RDF document passes with its format and title; any other document or a failed load
// gives "Url is not a valid RSS or ATOM feed, ..."; an OPML list of subscriptions is refused with
// a message of its own (it is imported, not subscribed to as a page). Not validated: format 4.
TFeedAddressCheck CheckFeedAddress(const QString &address, bool validate);
