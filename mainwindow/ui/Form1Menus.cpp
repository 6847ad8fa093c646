// Menus built from data (favorites, blogs, snippet categories), the snippet list in the tools
// panel, grabbing snippets, the navigation window and the tool bar's customisation command.
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/IconTheme.h"

#include "core/Stringutils.h"
#include "core/model/qxBaseSource.h"
#include "core/qxFavorites.h"
#include "core/qxPreferences.h"
#include "mainwindow/MenusFromData.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/Skins.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCustomizeToolBars.h"
#include "mainwindow/ui/formRSSNavigation.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "platform/web/WebView.h"
#include "publishing/BlogSettings.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/browser/frameToolBar.h"
#include "reader/ArticleListModel.h"
#include "reader/clsSearchEngines.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formAddNoteToSnippet.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formFavorites.h"
#include "reader/ui/formRssItems.h"
#include "reader/ui/formSetDefaultSearchEngine.h"
#include "reader/ui/formSnippetInfo.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Builds the widgets and callbacks; the menu entries that come from data are filled in by
// loadMenusAndSnippets, which has to run afterwards. frmBlogTree1 must exist already, since its
// parent is asked for and its callbacks are set here, while mnuHelp may still be null.
void TForm1::buildMenusAndSnippets()
{
    // The tools panel below the calendars: the snippet list.
    pgGrabHiLight = new QTabWidget(this);
    pgGrabHiLight->setObjectName(QStringLiteral("pgGrabHiLight"));
    pgGrabHiLight->setDocumentMode(true);
    grabInfo = new TfrmGrabInfo(GetDataFolder() + QStringLiteral("snippets.xml"), pgGrabHiLight);
    grabInfo->setObjectName(QStringLiteral("grabInfo"));
    pgGrabHiLight->addTab(grabInfo, QStringLiteral("  Grabs  "));
    if (auto *treeSplitter = qobject_cast<QSplitter *>(frmBlogTree1->parentWidget())) {
        treeSplitter->addWidget(pgGrabHiLight);
        // The tree takes what the calendars and the snippets leave.
        for (int i = 0; i < treeSplitter->count(); ++i)
            treeSplitter->setStretchFactor(i, treeSplitter->widget(i) == frmBlogTree1 ? 1 : 0);
        // The sizes go to the splitter's widgets in their order and act as weights when the sum,
        // 660 here, differs from the real height: 110 is a sixth, so in a splitter 1200 high the
        // third widget starts near 200, minimum sizes permitting.
        treeSplitter->setSizes({400, 150, 110});
    }

    // The path is read at each call and not copied now, so the frame gets whatever FDatabasePath
    // holds at that time.
    grabInfo->DatabasePath = [this] { return FDatabasePath; };
    // ShowPageInBrowser is set by wireMenusToBrowser, which may run after this. The test is made
    // when the frame calls, so a call before then does nothing.
    grabInfo->ShowPage = [this](const QString &html) {
        if (ShowPageInBrowser)
            ShowPageInBrowser(html);
    };
    // An id of -1 with an empty title stands for no article.
    grabInfo->CurrentArticle = [this] {
        return CurrentArticleOfList ? CurrentArticleOfList() : std::make_pair(QString(), int32_t(-1));
    };
    // The category used last goes first; the snippet's own category steps in when there is none.
    // With last empty and snippet.category "News", the dialog opens on "News".
    grabInfo->AskNote = [this](TGrabData &snippet, const QStringList &categories, const QString &last) {
        return AskSnippetNote(snippet, categories, last.isEmpty() ? snippet.category : last);
    };
    // The dialog works on its own copies of the fields. Cancelling returns false with the snippet
    // untouched; accepting writes back category, link, page title, note and title, while text,
    // html and date stay as they were.
    grabInfo->EditProperties = [this](TGrabData &snippet, const QStringList &categories) {
        TfrmSnippetInfo dialog(WebViewFactory(), this);
        dialog.SetCategory(snippet.category);
        dialog.AddSnippetText(snippet.text);
        if (!snippet.html.isEmpty())
            dialog.ShowSnippetHtml(TGrabInfo::PropertiesPage(snippet.html));
        dialog.SetUrl(snippet.link);
        dialog.SetDateGrabbed(plat::QDateTimeFromDateTime(snippet.date).toString(Qt::TextDate));
        dialog.SetTitle(snippet.pagetitle);
        dialog.SetFeedTitle(snippet.title);
        dialog.SetComment(snippet.note);
        dialog.AddCategories(categories);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        snippet.category = dialog.GetCategory();
        snippet.link = dialog.GetUrl();
        snippet.pagetitle = dialog.GetTitle();
        snippet.note = dialog.GetComment();
        snippet.title = dialog.GetFeedTitle();
        return true;
    };

    // The snippets are mirrored into the tree's Grabs branch.
    TGrabInfo &grabs = grabInfo->Grabs();
    // Without this the entries of an earlier load would stay in the branch beside those that
    // OnAdded puts there. The top node itself is kept, only its children go.
    grabs.OnCleared = [this] {
        if (TBlogTreeNode *node = frmBlogTree1->TopNode(nkGrabs))
            frmBlogTree1->DeleteChildren(node);
    };
    // The tree is handed the address of the snippet in the list, not of a local copy. Blanks
    // around the category are trimmed so that "News " and "News" reach the tree as one name.
    grabs.OnAdded = [this](TGrabData &snippet) {
        frmBlogTree1->AddSnippet(&snippet, snippet.category.trimmed(), snippet.text);
    };
    // A move or deletion in the tree is saved once the tree has finished with its nodes: saving
    // reads the file again and so rebuilds the branch.
    frmBlogTree1->OnSnippetMoved = [this](TGrabData *) { saveSnippetsLater(); };
    // The id is noted instead of the pointer because the deletion runs later, from the event loop.
    // A null snippet adds no id but still leads to a save.
    frmBlogTree1->OnSnippetDeleted = [this](TGrabData *snippet) {
        if (snippet)
            FSnippetsToDelete << snippet->id;
        saveSnippetsLater();
    };
    // The rename waits for the event loop as the saves do. Both names are captured by value, since
    // the references end with this call. The Grabs menu carries category names and so has to be
    // rebuilt after it.
    frmBlogTree1->OnSnippetCategoryRenamed = [this](const QString &oldName, const QString &newName) {
        QTimer::singleShot(0, this, [this, oldName, newName] {
            grabInfo->Grabs().RenameCategory(oldName, newName);
            BuildGrabsMenu();
        });
    };
    frmBlogTree1->OnGrabText = [this](const QString &text, TBlogTreeNode *target) { GrabDroppedText(text, target); };

    // The menus.
    Favorites1 = new QMenu(QStringLiteral("F&avorites"), this);
    Favorites1->setObjectName(QStringLiteral("Favorites1"));
    aManageFavorites = Favorites1->addAction(QStringLiteral("Manage Favorites"), this, &TForm1::aManageFavoritesExecute);
    aManageFavorites->setObjectName(QStringLiteral("aManageFavorites"));
    // A disabled placeholder that holds the position: wireMenusToBrowser puts the browser's own
    // command in its place once that exists.
    aAddLinkToFavorites = Favorites1->addAction(QStringLiteral("Add Link to Favorites"));
    aAddLinkToFavorites->setEnabled(false);
    // The separator is the third fixed entry. ClearFavoritesMenu removes everything from index 3
    // on, so a fixed entry added or dropped here needs that number changed too.
    Favorites1->addSeparator();

    mnuTools = new QMenu(QStringLiteral("&Tools"), this);
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    // The three submenus start empty. BuildGrabsMenu fills this one, BuildBlogMenus the other two,
    // and each is disabled while it has no entries.
    Grabs1 = mnuTools->addMenu(QStringLiteral("Grabs"));
    Grabs1->setObjectName(QStringLiteral("Grabs1"));
    Addtoblogroll1 = mnuTools->addMenu(QStringLiteral("Add to Blogroll"));
    Addtoblogroll1->setObjectName(QStringLiteral("Addtoblogroll1"));
    MyBlogs1 = mnuTools->addMenu(QStringLiteral("My Blogs"));
    MyBlogs1->setObjectName(QStringLiteral("MyBlogs1"));
    mnuTools->addSeparator();
    aShowTools = mnuTools->addAction(QStringLiteral("Show Tools"));
    aShowTools->setObjectName(QStringLiteral("aShowTools"));
    aShowTools->setCheckable(true);
    aShowTools->setChecked(true);
    // Connected after setChecked(true), so the initial tick does not run the handler and overwrite
    // the stored preference before loadMenusAndSnippets has read it.
    connect(aShowTools, &QAction::toggled, this, [this](bool show) {
        ShowToolsPanel(show);
        if (FPreferences)
            FPreferences->SetShowGrab(show);
    });
    aShowNavigation = mnuTools->addAction(QStringLiteral("Show Navigation Window"));
    aShowNavigation->setObjectName(QStringLiteral("aShowNavigation"));
    aShowNavigation->setCheckable(true);
    connect(aShowNavigation, &QAction::toggled, this, &TForm1::aShowNavigationExecute);
    aCustomizeToolbar = mnuTools->addAction(QStringLiteral("Customize Toolbar..."), this,
                                            &TForm1::aCustomizeToolbarExecute);
    aCustomizeToolbar->setObjectName(QStringLiteral("aCustomizeToolbar"));

    // Both stand before Help.
    QAction *help = mnuHelp ? mnuHelp->menuAction() : nullptr;
    // Both are inserted before the same action, which gives Favorites, Tools, Help. With no Help
    // menu the action is null and Qt appends them at the end.
    menuBar()->insertMenu(help, Favorites1);
    menuBar()->insertMenu(help, mnuTools);
}

