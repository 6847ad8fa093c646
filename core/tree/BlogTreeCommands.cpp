// The subscription tree's own commands: the tree search, showing and hiding feeds, moving nodes
// between categories and folders, renaming in place, and subscriptions added by a drop.
#include "core/tree/BlogTree.h"

#include "core/model/qxCategoryCollection.h"
#include "core/model/qxSourceCollection.h"
#include "core/store/clsSQLite.h"

namespace {

// Gives the address of a feed or a page, and an empty text for other sources, which a non-empty
// search text can't match.
QString addressOf(const TqxBaseSource *source)
{
    if (auto *feed = dynamic_cast<const TqxBlogSource *>(source))
        return feed->url;
    if (auto *page = dynamic_cast<const TqxLinkSource *>(source))
        return page->url;
    return {};
}

} // namespace

// Hides the feeds whose title and address both lack the text, ignoring case and outer spaces; "
// Qt " searches for "qt". Other nodes become visible, and an empty text shows everything again.
// Returns the last match in walk order, or null. Hits are added to those already recorded until
// ClearSearchHits empties the set.
TBlogTreeNode *TBlogTree::FilterFeeds(const QString &searchText)
{
    const QString text = searchText.toLower().trimmed();
    TBlogTreeNode *found = nullptr;
    Walk([&](TBlogTreeNode *node) {
        bool visible = true;
        if (node->data.kind == nkFeed && !text.isEmpty()) {
            const TqxBaseSource *source = node->data.source;
            visible = source
                && (source->title.toLower().contains(text) || addressOf(source).toLower().contains(text));
            if (visible) {
                m_searchHits.insert(source->ID);
                found = node;
            }
        }
        if (node->visible != visible) {
            node->visible = visible;
            Changed(node);
        } else if (visible && node->data.kind == nkFeed && !text.isEmpty()) {
            Changed(node); // repaint its tint
        }
    });
    return found;
}

bool TBlogTree::IsSearchHit(int32_t sourceId) const
{
    return m_searchHits.contains(sourceId);
}

void TBlogTree::ClearSearchHits()
{
    if (m_searchHits.isEmpty())
        return;
    // The set is emptied before the walk, so that a repaint triggered by Changed already finds no
    // hits.
    m_searchHits.clear();
    Walk([this](TBlogTreeNode *node) {
        if (node->data.kind == nkFeed)
            Changed(node);
    });
}

void TBlogTree::ShowOnlyCategories(bool on)
{
    Walk([this, on](TBlogTreeNode *node) {
        // A feed is touched only if its visibility equals the switch: on hides the visible feeds,
        // off shows the hidden ones, including those hidden by a search.
        if (node->data.kind == nkFeed && node->visible == on) {
            node->visible = !on;
            Changed(node);
        }
    });
}

void TBlogTree::ShowErrorFeeds(bool on)
{
    Walk([this, on](TBlogTreeNode *node) {
        auto *feed = dynamic_cast<TqxBlogSource *>(node->data.source);
        // Only feeds with a parse error are affected; on shows them and off hides them, and the
        // others keep their state.
        if (feed && feed->parseerror != 0 && node->visible != on) {
            node->visible = on;
            Changed(node);
        }
    });
}

// Moves a node with its whole subtree. The node object is kept, so pointers to it stay valid, and
// the observer sees a removal followed by an insertion.
void TBlogTree::MoveNode(TBlogTreeNode *node, TBlogTreeNode *target, int position)
{
    if (!node || !node->parent || !target || node == target)
        return;
    for (TBlogTreeNode *up = target; up; up = up->parent)
        if (up == node)
            return; // never into its own subtree
    TBlogTreeNode *from = node->parent;
    const int row = node->Index();
    if (observer && !m_updating)
        observer->BeginRemove(from, row, row);
    // Ownership is held here between the two lists; erasing the row without taking it out first
    // would destroy the node.
    std::unique_ptr<TBlogTreeNode> moving = std::move(from->children[row]);
    from->children.erase(from->children.begin() + row);
    if (observer && !m_updating)
        observer->EndRemove();
    auto &children = childrenOf(target);
    // The position counts rows after the removal. Within one parent holding A, B, C, moving A to 2
    // gives B, C, A. A negative or too large position means the end.
    if (position < 0 || position > static_cast<int>(children.size()))
        position = static_cast<int>(children.size());
    if (observer && !m_updating)
        observer->BeginInsert(target, position);
    moving->parent = target;
    children.insert(children.begin() + position, std::move(moving));
    if (observer && !m_updating)
        observer->EndInsert();
    // To the observer the inserted row is new, so an open node has to be announced as expanded
    // again.
    if (node->expanded && observer && !m_updating)
        observer->ExpandedChanged(node);
}

