#pragma once
// TForm1: the main window and the owner of the program's long-lived objects (settings,
// vocabulary base, dictionary, favorites, read lists, friends, store).
//
// Its implementation is split by concern:
//   Form1.cpp          construction and loading, the window's layout
//   Form1Database.cpp  opening the store and filling the subscription tree
//   Form1Events.cpp    hand-overs: addresses from other programs, page text, deleted sources,
//                      category names; the tree's events, reading time, the update's results
//                      in the list, Home, "Show browser only" and "Refresh"
//   Form1Notices.cpp   alerter link, notice bar, tray, minimise and restore
//   Form1ShutDown.cpp  close, exit and the destruction sequence
//   Form1FirstRun.cpp  first run, old settings, the set-up wizard
//   Form1Skins.cpp     skins, colours and fonts
//   Form1Update.cpp    the subscription update: triggers, phases, progress windows, the end
//   Form1Reading.cpp   reading-time and interest learning, read lists, feed-link probes
//   Form1Tree.cpp      the subscription tree's popup menu and its commands, read lists
//   Form1DatabaseCommands.cpp  open, new, OPML import and export, text and feed import
//   Form1Search.cpp    quick search, view box, calendar panel and its delayed reload
//   Form1TreeDialogs.cpp  the reader dialogs behind those commands, adding a subscription
//   Form1Subscriptions.cpp  the tree's unread counts
//   Form1Friends.cpp   the messaging client, friends, messages and log-in commands
//   Form1Blogs.cpp     the blog accounts ("Blog Settings..."), the offer to set a blog up, and the
//                      comment commands (comment mails of FTP blogs, deleting one comment)
//   Form1Publish.cpp   publishing the blogs, the unpublished posts at exit
//   Form1Seams.cpp     the seams (std::function, On...) of the form, its frames and its dialogs
//                      that no one assigned: one line per seam
//   Form1Media.cpp     the media player frame and the enclosures that feed it, the text size
//   Form1ReaderCommands.cpp  quick search results, Advanced Search, favorites, the History branch,
//                      the certificate window, the browser popup's word commands, training
//   Form1Posts.cpp     the post editor in the browser, the post list, the post store and the
//                      commands that write, edit and delete posts
// Seams for the window issues that follow: the content area (SetContentWidget: the browser frame
// and the article views go there), the menus and the tool bar (mnuMain, mainToolBar: their
// commands are added where they are built), the update cycle (tmrDownloadNewFeeds, FUpdateIdle),
// the post store (CountUnpublished, OnPublishBlogs) and the reading-log upload (OnUploadOnExit).
// Every question goes through plat::Prompter() (platform/ui/Prompter.h).
#include "core/tree/BlogTree.h"
#include "mainwindow/ProcessNewFeeds.h"
#include "mainwindow/Skins.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBar;
class QHBoxLayout;
class QVBoxLayout;
class QTreeWidget;
struct TqxMessage;
namespace xmpp {
class TqxMessage;
}
class TAlertClient;
class TConcept;
class TfrmProgress;
class TfrmSmallProgress;
class TWords;
class TqxRSSItem;
struct TArticleReadInfo;
struct TFeedProgressInfo;
struct TUpdateParts;
class TfrmBlogTree;
class TTqxMediaPlayer;
class TfrmPublish;
class TPublishItem;
class TBlogEntriesModel;
class QTreeView;
class TfrmGrabInfo;
class TfrmMainToolBar;
class TSearchEngines;
class TfrmRSSNavigation;
class TfrmSearch;
class TfrmSSLInfo;
struct TGrabData;
class QTabWidget;
class TLoadDictionary;
class TMarloFilter;
class TQuillboxFavorites;
class TShowFormThread;
class TTrayNotifyIcon;
class TConcept;
class TfrmAddWordsToVocabase;
class TfrmReadSpeed;
class TfrmVocaBaseViewer;
class TfrmTraining;
class TfrmFlags;
class TfrmTodaysReadingPreferences;
class TqxTextAnalyser;
class TVocaBase;
class TVocaBaseAnalyserThread;
class TqxPreferences;
class TqxSQLite;
class TqxSmartFeed;
class TqxFriend;
class TqxSmartFeeds;
class TqxSmartFeedSource;
class TqxEmailSource;
class TfrmCalendar;
class TfrmBlogs;
class TfrmComments;
class TfrmComment;
class TPublishItem;
class TBlogComment;
class TfrmPreferences;
class TfrmFindRSS;
class QComboBox;
class QLineEdit;
class QPushButton;
class QAction;
class TStringList;
class QDockWidget;
class TBrowserCommands;
class TfrmItems;
class TfrmWordHiLite;
class TShowItems;
class TqxFlags;
struct TBlogItem;
class TfrmBrowser;
class QPrinter;
class QUrl;
namespace plat {
class IWebView;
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
    // Copied HTML: the fragment as HTML, the text (when not empty) as plain text.
    static void CopyHtmlToClipboard(const QString &text, const QString &html);

    // Set when loading could not go on (the dictionary is missing): the program ends.
    bool LoadFailed() const { return FLoadFailed; }
    // Whether the hand-over endpoint listens (a second program finds this window).
    bool TakesHandOvers() const;
    // The names ("frame.member") of the seams of the form, its frames and the dialogs it holds
    // that are left empty. The program assigns every seam it needs where the form is built; what
    // stays empty belongs to windows not built yet (or is a hook whose empty state is the
    // window's own modal run).
    QStringList EmptySeams() const;

