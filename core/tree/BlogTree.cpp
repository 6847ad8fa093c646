/*
 * Builds and edits a tree of nodes under fixed top nodes, and keeps the store, the counts and the
 * view in step with it. Nodes come and go through insertAt and RemoveNode, which put observer
 * calls around each change; between BeginUpdate and EndUpdate the observer gets one reset instead.
 * Lookups walk the live nodes, so no index by id or address has to be maintained. DeleteNode asks
 * the store first for subscriptions and categories, then raises events, and only then frees the
 * node and recounts its branch. Group counts are cached sums: AddToCount carries a change up the
 * parents, and RecountTree rebuilds them from the leaves.
 */
#include "core/tree/BlogTree.h"

#include "core/model/IntegerList.h"
#include "core/model/qxCategoryCollection.h"
#include "core/qxFriends.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"

#include <QDate>
#include <algorithm>

namespace {

// Cuts one slash at most, so "a/b/" becomes "a/b" but "a/b//" becomes "a/b/". An empty address
// comes back empty.
QString cutTrailingSlash(const QString &url)
{
    return url.endsWith(u'/') ? url.left(url.size() - 1) : url;
}

// The kind chooses which source type is tried, and the cast decides whether there is an address. A
// null source fails the cast and leaves has false, so callers need no null check of their own.
QString &urlOf(TqxBaseSource *source, uint8_t kind, bool &has)
{
    // A reference has to refer to something even on a miss. All misses share this one string, so a
    // caller may write through the result only when has is true.
    static QString none;
    has = false;
    if (kind == nkFeed) {
        if (auto *feed = dynamic_cast<TqxBlogSource *>(source)) {
            has = true;
            return feed->url;
        }
    } else if (kind == nkWebPage) {
        if (auto *page = dynamic_cast<TqxLinkSource *>(source)) {
            has = true;
            return page->url;
        }
    } else if (kind == nkFavorite) {
        // A history entry keeps its page's address too, but a visited page is no favorite yet.
        auto *favorite = dynamic_cast<TqxFavoriteSource *>(source);
        if (favorite && !dynamic_cast<TqxHistorySource *>(source)) {
            has = true;
            return favorite->url;
        }
    }
    return none;
}

template <class T>
std::unique_ptr<T> titled(const QString &title)
{
    auto source = std::make_unique<T>();
    source->title = title;
    return source;
}

// Gives a borrowed pointer that lives no longer than the node's source. Null means the source is
// missing, is of another type or carries no friend.
TqxFriend *friendOf(const TBlogTreeNode *node)
{
    auto *source = dynamic_cast<TqxFriendSource *>(node->data.source);
    return source ? source->Friend.get() : nullptr;
}

} // namespace

