/*
 * Downloads the posts of one or more blogs on a worker thread and passes them on one at a time,
 * each with its comments. Both constructors create the thread suspended, so the caller can set
 * CaFile, ServiceHost and OnItem before starting it. Execute then takes the blogs in turn,
 * synchronise fetches a blog's entries, and PostOf turns each entry into a post for OnItem. The
 * blogs are held as plain pointers, so they must outlive the run. StorePost is a separate step for
 * saving a delivered post.
 */
#include "publishing/SynchronizeQuillboxBlog.h"

#include "core/qxDateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "publishing/AtomPP.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"

#include <QThread>

TSynchronizeQuillboxBlog::TSynchronizeQuillboxBlog() : TThread(true) {}

TSynchronizeQuillboxBlog::TSynchronizeQuillboxBlog(TCustomBlog *blog) : TThread(true)
{
    if (blog)
        m_blogs.push_back(blog);
}

std::unique_ptr<TSynchronizeQuillboxBlog> TSynchronizeQuillboxBlog::CreateForBlogs(TBlogs *blogs)
{
    std::unique_ptr<TSynchronizeQuillboxBlog> thread(new TSynchronizeQuillboxBlog());
    // A null list gives a thread without blogs, whose Execute ends at once.
    for (int i = 0; blogs && i < blogs->Count(); ++i)
        if (blogs->GetItem(i)->Kind() == TBlogKind::AtomQuillbox)
            thread->m_blogs.push_back(blogs->GetItem(i));
    return thread;
}

TSynchronizeQuillboxBlog::~TSynchronizeQuillboxBlog()
{
    // A thread with FreeOnTerminate set destroys itself, so waiting for it here would never end.
    if (Started() && !Finished() && !FreeOnTerminate) {
        Terminate();
        WaitFor();
    }
}

namespace {

TDateTime dateOf(TqxDateUtils &dates, const QString &text, TDateTime fallback)
{
    if (text.trimmed().isEmpty())
        return fallback;
    const std::optional<TDateTime> value = dates.ReadDate(text, false);
    // Blank text takes the fallback, but unreadable text throws. Nothing in PostOf or synchronise
    // catches this, so the blog's remaining posts are not delivered.
    if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return *value;
}

} // namespace

std::unique_ptr<TPublishItem> TSynchronizeQuillboxBlog::PostOf(const TqxAtomEntry &entry,
                                                               const std::vector<const TqxAtomEntry *> &comments,
                                                               TCustomBlog *blog)
{
    TqxDateUtils dates;
    auto post = std::make_unique<TPublishItem>();
    post->Published = true;
    post->Title = entry.Title.Text;
    post->Content = entry.Content.Text;
    post->Url = entry.Link.Href;
    // The link serves as the key by which StorePost replaces a post; without one the new item's
    // own Guid stays.
    if (!entry.Link.Href.isEmpty())
        post->Guid = entry.Link.Href;
    post->DateCreated = dateOf(dates, entry.Created, post->DateCreated);
    post->DateModified = dateOf(dates, entry.Updated, 0);
    for (const TqxAtomPerson &author : entry.Authors) {
        post->AuthorName = author.Name;
        post->AuthorEmail = author.Email;
    }
    post->Blog = blog;
    post->Comments = std::make_unique<TBlogComments>();
    for (const TqxAtomEntry *c : comments) {
        // front() on an empty list is undefined, hence the blank person for a comment without
        // authors.
        const TqxAtomPerson first = c->Authors.empty() ? TqxAtomPerson() : c->Authors.front();
        post->Comments->AddComment(first.Name, first.Email, first.Uri, true, -1, c->Created, c->Link.Href, c->Content.Text);
    }
    return post;
}

void TSynchronizeQuillboxBlog::Execute()
{
    QThread::currentThread()->setObjectName(QStringLiteral("SyncronizeQuillboxBlog"));
    try {
        for (size_t i = 0; i < m_blogs.size(); ++i) {
            // Termination is checked only between blogs: stopped during the second of three, the
            // run finishes the second and skips the third.
            if (i > 0 && Terminated())
                break;
            synchronise(m_blogs[i]);
        }
    } catch (const std::exception &e) {
        Error = QString::fromUtf8(e.what());
    }
}

void TSynchronizeQuillboxBlog::synchronise(TCustomBlog *blog)
{
    TqxAtomPP atom(blog->UserName, blog->Password);
    atom.CaFile = CaFile;
    atom.ServiceHost = ServiceHost;
    const TqxAtomEntries entries = atom.GetEntries(blog->Link);
    const int count = int(entries.size());
    for (int index = 0; index < count; ++index) {
        const TqxAtomEntry &entry = *entries[size_t(index)];
        TqxAtomEntries comments;
        if (!entry.CommentsHref.isEmpty()) {
            try {
                TqxAtomPP commentsClient(blog->UserName, blog->Password);
                commentsClient.CaFile = CaFile;
                commentsClient.ServiceHost = ServiceHost;
                comments = commentsClient.GetEntries(entry.CommentsHref);
            } catch (const std::exception &) {
                comments.clear(); // the post comes without its comments
            }
        }
        std::vector<const TqxAtomEntry *> commentList;
        for (const auto &c : comments)
            commentList.push_back(c.get());
        std::unique_ptr<TPublishItem> post = PostOf(entry, commentList, blog);
        if (OnItem) {
            // Synchronize returns only after the handler has run, so capturing locals by reference
            // works. The handler takes ownership of the post; for three entries index runs 0 to 2
            // with count 3.
            TThread::Synchronize([&] { OnItem(this, std::move(post), count, index); });
        }
    }
}

void TSynchronizeQuillboxBlog::StorePost(TLocalXML &store, const TPublishItem &post)
{
    // Deleting first keeps a repeated run from storing the same post twice.
    store.DeleteItemByGuid(post.Guid);
    store.AddItem(&post);
}
