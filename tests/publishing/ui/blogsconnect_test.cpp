// The blog accounts dialog and the set-up wizard joined to the windows they open: "Get" opens the
// FTP folder chooser over the typed connection (a real FTP server) and the chosen folder becomes
// the root folder; the explicit-TLS tick; the wizard's hosted kind and the "here" link create the
// blog at the service stand-in. Modal windows run as the program shows them; the test answers
// each once it is the active modal window.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/ui/formBlogSetupWizard.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formShowFtpDirectories.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/FtpTestServer.h"
#include "publishing/QuillboxNet.h"
#include "publishing/ui/formCreateQuillboxBlog.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ServiceStandIn.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

using qbtest::PumpUntil;

// Compared with styleSheet() as a whole string, so any change in its spelling, even a blank, fails
// the tests that look for a tinted box.
const QString Tint = QStringLiteral("background-color: rgb(255, 255, 211);");

// Runs answer on the modal window of type T once it is shown (within the caller's exec()).
template <class T>
void WhenModal(std::function<void(T &)> answer)
{
    // exec() does not return until its window closes, so the answer has to be set up before the
    // click that opens the window. The timer then ticks inside the window's own event loop. Each
    // call answers one window; if none of type T appears, the timer goes on polling.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        // The cast gives null both when no modal window is up and when it is of another type, and
        // in either case the next tick tries again.
        if (auto *window = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the answer runs, because answers may pump events themselves and
            // another tick would then start the same answer a second time.
            poll->stop();
            // Deleted later and not at once, since the timer is still emitting the signal that
            // called this code.
            poll->deleteLater();
            answer(*window);
        }
    });
    poll->start();
}

// In the chooser: waits for the top folders, opens "site" and takes its child (or "site" itself).
std::function<void(TfrmShowFtpDirectories &)> Choose(const QString &child, QStringList *seenTop = nullptr)
{
    // The returned function keeps the pointer seenTop and runs later, so the list it points to
    // must live until the chooser has closed.
    return [child, seenTop](TfrmShowFtpDirectories &chooser) {
        // The folders arrive while events are pumped. Waiting for Busy() to end as well makes sure
        // that the listing is complete before it is read.
        const bool listed =
            PumpUntil([&] { return chooser.tvDirectories->topLevelItemCount() > 0 && !chooser.Busy(); }, 20000);
        if (!listed) {
            // Closing the window lets the caller's exec() return. Without this a failed listing
            // would hang the test instead of failing its expectations.
            chooser.reject();
            return;
        }
        if (seenTop)
            for (int i = 0; i < chooser.tvDirectories->topLevelItemCount(); ++i)
                *seenTop << chooser.tvDirectories->topLevelItem(i)->text(0);
        // value(0) gives null for an empty result, so a missing folder ends in the reject below.
        QTreeWidgetItem *site = chooser.tvDirectories->findItems("site", Qt::MatchExactly).value(0);
        if (!site) {
            chooser.reject();
            return;
        }
        chooser.tvDirectories->setCurrentItem(site);
        if (!child.isEmpty()) {
            // Opening a folder requests its children from the server, so they are not there yet
            // when this call returns.
            chooser.tvDirectoriesDblClick();
            PumpUntil([&] { return site->childCount() > 0 && !chooser.Busy(); }, 20000);
            // If no child has the wanted name, "site" stays the current item and OK returns that
            // folder, which the caller's check of the path then shows.
            for (int i = 0; i < site->childCount(); ++i)
                if (site->child(i)->text(0) == child)
                    chooser.tvDirectories->setCurrentItem(site->child(i));
        }
        chooser.btnOk->click();
    };
}

// The FTP server is made by each test through startFtp, because the tests differ in whether it
// demands TLS. The prompter records what the windows say, so the tests can count and read messages
// without anyone answering them.
class BlogsConnect : public ::testing::Test {
protected:
    void startFtp(bool tls)
    {
        server = std::make_unique<qbtest::FtpTestServer>(tls);
        // A failed assertion here ends only this helper and marks the test as failed; the test's
        // own code still goes on after the call.
        ASSERT_NO_THROW(server->start());
        for (const char *folder : {"/site/www", "/site/old", "/logs"})
            QDir().mkpath(server->root() + folder);
    }

