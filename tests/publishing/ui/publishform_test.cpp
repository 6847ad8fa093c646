// "Publish Blog(s)..." on the main window as the program builds it: the menu command and its tool
// button open the publish dialog over the post store; Publish sends the ticked posts' site to a
// real FTP server (pyftpdlib) on the dialog's worker thread while the window keeps running, marks
// the posts published, and sends the hosted blog's post as an Atom entry to the stand-in service
// (then shows the hosted-blog notice). The dialog's selection commands and sort.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/LocalXML.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formPublishItems.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/publishing/PublishFixtures.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/PingTestServer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ServiceStandIn.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

// Each test starts from a data folder that is filled on disk before any window exists:
// preferences, accounts and four posts, with the accounts pointing at local servers. The window
// built by makeForm() reads that folder. Dialogs opened from it block the test body, so they are
// driven by timers whose handlers run inside the dialog's own event loop and report back through
// captured locals. Results are then read from the outside: the server's folder, the service's
// lists, the prompts collected in m_prompter, and stores or preferences loaded afresh from disk.
class PublishForm : public ::testing::Test {
protected:
    // The servers start before any settings are written, because the settings take their ports,
    // addresses and credentials from them.
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an FTP
        // server that did not start.
        ASSERT_NO_THROW(m_ftp.start());
        // The same name and password go into the hosted account below; if the two drift apart, the
        // service no longer knows the account.
        m_service.addUser("ann", "hosted-Secret", "ann@example.org");
        m_service.start();
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetString("pingserver", ""); // no ping service in tests
        prefs.SetServiceHost(m_service.base());
        prefs.SetBlogCreationUser(m_service.blogUser);
        prefs.SetBlogCreationPassword(m_service.blogPassword);
        prefs.SetServiceSalt(m_service.salt);
        prefs.Save();
        pubtest::WriteAccounts(m_home.dataFolder(), m_ftp.port(), m_ftp.user(), m_ftp.password());
        // The hosted account lives on the stand-in.
        TBlogSettings settings(m_home.dataFolder());
        // Load before changing: SaveToFile() writes this object back over the settings file, and
        // the FTP account written just above has to be in it.
        settings.Load();
        TAtomQuillboxBlog hosted;
        hosted.Name = "Hosted";
        hosted.Link = m_service.blogFeed("ann");
        hosted.UserName = "ann";
        hosted.Password = "hosted-Secret";
        // An entry of that name is removed before the new one is added, so "Hosted" stands for one
        // account. Posts are tied to their blog by this name.
        settings.DeleteBlog("Hosted");
        settings.AddQuillboxBlog(hosted);
        settings.SaveToFile(settings.SettingsFileName());
        // Three posts for the FTP blog and one for the hosted blog, numbered from 10. The tests
        // count on this: 3 + 1 = 4 rows, titled "Post 1" to "Post 3" and "Post 10".
        pubtest::SavePosts(m_home.dataFolder(), "My Blog", 3);
        pubtest::SavePosts(m_home.dataFolder(), "Hosted", 1, 10);
    }

    // Loading goes on after show(), so this pumps events until there is a store or the load has
    // failed. ASSERT macros need a void function, hence EXPECT here: the form is returned even
    // after a failure, and callers check LoadFailed() themselves.
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }

    // Members are destroyed in reverse order, so the servers go first and the data folder last.
    // The window is a local of the test body and is gone before all of them.
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    qbtest::FtpTestServer m_ftp;
    qbtest::ServiceStandIn m_service;
};