// Fills what buildMenusAndSnippets created. The snippets are loaded before BuildGrabsMenu because
// that menu lists the categories of the loaded snippets.
void TForm1::loadMenusAndSnippets()
{
    grabInfo->LastCategory = FPreferences ? FPreferences->GetDefaultGrabCategory() : QString();
    grabInfo->LoadSnippets();
    BuildGrabsMenu();
    BuildFavoritesMenu();
    BuildBlogMenus();
    // Ticking the action is enough to open the window: toggled runs aShowNavigationExecute. The
    // labels and reading commands used there must therefore exist by now.
    if (FPreferences && FPreferences->GetShowNavigation())
        aShowNavigation->setChecked(true);
    // ShowToolsPanel also unticks aShowTools, whose handler then stores false again, the value
    // just read.
    if (FPreferences && !FPreferences->GetShowGrab())
        ShowToolsPanel(false);
}

// Gathers several changes into one save. If three snippets are deleted in one go, the first call
// queues the timer, the other two return at the flag, and the three ids are handled together when
// control is back in the event loop.
void TForm1::saveSnippetsLater()
{
    if (FSnippetSavePending)
        return;
    FSnippetSavePending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work starts, so that a change reported while deleting or saving
        // queues a new save and is not swallowed by the flag.
        FSnippetSavePending = false;
        TGrabInfo &grabs = grabInfo->Grabs();
        // The exchange empties the member and loops over the old list. An id added during the loop
        // goes into the fresh list for the next round and does not disturb the iteration.
        for (int32_t id : std::exchange(FSnippetsToDelete, {}))
            grabs.DeleteSnippet(id, false);
        try {
            grabs.SaveSnippets(nullptr);
        } catch (const std::exception &error) {
            plat::ShowError(QStringLiteral("The snippets could not be saved: %1").arg(QString::fromUtf8(error.what())));
        }
        // Reached after a failed save as well, so the menu matches the categories held in memory
        // either way.
        BuildGrabsMenu();
    });
}

