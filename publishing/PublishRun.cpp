/*
 * Publishes a set of posts blog by blog and gathers one result per blog, leaving the recording to
 * a separate last step. Run picks the distinct blogs, sends each one with a ticked post down the
 * FTP path or the hosted path according to its kind, then announces it by ping. The steps share
 * m_abort, which is polled between blogs and posts and handed by pointer to the ping and Atom
 * clients. Finish must come after Run and takes its results, as only there do the post store and
 * the accounts learn what went up.
 */
#include "publishing/PublishRun.h"

#include "core/Stringutils.h"
#include "platform/net/HttpClient.h"
#include "publishing/AtomPP.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/FTPPublish.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/XMLRPCPing.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QMap>

#include <algorithm>
#include <typeinfo>

namespace {

// Blogs are matched by name rather than by pointer, so two objects whose names differ only in
// letter case count as one blog. A null on either side never matches, which keeps posts without a
// blog out.
bool sameBlog(const TCustomBlog *a, const TCustomBlog *b)
{
    return a && b && a->Name.compare(b->Name, Qt::CaseInsensitive) == 0;
}

// Run asks this before either upload path; a blog whose posts are all unticked skips the upload
// but can still be pinged.
bool anyTicked(const TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts)
{
    return std::any_of(posts.begin(), posts.end(),
                       [&](const TStaticSite::TPost &p) { return p.Ticked && sameBlog(p.Item->Blog, &blog); });
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// TFTPPublish, and the unique_ptr member needs the complete type to destroy it.
TPublishRun::TPublishRun() = default;
TPublishRun::~TPublishRun() = default;

// Posts without a blog add nothing. When several posts carry different objects of the same blog
// name, the object of the first such post stands for them all and ends up in the result.
std::vector<TCustomBlog *> TPublishRun::BlogsOf(const std::vector<TStaticSite::TPost> &posts)
{
    QMap<QString, TCustomBlog *> byName;
    for (const auto &post : posts)
        if (post.Item->Blog && !byName.contains(post.Item->Blog->Name.toLower()))
            byName.insert(post.Item->Blog->Name.toLower(), post.Item->Blog);
    std::vector<TCustomBlog *> blogs(byName.begin(), byName.end());
    // The map orders names by character code, which puts "école" after "zoo"; this sort gives the
    // order of the user's locale instead.
    std::stable_sort(blogs.begin(), blogs.end(), [](TCustomBlog *a, TCustomBlog *b) {
        return QString::localeAwareCompare(a->Name.toLower(), b->Name.toLower()) < 0;
    });
    return blogs;
}

void TPublishRun::Abort()
{
    // The flag alone ends the loops and the requests that watch it; the FTP client has its own
    // Abort and exists only once a first FTP blog has been reached.
    m_abort.store(true);
    if (m_ftp)
        m_ftp->Abort();
}

std::vector<TPublishBlogResult> TPublishRun::Run(const std::vector<TStaticSite::TPost> &posts)
{
    std::vector<TPublishBlogResult> results;
    // Clears the stop left by an earlier run; without this, a TPublishRun that was once aborted
    // would publish nothing again.
    m_abort.store(false);
    for (TCustomBlog *blog : BlogsOf(posts)) {
        // Blogs not reached get no result at all, so the returned list can be shorter than
        // BlogsOf.
        if (m_abort.load())
            break;
        TPublishBlogResult result;
        bool fatal = false;
        if (blog->Kind() == TBlogKind::Ftp) {
            if (anyTicked(*blog, posts)) {
                // FTP errors are turned into a result inside PublishStaticSite, so what arrives
                // here comes from outside the transfer. The assignment has not happened then, and
                // the result holds nothing but the error.
                try {
                    result = PublishStaticSite(*blog, posts);
                } catch (const std::exception &e) {
                    // The template or a page: the run ends here, as it cannot go on sensibly.
                    result.Error = QString::fromUtf8(e.what());
                    fatal = true;
                }
            }
        } else if (blog->Kind() == TBlogKind::AtomQuillbox) {
            if (anyTicked(*blog, posts))
                result = PublishHostedBlog(*blog, posts);
        }
        // Set after the upload step because that step's returned result replaces the whole struct.
        // Finish skips a result without a blog.
        result.Blog = blog;
        // Neither an upload error that is not fatal nor the lack of a ticked post prevents the
        // ping.
        if (!fatal && blog->PingEnabled && !PingHost.trimmed().isEmpty() && !m_abort.load()) {
            if (OnOverall)
                OnOverall(QStringLiteral("Pinging for ") + blog->Name, 0, 1);
            // Set before the attempt, so a ping that throws reads as tried but not accepted.
            result.Pinged = true;
            try {
                TXMLRPCPing ping(PingHost, PingPort, PingEndPoint);
                ping.Stop = &m_abort;
                if (PingTimeoutMs > 0)
                    ping.TimeoutMs = PingTimeoutMs;
                if (PingDeadlineMs > 0)
                    ping.DeadlineMs = PingDeadlineMs;
                result.PingAccepted = ping.Ping(blog->Name, blog->Link);
            } catch (const std::exception &) {
                result.PingAccepted = false; // a ping that fails changes nothing of the publishing
            }
        }
        results.push_back(result);
        if (fatal)
            break;
    }
    return results;
}

TPublishBlogResult TPublishRun::PublishStaticSite(TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts)
{
    // The cast is unchecked and relies on Run calling this only for blogs of kind Ftp.
    auto &site = static_cast<TFtpBlog &>(blog);
    TPublishBlogResult result;
    if (OnOverall)
        OnOverall(QStringLiteral("Building the pages of ") + blog.Name, 0, 1);
    TStaticSite builder(DataFolder, site);
    builder.MostVisited = MostVisited;
    // Building comes before connecting, so a bad template ends the run before anything is sent for
    // this blog. It gets all the posts, not just the ticked ones.
    builder.Build(builder.LoadTemplate(site.Template), posts);

    // The moment the mirror starts: a file written while it runs goes next time.
    const TDateTime started = plat::Now();
    // One client serves every FTP blog of this object and stays a member so that Abort can reach
    // it. As it is reused, each setting below must be assigned anew for each blog, or the previous
    // blog's value would remain.
    if (!m_ftp)
        m_ftp = std::make_unique<TFTPPublish>();
    TFTPPublish &ftp = *m_ftp;
    ftp.UserName = site.UserName;
    ftp.Password = site.Password;
    ftp.Host = site.HostName;
    ftp.Port = site.Port > 0 ? site.Port : 21;
    ftp.Passive = site.Passive;
    ftp.UseTls = site.UseTls;
    ftp.CaFile = FtpCaFile;
    ftp.RemoteFolder = site.InitialDir;
    ftp.LocalFolder = builder.SiteFolder();
    // The size is cut to whole kilobytes: 1500 bytes show as 1 KB, 900 bytes as 0 KB.
    ftp.OnProgress = [this](TFTPPublish *, const QString &file, qint64 size, int index, int count) {
        if (OnOverall)
            OnOverall(QStringLiteral("Uploading ... ") + QFileInfo(file).fileName() + QStringLiteral(" - ")
                          + QString::number(size / 1024) + QStringLiteral(" KB"),
                      index, count);
    };
    ftp.OnWork = [this](qint64 done, qint64 total) {
        if (OnItem)
            OnItem(QString(), done, total);
    };
    try {
        // A stop pressed while the pages were being built is caught here, before connecting, and
        // takes the same error path as a failed connection.
        if (m_abort.load())
            throw plat::EFtpConnectionError(QStringLiteral("Publishing was stopped"), 0);
        ftp.Connect();
        result.Published = ftp.Publish(!RepublishAll, site.LastPublished);
        ftp.Disconnect();
    } catch (const plat::EFtpError &e) {
        // The reason in words; the kind of failure is no business of the user's.
        result.Error = QStringLiteral("The following error happened when you tried to connect:\r\r") + e.Message;
        // Leaves PublishedGuids empty and PublishedAt at 0, so Finish records nothing for this
        // blog.
        return result;
    }
    // PostPages maps a page's file to its post's key. Even when other files failed, a post counts
    // as published as long as its own page is not among them.
    for (auto it = builder.PostPages.begin(); it != builder.PostPages.end(); ++it)
        if (!ftp.FailedFiles.contains(it.key()))
            result.PublishedGuids << it.value();
    if (result.Published) {
        result.PublishedAt = started;
    } else {
        // PublishedAt stays 0 here, so LastPublished is not moved forward and the next run still
        // compares files with the older moment.
        result.FailedFiles = ftp.FailedFiles;
        result.Error = QStringLiteral("These files of %1 could not be sent; they are sent the next time you publish:\r")
                           .arg(blog.Name)
                       + ftp.FailedFiles.join(u'\r') + (ftp.LastError.isEmpty() ? QString() : u'\r' + ftp.LastError);
    }
    return result;
}

TPublishBlogResult TPublishRun::PublishHostedBlog(TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts)
{
    auto &hosted = static_cast<TAtomQuillboxBlog &>(blog);
    TPublishBlogResult result;
    std::vector<TPublishItem *> ticked;
    for (const auto &p : posts)
        if (p.Ticked && sameBlog(p.Item->Blog, &blog))
            ticked.push_back(p.Item);
    // Two steps for the blog information plus one per post: with 3 ticked posts the maximum is 5
    // and the posts report positions 3, 4 and 5.
    const int steps = int(ticked.size()) + 2;
    const TDateTime started = plat::Now();

    TqxAtomPP atom(hosted.UserName, hosted.Password);
    atom.CaFile = Service.CaFile;
    atom.ServiceHost = Service.ServiceHost;
    atom.Limits = Service;
    atom.Stop = &m_abort;
    // The client counts in kilobytes while OnItem expects bytes, hence the factor: 3 becomes 3072.
    atom.OnProgress = [this](TqxAtomPP *, int kbDone, const QString &label, int kbTotal) {
        if (OnItem)
            OnItem(QStringLiteral("Uploading ") + label, qint64(kbDone) * 1024, qint64(kbTotal) * 1024);
    };

    if (OnOverall)
        OnOverall(QStringLiteral("Updating blog information"), 1, steps);
    // Without a configured service the settings are skipped, and the posts are still sent.
    if (Service.Configured()) {
        TqxQuillbox settings(Service);
        settings.Stop = &m_abort;
        settings.OnProgress = [this](TqxQuillbox *, int kbDone, const QString &label, int kbTotal) {
            if (OnItem)
                OnItem(QStringLiteral("Uploading ") + label, qint64(kbDone) * 1024, qint64(kbTotal) * 1024);
        };
        // A failed settings upload does not keep the posts back.
        settings.UpdateBlog(hosted);
        settings.UploadHeaderImage(hosted.HeaderImage, hosted.UserName, hosted.Password);
        settings.UploadTemplates(HostedTemplates(DataFolder), hosted.UserName, hosted.Password);
    }
    if (OnOverall)
        OnOverall(QStringLiteral("Updated blog information"), 2, steps);

    bool allSent = true;
    for (int k = 0; k < int(ticked.size()); ++k) {
        // Posts not reached appear in neither PublishedGuids nor Statuses, but they do keep the
        // blog from counting as completely published.
        if (m_abort.load()) {
            allSent = false;
            break;
        }
        TPublishItem &post = *ticked[k];
        if (OnOverall)
            OnOverall(QStringLiteral("Processing ") + post.Title, k + 3, steps);
        TqxAtomEntry entry;
        entry.Title.Text = post.Title;
        entry.Content.Type = QStringLiteral("html");
        // The text is flattened first, so the local references are found and replaced in the same
        // text that is sent.
        entry.Content.Text = UploadLocalMedia(atom, hosted, HostedEntryContent(post.Content));
        TqxAtomPerson author;
        author.Name = hosted.AuthorName;
        author.Email = hosted.AuthorEmail;
        entry.Authors.push_back(author);
        QString address = post.Url.trimmed();
        // "entries/7/" becomes "entries/7", and a lone "/" becomes empty, which makes the post a
        // new entry below.
        if (address.endsWith(u'/'))
            address.chop(1);
        address = address.trimmed();
        int status;
        if (address.isEmpty()) {
            QString location;
            status = atom.PostEntry(hosted.Link, entry, location);
            address = location;
        } else {
            status = atom.PutEntry(address, entry);
        }
        if (status == 200 || status == 201) {
            result.PublishedGuids << post.Guid;
            // Kept for replaced entries too, so Finish passes on the address actually used,
            // without its trailing slash.
            result.EntryAddresses.insert(post.Guid, address);
        } else {
            result.Statuses.insert(post.Guid, QString::number(status));
            allSent = false;
        }
    }
    if (OnOverall)
        OnOverall(QStringLiteral("All selected items have been uploaded."), 1, 1);
    result.Published = allSent;
    // With 5 ticked posts and 3 accepted the message says 2, which includes posts left untried
    // after a stop.
    if (allSent)
        result.PublishedAt = started;
    else
        result.Error = QStringLiteral("%1 of the posts of %2 could not be sent; they stay unpublished.")
                           .arg(ticked.size() - result.PublishedGuids.size())
                           .arg(blog.Name);
    return result;
}

QString TPublishRun::HostedEntryContent(const QString &content)
{
    QString text = content;
    // Removing "\r" first turns "a\r\nb" into "a b" with a single space.
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    // The service's templates would otherwise end the page's script at the first "]]>".
    text.replace(QStringLiteral("<![CDATA["), QStringLiteral("/*<![CDATA[*/"), Qt::CaseInsensitive);
    // The wrapped marker still contains "]]>", so a second pass over the result would wrap it
    // again; apply this once, to the post's own content.
    text.replace(QStringLiteral("]]>"), QStringLiteral("/*]]>*/"), Qt::CaseInsensitive);
    return text;
}

QString TPublishRun::HostedMediaAddress(const QString &blogLink)
{
    QString link = blogLink.trimmed();
    if (!link.endsWith(u'/'))
        link += u'/';
    return link + QStringLiteral("media/");
}

QString TPublishRun::UploadLocalMedia(TqxAtomPP &atom, const TCustomBlog &blog, const QString &content)
{
    QString text = content;
    const TStringList refs = TStringutils::ExtractLocalFilePaths(content);
    for (int i = 0; i < refs.Count(); ++i) {
        const QString ref = refs[i].trimmed();
        QString path = ref;
        if (path.startsWith(QStringLiteral("file:///"), Qt::CaseInsensitive))
            path = path.mid(7); // keeps the leading "/" of the local path
        path = QUrl::fromPercentEncoding(path.toUtf8());
        // Only pictures and media the post refers to as regular files go up; anything else stays.
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        QString location;
        const int status = atom.PostMedia(info.fileName(), HostedMediaAddress(blog.Link), path, location);
        // A refused upload, or one without an address, leaves the local reference in the text, and
        // the post is sent all the same.
        if ((status == 200 || status == 201) && !location.isEmpty())
            text.replace(ref, location);
    }
    return text;
}

QList<TqxQuillbox::TTemplateFile> TPublishRun::HostedTemplates(const QString &dataFolder)
{
    QList<TqxQuillbox::TTemplateFile> list;
    const QDir folder(dataFolder + QStringLiteral("publish/templates"));
    for (const QFileInfo &info : folder.entryInfoList({QStringLiteral("*.templ")}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The describing header at the top names the kind: "<type>xslt</type>" marks a hosted-blog one.
        const QString head = QString::fromUtf8(file.read(4096));
        // The header must close within the 4096 bytes read; otherwise it counts as empty and the
        // file is passed over. Searching only the header keeps tags in the template's body from
        // deciding its kind.
        const int close = int(head.indexOf(QStringLiteral("-->")));
        const QString header = close < 0 ? QString() : head.left(close);
        if (!header.trimmed().startsWith(QStringLiteral("<!--QUILLBOX"), Qt::CaseInsensitive))
            continue;
        static const QRegularExpression type(QStringLiteral("<type>\\s*xslt\\s*</type>"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (!type.match(header).hasMatch())
            continue;
        static const QRegularExpression name(QStringLiteral("<name>([^<]*)</name>"), QRegularExpression::CaseInsensitiveOption);
        const auto m = name.match(header);
        // Without a name in the header the file name serves, less its last extension.
        list.append({m.hasMatch() ? m.captured(1).trimmed() : info.completeBaseName(), info.filePath()});
    }
    return list;
}

void TPublishRun::Finish(const std::vector<TPublishBlogResult> &results, TLocalXML &store, TBlogSettings &settings)
{
    bool accountsChanged = false;
    for (const TPublishBlogResult &r : results) {
        if (!r.Blog)
            continue;
        for (const QString &guid : r.PublishedGuids) {
            // The key decides which post is marked; one no longer found in the store is passed on
            // with an empty title. For FTP blogs the entry address is empty.
            const TPublishItem *item = store.FindItemByGuid(guid);
            store.MarkPublished(item ? item->Title : QString(), r.Blog->Name, r.EntryAddresses.value(guid), guid);
        }
        // Both conditions matter: an FTP error while disconnecting can leave Published true with
        // no moment to store.
        if (r.Published && r.PublishedAt > 0) {
            r.Blog->LastPublished = r.PublishedAt;
            // The account is replaced by removing it under its name and adding it again, after
            // LastPublished is set so that the new value is the one added.
            settings.DeleteBlog(r.Blog->Name);
            settings.AddBlog(*r.Blog);
            accountsChanged = true;
        }
    }
    // Written once after all blogs, and not at all when no blog was completely published.
    if (accountsChanged)
        settings.SaveToFile(settings.SettingsFileName());
}
