#pragma once
// Posts: TPublishItem (with its Blogger variant), its enclosure, and the collection TPublishItems
// with the save path that writes a post into the post store.
#include "platform/rtl/DateTime.h"
#include "publishing/BlogComments.h"

#include <QString>
#include <memory>
#include <vector>

class TCustomBlog;
class TPublishItems;

class TRSSItemEnclosure {
public:
    void SetValues(const QString &url, const QString &length, const QString &type);

    QString Url;
    QString Length; // bytes, as text
    QString Type;   // the media type
};

class TPublishItem {
public:
    // A new key, the current local time as DateCreated; no collection, comments, enclosure or blog.
    TPublishItem();
    virtual ~TPublishItem() = default;
    TPublishItem(const TPublishItem &) = delete;
    TPublishItem &operator=(const TPublishItem &) = delete;

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters, upper-case hexadecimal digits.
    static QString NewGuid();
    // The comment list, made when missing.
    TBlogComments *EnsureComments();

    QString Content; // HTML
    QString Title;
    TDateTime DateCreated = 0; // decides the month file that holds the post
    bool Modified = false;
    TDateTime DateModified = 0; // 0: never changed
    QString AuthorEmail;
    QString AuthorName;
    TCustomBlog *Blog = nullptr; // not owned
    bool Published = false;
    QString Guid; // the post's key; the store finds and replaces a post by it
    std::unique_ptr<TBlogComments> Comments; // may be absent
    // Shared: the post editor's enclosure list and the posts it is given to both hold it.
    std::shared_ptr<TRSSItemEnclosure> Enclosure;
    QString Url;           // the post's address at its blog server once uploaded; empty: new there
    QString PublishStatus; // "Ok" or the HTTP status of the last upload; never stored

    // The collection item number: unique within the collection, -1 for a post in none.
    int ID = -1;
    TPublishItems *Collection = nullptr;
};

class TPublishBloggerItem : public TPublishItem {
public:
    QString EntryId; // the entry's id at Blogger
};

class TPublishItems {
public:
    TPublishItems() = default;
    TPublishItems(const TPublishItems &) = delete;
    TPublishItems &operator=(const TPublishItems &) = delete;

    // A post titled "Blog title", both dates now, Modified true, no content and no blog.
    TPublishItem *Add();
    // Takes a post made elsewhere (a TPublishBloggerItem, say) into the collection.
    TPublishItem *Add(std::unique_ptr<TPublishItem> item);
    // The post with that item number; null when none.
    TPublishItem *FindItemID(int id) const;
    // Raises for an index out of range.
    TPublishItem *GetItem(int index) const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    void Delete(int index);

    // Writes the post into the post store under Folder: a key when it has none, Published false,
    // DateModified now when Modified; its blog, title, content, dates, published state and key
    // are copied into this collection's post of the same item number (a new one when none); the
    // store's copies of that key are removed and the post written into its month file. Store
    // failures pass to the caller; the collection keeps the copied values.
    void SavePost(TPublishItem *post);

    QString Folder; // the data folder under which the post store lies, ending in "/"

private:
    std::vector<std::unique_ptr<TPublishItem>> m_items;
    int m_nextId = 0;
};
