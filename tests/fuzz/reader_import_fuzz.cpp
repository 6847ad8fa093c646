// Reads any bytes as a channel fetched by the text import of feed addresses: the channel's title,
// version and kind taken as the import takes them, and the line shown in the import's grid.
#include "feeds/FeedBytes.h"
#include "feeds/qxRDF.h"
#include "reader/ImportRows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    TqxRDF reader(QStringLiteral("none:feed")); // fails at once: the bytes take the download's place
    const plat::FeedBytes prepared = plat::PrepareFeedBytes(body, QStringLiteral("application/xml"));
    if (!prepared.refusal.isEmpty())
        return 0;
    const QString url = QStringLiteral("http://example.org/feed.xml");
    const bool parsed = prepared.encoding.isEmpty() ? reader.Document.loadBytes(prepared.bytes, url)
                                                    : reader.Document.loadBytes(prepared.bytes, url, prepared.encoding);
    if (!parsed)
        return 0;
    reader.channelNode = reader.Document.getElementsByTagName(QStringLiteral("channel")).item(0);
    reader.Channel = reader.channelNode;
    reader.ErrorCode = 0;
    reader.loaded = true;
    const std::unique_ptr<TChannelInfo> channel = reader.GetChannelInfo();
    if (!channel)
        return 0;
    TImportLine line;
    line.url = url;
    line.title = channel->title;
    line.version = channel->version;
    line.type = channel->kind <= fkRDF ? channel->kind : uint8_t(itOther);
    TImportRows rows;
    rows.Append(line);
    for (int column = 0; column < rows.columnCount(); ++column)
        for (int row = 0; row < rows.rowCount(); ++row)
            (void)rows.data(rows.index(row, column));
    (void)ImportTypeText(line.type);
    return 0;
}
