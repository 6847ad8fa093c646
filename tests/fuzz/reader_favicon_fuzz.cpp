// Reads any bytes as a downloaded site icon: decoded and brought to 16 by 16 as a download is, and
// as the cached icon file of a host. The first line is also read as the page's address and its
// icon links ("rel href" per line) as the browser frame hands them over.
#include "FuzzFiles.h"
#include "reader/FaviconCache.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    QImage icon;
    (void)TFaviconCache::LoadIconFromStream(raw, icon);

    static const QString folder = [] {
        const QString f = qbfuzz::Scratch() + QStringLiteral("/favicons/");
        QDir().mkpath(f);
        return f;
    }();
    static TFaviconCache cache(folder);
    const QString site = QStringLiteral("http://www.example.org/page.html");
    qbfuzz::WriteInput(QStringLiteral("favicons/") + TFaviconCache::CacheFileName(site), data, size);
    (void)cache.LoadCachedFavicon(site, icon);

    const QList<QByteArray> lines = raw.left(4096).split('\n');
    const QString page = QString::fromUtf8(lines.first());
    QList<QPair<QString, QString>> links;
    for (const QByteArray &line : lines) {
        const qsizetype blank = line.indexOf(' ');
        links.append({QString::fromUtf8(line.left(blank)), blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1))});
    }
    (void)TFaviconCache::FindIconLink(links, page);
    (void)TFaviconCache::CacheFileName(page);
    return 0;
}
