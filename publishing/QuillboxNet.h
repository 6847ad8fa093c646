#pragma once
// The account-level endpoints of the maker's web service (comment users, occupations, user names,
// messages, profiles, the reading-log upload) and the endpoints that create a hosted blog.
//
// Calls are synchronous and run on the caller's thread; they return the HTTP status and never
// raise. Form values go out form-encoded (svc::FormEncode); values the protocol marks are
// URL-encoded before (svc::U), which the service decodes again. Passwords and password digests
// never appear in status texts.
#include "publishing/ServiceClient.h"
#include "publishing/UserProfile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TQuillboxNet {
public:
    explicit TQuillboxNet(const TServiceSettings &settings);
    ~TQuillboxNet();

    struct TOccupation {
        QString Name;
        int Id = 0;
    };

    QString QuillboxId; // the installation id, sent when a comment user is registered
    // Each step of a request: "Connecting to <host>...", "Connected", "Disconnected", or why it failed.
    std::function<void(TQuillboxNet *sender, const QString &status)> OnStatus;

    // POST /comments/newuser/newuser.php with the comment-registration account (Basic).
    // 400 when no status can be read.
    int RegisterCommentUser(const QString &userName, const QString &password, const QString &email);
    // Sorted by name (case ignored), one entry per name; none when the answer is empty, an id is
    // no number or the request failed; an empty list when the answer is no XML.
    std::optional<QList<TOccupation>> GetOccupations();
    QStringList GetUserNames(const QString &email);
    // 0 when no status can be read.
    int SendMessage(const QString &userName, const QString &sender, const QString &recipient, const QString &htmlBody,
                    const QString &plainBody, const QString &subject);
    // The profile on 200 with a readable answer; status gets the request's status (0 without one).
    std::unique_ptr<TUserProfile> GetProfile(const QString &userName, const QString &passwordDigest, int &status);
    int SaveProfile(const TUserProfile &profile);
    // POST /sdk/upload.php on the web host; returns the status (0 without one), which the reading-log
    // upload needs to know before it marks messages as sent.
    int UploadFile(const QString &userName, const QString &document);

    // The pieces of the protocol, for the tests that hold the wire to them.
    static std::vector<std::pair<QString, QString>> ProfileFields(const TUserProfile &profile);
    static QByteArray UploadBody(const QString &userName, const QString &document);
    static const QByteArray UploadBoundary;

    const TServiceSettings &Settings() const { return m_settings; }

private:
    svc::TAnswer request(const QString &method, const QString &url, const QByteArray &body, const QString &contentType,
                         bool basic);
    void status(const QString &text);
    TServiceSettings m_settings;
};

class TCreateQuillboxBlog {
public:
    explicit TCreateQuillboxBlog(const TServiceSettings &settings);

    // The details of an existing blog, read by CreateBlog on 200.
    QString Title;
    QString Domain;
    QString Email;

    // The service's blog domains, the default one first; none unless the final answer is 200.
    std::optional<QStringList> GetDomains();
    // 201: created, blogAddress = the answer's Location. 200: the user has a blog already; its
    // details are read (Title, blogAddress, Domain, Email). Other statuses as they came (409: the
    // name is taken); 0 when nothing was sent or no answer came.
    int CreateBlog(const QString &userName, const QString &password, const QString &title, const QString &domain,
                   const QString &email, const QString &r, QString &blogAddress);

    // "title&address&domain&email", each piece percent-decoded.
    static QStringList SplitDetails(const QString &answer);

private:
    // GET with one Digest retry when it fails for any reason.
    svc::TAnswer getWithDigest(const QString &url);
    TServiceSettings m_settings;
};