    // --- loading ---
    QString GetSkinName() const { return FSkinName; }
    QString DatabasePath() const { return FDatabasePath; }
    // The window's outer bounds (its frame included; the normal ones while maximised), as the
    // settings keep them.
    QRect OuterBounds() const;
    // Opens the store on the database path anew and fills the subscription branch again. Not
    // forced, it refuses while an update runs ("Download in progress, please wait."); forced, it
    // keeps the store the running update works on.
    void LoadDatabase(bool force);
    void tmrDelayInitialRefreshTimer();

    // --- hand-overs ---
    qintptr WMCopyData(quint32 kind, const QString &text);
    void OpenStartAddress(const QString &text, quint8 kind);
    // An OPML list (kind 0) or a feed (kind 1) dropped on the tree or opened in a tab.
    void OpmlOrFeedDropped(int kind, const QString &address, const QString &text);
    void AnalysePageText(const QString &text, int value);
    // The page analyser thread, made by the first page text worth analysing (null before).
    const TVocaBaseAnalyserThread *PageAnalyser() const { return FAnalyser; }
    void SourceDeleted(int32_t sourceId);
    // The tree's events: a category deleted (its rows leave the list), a read list deleted (it
    // leaves "smartfeeds.xml"), a reading speed chosen, a node of another kind clicked.
    void CategoryDeleted(int32_t categoryId);
    void ReadListDeleted(const QString &uid);
    void ReadSpeedChosen(int speed);
    void ListKindChanged(uint8_t kind);
    // "Refresh": the list emptied, the database loaded again, the tree's counts to be refreshed.
    void RefreshTree();
    // The browser left an article it showed: its reading is learnt (ArticleRead).
    void ArticleLeft(const TBlogItem &article, int seconds);
    // The tool bar's "Show browser only": the browser layout, or back to the stored one.
    void BrowserViewClick();
    QAction *aBrowserHome = nullptr;
    QAction *aBrowserView = nullptr;
    QAction *aRefreshTree = nullptr;
    int FBrowserViewTag = 16; // 16 the stored layout is shown, 66 the browser alone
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

    // --- blog accounts and comments (Form1Blogs.cpp) ---
    // "Blog Settings...": the blogs dialog over the accounts file; after OK the accounts are saved
    // and the blog menus rebuilt.
    void aBlogSettingsExecute();
    // With no blog account yet: asks whether to set one up and, on Yes, runs "Blog Settings...".
    void OfferBlogSetup();
    // The blog the next "Blog Settings..." shows first (the tree's "Properties" on a blog sets it).
    QString FBlogToEdit;
    // "Check Comments" on the post of the post list's selected row; the timer's check is silent.
    void aPublishCheckCommentsExecute();
    void tmrCheckForCommentsTimer();
    // The comment check for a post: for an FTP blog the comment mails of every FTP blog are read
    // into the post store (shown unless silent); answers the number of comment mails found. For a
    // hosted blog the post's comments are read from the service (the post's address + "/comments")
    // and replace the stored ones; answers how many it holds. The user is told what happened.
    int CheckCommentsOf(TPublishItem *post, bool silent);
    // "Delete comment": removes that one comment of that post (a hosted blog's first at the
    // service) from the post store.
    bool DeleteCommentOf(TPublishItem *post, const TBlogComment &comment);
    void Deletecomment1Click();
    // The post list's first selected row: its post, and the comment when the row is a comment.
    std::function<std::pair<TPublishItem *, TBlogComment *>()> SelectedPostRow;
    QAction *aBlogSettings = nullptr;
    QAction *aPublishCheckComments = nullptr;
    QAction *Deletecomment1 = nullptr;
    QMenu *mnuBlog = nullptr;
    // How the blogs dialog and the comment-mail dialog are shown: modal unless a test answers here.
    std::function<int(TfrmBlogs &dialog)> OnShowBlogs;
    std::function<int(TfrmComments &dialog)> OnShowComments;

    // --- the comments panel under the page (Form1Comments.cpp) ---
    // pnlComment holds the panel below the browser, split by splComment; "Show comments" shows or
    // hides it (the setting "showcommentsection").
    TfrmComment *frmComment = nullptr;
    QWidget *pnlComment = nullptr;
    QSplitter *splComment = nullptr;
    QAction *aShowComment = nullptr;
    void aShowCommentExecute();
    // After a page was shown: a web page gives the panel its address ("webpage"); an article page
    // of one article its link ("feed"); any other page hides the panel.
    void ShowCommentsFor(const QString &address, int tab);
    QString FCommentPage; // the address ShowCommentsFor was last given
    int FCommentTab = 0;
    // The service account of the settings into the panel.
    void SetCommentAccount();

    // --- media player and text size (Form1Media.cpp) ---
    TTqxMediaPlayer *largeMediaPlayer = nullptr;
    QDockWidget *pnlMediaPlayer = nullptr;
    QAction *Addpodcasttoplayer1 = nullptr;
    QMenu *TextSize1 = nullptr;
    QAction *Larger1 = nullptr;
    QAction *Normal1 = nullptr;
    QAction *Smaller1 = nullptr;
    QAction *Smallest1 = nullptr;
    void Addalltoplaylist1Click();
    void Addpodcasttoplayer1Click();
    void largeMediaPlayergPlayListClick();
    void SetTextSize(int level); // text_size levels (mainwindow/TextSize.h)

