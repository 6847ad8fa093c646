// The main window's side of the maker's web service: the "User Profile" command, the reading-log
// upload after an update (with the user's consent asked once) and at exit, and the synchronisation
// of hosted blogs from the tree's "Synchronize". Nothing is sent while no service is configured.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ShutDown.h"
#include "publishing/ServiceClient.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formProgress.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/ReadingLog.h"
#include "publishing/SynchronizeQuillboxBlog.h"
#include "publishing/ui/formUserProperties.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

struct TForm1::TServiceWiring {
    QMenu *mnuUser = nullptr;
    QAction *aUserProperties = nullptr;
    bool consentAsked = false; // the consent window is shown at most once per run
    std::unique_ptr<TUploadItems> upload;
    // A synchronisation: its thread, the accounts and the store it writes into, its window.
    std::unique_ptr<TSynchronizeQuillboxBlog> sync;
    std::unique_ptr<TBlogSettings> syncAccounts;
    std::unique_ptr<TLocalXML> syncStore;
    // The posts handed over, stored month by month once the thread has ended (one month file
    // written per turn of the event loop, not every month file per post).
    std::unique_ptr<TPostBatch> syncPosts;
    TfrmSmallProgress *syncProgress = nullptr;
    int synchronised = 0;

    ~TServiceWiring()
    {
        // Threads first: they read the accounts and hand posts to the store.
        sync.reset();
        upload.reset();
    }
};

namespace {

QString consentQuestion()
{
    return QStringLiteral("Quillbox can share your reading log with ") + plat::ServiceName()
           + QStringLiteral(". Do you want to share it?");
}

QString consentTitle()
{
    return QStringLiteral("Information for first upload to ") + plat::ServiceName();
}

} // namespace

void TForm1::buildServiceCommands()
{
    FServiceWiring = decltype(FServiceWiring)(new TServiceWiring, [](TServiceWiring *w) { delete w; });
    TServiceWiring &w = *FServiceWiring;

    w.mnuUser = new QMenu(QStringLiteral("&User"), this);
    w.mnuUser->setObjectName(QStringLiteral("mnuUser"));
    menuBar()->insertMenu(mnuHelp->menuAction(), w.mnuUser);
    w.aUserProperties = w.mnuUser->addAction(QStringLiteral("User Profile"), this, &TForm1::aUserPropertiesExecute);
    w.aUserProperties->setObjectName(QStringLiteral("aUserProperties"));
    QAction *account = w.mnuUser->addAction(QStringLiteral("Messaging Account..."), this, [this] { XmppAccountClick(); });
    account->setObjectName(QStringLiteral("aXmppAccount"));

    connect(trmShareData, &QTimer::timeout, this, &TForm1::trmShareDataTimer);
    connect(BlogMenuAction(miSynchronize), &QAction::triggered, this, &TForm1::SynchronizeChosenBlog);
    OnUploadOnExit = [this] { UploadOnExit(); };
}

bool TForm1::ServiceBusy() const
{
    return FServiceWiring && (FServiceWiring->upload || FServiceWiring->sync);
}

// ---- the user profile ----

