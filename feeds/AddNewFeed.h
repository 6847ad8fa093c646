#pragma once
// TAddNewFeed: adds an address dropped on the subscription tree to a category after checking what
// the address holds: a feed is stored as a new subscription, an OPML file is handed on for import,
// anything else is reported.
//
// Read (the network) and TakeRead (the store and the events) may run on two threads: a window
// reads on a worker and takes the result on its own thread.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TCustomStorage;
class TqxBlogSource;
class TqxRDF;
namespace plat {
class HttpClient;
}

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
    // The address loaded as a feed document, with the client given (a worker's) or one of its own.
    static std::unique_ptr<TqxRDF> Read(const QString &address, plat::HttpClient *http = nullptr);
    // What AddFeedFromUrl does once the document is read.
    void TakeRead(TqxRDF &reader, const QString &address, int32_t categoryId);

    QString address;
    int32_t categoryId;
    TNode node;
    TCustomStorage *store;

    TFeedAddedEvent OnFeedAdded;
    TAddressEvent OnNotAFeed;
    TAddressEvent OnLoadFailed;
    TOPMLEvent OnOPML;
    QString opmlText; // the OPML list as read, when OnOPML fires (so it need not be fetched again)
    QString loadFailure; // why the address could not be read, when OnLoadFailed fires
};
