// The main window's "Download blogger items": the posts of every Blogger account of the blog
// settings come into the post store as published posts of that account, keyed by their edit
// address so that a second download replaces them. The network part runs on a thread of its own;
// the posts are stored on the window's thread (where the post editor saves too) and the list reloads.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/rtl/DateTime.h"
#include "publishing/BlogSettings.h"
#include "publishing/BloggerApi.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"

#include <QAction>
#include <QMenu>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

// What one download reads; shared by the window and the thread.
struct TBloggerDownload {
    struct Account {
        QString name, user, password;
    };
    struct Fetched {
        QString account;
        std::vector<TBloggerItem> items;
    };
    std::vector<Account> accounts;
    QString host, caFile;

    std::vector<Fetched> fetched;
    QStringList errors; // "<account>: <reason>", never with a password

    std::mutex lock;
    TBloggerAPI *api = nullptr; // the client at work, for Abort
    std::atomic<bool> stop{false};

    void abort()
    {
        stop = true;
        std::lock_guard<std::mutex> guard(lock);
        if (api)
            api->Abort();
    }

    void run()
    {
        TBloggerAPI client;
        client.BaseAddress = TBloggerAPI::RootAddress(host);
        client.SetCaFile(caFile);
        {
            std::lock_guard<std::mutex> guard(lock);
            api = &client;
        }
        for (const Account &account : accounts) {
            if (stop)
                break;
            client.SetUserName(account.user);
            client.SetPassword(account.password);
            std::vector<TBloggerBlogInfo> blogs;
            try {
                blogs = client.GetBlogs();
            } catch (const std::exception &e) {
                errors << QStringLiteral("%1: %2").arg(account.name, QString::fromUtf8(e.what()));
                continue;
            }
            for (const TBloggerBlogInfo &blog : blogs) {
                if (stop)
                    break;
                try {
                    fetched.push_back({account.name, client.GetEntries(blog.FeedUrl)});
                } catch (const std::exception &e) {
                    // Nothing of this blog is stored; the account's other blogs are.
                    errors << QStringLiteral("%1 (%2): %3").arg(account.name, blog.Title, QString::fromUtf8(e.what()));
                }
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        api = nullptr;
    }
};

} // namespace

struct TForm1::TBloggerWiring : public QObject {
    ~TBloggerWiring() override
    {
        // The window closes: the download stops and its thread ends before the window's state goes.
        if (download)
            download->abort();
        if (thread)
            thread->wait();
    }
    std::shared_ptr<TBloggerDownload> download;
    QThread *thread = nullptr;
};

void TForm1::buildBloggerCommands()
{
    FBloggerWiring = decltype(FBloggerWiring)(new TBloggerWiring, [](TBloggerWiring *w) { delete w; });
    aPublishDownloadBloggerItems = new QAction(QStringLiteral("Download blogger items"), this);
    aPublishDownloadBloggerItems->setObjectName(QStringLiteral("aPublishDownloadBloggerItems"));
    aPublishDownloadBloggerItems->setToolTip(QStringLiteral("Download your current blogger items"));
    connect(aPublishDownloadBloggerItems, &QAction::triggered, this, [this] { aPublishDownloadBloggerItemsExecute(); });
    addAction(aPublishDownloadBloggerItems);
    // The Blog menu (made by the post commands before), so that the command can be reached.
    if (QMenu *blogMenu = mnuBlog ? mnuBlog : findChild<QMenu *>(QStringLiteral("mnuBlog")))
        blogMenu->addAction(aPublishDownloadBloggerItems);
}

void TForm1::aPublishDownloadBloggerItemsExecute()
{
    TBloggerWiring &w = *FBloggerWiring;
    if (w.thread)
        return; // one download at a time
    auto download = std::make_shared<TBloggerDownload>();
    {
        TBlogSettings settings(GetDataFolder());
        try {
            settings.Load();
        } catch (const std::exception &e) {
            plat::ShowError(QStringLiteral("The blog settings could not be read: %1").arg(QString::fromUtf8(e.what())));
            return;
        }
        for (int i = 0; i < settings.Blogs.Count(); ++i) {
            const TCustomBlog *blog = settings.Blogs.GetItem(i);
            if (blog->Kind() == TBlogKind::Blogger)
                download->accounts.push_back({blog->Name, blog->UserName, blog->Password});
        }
    }
    if (FPreferences) {
        download->host = FPreferences->GetBloggerApiHost();
        download->caFile = FPreferences->GetHttpCaFile().trimmed();
    }
    w.download = download;
    w.thread = QThread::create([download] { download->run(); });
    aPublishDownloadBloggerItems->setEnabled(false);
    SetStatusText(2, QStringLiteral("Downloading Blogger items..."));
    connect(w.thread, &QThread::finished, &w, [this, download] {
        TBloggerWiring &bw = *FBloggerWiring;
        bw.thread->deleteLater();
        bw.thread = nullptr;
        bw.download.reset();
        // Each entry replaces the stored post of its key (a new post when it has no edit address).
        int stored = 0;
        QStringList errors = download->errors;
        try {
            TLocalXML store(GetDataFolder());
            for (const TBloggerDownload::Fetched &blog : download->fetched) {
                TCustomBlog *account = store.FindBlog(blog.account);
                if (!account || account->Kind() != TBlogKind::Blogger)
                    continue; // the account went while the posts came
                for (const TBloggerItem &item : blog.items) {
                    const std::unique_ptr<TPublishBloggerItem> post = MakeBloggerPost(item, account, plat::Now());
                    if (!post->Url.isEmpty())
                        store.DeleteItemByGuid(post->Guid);
                    store.AddItem(post.get());
                    ++stored;
                }
            }
        } catch (const std::exception &e) {
            errors << QStringLiteral("The posts could not be stored: %1").arg(QString::fromUtf8(e.what()));
        }
        aPublishDownloadBloggerItems->setEnabled(true);
        frmBlogTree1->ClearBlogs();
        ReloadPosts();
        SetStatusText(2, QStringLiteral("%1 Blogger items downloaded").arg(stored));
        if (!errors.isEmpty())
            plat::ShowError(QStringLiteral("Some Blogger items could not be downloaded:\r") + errors.join(u'\r'));
    });
    w.thread->start();
}
