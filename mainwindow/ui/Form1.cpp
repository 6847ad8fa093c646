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
#include "platform/ui/IconTable.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/TrayNotifyIcon.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formClosingApplication.h"
#include "mainwindow/ui/formRSSNavigation.h"
#include "mainwindow/ui/formSplashScreen.h"
#include "reader/ui/formBrowser.h"
#include "platform/os/Instance.h"
#include "platform/os/SpecialFolders.h"
#include "publishing/ServiceClient.h"
#include "reader/clsSearchEngines.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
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
#include <QWindow>

#include <algorithm>

namespace {

// The one storage place of the override. Being a function-local static it is made on first use, so
// it is ready however early SetProgramFolder is called. An empty string means that no override is
// set.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

// Does nothing once the splash window is gone, so loading code can call it freely. Callers here
// pass positions from 1 to 6, and several texts may share one position.
void splashStep(int position, const QString &text)
{
    if (TfrmSplashScreen *splash = TfrmSplashScreen::ApplicationSplash())
        splash->SetStep(6, position, text);
}

// The timer comes back stopped; whoever needs it starts it. The owner deletes it as its child. A
// single-shot timer has to be started again for each use.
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
    // applicationDirPath ends without a slash, and callers append file names directly to the
    // result, so the slash is added here.
    return QCoreApplication::applicationDirPath() + u'/';
}

// Keeps the override ending in "/" and moves the icon folder along with it: "/opt/app" is stored
// as "/opt/app/" and the icons are looked for in "/opt/app/icons/". An empty folder removes the
// override and hands an empty icon folder on.
void TForm1::SetProgramFolder(const QString &folder)
{
    programFolderOverride() = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
    // The pictures lie in the program folder's "icons/".
    plat::SetIconFolder(programFolderOverride().isEmpty() ? QString() : programFolderOverride() + QStringLiteral("icons/"));
}

// Builds all widgets and commands first, then connects them, and only then loads the settings. The
// build steps therefore run while FPreferences is still null; whatever needs a setting belongs in
// constructAndLoad or FormCreate.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(plat::MainWindowTitle());
    resize(879, 699);
    FFilter = std::make_unique<TMarloFilter>(); // before the calendars that keep it
    buildWindow();
    buildVocabularyCommands();
    buildWiringCommands();
    buildPreferencesCommand();
    buildReadingCommands();
    buildBlogCommands();
    // Last: the tool bar frame binds its buttons to the commands made above.
    buildToolBarFrame();
    wireFrameEvents();
    wireFormSeams();
    wireReadingEvents();
    wireReaderCommands();
    buildMediaCommands();

    // Addresses from a second start or from AddFeedToQuillbox.
    FEndpoint = std::make_unique<plat::WindowEndpoint>();
    // The handler is set before Listen, so an address cannot arrive while there is nobody to take
    // it.
    FEndpoint->OnCopyData = [this](quint32 kind, const QString &text) { return WMCopyData(kind, text); };
    if (!FEndpoint->Listen(plat::MainWindowClass(), plat::MainWindowTitle()))
        qWarning("Quillbox: the main window cannot take addresses from other programs");

    constructAndLoad();
    // After a failed load the creation step is left out, so the alerter link and the read lists
    // stay null and the timer for the first database load is not started. Code that can run in
    // this state has to check FLoadFailed or the pointer.
    if (!FLoadFailed)
        FormCreate();
    // FormCreate has already closed the splash window on the normal path; this call covers the
    // path where loading failed.
    TfrmSplashScreen::FreeApplicationSplash();
}

// The update's threads end first, because they work on objects that the rest of the destruction
// saves and frees.
TForm1::~TForm1()
{
    finishUpdateParts();
    FormDestroy();
}

// Answers false when Listen failed in the constructor, in which case the window runs on without
// taking addresses.
bool TForm1::TakesHandOvers() const
{
    return FEndpoint && FEndpoint->IsListening();
}

