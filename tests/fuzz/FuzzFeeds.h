#pragma once
// Any bytes as a downloaded feed document, in the reader's place as the update puts a download
// there: the reader is made for an address it refuses at once (no network), the bytes go through
// the same preparation as a download (encoding, invalid UTF-8, HTML references), and the parsed
// document and its channel take the download's place.
#include "feeds/FeedBytes.h"
#include "feeds/qxRDF.h"

#include <QByteArray>

// The feed address the fuzzed document stands for.
inline QString FuzzedFeedUrl() { return QStringLiteral("http://example.org/feed.xml"); }

// Whether the bytes were taken and parsed; the reader then reads them as a loaded feed.
inline bool LoadFuzzedFeed(TqxRDF &reader, const QByteArray &body)
{
    const plat::FeedBytes prepared = plat::PrepareFeedBytes(body, QStringLiteral("application/xml"));
    if (!prepared.refusal.isEmpty())
        return false;
    const bool parsed = prepared.encoding.isEmpty()
                            ? reader.Document.loadBytes(prepared.bytes, FuzzedFeedUrl())
                            : reader.Document.loadBytes(prepared.bytes, FuzzedFeedUrl(), prepared.encoding);
    if (!parsed)
        return false;
    reader.channelNode = reader.Document.getElementsByTagName(QStringLiteral("channel")).item(0);
    reader.Channel = reader.channelNode;
    reader.ErrorCode = 0;
    reader.loaded = true;
    return true;
}
