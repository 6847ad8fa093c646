/*
 * Translates two stored values of a source: the text of its type into the kind of source to make,
 * and its parseerror into a message for the user. Neither function keeps any state.
 */
#include "core/model/qxBaseSource.h"

TSourceRowKind SourceKindOfRow(const QString &sourcetype)
{
    bool ok = false;
    // " 4 " gives a web page and "abc" a feed, but a number without a case, such as 3 or 5, gives
    // None.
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
    if (parseerror == 0)
        return {};
    const QString failed = QStringLiteral("The last update failed: ");
    // The sign and range choose the meaning: 12 is a line number, -404 becomes HTTP status 404,
    // and -50 or -600 ends in the general message.
    if (parseerror > 0)
        return failed + QStringLiteral("the document is not well-formed XML (line %1).").arg(parseerror);
    if (parseerror <= -100 && parseerror >= -599)
        return failed + QStringLiteral("the server answered with HTTP status %1.").arg(-parseerror);
    switch (parseerror) {
    case -1:
        return failed + QStringLiteral("the server could not be reached.");
    case -2:
        return failed + QStringLiteral("the address does not give an RSS, RDF or Atom feed.");
    case -3:
        return failed + QStringLiteral("the document could not be read as XML.");
    default:
        return QStringLiteral("The last update failed (error %1).").arg(parseerror);
    }
}
