// The personal branches of the subscription tree: read lists, blogs and posts, snippets,
// favorites, history and friends.
#include "core/tree/BlogTree.h"

#include "core/model/IntegerList.h"
#include "core/qxFriends.h"
#include "core/qxSmartFeeds.h"

#include <QDate>
#include <algorithm>

namespace {

// Returns the friend record held by the node's source, or null when the source is missing or of
// another kind, such as a plain folder's. The pointer belongs to the source, so it lasts only as
// long as the node keeps that source. Group nodes also carry a TqxFriendSource, so a non-null
// result does not prove that the node is a friend; callers check the kind as well.
TqxFriend *friendOf(const TBlogTreeNode *node)
{
    auto *source = dynamic_cast<TqxFriendSource *>(node->data.source);
    return source ? source->Friend.get() : nullptr;
}

// Wraps a copy of the person in a new source. A friend shown in several groups therefore has a
// separate record per node, and a change must be written to each of them.
std::unique_ptr<TqxFriendSource> friendSource(const TqxFriend &person, const QString &title)
{
    auto source = std::make_unique<TqxFriendSource>();
    *source->Friend = person;
    source->title = title;
    return source;
}

} // namespace

// Looks at direct children only and ignores case, returning the first match. Callers use it to
// reuse a folder instead of adding a second one with the same caption.
TBlogTreeNode *TBlogTree::childByCaption(TBlogTreeNode *parent, const QString &caption) const
{
    for (auto &child : parent->children)
        if (child->Caption().compare(caption, Qt::CaseInsensitive) == 0)
            return child.get();
    return nullptr;
}

// ---------------------------------------------------------------- read lists

void TBlogTree::LoadReadLists(const TqxSmartFeeds &readLists)
{
    // Old nodes go first, so lists that are no longer in the collection disappear. The loop then
    // copies each feed, which leaves the tree independent of the caller's collection.
    DeleteChildren(TopNode(nkReadlist));
    for (int i = 0; i < readLists.Count(); ++i) {
        const TqxSmartFeed *list = readLists.GetFeed(i);
        auto copy = std::make_unique<TqxSmartFeed>(*list);
        auto source = TqxSmartFeedSource::CreateForFeed(std::move(copy));
        source->title = list->name;
        source->ID = list->sourceid;
        AddReadList(std::move(source));
    }
}

// A daily list matches the first node that is also daily, whatever its uid; other lists match by
// uid. The tree thus keeps one daily node, and loading a second daily list replaces the source of
// the first.
TBlogTreeNode *TBlogTree::FindReadList(const TqxSmartFeed &readList) const
{
    for (auto &child : TopNode(nkReadlist)->children) {
        auto *source = dynamic_cast<TqxSmartFeedSource *>(child->data.source);
        // A node whose source is not a smart feed, or has none attached, can't be compared and is
        // passed over.
        if (!source || !source->smartfeed)
            continue;
        if (readList.daily ? source->smartfeed->daily : source->smartfeed->uid == readList.uid)
            return child.get();
    }
    return nullptr;
}

// Adds a read list or, if FindReadList knows it already, gives the existing node the new source.
// The node itself stays, so its count and its place among the lists survive the update.
TBlogTreeNode *TBlogTree::AddReadList(std::unique_ptr<TqxSmartFeedSource> source)
{
    TBlogTreeNode *node = source->smartfeed ? FindReadList(*source->smartfeed) : nullptr;
    if (!node)
        node = AddChild(TopNode(nkReadlist));
    node->data.kind = nkReadList;
    node->data.ready = true;
    // The plain pointer is set before ownership moves, because source is empty after the move. The
    // assignment to ownedSource also frees the source that the node owned before, so no pointer to
    // the old one may be kept across this call.
    node->data.source = source.get();
    node->data.ownedSource = std::move(source);
    Changed(node);
    return node;
}

