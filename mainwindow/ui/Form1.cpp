// The main form's construction and loading, and the window's layout.
#include "mainwindow/ui/Form1.h"

#include "core/model/qxFlags.h"
#include "core/MarloFilter.h"
#include "core/Stringutils.h"
#include "core/qxFavorites.h"
#include "core/qxFriends.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "feeds/DataFolder.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"
#include "mainwindow/AlertClient.h"
#include "mainwindow/FirstRun.h"
#include "mainwindow/FormLoading.h"
#include "mainwindow/IconTable.h"
#include "mainwindow/Prompter.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/TrayNotifyIcon.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formClosingApplication.h"
#include "mainwindow/ui/formSplashScreen.h"
#include "platform/os/Instance.h"
#include "platform/os/SpecialFolders.h"
#include "reader/clsSearchEngines.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

void splashStep(int position, const QString &text)
{
    if (TfrmSplashScreen *splash = TfrmSplashScreen::ApplicationSplash())
        splash->SetStep(6, position, text);
}

QTimer *makeTimer(QObject *owner, const char *name, int interval, bool singleShot = false)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    return timer;
}

} // namespace

QString TForm1::GetDataFolder()
{
    return plat::DataFolder();
}

QString TForm1::GetDocumentsFolder()
{
    return TStringutils::GetSpecialFolder(plat::CSIDL_PERSONAL);
}

QString TForm1::ProgramFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath() + u'/';
}

void TForm1::SetProgramFolder(const QString &folder)
{
    programFolderOverride() = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
    // The pictures lie in the program folder's "icons/".
    plat::SetIconFolder(programFolderOverride().isEmpty() ? QString() : programFolderOverride() + QStringLiteral("icons/"));
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(plat::MainWindowTitle());
    resize(879, 699);
    buildWindow();
    buildVocabularyCommands();
    buildWiringCommands();
    buildPreferencesCommand();
    // Last: the tool bar frame binds its buttons to the commands made above.
    buildToolBarFrame();
    wireFrameEvents();
    wireReaderCommands();

    // Addresses from a second start or from AddFeedToQuillbox.
    FEndpoint = std::make_unique<plat::WindowEndpoint>();
    FEndpoint->OnCopyData = [this](quint32 kind, const QString &text) { return WMCopyData(kind, text); };
    if (!FEndpoint->Listen(plat::MainWindowClass(), plat::MainWindowTitle()))
        qWarning("Quillbox: the main window cannot take addresses from other programs");

    constructAndLoad();
    if (!FLoadFailed)
        FormCreate();
    TfrmSplashScreen::FreeApplicationSplash();
}

TForm1::~TForm1()
{
    finishUpdateParts();
    FormDestroy();
}

bool TForm1::TakesHandOvers() const
{
    return FEndpoint && FEndpoint->IsListening();
}