TEST_F(PublishForm, PublishBlogsSendsTheSiteAndTheHostedPosts)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    QAction *command = form->findChild<QAction *>("aPublishBlogs");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), "Publish Blog(s)...");
    QMenu *blogMenu = form->findChild<QMenu *>("mnuBlog");
    ASSERT_TRUE(blogMenu);
    EXPECT_TRUE(blogMenu->actions().contains(command));
    // The button is found by its position in the tool bar, so a change to the bar's order needs a
    // change here. Sharing one action with the menu gives both the same text and enabled state.
    QToolButton *button = form->frmMainToolBar->Button(6);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->defaultAction(), command);
    EXPECT_TRUE(button->isEnabled());

    // The timer's handler captures these by reference, so they are declared before the timer and
    // outlive it.
    bool seen = false, done = false;
    int rows = 0;
    QString status;
    QTimer poll;
    // The click further down does not return while the dialog is open, so this handler plays the
    // user. The first tick that finds the dialog notes its title and rows and asks for publishing;
    // later ticks wait for the end, note the status and close it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TfrmPublishItems *>(QApplication::activeModalWidget());
        // The cast gives null both when no modal window is open and when another kind is on top;
        // such a tick does nothing and the next one looks again.
        if (!dialog)
            return;
        if (!seen) {
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), "Publish Items");
            rows = dialog->vrtlPublish->model()->rowCount();
            // Queued, so this handler returns before publishing begins and the following ticks are
            // free to watch it.
            QMetaObject::invokeMethod(dialog->btnPublish, "click", Qt::QueuedConnection);
            return;
        }
        // Running() alone is not enough: it is also false before the queued click has been
        // handled. The caption "Close" is what tells a finished run from one not yet started.
        if (!done && !dialog->Running() && dialog->btnCancel->text() == "Close") {
            done = true;
            status = dialog->lblProgress->text();
            dialog->btnCancel->click();
        }
    });
    poll.start(20);
    button->click(); // returns when the dialog closes
    poll.stop();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(done);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(status, "Publish done, you can now click the close button");

    // The FTP blog's site is on the server; the hosted post is an entry of the service; all four
    // are published, the hosted one with its entry's address.
    EXPECT_TRUE(QFileInfo::exists(m_ftp.root() + "/www/blog/index.htm"));
    EXPECT_TRUE(QFileInfo::exists(m_ftp.root() + "/www/blog/2008/03/Post 1.htm"));
    const auto entries = m_service.posts("ann");
    // Fatal, because entries[0] is read next and again in the loop below.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, "Post 10");
    // A new store read from disk shows that the published marks were saved, not just set in the
    // window's memory.
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    int published = 0;
    for (int i = 0; i < store.Items->Count(); ++i) {
        const TPublishItem *item = store.Items->GetItem(i);
        published += item->Published ? 1 : 0;
        if (item->Blog->Name == "Hosted")
            EXPECT_EQ(item->Url, m_service.blogFeed("ann") + "entry/" + entries[0].id);
    }
    EXPECT_EQ(published, 4);
    // The prompts are searched for three things: no password may appear in them, nothing may be
    // reported as not available, and the hosted notice must come exactly once for the single
    // hosted post.
    int hostedNotices = 0;
    for (const auto &request : m_prompter->asked) {
        EXPECT_FALSE(request.text.contains(m_ftp.password()) || request.text.contains("hosted-Secret"));
        EXPECT_FALSE(request.text.contains("not available"));
        if (request.title == "Quillbox info" && request.text.contains("10-15 minutes"))
            ++hostedNotices;
    }
    EXPECT_EQ(hostedNotices, 1);
}