    // --- friends, messaging and log-in (Form1Friends.cpp) ---
    void Login1Click();
    void Logout1Click();
    void Addfriend1Click();
    void Sendmessage1Click();
    void Authorize1Click();
    void RefuseAuthorization1Click();
    void CancelAuthorization1Click();
    void Rerequestauthorisation1Click();
    void AutoLogin();
    // "Messaging Account...": the XMPP account in its window; true when the user stored one.
    bool XmppAccountClick();
    void ViewLumenpage1Click();
    void ShowLoginState(bool on);
    bool LoggedIn() const;
    void EditFriend(TqxFriend *person);
    void StoreFriend(const TqxFriend &person);
    void OpenSendMessage(const QStringList &recipients, const QString &html);
    // The message list of the Friends branch: the archived messages of a node's friends (with the
    // page switch also shown as the message history), marking, the rows clicked.
    void ShowFriendMessages(TBlogTreeNode *node, bool showPage);
    void MarkSelectedMessages(uint8_t status);
    void MarkFriendMessagesRead(TBlogTreeNode *node);
    void FriendMessagesClicked();
    // The unread counts of the friends from the archive: one friend's, or ("") all of them afresh.
    void LoadMessagesIntoTree(const QString &friendAddress);
    void SendToFriends(const QString &text, const QStringList &addresses);
    void FriendDeleted(TqxFriend *person);
    void BuildFriendsMenu();
    void SendSelectionToFriend(const QString &address);
    QWidget *pnlFriendItems = nullptr;
    QTreeWidget *vrtlFriendItems = nullptr;
    QMenu *pmnFriend = nullptr;
    QMenu *Friends1 = nullptr;
    struct TFriendsWiring;
    TFriendsWiring *Friends() const { return FFriendsWiring.get(); }

    // --- posts: the post editor, the post list and its commands (Form1Posts.cpp) ---
    struct TPostsWiring;
    TfrmPublish *publisher = nullptr;            // the post editor of the browser's first tab
    QWidget *pnlPublishContainer = nullptr;      // the post list's panel in the list area
    QTreeView *vrtlBlogEntries = nullptr;
    TBlogEntriesModel *BlogEntries() const;
    QAction *aPublishAdd = nullptr;
    QAction *aPublishEdit = nullptr;
    QAction *aPublishDelete = nullptr;
    QMenu *pmnxPublishItem = nullptr;
    // The post store's posts of the calendar's range (all without the date filter) into the list
    // and the tree's My Blogs branch.
    void ReloadPosts();
    // The creation days of the published posts the list holds.
    std::vector<TDateTime> PublishedPostDays() const;
    void ShowBlogEntry(TPublishItem *post);
    void ShowPostPreview(const QString &html);
    // The post being edited with unsaved changes: asks; false when the user cancels (or the save
    // did not happen), so that nothing replaces the post.
    bool ConfirmUnsavedPost();
    void aPublishAddExecute(const QStringList *initialText = nullptr);
    void aPublishEditExecute();
    void aPublishDeleteExecute();
    void Editblogitem1Click();
    void PublishViewbydateClick();
    void PostsNodeShown(uint8_t kind, TBlogTreeNode *node);
    // A saved post's plain text into the vocabulary (weight 150).
    void LearnPostText(const QString &text);
    // The snippet list of the list area (Form1Lists.cpp): every snippet, or one category's.
    QWidget *pnlGrabitems = nullptr;
    QTreeView *vrtlGrabItems = nullptr;
    void ShowAllGrabs();
    void ShowGrabCategory(const QString &category);
    void GrabsNodeShown(uint8_t kind, TBlogTreeNode *node);
    // --- publishing (Form1Publish.cpp) ---
    void aPublishBlogsExecute();
    // --- the Blogger download (Form1Blogger.cpp) ---
    QAction *aPublishDownloadBloggerItems = nullptr;
    // The posts of every Blogger account into the post store, fetched on a thread of their own;
    // the list reloads when they are in.
    void aPublishDownloadBloggerItemsExecute();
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

    // --- the maker's service (Form1Service.cpp): the user profile, the reading-log upload after an
    // update and at exit, the synchronisation of hosted blogs ---
    void aUserPropertiesExecute();
    void trmShareDataTimer();
    void StartUpload();
    void UploadOnExit();
    // Synchronises the blog of the chosen tree node, or every hosted blog for the blogs' root.
    void SynchronizeChosenBlog();
    bool UploadDue() const { return FUploadDue; }
    void SetUploadDue(bool due) { FUploadDue = due; } // what the end of an update does
    bool ServiceBusy() const; // an upload or a synchronisation is running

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
    // The skin's colours on every month calendar.
    void ApplyCalendarSkin();
    // The grid font and row height of the settings on the lists.
    void ApplyGridFont();
    void ApplyFontName(const QString &family);
    void ShowFocusBorders(bool show);
    const plat::SkinColours &SkinColours() const { return FSkinColours; }

    // --- about ---
    void aAboutExecute();