// Changes the flag by building a fresh copy of the list and passing it through AddReadList, which
// swaps it into the matching node. A list not yet in the tree is added by the same call.
TBlogTreeNode *TBlogTree::MarkReadListProcessing(const TqxSmartFeed &readList, bool processing)
{
    auto copy = std::make_unique<TqxSmartFeed>(readList);
    copy->processing = processing;
    auto source = TqxSmartFeedSource::CreateForFeed(std::move(copy));
    source->title = readList.name;
    source->ID = readList.sourceid;
    return AddReadList(std::move(source));
}

// Accepts a null node and any other kind of node, and answers false for them.
bool TBlogTree::IsReadListProcessing(const TBlogTreeNode *node)
{
    const auto *source = node ? dynamic_cast<const TqxSmartFeedSource *>(node->data.source) : nullptr;
    return source && source->smartfeed && source->smartfeed->processing;
}

TqxNodeList TBlogTree::GetReadListNodes() const
{
    TqxNodeList nodes;
    for (auto &child : TopNode(nkReadlist)->children)
        nodes.push_back(child.get());
    return nodes;
}

// Collects the source IDs, which LoadReadLists takes from sourceid, not the uid that FindReadList
// compares. The caller owns the returned list.
std::unique_ptr<TIntegerList> TBlogTree::GetReadListIds() const
{
    auto ids = std::make_unique<TIntegerList>();
    for (TBlogTreeNode *node : GetReadListNodes())
        if (node->data.source)
            ids->Add(node->data.source->ID);
    return ids;
}

// Rebuilds the top node's count from its direct children instead of adjusting it, so earlier drift
// is lost. With children at 2, 0 and 5 the top node shows 7.
void TBlogTree::RecountReadLists()
{
    TBlogTreeNode *top = TopNode(nkReadlist);
    int sum = 0;
    for (auto &child : top->children)
        sum += child->data.count;
    top->data.count = sum;
    Changed(top);
}

// ---------------------------------------------------------------- blogs and posts

void TBlogTree::ClearBlogs()
{
    DeleteChildren(TopNode(nkMyBlogs));
}

// Empties each blog's folder but keeps the blog node itself, so posts can be added again under the
// same blogs.
void TBlogTree::ClearBlogFolders()
{
    WalkBelow(TopNode(nkMyBlogs), [](TBlogTreeNode *) {});
    // The folders are gathered first and emptied afterwards, because deleting during the walk
    // would change the children being walked. Only folders directly under the top node are taken;
    // none lies inside another, so emptying one can't invalidate a later pointer in the list. Date
    // folders vanish with their blog's children.
    std::vector<TBlogTreeNode *> folders;
    WalkBelow(TopNode(nkMyBlogs), [&folders](TBlogTreeNode *n) {
        if (n->data.kind == nkBlogFolder && n->parent && n->parent->data.kind == nkMyBlogs)
            folders.push_back(n);
    });
    for (TBlogTreeNode *folder : folders)
        DeleteChildren(folder);
}

// Follows the captions one level per path part, ignoring case and empty parts: "Home/2024/3" goes
// from the blog Home to its year and then its month. A missing step gives null, as does a path
// without any part.
TBlogTreeNode *TBlogTree::FindBlogPath(const QString &path) const
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    TBlogTreeNode *node = TopNode(nkMyBlogs);
    for (const QString &part : parts) {
        node = childByCaption(node, part);
        if (!node)
            return nullptr;
    }
    return node;
}

TBlogTreeNode *TBlogTree::AddBlog(const QString &blogName, int32_t blogId)
{
    // An existing blog is returned unchanged, so the blogId given here takes effect only when the
    // node is created.
    if (TBlogTreeNode *existing = FindBlogPath(blogName))
        return existing;
    auto source = std::make_unique<TqxPublishSource>();
    source->title = blogName;
    TBlogTreeNode *node = InsertNode(TopNode(nkMyBlogs), -1, nkBlogFolder, std::move(source));
    // The folder carries a post record too, holding just the blog's name and id. Code that looks
    // for real posts must therefore test the kind, as HasPost does.
    node->post = std::make_shared<TBlogTreePost>();
    node->post->blogName = blogName;
    node->post->blogId = blogId;
    return node;
}

