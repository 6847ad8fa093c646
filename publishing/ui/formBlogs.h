#pragma once
// TfrmBlogs: the modal dialog "Blogs" in which the user keeps the blog accounts, one kind of pages
// per service (FTP, Blogger, the hosted blog). It edits accounts in memory; after OK its caller
// calls StoreEditorAndSave, which writes every listed account into "blogs_setting.xml" of the data
// folder (passwords kept protected by the accounts file).
//
// Ownership: the accounts listed come from the accounts file object given to SetBlogSettings (it
// keeps owning them); accounts the dialog makes (New, the wizard, a kind changed on screen) are
// owned by the dialog, so an account replaced in the list is never freed while something holds it.
//
// The Look page lists the templates of the kind on screen (publish/templates/ of the data folder)
// with their details and opens the template editor; the "language codes" links open the table of
// language codes. Both windows are modeless windows of this dialog.
#include "publishing/ServiceClient.h"
#include "publishing/Template.h"

#include <QDialog>
#include <QIcon>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QWidget;
class QGroupBox;
class QListWidget;
class TBlogSettings;
class TfrmBlogSetupWizard;
class TBloggerBlog;
class TCustomBlog;
class TFtpBlog;
class TAtomQuillboxBlog;
class TQuillboxBlog;

class TfrmBlogs : public QDialog {
    Q_OBJECT
public:
    // Kind values of the service box.
    static constexpr int KindFtp = 0;
    static constexpr int KindBlogger = 1;
    static constexpr int KindQuillbox = 4;

    explicit TfrmBlogs(QWidget *owner = nullptr);
    ~TfrmBlogs() override;

    void SetBlogSettings(TBlogSettings *settings);
    void SetSelectedBlog(TCustomBlog *blog);
    void SetApiImages(const QVector<QIcon> &images);
    QString DataFolder; // ends with "/"
    // Settings of the program shown on the pages (Connection, Ping): the caller sets them before
    // showing and stores them after OK.
    QString FtpCaFile;  // certificates trusted for FTP over TLS; "" = the system's
    QString PingServer; // the weblog-update server(s) pinged after publishing ("pingserver")
    TServiceSettings Service; // the maker's service: creating a hosted blog ("here", the wizard)

    // After OK: the pages into the selected account (a new one of the kind on screen when none is
    // selected), then SaveBlogs.
    void StoreEditorAndSave();
    // Every listed account into a new accounts document, saved as DataFolder + "blogs_setting.xml".
    void SaveBlogs();

    // The listed accounts, in list order.
    std::vector<TCustomBlog *> ListedBlogs() const;
    int SelectedEntry() const { return FSelected; }
    int KindOnScreen() const { return FKind; }
    TCustomBlog *BlogBeingEdited() const { return FEdited; }

    void ShowFtpPages();
    void ShowBloggerPages(TBloggerBlog *loaded = nullptr);
    void ShowQuillboxPages();
    void ClearEditor();
    void ShowBlog(int entry);
    void MoveBlogRollRow(int step);
    void DeleteGridRow();
    static QString NormaliseFtpDirectory(const QString &typed);

    // How the set-up wizard after New is shown: modal (exec) unless a test answers it here.
    std::function<int(TfrmBlogSetupWizard &wizard)> OnShowWizard;

    // Controls (names of the form).
    QListWidget *lstbxBlogs = nullptr;
    QWidget *pnlBlogList = nullptr;
    QSplitter *splitter = nullptr;
    QComboBox *cmbPublishApi = nullptr;
    QTabWidget *pgBlogs = nullptr;
    QWidget *tabGeneralFTP = nullptr, *tabGeneralBlogger = nullptr, *tabGeneralQuillbox = nullptr;
    QWidget *tabLook = nullptr, *tabConnection = nullptr, *tabBlogRoll = nullptr, *tabComments = nullptr;
    QWidget *tabPing = nullptr, *tabProfile = nullptr;
    // FTP general
    QLineEdit *edtBlogName = nullptr, *edtBlogUrl = nullptr, *edtAuthorName = nullptr, *edtAuthorEmail = nullptr;
    QLineEdit *edtCopyright = nullptr, *edtCountryCode = nullptr;
    QPlainTextEdit *mmBlogDescription = nullptr;
    QComboBox *cmbxLanguage = nullptr;
    // Blogger general
    QLineEdit *edtBloggerBlogName = nullptr, *edtBloggerBlogUrl = nullptr;
    // hosted general
    QLineEdit *edtQuillboxUserName = nullptr, *edtQuillboxPassword = nullptr, *edtQuillboxBlogUrl = nullptr;
    QLineEdit *edtQuillboxBlogTitle = nullptr, *edtHeaderImage = nullptr, *edtQuillboxAuthorName = nullptr;
    QLineEdit *edtQuillboxAuthorEmail = nullptr, *edtQuillboxCopyright = nullptr, *edtQuillboxCountryCode = nullptr;
    QComboBox *cmbxQuillboxLanguage = nullptr;
    QPushButton *btnHeaderImage = nullptr;
    QLabel *lblCreateBlog = nullptr; // the "here" link: create a hosted blog