// An FTP account with TLS reaches a server whose certificate comes from a private authority once its
// file is picked on the blog's Connection page ("ftpcafile"); without it the certificate is refused
// and nothing is sent. The blogs dialog (whose "Get" lists the server's folders) shows the same file.
TEST_F(PublishForm, ATlsAccountTrustsTheAuthorityOfTheFtpCaFileSetting)
{
    // A second server besides the fixture's plain one; the account written below takes its port
    // and login from this one.
    qbtest::FtpTestServer tls(/*tls=*/true);
    ASSERT_NO_THROW(tls.start());
    // Only the FTP blog, now over TLS.
    TBlogSettings settings(m_home.dataFolder());
    settings.Load();
    settings.DeleteBlog("My Blog");
    settings.DeleteBlog("Hosted");
    TFtpBlog site;
    // The deleted account's name is used again, so the three stored posts now belong to the TLS
    // account.
    site.Name = "My Blog";
    site.Link = "http://blog.example/ann/";
    site.Template = "Plain.templ";
    site.ItemsOnIndex = 10;
    site.HostName = "127.0.0.1";
    site.Port = tls.port();
    site.Passive = true;
    site.UseTls = true;
    // This folder is where the check for index.htm looks under the server's root.
    site.InitialDir = "www/blog";
    site.UserName = tls.user();
    site.Password = tls.password();
    site.Description = "Ann's notes";
    settings.AddFtpBlog(site);
    settings.SaveToFile(settings.SettingsFileName());

    // The refused round has to come first. The trusted round leaves both the saved setting and an
    // uploaded index.htm behind, and either would spoil a refused round after it.
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "with the setting" : "without the setting");
        std::unique_ptr<TForm1> form = makeForm();
        ASSERT_FALSE(form->LoadFailed());
        if (trusted) {
            // The user picks the file on the Connection page and presses OK.
            bool picked = false;
            // Set up before trigger(), which returns only once the blogs window has closed; the
            // handler runs in that window's event loop.
            QTimer::singleShot(0, [&] {
                auto *blogs = qobject_cast<TfrmBlogs *>(QApplication::activeModalWidget());
                if (!blogs)
                    return;
                // The page is brought to the front first, since a field on a hidden page fails the
                // isVisible() test below.
                blogs->pgBlogs->setCurrentWidget(blogs->tabConnection);
                auto *box = blogs->findChild<QLineEdit *>("edtFtpCaFile");
                if (box && box->isVisible()) {
                    // Typed keys are added to what the box holds. No file has been set so far, so
                    // the typed path is the whole content.
                    QTest::keyClicks(box, tls.caFile());
                    picked = true;
                }
                blogs->btnOk->click();
                // If OK leaves the window open, Cancel closes it, so that trigger() returns and
                // the test fails on a check instead of hanging.
                if (blogs->isVisible())
                    blogs->btnCancel->click();
            });
            form->aBlogSettings->trigger();
            ASSERT_TRUE(picked);
            // Read anew from disk, since the next publish must find the setting there and not only
            // in the window.
            TqxPreferences stored(m_home.dataFolder());
            ASSERT_TRUE(stored.Load());
            ASSERT_EQ(stored.GetFtpCaFile(), tls.caFile());
        }

        QString status;
        bool done = false, clicked = false;
        QTimer poll;
        // The same polling as in the first test: one queued click on Publish, then wait for
        // "Close", keep the status and close the dialog.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TfrmPublishItems *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!clicked) {
                clicked = true;
                QMetaObject::invokeMethod(dialog->btnPublish, "click", Qt::QueuedConnection);
            } else if (!done && !dialog->Running() && dialog->btnCancel->text() == "Close") {
                done = true;
                status = dialog->lblProgress->text();
                dialog->btnCancel->click();
            }
        });
        poll.start(20);
        form->findChild<QAction *>("aPublishBlogs")->trigger();
        poll.stop();
        ASSERT_TRUE(done);
        // The file's existence must equal the round's flag: absent when the certificate is
        // refused, present when it is trusted.
        EXPECT_EQ(QFileInfo::exists(tls.root() + "/www/blog/index.htm"), trusted) << status.toStdString();
        if (trusted) {
            EXPECT_EQ(status, "Publish done, you can now click the close button");
        } else {
            // The refused certificate is a failure, said for the blog, never "done".
            EXPECT_EQ(status, "Publishing failed for My Blog, you can now click the close button");
            ASSERT_FALSE(m_prompter->asked.empty());
            EXPECT_EQ(m_prompter->asked.back().kind, plat::PromptKind::Error);
            EXPECT_EQ(m_prompter->asked.back().title, "Publishing My Blog failed");
        }
        // The prompter is shared by both rounds, so the second pass looks through the first
        // round's messages as well.
        for (const auto &request : m_prompter->asked)
            EXPECT_FALSE(request.text.contains(tls.password()));

        // "unset" is neither the file's path nor empty, so if the handler never reaches the window
        // the comparison below fails in both rounds.
        QString dialogCaFile = "unset";
        QTimer::singleShot(0, [&] {
            if (auto *blogs = qobject_cast<TfrmBlogs *>(QApplication::activeModalWidget())) {
                dialogCaFile = blogs->FtpCaFile;
                blogs->btnCancel->click();
            }
        });
        form->aBlogSettings->trigger();
        EXPECT_EQ(dialogCaFile, trusted ? tls.caFile() : QString());
    }
}

