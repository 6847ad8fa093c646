/*
 * Creates posts, keeps them in an owning list and writes a saved post to its month file. A post
 * gets a creation time and a fresh key when constructed, and its number and Collection when the
 * list takes it over. SavePost uses both: the number finds the list's own post, the key finds the
 * stored copies to replace. The list hands out plain pointers that stay valid until the post is
 * deleted.
 */
#include "publishing/PublishItem.h"

#include "platform/rtl/Exception.h"
#include "publishing/LocalXML.h"

#include <QUuid>

void TRSSItemEnclosure::SetValues(const QString &url, const QString &length, const QString &type)
{
    Url = url;
    Length = length;
    Type = type;
}

TPublishItem::TPublishItem() : DateCreated(plat::Now()), Guid(NewGuid()) {}

QString TPublishItem::NewGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

TBlogComments *TPublishItem::EnsureComments()
{
    if (!Comments)
        Comments = std::make_unique<TBlogComments>();
    return Comments.get();
}

TPublishItem *TPublishItems::Add()
{
    auto item = std::make_unique<TPublishItem>();
    item->Title = QStringLiteral("Blog title");
    item->DateCreated = plat::Now();
    item->DateModified = item->DateCreated;
    item->Modified = true;
    return Add(std::move(item));
}

TPublishItem *TPublishItems::Add(std::unique_ptr<TPublishItem> item)
{
    // Numbers come from a running counter, not from the position, so they stay the same when other
    // posts are deleted.
    item->ID = m_nextId++;
    item->Collection = this;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

TPublishItem *TPublishItems::FindItemID(int id) const
{
    for (const auto &item : m_items)
        if (item->ID == id)
            return item.get();
    return nullptr;
}

TPublishItem *TPublishItems::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[size_t(index)].get();
}

void TPublishItems::Delete(int index)
{
    // Called only for its range check, which throws before erase could get a bad index.
    GetItem(index);
    m_items.erase(m_items.begin() + index);
}

void TPublishItems::SavePost(TPublishItem *post)
{
    if (post->Guid.isEmpty())
        post->Guid = TPublishItem::NewGuid();
    post->Published = false;
    if (post->Modified)
        post->DateModified = plat::Now();

    // Only a post of this collection can be its own target: the item number of a post of another
    // collection (or of none) says nothing here.
    TPublishItem *target = post->Collection == this ? FindItemID(post->ID) : nullptr;
    if (!target) {
        target = Add();
        target->DateCreated = plat::Now();
    }
    if (target != post) {
        target->Blog = post->Blog;
        target->Title = post->Title;
        target->Content = post->Content;
        target->DateModified = post->DateModified;
        target->DateCreated = post->DateCreated;
        target->Published = post->Published;
        // The new target was made with a key of its own; taking the post's key lets the removal
        // below find earlier copies.
        target->Guid = post->Guid;
    }

    TLocalXML store(Folder);
    // Removing comes first, so a post whose creation date moved to another month does not stay in
    // the old file too.
    store.DeleteItemByGuid(target->Guid);
    store.AddItem(target);
    store.SaveMonthFile(target->DateCreated);
}
