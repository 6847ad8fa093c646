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
// Atom or RDF document passes with its format and title; a load that fails says why (the
// server's HTTP status, the connection error, the XML error with its line); any other document
// gives "Url is not a valid RSS or ATOM feed, ..."; an OPML list of subscriptions is refused with
// a message of its own (it is imported, not subscribed to as a page). Not validated: format 4.
// Validation fetches the address (with http when given, a worker's client that Cancel can abort).
TFeedAddressCheck CheckFeedAddress(const QString &address, bool validate, plat::HttpClient *http = nullptr);
