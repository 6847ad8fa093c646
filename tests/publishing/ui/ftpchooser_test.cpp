// The FTP directory chooser against a real FTP server (pyftpdlib): the top folders once shown,
// sub-folders on a double click, the chosen folder as an absolute path; a refused login reported
// without the password. The listing runs on a worker while the window's loop keeps turning.
#include "platform/ui/Prompter.h"
#include "publishing/ui/formShowFtpDirectories.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QDir>
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

void point(TfrmShowFtpDirectories &dialog, const qbtest::FtpTestServer &server, const QString &password)
{
    dialog.SetPassive(true);
    dialog.SetUserName(server.user());
    dialog.SetPassword(password);
    dialog.SetHost("127.0.0.1");
    dialog.SetPort(server.port());
}

TEST(FtpChooser, ListsFoldersAndGivesTheChosenOne)
{
    qbtest::FtpTestServer server;
    ASSERT_NO_THROW(server.start());
    for (const char *folder : {"/site/www", "/site/old stuff", "/logs"})
        QDir().mkpath(server.root() + folder);
    plat::ScopedPrompter prompter;
    TfrmShowFtpDirectories dialog;
    point(dialog, server, server.password());
    dialog.show();
    ASSERT_TRUE(PumpUntil([&] { return dialog.tvDirectories->topLevelItemCount() == 2 && !dialog.Busy(); }, 20000))
        << dialog.lblStatus->text().toStdString();
    QStringList top;
    for (int i = 0; i < 2; ++i)
        top << dialog.tvDirectories->topLevelItem(i)->text(0);
    top.sort();
    EXPECT_EQ(top, QStringList({"logs", "site"}));

    // OK without a chosen folder leaves the window open.
    dialog.btnOkClick();
    EXPECT_TRUE(dialog.isVisible());

    QTreeWidgetItem *site = dialog.tvDirectories->findItems("site", Qt::MatchExactly).value(0);
    ASSERT_TRUE(site);
    dialog.tvDirectories->setCurrentItem(site);
    dialog.tvDirectoriesDblClick();
    ASSERT_TRUE(PumpUntil([&] { return site->childCount() == 2 && !dialog.Busy(); }, 20000));
    // A second double click on a node with children lists nothing again.
    dialog.tvDirectoriesDblClick();
    EXPECT_FALSE(dialog.Busy());
    QTreeWidgetItem *www = nullptr;
    for (int i = 0; i < site->childCount(); ++i)
        if (site->child(i)->text(0) == "www")
            www = site->child(i);
    ASSERT_TRUE(www);
    dialog.tvDirectories->setCurrentItem(www);
    dialog.btnOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDirectory(), "/site/www/");
    EXPECT_TRUE(prompter->asked.empty());
}

TEST(FtpChooser, ARefusedLoginIsReportedWithoutThePassword)
{
    qbtest::FtpTestServer server;
    ASSERT_NO_THROW(server.start());
    plat::ScopedPrompter prompter;
    TfrmShowFtpDirectories dialog;
    point(dialog, server, "Wrong-Pass-77");
    dialog.show();
    ASSERT_TRUE(PumpUntil([&] { return !prompter->asked.empty(); }, 20000));
    EXPECT_FALSE(prompter->asked[0].text.contains("Wrong-Pass-77"));
    EXPECT_EQ(dialog.tvDirectories->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.isVisible()); // the user can still cancel
}

} // namespace
