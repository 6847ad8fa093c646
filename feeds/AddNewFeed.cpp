/*
 * Loads an address as a feed document and sorts the outcome into four events: load failed, feed
 * added, OPML found, or not a feed. Run does both steps in one call; a caller with its own worker
 * calls Read there and passes the reader to TakeRead.
 */
#include "feeds/AddNewFeed.h"

#include "core/model/qxBaseSource.h"
#include "core/store/CustomStorage.h"
#include "feeds/qxRDF.h"

TAddNewFeed::TAddNewFeed(const QString &address, int32_t categoryId, TNode node, TCustomStorage *store)
    : address(address), categoryId(categoryId), node(node), store(store)
{
}

void TAddNewFeed::Run() { AddFeedFromUrl(address, categoryId); }

std::unique_ptr<TqxRDF> TAddNewFeed::Read(const QString &url, plat::HttpClient *http)
{
    return std::make_unique<TqxRDF>(url, QString(), plat::DownloadLimits(), http);
}

// The temporary reader lives until the whole statement ends, so TakeRead can use it by reference.
void TAddNewFeed::AddFeedFromUrl(const QString &url, int32_t category) { TakeRead(*Read(url), url, category); }

void TAddNewFeed::TakeRead(TqxRDF &reader, const QString &url, int32_t category)
{
    if (!reader.loaded) {
        loadFailure = reader.LoadFailure;
        if (OnLoadFailed)
            OnLoadFailed(this, node, url);
        return;
    }
    const std::unique_ptr<TChannelInfo> info = reader.GetChannelInfo();
    switch (info->kind) {
    case fkRSS:
    case fkAtom:
    case fkRDF: {
        auto source = std::make_unique<TqxBlogSource>();
        source->categoryID = category;
        source->title = info->title.isEmpty() ? QStringLiteral("No Title") : info->title;
        source->description = info->description;
        source->image = info->imageUrl;
        source->language = info->language;
        source->url = url;
        source->ID = 0;
        // Without a store the source is still announced, with ID 0.
        if (store) {
            int32_t id = 0;
            store->SaveSource(source.get(), id);
        }
        // Ownership moves to the handler; with no handler the source is destroyed at the end of
        // this block.
        if (OnFeedAdded)
            OnFeedAdded(this, node, std::move(source));
        break;
    }
    case fkOPML:
        opmlText = reader.Document.xml();
        if (OnOPML)
            OnOPML(this, url, category);
        break;
    default:
        if (OnNotAFeed)
            OnNotAFeed(this, node, url);
        break;
    }
}