    QTemporaryDir dir;
    std::unique_ptr<qbtest::FtpTestServer> server;
    plat::ScopedPrompter prompter;
};

TEST_F(BlogsConnect, GetOnTheConnectionPageFillsTheRootFolder)
{
    startFtp(false);
    // QTemporaryDir gives its path without a closing slash, and the settings are handed a folder
    // name that ends in one.
    TBlogSettings settings(dir.path() + u'/');
    TfrmBlogs dialog;
    dialog.SetBlogSettings(&settings);
    dialog.DataFolder = dir.path() + u'/';
    dialog.show();
    dialog.ShowFtpPages();

    // No user name: said, tinted, nothing opened.
    dialog.btnFtpGetInitialDirectory->click();
    // No answer was set up for a chooser, so the click has to come back on its own after the
    // message.
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text,
              "You need to specify a username, password and hostname before you can connect.");
    EXPECT_EQ(dialog.edtFtpUserName->styleSheet(), Tint);
    EXPECT_EQ(dialog.edtFtpHost->styleSheet(), Tint);

    dialog.edtFtpUserName->setText(server->user());
    dialog.edtFtpPassword->setText(server->password());
    // The blanks around the host are deliberate: the connection below has to work in spite of
    // them.
    dialog.edtFtpHost->setText(" 127.0.0.1 ");
    dialog.edtFtpPort->setText(QString::number(server->port()));
    dialog.chkPassive->setChecked(true);
    QStringList top;
    // Set up before the click, which returns only after the chooser has been answered.
    WhenModal<TfrmShowFtpDirectories>(Choose("www", &top));
    dialog.btnFtpGetInitialDirectory->click();
    // Sorted so that the comparison does not depend on the order in which the server lists its
    // folders.
    top.sort();
    EXPECT_EQ(top, QStringList({"logs", "site"}));
    // The chosen folder arrives as a full path with a slash at both ends: "www" inside "site"
    // becomes "/site/www/".
    EXPECT_EQ(dialog.edtFtpRootDir->text(), "/site/www/");

    // Cancel keeps what the box holds.
    WhenModal<TfrmShowFtpDirectories>([](TfrmShowFtpDirectories &chooser) { chooser.btnCancel->click(); });
    dialog.btnFtpGetInitialDirectory->click();
    EXPECT_EQ(dialog.edtFtpRootDir->text(), "/site/www/");
    // Still the one message from the empty form, so neither the successful choice nor the cancel
    // said anything.
    EXPECT_EQ(prompter->asked.size(), 1u);
}

TEST_F(BlogsConnect, GetInTheWizardsServerStepFillsTheRootDirectory)
{
    startFtp(false);
    TfrmBlogSetupWizard wizard;
    wizard.show();
    wizard.edtUserName->setText(server->user());
    wizard.edtPassword->setText(server->password());
    wizard.edtDomainName->setText("127.0.0.1");
    wizard.chkPassive->setChecked(true);

    // A port that is no whole number: said, no chooser.
    wizard.edtPort->setText("2x");
    wizard.btnGetInitialDirectories->click();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "'2x' is not a valid integer value");

    wizard.edtPort->setText(QString::number(server->port()));
    // An empty child name makes Choose stay on the top folder, so the result is "/site/".
    WhenModal<TfrmShowFtpDirectories>(Choose(QString()));
    wizard.btnGetInitialDirectories->click();
    EXPECT_EQ(wizard.edtRootDirectory->text(), "/site/");
    EXPECT_EQ(prompter->asked.size(), 1u);
}