// ---- favorites ----

void TForm1::ClearFavoritesMenu()
{
    // A copy of the list, so removing actions from the menu does not shift the indexes of the
    // loop.
    const QList<QAction *> entries = Favorites1->actions();
    // The first three entries are fixed: manage, add link and the separator. With two folders and
    // one favorite after them, indexes 3, 4 and 5 are removed.
    for (int i = 3; i < entries.size(); ++i) {
        Favorites1->removeAction(entries[i]);
        // A folder's entry is the action of a submenu, and removing the action alone would leave
        // that menu alive as a child of its parent. Submenus nested in it are its children and go
        // with it, so the loop need not descend.
        if (QMenu *menu = entries[i]->menu())
            menu->deleteLater();
        entries[i]->deleteLater();
    }
    // The map holds plain pointers to the menus just given up. Left in place, they would be
    // returned by GetFavoritesCategoryMenu on the next build.
    FFavoriteFolders.clear();
}

// Returns the submenu for a folder path and creates it on first use, remembering it in
// FFavoriteFolders so that a second request gets the same menu. An empty path means the Favorites
// menu itself.
QMenu *TForm1::GetFavoritesCategoryMenu(const QString &folderPath)
{
    if (folderPath.isEmpty())
        return Favorites1;
    if (QMenu *known = FFavoriteFolders.value(folderPath))
        return known;
    // The lambda tells which paths have a menu already. A parent path that comes back must be one
    // of these, because value() gives null for an unknown key and parent is used right after. An
    // empty result puts the folder at the top level.
    const QString parentPath = MenusFromData::FavoritesParentPath(
        folderPath, [this](const QString &path) { return FFavoriteFolders.contains(path); });
    QMenu *parent = parentPath.isEmpty() ? Favorites1 : FFavoriteFolders.value(parentPath);
    QMenu *entry = parent->addMenu(MenusFromData::FavoritesFolderCaption(folderPath));
    FFavoriteFolders.insert(folderPath, entry);
    return entry;
}

