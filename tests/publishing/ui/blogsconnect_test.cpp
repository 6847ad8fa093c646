// The blog accounts dialog and the set-up wizard joined to the windows they open: "Get" opens the
// FTP folder chooser over the typed connection (a real FTP server) and the chosen folder becomes
// the root folder. The chooser runs modal, as the program shows it; the test answers it once it
// is the active modal window.
#include "mainwindow/Prompter.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/ui/formBlogSetupWizard.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formShowFtpDirectories.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

using qbtest::PumpUntil;

const QString Tint = QStringLiteral("background-color: rgb(255, 255, 211);");

// Runs answer on the modal window of type T once it is shown (within the caller's exec()).
template <class T>
void WhenModal(std::function<void(T &)> answer)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto *window = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*window);
        }
    });
    poll->start();
}

// In the chooser: waits for the top folders, opens "site" and takes its child (or "site" itself).
std::function<void(TfrmShowFtpDirectories &)> Choose(const QString &child, QStringList *seenTop = nullptr)
{
    return [child, seenTop](TfrmShowFtpDirectories &chooser) {
        const bool listed =
            PumpUntil([&] { return chooser.tvDirectories->topLevelItemCount() > 0 && !chooser.Busy(); }, 20000);
        if (!listed) {
            chooser.reject();
            return;
        }
        if (seenTop)
            for (int i = 0; i < chooser.tvDirectories->topLevelItemCount(); ++i)
                *seenTop << chooser.tvDirectories->topLevelItem(i)->text(0);
        QTreeWidgetItem *site = chooser.tvDirectories->findItems("site", Qt::MatchExactly).value(0);
        if (!site) {
            chooser.reject();
            return;
        }
        chooser.tvDirectories->setCurrentItem(site);
        if (!child.isEmpty()) {
            chooser.tvDirectoriesDblClick();
            PumpUntil([&] { return site->childCount() > 0 && !chooser.Busy(); }, 20000);
            for (int i = 0; i < site->childCount(); ++i)
                if (site->child(i)->text(0) == child)
                    chooser.tvDirectories->setCurrentItem(site->child(i));
        }
        chooser.btnOk->click();
    };
}

class BlogsConnect : public ::testing::Test {
protected:
    void startFtp(bool tls)
    {
        server = std::make_unique<qbtest::FtpTestServer>(tls);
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
    TBlogSettings settings(dir.path() + u'/');
    TfrmBlogs dialog;
    dialog.SetBlogSettings(&settings);
    dialog.DataFolder = dir.path() + u'/';
    dialog.show();
    dialog.ShowFtpPages();

    // No user name: said, tinted, nothing opened.
    dialog.btnFtpGetInitialDirectory->click();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text,
              "You need to specify a username, password and hostname before you can connect.");
    EXPECT_EQ(dialog.edtFtpUserName->styleSheet(), Tint);
    EXPECT_EQ(dialog.edtFtpHost->styleSheet(), Tint);

    dialog.edtFtpUserName->setText(server->user());
    dialog.edtFtpPassword->setText(server->password());
    dialog.edtFtpHost->setText(" 127.0.0.1 ");
    dialog.edtFtpPort->setText(QString::number(server->port()));
    dialog.chkPassive->setChecked(true);
    QStringList top;
    WhenModal<TfrmShowFtpDirectories>(Choose("www", &top));
    dialog.btnFtpGetInitialDirectory->click();
    top.sort();
    EXPECT_EQ(top, QStringList({"logs", "site"}));
    EXPECT_EQ(dialog.edtFtpRootDir->text(), "/site/www/");

    // Cancel keeps what the box holds.
    WhenModal<TfrmShowFtpDirectories>([](TfrmShowFtpDirectories &chooser) { chooser.btnCancel->click(); });
    dialog.btnFtpGetInitialDirectory->click();
    EXPECT_EQ(dialog.edtFtpRootDir->text(), "/site/www/");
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
    dialog.FtpCaFile = server->caFile();
    dialog.show();
    ASSERT_TRUE(dialog.chkFtpTls->isChecked());

    WhenModal<TfrmShowFtpDirectories>(Choose("old"));
    dialog.btnFtpGetInitialDirectory->click();
    EXPECT_EQ(dialog.edtFtpRootDir->text(), "/site/old/");
    EXPECT_TRUE(prompter->asked.empty());

    dialog.chkFtpTls->setChecked(false);
    WhenModal<TfrmShowFtpDirectories>([this](TfrmShowFtpDirectories &chooser) {
        PumpUntil([&] { return !prompter->asked.empty() && !chooser.Busy(); }, 20000);
        chooser.btnCancel->click();
    });
    dialog.btnFtpGetInitialDirectory->click();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].kind, plat::PromptKind::Error);
    EXPECT_FALSE(prompter->asked[0].text.contains(server->password()));

    // Off and on again through the file.
    for (bool tls : {false, true}) {
        dialog.chkFtpTls->setChecked(tls);
        dialog.btnOk->click();
        ASSERT_EQ(dialog.result(), 1);
        dialog.StoreEditorAndSave();
        TBlogSettings after(data);
        after.Load();
        const auto *blog = dynamic_cast<const TFtpBlog *>(after.Blogs.GetItem(0));
        ASSERT_TRUE(blog);
        EXPECT_EQ(blog->UseTls, tls);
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
    wizard.cmbxBlogToCreateChange(wizard.cmbxBlogTypes->currentIndex());
    wizard.btnDoneClick();
    std::unique_ptr<TCustomBlog> made = wizard.TakeAccount();
    const auto *ftp = dynamic_cast<const TFtpBlog *>(made.get());
    ASSERT_TRUE(ftp);
    EXPECT_TRUE(ftp->UseTls);
    EXPECT_EQ(ftp->InitialDir, "/site/www/");
}

} // namespace