// Creates the widgets in the order in which they need each other: timers, menus and tool bar, tree
// and content area, notice bar, status bar, and last the command groups that add to them. None of
// the timers is started here.
void TForm1::buildWindow()
{
    // The timers first: the frames built below connect to them.
    tmrDownloadNewFeeds = makeTimer(this, "tmrDownloadNewFeeds", 30 * 60000);
    // The same half hour as its neighbours, written out: 30 * 60000 ms. constructAndLoad replaces
    // it with the interval from the settings.
    trmShareData = makeTimer(this, "trmShareData", 1800000);
    tmrCheckForComments = makeTimer(this, "tmrCheckForComments", 30 * 60000);
    tMarkRead = makeTimer(this, "tMarkRead", 2000, true);
    tmrTray = makeTimer(this, "tmrTray", 500);
    tmrMiniAlert = makeTimer(this, "tmrMiniAlert", 10);
    tmrDelayInitialRefresh = makeTimer(this, "tmrDelayInitialRefresh", 100, true);
    trmDelayExit = makeTimer(this, "trmDelayExit", 500, true);
    tmrWizardCheck = makeTimer(this, "tmrWizardCheck", 1000);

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
    // The bar is a child of pnlContent but is not added to FContentLayout, so it floats over the
    // content and no layout places it. That is why placeNoticeBar is called after each resize,
    // showing and change of content. The style sheet below selects the bar by this object name, so
    // the two must change together.
    AdvPanelAlert->setObjectName(QStringLiteral("AdvPanelAlert"));
    // Without this attribute a plain QWidget does not reliably paint the background and border its
    // style sheet gives it.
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
    // A QLabel has no clicked signal, so the form watches the label's mouse events in its
    // eventFilter.
    imgCloseAlert->installEventFilter(this);
    alertRow->addWidget(imgCloseAlert, 0, Qt::AlignTop);
    AdvPanelAlert->hide();

    // Both widgets already entered the splitter as its children; adding them again moves each to
    // the end and so fixes the order: tree at index 0, content at index 1. The stretch factor set
    // next relies on that index.
    spLeft->addWidget(frmBlogTree1);
    spLeft->addWidget(pnlContent);
    // Only the content area stretches, so the tree keeps its width when the window is made wider.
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

    connect(tmrTray, &QTimer::timeout, this, &TForm1::tmrTrayTimer);
    connect(tmrMiniAlert, &QTimer::timeout, this, &TForm1::tmrMiniAlertTimer);
    connect(tmrDelayInitialRefresh, &QTimer::timeout, this, &TForm1::tmrDelayInitialRefreshTimer);
    connect(trmDelayExit, &QTimer::timeout, this, &TForm1::trmDelayExitTimer);
    connect(tmrWizardCheck, &QTimer::timeout, this, &TForm1::tmrWizardCheckTimer);
    buildUpdateCommands();
    buildFriendCommands();
    buildServiceCommands();
    buildPostCommands();
    buildPublishCommands();
    buildBloggerCommands();
}

// Swaps the widget that fills the content area. A null widget or the one already shown changes
// nothing. A content widget must already be in place, since it is the one replaced. The old widget
// is hidden, not deleted, so it can be shown again later.
void TForm1::SetContentWidget(QWidget *widget)
{
    if (!widget || widget == FContent)
        return;
    FContentLayout->replaceWidget(FContent, widget);
    FContent->hide();
    widget->setParent(pnlContent);
    widget->show();
    FContent = widget;
    // A newly parented child lies on top of its siblings and would cover the notice bar, which is
    // therefore raised again.
    AdvPanelAlert->raise();
    placeNoticeBar();
}

