// The subscription tree's popup menu and the commands behind it: adding, renaming, deleting and
// editing subscriptions, categories, mailboxes and read lists; the section buttons; read lists.
#include "mainwindow/ui/Form1.h"

#include "core/FileUtils.h"
#include "core/MarloFilter.h"
#include "core/qxFriends.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/BlogTreeRules.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "reader/ui/formBrowser.h"

#include <QAction>
#include <QFile>
#include <algorithm>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

namespace {

// Captions of the popup's items, in menu order (TBlogMenuItem), and where separators stand.
struct TMenuText {
    const char *caption;
    bool separatorBefore;
};
const TMenuText MenuTexts[miCount] = {
    {"Update All", false}, {"Add Feed", true}, {"New Category", false}, {"Rename", false}, {"Delete", false},
    {"Newspaper View", true}, {"Mark All Read", false}, {"Update", false}, {"Expand All", true},
    {"Collapse All", false}, {"Show Only Categories", true}, {"Show Feeds with Errors", false},
    {"Add to Blogroll", true}, {"Add all Podcasts to Playlist", false}, {"Add Email...", true},
    {"Write Blog Item...", true}, {"Edit Blog Item...", false}, {"Open Blog Item", false},
    {"Add Link to Favorites", true}, {"Manage Favorites...", false}, {"View by Date", true},
    {"View by Date", false}, {"Synchronize", false}, {"Properties...", true}, {"Login", true},
    {"Logout", false}, {"Add Friend...", false}, {"Add Group", false}, {"Send Message", false},
    {"Status", false}, {"Authorize", false}, {"Refuse Authorization", false}, {"Cancel Authorization", false},
    {"Re-request authorisation", false}, {"Load all Articles for This Subscription", true},
    {"Add Readlist...", true}, {"View Lumenpage", false},
};

} // namespace

