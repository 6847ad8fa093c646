// Any bytes as a downloaded feed document, read as the update run reads it: parsed as the feed
// reader parses a body (every dialect: RSS 0.9x/2.0, RDF, Atom 0.3/1.0, OPML recognised), the
// channel and the items taken, each item made into an article as a worker makes it, and its date
// read as the store reads it. No network: the reader is made for an address it refuses at once,
// and the body is put in its place.
#include "core/Stringutils.h"
#include "core/model/qxRSSItem.h"
#include "core/qxDateUtils.h"
#include "feeds/ReadInRSS.h"
#include "tests/fuzz/FuzzFeeds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    TqxRDF reader(QStringLiteral("none:feed")); // fails at once: not an address the client reads
    if (!LoadFuzzedFeed(reader, body))
        return 0;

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
