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

class QLabel;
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
class TVocaBase;
class TVocaBaseAnalyserThread;
class TqxPreferences;
class TqxSQLite;
class TqxSmartFeeds;
class QLineEdit;
class QDockWidget;
class QAction;
class TBrowserCommands;
class TfrmItems;
class TfrmWordHiLite;
class TShowItems;
class TqxFlags;
struct TBlogItem;
class TfrmBrowser;
namespace plat {
class IWebViewFactory;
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

    // --- content area (the browser frame plugs in here) ---
    void SetContentWidget(QWidget *widget);
    QWidget *ContentWidget() const { return FContent; }

    // --- browser (Form1Browser.cpp) ---
    // The web views the browser area makes: the program hands in the Chromium factory before the
    // form is made; without one (tests) views are engine-less fakes.
    static void SetWebViewFactory(plat::IWebViewFactory *factory);
    static plat::IWebViewFactory &WebViewFactory();
    TfrmBrowser *mainBrowser = nullptr;
    QSplitter *spItems = nullptr; // the article list above, the browser below
    TBrowserCommands *BrowserCommands = nullptr;
    QMenu *mnuBrowser = nullptr;
    QLineEdit *edtAddress = nullptr;
    QString GetAddressText() const;
    void BrowserNavigated(const QString &address, const QString &title, int tab);

    // --- articles, layouts, styles (Form1Articles.cpp) ---
    TfrmItems *frmItems1 = nullptr;
    QWidget *pnlGridContainer = nullptr;
    TfrmWordHiLite *hilitewords = nullptr;
    QDockWidget *pnlHiliteWords = nullptr;
    QMenu *mnuArticles = nullptr;
    QMenu *mnuView = nullptr;
    QMenu *mnuStyles = nullptr;
    QMenu *pmnBlogItemList = nullptr;
    QMenu *Flags1 = nullptr;
    QLabel *lblNormalRead = nullptr;
    QLabel *lblSpeedRead = nullptr;
    QLabel *lblSkimRead = nullptr;
    QAction *aRSSNext = nullptr;
    QAction *aRSSPrevious = nullptr;
    QAction *aNextUnread = nullptr;
    QAction *aPreviousUnread = nullptr;
    QAction *aRSSNewpaper = nullptr;
    QAction *aRSSShowRead = nullptr;
    QAction *aRSSShowUnread = nullptr;
    QAction *aShowItemDescription = nullptr;
    QAction *aGroupByDate = nullptr;
    QAction *aLayoutClassic = nullptr;
    QAction *aLayout3Columns = nullptr;
    QAction *aLayoutBrowser = nullptr;
    QAction *ALayoutNoColumns = nullptr;
    QAction *aLayoutRotate = nullptr;
    QAction *aStyleFontSmall = nullptr;
    QAction *aStyleFontNormal = nullptr;
    QAction *aStyleFontLarge = nullptr;
    int LastNavigation = 0; // 0 Next, 1 Previous, 2 Next unread, 3 Previous unread
    // Opening a node of the subscription tree (the tree frame's event).
    void TreeNodeSelected(uint8_t kind, TBlogTreeNode *node, const QString &style, TMarloFilter *filter);
    void ShowListPanel(uint8_t kind);
    // Every reload of the article list goes through here.
    void ShowItems(TBlogTreeNode *node, const QString &style, bool pageReady, bool readList, TMarloFilter *filter,
                   bool query, bool overview);
    // Loads the node shown last again (after an update brought new articles).
    void RefreshShownArticles();
    void ItemsShown(TShowItems &run);
    void ItemsPageReady(const QString &pageText, const TBlogItem *row);
    void ShowItemsProgress(const QString &text, int position, int maximum);
    void OpenItem(TBlogItem *row, const QString &pageText, bool permalink);
    void ShowArticlePage(const QString &pageText);
    void HighlightWords();
    void ItemSelected(int32_t sourceId, bool alreadyRead);
    void tMarkReadTimer();
    void MarkSelectedRead(TBlogTreeNode *node);
    void ChangeUnreadCount(TBlogTreeNode *node, bool markedRead);
    void Markread1Click();
    void Unread1Click();
    void Delete1Click();
    void UnDelete1Click();
    void BuildFlagsMenu(TqxFlags &flags, bool save);
    void Flag11Click(int32_t flag);
    void MarkInterest(int delta); // the focused (else first selected) article
    void AdjustInterest(TBlogItem &row, int delta);
    void ExpandArticleRows();
    void SetLayout(int layout);
    void ArrangeLayout(int layout);
    void BuildStylesMenu();
    // Gives the style file to the node's subscription (and every one below it), stores them and
    // shows the page again; for the Subscriptions root also the default style.
    void SetStyleSheetOf(TBlogTreeNode *node, const QString &styleFile, bool applyOnward);
    TqxFlags *Flags() const { return FFlags.get(); }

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
    void buildBrowser();    // Form1Browser.cpp: widgets, menus, tool bar
    void prepareBrowser();  // Form1Browser.cpp: settings and folders once loaded
    void databaseShown();   // Form1Articles.cpp: after each database load
    void buildArticleViews();
    void prepareArticleViews();
    void applyArticleSettings();
    void saveArticleViews();
    void navigate(int command);
    QString sourceStyle(int32_t sourceId) const;
    std::unique_ptr<TqxFlags> FFlags;
    bool FLoadedOnce = false;
    bool FDeletedView = false;
    int FLayout = 0;
    int32_t FShownSourceId = 0;    // the node shown last: its source, 0 for the Subscriptions root
    int32_t FMarkReadSourceId = 0; // the source of the article shown last
    void closingStep(const QString &text);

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
};
