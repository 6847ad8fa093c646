// The main window's publishing commands: "Publish Blog(s)..." (its tool button too) opens the
// publish dialog over the post store; at exit the unpublished posts are counted and, when the
// user agrees, published the same way. The snippet list's "Quick Publish..." turns the chosen
// snippets into unpublished posts of one blog, which the publish dialog then sends.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "publishing/LocalXML.h"
#include "publishing/ui/formPublishItems.h"
#include "publishing/ui/formQuickPublish.h"
#include "reader/BrowsingHistory.h"
#include "reader/ui/formBrowser.h"

#include <QAction>
#include <QMenu>

void TForm1::buildPublishCommands()
{
    auto *aPublishBlogs = new QAction(QStringLiteral("Publish Blog(s)..."), this);
    aPublishBlogs->setObjectName(QStringLiteral("aPublishBlogs"));
    aPublishBlogs->setToolTip(QStringLiteral("Publish what you have written"));
    connect(aPublishBlogs, &QAction::triggered, this, &TForm1::aPublishBlogsExecute);
    // The Blog menu (made by the post commands before; the blog accounts commands come later).
    if (QMenu *blogMenu = mnuBlog ? mnuBlog : findChild<QMenu *>(QStringLiteral("mnuBlog")))
        blogMenu->addAction(aPublishBlogs);
    addAction(aPublishBlogs);

    OnPublishBlogs = [this] { aPublishBlogsExecute(); };

    grabInfo->QuickPublish = [this](const QStringList &quotations, const QList<TGrabData> &snippets) {
        if (snippets.isEmpty())
            return;
        TfrmQuickPublish dialog(this);
        dialog.DataFolder = GetDataFolder();
        for (int i = 0; i < snippets.size(); ++i)
            dialog.Snippets.append({quotations.value(i), snippets[i]});
        const int result = dialog.exec();
        if (dialog.BlogSettingsWanted()) {
            aBlogSettings->trigger();
            return;
        }
        if (result != QDialog::Accepted)
            return;
        try {
            dialog.PublishSnippets();
        } catch (const std::exception &error) {
            plat::ShowError(QStringLiteral("The snippets could not be added to the blog: ")
                            + QString::fromUtf8(error.what()));
        }
        ReloadPosts(); // the new posts in the tree and the post list
    };
}

void TForm1::aPublishBlogsExecute()
{
    TLocalXML store(GetDataFolder());
    try {
        store.LoadAllItems();
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("Your blog entries could not be read: ") + QString::fromUtf8(e.what()));
        return;
    }
    TfrmPublishItems dialog(this);
    dialog.SetDataFolder(GetDataFolder());
    dialog.SetPreferences(FPreferences.get());
    dialog.SetLocalXml(&store);
    // The favourites section of a site lists the most visited pages of the browsing history.
    QPointer<TfrmBrowser> browser = mainBrowser;
    QList<QPair<QString, QString>> mostVisited;
    if (browser)
        for (const THistoryItem *item : browser->GetMostVisited(10))
            mostVisited.append({item->url, item->title});
    dialog.Run().MostVisited = [mostVisited](int count) { return mostVisited.mid(0, count); };
    dialog.exec();
    // The run stored what it did (entry addresses, published flags, the blogs' last publish): the
    // list, the tree and the post being edited learn it from the store.
    BlogEntries()->Clear();
    frmBlogTree1->ClearBlogs();
    ReloadPosts();
}