// Loads the long-lived objects one after another: vocabulary, settings, window bounds, skins,
// dictionary, database path, favorites. The settings come early because nearly every later step
// reads them. The database itself is not opened here, only its path is settled. With a missing
// dictionary the method returns early, and the database path and the favorites stay unset.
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
    // No outcome stops the start: an unreadable or missing file is reported and the steps below go
    // on with what FPreferences then holds. keptCopy names the copy made of an unreadable file;
    // when it is empty, the second sentence of the message is left out.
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

    // This size is used only when Qt reports no screen at all.
    QRect workArea(0, 0, 1024, 768);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        workArea = screen->availableGeometry();
    // The stored bounds are the window's outer ones (title bar and border included): the title bar
    // stays on the screen. Once shown, the window is fitted again with its real frame.
    FPlacedBounds = plat::FitIntoWorkArea(plat::WindowBounds(*FPreferences, workArea), workArea);
    resize(FPlacedBounds.size());
    move(FPlacedBounds.topLeft());

    MigrateRegistrySettings();
    splashStep(3, QStringLiteral("Checking old install..."));
    FSkinName = FPreferences->GetSkin();
    ReadSkins();
    splashStep(3, QStringLiteral("Skins loaded..."));

    // A stored interval of 0 or less falls back to 1800000 ms, which is 30 minutes. The timer runs
    // only while sharing is switched on.
    trmShareData->setInterval(FPreferences->GetShareInterval() > 0 ? FPreferences->GetShareInterval() : 1800000);
    if (FPreferences->GetShareData())
        trmShareData->start();

    // True when the settings need storing because of the identifier, so they are saved at once. A
    // failed save is passed over, since it should not keep the program from starting.
    if (plat::EnsureInstallationId(*FPreferences)) {
        try {
            FPreferences->Save();
        } catch (const std::exception &) {
        }
    }

    if (FPreferences->GetUseDictionary()) {
        const QString file = GetDataFolder() + QStringLiteral("dictionary/dictionary.dat");
        FDictionary = std::make_unique<TLoadDictionary>(file);
        // FDictionary exists already at this point even if its file does not. FDictionaryLoaded,
        // not the pointer, tells whether the words were read.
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
    // The vocabulary receives a pointer into FDictionary, not a dictionary of its own, so it has
    // to be set again whenever FDictionary is replaced. Null means that the dictionary is switched
    // off in the settings.
    FVocaBase->dictionaryWords = FDictionary ? &FDictionary->words : nullptr;

    bool mustCreate = false;
    FDatabasePath = plat::ResolveDatabasePath(FPreferences->GetLastAccessedFile(), GetDocumentsFolder(), mustCreate);
    if (mustCreate) {
        // The new file is made from the clean database of the program folder. The answer is the
        // path to use from then on; an empty answer leaves the resolved path as it was.
        const QString made = plat::CreateDatabaseFile(FDatabasePath, plat::CleanDatabaseFile(ProgramFolder()));
        if (!made.isEmpty())
            FDatabasePath = made;
    }

    tMarkRead->setInterval(plat::MarkReadInterval(FPreferences->GetMarkItemReadAfter()));
    FFavorites = std::make_unique<TQuillboxFavorites>(GetDataFolder() + QStringLiteral("favorites.xml"));
    FFavorites->tree = frmBlogTree1;
}

