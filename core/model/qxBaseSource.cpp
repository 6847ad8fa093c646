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
