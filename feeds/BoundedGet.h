#pragma once
// GET with a ceiling on the answer's size and on the time of the whole transfer, for every address
// that comes from outside (feeds, OPML files, pages, the user). The client's own read time-out still
// catches a server that stops sending; the ceiling here catches one that sends for ever or too much.
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>

namespace plat {

struct DownloadLimits {
    qint64 maxBytes = 16LL * 1024 * 1024; // largest answer body kept
    int totalTimeoutMs = 60000;           // connecting, waiting and receiving together
};

// Raised when the answer is larger than the limit.
class EHttpTooLarge : public EHttpError {
public:
    using EHttpError::EHttpError;
};

// The body of a GET. Raises what HttpClient::Get raises, EHttpTooLarge for a body above
// limits.maxBytes and EHttpTimeout when the transfer takes longer than limits.totalTimeoutMs.
// The client's connect time-out is lowered to the total when it is longer or unset, and a client
// without a read time-out gets the total as one.
QByteArray BoundedGet(HttpClient &http, const QString &url, const DownloadLimits &limits);

} // namespace plat