    // --- update cycle (Form1Update.cpp), read lists and feed-link probes (Form1Reading.cpp) ---
    void tmrDownloadNewFeedsTimer();
    void aRSSDownloadExecute();
    void AskUpdateSubscriptions(bool ask);
    // The start-up offer to update (the message dialog with its show-again tick, stored in
    // "showdownloadfeedsnowdialog"); answers whether to update. Asked after the first load.
    bool AskUpdateAtStart();
    void UpdateSubscriptions(bool automatic);
    bool IsReading() const { return FReading; }
    void ReaderProgress(int maximum, int workerNumber, const QString &address, const QString &title, int position);
    void FeedProgress(int maximum, int position, const TFeedProgressInfo &info);
    // A feed just read: its failure (or its mending) is shown on its tree node at once.
    void ShowReadResult(const TqxBaseSource &read);
    void NoConnection();
    void FeedsRead();
    void SetVocaBase(TVocaBase *vocaBase); // called by the saving thread
    void SaveNewItems();
    void ItemsSaved();
    void StartScoring();
    void ScoringProgress(const QString &text, int maximum, int position);
    void ScoringDone();
    void AbortUpdate();
    // Reads one subscription at once in the main thread, around the update state.
    void SingleFeedUpdate(TBlogTreeNode *node);
    // The update progress window, made and shown (the user watches).
    TfrmProgress *ShowProgressWindow();
    TfrmProgress *ProgressWindow() const;
    void CloseProgressWindow();
    // The small "please wait" window, made on first use.
    TfrmSmallProgress *SmallProgress();
    // Replaces the link to the alerter program (tests send to a listener of their own).
    void SetAlertClient(std::unique_ptr<TAlertClient> client);
    // The address the update first asks for (status 200 needed); empty: no check.
    QString ReachabilityAddress;
    // The day's new words offered for rating: the vocabulary dialog fills itself from the update's
    // vocabulary, calls rate for each word the user rates and answers whether the user closed it
    // with OK and which words were very interesting. The form sets it to the "Todays Reading
    // Preferences" window; unset: nothing is offered.
    struct TRatingChoice {
        bool accepted = false;
        QStringList veryInteresting;
    };
    using TRateConcept = std::function<void(const TConcept &word, int weight, int kind)>;
    std::function<TRatingChoice(TVocaBase &updateVocabulary, const TRateConcept &rate)> OnOfferWordsForRating;
    // How the form's own offer shows the "Todays Reading Preferences" window (tests answer it);
    // modal by default. Answers the dialog's result.
    std::function<int(TfrmTodaysReadingPreferences &dialog)> OnShowTodaysWords;
    // An update ended with new articles while the window shows them: the article views reload.
    std::function<void()> OnNewContent;
    // The article list: the new-article colour from the given time on (an update starts).
    std::function<void(TDateTime since)> OnMarkNewArticlesFrom;
    // The article list shows a reading: seconds added and the interest level.
    std::function<void(int32_t itemId, int seconds, int level)> OnArticleReadingShown;

    // Reading-time and interest learning.
    void ArticleRead(const TArticleReadInfo &article, int seconds);
    void QueueReadAnalysis(const QString &text, int seconds, int readMode, int32_t sourceId, int measure,
                           int earlierSeconds, int32_t itemId);
    void ReadTimeMeasured(int32_t itemId, int32_t sourceId, int level, int seconds);
    void WordsRead(TWords &words, int seconds, int result);
    // The article's interest level stepped (step > 0: more interesting, < 0: less; levels 0 most
    // interesting to 3, 4 not rated) and its words' weights shifted by the step. Answers the new level.
    uint8_t AdjustInterest(int32_t itemId, const QString &description, uint8_t level, int step);
    int32_t FLastRatedItem = 0;

    // Read lists recomputed in the background (treeSeams.ProcessReadLists starts it); the tree
    // marks each while it is processed.
    void StartReadListThread();
    bool ReadListsProcessing() const;

    // Feed links of a page checked in the background (one probe at a time); false when one runs.
    bool FeedDiscovery(const QStringList &candidates, int tabIndex);
    void FeedLinksProbed(TProbedFeeds found, int tabIndex);
    void ProbeThreadDone();
    bool FeedProbeRunning() const;
    // The probed feed links per browser tab, keyed by the tab's Tag as decimal text.
    std::map<QString, TProbedFeeds> FFeedLinks;
    // The Tag of the browser tab at an index (the browser frame assigns it; the index itself without).
    std::function<int(int tabIndex)> TabTagAt;
    // The address box's feed-link menu is filled (the browser frame assigns it).
    std::function<void(const TProbedFeeds &links)> FeedLinksFound;