void TForm1::buildWindow()
{
    // Menus: the commands of the later window issues join these.
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction *aCloseApplication = mnuFile->addAction(QStringLiteral("Close"), this, &TForm1::aCloseApplicationExecute);
    aCloseApplication->setObjectName(QStringLiteral("aCloseApplication"));
    aCloseApplication->setToolTip(QStringLiteral("Close application"));
    mnuFile->addSeparator();
    QAction *aAppExit = mnuFile->addAction(QStringLiteral("Exit"), this, &TForm1::aAppExitExecute);
    aAppExit->setObjectName(QStringLiteral("aAppExit"));
    aAppExit->setToolTip(QStringLiteral("Exit Application"));
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction *aAbout = mnuHelp->addAction(QStringLiteral("About"), this, &TForm1::aAboutExecute);
    aAbout->setObjectName(QStringLiteral("aAbout"));

    mainToolBar = addToolBar(QStringLiteral("Main"));
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar->setMovable(false);
    aAbout->setIcon(plat::TableIcon(QStringLiteral("form"), 2));
    aCloseApplication->setIcon(plat::TableIcon(QStringLiteral("form"), 1));

    spLeft = new QSplitter(Qt::Horizontal, this);
    spLeft->setObjectName(QStringLiteral("spLeft"));
    spLeft->setChildrenCollapsible(false);
    frmBlogTree1 = new TfrmBlogTree(spLeft);
    frmBlogTree1->setObjectName(QStringLiteral("frmBlogTree1"));
    frmBlogTree1->setMinimumWidth(120);

    pnlContent = new QWidget(spLeft);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    FContentLayout = new QVBoxLayout(pnlContent);
    FContentLayout->setContentsMargins(0, 0, 0, 0);

    // The article list above the browser (Form1Browser.cpp).
    buildBrowser();

    // The notice bar grows over the bottom of the content area.
    AdvPanelAlert = new QWidget(pnlContent);
    AdvPanelAlert->setObjectName(QStringLiteral("AdvPanelAlert"));
    AdvPanelAlert->setAttribute(Qt::WA_StyledBackground);
    AdvPanelAlert->setStyleSheet(QStringLiteral("#AdvPanelAlert { background: #fff8d6; border: 1px solid #c9b458; }"));
    auto *alertRow = new QHBoxLayout(AdvPanelAlert);
    alertRow->setContentsMargins(8, 4, 8, 4);
    auto *alertImage = new QLabel(AdvPanelAlert);
    alertImage->setObjectName(QStringLiteral("imgMiniAlert"));
    alertImage->setPixmap(plat::TablePixmap(QStringLiteral("form"), 0, 32));
    alertRow->addWidget(alertImage);
    lblAlertText = new QLabel(AdvPanelAlert);
    lblAlertText->setObjectName(QStringLiteral("lblAlertText"));
    lblAlertText->setTextFormat(Qt::RichText);
    lblAlertText->setWordWrap(true);
    alertRow->addWidget(lblAlertText, 1);
    FNoticeButtons = new QHBoxLayout;
    FNoticeButtons->setSpacing(5);
    alertRow->addLayout(FNoticeButtons);
    imgCloseAlert = new QLabel(AdvPanelAlert);
    imgCloseAlert->setObjectName(QStringLiteral("imgCloseAlert"));
    imgCloseAlert->setToolTip(QStringLiteral("Close Notice"));
    imgCloseAlert->setPixmap(plat::TablePixmap(QStringLiteral("form"), 1, 16));
    imgCloseAlert->setCursor(Qt::PointingHandCursor);
    imgCloseAlert->installEventFilter(this);
    alertRow->addWidget(imgCloseAlert, 0, Qt::AlignTop);
    AdvPanelAlert->hide();

    spLeft->addWidget(frmBlogTree1);
    spLeft->addWidget(pnlContent);
    spLeft->setStretchFactor(1, 1);
    setCentralWidget(spLeft);
    buildTreeCommands();
    buildMenusAndSnippets();

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(lblStatus, 1);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedWidth(140);
    ProgressBar->setTextVisible(false);
    ProgressBar->setVisible(false);
    statusBar()->addPermanentWidget(ProgressBar);

    tmrDownloadNewFeeds = makeTimer(this, "tmrDownloadNewFeeds", 30 * 60000);
    trmShareData = makeTimer(this, "trmShareData", 1800000);
    tmrCheckForComments = makeTimer(this, "tmrCheckForComments", 30 * 60000);
    tMarkRead = makeTimer(this, "tMarkRead", 2000, true);
    tmrTray = makeTimer(this, "tmrTray", 500);
    tmrMiniAlert = makeTimer(this, "tmrMiniAlert", 10);
    tmrDelayInitialRefresh = makeTimer(this, "tmrDelayInitialRefresh", 100, true);
    trmDelayExit = makeTimer(this, "trmDelayExit", 500, true);
    tmrWizardCheck = makeTimer(this, "tmrWizardCheck", 1000);
    connect(tmrTray, &QTimer::timeout, this, &TForm1::tmrTrayTimer);
    connect(tmrMiniAlert, &QTimer::timeout, this, &TForm1::tmrMiniAlertTimer);
    connect(tmrDelayInitialRefresh, &QTimer::timeout, this, &TForm1::tmrDelayInitialRefreshTimer);
    connect(trmDelayExit, &QTimer::timeout, this, &TForm1::trmDelayExitTimer);
    connect(tmrWizardCheck, &QTimer::timeout, this, &TForm1::tmrWizardCheckTimer);
    buildUpdateCommands();
}

