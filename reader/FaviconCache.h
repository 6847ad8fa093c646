#pragma once
// Site icons of browser tabs: fetched once over HTTP and kept as one file per host in the
// favicon folder of the data folder ("favicons/"). Downloads block while they run.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace plat {
class HttpClient;
}

class TFaviconCache {
public:
    static const QString UserAgent; // "Tidewell 0.2"

    // folder: the cache folder, ending in "/" (the installation provides it; it is not created).
    explicit TFaviconCache(const QString &folder);
    ~TFaviconCache();

    // The cache file name of an address: its host without a leading "www.", every "." as "_",
    // and ".ico" (so every address of one host shares one file).
    static QString CacheFileName(const QString &address);
    QString CachePath(const QString &address) const { return m_folder + CacheFileName(address); }

    // The icon of a page: the given icon address, else the page's icon link, else the page's
    // address + "/favicon.ico", and when that gives none, the host's "/favicon.ico".
    QImage GetFavicon(const QString &iconAddress, const QString &pageUrl, const QString &iconLink);
    // The first link whose rel is "icon" (whole value, case ignored); a relative href is read
    // against the page's address. links: (rel, href) pairs in document order.
    static QString FindIconLink(const QList<QPair<QString, QString>> &links, const QString &pageUrl);
    // Only for web addresses: the cached icon, downloaded when there is none (or when forced).
    QImage FetchFavicon(const QString &address, bool forceDownload);
    QImage DownloadFavicon(const QString &address); // raises the client's errors
    bool LoadCachedFavicon(const QString &address, QImage &icon) const;
    bool SaveCachedFavicon(const QString &address, const QImage &icon) const;
    static bool LoadIconFromStream(const QByteArray &data, QImage &icon); // 16 by 16

    plat::HttpClient &http() { return *m_http; }

private:
    QString m_folder;
    std::unique_ptr<plat::HttpClient> m_http;
};