// The ping server is named on the Ping page of the blogs window; publishing announces the blog
// with pings there.
TEST_F(PublishForm, ThePingServerNamedInTheBlogsWindowReceivesThePing)
{
    qbtest::PingTestServer ping;
    ASSERT_TRUE(ping.ready) << "python3 could not start tests/support/ping_server.py";
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    const QString address = QStringLiteral("http://127.0.0.1:%1/rpc2").arg(ping.port);
    bool named = false;
    QTimer::singleShot(0, [&] {
        auto *blogs = qobject_cast<TfrmBlogs *>(QApplication::activeModalWidget());
        if (!blogs)
            return;
        blogs->pgBlogs->setCurrentWidget(blogs->tabPing);
        auto *server = blogs->findChild<QLineEdit *>("edtPingServer");
        auto *enabled = blogs->findChild<QCheckBox *>("chkPingEnabled");
        if (server && server->isVisible() && server->isEnabled() && enabled) {
            // Selecting everything first makes the typed address replace whatever the field
            // already holds.
            server->selectAll();
            QTest::keyClicks(server, address);
            enabled->setChecked(true);
            blogs->findChild<QPlainTextEdit *>("mmBlogDescription")->setPlainText("Ann's notes");
            named = true;
        }
        blogs->btnOk->click();
        if (blogs->isVisible())
            blogs->btnCancel->click();
    });
    form->aBlogSettings->trigger();
    // Without the address typed in, no ping could arrive, so the test stops here.
    ASSERT_TRUE(named);
    {
        TqxPreferences stored(m_home.dataFolder());
        ASSERT_TRUE(stored.Load());
        EXPECT_EQ(stored.GetPingServer(), address);
    }

    bool clicked = false, done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TfrmPublishItems *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!clicked) {
            clicked = true;
            QMetaObject::invokeMethod(dialog->btnPublish, "click", Qt::QueuedConnection);
        } else if (!done && !dialog->Running() && dialog->btnCancel->text() == "Close") {
            done = true;
            dialog->btnCancel->click();
        }
    });
    poll.start(20);
    form->findChild<QAction *>("aPublishBlogs")->trigger();
    poll.stop();
    ASSERT_TRUE(done);
    // The call must carry the blog's own name and public address, not the FTP host the files went
    // to.
    const QJsonObject call = ping.nextCall();
    EXPECT_EQ(call.value("name").toString(), "My Blog");
    EXPECT_EQ(call.value("address").toString(), "http://blog.example/ann/");
}

// A hosted post's comments are read from the service below the post's address and replace the
// stored ones; "Delete comment" deletes the comment's entry on the service, then here.
TEST_F(PublishForm, AHostedPostsCommentsComeFromAndAreDeletedOnTheService)
{
    qbtest::StandInPost onService;
    onService.title = "Post 10";
    onService.content = "<p>Text of post 10</p>";
    const QString id = m_service.addPost("ann", onService);
    // The address is built as the service builds it: the blog's feed, "entry/" and the id. The
    // comments lie below it, under "/comments/".
    const QString address = m_service.blogFeed("ann") + "entry/" + id;
    {
        // The local post gets the address of its entry on the service, which ties the two
        // together. This is done before makeForm(), because the window loads the store when it
        // starts.
        TLocalXML store(m_home.dataFolder());
        store.LoadAllItems();
        store.MarkPublished("Post 10", "Hosted", address);
    }
    qbtest::StandInComment first;
    first.postId = id;
    first.authorName = "Cid";
    first.authorEmail = "cid@example.org";
    first.body = "Nice <b>post</b>";
    // The copy keeps the post id and e-mail; only the name and text differ.
    qbtest::StandInComment second = first;
    second.authorName = "Dee";
    second.body = "Second";
    const QString firstId = m_service.addComment("ann", first);
    m_service.addComment("ann", second);

    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    // Reloads the given store and returns its "Post 10", or null when there is none. The pointer
    // leads into that store's list, so the store must stay alive and not be reloaded while the
    // post is in use.
    const auto hostedPost = [&](TLocalXML &store) -> TPublishItem * {
        store.LoadAllItems();
        for (int i = 0; i < store.Items->Count(); ++i)
            if (store.Items->GetItem(i)->Title == "Post 10")
                return store.Items->GetItem(i);
        return nullptr;
    };
    {
        TLocalXML store(m_home.dataFolder());
        TPublishItem *post = hostedPost(store);
        ASSERT_TRUE(post);
        TBlogComment gone; // deleted on the service since the last check
        gone.AuthorName = "Old";
        gone.Url = address + "/comments/c0";
        store.AddCommentToItem(post->Guid, gone);
        // Cleared so that the last prompt read below belongs to this check.
        m_prompter->asked.clear();
        EXPECT_EQ(form->CheckCommentsOf(post, false), 2);
        ASSERT_FALSE(m_prompter->asked.empty()) << [&] {
            QString all;
            for (const auto &r : m_prompter->asked)
                all += r.text + " | ";
            return all.toStdString();
        }();
        EXPECT_EQ(m_prompter->asked.back().text, "\"Post 10\" has 2 comment(s) on its blog.");
    }
    TLocalXML store(m_home.dataFolder());
    TPublishItem *post = hostedPost(store);
    ASSERT_TRUE(post && post->Comments);
    // One old comment was stored and two came from the service: a merge would give three, a
    // replacement gives two.
    ASSERT_EQ(post->Comments->Count(), 2) << "the comment gone from the service is gone here";
    const TBlogComment *cid = post->Comments->GetItem(0);
    EXPECT_EQ(cid->AuthorName, "Cid");
    EXPECT_EQ(cid->AuthorEmail, "cid@example.org");
    EXPECT_EQ(cid->Body, "Nice &lt;b&gt;post&lt;/b&gt;") << "a text comment is kept as text";
    EXPECT_TRUE(cid->Published);
    EXPECT_EQ(cid->Url, address + "/comments/" + firstId);

    EXPECT_TRUE(form->DeleteCommentOf(post, *cid));
    EXPECT_EQ(m_service.comments("ann").size(), 1);
    EXPECT_EQ(m_service.comments("ann")[0].authorName, "Dee");
    // A fresh store again, because the earlier one was loaded before the deletion.
    TLocalXML after(m_home.dataFolder());
    TPublishItem *again = hostedPost(after);
    ASSERT_TRUE(again && again->Comments);
    ASSERT_EQ(again->Comments->Count(), 1);
    EXPECT_EQ(again->Comments->GetItem(0)->AuthorName, "Dee");

    // The service down: said, and nothing stored is lost.
    m_service.stop();
    m_prompter->asked.clear();
    EXPECT_EQ(form->CheckCommentsOf(again, false), 0);
    ASSERT_FALSE(m_prompter->asked.empty());
    EXPECT_EQ(m_prompter->asked.back().kind, plat::PromptKind::Warning);
    EXPECT_TRUE(m_prompter->asked.back().text.contains("could not be read")) << m_prompter->asked.back().text.toStdString();
    TLocalXML kept(m_home.dataFolder());
    // An unreachable service must not be taken for an empty list of comments, which would replace
    // the stored ones with nothing; the one left after the deletion is still there.
    EXPECT_EQ(hostedPost(kept)->Comments->Count(), 1);
}

