#pragma once
// The subscription tree without widgets: the nodes of every branch (subscriptions in categories,
// read lists, friends, blogs and posts, snippets, favorites, history), their unread counts and
// the operations the main form and the database reader build them with. The tree frame
// (mainwindow/ui/formBlogTree.h) derives from this class and shows it through a Qt model; tests
// drive it without a display.
//
// Nodes own their children; a node owns its source when it made it (TBlogNodeData::ownedSource),
// the feed, web-page and mailbox sources of the database reader belong to the store.
#include "core/qxOPML.h"
#include "core/store/BlogTreeNodes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TqxSQLite;
class TqxCategory;
class TqxFriend;
class TqxFriends;
class TqxSmartFeed;
class TqxSmartFeeds;
class TqxSmartFeedSource;
class TIntegerList;
struct TGrabData;
class TFavoriteList;

// Node kinds (the byte the main form chooses menus, panels and lists by).
enum : uint8_t {
    nkSubscriptions = 0,
    nkMyBlogs = 7,
    nkReadlist = 8,
    nkGrabs = 9,
    nkSnippetCategory = 10,
    nkSnippet = 11,
    nkFavorites = 12,
    nkPost = 16,
    nkBlogFolder = 17,
    nkFavorite = 19,
    nkFavoritesFolder = 20,
    nkHistory = 21,
    nkHistoryFolder = 22,
    nkHistoryEntry = 23,
    nkFriends = 24,
    nkFriendGroup = 25,
    nkFriend = 26,
    nkReadList = 27,
};

// What a post node needs of a post and its blog; the post store fills it.
struct TBlogTreePost {
    QString title;
    QString guid;      // the post's identifying text
    QString dateText;  // as the post store keeps it
    TDateTime date = 0;
    QString blogName;
    int32_t blogId = 0;
    QString remoteUrl;
};

// One visited page handed to the History branch.
struct THistoryEntry {
    QString title;
    QString url;
    TDateTime lastVisit = 0;
    TDateTime firstVisit = 0;
    int32_t visits = 0;
};

struct TBlogTreeNode {
    TBlogNodeData data;
    TBlogTreeNode *parent = nullptr; // null for a top node
    std::vector<std::unique_ptr<TBlogTreeNode>> children;
    bool expanded = false;
    bool visible = true;
    bool deleting = false;
    // Post nodes and blog nodes: the post or the blog they stand for.
    std::shared_ptr<TBlogTreePost> post;

    int Index() const;  // position among its siblings
    int Level() const;  // 0 for a top node
    QString Caption() const; // the source's title, empty without a source
};

using TqxNodeList = std::vector<TBlogTreeNode *>;

// Told of every change so that a view can follow; the tree frame's Qt model implements it.
class IBlogTreeObserver {
public:
    virtual ~IBlogTreeObserver() = default;
    virtual void BeginInsert(TBlogTreeNode *parent, int row) = 0; // parent null: a top node
    virtual void EndInsert() = 0;
    virtual void BeginRemove(TBlogTreeNode *parent, int first, int last) = 0;
    virtual void EndRemove() = 0;
    virtual void NodeChanged(TBlogTreeNode *node) = 0;
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
    virtual void ExpandedChanged(TBlogTreeNode *node) = 0;
    virtual void Reordered(TBlogTreeNode *parent) = 0;
};

class TBlogTree : public IBlogTree, public IqxSubscriptionTree {
public:
    // Makes the seven top nodes in the order Subscriptions, Readlist, Friends, My Blogs, Grabs,
    // Favorites, History, each with a new source named after it.
    TBlogTree();
    ~TBlogTree() override;
    TBlogTree(const TBlogTree &) = delete;
    TBlogTree &operator=(const TBlogTree &) = delete;

    // --- IBlogTree (the database reader) ---
    TBlogTreeNode *AddChild(TBlogTreeNode *parent) override;
    TBlogNodeData &NodeData(TBlogTreeNode *node) override { return node->data; }

    // --- IqxSubscriptionTree (favorites file, OPML export) ---
    PNode GetFirstChild(PNode node) const override;
    PNode GetNextSibling(PNode node) const override;
    PNode GetParent(PNode node) const override;
    uint8_t GetKind(PNode node) const override;
    QString GetTitle(PNode node) const override;
    QString GetUrl(PNode node) const override;

