// The main form's answers to what other programs and its parts hand over: addresses, page texts,
// deleted sources and category names.
#include "mainwindow/ui/Form1.h"

#include "core/model/qxCategoryCollection.h"
#include "core/MarloFilter.h"
#include "core/model/BlogItem.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBaseAnalyser.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/UpdateCycle.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/ui/aboutdlg.h"
#include "mainwindow/ui/formBlogTree.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"

#include <QTimer>
#include <QAction>
#include <QMenu>
#include <QtDebug>

#include <algorithm>
#include <cmath>

#include <exception>

qintptr TForm1::WMCopyData(quint32 kind, const QString &text)
{
    // The answer is 1 whatever opening the address does.
    const qintptr result = 1;
    const qsizetype zero = text.indexOf(QChar(0));
    const QString address = zero < 0 ? text : text.left(zero);
    const auto open = [this, address, kind] {
        try {
            OpenStartAddress(address, static_cast<quint8>(kind & 0xFF));
        } catch (const std::exception &e) {
            qWarning("Quillbox: opening a handed-over address failed: %s", e.what());
        }
    };
    // A feed is offered in the modal add-subscription dialog: the sender has its answer first
    // rather than waiting for the user.
    if (static_cast<quint8>(kind & 0xFF) == plat::StartKindFeed)
        QTimer::singleShot(0, this, open);
    else
        open();
    return result;
}

void TForm1::OpenStartAddress(const QString &text, quint8 kind)
{
    switch (kind) {
    case plat::StartKindPage:
        // A page opens in a tab of its own, in front.
        qInfo("Quillbox: start address (kind %d): %s", int(kind), qUtf8Printable(text));
        mainBrowser->brwsrMessage->AddTab(text, false);
        break;
    case plat::StartKindFeed: {
        // A feed link that still carries its scheme ("feed://host/x") names an http(s) address.
        const QString address = plat::FeedLinkToAddress(text);
        qInfo("Quillbox: start address (kind %d): %s", int(kind), qUtf8Printable(address));
        // The window shows first: the dialog belongs to it.
        if (isHidden())
            Show1Click();
        mainBrowser->AddSubscription(address, QString());
        return;
    }
    default:
        return;
    }
    if (isHidden())
        Show1Click();
}

void TForm1::AnalysePageText(const QString &text, int value)
{
    if (text.isEmpty())
        return;
    if (!FAnalyser) {
        FAnalyser = new TVocaBaseAnalyserThread(FDictionary ? &FDictionary->words : nullptr,
                                                FDictionary ? &FDictionary->excludeWords : nullptr);
        FAnalyser->FreeOnTerminate = false;
        FAnalyser->OnConcept = [this](TVocaBaseAnalyserThread *thread, const TConcept &item, int weight) {
            ConceptAnalysed(thread, item, weight);
        };
        // Ended (its queue ran dry): forgotten, so that the next page starts a new one.
        FAnalyser->OnTerminate = [this](TThread *thread) {
            later([this, thread] { AnalyserDone(static_cast<TVocaBaseAnalyserThread *>(thread)); });
        };
    }
    FAnalyser->readSpeedNormal = FPreferences->GetReadSpeedNormal();
    FAnalyser->weightBase = FPreferences->GetBrowseScoreWeight();
    if (!FAnalyser->QueueText(text, value)) {
        // The thread found its queue empty and ended: a new one takes the text.
        FAnalyser->WaitFor();
        delete FAnalyser;
        FAnalyser = nullptr;
        AnalysePageText(text, value);
        return;
    }
    if (!FAnalyser->Started())
        FAnalyser->Start();
}

void TForm1::SourceDeleted(int32_t sourceId)
{
    // The rows stay, struck out, until the list is loaded again.
    frmItems1->MarkSourceItems(sourceId, false);
}

void TForm1::CategoryDeleted(int32_t categoryId)
{
    frmItems1->HideCategoryItems(categoryId);
}

void TForm1::ReadListDeleted(const QString &uid)
{
    // The file is read afresh: the tree's read lists are not touched while it deletes the node.
    try {
        TqxSmartFeeds readLists;
        readLists.Load();
        readLists.DeleteByUid(uid);
        readLists.Save();
    } catch (const std::exception &e) {
        qWarning("Quillbox: the read list could not be deleted from its file: %s", e.what());
    }
}

void TForm1::ReadSpeedChosen(int speed)
{
    if (FFilter)
        FFilter->readSpeed = speed;
    LoadDatabase(false);
}

void TForm1::ListKindChanged(uint8_t kind)
{
    ShowListPanel(kind);
}

void TForm1::RefreshTree()
{
    setWindowTitle(plat::MainWindowTitle());
    frmItems1->ClearItems();
    mainBrowser->FreeCurrentArticle();
    // The load counts the unread articles of the whole store for every node; the list it shows
    // keeps those counts.
    LoadDatabase(false);
}

void TForm1::ArticleLeft(const TBlogItem &article, int seconds)
{
    TArticleReadInfo info;
    info.title = article.title;
    info.description = article.description;
    info.itemId = article.id;
    info.sourceId = article.sourceID;
    info.readMode = 1; // the reader offers no other mode
    info.measure = article.readingTime;
    info.earlierSeconds = article.readtime;
    ArticleRead(info, seconds);
}