void TForm1::SetContentWidget(QWidget *widget)
{
    if (!widget || widget == FContent)
        return;
    FContentLayout->replaceWidget(FContent, widget);
    FContent->hide();
    widget->setParent(pnlContent);
    widget->show();
    FContent = widget;
    AdvPanelAlert->raise();
    placeNoticeBar();
}

void TForm1::constructAndLoad()
{
    FUploadDue = false;
    PrepareUserFolders();
    FNewContent = false;
    FUpdateIdle = true;
    FDatabaseLoads = 0;
    FDictionaryLoaded = false;

    splashStep(1, QStringLiteral("Init vocabase..."));
    FVocaBase = std::make_unique<TVocaBase>(GetDataFolder() + QStringLiteral("vocabase.txt"));
    splashStep(2, QStringLiteral("Loading vocabase..."));
    FUpdateCount = 0;

    FPreferences = std::make_unique<TqxPreferences>(GetDataFolder());
    splashStep(3, QStringLiteral("Loading preferences..."));
    QString keptCopy;
    switch (plat::LoadPreferences(*FPreferences, keptCopy)) {
    case plat::PreferencesLoad::Loaded:
        splashStep(3, QStringLiteral("Loaded preferences..."));
        break;
    case plat::PreferencesLoad::Unreadable:
        plat::ShowMessage(QStringLiteral("error loading preferences from ") + GetDataFolder()
                          + (keptCopy.isEmpty() ? QString()
                                                : QStringLiteral("\rThe file was kept as ") + keptCopy
                                                      + QStringLiteral("; the default settings are used.")));
        break;
    case plat::PreferencesLoad::Missing:
        plat::ShowMessage(QStringLiteral("error loading preferences from ") + GetDataFolder());
        break;
    }

    QRect workArea(0, 0, 1024, 768);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        workArea = screen->availableGeometry();
    const QRect bounds = plat::WindowBounds(*FPreferences, workArea);
    setGeometry(bounds);

    MigrateRegistrySettings();
    splashStep(3, QStringLiteral("Checking old install..."));
    FSkinName = FPreferences->GetSkin();
    ReadSkins();
    splashStep(3, QStringLiteral("Skins loaded..."));

    trmShareData->setInterval(FPreferences->GetShareInterval() > 0 ? FPreferences->GetShareInterval() : 1800000);
    if (FPreferences->GetShareData())
        trmShareData->start();

    if (plat::EnsureInstallationId(*FPreferences)) {
        try {
            FPreferences->Save();
        } catch (const std::exception &) {
        }
    }

    if (FPreferences->GetUseDictionary()) {
        const QString file = GetDataFolder() + QStringLiteral("dictionary/dictionary.dat");
        FDictionary = std::make_unique<TLoadDictionary>(file);
        if (!QFileInfo(file).isFile()) {
            plat::ShowError(QStringLiteral("Can not find the dictionary, please reinstall Quillbox and try again."));
            FLoadFailed = true;
            return;
        }
        splashStep(4, QStringLiteral("Loading dictionary..."));
        FDictionary->Load();
        splashStep(4, QStringLiteral("Loaded dictionary"));
        FDictionaryLoaded = true;
    }
    FVocaBase->dictionaryWords = FDictionary ? &FDictionary->words : nullptr;

    bool mustCreate = false;
    FDatabasePath = plat::ResolveDatabasePath(FPreferences->GetLastAccessedFile(), GetDocumentsFolder(), mustCreate);
    if (mustCreate) {
        const QString made = plat::CreateDatabaseFile(FDatabasePath, plat::CleanDatabaseFile(ProgramFolder()));
        if (!made.isEmpty())
            FDatabasePath = made;
    }

    tMarkRead->setInterval(plat::MarkReadInterval(FPreferences->GetMarkItemReadAfter()));
    FFavorites = std::make_unique<TQuillboxFavorites>(GetDataFolder() + QStringLiteral("favorites.xml"));
    FFavorites->tree = frmBlogTree1;
}