// No main window here: the dialog is built directly over a store and preferences, so its slots can
// be called without a modal loop.
TEST_F(PublishForm, TheListTicksWhatChangedAndSortsByItsHeader)
{
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    // Only "Post 2" is marked as published and unchanged, which makes it the one row without a
    // tick.
    store.MarkPublished("Post 2", "My Blog", QString(), store.Items->GetItem(1)->Guid);
    TLocalXML reloaded(m_home.dataFolder());
    reloaded.LoadAllItems();
    // The preferences and the store are handed to the dialog by pointer, so they are declared
    // before it and destroyed after it.
    TqxPreferences prefs(m_home.dataFolder());
    prefs.Load();
    TfrmPublishItems dialog;
    dialog.SetDataFolder(m_home.dataFolder());
    dialog.SetPreferences(&prefs);
    dialog.SetLocalXml(&reloaded);
    dialog.show();
    QAbstractItemModel *model = dialog.vrtlPublish->model();
    ASSERT_EQ(model->rowCount(), 4);
    // Sorted by date added, newest first (the stored default).
    QStringList titles, ticks;
    // Column 0 carries the tick as a check state, column 2 the title.
    for (int r = 0; r < 4; ++r) {
        titles << model->index(r, 2).data().toString();
        ticks << (model->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "x" : "-");
    }
    EXPECT_EQ(titles, QStringList({"Post 10", "Post 3", "Post 2", "Post 1"}));
    EXPECT_EQ(ticks, QStringList({"x", "x", "-", "x"}));

    // Row 2 is the published "Post 2". "Select all" ticks it too, and "Modified only", starting
    // from no ticks at all, must set row 3 and leave row 2 empty.
    dialog.btnSelectAllClick();
    EXPECT_EQ(model->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    dialog.btnUnSelectClick();
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    dialog.btnModifiedOnlyClick();
    EXPECT_EQ(model->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model->index(3, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // A header click sorts by that column, the other way round, and is remembered.
    dialog.vrtlPublishHeaderClick(3);
    // Column 3 holds the blog's name. The click turns the order round to direction 0, which is
    // ascending, so "Hosted" comes before "My Blog".
    EXPECT_EQ(model->index(0, 3).data().toString(), "Hosted");
    // Loaded from disk in a separate object, which shows that the header click itself saved the
    // order.
    TqxPreferences saved(m_home.dataFolder());
    saved.Load();
    EXPECT_EQ(saved.GetPublishItemsSortInfo().Column, 3);
    EXPECT_EQ(saved.GetPublishItemsSortInfo().SortDirection, 0);
    // The status column has no order of its own.
    dialog.vrtlPublishHeaderClick(1);
    EXPECT_EQ(model->index(0, 3).data().toString(), "Hosted");
}

} // namespace