    bool FUpdateAborted = false;
    bool FAutoUpdate = false;
    // The first article of a list reloaded by an automatic update, kept while the notice bar asks
    // whether to show it (a copy: the list may be loaded again before the answer).
    std::shared_ptr<TBlogItem> FWaitingRow;
    QString FWaitingPage;
    bool FNewDay = false;
    bool FTreeCountsValid = true;
    bool FDailyReadListChanged = false;
    int FFeedsDone = 0;
    int FFeedTotal = 0;
    int FArticlesFound = 0;
    int FFeedsFailed = 0; // feeds of this update whose reading failed (their hints say why)
    QString FUpdateSummary; // the last update's result, shown when the status line has nothing else
    QAction *aRSSDownload = nullptr;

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
    void aReadSpeedExecute();
    void ConceptAnalysed(TVocaBaseAnalyserThread *thread, const TConcept &item, int number);
    void AnalyserDone(TVocaBaseAnalyserThread *thread);
    // For the preferences dialog's "Vocabase" and "Add words" buttons: the vocabulary viewer (not
    // modal, one at a time) and the word adder (modal; true when it closed with OK, the base then
    // saved).
    void ShowVocaBaseViewer();
    bool ShowAddWords();
    TfrmVocaBaseViewer *VocaBaseViewer() const;
    QMenu *Addwordtovocabase1 = nullptr;
    QAction *Ignore1 = nullptr;
    QAction *Important1 = nullptr;
    QAction *VeryImportant1 = nullptr;
    QAction *AlwaysImportant1 = nullptr;
    QAction *Defineword1 = nullptr;
    QAction *training1 = nullptr;
    QAction *aReadSpeed = nullptr;
    // Seams the browser and the article list assign: the browser copies its selection to the
    // clipboard; an address opens in a new tab; the article row to train on (false: none).
    std::function<void()> OnCopySelection;
    std::function<void(const QString &address)> OnOpenInNewTab;
    std::function<bool(QString &title, QString &description)> OnTrainingArticle;
    // How the trainer and the speed meter are shown (tests answer them); modal by default.
    std::function<int(TfrmTraining &dialog)> OnShowTraining;
    std::function<void(TfrmReadSpeed &dialog)> OnShowReadSpeed;
    std::function<int(TfrmAddWordsToVocabase &dialog)> OnShowAddWords;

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
    // Above the article list while a date range keeps articles out of it, with the link that
    // shows them all.
    QLabel *lblDateRange = nullptr;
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
    // The same load with the store read and the rows made on the update's worker: the window
    // only takes the filled list (after an update, when the list may hold thousands of articles).
    void RefreshShownArticlesOffThread();
    struct TListLoad;
    void setUpShowItems(TListLoad &load, TBlogTreeNode *node, const QString &style, bool pageReady, bool readList,
                        TMarloFilter *filter, bool query, bool overview);
    void listLoaded(TListLoad &load, int databaseLoads, int listLoads);
    void ItemsShown(TShowItems &run);
    // Tells above the list when the article date range is on and how many articles of the shown
    // node it leaves out.
    void showDateRangeNotice(const TShowItems &run);
    // "Show all articles" of that notice: the article date range off, the list loaded again.
    void ClearArticleDateRange();
    void ItemsPageReady(const QString &pageText, const TBlogItem *row);
    void NoticeAnswered(int result);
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
    // The tree popup's "Mark All Read" on a feed-source node: the node and everything below it
    // read in the tree, the list and the store (the store inside the article date range).
    void MarkSubtreeRead(TBlogTreeNode *node);
    // The flags menu's "Customize...": the flags dialog; on OK the menu is rebuilt and stored.
    void Customize2Click();
    std::function<int(TfrmFlags &dialog)> OnShowFlags; // tests answer it; modal by default
    // "Show Quillbox Panel" in the View menu: the browser's info panel and the "quillboxpanel" setting.
    void ShowQuillboxpanel1Click();
    QAction *ShowQuillboxpanel1 = nullptr;
    // "Show Deleted Articles": the shown node lists its deleted articles, which UnDelete restores.
    void SetDeletedView(bool on);
    bool DeletedView() const { return FDeletedView; }
    QAction *aShowDeleted = nullptr;
    QAction *UnDelete1 = nullptr;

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
    int FListLoads = 0; // loads of the article list in the window, to drop one from the worker shown later
    QString FStatusText;

    // --- subscription tree, database commands, quick search, calendar ---
    // What other windows do for these commands (dialogs, the article list, the update cycle)
    // comes through these seams; a command whose seam is not set does only its own part.
    struct TTreeSeams {
        std::function<void(const QString &address, const QString &title)> AddSubscription;
        std::function<bool(TBlogTreeNode *node)> EditFeedProperties;          // "Properties"
        std::function<bool(TqxEmailSource &source, bool &changed)> EditEmailSource; // "Email subscription"
        std::function<std::unique_ptr<TqxSmartFeedSource>(TqxSmartFeedSource *current)> EditReadList;
        std::function<void()> EmailAccounts;
        std::function<void()> Style;                       // the action aStyle
        std::function<void(TBlogTreeNode *node)> BlogProperties;
        std::function<void(TBlogTreeNode *node)> FriendProperties;
        std::function<void(TBlogTreeNode *node)> SnippetProperties;
        std::function<void(const QString &fileName)> ImportOpmlDialog; // "Import OPML"
        std::function<void()> ImportText;                  // "Import..."
        std::function<void()> FindFeeds;                   // "Find RSS"
        std::function<bool()> ManageFavorites;             // "Favorites"
        std::function<bool(TMarloFilter *filter, const TqxFlags *flags)> AdvancedFilter;
        std::function<void(TBlogTreeNode *node)> UpdateOne;
        std::function<void()> ProcessReadLists;            // starts the read-list thread
        std::function<void(TBlogTreeNode *node)> MarkSubtreeRead;
        std::function<void()> MarkFriendMessagesRead;
        std::function<void()> AddAllPodcasts;
        std::function<void()> ShowArticles;                // reloads the article list of the range
        std::function<void(const TStringList *keywords)> ShowKeywordResults;
        std::function<void(const QString &text)> SearchSnippets;
        std::function<void(int kind)> ShowListPanel;
    };
    TTreeSeams treeSeams;
    // The file a command opens or saves (tests answer it; the program asks with a file dialog).
    std::function<QString(const QString &title, const QString &filter, bool save, const QString &suffix)> ChooseFile;
    bool FUpdateRunning = false;  // a subscription update runs
    bool FReloadPending = false;

    QMenu *pmnBlog = nullptr;
    QMenu *mnuSubscriptions = nullptr;
    QMenu *mnuImportExport = nullptr;
    QAction *BlogMenuAction(int item) const;
    void pmnBlogPopup();
    void Newcategory1Click();
    void Editcategory1Click();
    void Delete2Click();
    void ExpandAll1Click();
    void CollapseAll1Click();
    void Markallread1Click();
    void Updatefeed1Click();
    void Properties1Click();
    void aRSSAddFeedExecute();
    void aAddEmailSourceExecute();
    void aEmailAccountsExecute();
    void Viewallitemsforthisfeed1Click();
    void Showonlycategories1Click();
    void Showfeedswitherrors1Click();
    void HistoryViewbydateClick();
    void aAddSmartFeedExecute();
    void EditReadList(TqxSmartFeedSource *readList);
    void ProcessReadLists();
    void ReadListsProcessed();
    void frmBlogTree1sbSubscriptionClick(uint8_t kind);

