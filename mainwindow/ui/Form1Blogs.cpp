// The main window's side of the blog accounts and the comments: "Blog Settings..." with the blogs
// dialog, the offer to set a blog up when there is none, the tree's "Properties" on a blog, and
// the comment commands ("Check Comments", its timer, "Delete comment").
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formBlogTree.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formComments.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

void TForm1::buildBlogCommands()
{
    // The Blog menu: the publishing commands join it where they are built.
    mnuBlog = findChild<QMenu *>(QStringLiteral("mnuBlog"));
    if (!mnuBlog) {
        mnuBlog = new QMenu(QStringLiteral("&Blog"), this);
        mnuBlog->setObjectName(QStringLiteral("mnuBlog"));
        menuBar()->insertMenu(mnuHelp ? mnuHelp->menuAction() : nullptr, mnuBlog);
    }

    aBlogSettings = new QAction(QStringLiteral("Blog Settings..."), this);
    aBlogSettings->setObjectName(QStringLiteral("aBlogSettings"));
    aBlogSettings->setToolTip(QStringLiteral("Change the Publish Blog settings"));
    connect(aBlogSettings, &QAction::triggered, this, &TForm1::aBlogSettingsExecute);
    mnuBlog->addAction(aBlogSettings);

    aPublishCheckComments = new QAction(QStringLiteral("Check Comments"), this);
    aPublishCheckComments->setObjectName(QStringLiteral("aPublishCheckComments"));
    connect(aPublishCheckComments, &QAction::triggered, this, &TForm1::aPublishCheckCommentsExecute);
    mnuBlog->addAction(aPublishCheckComments);
    Deletecomment1 = new QAction(QStringLiteral("Delete comment"), this);
    Deletecomment1->setObjectName(QStringLiteral("Deletecomment1"));
    Deletecomment1->setEnabled(false);
    connect(Deletecomment1, &QAction::triggered, this, &TForm1::Deletecomment1Click);
    // Checking needs a post row of the post list; without one the command is shown disabled.
    const auto adjust = [this] {
        const auto row = SelectedPostRow ? SelectedPostRow() : std::pair<TPublishItem *, TBlogComment *>{};
        aPublishCheckComments->setEnabled(row.first != nullptr && row.second == nullptr);
    };
    connect(mnuBlog, &QMenu::aboutToShow, this, adjust);
    adjust();

    connect(tmrCheckForComments, &QTimer::timeout, this, &TForm1::tmrCheckForCommentsTimer);

    // "Properties" on a blog of the tree: that blog's pages in the blogs dialog.
    treeSeams.BlogProperties = [this](TBlogTreeNode *node) {
        FBlogToEdit = node && node->post ? node->post->blogName : QString();
        aBlogSettings->trigger();
    };

    buildCommentsPanel();
}

void TForm1::aBlogSettingsExecute()
{
    TBlogSettings settings(GetDataFolder());
    settings.Load();
    if (!settings.LoadMessage.isEmpty())
        plat::ShowWarning(settings.LoadMessage);
    TfrmBlogs dialog(this);
    dialog.SetBlogSettings(&settings);
    dialog.DataFolder = GetDataFolder();
    dialog.Service = TServiceSettings::FromPreferences(*FPreferences);
    dialog.FtpCaFile = FPreferences->GetFtpCaFile().trimmed();
    dialog.SetSelectedBlog(FBlogToEdit.isEmpty() ? nullptr : settings.Blogs.FindByName(FBlogToEdit));
    FBlogToEdit.clear();
    // The service box's pictures by its image indexes: Blogger 0, FTP 1, the hosted blog 5.
    dialog.SetApiImages({plat::TableIcon(QStringLiteral("tree"), 18), plat::TableIcon(QStringLiteral("tree"), 4),
                         QIcon(), QIcon(), QIcon(), plat::TableIcon(QStringLiteral("form"), 5)});
    const int result = OnShowBlogs ? OnShowBlogs(dialog) : dialog.exec();
    if (result != 1)
        return;
    try {
        dialog.StoreEditorAndSave();
    } catch (const std::exception &error) {
        plat::ShowError(QStringLiteral("The blog settings could not be saved: ") + QString::fromUtf8(error.what()));
        return;
    }
    BuildBlogMenus();
    ShowUserLinks();
}

void TForm1::OfferBlogSetup()
{
    TBlogSettings settings(GetDataFolder());
    settings.Load();
    if (settings.Blogs.Count() > 0)
        return;
    if (plat::AskQuestion(QStringLiteral("Do you want to setup a blog now?"), plat::pbYes | plat::pbNo, plat::pbNo,
                          QString(), plat::PromptKind::Information)
        == plat::mrYes)
        aBlogSettings->trigger();
}

// ---- comments ----

int TForm1::CheckCommentsOf(TPublishItem *post, bool silent)
{
    if (!post || !post->Blog || FCheckingComments)
        return 0;
    if (post->Blog->Kind() != TBlogKind::Ftp)
        return 0; // the hosted blog's comments come with its Atom client
    FCheckingComments = true;
    int found = 0;
    {
        TBlogSettings settings(GetDataFolder());
        settings.Load();
        TfrmComments dialog(this);
        dialog.DataFolder = GetDataFolder();
        dialog.SetBlogs(settings.Blogs);
        if (silent)
            dialog.CheckComments();
        else if (OnShowComments)
            OnShowComments(dialog);
        else
            dialog.exec();
        found = dialog.FoundCount();
    }
    FCheckingComments = false;
    if (found > 0)
        SendAlert(QStringLiteral("Found ") + QString::number(found) + QStringLiteral(" comments"));
    return found;
}

void TForm1::aPublishCheckCommentsExecute()
{
    const auto row = SelectedPostRow ? SelectedPostRow() : std::pair<TPublishItem *, TBlogComment *>{};
    if (row.first && CheckCommentsOf(row.first, false) > 0)
        ReloadPosts(); // the new comment rows
}

void TForm1::tmrCheckForCommentsTimer()
{
    const auto row = SelectedPostRow ? SelectedPostRow() : std::pair<TPublishItem *, TBlogComment *>{};
    if (row.first)
        CheckCommentsOf(row.first, true);
}

bool TForm1::DeleteCommentOf(TPublishItem *post, const TBlogComment &comment)
{
    if (!post || post->Guid.isEmpty())
        return false;
    if (post->Blog && post->Blog->Kind() == TBlogKind::AtomQuillbox)
        return false; // deleted at the service first, with its Atom client
    TLocalXML store(GetDataFolder());
    const bool removed = store.DeleteCommentOfItem(post->Guid, comment);
    if (removed && post->Comments) {
        for (int i = 0; i < post->Comments->Count(); ++i) {
            if (post->Comments->GetItem(i) == &comment) {
                post->Comments->Delete(i);
                break;
            }
        }
    }
    return removed;
}

void TForm1::Deletecomment1Click()
{
    const auto row = SelectedPostRow ? SelectedPostRow() : std::pair<TPublishItem *, TBlogComment *>{};
    if (row.first && row.second && DeleteCommentOf(row.first, *row.second))
        ReloadPosts();
}