// Moves the selection and saves the new parent. The kind of the first node decides for all whether
// they are handled as categories or as sources. Each goes to row 0, so A then B end up as B, A.
void TBlogTree::MoveSelectedNodes(const TqxNodeList &selected, TBlogTreeNode *target)
{
    if (selected.empty() || !target)
        return;
    const int32_t targetCategory = target->data.source ? target->data.source->categoryID : 0;
    const bool categories = selected.front()->data.kind == nkCategory;
    for (TBlogTreeNode *node : selected) {
        if (!node || node == target || !node->parent || !node->data.source)
            continue;
        const int count = node->data.count;
        // The unread count leaves the old ancestors before the move and is added to the new ones
        // after it; the order matters because the node's parent changes in between.
        AddToCount(node, -count);
        if (categories) {
            MoveNode(node, target, 0);
            AddToCount(node, count);
            node->data.parentCategoryId = targetCategory;
            if (m_store) {
                auto category = std::make_unique<TqxCategory>();
                category->categoryID = node->data.source->categoryID;
                category->categoryName = node->data.source->title;
                category->parentID = targetCategory;
                TqxCategory *raw = category.get();
                // The collection takes the pointer over, so raw is kept to save the same object
                // afterwards.
                m_store->categories.Add(category.release());
                m_store->SaveCategory(raw);
            }
        } else {
            // The source gets its new category before it is saved, so the stored record already
            // has the new place.
            node->data.source->categoryID = targetCategory;
            node->data.source->categoryname = target->Caption();
            if (m_store) {
                int32_t id = node->data.source->ID;
                m_store->SaveSource(node->data.source, id);
            }
            MoveNode(node, target, 0);
            AddToCount(node, count);
        }
    }
}

// Renames the node's source and passes the change on by kind: to AddCategory, to the store, or to
// the snippet callback. Returns false if there is no source or the kind can't be edited.
bool TBlogTree::RenameNode(TBlogTreeNode *node, const QString &newText)
{
    if (!node || !node->data.source)
        return false;
    const uint8_t kind = node->data.kind;
    static const QList<uint8_t> editable{0, 1, 2, 4, 6, 10, 19, 20, 25};
    if (!editable.contains(kind))
        return false;
    TqxBaseSource *source = node->data.source;
    // The callback for snippet categories needs both names, so the old one is kept before it is
    // overwritten.
    const QString oldTitle = source->title;
    source->title = newText;
    try {
        if (kind == nkCategory) {
            int32_t id = source->categoryID;
            AddCategory(newText, id, node->Level(), node->data.parentCategoryId);
            source->categoryID = id;
        } else if (kind == nkFeed || kind == nkWebPage || kind == nkEmailSource) {
            if (m_store) {
                int32_t id = source->ID;
                m_store->SaveSource(source, id);
            }
        } else if (kind == nkSnippetCategory) {
            if (OnSnippetCategoryRenamed)
                OnSnippetCategoryRenamed(oldTitle, newText);
        }
    } catch (...) {
    }
    Changed(node);
    return true;
}

// Adds a source as the last child and picks the kind from its type, with web page as the default.
// A feed starts with its parse error cleared. Returns null if the node or the source is missing.
TBlogTreeNode *TBlogTree::FeedAdded(TBlogTreeNode *node, std::unique_ptr<TqxBaseSource> source)
{
    if (!node || !source)
        return nullptr;
    uint8_t kind = nkWebPage;
    if (auto *feed = dynamic_cast<TqxBlogSource *>(source.get())) {
        kind = nkFeed;
        feed->parseerror = 0;
    } else if (dynamic_cast<TqxEmailSource *>(source.get())) {
        kind = nkEmailSource;
    }
    // This pointer stays valid whichever side ends up owning the source.
    TqxBaseSource *raw = source.get();
    TBlogTreeNode *child = insertAt(node, -1);
    child->data.kind = kind;
    child->data.ready = true;
    child->data.count = 0;
    child->data.sourceCount = 0;
    child->data.iconIndex = -1;
    child->data.source = raw;
    // Exactly one owner remains: the store if it accepts the feed, otherwise the node. Pages,
    // email sources and feeds that the store does not take belong to the node.
    if (kind == nkFeed && m_store && m_store->sources.AddSource(raw))
        source.release(); // the store's collection owns its feeds
    else
        child->data.ownedSource = std::move(source);
    Changed(node);
    return child;
}

int TBlogTree::SubscriptionsBelow(TBlogTreeNode *node) const
{
    int count = 0;
    // Nodes other than categories, and null, count as 0; nested categories are searched but not
    // counted themselves.
    if (node && node->data.kind == nkCategory)
        WalkBelow(node, [&count](TBlogTreeNode *n) {
            if (n->data.kind == nkFeed || n->data.kind == nkWebPage || n->data.kind == nkEmailSource)
                ++count;
        });
    return count;
}

int TBlogTree::FlaggedArticlesBelow(TBlogTreeNode *node) const
{
    if (!node || !m_store)
        return 0;
    QList<int32_t> ids;
    const auto add = [&ids](TBlogTreeNode *n) {
        if ((n->data.kind == nkFeed || n->data.kind == nkWebPage || n->data.kind == nkEmailSource) && n->data.source)
            ids << n->data.source->ID;
    };
    // The node itself is added separately because the walk covers only what lies below it; for a
    // single feed this is the one ID counted.
    add(node);
    WalkBelow(node, add);
    return m_store->CountFlaggedItems(ids);
}