    void aOpenDBExecute();
    void aNewDBExecute();
    void OpenDatabaseFile(const QString &fileName);
    void ImportOpmlFile(const QString &fileName);
    void aExportOPMLExecute();
    void aImportTextExecute();
    void aImportFeedsExecute();
    bool SubscribeFeedUrl(const QString &address, int32_t categoryId);
    TBlogTreeNode *AddLinkSource(const QString &title, const QString &address, int32_t categoryId);
    // "Add Subscription" (Form1TreeDialogs.cpp): the dialog for the address; after OK the
    // subscription is stored, shown in the tree under its category and, for a feed, read once.
    // Answers the new node, null when nothing was added.
    TBlogTreeNode *AddSubscription(const QString &address, const QString &title);
    // "Import feeds...": the one "Find RSS" window over the favorites, shown while it has any.
    void ShowFindRSS();
    TfrmFindRSS *FindRSSWindow() const;
    // The tree's unread counts from the store: every subscription's unread articles, whatever
    // the article date range, summed into its categories and the Subscriptions root.
    // counted: the counts per source read already (off the main thread).
    void CountUnreadInTree(const std::map<int32_t, int> *counted = nullptr);
    // The article display's count for a node it listed: a read list always takes it; a
    // subscription only while the tree's counts are not current, its categories following.
    void SourceCountShown(TBlogTreeNode *node, int count);

    QWidget *pnlQuickSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    QPushButton *btnSearch = nullptr;
    QComboBox *cmbxCategory = nullptr;
    QComboBox *cmbxSearchType1 = nullptr;
    QWidget *pnlCalendar = nullptr;
    TfrmCalendar *frmCalendar = nullptr;
    QTimer *tmrRefreshDelayForCalendar = nullptr;
    QAction *aShowSearch = nullptr;
    QAction *aShowCalendar = nullptr;
    bool FSearchActive = false;
    std::unique_ptr<TStringList> FKeywords;
    void edtSearchKeyDown(int key);
    void btnSearchClick();
    void QuickSearch(const QString &searchType, const QString &searchText, bool query);
    void ApplyReadFilter(const QString &text);
    // Shows or hides the quick-search panel; hiding it with results shown offers to clear them.
    void ShowQuickSearch(bool show);
    void SetFilterTarget(int target);
    void LayoutCalendars();
    void ScrollCalendars(int direction);
    void ReloadCalendars();
    void CalendarRangeChanged();
    void tmrRefreshDelayForCalendarTimer();
    std::vector<TfrmCalendar *> Calendars() const { return FCalendars; }

    // --- menus built from data, snippets, navigation window (Form1Menus.cpp) ---
    void BuildFavoritesMenu();
    void ClearFavoritesMenu();
    QMenu *GetFavoritesCategoryMenu(const QString &folderPath);
    void BuildBlogMenus();
    void AddToBlogroll(const QString &blogName);
    void PostSelectionToBlog(const QString &blogName);
    void BuildGrabsMenu();
    void GrabToCategory(int index);
    void GrabSelection(const QString &category, const QString &html, const QString &address);
    void GrabDroppedText(const QString &text, TBlogTreeNode *target);
    void ShowSnippetPage(const TGrabData &snippet);
    void ShowToolsPanel(bool show);
    void aShowNavigationExecute(bool shown);
    void NavigationClosed();
    void aCustomizeToolbarExecute();
    void aManageFavoritesExecute();
    // What the browser, the article list and the post editor provide, assigned where they are wired.
    std::function<void(const QString &html)> ShowPageInBrowser;
    std::function<QString()> SelectedHtml;
    std::function<QString()> ShownAddress;
    std::function<std::pair<QString, int32_t>()> CurrentArticleOfList;
    std::function<void(const QString &address)> OpenFavorite;
    std::function<void(const QString &blogName, const QString &html)> StartPostWithContent;
    std::function<void()> OnToolbarCustomized;
    // The main window's command of that object name, or null.
    QAction *FindCommand(const QString &name) const;
    TfrmMainToolBar *frmMainToolBar = nullptr;
    QMenu *pmMainMenu = nullptr; // the tool bar's "Menu" button pops it up
    TfrmGrabInfo *grabInfo = nullptr;
    QTabWidget *pgGrabHiLight = nullptr;
    QMenu *Favorites1 = nullptr;
    QMenu *mnuTools = nullptr;
    QMenu *Grabs1 = nullptr;
    QMenu *Addtoblogroll1 = nullptr;
    QMenu *MyBlogs1 = nullptr;
    QAction *aManageFavorites = nullptr;
    QAction *aAddLinkToFavorites = nullptr;
    QAction *aShowTools = nullptr;
    QAction *aShowNavigation = nullptr;
    QAction *aCustomizeToolbar = nullptr;

