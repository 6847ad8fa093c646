/*
 * Finds, downloads and caches site icons as 16 by 16 images. GetFavicon picks an address and hands
 * it to FetchFavicon, which tries the cache file and then DownloadFavicon, which decodes and
 * stores the icon. Failures end as a null image there, so GetFavicon can go on to its fallback.
 * GetFaviconLater runs the same path on a worker, through a temporary cache object that shares
 * just the folder and the time limit.
 */
#include "reader/FaviconCache.h"

#include "core/Stringutils.h"
#include "feeds/BoundedGet.h"
#include "platform/net/HttpClient.h"
#include "reader/BackgroundFetch.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>

const QString TFaviconCache::UserAgent = QStringLiteral("Tidewell 0.2");

// m_http takes its pointer from m_ownHttp, so m_ownHttp must stay declared before it in the class.
TFaviconCache::TFaviconCache(const QString &folder)
    : m_folder(folder), m_ownHttp(std::make_unique<plat::HttpClient>()), m_http(m_ownHttp.get())
{
    configure();
}

TFaviconCache::TFaviconCache(const QString &folder, plat::HttpClient &http) : m_folder(folder), m_http(&http)
{
    configure();
}

// Runs for a borrowed client too and overwrites its settings. The total time limit is not set
// here; DownloadFavicon passes it with each request.
void TFaviconCache::configure()
{
    m_http->setUserAgent(UserAgent);
    m_http->setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/html"));
    m_http->setRequestHeader(QStringLiteral("Accept"), QStringLiteral("text/html, */*"));
    m_http->setHandleRedirects(false);
    m_http->setConnectTimeout(5000);
    m_http->setReadTimeout(10000);
}

// Defined here because the header just forward-declares the client and worker types, and
// unique_ptr needs them complete to delete them. m_worker is declared last and so is destroyed
// first, before the client and the folder name.
TFaviconCache::~TFaviconCache() = default;

QString TFaviconCache::CacheFileName(const QString &address)
{
    QString host = TStringutils::ExtractDomain(address, false);
    const qsizetype www = host.indexOf(QLatin1String("www."), 0, Qt::CaseInsensitive);
    if (www >= 0)
        host.remove(www, 4);
    host.replace(QLatin1Char('.'), QLatin1Char('_'));
    host.replace(QLatin1Char('\\'), QLatin1Char('_')); // a file name, never a path
    return host + QLatin1String(".ico");
}

QString TFaviconCache::FindIconLink(const QList<QPair<QString, QString>> &links, const QString &pageUrl)
{
    for (const auto &[rel, href] : links) {
        // The whole value has to match, so "shortcut icon" is passed over.
        if (rel.compare(QLatin1String("icon"), Qt::CaseInsensitive) != 0)
            continue;
        // A relative address is read against the page's address, as the browser reads it
        // ("/i.ico" on "http://host/a/b" is "http://host/i.ico").
        if (!href.contains(QLatin1String("://")))
            return QUrl(pageUrl).resolved(QUrl(href)).toString();
        return href;
    }
    return QString();
}

QImage TFaviconCache::GetFavicon(const QString &iconAddress, const QString &pageUrl, const QString &iconLink)
{
    // The first address that is not empty is the one tried. When it fails, the page's icon link is
    // not tried next; the search goes straight to the icon at the root of that address's host.
    QString address = iconAddress;
    if (address.isEmpty())
        address = iconLink;
    if (address.isEmpty())
        address = pageUrl + QLatin1String("/favicon.ico");
    QImage icon = FetchFavicon(address, false);
    if (icon.isNull())
        icon = FetchFavicon(QLatin1String("http://") + TStringutils::ExtractDomain(address, false) +
                                QLatin1String("/favicon.ico"),
                            false);
    return icon;
}

void TFaviconCache::GetFaviconLater(const QString &iconAddress, const QString &pageUrl, const QString &iconLink,
                                    std::function<void(const QImage &icon)> done)
{
    if (!m_worker)
        m_worker = std::make_unique<TBackgroundFetch>();
    // Everything is captured by value, since the job may run after this call has returned; a later
    // change of totalTimeoutMs does not reach it. The job answers a function that delivers the
    // icon, so done is not called inside the download itself.
    m_worker->Run([folder = m_folder, limit = totalTimeoutMs, iconAddress, pageUrl, iconLink,
                   done = std::move(done)](plat::HttpClient &http) -> TBackgroundFetch::Result {
        TFaviconCache cache(folder, http);
        cache.totalTimeoutMs = limit;
        const QImage icon = cache.GetFavicon(iconAddress, pageUrl, iconLink);
        return [done, icon] { done(icon); };
    });
}

QImage TFaviconCache::FetchFavicon(const QString &address, bool forceDownload)
{
    if (!TStringutils::IsUrl(address))
        return QImage();
    try {
        QImage icon;
        // A cache file that is absent or does not decode counts as a miss and leads to a download.
        if (!forceDownload && LoadCachedFavicon(address, icon))
            return icon;
        return DownloadFavicon(address);
    } catch (...) {
        return QImage();
    }
}

QImage TFaviconCache::DownloadFavicon(const QString &address)
{
    const QByteArray data = plat::BoundedGet(*m_http, address, plat::DownloadLimits{MaxIconBytes, totalTimeoutMs});
    QImage icon;
    // Decoding comes first, so a reply that is not an image never replaces a cache file. A null
    // image is answered when either step fails.
    if (!LoadIconFromStream(data, icon) || !SaveCachedFavicon(address, icon))
        return QImage();
    return icon;
}

bool TFaviconCache::LoadCachedFavicon(const QString &address, QImage &icon) const
{
    QFile file(CachePath(address));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadIconFromStream(file.readAll(), icon);
}

bool TFaviconCache::SaveCachedFavicon(const QString &address, const QImage &icon) const
{
    // Whole or not at all: another worker may be reading the same host's file.
    QSaveFile file(CachePath(address));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The format is named, so the file holds ICO data whatever format was downloaded.
    QImageWriter writer(&file, "ico");
    // Without commit, QSaveFile discards what was written, so a failed write leaves the earlier
    // file in place.
    return writer.write(icon) && file.commit();
}

bool TFaviconCache::LoadIconFromStream(const QByteArray &data, QImage &icon)
{
    QImage image;
    if (data.isEmpty() || !image.loadFromData(data))
        return false;
    // Proportions are not kept: a 64 by 32 image is squeezed into the square. The caller's icon is
    // assigned just on success.
    icon = image.size() == QSize(16, 16) ? image : image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}
