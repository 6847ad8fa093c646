// The walks of the post store over every month file: from a fixed first month, one calendar month
// at a time, up to the current month.
#include "publishing/Blogs.h"
#include "publishing/BlogValues.h"
#include "publishing/LocalXML.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimer>

using plat::XmlNode;

namespace {

TDateTime firstOfMonth(int year, int month) { return plat::EncodeDate(year, month, 1); }

// Drops the time of day, goes back to the first of the month and only then adds a month, so a walk
// cannot drift or skip a short month: 31 January 2005 gives 1 February 2005. Dates are day counts
// from 30 December 1899, and the result is always midnight.
TDateTime nextMonth(TDateTime date)
{
    const QDate day = QDate(1899, 12, 30).addDays(plat::Trunc(date));
    return double(QDate(1899, 12, 30).daysTo(QDate(day.year(), day.month(), 1).addMonths(1)));
}

bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isElement(const XmlNode &node, const QString &name)
{
    return node.nodeType() == plat::XmlNodeType::Element && sameText(node.nodeName(), name);
}

// True when the element has a child of that name (case ignored) whose text equals the value
// (case ignored).
bool hasChildText(const XmlNode &element, const QString &name, const QString &value)
{
    for (XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        if (isElement(child, name) && sameText(child.text(), value))
            return true;
    return false;
}

// Looks at direct children only and gives a null node when there is none, so callers test isNull()
// before using the result.
XmlNode firstChildNamed(const XmlNode &element, const QString &name)
{
    for (XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        if (isElement(child, name))
            return child;
    return XmlNode();
}

// The element is created by the parent's own document, because a DOM node belongs to the document
// that made it.
XmlNode addText(XmlNode &parent, const QString &name, const QString &text)
{
    XmlNode element = parent.ownerDocument().createElement(name);
    element.setText(text);
    return parent.appendChild(element);
}

// Not a constant: the date helpers' own constants may not be made yet while statics start.
TDateTime june2004() { return firstOfMonth(2004, 6); }

} // namespace

// Loads each month file that exists into the store and then calls visit, so a visitor finds that
// month in Document. From June 2004 with a clock of 15 August 2004 it tries June, July and August.
// The visitor cannot end the walk: one that has finished returns early, and the remaining files
// are still loaded.
template <class Visit>
void TLocalXML::walk(TDateTime firstMonth, bool append, Visit visit)
{
    // Read once, so the end of the range stays fixed even if the visits take long.
    const TDateTime current = now();
    for (TDateTime walkDate = firstMonth; walkDate < current; walkDate = nextMonth(walkDate)) {
        const QString path = MonthFileName(walkDate);
        if (!QFileInfo(path).isFile())
            continue;
        Load(path, append, walkDate, current);
        visit(path);
    }
}

// Tests every stored item of every walked month and does not stop at the first match, so
// duplicates in other months go too. It loads files into the shared Document, so after a call
// Document no longer holds what the caller had loaded.
void TLocalXML::removeStored(const std::function<bool(const XmlNode &)> &match, bool append)
{
    walk(june2004(), append, [&](const QString &path) {
        bool removed = false;
        const plat::XmlNodeList items = Document.selectNodes(QStringLiteral("/blogitems/blogitem"));
        // The index moves on after a removal as well, which relies on the selected list keeping
        // its length and order while nodes leave the tree.
        for (int i = 0; i < items.length(); ++i) {
            const XmlNode item = items.item(i);
            if (match(item)) {
                item.parentNode().removeChild(item);
                removed = true;
            }
        }
        // Only a month that lost an item is written back; the others stay untouched on disk.
        if (removed)
            Document.save(path);
    });
}

void TLocalXML::DeleteItemByGuid(const QString &guid)
{
    removeStored([&](const XmlNode &item) { return hasChildText(item, QStringLiteral("guid"), guid); }, true);
}

// An empty blogName matches every blog. All posts with the title are removed, not just the first
// one found.
void TLocalXML::DeleteItemByTitle(const QString &title, const QString &blogName)
{
    removeStored(
        [&](const XmlNode &item) {
            // The blog is an attribute of the item, while the title is a child element, hence the
            // two kinds of lookup.
            return (blogName.isEmpty() || sameText(item.getAttribute(QStringLiteral("blogname")), blogName))
                   && hasChildText(item, QStringLiteral("title"), title);
        },
        true);
}

// The post is found by its key when the caller has it, else by title within the named blog: a post
// of another blog that shares the title is not this one.
void TLocalXML::MarkPublished(const QString &title, const QString &blogName, const QString &url, const QString &guid)
{
    fireClear();
    // Set once the post is found. The outer walk still goes through the later months, and without
    // this flag a second match there would be processed and stored again.
    bool handled = false;
    walk(june2004(), false, [&](const QString &) {
        if (handled)
            return;
        TPublishItem *post = nullptr;
        for (int i = 0; i < Items->Count() && !post; ++i) {
            TPublishItem *candidate = Items->GetItem(i);
            // A candidate without a blog can match only when the caller names no blog.
            const bool blogMatches = blogName.isEmpty() || (candidate->Blog && sameText(candidate->Blog->Name, blogName));
            // With a guid the title is not compared at all, so a post renamed since is still
            // found.
            const bool itemMatches = guid.isEmpty() ? sameText(candidate->Title, title) : sameText(candidate->Guid, guid);
            if (blogMatches && itemMatches)
                post = candidate;
        }
        if (!post)
            return;
        handled = true;
        post->Published = true;
        if (post->Comments)
            for (int i = 0; i < post->Comments->Count(); ++i)
                post->Comments->GetItem(i)->Published = true;
        // Every stored copy of this post goes, in whatever month it lies.
        const QString key = post->Guid;
        const QString storedBlog = post->Blog ? post->Blog->Name : blogName;
        // This starts a second walk inside the visit of the first. The post is used again
        // afterwards, so the object it points to has to outlive the loads made here. Copies under
        // the same key but another blog name are kept.
        removeStored(
            [&](const XmlNode &item) {
                return hasChildText(item, QStringLiteral("guid"), key)
                       && sameText(item.getAttribute(QStringLiteral("blogname")), storedBlog);
            },
            true);
        post->Url = url;
        // Adding comes after the removal, because a removal by key would take out the new copy as
        // well. The post is then saved in the month of its creation date, whichever month the old
        // copies were in.
        AddItem(post);
        SaveMonthFile(post->DateCreated);
    });
}

// The comment is added to every stored copy of the post, in each month where the guid occurs.
// Nothing checks for an equal comment, so two calls with the same one store it twice.
void TLocalXML::AddCommentToItem(const QString &guid, const TBlogComment &comment)
{
    walk(june2004(), false, [&](const QString &path) {
        bool added = false;
        const plat::XmlNodeList items = Document.selectNodes(QStringLiteral("/blogitems/blogitem"));
        for (int i = 0; i < items.length(); ++i) {
            XmlNode item = items.item(i);
            if (!hasChildText(item, QStringLiteral("guid"), guid))
                continue;
            XmlNode modified = firstChildNamed(item, QStringLiteral("datemodified"));
            // The modification date is refreshed only where the item already has that element;
            // none is created.
            if (!modified.isNull())
                modified.setText(plat::BlogDateTimeText(now()));
            XmlNode comments = firstChildNamed(item, QStringLiteral("comments"));
            // A post without comments may lack the list element, so it is made on first use.
            if (comments.isNull())
                comments = item.appendChild(Document.createElement(QStringLiteral("comments")));
            XmlNode c = comments.appendChild(Document.createElement(QStringLiteral("comment")));
            // DeleteCommentOfItem later finds comments by these element names and, for those
            // without a url, compares the texts exactly, so names and values must stay in step
            // with it.
            addText(c, QStringLiteral("authorname"), comment.AuthorName);
            addText(c, QStringLiteral("authoremail"), comment.AuthorEmail);
            addText(c, QStringLiteral("url"), comment.Url);
            addText(c, QStringLiteral("authorurl"), comment.AuthorUrl);
            addText(c, QStringLiteral("body"), comment.Body);
            addText(c, QStringLiteral("datecreated"), comment.DateCreated);
            addText(c, QStringLiteral("commentid"), QString::number(comment.CommentId));
            addText(c, QStringLiteral("published"), plat::BlogBoolText(comment.Published));
            added = true;
        }
        if (added)
            Document.save(path);
    });
}

// Searches the comments of all posts from June 2005 on; earlier months are not opened. The key is
// compared with the comment's url: as a whole ignoring case, or with partial as a piece of it
// where case counts. An empty key with partial matches every comment, since any text contains the
// empty one.
void TLocalXML::DeleteComment(const QString &key, bool partial)
{
    walk(firstOfMonth(2005, 6), true, [&](const QString &path) {
        bool removed = false;
        const plat::XmlNodeList lists = Document.selectNodes(QStringLiteral("/blogitems/blogitem/comments"));
        for (int i = 0; i < lists.length(); ++i) {
            XmlNode list = lists.item(i);
            for (XmlNode comment = list.firstChild(); !comment.isNull();) {
                // Taken before a possible removal, because a removed node no longer leads to its
                // sibling.
                const XmlNode next = comment.nextSibling();
                if (comment.nodeType() == plat::XmlNodeType::Element) {
                    const XmlNode urlNode = firstChildNamed(comment, QStringLiteral("url"));
                    const QString url = urlNode.isNull() ? QString() : urlNode.text();
                    // A partial key can hit more than one comment: "c12" is found in "c12" and
                    // also in "c123".
                    if (partial ? url.contains(key, Qt::CaseSensitive) : sameText(url, key)) {
                        list.removeChild(comment);
                        removed = true;
                    }
                }
                comment = next;
            }
        }
        if (removed)
            Document.save(path);
    });
}

// Reads each month into a document of its own, so the store's Document and loaded items are not
// disturbed. Both counts start from zero on each call, and the result is true when either ends
// above zero.
bool TLocalXML::CountUnpublished(int &postCount, int &commentCount)
{
    postCount = 0;
    commentCount = 0;
    const TDateTime current = now();
    for (TDateTime walkDate = firstOfMonth(2004, 1); walkDate <= current; walkDate = nextMonth(walkDate)) {
        const QString path = MonthFileName(walkDate);
        if (!QFileInfo(path).isFile())
            continue;
        plat::XmlDocument month;
        // A file that cannot be loaded adds nothing to the counts, and the count goes on with the
        // next month.
        if (!month.load(path))
            continue;
        const plat::XmlNodeList items = month.selectNodes(QStringLiteral("/blogitems/blogitem"));
        for (int i = 0; i < items.length(); ++i) {
            for (XmlNode child = items.item(i).firstChild(); !child.isNull(); child = child.nextSibling()) {
                // A post with no published element is not counted; with one, any text other than
                // "true" (case ignored) counts as unpublished.
                if (isElement(child, QStringLiteral("published")) && !sameText(child.text(), QStringLiteral("true"))) {
                    ++postCount;
                } else if (isElement(child, QStringLiteral("comments"))) {
                    for (XmlNode comment = child.firstChild(); !comment.isNull(); comment = comment.nextSibling()) {
                        if (comment.nodeType() != plat::XmlNodeType::Element)
                            continue;
                        const XmlNode published = firstChildNamed(comment, QStringLiteral("published"));
                        if (!published.isNull() && published.text() != u"true")
                            ++commentCount;
                    }
                }
            }
        }
    }
    return postCount > 0 || commentCount > 0;
}

// Removes at most one comment, the first match under a post with this guid, and tells whether one
// was removed.
bool TLocalXML::DeleteCommentOfItem(const QString &guid, const TBlogComment &comment)
{
    const auto childText = [](const XmlNode &element, const QString &name) {
        const XmlNode child = firstChildNamed(element, name);
        return child.isNull() ? QString() : child.text();
    };
    // A comment with a key is found by it; one without (older files) by what it says and who wrote it.
    const auto matches = [&](const XmlNode &stored) {
        if (!comment.Url.isEmpty())
            return sameText(childText(stored, QStringLiteral("url")), comment.Url);
        // The stored comment must have no key either, so one that has a key is not removed merely
        // because its text and author are the same.
        return childText(stored, QStringLiteral("url")).isEmpty()
               && childText(stored, QStringLiteral("authorname")) == comment.AuthorName
               && childText(stored, QStringLiteral("authoremail")) == comment.AuthorEmail
               && childText(stored, QStringLiteral("body")) == comment.Body
               && childText(stored, QStringLiteral("datecreated")) == comment.DateCreated;
    };
    bool removed = false;
    walk(june2004(), true, [&](const QString &path) {
        // Besides saving work, this keeps the flag, which is shared by all months, from causing a
        // needless save of each later file.
        if (removed)
            return;
        const plat::XmlNodeList items = Document.selectNodes(QStringLiteral("/blogitems/blogitem"));
        for (int i = 0; i < items.length() && !removed; ++i) {
            const XmlNode item = items.item(i);
            if (!hasChildText(item, QStringLiteral("guid"), guid))
                continue;
            XmlNode list = firstChildNamed(item, QStringLiteral("comments"));
            for (XmlNode stored = list.isNull() ? XmlNode() : list.firstChild(); !stored.isNull();
                 stored = stored.nextSibling()) {
                if (stored.nodeType() == plat::XmlNodeType::Element && matches(stored)) {
                    list.removeChild(stored);
                    removed = true;
                    // The loop must end here: the removed node has no next sibling to go on from.
                    break;
                }
            }
        }
        if (removed)
            Document.save(path);
    });
    return removed;
}

// ---- many posts at once ----

void TPostBatch::Add(std::unique_ptr<TPublishItem> post)
{
    if (post)
        m_posts.push_back(std::move(post));
}

// Sorts the posts into month files, so that each file is read and written once however many posts
// it gets. A Month holds its path, whether the walks reach it, and indexes into m_posts; byPath
// leads from a path to its place in m_months.
void TPostBatch::plan()
{
    m_planned = true;
    if (m_posts.empty())
        return; // nothing to add, and no key to take out
    const TDateTime current = m_store.now();
    QHash<QString, int> byPath;
    // The month files the walks visit, as they would find them.
    for (TDateTime walkDate = june2004(); walkDate < current; walkDate = nextMonth(walkDate)) {
        const QString path = m_store.MonthFileName(walkDate);
        if (!QFileInfo(path).isFile())
            continue;
        byPath.insert(path, int(m_months.size()));
        // Existing months are listed even if no new post belongs there, since they may hold old
        // copies of a key that must go.
        m_months.push_back({path, true, {}});
    }
    // A post replaces the copies stored before it; of posts sharing a key only the last stays,
    // unless the walks never come to its month (before June 2004, or a month not begun yet).
    QHash<QString, int> lastOfKey;
    for (int i = 0; i < int(m_posts.size()); ++i) {
        // Keys are case-folded because guids are compared ignoring case. A later insert overwrites
        // an earlier one, which leaves the index of the last post with that key.
        lastOfKey.insert(m_posts[size_t(i)]->Guid.toCaseFolded(), i);
        m_keys.insert(m_posts[size_t(i)]->Guid.toCaseFolded());
    }
    for (int i = 0; i < int(m_posts.size()); ++i) {
        const TPublishItem &post = *m_posts[size_t(i)];
        const QDate day = QDate(1899, 12, 30).addDays(plat::Trunc(post.DateCreated));
        const TDateTime monthStart = firstOfMonth(day.year(), day.month());
        const bool walked = monthStart >= june2004() && monthStart < current;
        // If posts 0 and 2 share a key, lastOfKey holds 2 and post 0 is dropped. Were post 0 dated
        // May 2004, walked would be false and both would be stored.
        if (walked && lastOfKey.value(post.Guid.toCaseFolded()) != i)
            continue;
        const QString path = m_store.MonthFileName(post.DateCreated);
        auto it = byPath.find(path);
        if (it == byPath.end()) {
            // The size before push_back is the index the new entry will get, so these two lines
            // must keep their order.
            it = byPath.insert(path, int(m_months.size()));
            m_months.push_back({path, walked, {}});
        }
        m_months[size_t(*it)].posts.push_back(i);
    }
}

// Takes the old copies out first and appends the new posts afterwards; the other way round, the
// new posts would be removed by their own keys.
void TPostBatch::storeMonth(const Month &month)
{
    const QSet<QString> &keys = m_keys;
    const auto hasKey = [&](const XmlNode &item) {
        for (XmlNode child = item.firstChild(); !child.isNull(); child = child.nextSibling())
            if (isElement(child, QStringLiteral("guid")) && keys.contains(child.text().toCaseFolded()))
                return true;
        return false;
    };

    plat::XmlDocument document;
    XmlNode root;
    bool changed = false;
    if (QFileInfo(month.path).isFile()) {
        document.setPreserveWhiteSpace(true); // the post's HTML keeps its blanks and line breaks
        // The load result is not tested here: without a readable blogitems root, root stays null,
        // and the check below stops before anything is saved.
        document.load(month.path);
        root = document.selectSingleNode(QStringLiteral("/blogitems"));
        if (month.walked) {
            const plat::XmlNodeList items = document.selectNodes(QStringLiteral("/blogitems/blogitem"));
            for (int i = 0; i < items.length(); ++i) {
                const XmlNode item = items.item(i);
                if (hasKey(item)) {
                    item.parentNode().removeChild(item);
                    changed = true;
                }
            }
        }
    } else if (!month.posts.empty()) {
        TCustomXML::AddXmlDeclaration(document);
        root = document.appendChild(document.createElement(QStringLiteral("blogitems")));
    }
    if (!month.posts.empty()) {
        if (root.isNull()) {
            // A damaged month is left as it is.
            Errors << QStringLiteral("The post file %1 cannot be read; it is left as it is and its posts are not added")
                          .arg(month.path);
            m_failed += int(month.posts.size());
            return;
        }
        // The store is switched to this month before writeBlogItem is called on it, and it still
        // points there after the step.
        m_store.Document = document;
        m_store.FileName = month.path;
        m_store.Root = root;
        for (int index : month.posts)
            root.appendChild(m_store.writeBlogItem(*m_posts[size_t(index)]));
        changed = true;
    }
    if (changed) {
        // The folder of a month that had no file yet may not exist.
        QDir().mkpath(QFileInfo(month.path).path());
        document.save(month.path);
    }
}

// Stores one month per call and returns whether more are left: three months give true, true,
// false. The plan is made on the first call.
bool TPostBatch::StoreNextMonth()
{
    if (!m_planned)
        plan();
    if (m_next >= int(m_months.size()))
        return false;
    // The index advances before the work, so a month that throws is not tried again and the next
    // call takes the following one.
    const Month &month = m_months[size_t(m_next++)];
    try {
        storeMonth(month);
    } catch (const std::exception &e) {
        // A failure is recorded and all posts of that month count as failed, but the batch carries
        // on.
        Errors << QString::fromUtf8(e.what());
        m_failed += int(month.posts.size());
    }
    return m_next < int(m_months.size());
}

void TPostBatch::StoreAll()
{
    while (StoreNextMonth()) {
    }
}

// Queues each step as its own turn of the event loop, so other events are handled between months.
// The batch must outlive the steps, as the lambda holds a plain this. If context is destroyed
// first, the pending step is dropped and done is not called.
void TPostBatch::StoreInSteps(QObject *context, std::function<void()> done)
{
    QTimer::singleShot(0, context, [this, context, done = std::move(done)]() mutable {
        if (!m_planned) {
            plan(); // a turn of its own: it looks at every month file's presence
            StoreInSteps(context, std::move(done));
        } else if (StoreNextMonth()) {
            StoreInSteps(context, std::move(done));
        } else if (done) {
            done();
        }
    });
}
