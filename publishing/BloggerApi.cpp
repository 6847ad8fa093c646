/*
 * Requests Atom XML from a Blogger account over one reused HTTP client and turns the answers into
 * plain structs and posts for the store. GetBlogs and GetEntries both go through get(), which
 * decides for each address whether the credentials go along, and pass the bytes to the static
 * readers, which need no connection. BaseAddress must be set first: it is where the blog list is
 * read and also the root that mayAuthenticate() compares with. A refused request, a lost
 * connection or unreadable XML leaves as EBloggerError, so none of them looks like an empty list.
 * MakeBloggerPost works on an entry already read.
 */
#include "publishing/BloggerApi.h"

#include "platform/xml/XmlDocument.h"
#include "publishing/PublishItem.h"

#include <QUrl>

#include <algorithm>

namespace {

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

plat::XmlDocument parse(const QByteArray &answer)
{
    plat::XmlDocument doc;
    if (!doc.loadBytes(answer))
        throw EBloggerError(QStringLiteral("The Blogger server's answer is no XML document"), 0);
    return doc;
}

// Elements by their local name anywhere below the node, in document order, so that answers with
// and without the Atom namespace are read alike.
plat::XmlNodeList elementsNamed(const plat::XmlNode &node, const QString &name)
{
    // The name is put between apostrophes in the XPath, so it must not contain one itself; the
    // callers pass fixed words. The search covers the whole depth, so links and entries are found
    // whatever element wraps them.
    return node.selectNodes(QStringLiteral("//*[local-name()='%1']").arg(name));
}

// The default port of the scheme when the address names none.
int portOf(const QUrl &url)
{
    // A port named in the address wins. An https address without a port and one that names 443
    // therefore count as equal, while 8443 matches neither.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

TBloggerAPI::TBloggerAPI()
{
    // A redirect would take the Basic credentials wherever it points: none is followed.
    m_http.setHandleRedirects(false);
    m_http.setRequestHeader(QStringLiteral("Accept"), QStringLiteral("application/atom+xml, application/xml, */*"));
    SetTimeout(60000);
}

QString TBloggerAPI::RootAddress(const QString &host)
{
    // Spaces go first, since a slash followed by a space would not be seen by the loop below:
    // "host// " ends as "host".
    QString h = host.trimmed();
    while (h.endsWith(u'/'))
        h.chop(1);
    return QStringLiteral("https://") + h + QStringLiteral("/atom/");
}

void TBloggerAPI::SetUserName(const QString &name)
{
    m_user = name;
}

void TBloggerAPI::SetPassword(const QString &password)
{
    m_password = password;
}

void TBloggerAPI::SetTimeout(int ms)
{
    m_http.setConnectTimeout(ms);
    m_http.setReadTimeout(ms);
}

bool TBloggerAPI::SelectTransport(const QString &address)
{
    m_tls = address.trimmed().toLower().startsWith(QLatin1String("https://"));
    return m_tls;
}

bool TBloggerAPI::mayAuthenticate(const QString &address) const
{
    // An empty BaseAddress is not a valid QUrl and gives false, so without a known root no address
    // gets the credentials. Scheme, host and port must all agree: with a root on the default port,
    // a feed on port 8443 of the same host is read without them.
    const QUrl target(address.trimmed());
    const QUrl root(BaseAddress.trimmed());
    return target.isValid() && root.isValid() && sameText(target.scheme(), QStringLiteral("https"))
           && sameText(root.scheme(), QStringLiteral("https")) && sameText(target.host(), root.host())
           && portOf(target) == portOf(root);
}

QString TBloggerAPI::withoutSecret(QString text) const
{
    // The library's texts never carry it; this keeps it so should one ever echo an address with it.
    if (m_password.size() >= 3)
        text.replace(m_password, QStringLiteral("****"));
    return text;
}

QByteArray TBloggerAPI::get(const QString &address)
{
    // Recorded before the request, so TlsAttached() tells about the last address tried even when
    // the request then fails.
    SelectTransport(address);
    // The client is shared by all calls, so credentials have to be cleared as well as set. Without
    // the else branch, a feed on another host could be asked for with those left from reading the
    // blog list.
    if (mayAuthenticate(address))
        m_http.setBasicAuth(m_user, m_password);
    else
        m_http.clearBasicAuth();
    QByteArray body;
    try {
        body = m_http.Get(address.trimmed());
    } catch (const plat::EHttpProtocolError &e) {
        // These two get a text of their own without the library's message, so withoutSecret() is
        // not needed here.
        if (e.ErrorCode == 401 || e.ErrorCode == 403)
            throw EBloggerError(
                QStringLiteral("The Blogger server did not accept the user name and password (%1)").arg(e.ErrorCode),
                e.ErrorCode);
        throw EBloggerError(withoutSecret(QStringLiteral("The Blogger server refused the request (%1)").arg(e.Message)),
                            e.ErrorCode);
    } catch (const plat::EHttpError &e) {
        throw EBloggerError(withoutSecret(QStringLiteral("The Blogger server could not be reached: %1").arg(e.Message)), 0);
    }
    // With redirects off, an answer such as 302 can come back from Get without an exception. Its
    // body is not the feed asked for, so a status outside 200 to 299 is raised as an error.
    const int status = m_http.responseCode();
    if (status < 200 || status > 299)
        throw EBloggerError(QStringLiteral("The Blogger server sent the request elsewhere (%1)").arg(status), status);
    return body;
}

std::vector<TBloggerBlogInfo> TBloggerAPI::GetBlogs()
{
    return ReadBlogs(get(BaseAddress));
}

std::vector<TBloggerItem> TBloggerAPI::GetEntries(const QString &feedAddress)
{
    return ReadEntries(get(feedAddress));
}

// A blog comes as separate links that have only their title in common. A link "Cats" with
// service.post and a later "cats" with service.feed make one blog with both addresses. When two
// links of one title share a rel, the later href replaces the earlier.
std::vector<TBloggerBlogInfo> TBloggerAPI::ReadBlogs(const QByteArray &answer)
{
    const plat::XmlDocument doc = parse(answer);
    std::vector<TBloggerBlogInfo> blogs;
    for (const plat::XmlNode &link : elementsNamed(doc.node(), QStringLiteral("link"))) {
        if (!link.hasAttribute(QStringLiteral("title")))
            continue;
        const QString title = link.getAttribute(QStringLiteral("title"));
        auto found = std::find_if(blogs.begin(), blogs.end(), [&](const TBloggerBlogInfo &b) { return sameText(b.Title, title); });
        if (found == blogs.end()) {
            blogs.push_back({});
            // push_back may move the vector's storage and invalidate iterators, so the position is
            // taken anew.
            found = blogs.end() - 1;
        }
        const QString rel = link.getAttribute(QStringLiteral("rel"));
        if (sameText(rel, QStringLiteral("service.feed")))
            found->FeedUrl = link.getAttribute(QStringLiteral("href"));
        else if (sameText(rel, QStringLiteral("service.post")))
            found->PostUrl = link.getAttribute(QStringLiteral("href"));
        // Set for a blog already found too, so the spelling of its last link stays: "cats" in the
        // example above.
        found->Title = title;
    }
    std::stable_sort(blogs.begin(), blogs.end(), [](const TBloggerBlogInfo &a, const TBloggerBlogInfo &b) {
        return a.Title.compare(b.Title, Qt::CaseInsensitive) < 0;
    });
    return blogs;
}

std::vector<TBloggerItem> TBloggerAPI::ReadEntries(const QByteArray &answer)
{
    const plat::XmlDocument doc = parse(answer);
    std::vector<TBloggerItem> items;
    for (const plat::XmlNode &entry : elementsNamed(doc.node(), QStringLiteral("entry"))) {
        TBloggerItem item;
        // Only direct children are read, so a title nested deeper, for instance inside the
        // content, does not replace the entry's own. A missing element leaves its field empty.
        for (const plat::XmlNode &child : entry.childNodes()) {
            if (child.nodeType() != plat::XmlNodeType::Element)
                continue;
            const QString name = child.baseName();
            if (sameText(name, QStringLiteral("content")))
                item.Content = child.text();
            else if (sameText(name, QStringLiteral("issued")))
                item.Issued = child.text();
            else if (sameText(name, QStringLiteral("created")))
                item.Created = child.text();
            else if (sameText(name, QStringLiteral("modified")))
                item.Modified = child.text();
            else if (sameText(name, QStringLiteral("title")))
                item.Title = child.text();
            else if (sameText(name, QStringLiteral("link"))) {
                // An entry can carry several links; those with another rel are passed over so that
                // they do not replace the edit address.
                if (sameText(child.getAttribute(QStringLiteral("rel")), QStringLiteral("service.edit")))
                    item.EditUrl = child.getAttribute(QStringLiteral("href"));
            } else if (sameText(name, QStringLiteral("author"))) {
                for (const plat::XmlNode &part : child.childNodes())
                    if (part.nodeType() == plat::XmlNodeType::Element && sameText(part.baseName(), QStringLiteral("name")))
                        item.Author = part.text();
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::unique_ptr<TPublishBloggerItem> MakeBloggerPost(const TBloggerItem &item, TCustomBlog *blog, TDateTime now)
{
    auto post = std::make_unique<TPublishBloggerItem>();
    // Control characters and the Unicode line and paragraph separators become spaces instead of
    // vanishing, so that words from two lines stay apart. simplified() then trims the ends and
    // joins runs of spaces: a title "News", line break, "today" becomes "News today".
    QString title;
    for (const QChar c : item.Title)
        title += c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
                     ? QChar(u' ')
                     : c;
    post->Title = title.simplified();
    post->Content = item.Content;
    post->Blog = blog;
    post->DateCreated = now;
    post->Published = true;
    // StrictMode makes QUrl reject malformed text instead of repairing it. Validity alone is not
    // enough, since a relative path is valid too; hence the tests for a host and for the two
    // schemes.
    const QUrl edit(item.EditUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = edit.scheme().toLower();
    if (edit.isValid() && !edit.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
        // The trimmed text is kept as the server sent it, not in QUrl's own form. Guid gets the
        // same text, so an entry read again with an unchanged edit address yields the same key.
        post->Url = item.EditUrl.trimmed();
        post->Guid = post->Url;
    }
    // TPublishItem made a key of its own; it stays for an entry without an address.
    return post;
}