    // --- event wiring, info panel, mouse filter, help, debug commands, printing (Form1Wiring.cpp) ---
    // The info panel's user links from the settings, the skin and the blog accounts.
    void ShowUserLinks();
    QString UserLinksText() const { return FUserLinks; }
    // The tool bar follows the active tab: its history menus, back and forward, the feed icon.
    void BrowserTabChanged();
    // Back and forward (commands, tool buttons, history arrows) as the active tab allows them.
    void UpdateHistoryButtons();
    void BrowserTabClosed();
    // The typed addresses, newest first, with their cached page icons into the address list.
    void BuildAddressIcons();
    void ShowFeedLinksMenu(const QPoint &screenPoint);
    void SetStopRefreshButtons(bool refreshEnabled, bool stopEnabled);
    // A link of the article page in the first tab: opens in a new tab.
    void OpenLinkOrItem(const QString &itemId, const QString &link);
    QString FCurrentArticleUrl; // the last link the article page reported
    void aHelpExecute();
    void DEBUGscoreitemsClick();
    void DebugminialertClick();
    void aPrintExecute();
    void aPrintPreviewExecute();
    void aPrintSetupExecute();
    // The printer of the session: its page set-up holds until the program ends.
    QPrinter *SessionPrinter();
    QAction *aHelp = nullptr;
    QAction *aPrint = nullptr;
    QAction *aPrintPreview = nullptr;
    QAction *aPrintSetup = nullptr;
    QMenu *mnuPrint = nullptr;
    QAction *DEBUGscoreitems1 = nullptr;
    QAction *Debugminialert1 = nullptr;
    // How help and the print dialogs are shown (tests answer them): the help file opens with the
    // desktop's viewer; the dialogs are modal; each answers whether the user went on.
    std::function<bool(const QUrl &file)> OpenWithDesktop;
    std::function<bool(QPrinter &printer)> OnPrintDialog;
    std::function<bool(QPrinter &printer)> OnPageSetupDialog;
    // The preview shows the pages the paint function prints on the printer it is given.
    std::function<void(QPrinter &printer, const std::function<void(QPrinter *)> &paint)> OnPrintPreview;

    // --- search, favorites, history, certificate, word commands (Form1ReaderCommands.cpp) ---
    // The quick search's keywords: the articles of the calendar's range that hold every one.
    void ShowKeywordResults(const TStringList *keywords);
    // "Advanced Search...": another search window every time, not modal.
    void aAdvancedSearchExecute();
    QList<TfrmSearch *> SearchWindows() const;
    // "Add Link/Page to Favorites", "Bookmark this tab": the "Add Favorite" dialog; after OK the
    // favorite is filed in the tree's Favorites branch and "favorites.xml" written.
    void AddFavorite(const QString &title, const QString &address);
    // The certificate window of the page under the address box's padlock (one, made on first use).
    void ShowCertificate(const QString &address, const QPoint &screenPoint);
    TfrmSSLInfo *CertificateWindow() const;
    // "Properties..." on the Subscriptions root or a category: the style families to choose from.
    void ShowNodeStyleMenu(TBlogTreeNode *node);
    // "Choose style" for the node (Form1Posts.cpp): the chosen family's style goes to its
    // subscriptions (and those below it when asked); on the Subscriptions root it is the default.
    void ChooseNodeStyle(TBlogTreeNode *node);
    // A new snippet's text into the vocabulary base.
    void AnalyseSnippetText(const QString &text);
    QAction *aAdvancedSearch = nullptr;
    QMenu *advTrainingMenu = nullptr;
    QMenu *pmnNodeStyle = nullptr;

    // --- preferences (Form1Preferences.cpp) ---
    // "Show Preferences...": the dialog over the form's settings; after OK the running window
    // takes the settings over (ApplyPreferences). Tests answer the dialog through the hook.
    void aPreferencesExecute();
    void ApplyPreferences();
    QAction *aPreferences = nullptr;
    std::function<int(TfrmPreferences &dialog)> OnShowPreferences;

signals:
    // The blog accounts file was written (accounts added, removed or changed): every window that
    // offers or lists blogs reads them again.
    void BlogsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    // The panes' stored sizes (tree, calendars, snippets, article list), once the window is laid
    // out; the switched panels and the sizes back into the settings.
    void restorePanelSizes();
    void fitIntoWorkArea();
    void placeArticleList();
    static void setPaneSize(QSplitter *splitter, QWidget *pane, QWidget *taker, int size);
    void savePanelSizes();
    void buildReadingCommands(); // Form1Events.cpp: before the tool bar frame binds its buttons
    void wireReadingEvents();    // Form1Events.cpp: reading time, tree events, update results
    void buildMenusAndSnippets();
    void buildToolBarFrame();
    void loadToolBarFrame();
    void wireMenusToBrowser();
    std::unique_ptr<TSearchEngines> FSearchEngines;
    void loadMenusAndSnippets();
    void saveSnippetsLater();
    bool AskSnippetNote(TGrabData &snippet, const QStringList &categories, const QString &category);
    void addSnippet(const TGrabData &snippet);
    TfrmRSSNavigation *FNavigation = nullptr;
    QMap<QString, QMenu *> FFavoriteFolders;
    QList<int32_t> FSnippetsToDelete;
    bool FSnippetSavePending = false;
    void constructAndLoad();
    void FormCreate();
    void FormDestroy();
    void placeNoticeBar();
    void buildBrowser();    // Form1Browser.cpp: widgets, menus, tool bar
    void prepareBrowser();  // Form1Browser.cpp: settings and folders once loaded
    void databaseShown(bool showList = true); // Form1Articles.cpp: after each database load
    bool FFirstLoadDone = false; // the steps of the first load ran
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
    QRect FPlacedBounds; // the outer bounds from the settings, until the window is placed
    QWidget *FContent = nullptr;
    QVBoxLayout *FContentLayout = nullptr;
    QHBoxLayout *FNoticeButtons = nullptr;
    QTimer *FTrayClickTimer = nullptr;

