// The seams of the assembled window: every std::function and On... event of the form, of its
// frames (tree, browser area and its tabs, tool bar, calendars, snippets, article list, highlight
// words, tray icon) and of the windows it keeps, one line each. EmptySeams() names the ones no
// one assigned; a test of the form as the program builds it holds that list to the seams of the
// windows that do not exist yet, so a command can no longer be left doing nothing unnoticed.
#include "mainwindow/ui/Form1.h"

#include "mainwindow/GrabInfo.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/TrayNotifyIcon.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "mainwindow/ui/formProgress.h"
#include "mainwindow/ui/formRSSNavigation.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "platform/web/WebView.h"
#include "publishing/ui/formPublish.h"
#include "publishing/media/ui/mediaplayer.h"
#include "publishing/ui/frameComments.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"
#include "reader/ui/frameWordHiLite.h"

#include <QProgressBar>

namespace {

class TSeamList {
public:
    // A seam of an object that may not exist (a window made on first use): checked only when it does.
    void Check(const char *name, bool objectExists, bool assigned)
    {
        if (objectExists && !assigned)
            m_empty << QString::fromLatin1(name);
    }
    QStringList Result() const { return m_empty; }

private:
    QStringList m_empty;
};

} // namespace

// One line per seam: the name is the object's field name in the form, a dot, and the member's
// name, exactly as a search for the member finds it.
#define FORM_SEAM(member) seams.Check("Form1." #member, true, bool(member))
#define TREE_SEAM(member) seams.Check("treeSeams." #member, true, bool(treeSeams.member))
#define SEAM(object, member) seams.Check(#object "." #member, (object) != nullptr, (object) && bool((object)->member))

void TForm1::wireFormSeams()
{
    // The browser's page load shows in the status bar's bar; its plain messages as a message box.
    mainBrowser->OnProgress = [this](int maximum, int position) {
        const bool loading = maximum > 0 && position > 0 && position < maximum;
        ProgressBar->setVisible(loading);
        if (loading) {
            ProgressBar->setMaximum(maximum);
            ProgressBar->setValue(position);
        }
    };
    mainBrowser->OnMessage = [](const QString &text) { plat::ShowMessage(text); };
    // What the tree takes when the active tab is dropped on it.
    frmBlogTree1->ActiveTabAddress = [this] {
        plat::IWebView *view = mainBrowser->brwsrMessage->CurrentBrowser();
        return view ? view->url() : QString();
    };
    frmBlogTree1->ActiveTabTitle = [this] {
        plat::IWebView *view = mainBrowser->brwsrMessage->CurrentBrowser();
        return view ? view->title() : QString();
    };
}