// Rebuilds the menu and the tree's favorites together from favorites.xml. Both are emptied first,
// otherwise a second run would list the same favorites twice.
void TForm1::BuildFavoritesMenu()
{
    ClearFavoritesMenu();
    frmBlogTree1->ClearFavorites();
    try {
        TQuillboxFavorites favorites(GetDataFolder() + QStringLiteral("favorites.xml"));
        TStringList &folders = favorites.Open();
        // Entry 0 is passed over: of four entries, 1, 2 and 3 are handled.
        for (int i = 1; i < folders.Count(); ++i) {
            const TOPMLCategory *folder = folders.ObjectAs<TOPMLCategory>(i);
            if (!folder)
                continue;
            // The favorites outside any folder come as the folder "\": they belong in the menu itself.
            QMenu *menu = GetFavoritesCategoryMenu(folder->name == QLatin1String("\\") ? QString() : folder->name);
            // A folder without favorites has no entry to bring its name to the tree, so it is
            // passed once with an empty title and address.
            if (folder->feeds.Count() == 0)
                frmBlogTree1->AddFavorite(folder->name, QString(), QString());
            for (int f = 0; f < folder->feeds.Count(); ++f) {
                const TOPMLFeed *favorite = folder->Feed(f);
                if (!favorite)
                    continue;
                // The menu entry outlives the favorites object, which is destroyed at the end of
                // the try block, so the click handler captures its own copy of the address.
                const QString address = favorite->url;
                menu->addAction(MenusFromData::FavoriteCaption(favorite->title), this, [this, address] {
                    if (OpenFavorite)
                        OpenFavorite(address);
                });
                frmBlogTree1->AddFavorite(folder->name, favorite->title, address);
            }
        }
    } catch (const std::exception &) {
        // A broken favorites file leaves the menu as far as it was built.
    }
}

// ---- blogs ----

void TForm1::BuildBlogMenus()
{
    // Emptied first because the blogs may have changed since the last build; the settings are then
    // read from the data folder again.
    Addtoblogroll1->clear();
    MyBlogs1->clear();
    TBlogSettings settings(GetDataFolder());
    settings.Load();
    for (int i = 0; i < settings.Blogs.Count(); ++i) {
        // The name is copied into both handlers since settings is local to this method. It is also
        // the key by which the blog is picked out when the entry is chosen.
        const QString name = settings.Blogs.GetItem(i)->Name;
        Addtoblogroll1->addAction(name, this, [this, name] { AddToBlogroll(name); });
        MyBlogs1->addAction(name, this, [this, name] { PostSelectionToBlog(name); });
    }
    // The entry in the Tools menu is the submenu's own action: it follows the data too.
    for (QMenu *menu : {Addtoblogroll1, MyBlogs1}) {
        menu->setEnabled(!menu->isEmpty());
        menu->menuAction()->setEnabled(!menu->isEmpty());
    }
}

// Takes the feed from the tree's focused node. With no node, or a node whose source is not a
// TqxBlogSource such as a web page, the cast gives null and nothing happens.
void TForm1::AddToBlogroll(const QString &blogName)
{
    TBlogTreeNode *node = frmBlogTree1->GetFocusedNode();
    const auto *feed = node ? dynamic_cast<const TqxBlogSource *>(node->data.source) : nullptr;
    if (!feed)
        return;
    // Loaded again at the click, so that saving starts from the settings on disk and not from
    // those read when the menu was built.
    TBlogSettings settings(GetDataFolder());
    settings.Load();
    try {
        if (!MenusFromData::AddToBlogroll(settings, blogName, feed->title, feed->url))
            plat::ShowMessage(QStringLiteral("The blog \"%1\" keeps no blogroll.").arg(blogName));
    } catch (const std::exception &error) {
        plat::ShowError(QStringLiteral("The blog settings could not be saved: %1").arg(QString::fromUtf8(error.what())));
    }
}

void TForm1::PostSelectionToBlog(const QString &blogName)
{
    // Without a handler to start the post there is no use in asking the browser. Address and
    // selection may each be empty, and the post is started all the same.
    if (!StartPostWithContent)
        return;
    const QString address = ShownAddress ? ShownAddress() : QString();
    const QString html = SelectedHtml ? SelectedHtml() : QString();
    StartPostWithContent(blogName, MenusFromData::FoundAtText(address, html));
}

// ---- snippets ----

void TForm1::BuildGrabsMenu()
{
    // Entries carry a position, not a name, and GrabToCategory looks it up in a newly fetched
    // list. The menu must thus be rebuilt after a change to the categories, or a click could land
    // in a neighbouring one.
    Grabs1->clear();
    const QStringList categories = grabInfo->Grabs().Categories();
    for (int i = 0; i < categories.size(); ++i)
        Grabs1->addAction(categories[i], this, [this, i] { GrabToCategory(i); });
    Grabs1->setEnabled(!categories.isEmpty());
    Grabs1->menuAction()->setEnabled(!categories.isEmpty());
}

