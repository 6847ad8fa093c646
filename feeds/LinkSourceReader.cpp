/*
 * Watches plain web pages as if they were feeds. CheckPage compares the server's answer with the
 * stored date and length; when it reports a change, ReadWebPage downloads the page, and
 * MakePageItem wraps it into an article. The new date and length travel in local copies and reach
 * the source only after a non-empty download. ReadLinkSource connects this to the source reader's
 * item handling, store and progress.
 */
#include "feeds/LinkSourceReader.h"

#include "core/Stringutils.h"
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "core/qxDateUtils.h"
#include "core/store/CustomStorage.h"
#include "feeds/ReadInRSS.h"
#include "feeds/qxFollowLinks.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <QIODevice>
#include <QLocale>

const QString TLinkSourceReader::UserAgent = QStringLiteral("Quillbox 0.99");

namespace {

// The store writes the time of its last save into a page's date as ISO 8601 with the zone; an HTTP
// server knows only its own date form, and the date reader of HTTP headers refuses ISO.
bool isIsoStamp(const QString &stamp)
{
    QString text = stamp;
    return TqxDateUtils::IsIsoDate(text);
}

QDateTime isoMoment(const QString &stamp)
{
    QDateTime moment = QDateTime::fromString(stamp.trimmed(), Qt::ISODate);
    // Text that passed the ISO test can still fail to parse here; the exception then ends the
    // check before a request is sent.
    if (!moment.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(stamp));
    return moment;
}

QString httpDate(const QDateTime &moment)
{
    // The conversion to UTC must come first because "GMT" is appended as fixed text:
    // 12:00:00+02:00 goes out as 10:00:00 GMT. The C locale keeps day and month names English, as
    // HTTP requires.
    return QLocale::c().toString(moment.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QStringLiteral(" GMT");
}

// A day number of an HTTP date; with its zone applied when it is compared with a moment.
TDateTime headerDate(TqxDateUtils &dates, const QString &text, bool applyZone)
{
    return TqxDateUtils::TextToDateTime(dates.ParseRfc822Date(text, applyZone));
}

// Counts what is written to it and keeps nothing: measures a page of any size.
class ByteCounter : public QIODevice {
public:
    // QIODevice refuses writes until it is open, so it opens itself.
    ByteCounter() { open(QIODevice::WriteOnly); }
    qint64 count = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        count += length;
        // Reporting the full length as written matters: a smaller number would look like a short
        // write to the sender.
        return length;
    }
};

} // namespace

bool TLinkSourceReader::CheckPage(const QString &address, QString &lastModified, int &status, QString &contentLength)
{
    bool changed = true;
    const bool storedIso = !lastModified.isEmpty() && isIsoStamp(lastModified);

    plat::HttpClient http;
    http.setUserAgent(UserAgent);
    http.setConnectTimeout(CheckConnectTimeoutMs);
    http.setReadTimeout(ReadTimeoutMs);
    // Without redirects, the status and headers judged below belong to the address itself, not to
    // a page it points to.
    http.setHandleRedirects(false);
    if (!lastModified.isEmpty())
        http.setRequestHeader(QStringLiteral("If-Modified-Since"),
                              storedIso ? httpDate(isoMoment(lastModified)) : lastModified);
    // Stays 0 for the caller when Head raises before an answer code is taken.
    status = 0;
    http.Head(address);
    status = http.responseCode();

    if (status == 304)
        return false;
    // The caller's date and length keep their old values on this path.
    if (status != 200)
        return changed;

    QString newLength;
    if (http.hasResponseHeader(QStringLiteral("Content-Length"))) {
        newLength = http.responseHeader(QStringLiteral("Content-Length")).trimmed();
    } else {
        ByteCounter body;
        http.Get(address, &body);
        newLength = QString::number(body.count);
    }
    // Lengths are compared as text. On a first check the stored length is empty, so a number
    // differs from it and the page counts as changed.
    if (newLength.compare(contentLength, Qt::CaseInsensitive) == 0)
        changed = false;
    else
        contentLength = newLength;

    QString stamp = http.lastModified();
    if (stamp.isEmpty())
        stamp = http.date();
    // This test can only turn "changed" into "unchanged". Equal dates leave the verdict alone, and
    // a later date does not overrule an equal length.
    if (!stamp.isEmpty() && !lastModified.isEmpty()) {
        TqxDateUtils dates;
        bool earlier;
        if (storedIso) {
            // Two moments: the header's zone applied, the stored zone read from the ISO text.
            const TDateTime pageDate = headerDate(dates, stamp, true);
            // A TDateTime carries no zone, so the stored moment is brought to local time before
            // the comparison.
            const TDateTime stored = plat::DateTimeFromQDateTime(isoMoment(lastModified).toLocalTime());
            earlier = pageDate < stored;
        } else {
            earlier = headerDate(dates, stamp, false) < headerDate(dates, lastModified, false);
        }
        if (earlier)
            changed = false;
    }
    // Replaced even when the page is unchanged, and possibly by an empty text if the server sent
    // no date; the next check would then go out without If-Modified-Since.
    lastModified = stamp;
    return changed;
}

