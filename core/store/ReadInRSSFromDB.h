#pragma once
// TReadInRSSFromDB: fills the Subscriptions branch of the subscription tree from the store when a
// database is opened: the categories as nested category nodes, then every subscription under its
// category, with the site icon of each feed. Made for one load: set the fields, ReadAll, free.
#include "core/store/BlogTreeNodes.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <memory>

class TqxSQLite;

class TReadInRSSFromDB {
public:
    // Category placement gives up after this many steps (a parent that never gets a node).
    static constexpr int MaxCategorySteps = 10000;

    TReadInRSSFromDB();
    ~TReadInRSSFromDB();
    TReadInRSSFromDB(const TReadInRSSFromDB &) = delete;
    TReadInRSSFromDB &operator=(const TReadInRSSFromDB &) = delete;

    void ReadAll();
    void ReadCategories();
    void ReadSources();
    // The root node for id 0, the node placed for the category, or none.
    TBlogTreeNode *FindCategoryNode(int32_t categoryId) const;
    // Index of the site icon in the image list, -1 when there is none or it cannot be read.
    int LoadFavicon(const QString &url);

    IBlogTree *tree = nullptr;          // not owned
    TBlogTreeNode *rootNode = nullptr;  // the Subscriptions top node
    TqxSQLite *store = nullptr;         // not owned
    IImageList *images = nullptr;       // not owned
    // The store's categories and sources are loaded already (read on another connection and
    // handed over): they are placed without asking the store again.
    bool preloaded = false;

private:
    std::unique_ptr<TStringList> categoryNodes; // category id text -> node, made on first use
    QString faviconFolder;                       // found on first use
};