void TForm1::GrabToCategory(int index)
{
    const QStringList categories = grabInfo->Grabs().Categories();
    // Covers a list that has become shorter since the menu was built: with three categories, 0 to
    // 2 pass and 3 is dropped.
    if (index < 0 || index >= categories.size())
        return;
    GrabSelection(categories[index], SelectedHtml ? SelectedHtml() : QString(),
                  ShownAddress ? ShownAddress() : QString());
}

// Fills in category and note and returns false on cancel, leaving the snippet as it came. The
// grabbing methods here store the snippet even then; the snippet frame gets the result through
// AskNote.
bool TForm1::AskSnippetNote(TGrabData &snippet, const QStringList &categories, const QString &category)
{
    // With the dialog switched off the proposed category counts as accepted and the note stays as
    // it is.
    if (FPreferences && !FPreferences->GetShowGrabNoteDialog()) {
        snippet.category = category;
        return true;
    }
    TfrmAddNoteToSnippet dialog(this);
    dialog.SetCategories(categories);
    dialog.SelectCategory(category);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    snippet.note = dialog.GetComments();
    snippet.category = dialog.GetCategory();
    if (FPreferences) {
        // Once the answer stored here is false, later calls take the short way at the top. The
        // category becomes the default that loadMenusAndSnippets hands to the frame at the next
        // start.
        FPreferences->SetShowGrabNoteDialog(dialog.GetShowAgain());
        FPreferences->SetDefaultGrabCategory(snippet.category);
        FPreferences->Save();
    }
    return true;
}

void TForm1::GrabSelection(const QString &category, const QString &html, const QString &address)
{
    TStringutils strings;
    // The empty title and the -1 say that the selection belongs to no article of the list; it
    // comes from the page shown, whose address is set as the link below.
    TGrabData snippet = grabInfo->Grabs().NewSnippet(html, strings.StripHtmlTags(html), QString(), -1,
                                                     FDatabasePath, plat::Now());
    snippet.link = address;
    snippet.category = category;
    // Cancelling gives up the note, not the snippet: it is stored in the category chosen from the
    // menu.
    if (!AskSnippetNote(snippet, grabInfo->Grabs().Categories(), category))
        snippet.category = category;
    // The dialog may have returned a category other than the one chosen in the menu. It is added
    // before addSnippet rebuilds that menu.
    grabInfo->Grabs().AddCategory(snippet.category);
    addSnippet(snippet);
}

void TForm1::GrabDroppedText(const QString &text, TBlogTreeNode *target)
{
    TStringutils strings;
    // Text dropped on the tree is credited to the article current in the list. Newspaper view and
    // an empty list both give -1 as id.
    const auto [title, feedId] = CurrentArticleOfList ? CurrentArticleOfList() : std::make_pair(QString(), int32_t(-1));
    TGrabData snippet = grabInfo->Grabs().NewSnippet(text, strings.StripHtmlTags(text), title, feedId, FDatabasePath,
                                                     plat::Now());
    // A drop on a category node files the snippet there; elsewhere the category set by NewSnippet
    // stays.
    if (target && target->data.kind == nkSnippetCategory)
        snippet.category = target->Caption();
    // The result is not needed: after a cancel the snippet still has the category settled above
    // and is stored with it.
    AskSnippetNote(snippet, grabInfo->Grabs().Categories(), snippet.category);
    grabInfo->Grabs().AddCategory(snippet.category);
    addSnippet(snippet);
}

// The common end of both ways to grab. A failed save is reported, and the list, the menu and the
// page are brought up to date regardless.
void TForm1::addSnippet(const TGrabData &snippet)
{
    try {
        grabInfo->Grabs().AddSnippetRecord(snippet, true);
    } catch (const std::exception &error) {
        plat::ShowError(QStringLiteral("The snippet could not be saved: %1").arg(QString::fromUtf8(error.what())));
    }
    grabInfo->FilterSnippets(QString());
    BuildGrabsMenu();
    ShowSnippetPage(snippet);
}

void TForm1::ShowSnippetPage(const TGrabData &snippet)
{
    // The page is made from a list with one pointer, used during this call. The background is the
    // palette's base colour in the form "#rrggbb", so white gives "#ffffff".
    if (ShowPageInBrowser)
        ShowPageInBrowser(TGrabInfo::SnippetsPage({&snippet}, QApplication::palette().color(QPalette::Base).name()));
}

// ---- panels and windows ----

