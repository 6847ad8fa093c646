#pragma once
// The dialog that creates a blog hosted by the maker's service: title, user name, password, e-mail
// and one of the service's domains. After OK the results name the new (or the user's existing)
// blog, for the blog account editor to fill its hosted-blog page with.
//
// The domain list and the creation are fetched off the window's thread; the window stays usable
// and shows what it waits for. With no service configured it says so and sends nothing.
#include "publishing/ServiceClient.h"
#include "publishing/ui/ServiceTasks.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCreateQuillboxBlog : public QDialog {
public:
    TfrmCreateQuillboxBlog(QWidget *owner, const TServiceSettings &settings);

    // Results, valid after the dialog closed with OK.
    QString BlogTitle, UserName, Password, Email, BlogUrl, Domain;

    // The four checks of OK, one message line per failing field (title, user name, password, e-mail);
    // each failing edit is tinted.
    QStringList Validate();
    void btnOkClick();
    void btnCancelClick() { reject(); }
    // True while the service is being asked (domains or creation).
    bool Waiting() const { return m_tasks.Busy(); }

    QLabel *lblHeading;
    QLabel *lblInfo;
    QLineEdit *edtBlogTitle;
    QLineEdit *edtUsername;
    QLineEdit *edtPassword;
    QLineEdit *edtEmail;
    QComboBox *cmbxDomain;
    QLabel *lblStatus;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void created(int status, const QString &address, const QString &title, const QString &domain, const QString &email);
    void setBusy(bool busy, const QString &text);
    TServiceSettings m_settings;
    bool m_domainsAsked = false;
    TServiceTasks m_tasks{this};
};
