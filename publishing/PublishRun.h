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
    // From any thread: the FTP transfer under way stops after its file, no later blog starts.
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
    QString FtpCaFile; // certificates to trust for FTP over TLS in place of the system's
    std::function<QList<QPair<QString, QString>>(int count)> MostVisited;

    // Progress, called on the running thread: the overall step and the bytes of the file.
    std::function<void(const QString &text, int position, int maximum)> OnOverall;
    std::function<void(const QString &text, qint64 done, qint64 total)> OnItem;

protected:
    // The hosted blog's step (its settings, header image, templates and the ticked posts sent as
    // Atom entries). Not available in this version: the result says so plainly and nothing is sent.
    virtual TPublishBlogResult PublishHostedBlog(TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts);
    TPublishBlogResult PublishStaticSite(TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts);

private:
    std::unique_ptr<TFTPPublish> m_ftp;
    std::atomic<bool> m_abort{false};
};
