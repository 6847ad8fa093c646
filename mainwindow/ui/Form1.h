#pragma once
// TForm1: the main window and the owner of the program's long-lived objects (settings,
// vocabulary base, dictionary, favorites, read lists, friends, store).
//
// Its implementation is split by concern:
//   Form1.cpp          construction and loading, the window's layout
//   Form1Database.cpp  opening the store and filling the subscription tree
//   Form1Events.cpp    hand-overs: addresses from other programs, page text, deleted sources,
//                      category names
//   Form1Notices.cpp   alerter link, notice bar, tray, minimise and restore
//   Form1ShutDown.cpp  close, exit and the destruction sequence
//   Form1FirstRun.cpp  first run, old settings, the set-up wizard
//   Form1Skins.cpp     skins, colours and fonts
// Seams for the window issues that follow: the content area (SetContentWidget: the browser frame
// and the article views go there), the menus and the tool bar (mnuMain, mainToolBar: their
// commands are added where they are built), the update cycle (tmrDownloadNewFeeds, FUpdateIdle),
// the post store (CountUnpublished, OnPublishBlogs) and the reading-log upload (OnUploadOnExit).
// Every question goes through plat::Prompter() (mainwindow/Prompter.h).
#include "mainwindow/BlogTree.h"
#include "mainwindow/Skins.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBar;
class QHBoxLayout;
class QVBoxLayout;
class TAlertClient;
class TfrmBlogTree;
class TLoadDictionary;
class TMarloFilter;
class TQuillboxFavorites;
class TShowFormThread;
class TTrayNotifyIcon;
class TConcept;
class TfrmReadSpeed;
class TfrmTraining;
class TqxTextAnalyser;
class TVocaBase;
class TVocaBaseAnalyserThread;
class TqxPreferences;
class TqxSQLite;
class TqxSmartFeeds;
namespace plat {
class WindowEndpoint;
class WizardLauncher;
} // namespace plat

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Runs the construction and the creation event: settings, vocabulary, dictionary, database
    // path, frames, layout, read lists, friends. The splash window shows each step.
    explicit TForm1(QWidget *parent = nullptr);
    // Runs the destruction sequence (saves everything, tells the alerter to close).
    ~TForm1() override;

    // The data folder ("orlith/quillbox/" below the application data folder), ending in "/".
    static QString GetDataFolder();
    // The user's documents folder, ending in "/".
    static QString GetDocumentsFolder();
    // The main program's folder ("desktop client/"), ending in "/"; tests may point it elsewhere.
    static QString ProgramFolder();
    static void SetProgramFolder(const QString &folder);

    // Set when loading could not go on (the dictionary is missing): the program ends.
    bool LoadFailed() const { return FLoadFailed; }
    // Whether the hand-over endpoint listens (a second program finds this window).
    bool TakesHandOvers() const;

    // --- loading ---
    QString GetSkinName() const { return FSkinName; }
    QString DatabasePath() const { return FDatabasePath; }
    // Opens the store when needed and fills the subscription branch again (forced: also when the
    // store is open already).
    void LoadDatabase(bool force);
    void tmrDelayInitialRefreshTimer();

    // --- hand-overs ---
    qintptr WMCopyData(quint32 kind, const QString &text);
    void OpenStartAddress(const QString &text, quint8 kind);
    void AnalysePageText(const QString &text, int value);
    void ShowItemsFinished();
    void SourceDeleted(int32_t sourceId);
    // The id of a category named by its "\"-separated path; made in the tree when missing.
    // 0 (no category) when the path names none and makes none.
    int32_t FavoriteCategoryNeeded(const QString &path, int32_t &categoryId);
    TBlogTreeNode *FavoriteFolderAdded(TBlogTreeNode *parent, const QString &name);
    TBlogTreeNode *FindCategoryNode(int32_t categoryId) const;
    TBlogTreeNode *FindSourceNode(int32_t sourceId) const;
    void SetStatusText(int kind, const QString &text);

    // --- alerter, notice bar, tray ---
    void EnsureAlerterRunning();
    void SendAlert(const QString &text);
    void ShowNotice(const QString &text, int buttons, bool stays);
    void AddNoticeButton(int button, int left);
    void btnCloseMiniAlertClick();
    void AlertButtonClicked(int result);
    void tmrMiniAlertTimer();
    void SetTrayState(const QString &hint, int imageIndex);
    void tmrTrayTimer();
    void TrayIconClick();
    void TrayIconDblClick();
    void Show1Click();
    void Hide1Click();
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    // The answer of the notice bar's buttons (the update cycle assigns it).
    std::function<void(int result)> OnNoticeAnswered;

    // --- shut-down ---
    void FormClose();
    void aCloseApplicationExecute();
    void aAppExitExecute();
    void trmDelayExitTimer();
    void CheckUnpublishedAndSaveLayout(bool ask);
    bool PublishIfUnpublishedConfirmed();
    // The post store's unpublished posts and comments (the publishing side assigns it).
    std::function<std::pair<int, int>()> CountUnpublished;
    std::function<void()> OnPublishBlogs;
    std::function<void()> OnUploadOnExit;

    // --- first run and wizard ---
    void PrepareUserFolders();
    void CopyDefaultFiles();
    void MigrateRegistrySettings();
    bool HasWizardBeenRun() const;
    void RunWizard();
    void aWizardExecute();
    void tmrWizardCheckTimer();
    bool AdoptWizardFiles();
    void CreateDefaultReadList();

    // --- skins, colours, fonts ---
    void ReadSkins();
    void LoadTreeButtonBitmaps();
    void ApplySkinColours();
    void ApplyGridFont();
    void ApplyFontName(const QString &family);
    void ShowFocusBorders(bool show);
    const plat::SkinColours &SkinColours() const { return FSkinColours; }

    // --- about ---
    void aAboutExecute();

    // --- vocabulary commands (Form1Vocabulary.cpp) ---
    // The browser popup's "Add Word to Vocabase" submenu and "Define Word", the article list's
    // "Training...", the reading speed meter, and the page analyser's concepts.
    std::unique_ptr<TConcept> SelectedWordConcept();
    void Ignore1Click();
    void Important1Click();
    void VeryImportant1Click();
    void AlwaysImportant1Click();
    void Defineword1Click();
    void training1Click();
    void GetKeyWordsTimer();
    void aReadSpeedExecute();
    void ConceptAnalysed(TVocaBaseAnalyserThread *thread, const TConcept &item, int number);
    void AnalyserDone(TVocaBaseAnalyserThread *thread);
    QMenu *Addwordtovocabase1 = nullptr;
    QAction *Ignore1 = nullptr;
    QAction *Important1 = nullptr;
    QAction *VeryImportant1 = nullptr;
    QAction *AlwaysImportant1 = nullptr;
    QAction *Defineword1 = nullptr;
    QAction *training1 = nullptr;
    QAction *aReadSpeed = nullptr;
    QTimer *GetKeyWords = nullptr;
    // Seams the browser and the article list assign: the browser copies its selection to the
    // clipboard; an address opens in a new tab; the article row to train on (false: none).
    std::function<void()> OnCopySelection;
    std::function<void(const QString &address)> OnOpenInNewTab;
    std::function<bool(QString &title, QString &description)> OnTrainingArticle;
    // How the trainer and the speed meter are shown (tests answer them); modal by default.
    std::function<int(TfrmTraining &dialog)> OnShowTraining;
    std::function<void(TfrmReadSpeed &dialog)> OnShowReadSpeed;

    // --- content area (the browser frame plugs in here) ---
    void SetContentWidget(QWidget *widget);
    QWidget *ContentWidget() const { return FContent; }

    // --- owned objects ---
    TqxPreferences *Preferences() const { return FPreferences.get(); }
    TVocaBase *VocaBase() const { return FVocaBase.get(); }
    TqxSQLite *Store() const { return FStore.get(); }
    TQuillboxFavorites *Favorites() const { return FFavorites.get(); }
    TLoadDictionary *Dictionary() const { return FDictionary.get(); }
    TMarloFilter *Filter() const { return FFilter.get(); }
    TTrayNotifyIcon *TrayIcon() const { return FTrayIcon; }
    TAlertClient *AlertClient() const { return FAlertClient.get(); }

    // --- controls ---
    QMenu *mnuFile = nullptr;
    QMenu *mnuHelp = nullptr;
    QToolBar *mainToolBar = nullptr;
    QSplitter *spLeft = nullptr;
    TfrmBlogTree *frmBlogTree1 = nullptr;
    QWidget *pnlContent = nullptr;
    QWidget *pnlStart = nullptr;      // the start page until the browser frame arrives
    QLabel *lblStartSummary = nullptr;
    QListWidget *lstStartAddresses = nullptr; // addresses handed over, until the browser opens them
    QWidget *AdvPanelAlert = nullptr; // the notice bar
    QLabel *lblAlertText = nullptr;
    QLabel *imgCloseAlert = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QMenu *pmnTray = nullptr;

    QTimer *tmrDownloadNewFeeds = nullptr;
    QTimer *trmShareData = nullptr;
    QTimer *tmrCheckForComments = nullptr;
    QTimer *tMarkRead = nullptr;
    QTimer *tmrTray = nullptr;
    QTimer *tmrMiniAlert = nullptr;
    QTimer *tmrDelayInitialRefresh = nullptr;
    QTimer *trmDelayExit = nullptr;
    QTimer *tmrWizardCheck = nullptr;

    // --- state ---
    bool FUpdateIdle = true;
    bool FNewContent = false;
    bool FDictionaryLoaded = false;
    bool FMinimized = false;
    bool FWizardRunning = false;
    bool FWizardStarted = false;
    bool FReading = false;
    bool FUploadDue = false;
    bool FNoticeStays = false;
    int FTrayImage = 0;
    int FUpdateCount = 0;
    int FDatabaseLoads = 0;
    QString FStatusText;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void constructAndLoad();
    void FormCreate();
    void FormDestroy();
    void placeNoticeBar();
    void updateStartPage();
    void closingStep(const QString &text);
    void buildVocabularyCommands();
    QString SelectedText();
    void rateSelectedWord(int rating);

    bool FLoadFailed = false;
    bool FFirstShow = true;
    bool FExiting = false;
    QString FSkinName;
    plat::SkinFiles FSkinFiles;
    plat::SkinColours FSkinColours;
    QString FDatabasePath;
    QWidget *FContent = nullptr;
    QVBoxLayout *FContentLayout = nullptr;
    QHBoxLayout *FNoticeButtons = nullptr;
    QTimer *FTrayClickTimer = nullptr;

    std::unique_ptr<TqxPreferences> FPreferences;
    std::unique_ptr<TVocaBase> FVocaBase;
    std::unique_ptr<TLoadDictionary> FDictionary;
    std::unique_ptr<TQuillboxFavorites> FFavorites;
    std::unique_ptr<TqxSmartFeeds> FSmartFeeds;
    std::unique_ptr<TMarloFilter> FFilter;
    std::unique_ptr<TqxSQLite> FStore;
    std::unique_ptr<TAlertClient> FAlertClient;
    std::unique_ptr<plat::WindowEndpoint> FEndpoint;
    std::unique_ptr<plat::WizardLauncher> FWizard;
    std::unique_ptr<TShowFormThread> FClosing;
    TVocaBaseAnalyserThread *FAnalyser = nullptr; // owned; freed after it ends
    TTrayNotifyIcon *FTrayIcon = nullptr;         // a child of the form
    std::shared_ptr<TqxTextAnalyser> FTrainingAnalyser; // the trainer's word splitter
};