// Searches the posts of all blogs, not just one, so a guid can appear once in the whole branch.
bool TBlogTree::HasPost(const QString &guid) const
{
    bool found = false;
    WalkBelow(TopNode(nkMyBlogs), [&](TBlogTreeNode *n) {
        if (n->data.kind == nkPost && n->post && n->post->guid == guid)
            found = true;
    });
    return found;
}

// Orders folders by the number in their caption, since as text "10" would come before "9". A
// caption that is not a number counts as 0 and moves to the front. The observer gets a full reset,
// because a sort can move many rows at once, and nothing is sent while an update is in progress.
void TBlogTree::sortByNumber(TBlogTreeNode *parent)
{
    if (observer && !m_updating)
        observer->BeginReset();
    std::stable_sort(parent->children.begin(), parent->children.end(), [](const auto &a, const auto &b) {
        return a->Caption().toInt() < b->Caption().toInt();
    });
    if (observer && !m_updating)
        observer->EndReset();
}

// Adds a post below its blog, creating the blog on demand. With viewBlogsByDate the post goes into
// year, month and day folders; otherwise directly under the blog. Returns null for a post without
// a blog name or with a guid already present.
TBlogTreeNode *TBlogTree::AddPost(const TBlogTreePost &post)
{
    if (post.blogName.isEmpty() || HasPost(post.guid))
        return nullptr;
    TBlogTreeNode *parent = AddBlog(post.blogName, post.blogId);
    bool madeDay = false;
    TBlogTreeNode *month = nullptr;
    if (viewBlogsByDate) {
        const QDate date = plat::QDateTimeFromDateTime(post.date).date();
        // The captions have no leading zeros: 5 March 2024 gives "2024", "3" and "5". The lookup
        // below depends on the same form.
        const QStringList folders{QString::number(date.year()), QString::number(date.month()),
                                  QString::number(date.day())};
        for (int i = 0; i < folders.size(); ++i) {
            TBlogTreeNode *next = childByCaption(parent, folders[i]);
            if (!next) {
                auto source = std::make_unique<TqxPublishSource>();
                source->title = folders[i];
                next = InsertNode(parent, -1, nkBlogFolder, std::move(source));
                next->post = std::make_shared<TBlogTreePost>();
                next->post->blogName = post.blogName;
                // Only the last of the three levels sets this to true: creating a year or month
                // sets it to false, and the day, created after them, sets it to true.
                madeDay = i == 2;
            }
            if (i == 1)
                month = next;
            // Each folder becomes the parent for the next level, so after the loop parent is the
            // day that receives the post.
            parent = next;
        }
    }
    auto source = std::make_unique<TqxPublishSource>();
    source->title = post.title;
    TBlogTreeNode *node = InsertNode(parent, -1, nkPost, std::move(source));
    node->post = std::make_shared<TBlogTreePost>(post);
    // Days are appended in order of arrival, so the month is sorted only when it gained a new one.
    // The sort moves the owning pointers, not the nodes, so node is still valid when returned.
    if (madeDay && month)
        sortByNumber(month);
    return node;
}

// ---------------------------------------------------------------- snippets

TBlogTreeNode *TBlogTree::AddSnippet(TGrabData *snippet, const QString &category, const QString &text)
{
    TBlogTreeNode *grabs = TopNode(nkGrabs);
    // Categories are matched without regard to case, so "Code" and "code" share the folder made
    // for whichever came first.
    TBlogTreeNode *folder = childByCaption(grabs, category);
    if (!folder) {
        auto source = std::make_unique<TqxGrabSource>();
        source->title = category;
        folder = InsertNode(grabs, -1, nkSnippetCategory, std::move(source));
    }
    auto source = std::make_unique<TqxGrabSource>();
    // The caption is cut to the first 30 characters of the text; the source keeps the pointer to
    // the snippet as it was passed.
    source->title = text.left(30);
    source->grab = snippet;
    return InsertNode(folder, -1, nkSnippet, std::move(source));
}

