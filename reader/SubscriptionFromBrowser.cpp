/*
 * Builds a feed or web-page source from the browser's data, saves it through the store and adds it
 * to the store's collection. The source is held by a unique_ptr until the collection accepts it,
 * so the returned pointer belongs to the collection and the caller must not delete it.
 */
#include "reader/SubscriptionFromBrowser.h"

#include "core/store/CustomStorage.h"

#include <memory>

TqxBaseSource *AddSubscriptionSource(TCustomStorage &store, int feedFormat, const QString &address,
                                     const QString &channelTitle, int32_t categoryId, uint8_t &nodeKind)
{
    std::unique_ptr<TqxBaseSource> source;
    switch (feedFormat) {
    case 0:
    case 1:
    case 2:
    case 7: {
        auto feed = std::make_unique<TqxBlogSource>();
        feed->url = address;
        source = std::move(feed);
        nodeKind = NodeKindFeed;
        break;
    }
    case 4: {
        auto page = std::make_unique<TqxLinkSource>();
        page->url = address;
        source = std::move(page);
        nodeKind = NodeKindWebPage;
        break;
    }
    default:
        nodeKind = 0;
        return nullptr;
    }
    source->title = channelTitle.isEmpty() ? address : channelTitle;
    source->ID = 0;
    source->categoryID = categoryId;
    int32_t id = 0;
    store.SaveSource(source.get(), id);
    // The id comes from the save, so the source must be saved before it joins the collection.
    source->ID = id;
    // When the collection refuses the source, the one built here is freed on return.
    if (!store.sources.AddSource(source.get()))
        return store.sources.FindById(id); // already subscribed: the collection's own source
    return source.release();
}