    std::unique_ptr<TqxPreferences> FPreferences;
    void buildFriendCommands();
    void buildMessageList();
    void addMessageRow(const xmpp::TqxMessage &message);
    QList<TqxMessage> fillMessageList();
    void messageListChanged(const QString &contact);
    // A message to an e-mail address, handed to the maker's service off the window's thread; the
    // status line says how it went.
    void relayMessage(const QString &recipient, const QString &subject, const QString &html, const QString &plain);
    // The "Send message" window; a subject given replaces the one derived from the HTML.
    void showSendMessage(const QStringList &recipients, const QString &html, const QString &subject);
    void buildBlogCommands();
    void buildCommentsPanel();
    void showCommentPanel(bool shown);
    bool FCheckingComments = false;
    int checkHostedComments(TPublishItem *post, bool silent);
    void reportCommentCheck(const QString &report, bool failed, bool silent);
    void buildPublishCommands();
    std::unique_ptr<TFriendsWiring, void (*)(TFriendsWiring *)> FFriendsWiring{nullptr, nullptr};
    struct TServiceWiring;
    void buildServiceCommands();
    std::unique_ptr<TServiceWiring, void (*)(TServiceWiring *)> FServiceWiring{nullptr, nullptr};
    void buildPostCommands(); // Form1Posts.cpp: after the browser, the list area and the tree menu
    void loadPosts();         // once the settings are loaded
    // The post and snippet lists' odd rows in the colour of "gridalternatecolor" (after a change too).
    QColor listAlternateColour() const;
    void applyListColours();
    void buildSnippetList();  // Form1Lists.cpp, from buildPostCommands
    QString FShownGrabCategory; // the category the snippet list shows; empty: all
    std::unique_ptr<TPostsWiring, void (*)(TPostsWiring *)> FPostsWiring{nullptr, nullptr};
    // After the posts' wiring: a download under way ends before the post list goes.
    struct TBloggerWiring;
    void buildBloggerCommands();
    std::unique_ptr<TBloggerWiring, void (*)(TBloggerWiring *)> FBloggerWiring{nullptr, nullptr};
    std::unique_ptr<TVocaBase> FVocaBase;
    std::unique_ptr<TLoadDictionary> FDictionary;
    std::unique_ptr<TQuillboxFavorites> FFavorites;
    std::unique_ptr<TqxSmartFeeds> FSmartFeeds;
    // Made with the form: the calendars built with it keep this object for the form's life.
    std::unique_ptr<TMarloFilter> FFilter;
    std::unique_ptr<TqxSQLite> FStore;
    std::unique_ptr<TAlertClient> FAlertClient;
    std::unique_ptr<plat::WindowEndpoint> FEndpoint;
    std::unique_ptr<plat::WizardLauncher> FWizard;
    std::unique_ptr<TShowFormThread> FClosing;
    TVocaBaseAnalyserThread *FAnalyser = nullptr; // owned; freed after it ends
    TTrayNotifyIcon *FTrayIcon = nullptr;         // a child of the form
    std::shared_ptr<TqxTextAnalyser> FTrainingAnalyser; // the trainer's word splitter
    QPointer<TfrmVocaBaseViewer> FVocaBaseViewer;

    // The update cycle's threads and windows; stopped and freed before the rest of the form.
    void buildUpdateCommands();
    void finishUpdateParts();
    void later(std::function<void()> step);
    struct TUpdatePartsDeleter {
        void operator()(TUpdateParts *parts) const;
    };
    std::unique_ptr<TUpdateParts, TUpdatePartsDeleter> FUpdate;
    // Work for the update's worker thread, and its answer back in the main thread (not once the
    // form closes).
    void offMainThread(std::function<void()> work);
    void backOnMainThread(std::function<void()> step);
    struct TRunPreparation;
    void startRun(TRunPreparation &prepared);
    struct TStoreSnapshot;
    // Fills the tree and the calendars from a snapshot read off the main thread.
    void showStoreSnapshot(TStoreSnapshot &snapshot);
    // Fills the tree from the form's store; with loaded, from the categories and sources read
    // on that other connection (handed over to the form's store).
    void fillTree(TqxSQLite *loaded, const std::map<int32_t, int> *unreadPerSource = nullptr);
    // Frees the form's store once the tree and the views have let go of it.
    void closeStore();
    // --- subscription tree, database commands, quick search, calendar ---
    void buildTreeCommands();
    void buildSearchAndCalendar();
    void installTreeDialogs();
    void reloadTree();
    TfrmCalendar *addCalendar(TfrmCalendar *previous);
    std::vector<TfrmCalendar *> FCalendars;
    QPointer<TfrmFindRSS> FFindRSS; // deletes itself once its crawl has ended and it closes
    std::unique_ptr<TStringList> FUnreadPerDay;
    std::unique_ptr<TStringList> FGrabbedPerDay;   // the calendars' day marks of snippets
    std::unique_ptr<TStringList> FPublishedPerDay; // and of published posts
    void applySnippetDateFilter();
    // --- event wiring, mouse filter, printing (Form1Wiring.cpp) ---
    void buildWiringCommands(); // before the tool bar frame binds its buttons
    void wireFrameEvents();     // after it
    void wireFormSeams();       // Form1Seams.cpp: what the form itself answers for its frames
    void loadWiring();          // once the settings and the browser are loaded
    void updatePrintCommands();
    plat::IWebView *printView() const;
    void printOn(QPrinter &printer);
    class TMouseFilter;
    TMouseFilter *FMouseFilter = nullptr;
    struct TPrinterDeleter {
        void operator()(QPrinter *printer) const;
    };
    std::unique_ptr<QPrinter, TPrinterDeleter> FPrinter;
    QString FUserLinks;
    // --- reader commands (Form1ReaderCommands.cpp) ---
    void wireReaderCommands(); // once the frames and the tool bar frame exist
    void buildMediaCommands(); // Form1Media.cpp: after them
    QPointer<TfrmSSLInfo> FCertificate;
    // --- preferences (Form1Preferences.cpp) ---
    void buildPreferencesCommand(); // before the tool bar frame binds its buttons
    bool vocabularyInUse() const;
};
