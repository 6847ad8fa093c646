#pragma once
// TfrmBlogSetupWizard: the modal dialog "Setup blog wizard" that the blogs dialog offers after New.
// It walks through the details of a new blog account step by step and produces one account object,
// which the caller takes over (TakeAccount); it writes no file.
//
// Kinds: 4, a blog hosted by the maker's service (steps 1, 2, 3, 4, 5), created at the service by
// Done; 0, a static site published by FTP (steps 1, 6, 3, 7, 4, 5). The service is asked off the
// window's thread (the domains when the hosted kind is chosen, the creation on Done); with no
// service configured the wizard says so and sends nothing.
#include "publishing/ServiceClient.h"
#include "publishing/ui/ServiceTasks.h"

#include <QDialog>
#include <QList>
#include <QMap>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TCustomBlog;

class TfrmBlogSetupWizard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBlogSetupWizard(QWidget *owner = nullptr);
    ~TfrmBlogSetupWizard() override;

    QString DataFolder; // ends with "/"
    QString FtpCaFile;  // certificates trusted for FTP over TLS; "" = the system's
    TServiceSettings Service; // the maker's service, for a hosted blog

    int Kind() const { return FKind; }
    int CurrentPage() const { return FPage; }
    int Position() const { return FPosition; }
    // The account Done produced (null before); the caller owns it from then on.
    std::unique_ptr<TCustomBlog> TakeAccount();
    bool HasAccount() const { return FAccount != nullptr; }
    // True while the service is being asked (domains or creation).
    bool Waiting() const { return m_tasks.Busy(); }

    void cmbxBlogToCreateChange(int index);
    void ShowStep(int page);
    void btnNextClick();
    void btnPreviousClick();
    void btnDoneClick();
    // "Get": the folder chooser over the typed server and log-in; the chosen folder becomes the root.
    void btnGetInitialDirectoriesClick();
    // The panel of a page number (null for none).
    QWidget *Page(int number) const;

    QWidget *pnlChooseBlogType = nullptr, *pnlQuillbox1 = nullptr, *pnlQuillbox3 = nullptr, *pnlQuillbox4 = nullptr;
    QWidget *pnlQuillbox2 = nullptr;
    QLineEdit *edtBlogName = nullptr;
    QLabel *lblBlogUrl = nullptr; // the user name + "." before the domain box
    QComboBox *cmbxDomains = nullptr;
    QPlainTextEdit *mmDescription = nullptr;
    QLabel *lblStatus = nullptr; // what the wizard waits for, or why it cannot create a blog
    QWidget *pnlQuillbox5 = nullptr, *pnlFtp2 = nullptr, *pnlFtp3 = nullptr;
    QComboBox *cmbxBlogTypes = nullptr;
    QLineEdit *edtUserName = nullptr, *edtPassword = nullptr, *edtName = nullptr, *edtEmail = nullptr;
    QComboBox *cmbxTemplates = nullptr;
    QLabel *lblTemplateInfo = nullptr;
    QLabel *imgTemplatePreview = nullptr;
    QLineEdit *edtItemsOnIndex = nullptr;
    QCheckBox *chkPingEnabled = nullptr;
    QListWidget *lstPingServices = nullptr;
    QLineEdit *edtAge = nullptr, *edtLocation = nullptr, *edtInterests = nullptr, *edtUrl = nullptr;
    QComboBox *cmbxGender = nullptr;
    QPlainTextEdit *mmAboutMe = nullptr;
    QLineEdit *edtFtpBlogName = nullptr, *edtFtpBlogUrl = nullptr;
    QPlainTextEdit *mmFtpDescription = nullptr;
    QLineEdit *edtDomainName = nullptr, *edtRootDirectory = nullptr, *edtPort = nullptr;
    QCheckBox *chkPassive = nullptr;
    QPushButton *btnGetInitialDirectories = nullptr;
    QCheckBox *chkTls = nullptr;
    QPushButton *btnNext = nullptr, *btnPrevious = nullptr, *btnCancel = nullptr, *btnDone = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool checkPage(int page);
    bool MakeFtpBlog();
    void MakeQuillboxBlog();
    void created(int status, const QString &address, const QString &title, const QString &domain);
    void setWaiting(bool waiting, const QString &text);

    QMap<QString, QList<int>> FSteps; // kind as text -> page numbers
    QList<int> FCurrentSteps;
    QMap<int, QWidget *> FPages;
    int FKind = -1;
    int FPosition = -1;
    int FPage = 0;
    std::unique_ptr<TCustomBlog> FAccount;
    bool m_domainsAsked = false;
    TServiceTasks m_tasks{this};
};