// The second half of the start, run once by the constructor after a successful load, so
// FPreferences and FFilter are used without checks. It applies the settings to the widgets, fills
// the menus and the tree's friends and read lists, and finally starts the timer that opens the
// database from the event loop.
void TForm1::FormCreate()
{
    // QB_NO_ALERTER=1 (the program tests) runs without the alerter program: no popups from tests.
    FAlertClient = std::make_unique<TAlertClient>(
        qEnvironmentVariableIsSet("QB_NO_ALERTER") ? QString() : TAlertClient::DefaultAlerterProgram());
    EnsureAlerterRunning();
    FMinimized = false;

    FWizardStarted = false;
    FReading = false;
    FUploadDue = false;
    QDir().mkpath(GetDataFolder() + QStringLiteral("media"));

    *FFilter = TMarloFilter();
    // The filter was just reset by assignment and not replaced by a new object, because the
    // calendars hold on to this one.
    FFilter->LoadFromPreferences(*FPreferences, plat::Now());

    frmBlogTree1->viewBlogsByDate = FPreferences->GetViewPublishByDate();
    frmBlogTree1->viewHistoryByDate = FPreferences->GetViewHistoryByDate();
    frmBlogTree1->OnSourceDeleted = [this](int32_t id) { SourceDeleted(id); };

    // The tree's width, at least wide enough for a category's caption with its unread count beside
    // the icons and the indent; the content area takes the rest. The other panes take their stored
    // sizes once the window is laid out (restorePanelSizes, at the first showing).
    const int fitsCounts = fontMetrics().horizontalAdvance(QStringLiteral("Subscriptions category (9999)")) + 80;
    // The largest of three widths wins. With a stored width of 150 and a caption 200 pixels wide,
    // fitsCounts is 280 and the tree gets 280; in a window 879 wide that leaves 599 for the
    // content, which is given at least 200.
    const int treeWidth = std::max({190, fitsCounts, FPreferences->GetTreeWidth()});
    spLeft->setSizes({treeWidth, std::max(200, width() - treeWidth)});
    // The panels the user switched on or off; one shown again takes the size it had.
    aShowSearch->setChecked(FPreferences->GetShowQuickSearch());
    aShowCalendar->setChecked(FPreferences->GetShowCalendar());
    // Connects a panel's switch to its stored height: switching off records the height, switching
    // on restores it. The connections are made after the setChecked calls above, so setting the
    // initial state of those switches does not run them. The inner lambda copies pane, getSize and
    // setSize because it outlives this function.
    auto keepPaneSize = [this](QAction *switcher, QWidget *pane, auto getSize, auto setSize) {
        connect(switcher, &QAction::toggled, this, [this, pane, getSize, setSize](bool shown) {
            // Before the first showing the panes have not been laid out, and their heights would
            // overwrite the stored ones.
            if (FFirstShow || !FPreferences)
                return;
            if (!shown) {
                (FPreferences.get()->*setSize)(pane->height());
                return;
            }
            // Waits for the next pass of the event loop, because setPaneSize ignores a pane that
            // is still hidden and needs the splitter to have given it a place.
            QTimer::singleShot(0, this, [this, pane, getSize] {
                setPaneSize(qobject_cast<QSplitter *>(pane->parentWidget()), pane, frmBlogTree1,
                            (FPreferences.get()->*getSize)());
            });
        });
    };
    keepPaneSize(aShowCalendar, pnlCalendar, &TqxPreferences::GetCalendarHeight, &TqxPreferences::SetCalendarHeight);
    keepPaneSize(aShowTools, pgGrabHiLight, &TqxPreferences::GetGrabWindowHeight,
                 &TqxPreferences::SetGrabWindowHeight);
    ApplyGridFont();
    ShowFocusBorders(FPreferences->GetShowFocus());

    // A setting of 0 switches the timer off: it is not started below. The lower limit of 1 matters
    // because a Qt timer with interval 0 fires on every pass of the event loop. The comment timer
    // further down follows the same rule.
    tmrDownloadNewFeeds->setInterval(std::max(1, plat::MinutesInterval(FPreferences->GetNewFeedsIntervall())));
    if (FPreferences->GetNewFeedsIntervall() != 0)
        tmrDownloadNewFeeds->start();
    tmrCheckForComments->setInterval(std::max(1, plat::MinutesInterval(FPreferences->GetCommentCheckInterval())));
    if (FPreferences->GetCommentCheckInterval() != 0)
        tmrCheckForComments->start();

    splashStep(5, QStringLiteral("Loading snippets..."));
    loadMenusAndSnippets();
    splashStep(6, QStringLiteral("Loading friends..."));
    // Friends are optional at start: if their file cannot be read, the tree is left without them
    // and loading goes on.
    try {
        TqxFriends friends;
        friends.FileName = TqxFriends::DefaultFileName();
        friends.Load();
        frmBlogTree1->LoadFriends(friends);
    } catch (const std::exception &) {
    }
    BuildFriendsMenu();
    LoadMessagesIntoTree(QString());
    // An exception from Load or Save skips the filling of the tree, yet FSmartFeeds stays set once
    // it has been made. A non-null pointer therefore does not prove that the lists were read.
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
    loadPosts();
    loadToolBarFrame();
    loadWiring();
    SetStatusText(2, QStringLiteral("Ready"));
    // Started last, so that the first database load finds the tree, browser, post list and tool
    // bar prepared. It can fire only once control is back in the event loop.
    tmrDelayInitialRefresh->start();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The placing and the stored panel sizes apply to the first showing only; later showings, such
    // as coming back from the tray, just place the notice bar again. Clearing the flag also allows
    // savePanelSizes and the panel switches to record sizes.
    if (FFirstShow) {
        FFirstShow = false;
        // The window manager adds the frame once the window is mapped.
        fitIntoWorkArea();
        QTimer::singleShot(0, this, &TForm1::fitIntoWorkArea);
        // The frame may arrive later than the first pass of the event loop, so the fit is repeated
        // after half a second. Then FPlacedBounds is emptied, and later fits start from the
        // window's current frame.
        QTimer::singleShot(500, this, [this] {
            fitIntoWorkArea();
            FPlacedBounds = QRect(); // from now on the user places the window
        });
        restorePanelSizes();
        if (FNewContent)
            LoadDatabase(true);
    }
    placeNoticeBar();
}