    // look
    QComboBox *cmbTemplates = nullptr;
    QLabel *lblTemplateInfo = nullptr;
    QLabel *imgTemplatePreview = nullptr;
    QPushButton *btnEditTemplate = nullptr;
    QLabel *lblLanguageCodes = nullptr, *lblQuillboxLanguageCodes = nullptr;
    QSpinBox *udItemsOnIndex = nullptr;
    // connection
    QGroupBox *grpFtp = nullptr, *grpBlogger = nullptr;
    QLineEdit *edtFtpUserName = nullptr, *edtFtpPassword = nullptr, *edtFtpHost = nullptr, *edtFtpRootDir = nullptr;
    QLineEdit *edtFtpPort = nullptr, *edtBloggerUserName = nullptr, *edtBloggerPassword = nullptr;
    QCheckBox *chkPassive = nullptr;
    QPushButton *btnFtpGetInitialDirectory = nullptr;
    QCheckBox *chkFtpTls = nullptr;
    QLineEdit *edtFtpCaFile = nullptr;
    QPushButton *btnFtpCaFile = nullptr;
    // blog roll
    QTableWidget *stgBlogRoll = nullptr;
    QPushButton *btnRollUp = nullptr, *btnRollDown = nullptr, *btnRollDelete = nullptr;
    // comments
    QCheckBox *chkEnableComments = nullptr;
    QGroupBox *grpComments = nullptr;
    QLineEdit *edtCommentsEmail = nullptr, *edtCommentsPassword = nullptr, *edtCommentsPop3 = nullptr;
    // ping
    QCheckBox *chkPingEnabled = nullptr;
    QListWidget *lstPingServices = nullptr;
    QLineEdit *edtPingServer = nullptr;
    // profile
    QLineEdit *edtAge = nullptr, *edtLocation = nullptr, *edtLongitude = nullptr, *edtLatitude = nullptr;
    QLineEdit *edtInterests = nullptr, *edtProfileUrl = nullptr, *edtNickname = nullptr;
    QComboBox *cmbxGender = nullptr;
    QPlainTextEdit *mmAboutMe = nullptr;
    QCheckBox *chkPublishOpml = nullptr, *chkPublishFavorites = nullptr, *chkPublishMostRead = nullptr;
    // buttons
    QPushButton *btnNew = nullptr, *btnDelete = nullptr, *btnOk = nullptr, *btnCancel = nullptr;

    // "Get": the folder chooser over the typed connection; the chosen folder becomes the root folder.
    void btnFtpGetInitialDirectoryClick();
    // "here": the hosted-blog creation dialog; after OK its details fill the hosted page.
    void lblCreateBlogClick();
    void btnNewClick();
    void btnDeleteClick();
    void btnOkClick();
    void btnCancelClick();
    void cmbPublishApiChange(int index);
    // "Edit": the template editor for the chosen template's file, modeless.
    void btnEditTemplateClick();
    // "language codes": the language-codes window, modeless.
    void lblLanguageCodesClick();
    void ShowTemplateInfo(int index);
    QString TemplatesFolder() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void buildPages();
    void setTabs(bool ftp, bool blogger, bool hosted);
    void fillTemplates(bool xslt);
    void selectTemplate(const QString &stored);
    const TqxBlogTemplate *templateAt(int index) const;
    QString chosenTemplate() const;
    void LoadFtpBlog(TFtpBlog &blog);
    void LoadQuillboxBlog(TAtomQuillboxBlog &blog);
    void LoadBloggerBlog(TBloggerBlog &blog);
    void loadProfile(const TCustomBlog &blog, bool withSiteFields);
    void storeProfile(TCustomBlog &blog, bool withSiteFields);
    void loadBlogRoll(TQuillboxBlog &blog);
    void storeBlogRoll(TQuillboxBlog &blog);
    void loadLanguage(const QString &stored, QComboBox *box, QLineEdit *country);
    void StoreFtpBlog(TFtpBlog &blog);
    void StoreQuillboxBlog(TAtomQuillboxBlog &blog);
    void StoreBloggerBlog(TBloggerBlog &blog);
    void PutBlog(TCustomBlog *blog);
    void storeInto(TCustomBlog *blog);
    bool CheckFtpBlog(QString &report);
    bool CheckQuillboxBlog(QString &report);
    void tint(const QString &box);
    void untintAll();
    void updateListPanel();
    TCustomBlog *adopt(std::unique_ptr<TCustomBlog> blog);
    void lstbxBlogsClick();

    TBlogSettings *FSettings = nullptr;
    TCustomBlog *FSelectedBlog = nullptr;
    TCustomBlog *FEdited = nullptr;
    int FSelected = -1;
    int FKind = KindFtp;
    bool FShowing = false;
    std::vector<std::unique_ptr<TCustomBlog>> FOwned;
    QVector<QIcon> FImages;
    TqxTemplateUtil FTemplateUtil;
    std::vector<TqxTemplateUtil::TEntry> FTemplates; // the template box's listed entries, in order
};