void TForm1::buildTreeCommands()
{
    pmnBlog = new QMenu(this);
    pmnBlog->setObjectName(QStringLiteral("pmnBlog"));
    for (int i = 0; i < miCount; ++i) {
        if (MenuTexts[i].separatorBefore)
            pmnBlog->addSeparator();
        QAction *action = pmnBlog->addAction(QString::fromLatin1(MenuTexts[i].caption));
        action->setObjectName(BlogMenuItemName(TBlogMenuItem(i)));
    }
    BlogMenuAction(miAddFeed)->setToolTip(QStringLiteral("Click to add a new subscription item"));
    BlogMenuAction(miDelete)->setShortcut(QKeySequence::Delete);
    BlogMenuAction(miDelete)->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    frmBlogTree1->addAction(BlogMenuAction(miDelete));
    for (TBlogMenuItem item : {miNewspaper, miShowOnlyCategories, miShowFeedsWithErrors, miHistoryViewByDate})
        BlogMenuAction(item)->setCheckable(true);
    // "Newspaper View" is the Articles menu's switch between the newspaper page and the list.
    connect(BlogMenuAction(miNewspaper), &QAction::triggered, this, [this](bool on) {
        if (aRSSNewpaper)
            aRSSNewpaper->setChecked(on);
    });
    const auto bind = [this](TBlogMenuItem item, void (TForm1::*handler)()) {
        connect(BlogMenuAction(item), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(miAddFeed, &TForm1::aRSSAddFeedExecute);
    bind(miNewCategory, &TForm1::Newcategory1Click);
    bind(miRename, &TForm1::Editcategory1Click);
    bind(miDelete, &TForm1::Delete2Click);
    bind(miMarkAllRead, &TForm1::Markallread1Click);
    bind(miUpdate, &TForm1::Updatefeed1Click);
    bind(miExpandAll, &TForm1::ExpandAll1Click);
    bind(miCollapseAll, &TForm1::CollapseAll1Click);
    bind(miShowOnlyCategories, &TForm1::Showonlycategories1Click);
    bind(miShowFeedsWithErrors, &TForm1::Showfeedswitherrors1Click);
    bind(miAddEmail, &TForm1::aAddEmailSourceExecute);
    bind(miHistoryViewByDate, &TForm1::HistoryViewbydateClick);
    bind(miProperties, &TForm1::Properties1Click);
    bind(miViewAllArticles, &TForm1::Viewallitemsforthisfeed1Click);
    bind(miAddReadlist, &TForm1::aAddSmartFeedExecute);
    // "Update All" is the update command itself (Form1Update.cpp).
    connect(BlogMenuAction(miAddAllPodcasts), &QAction::triggered, this, [this] {
        if (treeSeams.AddAllPodcasts)
            treeSeams.AddAllPodcasts();
    });
    connect(BlogMenuAction(miManageFavorites), &QAction::triggered, this, [this] {
        if (treeSeams.ManageFavorites)
            treeSeams.ManageFavorites();
    });

    QTreeView *tree = frmBlogTree1->GetTree();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &at) {
        pmnBlogPopup();
        pmnBlog->popup(tree->viewport()->mapToGlobal(at));
    });
    for (QToolButton *button : {frmBlogTree1->tbSubscription, frmBlogTree1->tbReadList, frmBlogTree1->tbGrab,
                                frmBlogTree1->tbFavorites, frmBlogTree1->tbMyBlogs, frmBlogTree1->tbHistory,
                                frmBlogTree1->tbFriend}) {
        Q_UNUSED(button); // the frame scrolls by the button's kind itself
    }
    frmBlogTree1->OnOpmlDropped = [this](int kind, const QString &address, const QString &text) {
        OpmlOrFeedDropped(kind, address, text);
    };
    // A subscription list or a feed opened in a tab.
    mainBrowser->OnFeedDisplayed = [this](int kind, const QString &address, const QString &text) {
        OpmlOrFeedDropped(kind, address, text);
    };
    frmBlogTree1->OnReadListsStale = [this] {
        if (TBlogTreeNode *lists = frmBlogTree1->TopNode(nkReadlist))
            frmBlogTree1->OpenNode(lists, nullptr);
    };

    // The main menu's "Subscriptions" and "Import/Export".
    mnuSubscriptions = menuBar()->addMenu(QStringLiteral("&Subscriptions"));
    mnuSubscriptions->setObjectName(QStringLiteral("mnuSubscriptions"));
    mnuSubscriptions->addAction(QStringLiteral("Add"), this, &TForm1::aRSSAddFeedExecute)
        ->setObjectName(QStringLiteral("Addfeed1"));
    mnuSubscriptions->addAction(QStringLiteral("Add Readlist..."), this, &TForm1::aAddSmartFeedExecute)
        ->setObjectName(QStringLiteral("aAddSmartFeed"));
    mnuSubscriptions->addAction(QStringLiteral("Add Email..."), this, &TForm1::aAddEmailSourceExecute)
        ->setObjectName(QStringLiteral("aAddEmailSource"));
    mnuSubscriptions->addSeparator();
    mnuSubscriptions->addAction(QStringLiteral("Open Database..."), this, &TForm1::aOpenDBExecute)
        ->setObjectName(QStringLiteral("aOpenDB"));
    mnuSubscriptions->addAction(QStringLiteral("Create New Database..."), this, &TForm1::aNewDBExecute)
        ->setObjectName(QStringLiteral("aNewDB"));
    mnuSubscriptions->addAction(QStringLiteral("Email Accounts..."), this, &TForm1::aEmailAccountsExecute)
        ->setObjectName(QStringLiteral("aEmailAccounts"));
    mnuImportExport = menuBar()->addMenu(QStringLiteral("&Import/Export"));
    mnuImportExport->setObjectName(QStringLiteral("mnuImportExport"));
    mnuImportExport->addAction(QStringLiteral("Import OPML..."), this, [this] { ImportOpmlFile(QString()); })
        ->setObjectName(QStringLiteral("aImportOPML"));
    mnuImportExport->addAction(QStringLiteral("Export OPML..."), this, &TForm1::aExportOPMLExecute)
        ->setObjectName(QStringLiteral("aExportOPML"));
    mnuImportExport->addAction(QStringLiteral("Import Text..."), this, &TForm1::aImportTextExecute)
        ->setObjectName(QStringLiteral("aImportText"));
    mnuImportExport->addAction(QStringLiteral("Import feeds..."), this, &TForm1::aImportFeedsExecute)
        ->setObjectName(QStringLiteral("aImportFeeds"));
    // Keep Help last.
    if (mnuHelp) {
        menuBar()->removeAction(mnuHelp->menuAction());
        menuBar()->addMenu(mnuHelp);
    }
    buildSearchAndCalendar();
    installTreeDialogs();
}

