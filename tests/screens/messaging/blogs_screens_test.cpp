// Pictures of the blog accounts dialog (every page of each kind), each step of the set-up wizard,
// and the comment-mail dialog.
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/ui/formBlogSetupWizard.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formComments.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"
#include "tests/support/ServiceStandIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// These tests fill blog accounts or wizard boxes with sample values, move through the pages and
// save a picture of each. The accounts live in a TBlogSettings object that the dialog is given by
// pointer, so it is declared first and outlives the dialog. Shipped templates are copied into a
// temporary data folder before a window that lists them is told about it. Choices made in code are
// followed by a direct call of the matching handler, so each page is filled before its picture is
// taken.
TEST(BlogsScreens, BlogsDialogPages)
{
    qbtest::PrepareScreens();
    QTemporaryDir dir;
    // The data folder is passed with a slash at its end, both here and to the dialog below; the
    // template paths start from the bare folder and bring their own slash.
    TBlogSettings settings(dir.path() + u'/');
    // Add returns a pointer to the new account inside the settings. The same pointer later tells
    // the dialog which account to select, so the account has to stay in the list until then.
    auto *ftp = settings.Blogs.Add<TFtpBlog>();
    ftp->Name = "Boats and harbours";
    ftp->Link = "http://boats.example.org/";
    ftp->Description = "Notes from the harbour: boats, knots and the weather.";
    ftp->AuthorName = "Ann Lee";
    ftp->AuthorEmail = "ann@example.org";
    ftp->Copyright = "2008 Ann Lee";
    ftp->Language = "en-GB";
    ftp->UserName = "ann";
    ftp->Password = "secret";
    ftp->HostName = "ftp.example.org";
    ftp->InitialDir = "/www/blog/";
    ftp->Port = 21;
    ftp->Passive = true;
    ftp->UseTls = true;
    ftp->ItemsOnIndex = 10;
    ftp->PingEnabled = true;
    ftp->CommentsEnabled = true;
    ftp->CommentsEmail = "comments@example.org";
    ftp->CommentsPassword = "mailsecret";
    ftp->CommentsPop3 = "pop.example.org";
    ftp->Profile.Age = 34;
    ftp->Profile.Gender = 1;
    ftp->Profile.Location = "Harbour town";
    ftp->Profile.Interests = "boats, knots";
    ftp->Profile.AboutMe = "I write about boats.";
    TBlogRoll *roll = ftp->EnsureBlogRoll();
    for (const char *address : {"http://sails.example.org/", "http://knots.example.org/"}) {
        TBlogRollEntry *entry = roll->AddEntry();
        entry->Url = QString::fromLatin1(address);
        entry->Title = entry->Url.mid(7, 5);
    }
    auto *blogger = settings.Blogs.Add<TBloggerBlog>();
    blogger->Name = "Ann at Blogger";
    blogger->Link = "http://ann.blogger.example/";
    blogger->UserName = "ann";
    blogger->Password = "secret";
    auto *hosted = settings.Blogs.Add<TAtomQuillboxBlog>();
    hosted->Name = "Ann's hosted blog";
    hosted->Link = "http://hosted.example/ann/";
    hosted->UserName = "ann";
    hosted->Password = "secret";
    hosted->AuthorName = "Ann Lee";
    hosted->Language = "de-AT";

    // The shipped templates, for the Look page's list and details.
    QDir().mkpath(dir.path() + "/publish/templates");
    // QFile::copy does not create folders, so the target folder has to be there already. It
    // reports a failure just through its result, which is not looked at here; a template that was
    // not copied would show as a gap in the list on the Look page.
    for (const char *name : {"Plain.templ", "Hosted.templ"})
        QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/publish/templates/") + name,
                    dir.path() + "/publish/templates/" + name);

    TfrmBlogs dialog;
    dialog.SetBlogSettings(&settings);
    dialog.DataFolder = dir.path() + u'/';
    dialog.SetSelectedBlog(ftp);
    dialog.FtpCaFile = "/home/ann/certificates/ftp-ca.pem";
    dialog.PingServer = "http://ping.example.org/rpc2";
    dialog.resize(800, 560);
    dialog.show();
    // The pages are named by their widgets and not by position, so the table stays right if the
    // tabs are put in another order. It holds pointers out of the dialog and so has to come after
    // it.
    const struct {
        QWidget *tab;
        const char *name;
    } ftpPages[] = {{dialog.tabGeneralFTP, "frmBlogs_ftp_general"},  {dialog.tabLook, "frmBlogs_ftp_look"},
                    {dialog.tabConnection, "frmBlogs_ftp_connection"}, {dialog.tabBlogRoll, "frmBlogs_ftp_blogroll"},
                    {dialog.tabComments, "frmBlogs_ftp_comments"}, {dialog.tabPing, "frmBlogs_ftp_ping"},
                    {dialog.tabProfile, "frmBlogs_ftp_profile"}};
    for (const auto &page : ftpPages) {
        dialog.pgBlogs->setCurrentWidget(page.tab);
        EXPECT_FALSE(qbtest::SaveScreen(&dialog, QString::fromLatin1(page.name), QSize(800, 560)).isEmpty());
    }
    // Rows follow the order in which the accounts were added: 0 is the FTP one, 1 Blogger and 2
    // the hosted one.
    dialog.lstbxBlogs->setCurrentRow(1);
    dialog.ShowBlog(1);
    // A braced list in a range-for needs elements of one type. Each pair is deduced with a plain
    // character pointer, so names of different lengths still fit together.
    for (const auto &page : {std::pair{dialog.tabGeneralBlogger, "frmBlogs_blogger_general"},
                             std::pair{dialog.tabConnection, "frmBlogs_blogger_connection"}}) {
        dialog.pgBlogs->setCurrentWidget(page.first);
        EXPECT_FALSE(qbtest::SaveScreen(&dialog, QString::fromLatin1(page.second), QSize(800, 560)).isEmpty());
    }
    dialog.lstbxBlogs->setCurrentRow(2);
    dialog.ShowBlog(2);
    EXPECT_FALSE(qbtest::SaveScreen(&dialog, "frmBlogs_hosted_general", QSize(800, 560)).isEmpty());

    // No account yet: every page until a service is chosen.
    TBlogSettings none(dir.path() + u'/');
    TfrmBlogs empty;
    // These settings get no account, and the dialog has to cope with an empty list when it is
    // shown.
    empty.SetBlogSettings(&none);
    empty.show();
    EXPECT_FALSE(qbtest::SaveScreen(&empty, "frmBlogs_empty", QSize(800, 560)).isEmpty());
}