// The explicit-TLS tick: loaded from and stored into the account, and used by the chooser against a
// server that demands TLS (without the tick the login is refused and said).
TEST_F(BlogsConnect, TheTlsTickReachesTheAccountAndTheChooser)
{
    startFtp(true);
    const QString data = dir.path() + u'/';
    {
        // The account goes through the file, and this object is gone before the dialog's settings
        // are loaded, so the tick seen below can only come from what was saved.
        TBlogSettings file(data);
        TFtpBlog blog;
        blog.Name = "Boats";
        blog.Link = blog.BlogUrl = "http://boats.example.org/";
        blog.Description = "About boats";
        blog.UserName = server->user();
        blog.Password = server->password();
        blog.HostName = "127.0.0.1";
        blog.Port = server->port();
        blog.Passive = true;
        blog.UseTls = true;
        file.AddBlog(blog);
        file.SaveToFile(file.SettingsFileName());
    }
    TBlogSettings settings(data);
    settings.Load();
    TfrmBlogs dialog;
    dialog.SetBlogSettings(&settings);
    dialog.DataFolder = data;
    // The test server has its own certificate, and this file lets the chooser check it.
    dialog.FtpCaFile = server->caFile();
    dialog.show();
    ASSERT_TRUE(dialog.chkFtpTls->isChecked());

    WhenModal<TfrmShowFtpDirectories>(Choose("old"));
    dialog.btnFtpGetInitialDirectory->click();
    EXPECT_EQ(dialog.edtFtpRootDir->text(), "/site/old/");
    EXPECT_TRUE(prompter->asked.empty());

    // Only the tick changes. Host, port and log-in stay as they were, so the refusal below is due
    // to the missing TLS.
    dialog.chkFtpTls->setChecked(false);
    WhenModal<TfrmShowFtpDirectories>([this](TfrmShowFtpDirectories &chooser) {
        // Waits for both the message and the end of the work, so that Cancel is not pressed while
        // the chooser is still busy.
        PumpUntil([&] { return !prompter->asked.empty() && !chooser.Busy(); }, 20000);
        chooser.btnCancel->click();
    });
    dialog.btnFtpGetInitialDirectory->click();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].kind, plat::PromptKind::Error);
    EXPECT_FALSE(prompter->asked[0].text.contains(server->password()));

    // Off and on again through the file.
    for (bool tls : {false, true}) {
        // The file holds true at this point, so the first pass proves that switching off is saved
        // and the second that switching on is.
        dialog.chkFtpTls->setChecked(tls);
        dialog.btnOk->click();
        ASSERT_EQ(dialog.result(), 1);
        // OK only closes the dialog with result 1. Writing the editor's values to the file is this
        // separate call, which has to come before the file is read again.
        dialog.StoreEditorAndSave();
        // A fresh object reads the file, so the check does not see values that are only in the
        // dialog's memory.
        TBlogSettings after(data);
        after.Load();
        const auto *blog = dynamic_cast<const TFtpBlog *>(after.Blogs.GetItem(0));
        ASSERT_TRUE(blog);
        EXPECT_EQ(blog->UseTls, tls);
        // The folder chosen before the refused attempt is still there, so the failure and the
        // cancel did not clear it.
        EXPECT_EQ(blog->InitialDir, "/site/old/");
    }

    // The wizard's tick: the chooser over TLS, and the account it makes.
    TfrmBlogSetupWizard wizard;
    wizard.FtpCaFile = server->caFile();
    wizard.show();
    wizard.edtUserName->setText(server->user());
    wizard.edtPassword->setText(server->password());
    wizard.edtDomainName->setText("127.0.0.1");
    wizard.edtPort->setText(QString::number(server->port()));
    wizard.chkPassive->setChecked(true);
    wizard.chkTls->setChecked(true);
    WhenModal<TfrmShowFtpDirectories>(Choose("www"));
    wizard.btnGetInitialDirectories->click();
    EXPECT_EQ(wizard.edtRootDirectory->text(), "/site/www/");
    wizard.cmbxBlogTypes->setCurrentIndex(wizard.cmbxBlogTypes->findText("FTP"));
    // Called by hand after the index is set, so that the wizard has taken over the FTP kind before
    // Done builds the account from it.
    wizard.cmbxBlogToCreateChange(wizard.cmbxBlogTypes->currentIndex());
    wizard.btnDoneClick();
    // TakeAccount hands over ownership. The pointer taken from it below looks into the same
    // object, so made has to outlive it.
    std::unique_ptr<TCustomBlog> made = wizard.TakeAccount();
    const auto *ftp = dynamic_cast<const TFtpBlog *>(made.get());
    ASSERT_TRUE(ftp);
    EXPECT_TRUE(ftp->UseTls);
    EXPECT_EQ(ftp->InitialDir, "/site/www/");
}

