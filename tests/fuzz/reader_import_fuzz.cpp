// Reads any bytes as a channel fetched by the text import of feed addresses: the channel's title,
// version and kind taken as the import takes them, and the line shown in the import's grid.
#include "reader/ImportRows.h"
#include "tests/fuzz/FuzzFeeds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    TqxRDF reader(QStringLiteral("none:feed")); // fails at once: the bytes take the download's place
    if (!LoadFuzzedFeed(reader, body))
        return 0;
    const QString url = FuzzedFeedUrl();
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