void TForm1::ShowToolsPanel(bool show)
{
    // Panel and menu tick are kept equal from either side. ShowToolsPanel(false) with the tick set
    // hides the panel and unticks the action; toggled calls back in here, finds both equal, and
    // the recursion ends.
    pgGrabHiLight->setVisible(show);
    if (aShowTools->isChecked() != show)
        aShowTools->setChecked(show);
}

void TForm1::aShowNavigationExecute(bool shown)
{
    // Unticking just closes the window. The preference is cleared in NavigationClosed, which the
    // window calls through OnClosed, so closing it by its own button has the same effect.
    if (!shown) {
        if (FNavigation)
            FNavigation->close();
        return;
    }
    // Made at the first showing and reused while FNavigation is set. The reading times are copied
    // at this point; the totals are callbacks and are counted when the window asks.
    if (!FNavigation) {
        FNavigation = new TfrmRSSNavigation(aRSSNext, aRSSPrevious, aNextUnread, aPreviousUnread, this);
        FNavigation->NormalReadTime = lblNormalRead->text();
        FNavigation->SpeedReadTime = lblSpeedRead->text();
        FNavigation->SkimTime = lblSkimRead->text();
        FNavigation->GetUnreadTotal = [this] { return frmBlogTree1->GetUnreadTotal(); };
        FNavigation->GetFeedCount = [this] { return frmBlogTree1->GetFeedCount(); };
        FNavigation->GetSourceCountTotal = [this] { return frmBlogTree1->GetSourceCountTotal(); };
        FNavigation->OnClosed = [this] { NavigationClosed(); };
        // Placed 200 pixels in from the right edge and 90 below the top: in a main window 1000
        // wide that is (800, 90), translated to screen coordinates.
        FNavigation->move(mapToGlobal(QPoint(width() - 200, 90)));
        // The skin's bar colours, on which its button glyphs are drawn to stand out.
        if (FSkinColours.loaded) {
            FNavigation->SetBackColor(plat::RgbColour(FSkinColours.Colour(1)));
            FNavigation->SetTextColor(plat::RgbColour(FSkinColours.captionText));
        }
    }
    FNavigation->show();
    FNavigation->raise();
    if (FPreferences)
        FPreferences->SetShowNavigation(true);
}

void TForm1::NavigationClosed()
{
    // Without the blocker the untick would raise toggled and run aShowNavigationExecute(false),
    // which would close a window that is already closing.
    const QSignalBlocker blocker(aShowNavigation);
    aShowNavigation->setChecked(false);
    if (FPreferences)
        FPreferences->SetShowNavigation(false);
}

void TForm1::aCustomizeToolbarExecute()
{
    TfrmCustomizeToolBars dialog(this);
    dialog.SetSkinFolder(plat::SkinFolder(GetDataFolder(), FSkinName));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Saved before the callback, which makes the tool bar frame apply its settings.
    dialog.SaveSettings();
    if (OnToolbarCustomized)
        OnToolbarCustomized();
}

// ---- the tool bar frame ----

namespace {
// The main window's command behind each tool button of the skin's row, by the button's tag.
const struct {
    // The tags have a gap: 13 has no row, so the loop in buildToolBarFrame passes it by.
    int tag;
    // The object name of the QAction, which has to match its setObjectName text exactly; a name
    // that is not found leaves the button disabled.
    const char *action;
} ToolButtonCommands[] = {
    {1, "aRSSDownload"},     {2, "aBlogSettings"},    {3, "aShowSearch"},     {4, "aPrint"},
    {5, "aStyle"},           {6, "aPublishBlogs"},    {7, "aPublishDelete"},  {8, "aPublishAdd"},
    {9, "aRSSNext"},         {10, "aRSSPrevious"},    {11, "aNextUnread"},    {12, "aPreviousUnread"},
    {14, "aPublishEdit"},    {15, "aAddCurrentPageToFavorite"},               {16, "aBrowserView"},
    {17, "aShowComment"},    {18, "aPreferences"},    {19, "aLayoutRotate"},
};
} // namespace

QAction *TForm1::FindCommand(const QString &name) const
{
    // findChild searches all levels below the window, so commands owned by a menu are found too,
    // provided they were created and named before. The result is null if there is none.
    return findChild<QAction *>(name);
}