// ---------------------------------------------------------------- favorites

TBlogTreeNode *TBlogTree::AddFavoritesFolder(TBlogTreeNode *parent, const QString &name)
{
    auto source = std::make_unique<TqxFavoriteSource>();
    source->title = name;
    // A null parent means the top of the favorites. AddFavorite relies on this when it finds no
    // known ancestor.
    return InsertNode(parent ? parent : TopNode(nkFavorites), -1, nkFavoritesFolder, std::move(source));
}

// Refuses an empty address or one that FindSourceByUrl already finds among favorites, and returns
// null. New entries go to row 0, so the latest stands first.
TBlogTreeNode *TBlogTree::AddFavoriteToFolder(TBlogTreeNode *folder, const QString &title, const QString &url)
{
    QString ignored;
    if (url.isEmpty() || FindSourceByUrl(url, ignored, nkFavorite))
        return nullptr;
    auto source = std::make_unique<TqxFavoriteSource>();
    source->title = title;
    source->url = url;
    return InsertNode(folder, 0, nkFavorite, std::move(source));
}

// Finds or creates the folder for a backslash-separated path, then adds the favorite there.
// m_favoriteFolders maps each path, exactly as it was given, to its node. The folder is made
// before the address is checked, so it can remain even when the favorite is refused.
TBlogTreeNode *TBlogTree::AddFavorite(const QString &folderPath, const QString &title, const QString &url)
{
    TBlogTreeNode *folder = nullptr;
    int index = m_favoriteFolders.IndexOf(folderPath);
    if (index >= 0) {
        folder = m_favoriteFolders.ObjectAs<TBlogTreeNode>(index);
    } else {
        TBlogTreeNode *reached = nullptr;
        QString prefix = folderPath;
        // Climbs from the path to its nearest known ancestor. "\News\Tech\" loses its last
        // backslash, is cut after the one before "Tech" and becomes "\News\", which is looked up
        // with and then without the trailing backslash. Unknown levels are skipped, not created.
        while (prefix.size() > 1) {
            if (prefix.endsWith(u'\\'))
                prefix.chop(1);
            const int cut = prefix.lastIndexOf(u'\\');
            prefix = cut < 0 ? QString() : prefix.left(cut + 1);
            if (prefix.size() <= 1)
                break;
            // Folder paths come with a trailing backslash (as the imports give them) or without
            // one (as the favorites file writes them): a parent is found either way.
            index = m_favoriteFolders.IndexOf(prefix);
            if (index < 0)
                index = m_favoriteFolders.IndexOf(prefix.left(prefix.size() - 1));
            if (index >= 0) {
                reached = m_favoriteFolders.ObjectAs<TBlogTreeNode>(index);
                break;
            }
        }
        folder = reached;
        // A single backslash stands for the top itself, so no folder is made and the favorite
        // falls through to the top node.
        if (folderPath != QLatin1String("\\")) {
            QString trimmed = folderPath;
            if (trimmed.endsWith(u'\\'))
                trimmed.chop(1);
            QString name = trimmed.mid(trimmed.lastIndexOf(u'\\') + 1);
            // A path ending in two backslashes still ends in one after the trim, which leaves no
            // last part; the name is then the whole path without backslashes.
            if (name.isEmpty())
                name = QString(folderPath).remove(u'\\');
            folder = AddFavoritesFolder(reached, name);
            m_favoriteFolders.AddObject(folderPath, folder);
        }
    }
    return AddFavoriteToFolder(folder ? folder : TopNode(nkFavorites), title, url);
}

void TBlogTree::ClearFavorites()
{
    DeleteChildren(TopNode(nkFavorites));
    // The map holds plain pointers to the folder nodes just deleted, so it has to be emptied
    // together with them.
    m_favoriteFolders.Clear();
}

// ---------------------------------------------------------------- history

