#include "publishing/PublishRun.h"

#include "platform/net/HttpClient.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/FTPPublish.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/XMLRPCPing.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <typeinfo>

namespace {

bool sameBlog(const TCustomBlog *a, const TCustomBlog *b)
{
    return a && b && a->Name.compare(b->Name, Qt::CaseInsensitive) == 0;
}

bool anyTicked(const TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts)
{
    return std::any_of(posts.begin(), posts.end(),
                       [&](const TStaticSite::TPost &p) { return p.Ticked && sameBlog(p.Item->Blog, &blog); });
}

} // namespace

TPublishRun::TPublishRun() = default;
TPublishRun::~TPublishRun() = default;

std::vector<TCustomBlog *> TPublishRun::BlogsOf(const std::vector<TStaticSite::TPost> &posts)
{
    QMap<QString, TCustomBlog *> byName;
    for (const auto &post : posts)
        if (post.Item->Blog && !byName.contains(post.Item->Blog->Name.toLower()))
            byName.insert(post.Item->Blog->Name.toLower(), post.Item->Blog);
    std::vector<TCustomBlog *> blogs(byName.begin(), byName.end());
    std::stable_sort(blogs.begin(), blogs.end(), [](TCustomBlog *a, TCustomBlog *b) {
        return QString::localeAwareCompare(a->Name.toLower(), b->Name.toLower()) < 0;
    });
    return blogs;
}

void TPublishRun::Abort()
{
    m_abort.store(true);
    if (m_ftp)
        m_ftp->Abort();
}

std::vector<TPublishBlogResult> TPublishRun::Run(const std::vector<TStaticSite::TPost> &posts)
{
    std::vector<TPublishBlogResult> results;
    m_abort.store(false);
    for (TCustomBlog *blog : BlogsOf(posts)) {
        if (m_abort.load())
            break;
        TPublishBlogResult result;
        bool fatal = false;
        if (blog->Kind() == TBlogKind::Ftp) {
            if (anyTicked(*blog, posts)) {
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
        result.Blog = blog;
        if (!fatal && blog->PingEnabled && !PingHost.trimmed().isEmpty()) {
            if (OnOverall)
                OnOverall(QStringLiteral("Pinging for ") + blog->Name, 0, 1);
            result.Pinged = true;
            try {
                TXMLRPCPing ping(PingHost, PingPort, PingEndPoint);
                result.PingAccepted = ping.Ping(blog->Name, blog->Link);
            } catch (const std::exception &) {
                result.PingAccepted = false; // a ping that fails changes nothing of the publishing
            }
        }
        results.push_back(result);
        if (fatal)
            break;
    }
    if (OnOverall)
        OnOverall(QString(), 0, 1);
    return results;
}

TPublishBlogResult TPublishRun::PublishStaticSite(TCustomBlog &blog, const std::vector<TStaticSite::TPost> &posts)
{
    auto &site = static_cast<TFtpBlog &>(blog);
    TPublishBlogResult result;
    if (OnOverall)
        OnOverall(QStringLiteral("Building the pages of ") + blog.Name, 0, 1);
    TStaticSite builder(DataFolder, site);
    builder.MostVisited = MostVisited;
    builder.Build(builder.LoadTemplate(site.Template), posts);

    // The moment the mirror starts: a file written while it runs goes next time.
    const TDateTime started = plat::Now();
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
        if (m_abort.load())
            throw plat::EFtpConnectionError(QStringLiteral("Publishing was stopped"), 0);
        ftp.Connect();
        result.Published = ftp.Publish(!RepublishAll, site.LastPublished);
        ftp.Disconnect();
    } catch (const plat::EFtpError &e) {
        const char *kind = dynamic_cast<const plat::EFtpConnectionError *>(&e) ? "EFtpConnectionError" : "EFtpError";
        result.Error = QStringLiteral("The following error happenend when you tried to connect:\r\r") + e.Message
                       + u'\r' + QString::fromLatin1(kind);
        return result;
    }
    for (auto it = builder.PostPages.begin(); it != builder.PostPages.end(); ++it)
        if (!ftp.FailedFiles.contains(it.key()))
            result.PublishedGuids << it.value();
    if (result.Published) {
        result.PublishedAt = started;
    } else {
        result.FailedFiles = ftp.FailedFiles;
        result.Error = QStringLiteral("These files of %1 could not be sent; they are sent the next time you publish:\r")
                           .arg(blog.Name)
                       + ftp.FailedFiles.join(u'\r') + (ftp.LastError.isEmpty() ? QString() : u'\r' + ftp.LastError);
    }
    return result;
}

TPublishBlogResult TPublishRun::PublishHostedBlog(TCustomBlog &blog, const std::vector<TStaticSite::TPost> &)
{
    TPublishBlogResult result;
    result.Error = QStringLiteral("Publishing to a blog hosted by the Quillbox service is not available in this "
                                  "version yet: nothing of \"%1\" was sent.")
                       .arg(blog.Name);
    return result;
}

void TPublishRun::Finish(const std::vector<TPublishBlogResult> &results, TLocalXML &store, TBlogSettings &settings)
{
    bool accountsChanged = false;
    for (const TPublishBlogResult &r : results) {
        if (!r.Blog)
            continue;
        for (const QString &guid : r.PublishedGuids) {
            const TPublishItem *item = store.FindItemByGuid(guid);
            store.MarkPublished(item ? item->Title : QString(), r.Blog->Name, QString(), guid);
        }
        if (r.Published && r.PublishedAt > 0) {
            r.Blog->LastPublished = r.PublishedAt;
            settings.DeleteBlog(r.Blog->Name);
            settings.AddBlog(*r.Blog);
            accountsChanged = true;
        }
    }
    if (accountsChanged)
        settings.SaveToFile(settings.SettingsFileName());
}
