#pragma once
// The subscription tree as the database reader sees it: nodes it can append children to, each
// carrying the tree's node record, and the image list that takes the site icons. The main
// window's tree and image list implement these.
#include "core/model/qxBaseSource.h"

#include <QString>
#include <cstdint>
#include <memory>

// Node kinds the reader makes (the tree knows more).
enum : uint8_t { nkCategory = 1, nkFeed = 2, nkWebPage = 4, nkEmailSource = 6 };

// The record every node of the subscription tree carries, fields in their order.
struct TBlogNodeData {
    int32_t sourceCount = 0;      // the source's article count, feeds only
    int32_t count = 0;            // unread count shown in the caption, never below 0
    uint8_t kind = 0;
    int32_t parentCategoryId = 0; // category and folder nodes
    int32_t level = 0;            // folder nodes made by "new folder"
    bool highlighted = false;
    int32_t iconIndex = -1;       // index in the article image list, -1 for none
    bool ready = false;           // false while a feed is read for the first time
    TqxBaseSource *source = nullptr;
    // Set when the node owns its source (category nodes); the store's sources are only referred to.
    std::unique_ptr<TqxBaseSource> ownedSource;
};

// A node of the tree; what it is belongs to the tree.
struct TBlogTreeNode;

class IBlogTree {
public:
    virtual ~IBlogTree() = default;
    // Appends a new last child to the parent and answers it; its record starts as made above.
    virtual TBlogTreeNode *AddChild(TBlogTreeNode *parent) = 0;
    virtual TBlogNodeData &NodeData(TBlogTreeNode *node) = 0;
};

class IImageList {
public:
    virtual ~IImageList() = default;
    // Loads an icon file and appends it; answers its index. Raises when the file holds no icon.
    virtual int AddIconFile(const QString &path) = 0;
};