TBlogTreeNode *TBlogTree::historyFolder(const QString &key, TBlogTreeNode *parent, const QString &caption,
                                        const THistoryEntry &item)
{
    // Folders are found by full key, not by caption, because a month "3" can occur under every
    // year. The keys build up as "2024", "2024/3" and "2024/3/5".
    const int index = m_historyFolders.IndexOf(key);
    if (index >= 0)
        return m_historyFolders.ObjectAs<TBlogTreeNode>(index);
    auto source = std::make_unique<TqxHistorySource>();
    source->title = caption;
    // The folder takes its address and first visit from the entry that caused it to be made; later
    // entries leave them alone.
    source->url = item.url;
    source->firstVisit = item.firstVisit;
    TBlogTreeNode *node = InsertNode(parent, -1, nkHistoryFolder, std::move(source));
    m_historyFolders.AddObject(key, node);
    return node;
}

// Files a visit under its day and keeps one entry per address within that day. The same page
// visited on two days has an entry in each. An item without a last visit has no day to go under
// and yields null.
TBlogTreeNode *TBlogTree::AddHistoryItem(const THistoryEntry &item)
{
    if (item.lastVisit <= 0)
        return nullptr;
    TBlogTreeNode *history = TopNode(nkHistory);
    const QString dateText = ShortDateText(item.lastVisit);
    TBlogTreeNode *day = childByCaption(history, dateText);
    if (!day) {
        if (!viewHistoryByDate) {
            auto source = std::make_unique<TqxHistorySource>();
            source->title = dateText;
            // Row 0 puts the most recently added day first, so the order of the days follows the
            // order of the calls.
            day = InsertNode(history, 0, nkHistoryFolder, std::move(source));
        } else {
            const QDate date = plat::QDateTimeFromDateTime(item.lastVisit).date();
            const QString y = QString::number(date.year());
            const QString m = QString::number(date.month());
            const QString d = QString::number(date.day());
            TBlogTreeNode *year = historyFolder(y, history, y, item);
            TBlogTreeNode *month = historyFolder(y + u'/' + m, year, m, item);
            day = historyFolder(y + u'/' + m + u'/' + d, month, d, item);
        }
    }
    TBlogTreeNode *entry = nullptr;
    for (auto &child : day->children) {
        auto *source = dynamic_cast<TqxHistorySource *>(child->data.source);
        // Addresses are compared without case, so two spellings that differ only in case update
        // one entry.
        if (source && source->url.compare(item.url, Qt::CaseInsensitive) == 0) {
            entry = child.get();
            break;
        }
    }
    if (!entry) {
        auto source = std::make_unique<TqxHistorySource>();
        source->title = item.title;
        source->url = item.url;
        source->firstVisit = item.firstVisit;
        entry = InsertNode(day, 0, nkHistoryEntry, std::move(source));
    }
    // Runs for new and existing entries alike. The visit count is replaced by the item's total,
    // not added to it, while title and first visit stay as first recorded.
    entry->data.source->lastVisit = item.lastVisit;
    entry->data.source->count = item.visits;
    Changed(entry);
    return entry;
}

void TBlogTree::ClearHistory()
{
    DeleteChildren(TopNode(nkHistory));
    // Like the favorites map, this one points at deleted nodes and must not outlive them.
    m_historyFolders.Clear();
    m_historyFolders.SetCaseSensitive(false);
}

// ---------------------------------------------------------------- friends

QString TBlogTree::NormaliseJid(const QString &address)
{
    const int slash = address.indexOf(u'/');
    return slash < 0 ? address : address.left(slash);
}

void TBlogTree::LoadFriends(const TqxFriends &friends)
{
    for (int i = 0; i < friends.Count(); ++i)
        AddFriend(*friends.GetFriend(i));
}

