// Pictures of the messaging dialogs.
#include "publishing/ui/formMessaging.h"
#include "publishing/ui/formXmppAccount.h"
#include "tests/support/Screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Fills four messaging dialogs with made-up values, through their setters or directly through
// their widgets, and saves a picture of each. The dialogs are parentless locals that the test
// itself never runs modally. Only a non-empty file name from SaveScreen is checked, so a changed
// layout passes and has to be noticed in the picture.
TEST(MessagingScreens, Dialogs)
{
    qbtest::PrepareScreens();
    TfrmSendQuillboxMessage send(nullptr);
    send.SetRecipients({"ann@quillbox.example", "bob"});
    send.SetInitialHtml("Found at <a href=\"http://example.org/page\">http://example.org/page</a><br><br>"
                        "<b>An interesting page</b> about reading workbenches and the words they learn.");
    EXPECT_FALSE(qbtest::SaveScreen(&send, "frmSendQuillboxMessage", QSize(520, 420)).isEmpty());

    TfrmAddContact add(nullptr, "quillbox.example");
    add.AddGroup("Friends");
    add.AddGroup("Work");
    add.edtUsername->setText("ann@mail.example");
    EXPECT_FALSE(qbtest::SaveScreen(&add, "frmAddContact", QSize(420, 310)).isEmpty());
    // The second picture reuses the dialog with its group names and address still filled in. The
    // panel is shown only after the first picture, and the height grows from 310 to 400 for it.
    add.pnlUsernames->show();
    add.lstQuillboxUsernames->addItems({"anna", "annb"});
    EXPECT_FALSE(qbtest::SaveScreen(&add, "frmAddContact_usernames", QSize(420, 400)).isEmpty());

    TfrmAuthorizeUser authorise(nullptr);
    authorise.SetUserName("carol@quillbox.example");
    EXPECT_FALSE(qbtest::SaveScreen(&authorise, "frmAuthorizeUser").isEmpty());

    TfrmXmppAccount account(nullptr);
    messaging_rules::TXmppAccount values;
    values.Account = "ann@chat.example.org";
    values.Password = "secret";
    values.Server = "xmpp.example.org";
    values.RequireTls = true;
    values.CaFile = "/home/ann/certificates/chat-ca.pem";
    account.SetAccount(values);
    EXPECT_FALSE(qbtest::SaveScreen(&account, "frmXmppAccount").isEmpty());
}

} // namespace
