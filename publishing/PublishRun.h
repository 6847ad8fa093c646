#pragma once
// TPublishRun: what the publish dialog does for the ticked posts, blog by blog, without widgets,
// on the dialog's worker thread:
//   - an FTP blog with a ticked post: its static site is built from its template (StaticSite.h)
//     and its publish folder mirrored by FTP (FTPPublish.h): every file, or only what changed since
//     the blog's LastPublished;
//   - a hosted blog with a ticked post: PublishHostedBlog, the step of the Atom client;
//   - every blog with pings switched on is then announced (XMLRPCPing.h), ticked posts or not.
// Nothing is written to the post store or the accounts file here: each blog's result says what
// the main thread is to record (Finish does it), so that the store is only touched on its thread.
#include "platform/rtl/DateTime.h"
#include "publishing/StaticSite.h"

#include "publishing/AtomPP.h"
#include "publishing/ServiceClient.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TCustomBlog;
class TFTPPublish;
class TLocalXML;
class TBlogSettings;

struct TPublishBlogResult {
    TCustomBlog *Blog = nullptr;
    bool Published = false;        // the site or the posts went up completely
    QString Error;                 // the message for the user when something failed
    QStringList FailedFiles;       // files of the site that were not sent
    QStringList PublishedGuids;    // posts whose page (or entry) went up
    QMap<QString, QString> EntryAddresses; // hosted blog: post key -> its entry's address
    QMap<QString, QString> Statuses;       // hosted blog: post key -> the HTTP status of a refused entry
    TDateTime PublishedAt = 0;     // the moment to store as LastPublished (when Published)
    bool Pinged = false;
    bool PingAccepted = false;
};

class TPublishRun {
public:
    TPublishRun();
    virtual ~TPublishRun();

    // The blogs of the posts, one per name (letter case ignored), in name order.
    static std::vector<TCustomBlog *> BlogsOf(const std::vector<TStaticSite::TPost> &posts);

    // Publishes every blog of the posts in turn. A template that cannot be read or a page that
    // cannot be written ends the run after that blog's result (no ping for it).
    std::vector<TPublishBlogResult> Run(const std::vector<TStaticSite::TPost> &posts);
    // From any thread: the FTP transfer under way stops after its file, a ping or Atom request
    // under way ends, no later blog starts.
    void Abort();

    // On the main thread after Run: marks the published posts of each blog by key and blog,
    // stores LastPublished of each completely published blog and writes its account. Failures of
    // the accounts file raise.
    static void Finish(const std::vector<TPublishBlogResult> &results, TLocalXML &store, TBlogSettings &settings);

    QString DataFolder; // ends in "/"
    bool RepublishAll = false;
    QString PingHost;
    int PingPort = 80;
    QString PingEndPoint = QStringLiteral("/rpc2");
    int PingTimeoutMs = 0;  // 0: the ping's own defaults
    int PingDeadlineMs = 0;
    QString FtpCaFile; // certificates to trust for FTP over TLS in place of the system's
    TServiceSettings Service; // the maker's service, for a hosted blog's settings and templates
    std::function<QList<QPair<QString, QString>>(int count)> MostVisited;

    // Progress, called on the running thread: the overall step and the bytes of the file.
    std::function<void(const QString &text, int position, int maximum)> OnOverall;
    std::function<void(const QString &text, qint64 done, qint64 total)> OnItem;

protected:
    // The hosted blog's step: its settings, header image and templates refreshed on the service
    // (their answers are not looked at), then each ticked post sent as an Atom entry, its local
    // media uploaded first; a post with an entry address is replaced, one without is created. Only a
    // post answered 200 or 201 counts as published.
    virtual TPublishBlogResult PublishHostedBlog(TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts);
    // The post's HTML as a hosted entry carries it: one line, character data kept out of the
    // service's page scripts.
    static QString HostedEntryContent(const QString &content);
    // The media collection of a hosted blog (its feed address + "media/").
    static QString HostedMediaAddress(const QString &blogLink);
    // Uploads each local file the content refers to and puts the address it got in its place.
    static QString UploadLocalMedia(TqxAtomPP &atom, const TCustomBlog &blog, const QString &content);
    // The hosted-blog (XSLT) templates under dataFolder + "publish/templates/", by file name.
    static QList<TqxQuillbox::TTemplateFile> HostedTemplates(const QString &dataFolder);
    TPublishBlogResult PublishStaticSite(TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts);

private:
    std::unique_ptr<TFTPPublish> m_ftp;
    std::atomic<bool> m_abort{false};
};