// Searches exactly two levels, the groups and their members, and compares the email with case. One
// friend can yield several nodes. The result is a separate list, which lets RemoveFriendNodes
// delete nodes while looping over it.
TqxNodeList TBlogTree::FindFriendNodes(const QString &address) const
{
    TqxNodeList nodes;
    for (auto &group : TopNode(nkFriends)->children)
        for (auto &child : group->children)
            if (child->data.kind == nkFriend)
                if (TqxFriend *person = friendOf(child.get()); person && person->email == address)
                    nodes.push_back(child.get());
    return nodes;
}

void TBlogTree::RemoveFriendNodes(const QString &address)
{
    for (TBlogTreeNode *node : FindFriendNodes(address)) {
        // The unread count is read and taken off before the removal, since the node can't be used
        // afterwards and the totals above would keep its messages.
        AddToCount(node, -node->data.count);
        RemoveNode(node);
    }
}

TBlogTreeNode *TBlogTree::AddFriendGroup(const QString &name)
{
    auto source = std::make_unique<TqxFriendSource>();
    source->title = name;
    return InsertNode(TopNode(nkFriends), -1, nkFriendGroup, std::move(source));
}

TBlogTreeNode *TBlogTree::FindOrAddFriendGroup(const QString &name)
{
    if (TBlogTreeNode *group = childByCaption(TopNode(nkFriends), name))
        return group;
    return AddFriendGroup(name);
}

// Replaces the friend: all nodes with this email go first, then one is added per group. The
// argument must not refer to a record held by one of those nodes, because it is read again after
// they are removed. A person without a nickname gets the groups but no node.
void TBlogTree::AddFriend(const TqxFriend &person)
{
    RemoveFriendNodes(person.email);
    QStringList groups = person.groups.ToQStringList();
    if (groups.isEmpty())
        groups << QStringLiteral("no group");
    for (const QString &group : groups) {
        TBlogTreeNode *groupNode = FindOrAddFriendGroup(group);
        groupNode->visible = true;
        if (!person.nickname.isEmpty())
            InsertNode(groupNode, -1, nkFriend, friendSource(person, person.nickname));
    }
}

void TBlogTree::AddAuthorisationRequest(const QString &address)
{
    const QString jid = NormaliseJid(address);
    // A known address needs no new entry; the state is written to each of its nodes, as every node
    // has its own record.
    const TqxNodeList nodes = FindFriendNodes(jid);
    if (!nodes.empty()) {
        for (TBlogTreeNode *node : nodes)
            friendOf(node)->subscription = 2;
        return;
    }
    // The group is created on the first request and remembered. ClearFriends resets the pointer,
    // so that a later request makes a new group instead of using a deleted one.
    if (!m_authorisationGroup)
        m_authorisationGroup = AddFriendGroup(QStringLiteral("Users asking for Authorisation"));
    TqxFriend person;
    person.email = jid;
    person.subscription = 2;
    // The node is inserted directly because this person has no nickname, and AddFriend would add
    // no node for it. The address serves as the caption.
    InsertNode(m_authorisationGroup, -1, nkFriend, friendSource(person, jid));
}

void TBlogTree::SetFriendPresence(const QString &address, uint8_t presence)
{
    for (TBlogTreeNode *node : FindFriendNodes(NormaliseJid(address))) {
        friendOf(node)->presence = presence;
        Changed(node);
    }
}

bool TBlogTree::IsMutualFriend(const QString &address) const
{
    const TqxNodeList nodes = FindFriendNodes(NormaliseJid(address));
    // The first node is enough, as the records of one address are copies. An unknown address is
    // not mutual.
    return !nodes.empty() && friendOf(nodes.front())->subscription == 1;
}

// Counts a message on every node of the sender and passes it up from the node's parent, the node's
// own count having been raised already. A sender in two groups is counted in both. An unknown
// sender becomes a new friend, with the part before the @ as nickname: "ann@host" gives "ann".
void TBlogTree::FriendMessageReceived(const QString &sender)
{
    const QString address = NormaliseJid(sender);
    const TqxNodeList nodes = FindFriendNodes(address);
    for (TBlogTreeNode *node : nodes) {
        node->data.count += 1;
        Changed(node);
        AddToCount(node->parent, 1);
    }
    if (!nodes.empty())
        return;
    TqxFriend person;
    person.email = address;
    const int at = address.indexOf(u'@');
    person.nickname = at < 0 ? QString() : address.left(at);
    person.groups.Add(QStringLiteral("incomming"));
    person.quillboxuser = true;
    AddFriend(person);
}

