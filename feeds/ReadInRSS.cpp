/*
 * Reads one subscription of a worker: ReadSource picks the path by the source's type, feeds are
 * downloaded and parsed here, and web pages and mailboxes go to replaceable reader functions. For
 * a feed, LoadFeed copies the channel fields into the source, turns each record into an article
 * and hands it to OnItem, and ReadFeed reports progress around that. The HTTP client belongs to
 * one reader object, while the two reader functions are shared by all of them and guarded by a
 * lock.
 */
#include "feeds/ReadInRSS.h"

#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "core/store/CustomStorage.h"
#include "feeds/EmailSourceReader.h"
#include "feeds/LinkSourceReader.h"
#include "feeds/UpdateAnalysis.h"
#include "feeds/qxRDF.h"
#include "platform/rtl/Thread.h"

#include <mutex>

namespace {

struct SourceReaders {
    std::mutex lock;
    TReadInRSS::TSourceReader link = &TLinkSourceReader::ReadLinkSource;
    TReadInRSS::TSourceReader email = &TEmailSourceReader::ReadEmailSource;
};

// A function-local static, so the defaults exist before the first use from whichever thread comes
// first.
SourceReaders &sourceReaders()
{
    static SourceReaders readers;
    return readers;
}

// Returns a copy taken under the lock. The reading itself then runs unlocked, so workers do not
// wait for each other's downloads and a reader replaced meanwhile stays valid for the call in
// progress.
TReadInRSS::TSourceReader readerOf(TReadInRSS::TSourceReader SourceReaders::*kind)
{
    SourceReaders &readers = sourceReaders();
    std::lock_guard<std::mutex> guard(readers.lock);
    return readers.*kind;
}

// sourcetype of a feed by the kind of its document; OPML leaves it as it is.
void takeKind(TqxBlogSource &source, uint8_t kind)
{
    switch (kind) {
    case fkRSS: source.sourcetype = 0; break;
    case fkAtom: source.sourcetype = 2; break;
    case fkRDF: source.sourcetype = 7; break;
    case fkOther: source.sourcetype = 3; break;
    default: break;
    }
}

} // namespace

TReadInRSS::TReadInRSS(int workerNumber) : m_workerNumber(workerNumber) {}

TReadInRSS::~TReadInRSS() = default;

// Made on first use and kept for later sources of this reader. There is no lock here, so one
// reader object serves one thread.
plat::HttpClient &TReadInRSS::Http()
{
    if (!m_http)
        m_http = std::make_unique<plat::HttpClient>();
    return *m_http;
}

// Applies to every TReadInRSS from its next web page on; an empty function makes ReadLinkSource do
// nothing.
void TReadInRSS::SetLinkSourceReader(TSourceReader reader)
{
    SourceReaders &readers = sourceReaders();
    std::lock_guard<std::mutex> guard(readers.lock);
    readers.link = std::move(reader);
}

void TReadInRSS::SetEmailSourceReader(TSourceReader reader)
{
    SourceReaders &readers = sourceReaders();
    std::lock_guard<std::mutex> guard(readers.lock);
    readers.email = std::move(reader);
}

// The first cast that succeeds decides. A null source or one of another kind is passed over
// silently.
void TReadInRSS::ReadSource(TqxBaseSource *source, bool save)
{
    if (auto *mailbox = dynamic_cast<TqxEmailSource *>(source))
        ReadEmailSource(mailbox, save);
    else if (auto *feed = dynamic_cast<TqxBlogSource *>(source))
        ReadFeed(feed, save);
    else if (auto *page = dynamic_cast<TqxLinkSource *>(source))
        ReadLinkSource(page, save);
}

void TReadInRSS::ReadLinkSource(TqxLinkSource *source, bool save)
{
    if (TSourceReader reader = readerOf(&SourceReaders::link))
        reader(*this, *source, save);
}

void TReadInRSS::ReadEmailSource(TqxEmailSource *source, bool save)
{
    if (TSourceReader reader = readerOf(&SourceReaders::email))
        reader(*this, *source, save);
}

