#pragma once
// TLinkSourceReader: the web-page part of the source reader. It asks whether a subscribed page
// changed (a conditional HEAD, then its length and date) and turns a changed page into one article
// a day.
//
// The update run's reader calls, for a TqxLinkSource:
//     TLinkSourceReader pages;
//     pages.OnItem = ...;                          // receives every article (owns it)
//     pages.SaveItem = ...;                        // only with save: the store's article save
//     pages.ReadWebPage(source, save);
// then reports its progress and saves the source itself. Errors of the check (no answer, an
// error status) raise out of ReadWebPage to the caller, which swallows them.
//
// One object serves one thread at a time; each check makes its own HTTP clients.
#include <QString>

#include <functional>
#include <memory>

class TqxLinkSource;
class TqxRSSItem;

class TLinkSourceReader {
public:
    using TItemEvent = std::function<void(std::unique_ptr<TqxRSSItem> item)>;
    using TSaveItemEvent = std::function<void(TqxRSSItem &item)>;

    static const QString UserAgent;     // of the check: "Quillbox 0.99"
    static const QString PageUserAgent; // of the page download: "Quillbox 0.9"
    // Time-outs of the clients the reader makes (the check's own; the download connects within 10 s).
    static constexpr int CheckConnectTimeoutMs = 60000;
    static constexpr int PageConnectTimeoutMs = 10000;
    static constexpr int ReadTimeoutMs = 30000;

    // Whether the page at the address changed since lastModified and contentLength were taken.
    // A HEAD request with If-Modified-Since (when lastModified is given) and no redirects;
    // status gets its answer's code. 304: unchanged. 200: unchanged when the length (the
    // Content-Length header, else the length of a GET's body) equals contentLength, or when the
    // page's date (Last-Modified, else Date) is earlier than lastModified; contentLength and
    // lastModified take the new values. Any other status counts as changed.
    // lastModified may be an HTTP date or an ISO 8601 date with zone (as the store keeps it);
    // the request then carries it as an HTTP date and the dates are compared as moments.
    // Raises plat::EHttpError for no answer or an error status, EConvertError for a date that
    // cannot be read.
    static bool CheckPage(const QString &address, QString &lastModified, int &status, QString &contentLength);

    // Reads a page source whose url is longer than 5 characters (others are left alone): when the
    // page changed, downloads it, takes the new date and length into the source and makes the
    // article (saved with save, then handed to OnItem). The source's count becomes 1 for an
    // article, else 0. A page whose download fails or is empty makes no article, and the source
    // keeps its old date and length so that the next check asks again.
    void ReadWebPage(TqxLinkSource &source, bool save);

    // The article of a page read now: guid = url + "#" + today's date (yyyy-mm-dd), so a page
    // yields at most one article a day.
    static std::unique_ptr<TqxRSSItem> MakePageItem(const TqxLinkSource &source, const QString &page);

    // The page as text ("" for any failure), with redirects followed.
    static QString DownloadPage(const QString &address);

    TItemEvent OnItem;
    TSaveItemEvent SaveItem;
};
