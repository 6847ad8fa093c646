/*
 * Creates and holds the account objects and their blog rolls. CreateBlogOfKind turns a key into an
 * object and KindKey turns the object back into its key, so both must know the same names. TBlogs
 * owns what Add takes in and sets each account's Collection pointer, which Extract clears when it
 * hands the account out.
 */
#include "publishing/Blogs.h"

#include "platform/rtl/Exception.h"

void GenderToText(uint8_t gender, QString &text)
{
    switch (gender) {
    case 0: text = QStringLiteral("male"); break;
    case 1: text = QStringLiteral("female"); break;
    case 2: text = QStringLiteral("secret"); break;
    default: break;
    }
}

TBlogRollEntry *TBlogRoll::AddEntry()
{
    // Each entry has its own heap object, so the returned pointer stays valid while the vector
    // grows; Delete or Clear ends it.
    m_entries.push_back(std::make_unique<TBlogRollEntry>());
    return m_entries.back().get();
}

TBlogRollEntry *TBlogRoll::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_entries[size_t(index)].get();
}

void TBlogRoll::Delete(int index)
{
    // Called only for its range check: erase with a bad index would be undefined behaviour.
    GetItem(index);
    m_entries.erase(m_entries.begin() + index);
}

QString TCustomBlog::KindKey() const
{
    switch (Kind()) {
    case TBlogKind::Ftp: return QStringLiteral("ftp");
    case TBlogKind::AtomAPI: return QStringLiteral("atom");
    case TBlogKind::AtomQuillbox: return QStringLiteral("quillbox");
    case TBlogKind::Blogger: return QStringLiteral("blogger");
    case TBlogKind::Custom:
    case TBlogKind::Quillbox: break;
    }
    return QString();
}

bool TCustomBlog::IsSiteFamily() const { return dynamic_cast<const TQuillboxBlog *>(this) != nullptr; }

TBlogRoll *TQuillboxBlog::EnsureBlogRoll()
{
    if (!BlogRoll)
        BlogRoll = std::make_unique<TBlogRoll>();
    return BlogRoll.get();
}

std::unique_ptr<TCustomBlog> CreateBlogOfKind(const QString &kindKey)
{
    const QString key = kindKey.toLower();
    if (key == u"ftp")
        return std::make_unique<TFtpBlog>();
    if (key == u"blogger")
        return std::make_unique<TBloggerBlog>();
    if (key == u"atom")
        return std::make_unique<TAtomAPIBlog>();
    if (key == u"quillbox")
        return std::make_unique<TAtomQuillboxBlog>();
    return nullptr;
}

TCustomBlog *TBlogs::Add(std::unique_ptr<TCustomBlog> blog)
{
    // Done before the move, which leaves blog null. The caller must not pass a null account.
    blog->Collection = this;
    m_blogs.push_back(std::move(blog));
    return m_blogs.back().get();
}

TCustomBlog *TBlogs::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_blogs[size_t(index)].get();
}

// The owner returned by Extract is dropped at once, which destroys the account.
void TBlogs::Delete(int index) { Extract(index); }

std::unique_ptr<TCustomBlog> TBlogs::Extract(int index)
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    // Ownership is taken out before the erase, which would otherwise destroy the account.
    std::unique_ptr<TCustomBlog> blog = std::move(m_blogs[size_t(index)]);
    m_blogs.erase(m_blogs.begin() + index);
    blog->Collection = nullptr;
    return blog;
}

int TBlogs::IndexOf(const TCustomBlog *blog) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_blogs[size_t(i)].get() == blog)
            return i;
    return -1;
}

TCustomBlog *TBlogs::FindByName(const QString &name) const
{
    for (const auto &blog : m_blogs)
        if (blog->Name.compare(name, Qt::CaseInsensitive) == 0)
            return blog.get();
    return nullptr;
}