TEST(BlogsScreens, WizardSteps)
{
    qbtest::PrepareScreens();
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/publish/templates");
    QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/publish/templates/Plain.templ"),
                dir.path() + "/publish/templates/Plain.templ");
    TfrmBlogSetupWizard wizard;
    wizard.DataFolder = dir.path() + u'/';
    wizard.show();
    // The entry is looked up by its text, so the test does not depend on its place in the list; a
    // text that is not there would give -1 and leave nothing chosen.
    wizard.cmbxBlogTypes->setCurrentIndex(wizard.cmbxBlogTypes->findText("FTP"));
    wizard.cmbxBlogToCreateChange(wizard.cmbxBlogTypes->currentIndex());
    EXPECT_FALSE(qbtest::SaveScreen(&wizard, "frmBlogSetupWizard_0_type", QSize(520, 400)).isEmpty());
    // The boxes of the later steps are filled while the first is still in front; they exist from
    // the start, and each Next then finds its required values in place.
    wizard.edtUserName->setText("ann");
    wizard.edtPassword->setText("secret");
    wizard.edtName->setText("Ann Lee");
    wizard.edtEmail->setText("ann@example.org");
    wizard.edtFtpBlogName->setText("Boats and harbours");
    wizard.edtFtpBlogUrl->setText("http://boats.example.org/");
    wizard.mmFtpDescription->setPlainText("Notes from the harbour.");
    wizard.edtRootDirectory->setText("/www/blog/");
    wizard.chkTls->setChecked(true);
    wizard.edtLocation->setText("Harbour town");
    // The names are in the order in which Next reaches the steps. The digit in a name is no
    // running number: the look step, 3, comes after the blog step, 6.
    const char *names[] = {"1_author", "6_blog", "3_look", "7_server", "4_ping", "5_profile"};
    for (const char *name : names) {
        // The click comes before the picture, since the type step was saved ahead of the loop. Six
        // clicks therefore lead from the type step to the profile.
        wizard.btnNext->click();
        EXPECT_FALSE(
            qbtest::SaveScreen(&wizard, QStringLiteral("frmBlogSetupWizard_") + QString::fromLatin1(name), QSize(520, 400))
                .isEmpty());
    }
    // A step whose required boxes are empty, tinted.
    wizard.btnPrevious->click();
    // Two steps back from the profile pass the ping step and reach the server step, where the
    // domain box is cleared. Next is then expected to stay on that step.
    wizard.btnPrevious->click();
    wizard.edtDomainName->clear();
    wizard.btnNext->click();
    EXPECT_FALSE(qbtest::SaveScreen(&wizard, "frmBlogSetupWizard_7_missing", QSize(520, 400)).isEmpty());
}