// Searches the parent's children one by one, so the cost grows with the number of siblings. The
// position is not stored because every insertion or removal would shift it.
int TBlogTreeNode::Index() const
{
    if (!parent)
        return -1; // top nodes are counted by the tree
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

int TBlogTreeNode::Level() const
{
    int level = 0;
    for (const TBlogTreeNode *n = parent; n; n = n->parent)
        ++level;
    return level;
}

QString TBlogTreeNode::Caption() const
{
    return data.source ? data.source->title : QString();
}

// The tops go straight into m_tops rather than through insertAt, and RemoveNode refuses nodes
// without a parent. SubscriptionsNode() therefore finds its node for the whole life of the tree,
// which the walks below rely on, as WalkBelow does not accept null.
TBlogTree::TBlogTree()
{
    m_expanded.SetSorted(true);
    m_expanded.SetDuplicates(TDuplicates::dupIgnore);
    m_historyFolders.SetSorted(true);
    m_historyFolders.SetDuplicates(TDuplicates::dupIgnore);
    m_favoriteFolders.SetSorted(true);
    m_favoriteFolders.SetDuplicates(TDuplicates::dupIgnore);

    const auto top = [this](uint8_t kind, std::unique_ptr<TqxBaseSource> source) {
        auto node = std::make_unique<TBlogTreeNode>();
        node->data.kind = kind;
        // The plain pointer must be taken before the move on the next line empties source. Both
        // then refer to the same object, which the node owns.
        node->data.source = source.get();
        node->data.ownedSource = std::move(source);
        m_tops.push_back(std::move(node));
    };
    top(nkSubscriptions, titled<TqxBlogSource>(QStringLiteral("Subscriptions")));
    top(nkReadlist, titled<TqxSmartFeedSource>(QStringLiteral("Readlist")));
    top(nkFriends, titled<TqxFriendSource>(QStringLiteral("Friends")));
    top(nkMyBlogs, titled<TqxPublishSource>(QStringLiteral("My Blogs")));
    top(nkGrabs, titled<TqxGrabSource>(QStringLiteral("Grabs")));
    top(nkFavorites, titled<TqxFavoriteSource>(QStringLiteral("Favorites")));
    top(nkHistory, titled<TqxHistorySource>(QStringLiteral("History")));
    // This is the default caption form, year-month-day; the member is public, so the owner of the
    // tree can put another function in its place.
    ShortDateText = [](TDateTime date) { return plat::QDateTimeFromDateTime(date).date().toString(Qt::ISODate); };
}

// Defined here and not in the header because m_ownedCategories holds unique_ptrs to TqxCategory,
// which the header only forward-declares. Destroying them needs the full type.
TBlogTree::~TBlogTree() = default;

// ---------------------------------------------------------------- structure

std::vector<std::unique_ptr<TBlogTreeNode>> &TBlogTree::childrenOf(TBlogTreeNode *parent)
{
    return parent ? parent->children : m_tops;
}

// A position that is negative or past the end appends: with 3 children, -1 and 7 both become 3.
// The observer hears of the new node while its data still holds the defaults; the caller fills in
// kind and source afterwards.
TBlogTreeNode *TBlogTree::insertAt(TBlogTreeNode *parent, int position)
{
    auto &children = childrenOf(parent);
    if (position < 0 || position > static_cast<int>(children.size()))
        position = static_cast<int>(children.size());
    // The observer must get the final position before the vector changes and EndInsert after it,
    // as a Qt model needs for its row signals. The clamping above therefore has to come first.
    if (observer && !m_updating)
        observer->BeginInsert(parent, position);
    auto node = std::make_unique<TBlogTreeNode>();
    node->parent = parent;
    TBlogTreeNode *result = node.get();
    children.insert(children.begin() + position, std::move(node));
    if (observer && !m_updating)
        observer->EndInsert();
    return result;
}

TBlogTreeNode *TBlogTree::AddChild(TBlogTreeNode *parent)
{
    return insertAt(parent, -1);
}

TBlogTreeNode *TBlogTree::InsertNode(TBlogTreeNode *parent, int position, uint8_t kind,
                                     std::unique_ptr<TqxBaseSource> source)
{
    TBlogTreeNode *node = insertAt(parent, position);
    node->data.kind = kind;
    node->data.ready = true;
    node->data.source = source.get();
    node->data.ownedSource = std::move(source);
    return node;
}

// Frees the node with its whole subtree and the sources they own, so pointers to any of them are
// invalid afterwards. Ancestor counts keep their old values until RecountTree runs, as DeleteNode
// arranges.
void TBlogTree::RemoveNode(TBlogTreeNode *node)
{
    if (!node || !node->parent)
        return; // top nodes stay for the tree's life
    TBlogTreeNode *parent = node->parent;
    const int row = node->Index();
    // The tree keeps a plain pointer to this group, which would dangle once the node is freed. It
    // is cleared here for the node itself and in the walk for a group deeper down.
    if (node == m_authorisationGroup)
        m_authorisationGroup = nullptr;
    WalkBelow(node, [this](TBlogTreeNode *n) {
        if (n == m_authorisationGroup)
            m_authorisationGroup = nullptr;
        const int h = m_historyFolders.IndexOfObject(n);
        if (h >= 0)
            m_historyFolders.Delete(h);
        const int f = m_favoriteFolders.IndexOfObject(n);
        if (f >= 0)
            m_favoriteFolders.Delete(f);
    });
    if (observer && !m_updating)
        observer->BeginRemove(parent, row, row);
    parent->children.erase(parent->children.begin() + row);
    if (observer && !m_updating)
        observer->EndRemove();
}

void TBlogTree::DeleteChildren(TBlogTreeNode *node)
{
    // Taking the last child each time means the erase shifts no siblings. Every child goes through
    // RemoveNode, so the observer is told of each row.
    while (node && !node->children.empty())
        RemoveNode(node->children.back().get());
}

// Does nothing when the state is already right, so the observer hears only of real changes. Code
// that answers ExpandedChanged by setting the same state again cannot start a loop.
void TBlogTree::SetExpanded(TBlogTreeNode *node, bool expanded)
{
    if (!node || node->expanded == expanded)
        return;
    node->expanded = expanded;
    if (observer && !m_updating)
        observer->ExpandedChanged(node);
}

void TBlogTree::Changed(TBlogTreeNode *node)
{
    if (observer && !m_updating && node)
        observer->NodeChanged(node);
}

// Visits each node before its children and leaves out the starting node itself. The visitor must
// not add or remove nodes in the lists being walked, since that would invalidate the loop's
// iterators; collect the nodes first and change them after the walk.
void TBlogTree::WalkBelow(TBlogTreeNode *node, const std::function<void(TBlogTreeNode *)> &visit)
{
    for (auto &child : node->children) {
        visit(child.get());
        WalkBelow(child.get(), visit);
    }
}

void TBlogTree::Walk(const std::function<void(TBlogTreeNode *)> &visit) const
{
    for (const auto &top : m_tops) {
        visit(top.get());
        WalkBelow(top.get(), visit);
    }
}

// Calls may nest. Two BeginUpdate calls raise the counter to 2, the first EndUpdate lowers it to 1
// in silence, and the second reaches 0 and sends EndReset. Each call therefore needs its partner,
// or the view stays silent.
void TBlogTree::BeginUpdate()
{
    if (m_updating++ == 0 && observer)
        observer->BeginReset();
}

void TBlogTree::EndUpdate()
{
    // The check for a positive counter makes a surplus EndUpdate harmless; a negative counter
    // would count as updating and silence the observer.
    if (m_updating > 0 && --m_updating == 0 && observer)
        observer->EndReset();
}

TBlogTreeNode *TBlogTree::TopNode(uint8_t kind) const
{
    for (const auto &top : m_tops)
        if (top->data.kind == kind)
            return top.get();
    return nullptr;
}

// ---------------------------------------------------------------- IqxSubscriptionTree

IqxSubscriptionTree::PNode TBlogTree::GetFirstChild(PNode node) const
{
    // Null stands for the invisible root, so a caller starts here with null and goes on with
    // GetNextSibling until that answers null.
    if (!node)
        return m_tops.empty() ? nullptr : m_tops.front().get();
    const auto *n = static_cast<const TBlogTreeNode *>(node);
    return n->children.empty() ? nullptr : n->children.front().get();
}

IqxSubscriptionTree::PNode TBlogTree::GetNextSibling(PNode node) const
{
    const auto *n = static_cast<const TBlogTreeNode *>(node);
    const auto &siblings = n->parent ? n->parent->children : m_tops;
    // Stopping one short of the end gives the last sibling no successor, so it falls through to
    // null. Writing i + 1 on the left avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == n)
            return siblings[i + 1].get();
    return nullptr;
}

IqxSubscriptionTree::PNode TBlogTree::GetParent(PNode node) const
{
    return static_cast<const TBlogTreeNode *>(node)->parent;
}

uint8_t TBlogTree::GetKind(PNode node) const
{
    return static_cast<const TBlogTreeNode *>(node)->data.kind;
}

QString TBlogTree::GetTitle(PNode node) const
{
    return static_cast<const TBlogTreeNode *>(node)->Caption();
}

QString TBlogTree::GetUrl(PNode node) const
{
    const auto *n = static_cast<const TBlogTreeNode *>(node);
    bool has = false;
    const QString &url = urlOf(n->data.source, n->data.kind, has);
    return has ? url : QString();
}

// ---------------------------------------------------------------- subscription branch

void TBlogTree::ClearSubscriptions()
{
    // Category sources are owned by their nodes; the store's sources are only referred to.
    DeleteChildren(SubscriptionsNode());
}

std::unique_ptr<TStringList> TBlogTree::GetExpandedList() const
{
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->SetDuplicates(TDuplicates::dupIgnore);
    Walk([&list](TBlogTreeNode *node) {
        // The key joins category id and title, such as "12/News", because node pointers do not
        // survive a rebuild of the branch. A node whose title or category changes between saving
        // and restoring is no longer recognised.
        if (node->expanded && node->data.source)
            list->Add(QString::number(node->data.source->categoryID) + u'/' + node->data.source->title);
    });
    return list;
}

void TBlogTree::SaveExpanded()
{
    m_expanded.Assign(*GetExpandedList());
}

void TBlogTree::RestoreExpanded()
{
    Walk([this](TBlogTreeNode *node) {
        if (!node->data.source)
            return;
        const QString key = QString::number(node->data.source->categoryID) + u'/' + node->data.source->title;
        // Also collapses a node whose key is not in the saved list, so the whole tree takes the
        // saved state. Call this after the nodes have been built again.
        SetExpanded(node, m_expanded.IndexOf(key) >= 0);
    });
}

// Makes the category record only; AddCategoryNode makes the node. The id goes in and out: it is
// read back after the save, so an id set while saving reaches the caller. Without a store the
// given id comes back unchanged and the record is dropped on return.
int32_t TBlogTree::AddCategory(const QString &name, int32_t &categoryId, int level, int32_t parentId)
{
    auto category = std::make_unique<TqxCategory>();
    category->categoryID = categoryId;
    category->parentID = parentId;
    category->categoryName = name;
    TqxCategory *raw = category.get();
    if (m_store) {
        m_store->categories.Add(category.release());
        m_store->SaveCategory(raw);
    }
    categoryId = raw->categoryID;
    return categoryId;
}

// Id 0 stands for the top of the branch and is not searched for. An unknown id also yields
// Subscriptions, so the result can always serve as a parent, but it does not prove that the
// category exists.
TBlogTreeNode *TBlogTree::FindCategoryNode(int32_t categoryId) const
{
    TBlogTreeNode *found = nullptr;
    if (categoryId != 0)
        WalkBelow(SubscriptionsNode(), [&](TBlogTreeNode *node) {
            // The walk cannot be stopped early, so the test on found keeps the first match and
            // ignores later ones. The other searches here work the same way.
            if (!found && node->data.kind == nkCategory && node->data.source
                && node->data.source->categoryID == categoryId)
                found = node;
        });
    return found ? found : SubscriptionsNode();
}

TBlogTreeNode *TBlogTree::FindSourceNode(int32_t sourceId) const
{
    TBlogTreeNode *found = nullptr;
    WalkBelow(SubscriptionsNode(), [&](TBlogTreeNode *node) {
        const uint8_t kind = node->data.kind;
        // The kind is checked along with the id because category nodes have sources with an ID
        // field too, and those must not be taken for subscriptions.
        if (!found && (kind == nkFeed || kind == nkWebPage || kind == nkEmailSource) && node->data.source
            && node->data.source->ID == sourceId)
            found = node;
    });
    return found;
}

// Parents must be added before their children. If category 7 names parent 5 and node 5 is not
// there yet, node 7 lands directly below Subscriptions, though parentCategoryId still records 5.
TBlogTreeNode *TBlogTree::AddCategoryNode(const TqxCategory &category)
{
    TBlogTreeNode *parent = FindCategoryNode(category.parentID);
    auto source = std::make_unique<TqxSubscription>();
    source->title = category.categoryName;
    source->categoryname = category.categoryName;
    source->categoryID = category.categoryID;
    TBlogTreeNode *node = InsertNode(parent, -1, nkCategory, std::move(source));
    node->data.parentCategoryId = category.parentID;
    return node;
}

// For "Top\News\Tech", the first round only sets the prefix to "Top\", the second looks up
// "Top\News\" and the third "Top\News\Tech\". A missing News gets parent id 0, and a missing Tech
// gets the id of News. Each lookup needs the full prefix with its closing backslash, because the
// same name may occur under different parents.
void TBlogTree::EnsureCategoryPath(const QString &path, int32_t &categoryId)
{
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    QString prefix;
    TqxCategory *current = nullptr;
    for (int i = 0; i < parts.size(); ++i) {
        prefix += parts[i] + u'\\';
        if (i == 0)
            continue; // the first part names the top
        TqxCategory *found = m_store ? m_store->categories.FindByName(prefix) : nullptr;
        if (!found) {
            auto category = std::make_unique<TqxCategory>();
            category->parentID = current ? current->categoryID : 0;
            category->categoryName = parts[i].trimmed().left(255);
            category->path = prefix;
            found = category.get();
            if (m_store) {
                // The save comes first because the id is needed at once, for the node below and as
                // the parent id of the next part. Until release, the unique_ptr still frees the
                // category if saving throws.
                m_store->SaveCategory(found);
                m_store->categories.Add(category.release());
            } else {
                // Without a store the tree itself keeps the category alive, as current still
                // points to it in the next round and after the loop.
                m_ownedCategories.push_back(std::move(category));
            }
            AddCategoryNode(*found);
        }
        current = found;
    }
    if (current)
        categoryId = current->categoryID;
}

bool TBlogTree::FindSourceByUrl(const QString &url, QString &categoryName, uint8_t kind)
{
    const QString wanted = cutTrailingSlash(url);
    categoryName.clear();
    TBlogTreeNode *match = nullptr;
    Walk([&](TBlogTreeNode *node) {
        if (match || !node->data.source)
            return;
        bool has = false;
        // Passes the kind asked for, not the node's own, so the type of the source decides whether
        // the node takes part in the comparison.
        QString &nodeUrl = urlOf(node->data.source, kind, has);
        if (!has)
            return;
        // Writes through the reference, so the search also strips the closing slash from the
        // stored address of each source it compares. The search is not free of side effects.
        nodeUrl = cutTrailingSlash(nodeUrl);
        if (nodeUrl.compare(wanted, Qt::CaseInsensitive) == 0)
            match = node;
    });
    // Only a feed reports a category. For one directly below the top node, that name is the top's
    // caption, "Subscriptions".
    if (match && kind == nkFeed && match->parent)
        categoryName = match->parent->Caption();
    return match != nullptr;
}

TBlogTreeNode *TBlogTree::AddWebPage(const TqxLinkSource &page)
{
    // FindCategoryNode is no help here: it falls back to Subscriptions, while a page without its
    // category must be refused with null.
    TBlogTreeNode *category = nullptr;
    WalkBelow(SubscriptionsNode(), [&](TBlogTreeNode *node) {
        if (!category && node->data.kind == nkCategory && node->data.source
            && node->data.source->categoryID == page.categoryID)
            category = node;
    });
    QString ignored;
    // The test for a category comes first, so the walk over all addresses is skipped when the page
    // has nowhere to go. A page whose address is already in the tree is refused as well.
    if (!category || FindSourceByUrl(page.url, ignored, nkWebPage))
        return nullptr;
    auto source = std::make_unique<TqxLinkSource>();
    source->title = page.title;
    source->url = page.url;
    source->categoryID = page.categoryID;
    source->dateupdated = page.dateupdated;
    source->httpContentLength = page.httpContentLength;
    TBlogTreeNode *node = InsertNode(category, 0, nkWebPage, std::move(source));
    // The insertion was announced before the node had its kind and source, so the view is told
    // again now that there is something to show.
    Changed(node);
    return node;
}

// A null node makes a new mailbox node under parent; otherwise the given node is updated in place
// and parent is not used. A node whose source is of another type comes back untouched.
TBlogTreeNode *TBlogTree::SetEmailSource(TBlogTreeNode *parent, const TqxEmailSource &source, TBlogTreeNode *node)
{
    if (!node)
        node = InsertNode(parent, -1, nkEmailSource, std::make_unique<TqxEmailSource>());
    auto *target = dynamic_cast<TqxEmailSource *>(node->data.source);
    if (!target)
        return node;
    target->title = source.title;
    target->categoryID = source.categoryID;
    target->cssfile = source.cssfile;
    target->emailfilter = source.emailfilter;
    target->lastVisit = source.lastVisit;
    target->firstVisit = source.firstVisit;
    Changed(node);
    return node;
}

TBlogTreeNode *TBlogTree::AddChildFolder(TBlogTreeNode *node)
{
    if (!node)
        node = SubscriptionsNode();
    std::unique_ptr<TqxBaseSource> source;
    uint8_t kind = 0;
    // The kind of the parent decides what may be made below it. Categories and favorites folders
    // nest to any depth, but snippet categories go only directly under Grabs, so asking below one
    // of them gives null.
    switch (node->data.kind) {
    case nkSubscriptions:
    case nkCategory:
        kind = nkCategory;
        source = std::make_unique<TqxBlogSource>();
        break;
    case nkGrabs:
        kind = nkSnippetCategory;
        source = std::make_unique<TqxGrabSource>();
        break;
    case nkFavorites:
    case nkFavoritesFolder:
        kind = nkFavoritesFolder;
        source = std::make_unique<TqxFavoriteSource>();
        break;
    default:
        return nullptr;
    }
    source->title = QStringLiteral("New category");
    source->ID = 0;
    // FindCategoryNode reads id 0 as the top of the branch, so the new folder cannot be found by
    // id until it is given one.
    source->categoryID = 0;
    TBlogTreeNode *folder = InsertNode(node, 0, kind, std::move(source));
    folder->data.parentCategoryId = node->data.source ? node->data.source->categoryID : 0;
    // Level() counts parents, so it is right only after the insertion: 1 directly below a top
    // node, 2 one step deeper.
    folder->data.level = folder->Level();
    return folder;
}

std::unique_ptr<TStringList> TBlogTree::GetCategoryList() const
{
    auto list = std::make_unique<TStringList>();
    Walk([&list](TBlogTreeNode *node) {
        // The category id itself is packed into the object slot, widened through intptr_t to
        // pointer size. Readers must cast it back the same way and never follow it as a pointer.
        if (node->data.kind == nkCategory && node->data.source)
            list->AddObject(node->data.source->title,
                            reinterpret_cast<void *>(static_cast<intptr_t>(node->data.source->categoryID)));
    });
    return list;
}

std::unique_ptr<TStringList> TBlogTree::GetCategoryNodes() const
{
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->SetDuplicates(TDuplicates::dupIgnore);
    Walk([&list](TBlogTreeNode *node) {
        // Here the object is the node itself and the key is the id as text. The pointers are
        // borrowed, so the list must not be used after its nodes are removed.
        if (node->data.kind == nkCategory && node->data.source)
            list->AddObject(QString::number(node->data.source->categoryID), node);
    });
    return list;
}

// Top nodes and null are ignored. Events are raised while the node still exists, because some of
// them hand out pointers to data the node holds. If the store refuses, the method returns before
// any event, and the tree stays as it was.
void TBlogTree::DeleteNode(TBlogTreeNode *node)
{
    if (!node || !node->parent)
        return;
    try {
        const uint8_t kind = node->data.kind;
        TqxBaseSource *source = node->data.source;
        if ((kind == nkFeed || kind == nkWebPage || kind == nkEmailSource) && source) {
            // The subscription and its articles go in one transaction; a failure keeps both.
            if (m_store && !m_store->DeleteSourcesAndCategories({source->ID}, {}))
                return;
            if (OnSourceDeleted)
                OnSourceDeleted(source->ID);
            if (OnReadListsStale)
                OnReadListsStale();
        } else if (kind == nkCategory) {
            std::vector<int32_t> ids;
            if (source)
                ids.push_back(source->categoryID);
            // WalkBelow leaves out its starting node, so the category's own id was added above,
            // and this collects the nested ones. All ids go to the store in one call, and later
            // each raises its own event.
            WalkBelow(node, [&ids](TBlogTreeNode *n) {
                if (n->data.kind == nkCategory && n->data.source)
                    ids.push_back(n->data.source->categoryID);
            });
            // The categories, their subscriptions and articles go in one transaction.
            if (m_store && !m_store->DeleteSourcesAndCategories({}, QList<int32_t>(ids.begin(), ids.end())))
                return;
            for (int32_t id : ids)
                if (OnCategoryDeleted)
                    OnCategoryDeleted(id);
            if (OnReadListsStale)
                OnReadListsStale();
        } else if (kind == nkSnippet || kind == nkSnippetCategory) {
            // Events go out for snippets, not for the category: deleting a category raises one for
            // each direct child that has a grab source.
            const auto raise = [this](TBlogTreeNode *n) {
                if (auto *grab = dynamic_cast<TqxGrabSource *>(n->data.source); grab && OnSnippetDeleted)
                    OnSnippetDeleted(grab->grab);
            };
            if (kind == nkSnippet)
                raise(node);
            else
                for (auto &child : node->children)
                    raise(child.get());
        } else if (kind == nkReadList) {
            if (auto *list = dynamic_cast<TqxSmartFeedSource *>(source); list && list->smartfeed && OnReadListDeleted)
                OnReadListDeleted(list->smartfeed->uid);
        } else if (kind == nkFriend || kind == nkFriendGroup) {
            const auto raise = [this](TBlogTreeNode *n) {
                if (TqxFriend *person = friendOf(n); person && OnFriendDeleted)
                    OnFriendDeleted(person);
            };
            if (kind == nkFriend)
                raise(node);
            else
                for (auto &child : node->children)
                    raise(child.get());
        } else if (kind == nkPost || (kind == nkBlogFolder && !viewBlogsByDate)) {
            // A blog folder raises events for its posts only while viewBlogsByDate is off;
            // otherwise just its nodes are removed.
            if (kind == nkPost && node->post && OnPostDeleted)
                OnPostDeleted(node->post.get());
            if (kind == nkBlogFolder)
                for (auto &child : node->children)
                    if (child->post && OnPostDeleted)
                        OnPostDeleted(child->post.get());
        }
        // The top must be found first, since RemoveNode frees the node and its link to the parent.
        // The recount has to follow the removal so that the lost leaves no longer count.
        const uint8_t top = GetTopKind(node);
        RemoveNode(node);
        RecountTree(top);
    } catch (...) {
        // The tree stays as far as it got.
    }
}

// ---------------------------------------------------------------- counts

bool TBlogTree::IsGroupKind(uint8_t kind)
{
    return kind == nkSubscriptions || kind == nkCategory || kind == nkReadlist || kind == nkFriends
        || kind == nkFriendGroup;
}

// Adds delta to group nodes but sets any other node to it, all the way up. With delta 4, a read
// list shows 4 and a Readlist at 3 goes to 7. Counts never fall below zero: delta -5 turns a group
// at 3 into 0, while a parent group at 10 becomes 5. A node marked as deleting is skipped, but its
// ancestors still change.
void TBlogTree::AddToCount(TBlogTreeNode *node, int delta, bool expand, bool scroll)
{
    for (TBlogTreeNode *n = node; n; n = n->parent) {
        if (n->deleting)
            continue;
        if (IsGroupKind(n->data.kind))
            n->data.count += delta;
        else
            n->data.count = delta;
        if (n->data.count < 0)
            n->data.count = 0;
        Changed(n);
        if (expand)
            SetExpanded(n, true);
        (void)scroll; // the view scrolls to the node it is told about
    }
}

void TBlogTree::RecountTree(uint8_t topKind)
{
    TBlogTreeNode *top = TopNode(topKind);
    if (!top)
        return;
    // The two lists sort kinds into totals to be rebuilt and leaves that supply them. A kind in
    // neither, such as nkFavorite (19), keeps its count and adds nothing, so a new kind has to be
    // entered in one of them to take part.
    static const QList<uint8_t> zeroed{0, 1, 7, 8, 9, 10, 12, 17, 20, 21, 22, 24, 25};
    static const QList<uint8_t> leaves{2, 6, 11, 16, 23, 26, 27};
    std::vector<TBlogTreeNode *> collected;
    const auto visit = [&](TBlogTreeNode *n) {
        if (zeroed.contains(n->data.kind))
            n->data.count = 0;
        else if (leaves.contains(n->data.kind))
            collected.push_back(n);
    };
    visit(top);
    WalkBelow(top, visit);
    // Adding waits until the walk has zeroed the totals, or old sums would be counted again. Two
    // read lists with 3 and 4 take Readlist from 0 to 3 and then 7. Each leaf is set to its own
    // count and so keeps it.
    for (TBlogTreeNode *leaf : collected)
        AddToCount(leaf, leaf->data.count);
    // A branch without leaves gets no call from AddToCount, so its top is reported here in any
    // case.
    Changed(top);
}

int TBlogTree::GetUnreadTotal() const
{
    // Reads the cached sum without a walk, so it is only as fresh as the last AddToCount or
    // RecountTree on this branch.
    return SubscriptionsNode()->data.count;
}

int TBlogTree::GetFeedCount() const
{
    int count = 0;
    Walk([&count](TBlogTreeNode *n) { count += n->data.kind == nkFeed; });
    return count;
}

int TBlogTree::GetSourceCountTotal() const
{
    int total = 0;
    Walk([&total](TBlogTreeNode *n) {
        // Adds up the number held by each source, which is separate from the node's own count that
        // AddToCount maintains.
        if (n->data.kind == nkFeed && n->data.source)
            total += n->data.source->count;
    });
    return total;
}

int TBlogTree::GetSourceIconIndex(int32_t sourceId) const
{
    int index = -1;
    bool found = false;
    Walk([&](TBlogTreeNode *n) {
        // The test for a parent keeps the top nodes out, as their sources have an ID field too. A
        // separate flag marks the first hit, so an icon index of -1 found there is not replaced by
        // a later match.
        if (!found && n->data.source && n->data.source->ID == sourceId && n->parent) {
            found = true;
            index = n->data.iconIndex;
        }
    });
    return index;
}

// Answers 0 for null and for a top node, which is also the value of nkSubscriptions. Callers that
// must tell these apart check for a parent first, as DeleteNode does.
uint8_t TBlogTree::GetTopKind(const TBlogTreeNode *node)
{
    if (!node || !node->parent)
        return 0;
    while (node->parent)
        node = node->parent;
    return node->data.kind;
}