void TReadInRSS::ReadFeed(TqxBlogSource *source, bool save)
{
    try {
        LoadFeed(source, save);
        // Sent after loading because LoadFeed may have replaced the address and filled in other
        // fields.
        Progress(1, source->url, source->title, 0);
        if (save && m_store) {
            int32_t id = source->ID;
            m_store->SaveSource(source, id);
        }
    } catch (...) {
        // The closing report (position 1 of 1, no address) goes out on failure too, so the display
        // does not stay at this source.
        Progress(1, QString(), QString(), 1);
        throw;
    }
    Progress(1, QString(), QString(), 1);
}

// Failures end up in parseerror rather than as exceptions. The count is what was handed on before
// a failure: if the fourth of 12 records throws while being made, count is 3 and parseerror -2.
int32_t TReadInRSS::LoadFeed(TqxBlogSource *source, bool analyse)
{
    // Too short for an address, such as "http:" with its 5 characters: nothing is requested, and
    // count and parseerror keep their earlier values.
    if (source->url.size() <= 5)
        return source->parseerror;
    int handedOn = 0;
    try {
        TqxRDF reader(source->url, source->dateupdated, plat::DownloadLimits(), &Http());
        if (reader.loaded) {
            const std::unique_ptr<TChannelInfo> info = reader.GetChannelInfo();
            source->image = info->imageUrl;
            source->description = info->description;
            source->domainname = info->link;
            source->language = info->language;
            source->url = info->url;
            takeKind(*source, info->kind);
        }
        source->dateupdated = reader.lastModified;
        if (reader.ErrorCode != 0) {
            source->parseerror = reader.FailureCode(); // names the cause: status, connection, line
        } else if (std::unique_ptr<TRDFItemList> records = reader.GetItems()) {
            for (const std::unique_ptr<TRDFItem> &record : *records) {
                std::unique_ptr<TqxRSSItem> item = MakeItem(*record, source->ID, analyse);
                // Must precede HandOn, which gives the article away and leaves item null.
                if (analyse && m_store)
                    m_store->SaveItem(item.get(), true);
                HandOn(std::move(item));
                ++handedOn;
            }
            source->count = handedOn;
            source->parseerror = reader.ErrorCode;
        } else {
            source->parseerror = -2; // a document of another kind, or OPML
        }
    } catch (...) {
        source->parseerror = -2;
    }
    source->count = handedOn;
    return source->parseerror;
}

std::unique_ptr<TqxRSSItem> TReadInRSS::MakeItem(const TRDFItem &record, int32_t sourceId, bool analyse)
{
    auto item = std::make_unique<TqxRSSItem>();
    item->title = record.title;
    item->url = record.link;
    item->description = record.description;
    item->htmldescription = record.htmlDescription;
    item->author = record.author;
    item->published = record.date;
    item->guid = record.guid;
    item->comment = record.comments;
    item->media = record.enclosure;
    item->sourceID = sourceId;
    item->score = -1;
    item->crawlID = -1;
    if (analyse) {
        // Length of the plain description, not of the HTML one; set before the analyser sees the
        // article.
        item->itemsize = int32_t(item->description.size());
        if (m_textAnalyser)
            m_textAnalyser->AddStatistics(*item);
    }
    return item;
}

// Without a handler the article is freed on return, yet LoadFeed still counts it.
void TReadInRSS::HandOn(std::unique_ptr<TqxRSSItem> item)
{
    if (OnItem)
        OnItem(this, std::move(item));
}

void TReadInRSS::Progress(int maximum, const QString &address, const QString &title, int position)
{
    if (OnProgress)
        OnProgress(this, maximum, m_workerNumber, address, title, position);
}

void TReadInRSS::SaveSource(TqxBaseSource *source)
{
    if (!m_store || !source)
        return;
    // Synchronize returns only after the main thread has run the call, so the captured raw
    // pointers stay valid as long as the caller keeps source alive.
    TThread::Synchronize([this, source] {
        int32_t id = source->ID;
        m_store->SaveSource(source, id);
    });
}
