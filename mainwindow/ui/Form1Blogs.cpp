// The main window's side of the blog accounts and the comments: "Blog Settings..." with the blogs
// dialog, the offer to set a blog up when there is none, the tree's "Properties" on a blog, and
// the comment commands ("Check Comments", its timer, "Delete comment").
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formBlogTree.h"
#include "publishing/AtomPP.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/ServiceClient.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formComments.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QTimer>

// Puts the blog account and comment commands on the window and carries them out. Account edits run
// through a settings object that is loaded afresh, changed by the blogs dialog, saved, and
// announced with BlogsChanged so that menus and user links are rebuilt. Comment commands take the
// selected post row, choose a path by the kind of the post's blog, and bring the local store in
// line with the result. Server calls for hosted blogs run on a worker thread while a nested event
// loop keeps the window painting, so FCheckingComments has to keep a second check from starting
// meanwhile.
void TForm1::buildBlogCommands()
{
    // The Blog menu: the publishing commands join it where they are built.
    mnuBlog = findChild<QMenu *>(QStringLiteral("mnuBlog"));
    // The menu is looked up by object name first, so whichever builder runs first creates it and
    // the others add to the same one. Without a Help menu the null position makes insertMenu
    // append it at the end of the bar.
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
    // Starts disabled and is not added to the Blog menu here; its handler checks the selection
    // again anyway.
    Deletecomment1->setEnabled(false);
    connect(Deletecomment1, &QAction::triggered, this, &TForm1::Deletecomment1Click);
    // Checking needs a post row of the post list; without one the command is shown disabled.
    const auto adjust = [this] {
        // SelectedPostRow is an optional hook; unset, it counts as no selection. A pair with a
        // second pointer is a comment row, which disables the check just as an empty selection
        // does.
        const auto row = SelectedPostRow ? SelectedPostRow() : std::pair<TPublishItem *, TBlogComment *>{};
        aPublishCheckComments->setEnabled(row.first != nullptr && row.second == nullptr);
    };
    // The state is worked out each time the menu opens, because the selection changes in between;
    // the direct call below sets it for the time before the first opening.
    connect(mnuBlog, &QMenu::aboutToShow, this, adjust);
    adjust();

    connect(tmrCheckForComments, &QTimer::timeout, this, &TForm1::tmrCheckForCommentsTimer);
    connect(this, &TForm1::BlogsChanged, this, [this] {
        BuildBlogMenus();
        ShowUserLinks();
    });

    // "Properties" on a blog of the tree: that blog's pages in the blogs dialog.
    treeSeams.BlogProperties = [this](TBlogTreeNode *node) {
        // Must be set before the trigger, which runs aBlogSettingsExecute at once and reads the
        // name there. A node without a post gives an empty name, and the dialog then opens with no
        // blog chosen.
        FBlogToEdit = node && node->post ? node->post->blogName : QString();
        aBlogSettings->trigger();
    };

    buildCommentsPanel();
}

