#pragma once
// Site icons of browser tabs: fetched once over HTTP and kept as one file per host in the
// favicon folder of the data folder ("favicons/"). The fetching calls block while they run (for
// workers); the window asks through GetFaviconLater, which fetches on a worker of the cache. A
// download is held to an icon's size and to a total time, however slowly the server sends.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TBackgroundFetch;

namespace plat {
class HttpClient;
}

class TFaviconCache {
public:
    static const QString UserAgent; // "Tidewell 0.2"

    // Largest icon downloaded, and the longest one download may take.
    static constexpr qint64 MaxIconBytes = 256 * 1024;
    static constexpr int TotalTimeoutMs = 15000;

    // folder: the cache folder, ending in "/" (the installation provides it; it is not created).
    explicit TFaviconCache(const QString &folder);
    // Downloads through the given client (a worker's), which must outlive this object.
    TFaviconCache(const QString &folder, plat::HttpClient &http);
    // Waits for the worker's downloads, after aborting them.
    ~TFaviconCache();

    // The cache file name of an address: its host without a leading "www.", every "." as "_",
    // and ".ico" (so every address of one host shares one file).
    static QString CacheFileName(const QString &address);
    QString CachePath(const QString &address) const { return m_folder + CacheFileName(address); }

    // The icon of a page: the given icon address, else the page's icon link, else the page's
    // address + "/favicon.ico", and when that gives none, the host's "/favicon.ico".
    QImage GetFavicon(const QString &iconAddress, const QString &pageUrl, const QString &iconLink);
    // Main thread: the same on a worker; done gets the icon (null when none) on the main thread,
    // unless the cache is gone by then.
    void GetFaviconLater(const QString &iconAddress, const QString &pageUrl, const QString &iconLink,
                         std::function<void(const QImage &icon)> done);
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
    int totalTimeoutMs = TotalTimeoutMs; // of each download

private:
    void configure();

    QString m_folder;
    std::unique_ptr<plat::HttpClient> m_ownHttp;
    plat::HttpClient *m_http;
    std::unique_ptr<TBackgroundFetch> m_worker; // made on first use
};
