#pragma once
// The three messaging dialogs: composing a message (TfrmSendQuillboxMessage), adding or editing a
// friend (TfrmAddContact) and answering someone who is not yet a friend (TfrmAuthorizeUser). They
// collect and return values; the main window sends, stores and answers.
//
// The composer edits the message as rich text in a QTextEdit (no scripts, no plug-ins, no local
// files are ever loaded by it).
#include "core/qxFriends.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class QTimer;
class QWidget;

class TfrmSendQuillboxMessage : public QDialog {
public:
    explicit TfrmSendQuillboxMessage(QWidget *owner);

    void SetInitialHtml(const QString &html); // before showing: the body and the derived subject
    void SetRecipients(const QStringList &recipients);
    QStringList GetRecipients() const;
    QString GetSubject() const;
    QString GetBodyHtml() const; // the inner HTML of the body
    QString GetBodyText() const;

    QLineEdit *edtEmailOrJID;
    QLineEdit *edtSubject;
    QTextEdit *wbMessage;
    QPushButton *btnSend;
    QPushButton *btnCancel;

private:
    QString m_initialHtml;
};

class TfrmAddContact : public QDialog {
public:
    // serviceDomain: the service's XMPP domain.
    TfrmAddContact(QWidget *owner, const QString &serviceDomain);

    void SetFriend(const TqxFriend &person);
    std::unique_ptr<TqxFriend> GetFriend() const;
    void AddGroup(const QString &name);
    void SetUserName(const QString &text);
    bool IsServiceUser() const;
    void btnAddClick();

    // Without the maker's service every address is a JID on the XMPP network: it is added as it is
    // written (a bare name in the account's domain), with no look-up.
    bool XmppOnly = false;

    // Asks the service for the user names registered under an e-mail address; unassigned, or a
    // failed lookup, answers none.
    std::function<QStringList(const QString &email)> OnLookupUserNames;

    QLineEdit *edtUsername;
    QWidget *pnlUsernames;
    QListWidget *lstQuillboxUsernames;
    QLineEdit *edtNickname;
    QComboBox *cmbxGroups;
    QCheckBox *chkPublicMessages;
    QCheckBox *chkPublicFriend;
    QPushButton *btnAdd;
    QPushButton *btnCancel;
    QTimer *tmrOpenQuillboxPanel;

private:
    QString m_serviceDomain;
    QString m_chosenName;
};

class TfrmAuthorizeUser : public QDialog {
public:
    explicit TfrmAuthorizeUser(QWidget *owner);
    void SetUserName(const QString &jid);
    QString GetUserName() const { return m_jid; }
    bool GetAuthorize() const;

    QLabel *lblUserName;
    QCheckBox *chkAuthorizeUser;
    QPushButton *btnOk;

private:
    QString m_jid;
};