QAction *TForm1::BlogMenuAction(int item) const
{
    return pmnBlog->findChild<QAction *>(BlogMenuItemName(TBlogMenuItem(item)), Qt::FindDirectChildrenOnly);
}

void TForm1::pmnBlogPopup()
{
    TBlogTreeNode *node = frmBlogTree1->GetChosenNode();
    TBlogMenuInput input;
    input.hasNode = node != nullptr;
    if (node) {
        input.kind = node->data.kind;
        if (auto *person = dynamic_cast<TqxFriendSource *>(node->data.source)) {
            input.friendPresenceState = person->Friend->presence;
            input.friendIsServiceUser = person->Friend->quillboxuser;
        }
    }
    input.updateRunAvailable = static_cast<bool>(treeSeams.UpdateOne);
    input.loggedIn = LoggedIn();
    input.viewHistoryByDate = FPreferences && FPreferences->GetViewHistoryByDate();
    const TBlogMenuState state = BlogMenuState(input);
    for (int i = 0; i < miCount; ++i) {
        QAction *action = BlogMenuAction(i);
        action->setVisible(state.visible[i]);
        action->setEnabled(state.enabled[i]);
    }
    BlogMenuAction(miHistoryViewByDate)->setChecked(state.historyViewByDateTicked);
    BlogMenuAction(miNewspaper)->setChecked(aRSSNewpaper && aRSSNewpaper->isChecked());
}

void TForm1::Newcategory1Click()
{
    TBlogTreeNode *chosen = frmBlogTree1->GetChosenNode();
    TBlogTreeNode *folder = frmBlogTree1->AddChildFolder(chosen);
    if (!folder)
        return;
    frmBlogTree1->SetExpanded(folder->parent, true);
    frmBlogTree1->EditNode(folder);
}

void TForm1::Editcategory1Click()
{
    TBlogTreeNode *node = frmBlogTree1->GetFocusedNode();
    if (!node)
        node = frmBlogTree1->GetChosenNode();
    if (node && CaptionEditable(node->data.kind))
        frmBlogTree1->EditNode(node);
}

void TForm1::Delete2Click()
{
    TqxNodeList selected = frmBlogTree1->GetSelectedNodes();
    if (selected.empty())
        if (TBlogTreeNode *focused = frmBlogTree1->GetFocusedNode())
            selected.push_back(focused);
    // A node below another selected one goes with it: asking for it too would touch a freed node.
    const auto below = [&selected](TBlogTreeNode *node) {
        for (TBlogTreeNode *up = node->parent; up; up = up->parent)
            if (std::find(selected.begin(), selected.end(), up) != selected.end())
                return true;
        return false;
    };
    selected.erase(std::remove_if(selected.begin(), selected.end(), below), selected.end());
    const bool several = selected.size() > 1;
    bool all = false;
    for (TBlogTreeNode *node : selected) {
        if (!node || !node->parent)
            continue;
        if (!all) {
            int buttons = plat::pbYes | plat::pbNo | plat::pbCancel;
            if (several)
                buttons |= plat::pbNoToAll | plat::pbYesToAll;
            const int answer = plat::AskQuestion(
                DeleteQuestion(node->Caption(), frmBlogTree1->SubscriptionsBelow(node),
                               frmBlogTree1->FlaggedArticlesBelow(node)),
                buttons, plat::pbYes, QString(), plat::PromptKind::Warning);
            if (answer == plat::mrCancel || answer == plat::mrNoToAll)
                break;
            if (answer == plat::mrNo)
                continue;
            all = answer == plat::mrYesToAll;
        }
        frmBlogTree1->DeleteNode(node);
    }
    frmBlogTree1->RecountTree(nkSubscriptions);
    ReloadCalendars();
}