// Brings the whole window, frame included, into the screen's work area. A hidden, maximised or
// full-screen window is left alone, as its geometry is not the one to correct.
void TForm1::fitIntoWorkArea()
{
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn)
        return;
    const QRect frame = frameGeometry();
    // The bounds placed at loading are the outer ones: the frame's size is known only now.
    const QRect wanted =
        plat::FitIntoWorkArea(FPlacedBounds.isValid() ? FPlacedBounds : frame, shownOn->availableGeometry());
    if (wanted == frame)
        return;
    // resize takes the size without the frame, so the frame's share is subtracted. With a frame of
    // 887 x 737 around an inner 879 x 699 the share is 8 x 38; wanted bounds of 887 x 700 give an
    // inner size of 879 x 662. move, in contrast, takes the outer corner.
    resize(wanted.size() - (frame.size() - size()));
    move(wanted.topLeft());
}

QRect TForm1::OuterBounds() const
{
    // A maximised window's frame covers the screen, which is not worth storing. normalGeometry
    // gives the bounds it returns to, but without the frame, so the margins are added. Before a
    // native window exists the margins count as zero.
    if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && normalGeometry().isValid()) {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        return normalGeometry().marginsAdded(frame);
    }
    return frameGeometry();
}

void TForm1::restorePanelSizes()
{
    if (!FPreferences || FLoadFailed)
        return;
    const TqxPreferences &prefs = *FPreferences;
    // The splitter around the tree also holds pnlCalendar and pgGrabHiLight, and it is this
    // splitter, not the tree, that is the pane of spLeft. If the cast fails, setPaneSize ignores
    // the null pointers.
    auto *spTree = qobject_cast<QSplitter *>(frmBlogTree1->parentWidget());
    setPaneSize(spLeft, spTree, pnlContent, std::max(190, prefs.GetTreeWidth()));
    setPaneSize(spTree, pnlCalendar, frmBlogTree1, prefs.GetCalendarHeight());
    setPaneSize(spTree, pgGrabHiLight, frmBlogTree1, prefs.GetGrabWindowHeight());
    placeArticleList();
}

void TForm1::placeArticleList()
{
    if (!FPreferences || !spItems)
        return;
    // Width and height are separate settings, so each orientation of the list gets back its own
    // size.
    const bool beside = spItems->orientation() == Qt::Horizontal;
    const int size = beside ? FPreferences->GetItemsWidth() : FPreferences->GetItemsHeight();
    // A splitter shares out its space in the ratio of these numbers. A stored height of 200 gives
    // {200, 420}, one of 500 gives {500, 500}, so the browser starts at least as large as the
    // list.
    if (!isVisible()) {
        // Not laid out yet: the proportion holds until the first showing places it exactly.
        spItems->setSizes({size, std::max(size, beside ? 560 : 420)});
        return;
    }
    setPaneSize(spItems, pnlGridContainer, mainBrowser, size);
}