// Loads the settings, reports load problems, lets the dialog edit them and saves on acceptance.
// BlogsChanged is emitted on both outcomes of the save, but not when the dialog is cancelled.
void TForm1::aBlogSettingsExecute()
{
    TBlogSettings settings(GetDataFolder());
    settings.Load();
    if (!settings.LoadMessage.isEmpty())
        plat::ShowWarning(settings.LoadMessage);
    if (!settings.UnreadablePasswords.isEmpty())
        plat::ShowWarning(QStringLiteral("The stored password of these blogs cannot be read here (saved by another "
                                         "user, or the key file was lost). It is kept as stored until you type it "
                                         "again:\r") +
                          settings.UnreadablePasswords.join(u'\r'));
    // The dialog works on the settings object through a pointer, so settings is declared before it
    // and outlives it.
    TfrmBlogs dialog(this);
    dialog.SetBlogSettings(&settings);
    dialog.DataFolder = GetDataFolder();
    dialog.Service = TServiceSettings::FromPreferences(*FPreferences);
    dialog.FtpCaFile = FPreferences->GetFtpCaFile().trimmed();
    dialog.PingServer = FPreferences->GetPingServer().trimmed();
    dialog.SetSelectedBlog(FBlogToEdit.isEmpty() ? nullptr : settings.Blogs.FindByName(FBlogToEdit));
    // The name serves one opening only; left in place, the next plain "Blog Settings..." would
    // open on the blog of an earlier "Properties".
    FBlogToEdit.clear();
    // The service box's pictures by its image indexes: Blogger 0, FTP 1, the hosted blog 5.
    dialog.SetApiImages({plat::TableIcon(QStringLiteral("tree"), 18), plat::TableIcon(QStringLiteral("tree"), 4),
                         QIcon(), QIcon(), QIcon(), plat::TableIcon(QStringLiteral("form"), 5)});
    // OnShowBlogs, when set, stands in for the modal run and must return the same codes: 1 is
    // QDialog's Accepted, and anything else drops the edits.
    const int result = OnShowBlogs ? OnShowBlogs(dialog) : dialog.exec();
    if (result != 1)
        return;
    try {
        dialog.StoreEditorAndSave();
    } catch (const std::exception &error) {
        plat::ShowError(QStringLiteral("The blog settings could not be saved: ") + QString::fromUtf8(error.what()));
        emit BlogsChanged(); // accounts written before the failure are offered all the same
        return;
    }
    // The trusted certificates of FTP and the ping server are the program's settings.
    if (dialog.FtpCaFile != FPreferences->GetFtpCaFile() || dialog.PingServer != FPreferences->GetPingServer()) {
        // The dialog received trimmed values while the comparison uses the stored ones, so a
        // stored path with blanks around it counts as changed and is written back trimmed.
        FPreferences->SetFtpCaFile(dialog.FtpCaFile);
        FPreferences->SetPingServer(dialog.PingServer);
        try {
            FPreferences->Save();
        } catch (const std::exception &e) {
            // A failure here is only reported: the blogs are already saved, so the signal below
            // still goes out, and the preferences keep the new values in memory.
            plat::ShowError(QStringLiteral("The settings could not be saved: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    emit BlogsChanged();
}

// Asks only when no account exists at all. The default button is No, and Yes takes the same route
// as the menu command.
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

namespace {

// Runs a call to a server on a worker thread; the window goes on painting while it waits, but
// takes no input meanwhile.
template <class T>
T offTheWindowsThread(std::function<T()> call)
{
    // T needs a default constructor, since the result exists before the worker fills it. The
    // worker writes through references to this stack frame, so the function must not return before
    // the thread has ended. No exception may leave call, as it would end the program; the callers
    // here catch inside their lambdas.
    T result{};
    QEventLoop loop;
    QThread *worker = QThread::create([&result, &call] { result = call(); });
    // Connected before the start so that the signal cannot be missed. The loop belongs to the
    // window's thread, so quit arrives as a queued event and still ends the loop when the worker
    // finishes before exec is entered.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Only user input is held back; timers and other events still run, so code of this window can
    // be entered again during the wait.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal comes shortly before the thread has really ended, and deleting a QThread
    // that still runs is fatal.
    worker->wait();
    delete worker;
    return result;
}

// A comment of a hosted blog from its Atom entry: the entry's address is its key.
TBlogComment commentOfEntry(const TqxAtomEntry &entry)
{
    TBlogComment c;
    // Only the first author is taken; an entry without authors leaves the three fields as they
    // were constructed.
    if (!entry.Authors.empty()) {
        c.AuthorName = entry.Authors.front().Name;
        c.AuthorEmail = entry.Authors.front().Email;
        c.AuthorUrl = entry.Authors.front().Uri;
    }
    c.Published = true;
    c.DateCreated = entry.Created.isEmpty() ? entry.Updated : entry.Created;
    // Outside input: a plain-text comment is kept as text, never as markup.
    const QString type = entry.Content.Type.toLower();
    // The type is compared in lower case, so "HTML" counts as html. Anything else, an empty type
    // included, is escaped: "a < b" keeps its sign as a visible character instead of opening a
    // tag.
    c.Body = type == QLatin1String("html") || type == QLatin1String("xhtml") ? entry.Content.Text
                                                                             : entry.Content.Text.toHtmlEscaped();
    c.Url = entry.Link.Href;
    return c;
}

} // namespace

// Shows the outcome of a check. The status line holds a single line, so line breaks become blanks
// and runs of blanks shrink to one; a silent check stops there, and otherwise failed chooses a
// warning over a plain message.
void TForm1::reportCommentCheck(const QString &report, bool failed, bool silent)
{
    SetStatusText(2, QString(report).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
    if (silent)
        return;
    if (failed)
        plat::ShowWarning(report, QStringLiteral("Check Comments"));
    else
        plat::ShowMessage(report, QStringLiteral("Check Comments"));
}

// Fetches a hosted post's comments and replaces the stored ones with them. Returns how many were
// stored, which is the post's whole set and not just the new ones; 0 also stands for another kind
// of blog, an unpublished post or a failed fetch.
int TForm1::checkHostedComments(TPublishItem *post, bool silent)
{
    auto *blog = dynamic_cast<TAtomQuillboxBlog *>(post->Blog);
    if (!blog)
        return 0;
    if (post->Url.isEmpty()) {
        reportCommentCheck(QStringLiteral("\"") + post->Title + QStringLiteral("\" is not on its blog yet: publish it first."),
                           false, silent);
        return 0;
    }
    // This address is both where the comments are read and the key under which the stored ones are
    // removed further down.
    const QString address = post->Url + QStringLiteral("/comments");
    const QString user = blog->UserName, password = blog->Password;
    // The account's credentials go only to the service's own host.
    const TServiceSettings service = FPreferences ? TServiceSettings::FromPreferences(*FPreferences) : TServiceSettings();
    struct Fetched {
        std::vector<TBlogComment> comments;
        QString error;
        bool ok = false;
    };
    // The timer can fire inside the nested event loop; with the flag set, CheckCommentsOf turns
    // that second check away.
    FCheckingComments = true;
    // Everything is captured by value, so the worker uses its own copies of the address, account
    // and service settings and does not touch the post or its blog.
    const Fetched got = offTheWindowsThread<Fetched>([=] {
        Fetched f;
        try {
            TqxAtomPP atom(user, password);
            atom.ServiceHost = service.ServiceHost;
            atom.CaFile = service.CaFile;
            atom.Limits = service;
            for (const auto &entry : atom.GetEntries(address))
                if (entry)
                    f.comments.push_back(commentOfEntry(*entry));
            // Set only after the last entry was converted. An exception halfway leaves it false,
            // and the comments collected so far are not used.
            f.ok = true;
        } catch (const std::exception &e) {
            f.error = QString::fromUtf8(e.what());
        }
        return f;
    });
    FCheckingComments = false;
    if (!got.ok) {
        reportCommentCheck(QStringLiteral("The comments of \"") + post->Title + QStringLiteral("\" could not be read: ") + got.error,
                           true, silent);
        return 0;
    }
    // What the service holds replaces what was stored: a comment deleted there goes here too.
    TLocalXML store(GetDataFolder());
    // Comes after the failure return above, so an unreachable service leaves the stored comments
    // alone, while a successful but empty answer clears them.
    store.DeleteComment(address, true);
    int stored = 0;
    for (const TBlogComment &comment : got.comments) {
        try {
            store.AddCommentToItem(post->Guid, comment);
            // Counts only what the store accepted: of five fetched comments with one refused, the
            // report says 4.
            ++stored;
        } catch (const std::exception &) {
            // a comment that cannot be added is skipped
        }
    }
    reportCommentCheck(QStringLiteral("\"") + post->Title + QStringLiteral("\" has %1 comment(s) on its blog.").arg(stored), false,
                       silent);
    return stored;
}

// Chooses the check by the blog's kind and returns its count. A post without a blog, or a check
// already under way, gives 0 without any report.
int TForm1::CheckCommentsOf(TPublishItem *post, bool silent)
{
    if (!post || !post->Blog || FCheckingComments)
        return 0;
    if (post->Blog->Kind() == TBlogKind::AtomQuillbox)
        return checkHostedComments(post, silent);
    if (post->Blog->Kind() != TBlogKind::Ftp)
        return 0; // no comments for the other kinds
    // The modal dialog runs an event loop of its own, so the flag guards this path against the
    // timer as well.
    FCheckingComments = true;
    int found = 0;
    {
        TBlogSettings settings(GetDataFolder());
        settings.Load();
        TfrmComments dialog(this);
        dialog.DataFolder = GetDataFolder();
        dialog.SetBlogs(settings.Blogs);
        // A silent check does the dialog's work without showing it; otherwise the hook, when set,
        // replaces the modal run. The count and report are read from the dialog afterwards in all
        // three cases.
        if (silent)
            dialog.CheckComments();
        else if (OnShowComments)
            OnShowComments(dialog);
        else
            dialog.exec();
        found = dialog.FoundCount();
        // The user learns what the check did: the status line always, a message when asked for.
        reportCommentCheck(dialog.Report(), !dialog.Errors().isEmpty(), silent);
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

// Checks whichever post is selected when the timer fires, and silently, so that no message box
// interrupts the user. Unlike the menu command it does not reload the post list.
void TForm1::tmrCheckForCommentsTimer()
{
    const auto row = SelectedPostRow ? SelectedPostRow() : std::pair<TPublishItem *, TBlogComment *>{};
    if (row.first)
        CheckCommentsOf(row.first, true);
}

// Removes one comment from the store and from the post's list in memory, for a hosted blog only
// after its service agreed. The argument may be an element of that very list, so it must not be
// used once the list entry is deleted.
bool TForm1::DeleteCommentOf(TPublishItem *post, const TBlogComment &comment)
{
    if (!post || post->Guid.isEmpty())
        return false;
    if (post->Blog && post->Blog->Kind() == TBlogKind::AtomQuillbox) {
        // Deleted at the service first; kept here when the service did not delete it.
        auto *blog = dynamic_cast<TAtomQuillboxBlog *>(post->Blog);
        if (!blog || comment.Url.isEmpty())
            return false;
        // The comment's address is copied, so the worker and the later store call do not depend on
        // the comment object.
        const QString user = blog->UserName, password = blog->Password, entry = comment.Url;
        const TServiceSettings service = FPreferences ? TServiceSettings::FromPreferences(*FPreferences) : TServiceSettings();
        const int status = offTheWindowsThread<int>([=] {
            try {
                TqxAtomPP atom(user, password);
                atom.ServiceHost = service.ServiceHost;
                atom.CaFile = service.CaFile;
                atom.Limits = service;
                return atom.DeleteEntry(entry);
            } catch (const std::exception &) {
                // Zero is no HTTP status, so it can stand for a call that got no answer and
                // selects the other message below.
                return 0;
            }
        });
        // Any 2xx answer counts as deleted: 204 goes on, while 404 and 0 both leave the local
        // comment in place.
        if (status < 200 || status >= 300) {
            plat::ShowWarning(status ? QStringLiteral("The blog's service did not delete the comment (%1).").arg(status)
                                     : QStringLiteral("The blog's service could not be reached: the comment was not deleted."),
                              QStringLiteral("Delete comment"));
            return false;
        }
        TLocalXML store(GetDataFolder());
        store.DeleteComment(entry, false);
        // The list entry is matched by address, not by content, so two comments with equal text
        // are not confused; a copy of the comment would match nothing here.
        if (post->Comments)
            for (int i = 0; i < post->Comments->Count(); ++i)
                if (post->Comments->GetItem(i) == &comment) {
                    post->Comments->Delete(i);
                    break;
                }
        return true;
    }
    TLocalXML store(GetDataFolder());
    // For other blogs the store alone decides; the list in memory changes only when the store
    // really removed the comment, which keeps the two in step.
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

// Needs a comment row, that is, both the post and its comment. Exceptions from the store end in a
// message, and the list is reloaded only after a removal, so a refused deletion leaves the rows as
// they are.
void TForm1::Deletecomment1Click()
{
    const auto row = SelectedPostRow ? SelectedPostRow() : std::pair<TPublishItem *, TBlogComment *>{};
    if (!row.first || !row.second)
        return;
    bool removed = false;
    try {
        removed = DeleteCommentOf(row.first, *row.second);
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("The comment could not be deleted: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (removed)
        ReloadPosts();
}
