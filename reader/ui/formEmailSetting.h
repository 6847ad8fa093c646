#pragma once
// "Email accounts": the POP3 accounts of mailbox subscriptions, kept in "emailaccounts.xml" of the
// data folder (passwords through the protected store, shown masked). exec(); "Ok" saves when the
// current account's name, user name and server are filled (empty ones are marked and the dialog
// stays open); "Cancel" saves nothing.
#include <QDialog>
#include <memory>

namespace Ui {
class frmEmailSetting;
}
class TqxEmailAccounts;
class TEmailAccountsEditor;

class TfrmEmailSetting : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEmailSetting(QWidget *owner = nullptr);
    ~TfrmEmailSetting() override;

    // The accounts file; the data folder's "emailaccounts.xml" unless set before showing.
    QString AccountsFile;

    void FormShow();
    void btnNewClick();
    void btnDeleteClick();
    void btnOkClick();
    void ShowAccount(int32_t id);
    TqxEmailAccounts *Accounts() const { return m_accounts.get(); }

    std::unique_ptr<Ui::frmEmailSetting> ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillList();
    void applyWidth();
    void clearEdits();
    std::unique_ptr<TqxEmailAccounts> m_accounts;
    std::unique_ptr<TEmailAccountsEditor> m_editor;
    bool m_shown = false;
};
