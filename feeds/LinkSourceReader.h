#pragma once
// TLinkSourceReader: the web-page part of the source reader. It asks whether a subscribed page
// changed (a conditional HEAD, then its length and date) and turns a changed page into one article
// a day.
//
// The source reader (TReadInRSS) hands every TqxLinkSource to ReadLinkSource, which reads the
// page with its own TLinkSourceReader (articles to the reader's OnItem, with save also to its
// store), reports the progress and saves the source. Errors of the check (no answer, an error
// status) raise to the caller, which swallows them.
//
// One object serves one thread at a time; each check makes its own HTTP clients.
#include <QString>

#include <functional>
#include <memory>

class TReadInRSS;
class TqxBaseSource;
class TqxLinkSource;
class TqxRSSItem;

class TLinkSourceReader {
public:
    using TItemEvent = std::function<void(std::unique_ptr<TqxRSSItem> item)>;
    using TSaveItemEvent = std::function<void(TqxRSSItem &item)>;

    static const QString UserAgent; // of the check: "Quillbox 0.99"
    // Time-outs of the check's client (the page itself comes through the page downloader).
    static constexpr int CheckConnectTimeoutMs = 60000;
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

    // The web-page reading of TReadInRSS: ReadWebPage, the progress (1, 0, url, title), the source
    // saved through the reader's store (also without save), and whatever happens the closing
    // progress (1, 1). Sources of other classes are passed over.
    static void ReadLinkSource(TReadInRSS &reader, TqxBaseSource &source, bool save);

    // The article of a page read now: guid = url + "#" + today's date (yyyy-mm-dd), so a page
    // yields at most one article a day.
    static std::unique_ptr<TqxRSSItem> MakePageItem(const TqxLinkSource &source, const QString &page);

    TItemEvent OnItem;
    TSaveItemEvent SaveItem;
};