std::unique_ptr<TqxRSSItem> TLinkSourceReader::MakePageItem(const TqxLinkSource &source, const QString &page)
{
    auto item = std::make_unique<TqxRSSItem>();
    item->sourceID = source.ID;
    item->description = QStringLiteral("New content");
    item->htmldescription = page;
    item->title = source.title;
    item->url = source.url;
    // The key of the day's article; a fixed date form, so that it never depends on the locale.
    item->guid = source.url + QLatin1Char('#') + QDate::currentDate().toString(Qt::ISODate);

    TStringutils strings;
    // Whole elements go before the tags: stripping tags first would leave the script and style
    // contents behind as text.
    const QString text = strings.StripHtmlTags(strings.RemoveElements(
        {QStringLiteral("!doctype"), QStringLiteral("head"), QStringLiteral("script"), QStringLiteral("style"),
         QStringLiteral("--")},
        page));
    item->permalinksource = strings.ExtractSentences(text).Text();
    return item;
}

void TLinkSourceReader::ReadWebPage(TqxLinkSource &source, bool save)
{
    if (source.url.length() <= 5)
        return;
    // Reset before the check, so an unchanged page, a failed download or an exception leaves 0.
    source.count = 0;
    // CheckPage writes into these copies, so leaving early keeps the source's own values.
    QString lastModified = source.dateupdated;
    QString contentLength = source.httpContentLength;
    int status = 0;
    if (!CheckPage(source.url, lastModified, status, contentLength))
        return;

    const QString page = TqxFollowLinks().GetPage(source.url, false);
    if (page.isEmpty())
        return;
    // Taken over only now that the page has arrived; doing it earlier would make a failed download
    // look like a page already read.
    source.dateupdated = lastModified;
    source.httpContentLength = contentLength;

    std::unique_ptr<TqxRSSItem> item = MakePageItem(source, page);
    // Saving must precede OnItem, which takes ownership of the article and leaves the pointer
    // empty.
    if (save && SaveItem)
        SaveItem(*item);
    source.count = 1;
    if (OnItem)
        OnItem(std::move(item));
}

void TLinkSourceReader::ReadLinkSource(TReadInRSS &reader, TqxBaseSource &base, bool save)
{
    auto *source = dynamic_cast<TqxLinkSource *>(&base);
    if (!source)
        return;
    TLinkSourceReader pages;
    pages.OnItem = [&reader](std::unique_ptr<TqxRSSItem> item) { reader.HandOn(std::move(item)); };
    // Without a store SaveItem stays unset, and ReadWebPage then just hands the article on.
    if (save && reader.Store())
        pages.SaveItem = [&reader](TqxRSSItem &item) { reader.Store()->SaveItem(&item, true); };
    try {
        pages.ReadWebPage(*source, save);
        reader.Progress(1, source->url, source->title, 0);
        // Reached for an unchanged page as well, but not when the check or the download raises.
        reader.SaveSource(source);
    } catch (...) {
        // The closing progress is sent before the exception goes on, so the display finishes this
        // source either way.
        reader.Progress(1, QString(), QString(), 1);
        throw;
    }
    reader.Progress(1, QString(), QString(), 1);
}