// Gives one pane of a splitter the wanted size at the expense of a single other pane, the taker;
// the remaining panes keep theirs.
void TForm1::setPaneSize(QSplitter *splitter, QWidget *pane, QWidget *taker, int size)
{
    // A hidden pane has size 0 in its splitter, so there is nothing to exchange with it. A size of
    // 0 or less counts as no stored size.
    if (!splitter || !pane || !taker || size <= 0 || pane->isHidden() || taker->isHidden())
        return;
    const int index = splitter->indexOf(pane);
    const int takerIndex = splitter->indexOf(taker);
    if (index < 0 || takerIndex < 0)
        return;
    QList<int> sizes = splitter->sizes();
    const bool horizontal = splitter->orientation() == Qt::Horizontal;
    // The smallest size along the splitter's direction: the larger of the widget's own hint and
    // its set minimum, and at least 40 pixels.
    const auto least = [horizontal](QWidget *w) {
        const QSize hint = w->minimumSizeHint().expandedTo(w->minimumSize());
        return std::max(40, horizontal ? hint.width() : hint.height());
    };
    // The pane that takes what the others leave gives or takes the difference, keeping its least.
    const int change = std::clamp(size - sizes[index], least(pane) - sizes[index], sizes[takerIndex] - least(taker));
    // What one pane gains the other loses, so the total stays the same. With sizes 150 and 700,
    // minimums 120 and 200 and a wanted 250, the change is 100 and the result 250 and 600. A
    // wanted 800 is cut to a change of 500, giving 650 and 200.
    sizes[index] += change;
    sizes[takerIndex] -= change;
    splitter->setSizes(sizes);
}

void TForm1::savePanelSizes()
{
    // Sizes mean something only once the window has been laid out; a hidden pane keeps its last.
    if (!FPreferences || FFirstShow)
        return;
    TqxPreferences &prefs = *FPreferences;
    prefs.SetContentWidth(pnlContent->width());
    // isVisibleTo asks whether the pane would show if the form did, so sizes are still recorded
    // while the window itself is hidden, for instance in the tray.
    if (frmBlogTree1->isVisibleTo(this))
        prefs.SetTreeWidth(frmBlogTree1->width());
    if (pnlGridContainer && pnlGridContainer->isVisibleTo(this)) {
        if (spItems->orientation() == Qt::Horizontal)
            prefs.SetItemsWidth(pnlGridContainer->width());
        else
            prefs.SetItemsHeight(pnlGridContainer->height());
    }
    if (pnlCalendar->isVisibleTo(this))
        prefs.SetCalendarHeight(pnlCalendar->height());
    if (pgGrabHiLight->isVisibleTo(this))
        prefs.SetGrabWindowHeight(pgGrabHiLight->height());
    prefs.SetShowQuickSearch(aShowSearch->isChecked());
    prefs.SetShowCalendar(aShowCalendar->isChecked());
    prefs.SetShowGrab(aShowTools->isChecked());
    prefs.SetShowNavigation(aShowNavigation->isChecked());
    // The position is stored only while the navigation window is switched on and has been made;
    // otherwise the earlier position stays in the settings.
    if (aShowNavigation->isChecked() && FNavigation) {
        prefs.SetNavigationX(FNavigation->x());
        prefs.SetNavigationY(FNavigation->y());
    }
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeNoticeBar();
}

// The first step after the start: it opens the database, or runs the wizard if that has not been
// done yet. Log-in and the update offer belong to the first branch only, and the offer also needs
// a store that really opened.
void TForm1::tmrDelayInitialRefreshTimer()
{
    tmrDelayInitialRefresh->stop();
    if (FLoadFailed)
        return;
    if (HasWizardBeenRun()) {
        LoadDatabase(true);
        // Messaging logs in at start when the user wants it and keeps an account: one of an XMPP
        // server of the user's, or the service's user while a service is set up.
        if (FPreferences && FPreferences->GetLoginAutomatically()
            && (!FPreferences->GetXmppUser().isEmpty()
                || (!FPreferences->GetUserName().isEmpty() && TServiceSettings::FromPreferences(*FPreferences).Configured())))
            AutoLogin();
        // The first load may offer the first update.
        if (FStore && AskUpdateAtStart())
            AskUpdateSubscriptions(false);
    } else
        RunWizard();
}

// Only kind 2 reaches the status line; text of another kind is dropped. An empty text brings back
// the result of the last update.
void TForm1::SetStatusText(int kind, const QString &text)
{
    if (kind == 2)
        lblStatus->setText(text.isEmpty() ? FUpdateSummary : text);
}
