/*
 * Collects the settings of one messaging account in a dialog and hands them back as a
 * TXmppAccount. The opener calls SetAccount, runs the dialog and reads GetAccount once it was
 * accepted. The widgets are the only state, and Ok checks the same record that GetAccount returns,
 * so what is checked is what the opener receives. Nothing connects to a server here.
 */
#include "publishing/ui/formXmppAccount.h"

#include "platform/ui/Prompter.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Builds the form and its connections. The boxes hold defaults until SetAccount is called; the
// port starts at 5222, the usual XMPP port for clients.
TfrmXmppAccount::TfrmXmppAccount(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmXmppAccount"));
    setWindowTitle(QStringLiteral("Messaging Account"));
    auto *layout = new QVBoxLayout(this);
    auto *explain = new QLabel(QStringLiteral("Quillbox sends messages to your friends through an XMPP (Jabber) server. "
                                              "Enter the account you have on any XMPP server, for example your own."),
                               this);
    explain->setWordWrap(true);
    layout->addWidget(explain);

    auto *form = new QFormLayout;
    edtAccount = new QLineEdit(this);
    edtAccount->setObjectName(QStringLiteral("edtAccount"));
    edtAccount->setPlaceholderText(QStringLiteral("user@example.org"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtServer = new QLineEdit(this);
    edtServer->setObjectName(QStringLiteral("edtServer"));
    edtServer->setPlaceholderText(QStringLiteral("the account's domain"));
    edtPort = new QSpinBox(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    // The whole range of usable TCP ports. The spin box enforces it, so GetAccount can't return a
    // port outside 1 to 65535.
    edtPort->setRange(1, 65535);
    edtPort->setValue(5222);
    chkRequireTls = new QCheckBox(QStringLiteral("Require an encrypted connection (TLS)"), this);
    chkRequireTls->setObjectName(QStringLiteral("chkRequireTls"));
    edtCaFile = new QLineEdit(this);
    edtCaFile->setObjectName(QStringLiteral("edtCaFile"));
    edtCaFile->setPlaceholderText(QStringLiteral("the system's certificates"));
    btnCaFile = new QPushButton(QStringLiteral("..."), this);
    btnCaFile->setObjectName(QStringLiteral("btnCaFile"));
    btnCaFile->setMaximumWidth(30);
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(edtCaFile);
    caRow->addWidget(btnCaFile);
    form->addRow(QStringLiteral("Account (JID)"), edtAccount);
    form->addRow(QStringLiteral("Password"), edtPassword);
    form->addRow(QStringLiteral("Server"), edtServer);
    form->addRow(QStringLiteral("Port"), edtPort);
    form->addRow(QString(), chkRequireTls);
    form->addRow(QStringLiteral("Trusted CA file"), caRow);
    layout->addLayout(form);

    lblServiceNote = new QLabel(QStringLiteral("Finding friends by their e-mail address, messages to e-mail addresses and "
                                               "Lumenpages need the Quillbox service; everything else works with any XMPP "
                                               "server."),
                                this);
    lblServiceNote->setObjectName(QStringLiteral("lblServiceNote"));
    lblServiceNote->setWordWrap(true);
    layout->addWidget(lblServiceNote);
    layout->addStretch();

    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmXmppAccount::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A cancelled file dialog returns an empty name, and the box then keeps its old path. To go
    // back to the system's certificates the user empties the box by hand.
    connect(btnCaFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Choose the trusted certificates"),
                                                          edtCaFile->text(),
                                                          QStringLiteral("Certificates (*.pem *.crt *.cer);;All files (*)"));
        if (!file.isEmpty())
            edtCaFile->setText(file);
    });
    resize(440, sizeHint().height());
}

// Shows an account for editing. It overwrites all the boxes, so call it before the dialog is
// shown.
void TfrmXmppAccount::SetAccount(const messaging_rules::TXmppAccount &a)
{
    edtAccount->setText(a.Account);
    edtPassword->setText(a.Password);
    // The server box stays empty while it is just the account's domain.
    edtServer->setText(a.Server.compare(a.Domain(), Qt::CaseInsensitive) == 0 ? QString() : a.Server);
    // A port out of range becomes the default. Without the test the spin box would clamp it to the
    // nearest limit: 0 would show as 1 and 70000 as 65535, instead of 5222 for both.
    edtPort->setValue(a.Port >= 1 && a.Port <= 65535 ? a.Port : 5222);
    chkRequireTls->setChecked(a.RequireTls);
    edtCaFile->setText(a.CaFile);
}

// Builds a new record from the boxes at each call. It makes no check of its own, so it can return
// an incomplete account.
messaging_rules::TXmppAccount TfrmXmppAccount::GetAccount() const
{
    messaging_rules::TXmppAccount a;
    a.Account = edtAccount->text().trimmed();
    // Not trimmed like the other texts, since a space at either end may belong to the password.
    a.Password = edtPassword->text();
    // An empty box is returned as an empty server, not replaced by the domain. An account set with
    // its own domain as server therefore comes back with this field empty.
    a.Server = edtServer->text().trimmed();
    a.Port = edtPort->value();
    a.RequireTls = chkRequireTls->isChecked();
    a.CaFile = edtCaFile->text().trimmed();
    return a;
}

void TfrmXmppAccount::btnOkClick()
{
    // The check answers with a message for the user, and an empty text means the account is
    // acceptable. After a warning the dialog stays open with the boxes unchanged, so the user can
    // correct them.
    const QString wrong = messaging_rules::CheckXmppAccount(GetAccount());
    if (!wrong.isEmpty()) {
        plat::ShowWarning(wrong);
        return;
    }
    accept();
}