// A flag of 1 adds one unread message, 0 takes one away, and other values do nothing. With
// noNegative set, a decrease becomes zero change and only repaints the nodes.
void TBlogTree::UpdateFriendCount(const QString &sender, int unreadFlag, bool noNegative)
{
    int change = 0;
    if (unreadFlag == 1)
        change = 1;
    else if (unreadFlag == 0)
        change = -1;
    else
        return;
    if (noNegative && change < 0)
        change = 0;
    for (TBlogTreeNode *node : FindFriendNodes(NormaliseJid(sender))) {
        node->data.count = std::max(0, node->data.count + change);
        Changed(node);
        // The ancestors follow the same change; a group never shows fewer than zero unread.
        for (TBlogTreeNode *up = node->parent; up; up = up->parent) {
            up->data.count = std::max(0, up->data.count + change);
            Changed(up);
        }
    }
}

// Makes each record's group list match where its nodes stand now, so that moved friends and
// renamed groups are picked up. All lists are cleared before any is filled; each record then gets
// the caption of the group its node is in.
void TBlogTree::SyncFriendGroups()
{
    TBlogTreeNode *friends = TopNode(nkFriends);
    WalkBelow(friends, [](TBlogTreeNode *n) {
        if (TqxFriend *person = friendOf(n); person && n->data.kind == nkFriend)
            person->groups.Clear();
    });
    for (auto &child : friends->children) {
        if (child->data.kind != nkFriendGroup)
            continue;
        for (auto &member : child->children)
            if (TqxFriend *person = friendOf(member.get());
                person && member->data.kind == nkFriend && person->groups.IndexOf(child->Caption()) < 0)
                person->groups.Add(child->Caption());
    }
}

// Returns copies of the friends at or below a node, or of all friends for null. After the sync
// each record names only its own group, so asking for one group yields that group alone, while
// asking for the top merges the groups of a friend who is in several.
std::unique_ptr<TqxFriends> TBlogTree::GetFriends(TBlogTreeNode *node)
{
    SyncFriendGroups();
    if (!node)
        node = TopNode(nkFriends);
    auto result = std::make_unique<TqxFriends>();
    const auto take = [&result](TBlogTreeNode *n) {
        TqxFriend *person = friendOf(n);
        if (!person || n->data.kind != nkFriend)
            return;
        // A friend in several groups has a node in each: one entry with every group.
        if (TqxFriend *known = result->FindByEmail(person->email)) {
            for (const QString &group : person->groups)
                if (known->groups.IndexOf(group) < 0)
                    known->groups.Add(group);
            return;
        }
        auto copy = std::make_unique<TqxFriend>(*person);
        result->Add(std::move(copy));
    };
    if (node->data.kind == nkFriend) {
        take(node);
        return result;
    }
    // Two levels serve both cases: below the top node the children are groups, which take ignores,
    // and their members are the friends; below a group the children are the friends themselves.
    for (auto &child : node->children) {
        take(child.get());
        for (auto &member : child->children)
            take(member.get());
    }
    return result;
}

void TBlogTree::ClearFriends()
{
    DeleteChildren(TopNode(nkFriends));
    m_authorisationGroup = nullptr;
}

void TBlogTree::ClearFriendCounts()
{
    TBlogTreeNode *friends = TopNode(nkFriends);
    friends->data.count = 0;
    WalkBelow(friends, [this](TBlogTreeNode *n) {
        // The range test relies on the friend kinds standing next to each other in the
        // enumeration, from nkFriends to nkFriend.
        if (n->data.kind >= nkFriends && n->data.kind <= nkFriend) {
            n->data.count = 0;
            Changed(n);
        }
    });
    Changed(friends);
}