// ---- hosted blogs ----

class HostedBlogs : public ::testing::Test {
protected:
    // The settings are only prepared here. A test has to assign them to the wizard or dialog
    // itself, and leaving that out is how the tests without a service are made.
    void SetUp() override
    {
        service.start();
        settings.ServiceHost = service.base();
        settings.BlogUser = service.blogUser;
        settings.BlogPassword = service.blogPassword;
    }

    // Chooses the hosted kind and walks to the last step with the given log-in.
    static void walk(TfrmBlogSetupWizard &w, const QString &user, const QString &password)
    {
        w.show();
        w.cmbxBlogTypes->setCurrentIndex(w.cmbxBlogTypes->findText("Quillbox"));
        w.cmbxBlogToCreateChange(w.cmbxBlogTypes->currentIndex());
        // Leaves the page where the kind is chosen for the log-in page, which has to be filled
        // before the next step.
        w.btnNext->click();
        w.edtUserName->setText(user);
        w.edtPassword->setText(password);
        w.edtName->setText("Ann Lee");
        w.edtEmail->setText("ann@example.org");
        w.btnNext->click();
        w.btnNext->click(); // blog name missing: tinted, no step
        w.edtBlogName->setText("Harbour notes");
        w.mmDescription->setPlainText("Boats");
        // With the blog name filled in, three steps lead from page 2 to page 5, where Done is. The
        // domain list may still be on its way then, so callers wait for Waiting() to end before
        // they press Done.
        for (int step = 0; step < 3; ++step)
            w.btnNext->click();
    }

    qbtest::ServiceStandIn service;
    TServiceSettings settings;
    plat::ScopedPrompter prompter;
};

TEST_F(HostedBlogs, TheWizardCreatesTheBlogAndMakesItsAccount)
{
    TfrmBlogSetupWizard w;
    w.Service = settings;
    EXPECT_EQ(w.cmbxBlogTypes->itemText(0), "Quillbox");
    EXPECT_EQ(w.cmbxBlogTypes->itemText(1), "FTP");
    w.show();
    w.cmbxBlogTypes->setCurrentIndex(0);
    w.cmbxBlogToCreateChange(0);
    // Choosing the hosted kind starts a request for the domains, and the list is complete only
    // when both entries are in and the wizard no longer waits.
    ASSERT_TRUE(PumpUntil([&] { return w.cmbxDomains->count() == 2 && !w.Waiting(); }));
    EXPECT_EQ(w.cmbxDomains->currentText(), "writers.example"); // the default first
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), 1);
    w.edtUserName->setText("annblog");
    w.edtPassword->setText("pass word");
    w.edtName->setText("Ann Lee");
    w.edtEmail->setText("ann@example.org");
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), 2);
    // The user name becomes the first part of the blog's address, and the chosen domain supplies
    // the rest: "annblog." and "writers.example".
    EXPECT_EQ(w.lblBlogUrl->text(), "annblog.");
    w.btnNext->click();
    // The page number has not moved, because the blog name is still empty.
    EXPECT_EQ(w.CurrentPage(), 2);
    EXPECT_EQ(w.edtBlogName->styleSheet(), Tint);
    w.edtBlogName->setText("Harbour notes");
    w.mmDescription->setPlainText("Boats");
    const int expected[] = {3, 4, 5};
    for (int page : expected) {
        w.btnNext->click();
        EXPECT_EQ(w.CurrentPage(), page);
    }
    EXPECT_TRUE(w.btnDone->isVisible());
    w.edtAge->setText("41");
    w.btnDone->click();
    // Ends on success, when the window closes, or on a message with the window still open, so a
    // failure is reported by the checks below without waiting for the time limit.
    ASSERT_TRUE(PumpUntil([&] { return !w.isVisible() || (!w.Waiting() && !prompter->asked.empty()); }));
    EXPECT_EQ(w.result(), 1);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "The Blog at " + service.blogFeed("annblog") + " was created successfully.");
    std::unique_ptr<TCustomBlog> made = w.TakeAccount();
    const auto *blog = dynamic_cast<const TAtomQuillboxBlog *>(made.get());
    ASSERT_TRUE(blog);
    // Link holds the address of the feed at the service, while BlogUrl is the public address built
    // from user name and domain.
    EXPECT_EQ(blog->Link, service.blogFeed("annblog"));
    EXPECT_EQ(blog->BlogUrl, "http://annblog.writers.example");
    EXPECT_EQ(blog->Name, "Harbour notes");
    EXPECT_EQ(blog->UserName, "annblog");
    EXPECT_EQ(blog->Password, "pass word");
    EXPECT_EQ(blog->AuthorName, "Ann Lee");
    EXPECT_EQ(blog->Description, "Boats");
    EXPECT_EQ(blog->Profile.Age, 41);
    // Looks at the service's side as well, since a complete account alone would not prove that the
    // blog was created there.
    EXPECT_TRUE(service.user("annblog").hasBlog);
    EXPECT_EQ(service.user("annblog").blogTitle, "Harbour notes");
}