    // --- structure ---
    int TopCount() const { return static_cast<int>(m_tops.size()); }
    TBlogTreeNode *Top(int index) const { return m_tops.at(index).get(); }
    TBlogTreeNode *TopNode(uint8_t kind) const; // the top node of that kind, or null
    TBlogTreeNode *SubscriptionsNode() const { return TopNode(nkSubscriptions); }
    // A new child at the position (-1 appends) with the kind and an owned source.
    TBlogTreeNode *InsertNode(TBlogTreeNode *parent, int position, uint8_t kind,
                              std::unique_ptr<TqxBaseSource> source);
    void DeleteNode(TBlogTreeNode *node);          // with the events below (see .cpp)
    void DeleteChildren(TBlogTreeNode *node);       // silently
    void RemoveNode(TBlogTreeNode *node);           // silently, no recount
    void SetExpanded(TBlogTreeNode *node, bool expanded);
    void Changed(TBlogTreeNode *node);              // tells the view to repaint the node
    // Every node in display order (a node, its children, its next sibling).
    void Walk(const std::function<void(TBlogTreeNode *)> &visit) const;
    static void WalkBelow(TBlogTreeNode *node, const std::function<void(TBlogTreeNode *)> &visit);
    // While updating, structure changes are told to the view once, as a reset, at EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    IBlogTreeObserver *observer = nullptr;

    // --- store, subscription branch ---
    void SetStore(TqxSQLite *store) { m_store = store; }
    TqxSQLite *Store() const { return m_store; }
    void ClearSubscriptions();
    void SaveExpanded();
    void RestoreExpanded();
    std::unique_ptr<TStringList> GetExpandedList() const;
    int32_t AddCategory(const QString &name, int32_t &categoryId, int level, int32_t parentId);
    TBlogTreeNode *AddCategoryNode(const TqxCategory &category);
    // Makes the categories of a "\"-separated path below its first part; the id of the last one
    // made or found, the given id when the path has no part beyond its first.
    void EnsureCategoryPath(const QString &path, int32_t &categoryId);
    TBlogTreeNode *AddWebPage(const TqxLinkSource &page);
    TBlogTreeNode *SetEmailSource(TBlogTreeNode *parent, const TqxEmailSource &source, TBlogTreeNode *node);
    TBlogTreeNode *AddChildFolder(TBlogTreeNode *node);
    bool FindSourceByUrl(const QString &url, QString &categoryName, uint8_t kind);
    std::unique_ptr<TStringList> GetCategoryList() const;
    std::unique_ptr<TStringList> GetCategoryNodes() const;
    TBlogTreeNode *FindCategoryNode(int32_t categoryId) const; // Subscriptions when not found
    TBlogTreeNode *FindSourceNode(int32_t sourceId) const;     // a subscription node, or null

    // --- counts ---
    void AddToCount(TBlogTreeNode *node, int delta, bool expand = false, bool scroll = false);
    void RecountTree(uint8_t topKind);
    int GetUnreadTotal() const;
    int GetFeedCount() const;
    int GetSourceCountTotal() const;
    int GetSourceIconIndex(int32_t sourceId) const;
    static uint8_t GetTopKind(const TBlogTreeNode *node);
    static bool IsGroupKind(uint8_t kind);

    // --- read lists ---
    void LoadReadLists(const TqxSmartFeeds &readLists);
    TBlogTreeNode *AddReadList(std::unique_ptr<TqxSmartFeedSource> source);
    TBlogTreeNode *FindReadList(const TqxSmartFeed &readList) const;
    TqxNodeList GetReadListNodes() const;
    std::unique_ptr<TIntegerList> GetReadListIds() const;
    void RecountReadLists();
    // Shows the read list as being processed, or as done: its node (made when missing) takes a
    // copy of the read list (name, words, id, flags) carrying the mark, and is repainted.
    TBlogTreeNode *MarkReadListProcessing(const TqxSmartFeed &readList, bool processing);
    static bool IsReadListProcessing(const TBlogTreeNode *node);

    // --- blogs and posts ---
    bool viewBlogsByDate = false;
    void ClearBlogs();
    void ClearBlogFolders();
    TBlogTreeNode *AddBlog(const QString &blogName, int32_t blogId);
    TBlogTreeNode *AddPost(const TBlogTreePost &post);
    bool HasPost(const QString &guid) const;
    TBlogTreeNode *FindBlogPath(const QString &path) const;

    // --- snippets ---
    TBlogTreeNode *AddSnippet(TGrabData *snippet, const QString &category, const QString &text);

    // --- favorites ---
    TBlogTreeNode *AddFavorite(const QString &folderPath, const QString &title, const QString &url);
    TBlogTreeNode *AddFavoritesFolder(TBlogTreeNode *parent, const QString &name);
    TBlogTreeNode *AddFavoriteToFolder(TBlogTreeNode *folder, const QString &title, const QString &url);
    void ClearFavorites();

    // --- history ---
    bool viewHistoryByDate = false;
    TBlogTreeNode *AddHistoryItem(const THistoryEntry &item);
    void ClearHistory();
    // The short date form the history days are captioned with.
    std::function<QString(TDateTime)> ShortDateText;