void TForm1::ExpandAll1Click()
{
    frmBlogTree1->GetTree()->expandAll();
}

void TForm1::CollapseAll1Click()
{
    frmBlogTree1->GetTree()->collapseAll();
}

void TForm1::Markallread1Click()
{
    TBlogTreeNode *node = frmBlogTree1->GetChosenNode();
    if (!node)
        return;
    if (dynamic_cast<TqxBlogSource *>(node->data.source)) {
        if (treeSeams.MarkSubtreeRead)
            treeSeams.MarkSubtreeRead(node);
    } else if (node->data.kind == nkFriend) {
        if (treeSeams.MarkFriendMessagesRead)
            treeSeams.MarkFriendMessagesRead();
    }
}

void TForm1::Updatefeed1Click()
{
    if (TBlogTreeNode *node = frmBlogTree1->GetChosenNode(); node && treeSeams.UpdateOne)
        treeSeams.UpdateOne(node);
}

void TForm1::Properties1Click()
{
    TBlogTreeNode *node = frmBlogTree1->GetFocusedNode();
    if (!node)
        node = frmBlogTree1->GetChosenNode();
    if (!node)
        return;
    switch (node->data.kind) {
    case nkEmailSource: {
        auto *mailbox = dynamic_cast<TqxEmailSource *>(node->data.source);
        bool changed = false;
        if (mailbox && treeSeams.EditEmailSource && treeSeams.EditEmailSource(*mailbox, changed) && changed
            && FStore) {
            int32_t id = mailbox->ID;
            FStore->SaveSource(mailbox, id);
            frmBlogTree1->Changed(node);
        }
        break;
    }
    case nkFeed:
        if (treeSeams.EditFeedProperties && treeSeams.EditFeedProperties(node) && FStore) {
            // The dialog wrote into the node's source; the stored row follows (same id).
            int32_t id = node->data.source->ID;
            FStore->SaveSource(node->data.source, id);
            frmBlogTree1->Changed(node);
        }
        break;
    case nkSubscriptions:
    case nkCategory:
        if (treeSeams.Style)
            treeSeams.Style();
        break;
    case nkMyBlogs:
    case nkPost:
    case nkBlogFolder:
        if (treeSeams.BlogProperties)
            treeSeams.BlogProperties(node);
        break;
    case nkFriend:
        if (treeSeams.FriendProperties)
            treeSeams.FriendProperties(node);
        break;
    case nkReadList:
        EditReadList(dynamic_cast<TqxSmartFeedSource *>(node->data.source));
        frmBlogTree1->Changed(frmBlogTree1->HighlightedNode());
        break;
    case nkSnippet:
        if (treeSeams.SnippetProperties)
            treeSeams.SnippetProperties(node);
        break;
    default:
        break;
    }
}

void TForm1::aRSSAddFeedExecute()
{
    if (FWizardRunning) {
        plat::ShowWarning(QStringLiteral("Please finish the wizard before you add subscriptions"));
        return;
    }
    // The feed the current page announced, when there is one.
    if (treeSeams.AddSubscription)
        treeSeams.AddSubscription(BrowserCommands ? BrowserCommands->RememberedFeedAddress() : QString(), QString());
}

void TForm1::aAddEmailSourceExecute()
{
    TBlogTreeNode *node = frmBlogTree1->HighlightedNode();
    if (!node || !treeSeams.EditEmailSource || !FStore)
        return;
    auto mailbox = std::make_unique<TqxEmailSource>();
    bool changed = false;
    if (!treeSeams.EditEmailSource(*mailbox, changed))
        return;
    mailbox->categoryID = node->data.source ? node->data.source->categoryID : 0;
    int32_t id = 0;
    FStore->SaveSource(mailbox.get(), id);
    frmBlogTree1->FeedAdded(node, std::move(mailbox));
}

