#pragma once
// TAddNewFeed: adds an address dropped on the subscription tree to a category after checking what
// the address holds: a feed is stored as a new subscription, an OPML file is handed on for import,
// anything else is reported.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TCustomStorage;
class TqxBlogSource;

class TAddNewFeed {
public:
    using TNode = const void *; // the tree node the address was dropped on (opaque here)
    // The receiver takes the new subscription over.
    using TFeedAddedEvent = std::function<void(TAddNewFeed *sender, TNode node, std::unique_ptr<TqxBlogSource> source)>;
    using TAddressEvent = std::function<void(TAddNewFeed *sender, TNode node, const QString &address)>;
    using TOPMLEvent = std::function<void(TAddNewFeed *sender, const QString &address, int32_t categoryId)>;

    TAddNewFeed(const QString &address, int32_t categoryId, TNode node, TCustomStorage *store);

    void Run();
    void AddFeedFromUrl(const QString &address, int32_t categoryId);

    QString address;
    int32_t categoryId;
    TNode node;
    TCustomStorage *store;

    TFeedAddedEvent OnFeedAdded;
    TAddressEvent OnNotAFeed;
    TAddressEvent OnLoadFailed;
    TOPMLEvent OnOPML;
};
