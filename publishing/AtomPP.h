#pragma once
// The Atom Publishing Protocol client of a blog hosted by the maker's service (TqxAtomPP), and the
// upload of a hosted blog's settings, header image and templates (TqxQuillbox).
//
// The service answers each request with a Digest challenge first: every operation sends a probe
// (a GET of the address without credentials) and, when it is refused with 401, the real request
// once with a Digest answer built from the probe's challenge. When the probe is not refused, the
// real request is still sent, and a Digest challenge in its answer is answered once: only the
// answer to the real request counts.
//
// Entries go out as Atom 1.0 entry documents (namespace http://www.w3.org/2005/Atom, content type
// application/atom+xml;type=entry, RFC 5023). Answers are read with or without the namespace.
#include "feeds/qxRSS.h"
#include "platform/rtl/Exception.h"
#include "publishing/ServiceClient.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TQuillboxBlog;

// A read of a feed or an entry that failed; Status is the HTTP status (0 when no answer came).
class EAtomError : public Exception {
public:
    EAtomError(const QString &message, int status) : Exception(message), Status(status) {}
    int Status;
};

class TqxAtomPerson {
public:
    QString Name;
    QString Email;
    QString Uri;
};

class TqxAtomLink {
public:
    QString Rel = QStringLiteral("alternate");
    QString Href;
    QString HrefLang;
};

// Created with the entry; nothing fills or reads it.
class TqxAtomCategory {
public:
    QString Term;
};

class TqxAtomEntry {
public:
    QString Updated;
    QString Id;
    TqxAtomText Title;
    TqxAtomContent Content;
    std::vector<TqxAtomPerson> Authors;
    TqxAtomLink Link;
    TqxAtomText Summary;
    TqxAtomText Rights;
    TqxAtomCategory Category;
    std::vector<TqxAtomPerson> Contributors;
    QString Created;
    QString CommentsHref;
};

using TqxAtomEntries = std::vector<std::unique_ptr<TqxAtomEntry>>;

class TqxAtomPP {
public:
    TqxAtomPP(const QString &userName, const QString &password);

    QString UserName;
    QString Password;
    QString CaFile; // certificates trusted for https; "" = the system's
    // The maker's service (a host name or a base address, as the "servicehost" setting holds it).
    // The account's Digest answer goes only to addresses of the same scheme, host and port; any
    // other address is read without credentials, and nothing is written to it. Empty: the
    // credentials go nowhere.
    QString ServiceHost;
    // Bounds of each request (answer size, deadline, low speed), as the service's settings hold them.
    TServiceSettings Limits;
    const std::atomic<bool> *Stop = nullptr; // set from any thread: the request under way ends

    // Uploads: the label and size (whole KB) shown with the progress.
    QString ProgressLabel;
    int ProgressTotal = 0;
    std::function<void(TqxAtomPP *sender, int kbDone, const QString &label, int kbTotal)> OnProgress;

    // One entry per entry of the feed, each read from its own address (the entry's link whose rel
    // is absent, empty or "alternate"). Raises EAtomError when the feed cannot be read.
    TqxAtomEntries GetEntries(const QString &feedAddress);
    // Raises EAtomError when the entry cannot be read.
    std::unique_ptr<TqxAtomEntry> GetEntry(const QString &entryAddress);
    // The entry document (no XML declaration).
    static QString BuildEntryXml(const TqxAtomEntry &entry);

    // Statuses; 200 and 201 are success. Nothing raises; 0 when no answer came or nothing was sent
    // (an address off the service's host). A Location off the service's host is not taken.
    int PostEntry(const QString &collectionAddress, const TqxAtomEntry &entry, QString &location);
    int PutEntry(const QString &entryAddress, const TqxAtomEntry &entry);
    int PostMedia(const QString &title, const QString &address, const QString &fileName, QString &location);
    int DeleteEntry(const QString &entryAddress); // 400 without an address, nothing sent

    // The MIME type of a file extension with its dot (".png"); "text/plain" when unknown.
    static QString MimeTypeOf(const QString &extension);

private:
    svc::TAnswer exchange(const QString &method, const QString &url, const QByteArray &body, const QString &contentType,
                          const QList<QPair<QString, QString>> &headers, bool withProgress);
    std::unique_ptr<plat::HttpClient> newClient(bool withProgress);
    svc::TAnswer read(const QString &url);
    bool onServiceHost(const QString &url) const;
    QString ownLocation(const svc::TAnswer &answer, const QString &requestAddress) const;
};

// Settings, header image and templates of a hosted blog, sent to the service's "/atom/updateblog/"
// endpoints under the blog-creation account's Digest; the blog's own account is named inside the
// request (form fields, or "user:" and "pwd:" lines of MD5 digests, the password salted).
class TqxQuillbox {
public:
    explicit TqxQuillbox(const TServiceSettings &settings);

    // The requests carry the hosted blog's password: they go to the service host over https unless
    // the user wrote "http://" in front of it, and only after the service asked for authentication.
    const std::atomic<bool> *Stop = nullptr; // set from any thread: the request under way ends
    QString ProgressLabel;
    int ProgressTotal = 0;
    std::function<void(TqxQuillbox *sender, int kbDone, const QString &label, int kbTotal)> OnProgress;

    // Statuses of the last request; 0 when the probe was not refused (nothing sent) or no answer came.
    int UpdateBlog(const TQuillboxBlog &blog);
    // 404 at once for a named file that does not exist; an empty name sends no image.
    int UploadHeaderImage(const QString &fileName, const QString &userName, const QString &password);
    // One template: its display title and its file. The caller lists the hosted-blog templates.
    struct TTemplateFile {
        QString Title;
        QString Path;
    };
    // 0 when the uploads were made (their own statuses are not kept), else the refused probe's status.
    int UploadTemplates(const QList<TTemplateFile> &templates, const QString &userName, const QString &password);

private:
    svc::TAnswer post(const QString &path, const QList<QPair<QString, QString>> &headers, const QByteArray &body,
                      const QString &contentType);
    TServiceSettings m_settings;
};