// Needs the browser, its commands and the actions of buildMenusAndSnippets in place: buttons are
// bound to commands by looking them up now, and a command created later would not be picked up.
void TForm1::buildToolBarFrame()
{
    frmMainToolBar = new TfrmMainToolBar(mainToolBar);
    frmMainToolBar->setObjectName(QStringLiteral("frmMainToolBar"));
    mainToolBar->addWidget(frmMainToolBar);
    mainToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mainToolBar, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(aCustomizeToolbar);
        menu.exec(mainToolBar->mapToGlobal(at));
    });

    for (const auto &entry : ToolButtonCommands) {
        QToolButton *button = frmMainToolBar->Button(entry.tag);
        QAction *action = FindCommand(QString::fromLatin1(entry.action));
        if (!action) {
            button->setEnabled(false); // the command comes with its own window later
            continue;
        }
        // setDefaultAction replaces the button's icon with the action's. An action without one
        // first takes over the skin's icon, otherwise the button would turn blank.
        if (action->icon().isNull())
            action->setIcon(button->icon());
        // Read before setDefaultAction, which overwrites the tool tip, and set again after it.
        const QString hint = button->toolTip();
        button->setDefaultAction(action);
        button->setToolTip(hint);
    }
    const struct {
        QToolButton *button;
        const char *action;
    } navigation[] = {{frmMainToolBar->tbBack, "aBrowserBack"},
                      {frmMainToolBar->tbForward, "aBrowserForward"},
                      {frmMainToolBar->tbRefresh, "aBrowserRefresh"},
                      {frmMainToolBar->tbStop, "aBrowserStop"},
                      {frmMainToolBar->tbHome, "aBrowserHome"}};
    for (const auto &entry : navigation) {
        if (QAction *action = FindCommand(QString::fromLatin1(entry.action))) {
            const QIcon icon = entry.button->icon();
            entry.button->setDefaultAction(action);
            entry.button->setIcon(icon);
        } else {
            entry.button->setEnabled(false);
        }
    }
    // The history arrows follow their buttons.
    if (QAction *back = FindCommand(QStringLiteral("aBrowserBack")))
        connect(back, &QAction::changed, frmMainToolBar, [this, back] { frmMainToolBar->tbBackHistory->setEnabled(back->isEnabled()); });
    // changed is raised for other properties of the action too; copying the enabled state once
    // more has no effect then.
    if (QAction *forward = FindCommand(QStringLiteral("aBrowserForward")))
        connect(forward, &QAction::changed, frmMainToolBar,
                [this, forward] { frmMainToolBar->tbForwardHistory->setEnabled(forward->isEnabled()); });

    // "Menu": the main menu as one popup at the button's lower right corner (the menu bar's menus,
    // so it always holds what the bar holds).
    pmMainMenu = new QMenu(this);
    pmMainMenu->setObjectName(QStringLiteral("pmMainMenu"));
    connect(pmMainMenu, &QMenu::aboutToShow, this, [this] {
        // Refilled at each opening. The actions belong to the menu bar's menus, and clear()
        // deletes only actions owned by pmMainMenu itself, so the bar keeps its entries.
        pmMainMenu->clear();
        for (QAction *menu : menuBar()->actions())
            if (menu->isVisible())
                pmMainMenu->addAction(menu);
    });
    connect(frmMainToolBar->mainmenu, &QToolButton::clicked, this, [this] {
        QToolButton *button = frmMainToolBar->mainmenu;
        pmMainMenu->popup(button->mapToGlobal(QPoint(button->width(), button->height())));
    });

    // The frame's address box is the window's address box from now on.
    edtAddress = frmMainToolBar->edtAddress;
    frmMainToolBar->OnNavigate = [this](const QString &address) { BrowserCommands->GoClick(address); };
    connect(frmMainToolBar->sbGo, &QToolButton::clicked, this,
            [this] { BrowserCommands->GoClick(frmMainToolBar->GetTypedAddress()); });
    // An entry of a history menu is a page of the tab shown: that tab goes there.
    frmMainToolBar->OnHistoryItemClick = [this](const QString &address) {
        if (plat::IWebView *view = mainBrowser->brwsrMessage->CurrentBrowser())
            view->navigate(address);
    };
    frmMainToolBar->OnSearch = [this](const QString &text) {
        TSearchEngine *engine = frmMainToolBar->GetSearchEngine();
        if (engine && !text.trimmed().isEmpty())
            mainBrowser->Navigate(TSearchEngines::QueryAddress(*engine, text.trimmed()), false, false, true);
    };
    // Shown addresses join the address box's list.
    auto shown = mainBrowser->OnPageState;
    // Wraps the handler set earlier, which runs first with the same arguments. Code that assigns
    // OnPageState after this without chaining would cut off both.
    mainBrowser->OnPageState = [this, shown](const QString &address, bool notCurrent, int tab, int a, int b,
                                             const QString &title) {
        if (shown)
            shown(address, notCurrent, tab, a, b, title);
        // The box's text is the navigation handler's to decide (the user may be typing).
        if (!notCurrent && TStringutils::IsUrl(address))
            frmMainToolBar->AddAddress(address);
    };
    wireMenusToBrowser();
    // FSearchEngines is created in loadToolBarFrame, so that method must have run before this
    // command can be used.
    frmMainToolBar->OnChangeSearchDefaults = [this] {
        TfrmSetDefaultSearchEngine dialog(this);
        dialog.SetEngines(FSearchEngines->GetEngines());
        if (dialog.exec() == QDialog::Accepted) {
            try {
                FSearchEngines->SaveEngines(dialog.GetEngines());
            } catch (const std::exception &error) {
                plat::ShowError(QStringLiteral("The search engines could not be saved: %1").arg(QString::fromUtf8(error.what())));
            }
        }
    };
    OnToolbarCustomized = [this] { frmMainToolBar->ApplyToolbarSettings(); };
}