void TForm1::aEmailAccountsExecute()
{
    if (treeSeams.EmailAccounts)
        treeSeams.EmailAccounts();
}

void TForm1::Viewallitemsforthisfeed1Click()
{
    TBlogTreeNode *node = frmBlogTree1->HighlightedNode();
    if (!node || !node->data.source)
        return;
    TMarloFilter all;
    all.enabled = false;
    all.articleFilterOn = false;
    all.sourceID = node->data.source->ID;
    frmBlogTree1->OpenNode(node, &all);
}

void TForm1::Showonlycategories1Click()
{
    frmBlogTree1->ShowOnlyCategories(BlogMenuAction(miShowOnlyCategories)->isChecked());
}

void TForm1::Showfeedswitherrors1Click()
{
    frmBlogTree1->ShowErrorFeeds(BlogMenuAction(miShowFeedsWithErrors)->isChecked());
}

void TForm1::HistoryViewbydateClick()
{
    const bool on = BlogMenuAction(miHistoryViewByDate)->isChecked();
    frmBlogTree1->viewHistoryByDate = on;
    FPreferences->SetViewHistoryByDate(on);
    FPreferences->Save();
    frmBlogTree1->ClearHistory();
    // The branch is built again from the history in its new shape.
    if (mainBrowser)
        mainBrowser->LoadHistory();
}

void TForm1::aAddSmartFeedExecute()
{
    EditReadList(nullptr);
}

void TForm1::EditReadList(TqxSmartFeedSource *readList)
{
    if (readList && readList->smartfeed && readList->smartfeed->processing) {
        plat::ShowMessage(QStringLiteral("Quillbox is currently processing this readlist, please be patient."));
        return;
    }
    if (!treeSeams.EditReadList)
        return;
    std::unique_ptr<TqxSmartFeedSource> edited = treeSeams.EditReadList(readList);
    if (!edited || !edited->smartfeed)
        return;
    TqxSmartFeeds lists;
    lists.Load();
    edited->smartfeed->dirty = true; // search its articles again
    lists.StoreFeed(*edited->smartfeed);
    lists.Save();
    frmBlogTree1->AddReadList(std::move(edited));
    ProcessReadLists();
}

void TForm1::ProcessReadLists()
{
    if (treeSeams.ProcessReadLists)
        treeSeams.ProcessReadLists();
}

void TForm1::ReadListsProcessed()
{
    frmBlogTree1->RecountReadLists();
    frmBlogTree1->RepaintTree();
    ShowNotice(QStringLiteral("The Readlist has been loaded"), 1, false);
}

void TForm1::frmBlogTree1sbSubscriptionClick(uint8_t kind)
{
    frmBlogTree1->ScrollToKind(kind);
}

void TForm1::OpmlOrFeedDropped(int kind, const QString &address, const QString &text)
{
    if (kind == 1) {
        if (FWizardRunning)
            plat::ShowWarning(QStringLiteral("Please finish the wizard before you add subscriptions"));
        return;
    }
    if (kind != 0
        || plat::AskQuestion(QStringLiteral("Do you want to import this opml?"), plat::pbYes | plat::pbNo, plat::pbYes)
               != plat::mrYes)
        return;
    if (text.isEmpty()) {
        ImportOpmlFile(address);
        return;
    }
    // The import reads the list as it was shown, not a second download of the address.
    QString file;
    try {
        file = TFileUtils::CreateTempFileName(QStringLiteral(".opml"));
    } catch (const Exception &e) {
        plat::ShowError(e.Message);
        return;
    }
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text.toUtf8()) >= 0) {
        out.close();
        ImportOpmlFile(file);
    }
    QFile::remove(file);
}
