// Any bytes as a downloaded feed document, read as the update run reads it: parsed as the feed
// reader parses a body (every dialect: RSS 0.9x/2.0, RDF, Atom 0.3/1.0, OPML recognised), the
// channel and the items taken, each item made into an article as a worker makes it, and its date
// read as the store reads it. No network: the reader is made for an address it refuses at once,
// and the body is put in its place.
#include "core/Stringutils.h"
#include "core/model/qxRSSItem.h"
#include "core/qxDateUtils.h"
#include "feeds/FeedBytes.h"
#include "feeds/ReadInRSS.h"
#include "feeds/qxRDF.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString address = QStringLiteral("none:feed");
    TqxRDF reader(address); // fails at once: not an address the client reads
    // The bytes go through the same preparation as a download (encoding, invalid UTF-8, HTML
    // references) before the parser sees them.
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

    (void)reader.GetChannelInfo();
    const std::unique_ptr<TRDFItemList> records = reader.GetItems();
    if (!records)
        return 0;
    TReadInRSS worker;
    TStringutils strings;
    TqxDateUtils dates;
    for (const std::unique_ptr<TRDFItem> &record : *records) {
        std::unique_ptr<TqxRSSItem> item = worker.MakeItem(*record, 1, true);
        item->title = strings.StripHtmlTags(item->title);
        const QString published = dates.ParseIsoDate(item->published, false);
        if (!published.isEmpty()) {
            try {
                (void)TqxDateUtils::TextToDateTime(published);
            } catch (const std::exception &) {
            }
        }
    }
    return 0;
}
