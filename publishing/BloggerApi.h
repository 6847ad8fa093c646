#pragma once
// TBloggerAPI: the client of Blogger's Atom API 0.3. It lists the blogs of an account from the
// API's root address ("https://<host>/atom/") and reads the entries of one blog's feed, both with
// HTTP Basic authentication.
//
// A blocking class for a worker thread; Abort() may be called from any thread.
//
// The account's name and password go only to https addresses on the API's own host: a feed
// address on another host, or over plain http, is read without them, and redirects are not
// followed (a redirect could carry them elsewhere). Failures raise EBloggerError, whose text never
// holds the password; an answer that is no XML document is a failure too, not an empty list.
#include "platform/net/HttpClient.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>

#include <memory>
#include <vector>

class TCustomBlog;
class TPublishBloggerItem;

class EBloggerError : public Exception {
public:
    EBloggerError(const QString &message, int status) : Exception(message), Status(status) {}
    int Status; // the HTTP status of the refusal; 0 without an answer
};

// One blog of the account.
struct TBloggerBlogInfo {
    QString Title;
    QString PostUrl; // href of the link whose rel is "service.post"
    QString FeedUrl; // href of the link whose rel is "service.feed"
};

// One entry of a blog's feed; texts as sent.
struct TBloggerItem {
    QString Title;
    QString Content;
    QString Author;
    QString EditUrl; // href of the link whose rel is "service.edit"; "" without one
    QString Issued;
    QString Created;
    QString Modified;
};

class TBloggerAPI {
public:
    TBloggerAPI();
    TBloggerAPI(const TBloggerAPI &) = delete;
    TBloggerAPI &operator=(const TBloggerAPI &) = delete;

    // "https://" + host + "/atom/" (the host as the setting holds it, "www.blogger.com" or
    // "127.0.0.1:8443"; a closing "/" is dropped).
    static QString RootAddress(const QString &host);

    void SetUserName(const QString &name);
    void SetPassword(const QString &password);
    QString UserName() const { return m_user; }
    // Certificates trusted for https in place of the system's ("" = the system's); before the first call.
    void SetCaFile(const QString &path) { m_http.setCaFile(path); }
    // The longest wait for a connection and for data, in milliseconds.
    void SetTimeout(int ms);

    // The account's blogs, sorted by title without regard to case, one per title.
    std::vector<TBloggerBlogInfo> GetBlogs();
    // The entries of the feed in document order.
    std::vector<TBloggerItem> GetEntries(const QString &feedAddress);

    // The blogs and the entries read from an answer; raise EBloggerError for one that is no XML.
    static std::vector<TBloggerBlogInfo> ReadBlogs(const QByteArray &answer);
    static std::vector<TBloggerItem> ReadEntries(const QByteArray &answer);

    // Whether a request to the address goes over TLS (it begins with "https://", case ignored);
    // also records it for TlsAttached().
    bool SelectTransport(const QString &address);
    bool TlsAttached() const { return m_tls; }

    void Abort() { m_http.abort(); }

    QString BaseAddress; // the API's root; RootAddress of the setting's host

private:
    QByteArray get(const QString &address);
    // True when the account's credentials may go to the address.
    bool mayAuthenticate(const QString &address) const;
    QString withoutSecret(QString text) const;

    plat::HttpClient m_http;
    QString m_user, m_password;
    bool m_tls = false;
};

// The post an entry becomes in the post store: a published post of the blog, made at `now`, with
// the entry's title (on one line, without control characters) and content, and the entry's edit
// address as its address and key. An edit address that is no http or https address counts as
// none: such a post gets a key of its own.
std::unique_ptr<TPublishBloggerItem> MakeBloggerPost(const TBloggerItem &item, TCustomBlog *blog, TDateTime now);