void TForm1::buildReadingCommands()
{
    // Made before the tool bar frame binds its buttons to the commands by name.
    aBrowserHome = new QAction(QStringLiteral("Home"), this);
    aBrowserHome->setObjectName(QStringLiteral("aBrowserHome"));
    aBrowserHome->setToolTip(QStringLiteral("Go to your home pages"));
    connect(aBrowserHome, &QAction::triggered, this, [this] { BrowserCommands->OpenHomePages(true); });
    aBrowserView = new QAction(QStringLiteral("Show Browser Only"), this);
    aBrowserView->setObjectName(QStringLiteral("aBrowserView"));
    aBrowserView->setToolTip(QStringLiteral("Show browser only"));
    connect(aBrowserView, &QAction::triggered, this, &TForm1::BrowserViewClick);
    aRefreshTree = new QAction(QStringLiteral("Refresh"), this);
    aRefreshTree->setObjectName(QStringLiteral("aRefreshTree"));
    aRefreshTree->setToolTip(QStringLiteral("Refresh tree"));
    connect(aRefreshTree, &QAction::triggered, this, &TForm1::RefreshTree);
    mnuSubscriptions->addAction(aRefreshTree);
}

void TForm1::BrowserViewClick()
{
    // The button flips between the stored layout and the browser alone.
    if (FBrowserViewTag != 16) {
        FBrowserViewTag = 16;
        SetLayout(FPreferences ? FPreferences->GetLayout() : 0);
    } else {
        aLayoutBrowser->trigger();
        FBrowserViewTag = 66;
    }
}

void TForm1::wireReadingEvents()
{
    // Reading time: every tick comes back as the seconds the next "article left" reports.
    mainBrowser->OnReadTick = [this](int seconds) { mainBrowser->SetArticleContext(seconds); };
    mainBrowser->OnArticleLeft = [this](const TBlogItem &article, int seconds) { ArticleLeft(article, seconds); };
    mainBrowser->OnPageRead = [this](const QString &text, int seconds) { AnalysePageText(text, seconds); };
    OnArticleReadingShown = [this](int32_t itemId, int seconds, int level) {
        if (seconds > 0)
            frmItems1->AddItemReadTime(itemId, seconds);
        frmItems1->SetItemInterest(itemId, uint8_t(std::clamp(level, 0, 4)));
    };
    // After an update: the articles received from its start on in the new-article colour, and the
    // list of the node on show loaded again.
    OnMarkNewArticlesFrom = [this](TDateTime since) {
        TArticleListModel *list = frmItems1->GetItemTree();
        list->HighlightNew = true;
        // Stored dates keep whole seconds: an article saved in the second the update started is
        // new too.
        list->NewSince = std::floor(since * 86400.0) / 86400.0 - 0.001 / 86400.0;
    };
    OnNewContent = [this] { RefreshShownArticlesOffThread(); };
    OnNoticeAnswered = [this](int result) { NoticeAnswered(result); };

    frmBlogTree1->OnKindChanged = [this](uint8_t kind) { ListKindChanged(kind); };
    frmBlogTree1->OnReadSpeedChosen = [this](int speed) { ReadSpeedChosen(speed); };
    frmBlogTree1->OnReadListDeleted = [this](const QString &uid) { ReadListDeleted(uid); };
    frmBlogTree1->OnCategoryDeleted = [this](int32_t id) { CategoryDeleted(id); };
}

int32_t TForm1::FavoriteCategoryNeeded(const QString &path, int32_t &categoryId)
{
    // A name that finds and makes no category answers 0, the Subscriptions top, never an id that
    // was not set.
    categoryId = 0;
    if (!FStore)
        return categoryId;
    if (FStore->categories.Count() == 0)
        FStore->LoadCategories();
    if (TqxCategory *category = FStore->categories.FindByName(path))
        return categoryId = category->categoryID;
    frmBlogTree1->EnsureCategoryPath(path, categoryId);
    return categoryId;
}

TBlogTreeNode *TForm1::FavoriteFolderAdded(TBlogTreeNode *parent, const QString &name)
{
    return frmBlogTree1->AddFavoritesFolder(parent, name);
}

TBlogTreeNode *TForm1::FindCategoryNode(int32_t categoryId) const
{
    return frmBlogTree1->FindCategoryNode(categoryId);
}

TBlogTreeNode *TForm1::FindSourceNode(int32_t sourceId) const
{
    return frmBlogTree1->FindSourceNode(sourceId);
}

void TForm1::aAboutExecute()
{
    Tabout about(this);
    about.SetTitle(QStringLiteral("About Quillbox"));
    about.SetAppName(QStringLiteral("Quillbox"));
    about.SetCompany(QStringLiteral("orlith"));
    about.SetTagline(QStringLiteral("Read, learn, write and share: a reading workbench for one person."));
    about.AddLine(QStringLiteral("Quillbox brings your feeds, web pages and mail into one place, learns "
                                 "what interests you and scores what you read by it."));
    about.AddLine(QString());
    about.AddLine(QStringLiteral("Built with Qt, SQLite, libxml2, libxslt, libcurl, GMime and PCRE2."));
    about.AddLine(QStringLiteral("Pictures from the Adwaita icon theme; fonts: Liberation."));
    about.AddLine(QStringLiteral("Word classes from WordNet; hyphenation patterns from the hyphen project."));
    about.exec();
}