void TForm1::aUserPropertiesExecute()
{
    if (!FPreferences)
        return;
    const bool service = TServiceSettings::FromPreferences(*FPreferences).Configured();
    TfrmUserProperties dialog(this, TServiceSettings::FromPreferences(*FPreferences));
    dialog.SetUserName(FPreferences->GetUserName());
    dialog.SetStoredPassword(FPreferences->GetPassword());
    // Without a service the user name is kept even when the password was left as it was.
    if (dialog.exec() == 1 && (dialog.HasPassword() || !service)) {
        if (dialog.HasPassword())
            FPreferences->SetPassword(dialog.GetPasswordHash());
        FPreferences->SetUserName(dialog.GetUserName());
        try {
            TBlogSettings blogs(GetDataFolder());
            blogs.Load();
            blogs.SetQuillboxBlogPassword(dialog.GetUserName(), dialog.GetPassword());
            // The changed accounts are written again (the document keeps what it does not know).
            for (int i = 0; i < blogs.Blogs.Count(); ++i) {
                auto *hosted = dynamic_cast<TAtomQuillboxBlog *>(blogs.Blogs.GetItem(i));
                if (hosted && hosted->UserName.compare(dialog.GetUserName(), Qt::CaseInsensitive) == 0) {
                    blogs.DeleteBlog(hosted->Name);
                    blogs.AddQuillboxBlog(*hosted);
                }
            }
            blogs.SaveToFile(blogs.SettingsFileName());
            emit BlogsChanged();
        } catch (const std::exception &e) {
            plat::ShowError(QStringLiteral("The blog settings could not be saved: %1").arg(QString::fromUtf8(e.what())));
        }
        try {
            FPreferences->Save();
        } catch (const std::exception &e) {
            plat::ShowError(QStringLiteral("The settings could not be saved: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    ShowUserLinks();
}

// ---- the reading-log upload ----

void TForm1::trmShareDataTimer()
{
    if (!FUploadDue || !FPreferences || ServiceBusy())
        return;
    const TServiceSettings settings = TServiceSettings::FromPreferences(*FPreferences);
    if (!settings.Configured())
        return; // no service to share with: nothing is asked, nothing is sent
    const QString user = FPreferences->GetUserName();
    if (user.isEmpty() || FReading) {
        if (user.isEmpty() && !FReading)
            plat::ShowWarning(QStringLiteral("You need to create a user before you can upload data to ") + plat::ServiceName());
        return;
    }
    if (!FPreferences->GetShareData())
        return;
    TServiceWiring &w = *FServiceWiring;
    if (FPreferences->GetFirstUploadTextShown()) {
        StartUpload();
    } else if (!w.consentAsked) {
        // Sharing starts only once the user has said yes.
        w.consentAsked = true;
        const int answer = plat::AskQuestion(consentQuestion(), plat::pbYes | plat::pbNo, plat::pbYes, consentTitle());
        FPreferences->SetShareData(answer == plat::mrYes);
        FPreferences->SetFirstUploadTextShown(true);
        if (FPreferences->GetShareData()) {
            trmShareData->start();
            StartUpload();
        } else {
            trmShareData->stop();
        }
    }
    FUploadDue = false;
}

void TForm1::StartUpload()
{
    TServiceWiring &w = *FServiceWiring;
    if (w.upload || !FPreferences)
        return;
    const QString user = FPreferences->GetUserName();
    std::vector<TTopWord> words = FVocaBase ? TopWordsOf(*FVocaBase) : std::vector<TTopWord>();
    w.upload = std::make_unique<TUploadItems>(FDatabasePath, std::move(words), user,
                                              TServiceSettings::FromPreferences(*FPreferences));
    w.upload->SaveFolder = GetDocumentsFolder() + QStringLiteral("quillbox/");
    w.upload->OnTerminate = [this, user](TThread *) {
        if (!FServiceWiring->upload)
            return; // the window is closing
        // UploadDone: tell the user, unless the window is out of sight or an update reads.
        if (isVisible() && !isMinimized() && !FReading)
            SendAlert(QStringLiteral("<BR><IND x=\"10\">Uploading data to ") + plat::ServiceName()
                      + QStringLiteral("<br><br><IND x=\"10\">Content of ") + user.toHtmlEscaped()
                      + QStringLiteral(".xml is being uploaded"));
        // The thread is freed once it has returned from here.
        QTimer::singleShot(0, this, [this] {
            if (FServiceWiring && FServiceWiring->upload) {
                FServiceWiring->upload->WaitFor(); // it is past its last step
                FServiceWiring->upload.reset();
            }
        });
    };
    w.upload->Start();
}

void TForm1::UploadOnExit()
{
    if (!FPreferences || !FPreferences->GetFirstUploadTextShown())
        return; // never without the user's consent
    const TServiceSettings settings = TServiceSettings::FromPreferences(*FPreferences);
    if (!settings.Configured())
        return;
    TServiceWiring &w = *FServiceWiring;
    if (w.upload) {
        w.upload->WaitFor();
        w.upload.reset();
    }
    closingStep(QStringLiteral("Generating file to upload..."));
    TUploadItems upload(FDatabasePath, FVocaBase ? TopWordsOf(*FVocaBase) : std::vector<TTopWord>(),
                        FPreferences->GetUserName(), settings);
    upload.SaveFolder = GetDocumentsFolder() + QStringLiteral("quillbox/");
    upload.Start();
    upload.WaitFor(); // the window is closing; the wait serves the main thread's queue
}

// ---- hosted-blog synchronisation ----

void TForm1::SynchronizeChosenBlog()
{
    TServiceWiring &w = *FServiceWiring;
    if (w.sync)
        return;
    TBlogTreeNode *node = frmBlogTree1->GetChosenNode();
    if (!node) {
        plat::ShowMessage(QStringLiteral("You need to select a blog entry before you can synchronize."));
        return;
    }
    w.syncAccounts = std::make_unique<TBlogSettings>(GetDataFolder());
    try {
        w.syncAccounts->Load();
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("The blog settings could not be read: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (node->data.kind == nkMyBlogs) {
        w.sync = TSynchronizeQuillboxBlog::CreateForBlogs(&w.syncAccounts->Blogs);
    } else {
        TCustomBlog *blog = node->post ? w.syncAccounts->Blogs.FindByName(node->post->blogName) : nullptr;
        if (!dynamic_cast<TQuillboxBlog *>(blog)) {
            plat::ShowMessage(QStringLiteral("You need to select a blog entry before you can synchronize."));
            return;
        }
        w.sync = std::make_unique<TSynchronizeQuillboxBlog>(blog);
    }
    if (FPreferences) {
        w.sync->CaFile = FPreferences->GetHttpCaFile();
        w.sync->ServiceHost = FPreferences->GetServiceHost();
    }
    w.syncStore = TLocalXML::CreateWithBlogs(&w.syncAccounts->Blogs);
    w.syncStore->Folder = GetDataFolder();
    w.syncPosts = std::make_unique<TPostBatch>(*w.syncStore);
    w.synchronised = 0;
    if (!w.syncProgress) {
        w.syncProgress = new TfrmSmallProgress(this);
        w.syncProgress->setObjectName(QStringLiteral("frmSyncProgress"));
    }
    w.syncProgress->SetText(QStringLiteral("Synchronize process starting..."));
    w.syncProgress->SetProgress(1, 0);
    w.syncProgress->show();

    w.sync->OnItem = [this](TSynchronizeQuillboxBlog *, std::unique_ptr<TPublishItem> post, int count, int index) {
        TServiceWiring &sw = *FServiceWiring;
        if (!sw.sync || !sw.syncPosts)
            return; // the window is closing
        sw.syncProgress->SetText(QStringLiteral("Synchronizing articles..."));
        sw.syncProgress->SetProgress(count, index + 1);
        sw.syncPosts->Add(std::move(post));
    };
    w.sync->OnTerminate = [this](TThread *) {
        TServiceWiring &sw = *FServiceWiring;
        if (!sw.sync)
            return; // the window is closing
        const QString error = sw.sync->Error;
        const auto finished = [this, error] {
            TServiceWiring &done = *FServiceWiring;
            for (const QString &reason : done.syncPosts->Errors)
                qWarning("Quillbox: synchronised posts could not be stored: %s", qPrintable(reason));
            done.synchronised = done.syncPosts->Stored();
            // The list and the tree show what the synchronisation stored (the tree keeps its nodes
            // and the user's place; new posts join it).
            BlogEntries()->Clear();
            ReloadPosts();
            done.syncProgress->hide();
            SetStatusText(2, QStringLiteral("%1 posts synchronized").arg(done.synchronised));
            if (!error.isEmpty())
                plat::ShowWarning(QStringLiteral("The blog could not be synchronized: ") + error);
            if (done.sync) {
                done.sync->WaitFor(); // it is past its last step
                done.sync.reset();
                done.syncPosts.reset();
                done.syncStore.reset();
                done.syncAccounts.reset();
            }
        };
        // The posts go into the store once the thread is done: one month file per step, so the
        // window paints between them.
        sw.syncPosts->StoreInSteps(this, finished);
    };
    w.sync->Start();
}