TEST_F(HostedBlogs, ExistingAndTakenNamesInTheWizard)
{
    QString address;
    // The blog is made beforehand without the wizard, and 201 confirms that it is new. Its
    // password decides what follows: the wizard is answered with 200 when it sends "pass" and with
    // 409 when it sends "other".
    ASSERT_EQ(TCreateQuillboxBlog(settings).CreateBlog("annblog", "pass", "Old title", "blogs.example", "old@example.org",
                                                       "", address),
              201);

    // 200 and Yes: the service's title and domain.
    {
        TfrmBlogSetupWizard w;
        w.Service = settings;
        walk(w, "annblog", "pass");
        ASSERT_TRUE(PumpUntil([&] { return !w.Waiting(); }));
        // Queued before the click, because the question is asked while the wizard handles the
        // service's answer.
        prompter->Queue(plat::mrYes);
        w.btnDone->click();
        ASSERT_TRUE(PumpUntil([&] { return !w.isVisible(); }));
        EXPECT_TRUE(prompter->asked.back().text.startsWith("Quillbox has found an existing blog for annblog."));
        std::unique_ptr<TCustomBlog> made = w.TakeAccount();
        ASSERT_TRUE(made);
        // The wizard was given "Harbour notes" and would offer writers.example first, yet the
        // account takes the title and domain of the blog that exists.
        EXPECT_EQ(made->Name, "Old title");
        EXPECT_EQ(made->BlogUrl, "http://annblog.blogs.example");
        EXPECT_EQ(made->Link, service.blogFeed("annblog"));
    }
    // 409 and Yes: back to the first step with the user name tinted; the rest kept; no account.
    TfrmBlogSetupWizard w;
    w.Service = settings;
    walk(w, "annblog", "other");
    ASSERT_TRUE(PumpUntil([&] { return !w.Waiting(); }));
    prompter->Queue(plat::mrYes);
    // The list still holds the messages of the first wizard, so the wait below looks for growth
    // and not just for an entry.
    const size_t asked = prompter->asked.size();
    w.btnDone->click();
    ASSERT_TRUE(PumpUntil([&] { return prompter->asked.size() > asked && !w.Waiting(); }));
    EXPECT_EQ(prompter->asked.back().text, "This blog already exists, do you want to choose another username?");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.HasAccount());
    // Position counts the steps and CurrentPage names the page shown, and the two differ here: the
    // first step is now the log-in page, number 1, and no longer the choice of kind.
    EXPECT_EQ(w.Position(), 0);
    EXPECT_EQ(w.CurrentPage(), 1);
    EXPECT_EQ(w.edtUserName->styleSheet(), Tint);
    EXPECT_TRUE(w.btnNext->isVisible());
    EXPECT_FALSE(w.btnDone->isVisible());
    EXPECT_EQ(w.edtBlogName->text(), "Harbour notes");

    // Any other answer: said on the window, no account, the wizard stays.
    service.force("/atom/newblog/", qbtest::HttpResponse::withStatus(500), 1);
    w.edtUserName->setText("freshname");
    // The other boxes kept their text, so a new user name is enough to go from page 1 through 2, 3
    // and 4 to page 5.
    for (int step = 0; step < 4; ++step)
        w.btnNext->click();
    ASSERT_TRUE(w.btnDone->isVisible());
    w.btnDone->click();
    ASSERT_TRUE(PumpUntil([&] { return !w.Waiting(); }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.HasAccount());
    // This failure is told in the status line, and the entries stay on screen for another try.
    EXPECT_FALSE(w.lblStatus->text().isEmpty());
}