// The hosted kind: its blog page with the service's domains (the stand-in), and without a service.
TEST(BlogsScreens, WizardHostedSteps)
{
    qbtest::PrepareScreens();
    qbtest::ServiceStandIn service;
    // The service is started before its address is read into the settings below.
    service.start();
    TServiceSettings settings;
    settings.ServiceHost = service.base();
    settings.BlogUser = service.blogUser;
    settings.BlogPassword = service.blogPassword;
    TfrmBlogSetupWizard wizard;
    // The settings are in place before the hosted kind is chosen, because that choice is what
    // leads to the list of domains being asked for.
    wizard.Service = settings;
    wizard.show();
    wizard.cmbxBlogTypes->setCurrentIndex(0);
    wizard.cmbxBlogToCreateChange(0);
    // Both conditions matter: the list has to hold a domain and the wizard has to be done waiting,
    // or the Next click below could come while a request is still under way.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return wizard.cmbxDomains->count() > 0 && !wizard.Waiting(); }));
    wizard.btnNext->click();
    wizard.edtUserName->setText("annblog");
    wizard.edtPassword->setText("secret");
    wizard.edtName->setText("Ann Lee");
    wizard.edtEmail->setText("ann@example.org");
    wizard.btnNext->click();
    wizard.edtBlogName->setText("Harbour notes");
    wizard.mmDescription->setPlainText("Notes from the harbour.");
    EXPECT_FALSE(qbtest::SaveScreen(&wizard, "frmBlogSetupWizard_2_hosted", QSize(520, 400)).isEmpty());

    // This wizard gets no service settings, so there is no answer to wait for and the picture is
    // taken straight after the choice.
    TfrmBlogSetupWizard none;
    none.show();
    none.cmbxBlogTypes->setCurrentIndex(0);
    none.cmbxBlogToCreateChange(0);
    EXPECT_FALSE(qbtest::SaveScreen(&none, "frmBlogSetupWizard_0_noservice", QSize(520, 400)).isEmpty());
}

TEST(BlogsScreens, CommentMailDialog)
{
    qbtest::PrepareScreens();
    TfrmComments dialog;
    dialog.lblEmailSubject->setText("[QUILLBOX] {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    dialog.lblFoundComments->setText("Found 2 comment[s]");
    dialog.ProgressBar->setRange(0, 5);
    // Three of five puts the bar at 60 percent, a fixed value with no mail fetched.
    dialog.ProgressBar->setValue(3);
    dialog.tmrCheckEmail->stop();
    // The interval of 3600000 milliseconds is an hour. Setting it does not start a stopped timer,
    // and should showing the dialog start it again, it still would not fire while the picture is
    // taken.
    dialog.tmrCheckEmail->setInterval(3600000);
    EXPECT_FALSE(qbtest::SaveScreen(&dialog, "frmComments").isEmpty());
    // Stopped once more in case showing the dialog has started the timer, so that no mail check
    // follows the picture.
    dialog.tmrCheckEmail->stop();
}

} // namespace
