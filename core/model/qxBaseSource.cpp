#include "core/model/qxBaseSource.h"

TSourceRowKind SourceKindOfRow(const QString &sourcetype)
{
    bool ok = false;
    const int kind = sourcetype.trimmed().toInt(&ok);
    // Empty, non-numeric and negative values are feeds, like 0, 1, 2 and 7.
    if (!ok || kind < 0)
        return TSourceRowKind::Feed;
    switch (kind) {
    case 0: case 1: case 2: case 7:
        return TSourceRowKind::Feed;
    case 4:
        return TSourceRowKind::WebPage;
    case 6:
        return TSourceRowKind::Mailbox;
    default:
        return TSourceRowKind::None;
    }
}

QString FeedErrorText(int32_t parseerror)
{
    switch (parseerror) {
    case 0:
        return {};
    case -1:
        return QStringLiteral("The last update failed: the address could not be fetched (the server did not answer, "
                              "or answered with an error) or its document could not be read.");
    case -2:
        return QStringLiteral("The last update failed: the address does not give an RSS, RDF or Atom feed.");
    default:
        return QStringLiteral("The last update failed (error %1).").arg(parseerror);
    }
}
