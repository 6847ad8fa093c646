// Reads any bytes as a crawled page the way feed discovery does: the feed links it announces,
// resolved against the site's root and the page's address, and every link and picture address.
#include "core/Stringutils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TStringutils utils;
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)utils.FindFeedLinks(page, QStringLiteral("http://example.org/"), QStringLiteral("http://example.org/a/b.html"));
    (void)TStringutils::ExtractLinks(page, QStringLiteral("http://example.org/a/"));
    (void)TStringutils::ExtractImageUrls(page);
    return 0;
}
