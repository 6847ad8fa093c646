#pragma once
// "Messaging Account": the XMPP account the program logs in with, on any XMPP server the user
// names (server, port, account, password, TLS, trusted certificates). The dialog collects and
// checks the values; its opener stores them (the password protected, as every stored password).
#include "publishing/MessagingRules.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmXmppAccount : public QDialog {
public:
    explicit TfrmXmppAccount(QWidget *owner);

    void SetAccount(const messaging_rules::TXmppAccount &account);
    messaging_rules::TXmppAccount GetAccount() const;
    // "Ok": a complete account closes the dialog with Accepted; otherwise the prompter shows what
    // is wrong and the dialog stays open.
    void btnOkClick();

    QLineEdit *edtServer;
    QSpinBox *edtPort;
    QLineEdit *edtAccount;
    QLineEdit *edtPassword;
    QCheckBox *chkRequireTls;
    QLineEdit *edtCaFile;
    QPushButton *btnCaFile;
    QLabel *lblServiceNote;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};