    // --- friends ---
    void LoadFriends(const TqxFriends &friends);
    void AddFriend(const TqxFriend &person);
    void RemoveFriendNodes(const QString &address);
    TqxNodeList FindFriendNodes(const QString &address) const;
    TBlogTreeNode *FindOrAddFriendGroup(const QString &name);
    TBlogTreeNode *AddFriendGroup(const QString &name);
    void AddAuthorisationRequest(const QString &address);
    void SetFriendPresence(const QString &address, uint8_t presence);
    bool IsMutualFriend(const QString &address) const;
    void FriendMessageReceived(const QString &sender);
    // unreadFlag: 1 unread (+1), 0 read (-1), 2 no change.
    void UpdateFriendCount(const QString &sender, int unreadFlag, bool noNegative);
    std::unique_ptr<TqxFriends> GetFriends(TBlogTreeNode *node);
    void SyncFriendGroups();
    void ClearFriends();
    void ClearFriendCounts();
    static QString NormaliseJid(const QString &address); // user@domain, the resource dropped

    // --- events (raised only when set) ---
    std::function<void(int32_t sourceId)> OnSourceDeleted;
    std::function<void(int32_t categoryId)> OnCategoryDeleted;
    std::function<void(TGrabData *snippet)> OnSnippetDeleted;
    std::function<void(const QString &uid)> OnReadListDeleted;
    std::function<void(TqxFriend *person)> OnFriendDeleted;
    std::function<void(TBlogTreePost *post)> OnPostDeleted;
    // After a subscription or category was deleted: the main form opens the Readlist node again.
    std::function<void()> OnReadListsStale;

    bool wizardRunning = false;

    // --- search, visibility, moves, renaming, added subscriptions (BlogTreeCommands.cpp) ---
    // The tree search: feeds whose title or address holds the text (ignoring case) stay visible,
    // other feeds are hidden; every other node stays visible. The found feeds join the search-hit
    // list, which only ClearSearchHits empties. Answers the last feed found, or null.
    TBlogTreeNode *FilterFeeds(const QString &searchText);
    bool IsSearchHit(int32_t sourceId) const;
    void ClearSearchHits();
    void ShowOnlyCategories(bool on);  // hides or shows every feed node
    void ShowErrorFeeds(bool on);      // shows or hides every feed with a parse error
    // Moves a node (with its subtree) to be a child of the target at the position (0 = first).
    void MoveNode(TBlogTreeNode *node, TBlogTreeNode *target, int position = 0);
    // Moves the dragged nodes (in selection order) to be the target's first children and stores
    // the move: categories get the target as their parent category, subscriptions the target's
    // category. Counts leave the old ancestors and reach the new ones.
    void MoveSelectedNodes(const TqxNodeList &selected, TBlogTreeNode *target);
    // The caption edited in place: the source takes the new title; a category is written through
    // AddCategory, a subscription saved through the store, a snippet category raises
    // OnSnippetCategoryRenamed. Answers false for kinds that take no new caption.
    bool RenameNode(TBlogTreeNode *node, const QString &newText);
    // A subscription read from a dropped address: appended under the node (feeds also join the
    // store's source collection, which then owns them).
    TBlogTreeNode *FeedAdded(TBlogTreeNode *node, std::unique_ptr<TqxBaseSource> source);
    // What a deletion of the node takes along: subscriptions below a category, flagged articles.
    int SubscriptionsBelow(TBlogTreeNode *node) const;
    int FlaggedArticlesBelow(TBlogTreeNode *node) const;
    std::function<void(const QString &oldName, const QString &newName)> OnSnippetCategoryRenamed;

protected:
    TBlogTreeNode *insertAt(TBlogTreeNode *parent, int position);
    std::vector<std::unique_ptr<TBlogTreeNode>> &childrenOf(TBlogTreeNode *parent);

private:
    void deleteSubtree(TBlogTreeNode *node);
    TBlogTreeNode *childByCaption(TBlogTreeNode *parent, const QString &caption) const;
    TBlogTreeNode *historyFolder(const QString &key, TBlogTreeNode *parent, const QString &caption,
                                 const THistoryEntry &item);
    void sortByNumber(TBlogTreeNode *parent);

    std::vector<std::unique_ptr<TBlogTreeNode>> m_tops;
    TqxSQLite *m_store = nullptr;
    int m_updating = 0;
    TStringList m_expanded;       // "category id/title", sorted, duplicates ignored
    QSet<int32_t> m_searchHits;   // source ids of the feeds the tree search found
    TStringList m_historyFolders; // "%d", "%d/%d", "%d/%d/%d" -> folder node
    TStringList m_favoriteFolders; // folder path -> folder node
    TBlogTreeNode *m_authorisationGroup = nullptr;
    std::vector<std::unique_ptr<TqxCategory>> m_ownedCategories; // made without a store
};
