#pragma once
// "User Profile": the user's profile at the maker's service (e-mail, place, date of birth, gender,
// position, occupation, interests) and the service password. It reads the profile when it opens,
// sends it back on Save, and registers the user first when no user name is stored yet. It writes
// no file: the caller stores the user name and the password digest after Save.
//
// Service calls run off the window's thread; their status texts show in the status line. With no
// service configured the window says so and sends nothing.
#include "publishing/ServiceClient.h"
#include "publishing/UserProfile.h"
#include "publishing/ui/ServiceTasks.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TfrmUserProperties : public QDialog {
public:
    TfrmUserProperties(QWidget *owner, const TServiceSettings &settings);

    void SetUserName(const QString &userName);
    void SetStoredPassword(const QString &digest);
    bool HasPassword() const;
    QString GetPasswordHash() const;
    QString GetUserName() const;
    QString GetPassword() const;
    QString StoredUserName() const { return m_storedUser; }
    QString StoredPassword() const { return m_storedDigest; }
    bool PasswordTouched() const { return m_touched; }

    // The profile record of the boxes.
    TUserProfile MakeProfile() const;
    void LoadProfile();
    void btnUpdateClick(); // "Retrieve"
    void btnOkClick();     // "Save"
    void btnCancelClick() { done(2); }
    void tmrDelayTimer();
    bool Waiting() const { return m_tasks.Busy(); }

    QLineEdit *edtUsername;
    QLineEdit *edtPassword;
    QLineEdit *edtConfirm;
    QLineEdit *edtEmail;
    QLineEdit *edtCity;
    QLineEdit *edtState;
    QLineEdit *edtPostalCode;
    QDateEdit *dtpDOB;
    QRadioButton *rbMale;
    QRadioButton *rbFemale;
    QLineEdit *edtLongitude;
    QLineEdit *edtLatitude;
    QComboBox *cmbxCountry;
    QComboBox *cmbxOccupation;
    QPlainTextEdit *memInterests;
    QPushButton *btnUpdate;
    QLabel *lblStatus;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QTimer *tmrDelay;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const TUserProfile &profile);
    void saveProfile();
    std::function<void(class TQuillboxNet &)> statusTo();
    TServiceSettings m_settings;
    QString m_storedUser;
    QString m_storedDigest;
    bool m_touched = false;
    bool m_passwordEntered = false;
    int m_profileId = 0;
    TServiceTasks m_tasks{this};
};