void TForm1::FormCreate()
{
    // QB_NO_ALERTER=1 (the program tests) runs without the alerter program: it would outlive the
    // test and hold the alerter's port.
    FAlertClient = std::make_unique<TAlertClient>(
        qEnvironmentVariableIsSet("QB_NO_ALERTER") ? QString() : TAlertClient::DefaultAlerterProgram());
    EnsureAlerterRunning();
    FMinimized = false;

    FWizardStarted = false;
    FReading = false;
    FUploadDue = false;
    QDir().mkpath(GetDataFolder() + QStringLiteral("media"));

    FFilter = std::make_unique<TMarloFilter>();
    FFilter->LoadFromPreferences(*FPreferences, plat::Now());

    frmBlogTree1->viewBlogsByDate = FPreferences->GetViewPublishByDate();
    frmBlogTree1->viewHistoryByDate = FPreferences->GetViewHistoryByDate();
    frmBlogTree1->OnSourceDeleted = [this](int32_t id) { SourceDeleted(id); };

    // The tree's width; the content area takes the rest.
    const int treeWidth = std::max(190, FPreferences->GetTreeWidth());
    spLeft->setSizes({treeWidth, std::max(200, width() - treeWidth)});
    ApplyGridFont();
    ShowFocusBorders(FPreferences->GetShowFocus());

    tmrDownloadNewFeeds->setInterval(std::max(1, plat::MinutesInterval(FPreferences->GetNewFeedsIntervall())));
    if (FPreferences->GetNewFeedsIntervall() != 0)
        tmrDownloadNewFeeds->start();
    tmrCheckForComments->setInterval(std::max(1, plat::MinutesInterval(FPreferences->GetCommentCheckInterval())));
    if (FPreferences->GetCommentCheckInterval() != 0)
        tmrCheckForComments->start();

    splashStep(5, QStringLiteral("Loading snippets..."));
    loadMenusAndSnippets();
    splashStep(6, QStringLiteral("Loading friends..."));
    try {
        TqxFriends friends;
        friends.FileName = TqxFriends::DefaultFileName();
        friends.Load();
        frmBlogTree1->LoadFriends(friends);
    } catch (const std::exception &) {
    }
    try {
        FSmartFeeds = std::make_unique<TqxSmartFeeds>();
        FSmartFeeds->Load();
        FSmartFeeds->Save();
        frmBlogTree1->LoadReadLists(*FSmartFeeds);
    } catch (const std::exception &) {
    }

    ApplySkinColours();
    SetTrayState(QStringLiteral("Quillbox"), 0);
    TfrmSplashScreen::FreeApplicationSplash();
    prepareBrowser();
    loadToolBarFrame();
    loadWiring();
    SetStatusText(2, QStringLiteral("Ready"));
    tmrDelayInitialRefresh->start();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FFirstShow) {
        FFirstShow = false;
        if (FNewContent)
            LoadDatabase(true);
    }
    placeNoticeBar();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeNoticeBar();
}

void TForm1::tmrDelayInitialRefreshTimer()
{
    tmrDelayInitialRefresh->stop();
    if (FLoadFailed)
        return;
    if (HasWizardBeenRun())
        LoadDatabase(true);
    else
        RunWizard();
}

void TForm1::SetStatusText(int kind, const QString &text)
{
    if (kind == 2)
        lblStatus->setText(text);
}