TEST_F(HostedBlogs, WithoutAServiceTheWizardSaysSoAndSendsNothing)
{
    TfrmBlogSetupWizard w;
    // The wizard gets no service settings. Walking still works to the last page, because the steps
    // themselves do not depend on the service.
    walk(w, "annblog", "pass");
    EXPECT_TRUE(w.lblStatus->text().contains("not set up"));
    EXPECT_EQ(w.CurrentPage(), 5);
    w.btnDone->click();
    // Gives anything the click may have started a chance to run before the checks that nothing was
    // sent.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.Waiting());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.HasAccount());
    EXPECT_TRUE(w.lblStatus->text().contains("not set up"));
    EXPECT_TRUE(service.requestsTo("/atom/newblog/domains.php").isEmpty());
    EXPECT_TRUE(service.requestsTo("/atom/newblog/").isEmpty());
    // The status line is the only place where the missing service is mentioned; no message box
    // appears.
    EXPECT_TRUE(prompter->asked.empty());
}

// The blogs dialog: the "here" link fills the hosted page from the creation dialog; New hands the
// service to the wizard and loads the hosted account it made.
TEST_F(HostedBlogs, TheBlogsDialogCreatesAHostedBlog)
{
    QTemporaryDir dir;
    TBlogSettings accounts(dir.path() + u'/');
    TfrmBlogs dialog;
    dialog.SetBlogSettings(&accounts);
    dialog.DataFolder = dir.path() + u'/';
    dialog.Service = settings;
    dialog.show();
    dialog.ShowQuillboxPages();

    WhenModal<TfrmCreateQuillboxBlog>([](TfrmCreateQuillboxBlog &create) {
        // The domain list has to be loaded first, since the creation dialog needs a domain for the
        // new blog.
        PumpUntil([&] { return create.cmbxDomain->count() > 0 && !create.Waiting(); });
        create.edtBlogTitle->setText("Harbour notes");
        create.edtUsername->setText("annblog");
        create.edtPassword->setText("pass word");
        create.edtEmail->setText("ann@example.org");
        create.btnOk->click();
    });
    // Emitting the label's signal is what a click on the link does. The creation dialog runs to
    // its end inside this call, so the fields can be checked right after it.
    emit dialog.lblCreateBlog->linkActivated("create");
    EXPECT_EQ(dialog.edtQuillboxUserName->text(), "annblog");
    // The creation dialog is given no author name, so the user name is used for it.
    EXPECT_EQ(dialog.edtQuillboxAuthorName->text(), "annblog");
    EXPECT_EQ(dialog.edtQuillboxPassword->text(), "pass word");
    EXPECT_EQ(dialog.edtQuillboxBlogUrl->text(), service.blogFeed("annblog"));
    EXPECT_EQ(dialog.edtQuillboxBlogTitle->text(), "Harbour notes");
    EXPECT_EQ(dialog.edtQuillboxAuthorEmail->text(), "ann@example.org");
    EXPECT_TRUE(service.user("annblog").hasBlog);

    // Cancel changes nothing.
    WhenModal<TfrmCreateQuillboxBlog>([](TfrmCreateQuillboxBlog &create) { create.btnCancel->click(); });
    dialog.lblCreateBlogClick();
    EXPECT_EQ(dialog.edtQuillboxUserName->text(), "annblog");

    // New with the wizard: the service reaches it, its hosted account lands on the pages.
    dialog.OnShowWizard = [&](TfrmBlogSetupWizard &w) {
        EXPECT_EQ(w.Service.ServiceHost, settings.ServiceHost);
        walk(w, "bobblog", "pass");
        PumpUntil([&] { return !w.Waiting(); });
        w.btnDone->click();
        PumpUntil([&] { return !w.isVisible(); });
        return w.result();
    };
    // Answers the question that New asks before it starts the wizard.
    prompter->Queue(plat::mrYes);
    dialog.btnNewClick();
    EXPECT_EQ(dialog.KindOnScreen(), TfrmBlogs::KindQuillbox);
    EXPECT_EQ(dialog.edtQuillboxUserName->text(), "bobblog");
    // The pages now show the second account, so the values left by the link have been replaced.
    EXPECT_EQ(dialog.edtQuillboxBlogUrl->text(), service.blogFeed("bobblog"));
    EXPECT_TRUE(service.user("bobblog").hasBlog);
}

