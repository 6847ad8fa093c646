// The reader's commands of the main window: the quick search over the articles and the snippets,
// "Advanced Search...", favorites ("Add Link/Page to Favorites", "Bookmark this tab", "Manage
// Favorites..."), the History branch, the certificate window of a secure page, the browser
// popup's word commands ("Add Word to Vocabase", "Define Word", "Search"), the training popup
// and the reading-speed test, properties of categories and snippets, and the analysis of new
// snippets. Every window here is created where its command runs and shown as the user sees it.
#include "mainwindow/ui/Form1.h"

#include "core/model/qxBaseSource.h"
#include "core/qxFavorites.h"
#include "core/qxPreferences.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/browser/frameToolBar.h"
#include "platform/rtl/StringList.h"
#include "platform/web/WebView.h"
#include "reader/ArticleListModel.h"
#include "reader/ArticleStyles.h"
#include "reader/clsSearchEngines.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formAddFavorite.h"
#include "reader/ui/formVocaBaseViewer.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"
#include "reader/ui/formSSL.h"
#include "reader/ui/formSearch.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>

void TForm1::wireReaderCommands()
{
    // --- quick search ---
    treeSeams.ShowKeywordResults = [this](const TStringList *keywords) { ShowKeywordResults(keywords); };
    treeSeams.SearchSnippets = [this](const QString &text) { grabInfo->FilterSnippets(text); };

    // --- "Advanced Search..." ---
    aAdvancedSearch = new QAction(QStringLiteral("Advanced Search..."), this);
    aAdvancedSearch->setObjectName(QStringLiteral("aAdvancedSearch"));
    aAdvancedSearch->setToolTip(QStringLiteral("Advanced Search"));
    aAdvancedSearch->setStatusTip(QStringLiteral("Advanced Search"));
    connect(aAdvancedSearch, &QAction::triggered, this, &TForm1::aAdvancedSearchExecute);
    mnuSubscriptions->insertAction(aShowCalendar, aAdvancedSearch);
    if (auto *lblSearch = pnlQuickSearch->findChild<QLabel *>(QStringLiteral("lblSearch")))
        connect(lblSearch, &QLabel::linkActivated, this, &TForm1::aAdvancedSearchExecute);

    // --- favorites ---
    // "Add Link to Favorites", "Add Page to Favorites...", the tool button and the tab popup's
    // "Bookmark this tab" all come here.
    BrowserCommands->OnAddFavorite = [this](const QString &title, const QString &address) {
        AddFavorite(title, address);
    };
    treeSeams.ManageFavorites = [this] {
        aManageFavoritesExecute();
        return true;
    };
    connect(BlogMenuAction(miAddFavorite), &QAction::triggered, BrowserCommands->aAddFavorite, &QAction::trigger);

    // The page popup's "Send To": the selection to a blog, a snippet category or a friend, the
    // same submenus the Tools menu holds.
    if (QAction *sendTo = mainBrowser->item(QStringLiteral("SendTo1"))) {
        auto *targets = new QMenu(this);
        targets->setObjectName(QStringLiteral("pmnSendTo"));
        for (QMenu *submenu : {MyBlogs1, Grabs1, Friends1})
            if (submenu)
                targets->addAction(submenu->menuAction());
        sendTo->setMenu(targets);
    }

    // --- the History branch: every visit of a page, and the history read at start ---
    mainBrowser->History().OnHistoryItem = [this](const THistoryItem &item) {
        THistoryEntry entry;
        entry.title = item.title;
        entry.url = item.url;
        entry.lastVisit = item.visitTime;
        entry.firstVisit = item.firstVisit;
        entry.visits = item.visitCount;
        frmBlogTree1->AddHistoryItem(entry);
    };

    // --- the certificate window under the address box's padlock ---
    frmMainToolBar->OnShowCertificate = [this](const QString &address, const QPoint &at) {
        ShowCertificate(address, at);
    };
    // The engine does not tell how a page's connection is protected, only that it is: a page
    // read over https shows the padlock ("SSL Secured (Unknown)"), any other none.
    auto shown = mainBrowser->OnPageState;
    mainBrowser->OnPageState = [this, shown](const QString &address, bool notCurrent, int tab, int image, int lock,
                                             const QString &title) {
        if (shown)
            shown(address, notCurrent, tab, image, lock, title);
        if (!notCurrent)
            frmMainToolBar->SetSecurityLevel(address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ? 2
                                                                                                               : 0);
    };

    // --- the browser popup's word commands ---
    OnCopySelection = [this] {
        const QString selected = mainBrowser->brwsrMessage->GetSelectedText();
        if (!selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    };
    OnOpenInNewTab = [this](const QString &address) { mainBrowser->brwsrMessage->AddTab(address, false); };
    if (QAction *item = mainBrowser->item(QStringLiteral("Addwordtovocabase1"))) {
        // The submenu hangs on the popup's item, hidden until the popup shows it with a selection.
        item->setMenu(Addwordtovocabase1);
        item->setVisible(false);
    }
    if (QAction *item = mainBrowser->item(QStringLiteral("Defineword1")))
        connect(item, &QAction::triggered, this, &TForm1::Defineword1Click);
    if (QAction *item = mainBrowser->item(QStringLiteral("Search2")))
        connect(item, &QAction::triggered, this, [this] {
            if (TSearchEngine *engine = frmMainToolBar->GetSearchEngine())
                BrowserCommands->Search2Click(engine->StartQuery, engine->EndQuery);
        });
    // The popup's "Search <engine> for ..." names the tool bar's engine of the moment.
    auto contextMenu = mainBrowser->brwsrMessage->OnContextMenu;
    mainBrowser->brwsrMessage->OnContextMenu = [this, contextMenu](const QPoint &at, bool anchor) {
        if (TSearchEngine *engine = frmMainToolBar->GetSearchEngine())
            mainBrowser->searchEngineName = engine->Name;
        if (contextMenu)
            contextMenu(at, anchor);
    };

    // --- training and the reading-speed test ---
    OnTrainingArticle = [this](QString &title, QString &description) {
        TArticleRow *row = frmItems1->FocusedRow();
        if (!row) {
            const TNodeList rows = frmItems1->SelectedRows();
            row = rows.empty() ? nullptr : rows.front();
        }
        if (row && row->item.rowKind == rkDescription)
            row = row->parent;
        if (!row || row->item.rowKind != rkArticle)
            return false;
        title = row->item.title;
        description = row->item.description;
        return true;
    };
    advTrainingMenu = new QMenu(this);
    advTrainingMenu->setObjectName(QStringLiteral("advTrainingMenu"));
    advTrainingMenu->addAction(QStringLiteral("More Interesting"), this, [this] { MarkInterest(+50); })
        ->setObjectName(QStringLiteral("Moreinteresting1"));
    advTrainingMenu->addAction(QStringLiteral("Less Interesting"), this, [this] { MarkInterest(-50); })
        ->setObjectName(QStringLiteral("LessInteresting1"));
    advTrainingMenu->addAction(training1);
    // A click in the interest column of a row offers the training popup at that cell.
    frmItems1->OnInterestClick = [this](TBlogItem &, const QPoint &at) { advTrainingMenu->popup(at); };
    pmnBlogItemList->addAction(training1);
    mnuTools->insertAction(aShowTools, aReadSpeed);
    // The vocabulary builder: the viewer's "Scan", reached from the menu too.
    QAction *vocabularyBuilder = new QAction(QStringLiteral("What have you been Reading?..."), this);
    vocabularyBuilder->setObjectName(QStringLiteral("aVocabularyBuilder"));
    connect(vocabularyBuilder, &QAction::triggered, this, [this] {
        ShowVocaBaseViewer();
        if (TfrmVocaBaseViewer *viewer = VocaBaseViewer())
            viewer->btnScanClick();
    });
    mnuTools->insertAction(aShowTools, vocabularyBuilder);
    mnuTools->insertSeparator(aShowTools);

    // --- properties of categories and snippets ---
    pmnNodeStyle = new QMenu(this);
    pmnNodeStyle->setObjectName(QStringLiteral("pmnNodeStyle"));
    treeSeams.Style = [this] {
        TBlogTreeNode *node = frmBlogTree1->GetFocusedNode();
        ChooseNodeStyle(node ? node : frmBlogTree1->GetChosenNode());
    };
    treeSeams.SnippetProperties = [this](TBlogTreeNode *node) {
        if (auto *snippet = node ? dynamic_cast<TqxGrabSource *>(node->data.source) : nullptr; snippet && snippet->grab)
            grabInfo->ShowPropertiesById(snippet->grab->id);
    };

    // --- new snippets feed the vocabulary ---
    grabInfo->Grabs().OnAnalyse = [this](const QString &text) { AnalyseSnippetText(text); };
}

void TForm1::ShowKeywordResults(const TStringList *keywords)
{
    if (keywords != FKeywords.get()) {
        auto copy = std::make_unique<TStringList>();
        if (keywords)
            for (const QString &word : *keywords)
                copy->Add(word);
        FKeywords = std::move(copy);
    }
    if (!FKeywords)
        FKeywords = std::make_unique<TStringList>();
    // The articles of the calendar's range below the Subscriptions root, kept when they hold every
    // keyword. ShowItems takes the list over.
    ShowItems(frmBlogTree1->SubscriptionsNode(), QString(), true, false, nullptr, false, true);
}

void TForm1::aAdvancedSearchExecute()
{
    // Another window every time; each closes and frees itself.
    auto *window = new TfrmSearch(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->DatabaseFile = FDatabasePath;
    window->OnShowArticle = [this](const TBlogItem &item) {
        TBlogItem article = item;
        mainBrowser->ShowArticle(article, sourceStyle(article.sourceID));
    };
    window->show();
    window->raise();
}

QList<TfrmSearch *> TForm1::SearchWindows() const
{
    return findChildren<TfrmSearch *>(QString(), Qt::FindDirectChildrenOnly);
}

void TForm1::AddFavorite(const QString &title, const QString &address)
{
    TBlogTreeNode *newFolder = nullptr;
    TfrmAddFavorite dialog(this);
    dialog.SetUrl(address);
    dialog.SetTitle(title);
    dialog.SetSkin(FSkinName);
    dialog.SourceTree = frmBlogTree1;
    dialog.OnNewFolder = [this, &newFolder](TBlogTreeNode *parent, const QString &name) {
        newFolder = FavoriteFolderAdded(parent, name);
    };
    if (dialog.exec() != QDialog::Accepted)
        return;
    TBlogTreeNode *folder = newFolder ? newFolder : dialog.GetSelectedSource();
    if (!folder)
        folder = frmBlogTree1->TopNode(nkFavorites);
    frmBlogTree1->AddFavoriteToFolder(folder, dialog.GetTitle(), dialog.GetUrl());
    try {
        FFavorites->tree = frmBlogTree1;
        FFavorites->SaveFromTree();
    } catch (const std::exception &error) {
        plat::ShowError(QStringLiteral("The favorites could not be saved: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    BuildFavoritesMenu();
}

void TForm1::ShowCertificate(const QString &address, const QPoint &screenPoint)
{
    // One window, made on first use and owned by the tool bar frame.
    if (!FCertificate) {
        FCertificate = new TfrmSSLInfo(frmMainToolBar);
        FCertificate->setObjectName(QStringLiteral("frmSSLInfo"));
    }
    FCertificate->Address = address;
    FCertificate->move(screenPoint);
    if (FCertificate->isVisible())
        FCertificate->FormShow(); // another page: read its certificate
    else
        FCertificate->show();
    FCertificate->raise();
}

TfrmSSLInfo *TForm1::CertificateWindow() const
{
    return FCertificate;
}

void TForm1::ShowNodeStyleMenu(TBlogTreeNode *node)
{
    // The style families of the article page: the chosen one goes to the node's subscriptions and
    // every one below it; on the Subscriptions root it is also the default style.
    if (!node)
        node = frmBlogTree1->SubscriptionsNode();
    if (!node)
        return;
    pmnNodeStyle->clear();
    const bool root = node->data.kind == nkSubscriptions;
    pmnNodeStyle->setTitle(QStringLiteral("Style"));
    const QList<TArticleStyleFamily> families = article_styles::LoadFamilies(GetDataFolder() + QStringLiteral("styles/"));
    for (const TArticleStyleFamily &family : families) {
        const QString file = root ? family.overview : family.multiview;
        if (file.isEmpty())
            continue;
        QAction *item = pmnNodeStyle->addAction(family.name.isEmpty() ? QFileInfo(file).baseName() : family.name);
        connect(item, &QAction::triggered, this, [this, node, file] {
            // The tree may have been rebuilt while the menu was open.
            TBlogTreeNode *top = frmBlogTree1->SubscriptionsNode();
            bool there = node == top;
            if (!there && top)
                TBlogTree::WalkBelow(top, [&there, node](TBlogTreeNode *n) { there = there || n == node; });
            if (there)
                SetStyleSheetOf(node, file, true);
        });
    }
    if (pmnNodeStyle->isEmpty())
        pmnNodeStyle->addAction(QStringLiteral("No styles installed"))->setEnabled(false);
    pmnNodeStyle->popup(QCursor::pos());
}

void TForm1::AnalyseSnippetText(const QString &text)
{
    if (!FVocaBase || text.trimmed().isEmpty())
        return;
    // The update's threads and the page analyser read the base while they run: wait for them.
    if (vocabularyInUse()) {
        QTimer::singleShot(2000, this, [this, text] { AnalyseSnippetText(text); });
        return;
    }
    try {
        std::unique_ptr<TVocaBaseAnalyser> analyser = TVocaBaseAnalyser::CreateWithDictionary(
            FDictionary ? &FDictionary->words : nullptr, FVocaBase.get(),
            FDictionary ? &FDictionary->excludeWords : nullptr);
        analyser->Analyse(text, 120, 0, true);
    } catch (const std::exception &error) {
        qWarning("Quillbox: the snippet could not be analysed: %s", error.what());
    }
}