QStringList TForm1::EmptySeams() const
{
    TSeamList seams;

    // The form's own.
    FORM_SEAM(OnNoticeAnswered);
    FORM_SEAM(CountUnpublished);
    FORM_SEAM(OnPublishBlogs);
    FORM_SEAM(OnUploadOnExit);
    FORM_SEAM(OnOfferWordsForRating);
    FORM_SEAM(OnShowTodaysWords);
    FORM_SEAM(OnNewContent);
    FORM_SEAM(OnMarkNewArticlesFrom);
    FORM_SEAM(OnArticleReadingShown);
    FORM_SEAM(TabTagAt);
    FORM_SEAM(FeedLinksFound);
    FORM_SEAM(OnCopySelection);
    FORM_SEAM(OnOpenInNewTab);
    FORM_SEAM(OnTrainingArticle);
    FORM_SEAM(OnShowTraining);
    FORM_SEAM(OnShowReadSpeed);
    FORM_SEAM(OnShowAddWords);
    FORM_SEAM(OnShowFlags);
    FORM_SEAM(ChooseFile);
    FORM_SEAM(ShowPageInBrowser);
    FORM_SEAM(SelectedHtml);
    FORM_SEAM(ShownAddress);
    FORM_SEAM(CurrentArticleOfList);
    FORM_SEAM(OpenFavorite);
    FORM_SEAM(StartPostWithContent);
    FORM_SEAM(OnToolbarCustomized);
    FORM_SEAM(OpenWithDesktop);
    FORM_SEAM(OnPrintDialog);
    FORM_SEAM(OnPageSetupDialog);
    FORM_SEAM(OnPrintPreview);
    FORM_SEAM(OnShowPreferences);
    FORM_SEAM(SelectedPostRow);
    FORM_SEAM(OnShowBlogs);
    FORM_SEAM(OnShowComments);

    // What the subscription tree's and the database's commands need of other windows.
    TREE_SEAM(AddSubscription);
    TREE_SEAM(EditFeedProperties);
    TREE_SEAM(EditEmailSource);
    TREE_SEAM(EditReadList);
    TREE_SEAM(EmailAccounts);
    TREE_SEAM(Style);
    TREE_SEAM(BlogProperties);
    TREE_SEAM(FriendProperties);
    TREE_SEAM(SnippetProperties);
    TREE_SEAM(ImportOpmlDialog);
    TREE_SEAM(ImportText);
    TREE_SEAM(FindFeeds);
    TREE_SEAM(ManageFavorites);
    TREE_SEAM(AdvancedFilter);
    TREE_SEAM(UpdateOne);
    TREE_SEAM(ProcessReadLists);
    TREE_SEAM(MarkSubtreeRead);
    TREE_SEAM(MarkFriendMessagesRead);
    TREE_SEAM(AddAllPodcasts);
    TREE_SEAM(ShowArticles);
    TREE_SEAM(ShowKeywordResults);
    TREE_SEAM(SearchSnippets);
    TREE_SEAM(ShowListPanel);

    // The post list.
    SEAM(BlogEntries(), OnTitleEdited);

    // The post editor's control: its pictures, the clipboard and the menus of a right click.
    TzpHTMLEdit *editor = publisher ? publisher->editor : nullptr;
    TzpHTMLEditBase *editorControl = editor ? &editor->Edit() : nullptr;
    SEAM(editorControl, OnInitiateImageRequesting);
    SEAM(editorControl, OnRequestImage);
    SEAM(editorControl, OnDoneRequestingImages);
    SEAM(editorControl, OnRequestResizedGraphic);
    SEAM(editorControl, OnCanPasteFromClipboard);
    SEAM(editorControl, OnPasteFromClipboard);
    SEAM(editorControl, OnPasteImageFromClipboard);
    SEAM(editorControl, OnImageSelected);
    SEAM(editorControl, OnSupportedCustomTag);
    SEAM(editor, PopupMenu);
    SEAM(editor, LinkPopupMenu);
    SEAM(editor, ImagePopupMenu);
    SEAM(editor, TablePopupMenu);

    // The subscription tree.
    SEAM(frmBlogTree1, FindStyleFamily);
    SEAM(frmBlogTree1, ActiveTabAddress);
    SEAM(frmBlogTree1, ActiveTabTitle);
    SEAM(frmBlogTree1, OnKindChanged);
    SEAM(frmBlogTree1, OnShowNode);
    SEAM(frmBlogTree1, OnReadSpeedChosen);
    SEAM(frmBlogTree1, OnGetReadTime);
    SEAM(frmBlogTree1, OnSendToFriends);
    SEAM(frmBlogTree1, OnDropOnBlog);
    SEAM(frmBlogTree1, OnFriendChanged);
    SEAM(frmBlogTree1, OnGrabText);
    SEAM(frmBlogTree1, OnSnippetMoved);
    SEAM(frmBlogTree1, OnOpmlDropped);
    SEAM(frmBlogTree1, ShortDateText);
    SEAM(frmBlogTree1, OnSourceDeleted);
    SEAM(frmBlogTree1, OnCategoryDeleted);
    SEAM(frmBlogTree1, OnSnippetDeleted);
    SEAM(frmBlogTree1, OnReadListDeleted);
    SEAM(frmBlogTree1, OnFriendDeleted);
    SEAM(frmBlogTree1, OnPostDeleted);
    SEAM(frmBlogTree1, OnReadListsStale);
    SEAM(frmBlogTree1, OnSnippetCategoryRenamed);

    // The browser area and its tabbed frame.
    SEAM(frmComment, OnUserCreated);
    SEAM(mainBrowser, OnOpenItem);
    SEAM(mainBrowser, OnArticleShown);
    SEAM(mainBrowser, OnSourceStyle);
    SEAM(mainBrowser, OnRefreshNewspaper);
    SEAM(mainBrowser, GetAddressText);
    SEAM(mainBrowser, OnFeedsFound);
    SEAM(mainBrowser, OnPageState);
    SEAM(mainBrowser, OnReadTick);
    SEAM(mainBrowser, OnNavigating);
    SEAM(mainBrowser, OnTabInfo);
    SEAM(mainBrowser, OnBusyChange);
    SEAM(mainBrowser, OnPageRead);
    SEAM(mainBrowser, OnItemLinkClick);
    SEAM(mainBrowser, OnFeedDisplayed);
    SEAM(mainBrowser, OnStatusText);
    SEAM(mainBrowser, OnProgress);
    SEAM(mainBrowser, OnAddSubscription);
    SEAM(mainBrowser, OnMessage);
    TqxBrowser *brwsrMessage = mainBrowser ? mainBrowser->brwsrMessage : nullptr;
    SEAM(brwsrMessage, OnDocumentComplete);
    SEAM(brwsrMessage, OnStatusChange);
    SEAM(brwsrMessage, OnTabStateChange);
    SEAM(brwsrMessage, OnContextMenu);
    SEAM(brwsrMessage, OnBeforeNavigate);
    SEAM(brwsrMessage, OnTabAdded);
    SEAM(brwsrMessage, OnTabInfo);
    SEAM(brwsrMessage, OnBusyChange);
    SEAM(brwsrMessage, OnBookmarkTab);
    SEAM(brwsrMessage, OnDocumentReady);
    SEAM(brwsrMessage, OnNoUserName);
    SEAM(brwsrMessage, OnInfoPanelClose);
    SEAM(brwsrMessage, OnItemLinkClick);
    SEAM(brwsrMessage, OnFeedDisplayed);
    SEAM(brwsrMessage, OnActiveTabChange);
    SEAM(brwsrMessage, OnMessage);
    SEAM(BrowserCommands, OnBackAddress);
    SEAM(BrowserCommands, OnForwardAddress);
    SEAM(BrowserCommands, OnAddFavorite);
    SEAM(BrowserCommands, OnProbeFeeds);
    SEAM(BrowserCommands, OnFeedIcon);

    // The tool bar.
    SEAM(frmMainToolBar, OnNavigate);
    SEAM(frmMainToolBar, OnHistoryItemClick);
    SEAM(frmMainToolBar, OnAddFeedClick);
    SEAM(frmMainToolBar, OnShowCertificate);
    SEAM(frmMainToolBar, OnChangeSearchDefaults);
    SEAM(frmMainToolBar, OnSearch);

    // The calendars: the first and every further month calendar alike.
    for (TfrmCalendar *frmCalendar : FCalendars) {
        SEAM(frmCalendar, OnMonthStep);
        SEAM(frmCalendar, OnRangeStart);
        SEAM(frmCalendar, OnRangeChanged);
        SEAM(frmCalendar, OnRangeEnd);
        SEAM(frmCalendar, OnStartSelect);
        SEAM(frmCalendar, OnEndSelect);
        SEAM(frmCalendar, OnAdvancedFilter);
        SEAM(frmCalendar, OnFilterChosen);
        SEAM(frmCalendar, DayAtGlobal);
    }

    // The snippets.
    SEAM(grabInfo, AskNote);
    SEAM(grabInfo, EditProperties);
    SEAM(grabInfo, ShowPage);
    SEAM(grabInfo, CurrentArticle);
    SEAM(grabInfo, DatabasePath);
    SEAM(grabInfo, NewPost);
    SEAM(grabInfo, QuickPublish);
    const TGrabInfo *Grabs = grabInfo ? &grabInfo->Grabs() : nullptr;
    SEAM(Grabs, OnCleared);
    SEAM(Grabs, OnAdded);
    SEAM(Grabs, OnAnalyse);

    // The article list and the highlight words.
    SEAM(frmItems1, ShowArticle);
    SEAM(frmItems1, OnSourceMarkChanged);
    SEAM(frmItems1, OnPlayMedia);
    SEAM(frmItems1, OnArticleClick);
    SEAM(largeMediaPlayer, OnFileAdded);
    SEAM(largeMediaPlayer, OnPlayListClick);
    SEAM(frmItems1, OnInterestClick);
    const TArticleListModel *ItemTree = frmItems1 ? frmItems1->GetItemTree() : nullptr;
    SEAM(ItemTree, Images);
    SEAM(hilitewords, OnHighlight);

    // The tray icon.
    SEAM(FTrayIcon, OnClick);
    SEAM(FTrayIcon, OnDblClick);

    // Windows the form keeps once made: the navigation window, the update's progress window.
    SEAM(FNavigation, GetUnreadTotal);
    SEAM(FNavigation, GetFeedCount);
    SEAM(FNavigation, GetSourceCountTotal);
    SEAM(FNavigation, OnClosed);
    const TfrmProgress *Progress = ProgressWindow();
    SEAM(Progress, OnAbort);

    QStringList empty = seams.Result();
    empty.removeDuplicates(); // the calendars report a seam once
    return empty;
}