TEST_F(HostedBlogs, WithoutAServiceTheHereLinkSaysSoAndSendsNothing)
{
    TfrmBlogs dialog;
    dialog.show();
    dialog.ShowQuillboxPages();
    // Stays false if the window never opens, so the expectation after the click also proves that
    // the answer ran.
    bool said = false;
    WhenModal<TfrmCreateQuillboxBlog>([&](TfrmCreateQuillboxBlog &create) {
        // Read while the window is open. OK has to be disabled, so that nothing can be sent
        // without a service.
        said = create.lblStatus->text().contains("not set up") && !create.btnOk->isEnabled();
        create.btnCancel->click();
    });
    dialog.lblCreateBlogClick();
    EXPECT_TRUE(said);
    EXPECT_TRUE(dialog.edtQuillboxUserName->text().isEmpty());
    EXPECT_TRUE(service.requestsTo("/atom/newblog/domains.php").isEmpty());
}

// On the form the program builds: the service of the settings reaches the blogs dialog, and a user
// with no blog gets a hosted blog from "Blog Settings..." and the wizard.
TEST_F(HostedBlogs, AUserWithNoBlogSetsUpAHostedBlogFromBlogSettings)
{
    mwtest::ScopedVar noAlerter{"QB_NO_ALERTER", "1"};
    mwtest::TempHome home;
    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    QDir().mkpath(home.dataFolder());
    {
        // The preferences have to be on disk before the main window is built, because it reads its
        // service settings from there. The block ends this object's life before that.
        TqxPreferences prefs(home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetServiceHost(service.base());
        prefs.SetBlogCreationUser(service.blogUser);
        prefs.SetBlogCreationPassword(service.blogPassword);
        prefs.Save();
    }
    auto form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
    // Drops whatever was said while the program started.
    prompter->asked.clear();
    // The callbacks are nested as the windows are: the form shows the blogs dialog, whose New
    // button shows the wizard. Each returns its window's result to the code that opened it.
    form->OnShowBlogs = [&](TfrmBlogs &d) {
        d.show();
        d.OnShowWizard = [&](TfrmBlogSetupWizard &w) {
            walk(w, "annblog", "pass word");
            PumpUntil([&] { return !w.Waiting(); });
            w.btnDone->click();
            PumpUntil([&] { return !w.isVisible(); });
            return w.result();
        };
        prompter->Queue(plat::mrYes); // start the wizard
        d.btnNewClick();
        // The wizard's account is only in the dialog until OK closes it, and after that the form
        // saves it.
        d.btnOk->click();
        return d.result();
    };
    // The whole chain of windows runs inside this call, so the file can be read as soon as it
    // returns.
    form->FindCommand("aBlogSettings")->trigger();
    TBlogSettings saved(TForm1::GetDataFolder());
    saved.Load();
    ASSERT_EQ(saved.Blogs.Count(), 1);
    const TCustomBlog *blog = saved.Blogs.GetItem(0);
    // The kind is checked as well as the texts, because it has to survive being saved and loaded
    // again.
    EXPECT_EQ(blog->Kind(), TBlogKind::AtomQuillbox);
    EXPECT_EQ(blog->Name, "Harbour notes");
    EXPECT_EQ(blog->UserName, "annblog");
    EXPECT_EQ(blog->Password, "pass word");
    EXPECT_EQ(blog->Link, service.blogFeed("annblog"));
    EXPECT_TRUE(service.user("annblog").hasBlog);
}

} // namespace