// Runs after buildToolBarFrame, which creates the frame. The window owns the engines and the frame
// gets a plain pointer, so a new set must be handed over again, as the last line does.
void TForm1::loadToolBarFrame()
{
    frmMainToolBar->SetSkinFolder(plat::SkinFolder(GetDataFolder(), FSkinName));
    FSearchEngines = std::make_unique<TSearchEngines>();
    FSearchEngines->SetFolder(GetDataFolder());
    try {
        FSearchEngines->LoadEngines();
    } catch (const std::exception &) {
        // The engines read before a broken entry stay listed.
    }
    frmMainToolBar->SetSearchEngines(FSearchEngines.get());
}

void TForm1::wireMenusToBrowser()
{
    ShowPageInBrowser = [this](const QString &html) { mainBrowser->ShowItemsPage(html); };
    // The selection is plain text and is escaped because its users expect HTML: a selected "<"
    // becomes an entity and is not taken for the start of a tag by StripHtmlTags.
    SelectedHtml = [this] { return mainBrowser->brwsrMessage->GetSelectedText().toHtmlEscaped(); };
    ShownAddress = [this] {
        plat::IWebView *view = mainBrowser->brwsrMessage->CurrentBrowser();
        return view ? view->url() : QString();
    };
    OpenFavorite = [this](const QString &address) { mainBrowser->Navigate(address, false, false, true); };
    CurrentArticleOfList = [this]() -> std::pair<QString, int32_t> {
        // A newspaper page shows no single article, so it gets a fixed title and the id -1.
        if (mainBrowser->GetNewspaperView())
            return {QStringLiteral("Newspaper"), -1};
        if (frmItems1)
            if (const TArticleRow *row = frmItems1->GetCurrentNode())
                return {row->item.title, row->item.id};
        return {QString(), -1};
    };
    if (aAddLinkToFavorites && BrowserCommands->aAddFavorite) {
        // Inserted before the placeholder is removed, because the placeholder marks the position.
        // The menu keeps its three fixed entries, on which ClearFavoritesMenu relies.
        Favorites1->insertAction(aAddLinkToFavorites, BrowserCommands->aAddFavorite);
        Favorites1->removeAction(aAddLinkToFavorites);
        aAddLinkToFavorites->deleteLater();
        aAddLinkToFavorites = BrowserCommands->aAddFavorite;
    }
}

void TForm1::aManageFavoritesExecute()
{
    TfrmFavorites dialog(this, GetDataFolder() + QStringLiteral("favorites.xml"));
    // The addresses already subscribed (feeds and web pages), so that their favorites are marked.
    QStringList subscribed;
    frmBlogTree1->Walk([&subscribed](TBlogTreeNode *node) {
        if (auto *feed = dynamic_cast<const TqxBlogSource *>(node->data.source); feed && !feed->url.isEmpty())
            subscribed << feed->url;
        else if (auto *page = dynamic_cast<const TqxLinkSource *>(node->data.source); page && !page->url.isEmpty())
            subscribed << page->url;
    });
    dialog.SetSourceList(subscribed);
    dialog.SourceTree = frmBlogTree1;
    dialog.SelectedNode = frmBlogTree1->GetChosenNode();
    dialog.OnSelectNode = [this](TBlogTreeNode *node) { frmBlogTree1->SetFocusedNode(node); };
    dialog.OnNewCategory = [this](const QString &path, int32_t &categoryId) { FavoriteCategoryNeeded(path, categoryId); };
    // The dialog passes address then title, while AddLinkSource takes title then address. Both are
    // strings, so a mix-up would compile.
    dialog.OnAddLinkSource = [this](const QString &url, const QString &title, int32_t categoryId) {
        AddLinkSource(title, url, categoryId);
    };
    // The menu and the tree's favorites are read anew from the file, but only when the dialog was
    // accepted.
    if (dialog.exec() == QDialog::Accepted)
        BuildFavoritesMenu();
}
