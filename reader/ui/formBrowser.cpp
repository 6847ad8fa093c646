/*
 * Hosts the tabbed browser and connects it to the main window: events of the inner browser are
 * passed on through hooks, each tested when the event comes, so the host may assign them late or
 * leave them empty. Around that it keeps the address history, the favicon cache and the context
 * menu, and shows the program's own pages in the first tab. A record per tab gathers what was
 * read: onDocumentComplete stores the text, the timer counts seconds, and onBeforeNavigate hands
 * both to OnPageRead when the tab moves to another address.
 */
#include "reader/ui/formBrowser.h"

#include "core/Stringutils.h"
#include "core/model/BlogItem.h"
#include "core/qxPreferences.h"
#include "platform/web/BuiltPages.h"
#include "reader/MarloSupport.h"
#include "reader/FaviconCache.h"
#include "reader/ui/cmBrowser2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace browser_rules;

namespace {

// The name becomes the action's object name, the key item() looks up. Renaming an entry here
// without its users makes item() return null.
struct MenuItemSpec {
    const char *name;
    const char *caption;
};

// The browser's context menu, in order (the main window binds most of the commands).
const MenuItemSpec kMenuItems[] = {
    {"Back1", "Back"},
    {"Forward1", "Forward"},
    {"Refresh1", "Refresh"},
    {"Openinnewtab1", "Open in new background tab"},
    {"Newtab1", "New Tab"},
    {"Deletetab1", "Close Current Tab"},
    {"ViewsourceHtml", "View Source"},
    {"ViewsourceTEXT1", "View Source (as text)"},
    {"Print1", "Print"},
    {"Cut1", "Cut"},
    {"Copy1", "Copy"},
    {"Paste1", "Paste"},
    {"Selectall2", "Select All"},
    {"Copylink1", "Copy link"},
    {"Previewlink1", "Preview link"},
    {"Copyimagelink1", "Copy Image Link"},
    {"Viewimage1", "View Image"},
    {"Addlinktofavorites1", "Add Link to Favorites"},
    {"AddpagetoFavorites1", "Add Page to Favorites..."},
    {"Subscribetofeed1", "Subscribe to Feed..."},
    {"Addwordtovocabase1", "Add Word to Vocabase"},
    {"Defineword1", "Define Word"},
    {"Search2", "Search"},
    {"SendTo1", "Send To"},
};

void apply(QAction *action, const MenuItemState &state)
{
    // Tolerates a failed lookup by item(); such an entry just keeps its state.
    if (!action)
        return;
    action->setVisible(state.visible);
    action->setEnabled(state.enabled);
    // An empty caption means no change, so the text from kMenuItems or from an earlier call stays.
    if (!state.caption.isEmpty())
        action->setText(state.caption);
}

} // namespace

TfrmBrowser::TfrmBrowser(plat::IWebViewFactory &factory, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainBrowser"));
    // A mailbox article's text becomes a built page of its own (its link on the article page).
    TMarloSupport::MailPageStore = [](const QString &html) { return plat::BuiltPages::add(html); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlMessage = new QWidget(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    auto *inner = new QVBoxLayout(pnlMessage);
    inner->setContentsMargins(0, 0, 0, 0);
    brwsrMessage = new TqxBrowser(factory, pnlMessage);
    brwsrMessage->setObjectName(QStringLiteral("brwsrMessage"));
    inner->addWidget(brwsrMessage);
    layout->addWidget(pnlMessage);
    brwsrMessage->AddNewTabSheet();
    m_programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Provisional: SetProgramFolder replaces both the folder and the style sheet.
    brwsrMessage->SetFeedStyleSheet(m_programFolder + QLatin1String("rss.xsl"));

    pmBrowser = new QMenu(this);
    for (const MenuItemSpec &spec : kMenuItems) {
        auto *action = pmBrowser->addAction(QString::fromLatin1(spec.caption));
        action->setObjectName(QString::fromLatin1(spec.name));
    }
    // The area's own handlers; the main window may bind others.
    connect(item(QStringLiteral("Newtab1")), &QAction::triggered, this, [this] { brwsrMessage->NewTab(false); });
    connect(item(QStringLiteral("Deletetab1")), &QAction::triggered, this,
            [this] { brwsrMessage->CloseCurrentTab(); });
    // contextAddress is read when the action fires, so it is the address the browser holds at that
    // moment.
    connect(item(QStringLiteral("Openinnewtab1")), &QAction::triggered, this,
            [this] { brwsrMessage->AddTab(brwsrMessage->contextAddress, true); });

    tmrReadTime = new QTimer(this);
    tmrReadTime->setInterval(1000);
    // Each second goes to the active tab's record and to readSeconds, which rises whichever tab is
    // active. The lookup uses find so that a tick never creates a record for a tab that has none.
    connect(tmrReadTime, &QTimer::timeout, this, [this] {
        if (auto it = m_pageRecords.find(activeTab); it != m_pageRecords.end())
            ++it->second.seconds;
        ++readSeconds;
        if (OnReadTick)
            OnReadTick(readSeconds);
    });
    tmrReadTime->start();
    tmrPreviewUrl = new QTimer(this);

    TqxBrowser *b = brwsrMessage;
    b->OnStatusChange = [this](const QString &text, int progress, int maximum) {
        if (OnStatusText)
            OnStatusText(text);
        // The order turns round here: the browser gives progress before maximum, the hook takes
        // maximum first.
        if (OnProgress)
            OnProgress(maximum, progress);
    };
    b->OnTabStateChange = [this](const QString &address, bool notCurrent, int tab, int image, int lock,
                                 const QString &title) {
        if (OnPageState)
            OnPageState(address, notCurrent, tab, image, lock, title);
    };
    // The timer depends on this copy of the index to credit the seconds to the right record.
    b->OnActiveTabChange = [this](int index) { activeTab = index; };
    b->OnTabInfo = [this](TTabInformation &info) {
        if (OnTabInfo)
            OnTabInfo(info);
    };
    b->OnBusyChange = [this](bool idle, bool busy) {
        if (OnBusyChange)
            OnBusyChange(idle, busy);
    };
    b->OnItemLinkClick = [this](const QString &id, const QString &address) {
        if (OnItemLinkClick)
            OnItemLinkClick(id, address);
    };
    b->OnFeedDisplayed = [this](int kind, const QString &address, const QString &xml) {
        if (OnFeedDisplayed)
            OnFeedDisplayed(kind, address, xml);
    };
    b->OnDocumentReady = [this](plat::IWebView *, int tab, const TPageFacts &facts) {
        // The first tab holds the program's own pages, so feeds are looked for in the other tabs
        // only.
        if (tab <= 0 || !OnFeedsFound)
            return;
        QList<PageLink> links;
        for (const auto &l : facts.links)
            links.append({l.rel, l.type, l.href});
        const QStringList feeds = FindFeedLinks(links, brwsrMessage->BrowserAt(tab)->url());
        OnFeedsFound(feeds, tab);
    };
    b->OnDocumentComplete = [this](plat::IWebView *view, const QString &address, int tab, bool notCurrent,
                                   const QString &title, const TPageFacts &facts) {
        onDocumentComplete(view, address, tab, notCurrent, title, true, facts.bodyText);
    };
    b->OnBeforeNavigate = [this](plat::IWebView *view, int tab, const QString &address) {
        onBeforeNavigate(view, tab, address);
    };
    b->OnContextMenu = [this](const QPoint &point, bool) { PopupBrowserMenu(point); };
    b->OnMessage = [this](const QString &text) {
        if (OnMessage)
            OnMessage(text);
    };
}

TfrmBrowser::~TfrmBrowser()
{
    // Addresses recorded by Navigate and onDocumentComplete are saved when the browser area goes
    // away.
    m_history.SaveHistory();
}

// Returns null for an unknown name; PrepareBrowserMenu relies on apply() to put up with that.
QAction *TfrmBrowser::item(const QString &name) const
{
    return pmBrowser->findChild<QAction *>(name);
}

// Copies the values into the browser, so a later change in the settings takes effect there only
// after another call. The pointer is kept for the user name in ShowMessageHistory; null drops it
// and leaves the browser's values alone.
void TfrmBrowser::SetPreferences(TqxPreferences *settings)
{
    m_settings = settings;
    if (!settings)
        return;
    brwsrMessage->blockPopups = settings->GetBlockPopups();
    brwsrMessage->previewEnabled = settings->GetPreviewEnabled();
    brwsrMessage->previewVirtualWidth = settings->GetPreviewVirtualSize();
    brwsrMessage->previewDelay = settings->GetPreviewDelay();
}

// The folder must end with a slash, since file names are appended directly: "data/" gives
// "data/favicons/".
void TfrmBrowser::SetDataFolder(const QString &folder)
{
    m_dataFolder = folder;
    m_history.SetFolder(folder);
    m_favicons = std::make_unique<TFaviconCache>(folder + QLatin1String("favicons/"));
    // The browser receives a plain pointer; the cache stays owned by m_favicons.
    brwsrMessage->SetFaviconCache(m_favicons.get());
}

// Needs the trailing slash as well. The start page and the message history fall back to this
// folder when the data folder has no copy.
void TfrmBrowser::SetProgramFolder(const QString &folder)
{
    m_programFolder = folder;
    brwsrMessage->SetFeedStyleSheet(folder + QLatin1String("rss.xsl"));
}

// Opens an address in the current tab or in a new one. An empty address is replaced by the text
// from GetAddressText, and if that is blank too nothing happens.
void TfrmBrowser::Navigate(const QString &address, bool stayInFirstTab, bool background, bool newTab)
{
    QString target = address.trimmed();
    if (target.isEmpty() && GetAddressText)
        target = GetAddressText().trimmed();
    if (target.isEmpty())
        return;
    TqxBrowser *b = brwsrMessage;
    // From the first tab a new tab is opened unless stayInFirstTab is set, which keeps the article
    // page in place. From other tabs the page loads in the same tab unless newTab is set.
    if ((b->CurrentBrowser() == b->GetMainBrowser() && !stayInFirstTab) || newTab)
        b->AddTab(target, background);
    else
        b->CurrentBrowser()->navigate(target);
    const int tab = b->IndexOfBrowser(b->CurrentBrowser());
    if (OnNavigating)
        OnNavigating(tab, target);
    int image = 0;
    if (m_favicons) {
        // The picture itself is not used: a hit in the cache only decides whether the active tab's
        // image index is reported or 0.
        QImage icon;
        if (m_favicons->LoadCachedFavicon(target, icon))
            image = b->TabImageIndex(b->ActiveIndex());
    }
    if (OnPageState)
        OnPageState(target, background, -1, image, 0, QString());
    // Each address that gets this far counts as typed, including those GoBack and GoForward send
    // for the first tab.
    m_history.AddTypedAddress(target, QString(), true, 0);
}

// In the first tab going back means loading the address the caller supplies, in place; the other
// tabs use the web view's own history. An empty address makes Navigate fall back to the address
// text.
void TfrmBrowser::GoBack(const QString &address)
{
    TqxBrowser *b = brwsrMessage;
    if (b->CurrentBrowser() == b->GetMainBrowser())
        Navigate(address, true, false, false);
    else
        b->CurrentBrowser()->back();
}

void TfrmBrowser::GoForward(const QString &address)
{
    TqxBrowser *b = brwsrMessage;
    // The same split as in GoBack; stayInFirstTab is true so that the step does not open a tab.
    if (b->CurrentBrowser() == b->GetMainBrowser())
        Navigate(address, true, false, false);
    else
        b->CurrentBrowser()->forward();
}

void TfrmBrowser::ShowDefaultPage()
{
    // The start page is the user's own copy when there is one, else the installation's; it is
    // shown from memory like every page the program shows.
    QFile file(m_dataFolder + QLatin1String("default.htm"));
    if (!file.exists())
        file.setFileName(m_programFolder + QLatin1String("default.htm"));
    QString html;
    if (file.open(QIODevice::ReadOnly))
        html = QString::fromUtf8(file.readAll());
    // A missing, unreadable or empty file gives a blank page, so the previous article does not
    // stay on view.
    if (html.isEmpty())
        html = QStringLiteral("<html><body></body></html>");
    // The start page belongs to no article, so the text and article of the last one are dropped
    // before it is shown.
    m_pageText.clear();
    FreeCurrentArticle();
    brwsrMessage->GetMainBrowser()->showPage(html);
}

// Leaves edit mode first, then fills the first tab and brings it to the front if another tab is
// active.
void TfrmBrowser::ShowItemsPage(const QString &html)
{
    brwsrMessage->SetEditMode(false);
    brwsrMessage->GetMainBrowser()->showPage(html);
    if (brwsrMessage->ActiveIndex() != 0)
        brwsrMessage->ShowFirstTab();
}

void TfrmBrowser::SetShowInfoPanel(bool show)
{
    brwsrMessage->SetInfoPanelVisible(show);
}

void TfrmBrowser::CloseTab(int index)
{
    brwsrMessage->CloseTab(index);
}

int TfrmBrowser::GetHoveredTabIndex() const
{
    return brwsrMessage->hoverIndex;
}

void TfrmBrowser::AddSubscription(const QString &address, const QString &title)
{
    if (OnAddSubscription)
        OnAddSubscription(address, title);
}

void TfrmBrowser::ShowMessageHistory(const TqxMessages &messages)
{
    brwsrMessage->SetEditMode(false);
    // The data folder's own style sheet when there is one, else the installation's.
    QString style = m_dataFolder + QLatin1String("styles/messagehistory.xsl");
    if (!QFile::exists(style))
        style = m_programFolder + QLatin1String("styles/messagehistory.xsl");
    const QString html = built_pages::MessageHistoryPage(style, m_dataFolder, messages,
                                                         m_settings ? m_settings->GetUserName() : QString());
    // Without a built page the current one stays on view and the tab does not change, though edit
    // mode is already off.
    if (html.isEmpty())
        return;
    brwsrMessage->GetMainBrowser()->showPage(html);
    if (brwsrMessage->ActiveIndex() != 0)
        brwsrMessage->ShowFirstTab();
}

void TfrmBrowser::onBeforeNavigate(plat::IWebView *, int tab, const QString &address)
{
    // A feed address is reported as a found feed in its http form, with -1 in place of a tab, and
    // the tab's page record is left alone.
    if (address.startsWith(QLatin1String("feed://"), Qt::CaseInsensitive)) {
        if (OnFeedsFound)
            OnFeedsFound(QStringList{FeedToHttp(address)}, -1);
        return;
    }
    // The page records serve both the navigation event and the page-read event: a host that
    // learns from pages it left needs no navigation handler of its own.
    if (!OnNavigating && !OnPageRead)
        return;
    auto it = m_pageRecords.find(tab);
    bool changed = false;
    if (it == m_pageRecords.end()) {
        // On a tab's first navigation the record is new, so OnPageRead receives an empty text and
        // 0 seconds.
        it = m_pageRecords.emplace(tab, PageRecord{address, 0, QString()}).first;
        changed = true;
    } else if (it->second.url.compare(address, Qt::CaseInsensitive) != 0) {
        changed = true;
    }
    if (!changed)
        return;
    // The record still describes the page being left: after 40 seconds on page A, a move to page B
    // passes A's text and 40. It is B's address that is tested, so a move to something other than
    // a URL reports nothing.
    if (OnPageRead && TStringutils::IsUrl(address))
        OnPageRead(it->second.pageText, it->second.seconds);
    it->second.url = address;
    if (OnNavigating)
        OnNavigating(tab, address);
}

void TfrmBrowser::onDocumentComplete(plat::IWebView *, const QString &address, int tab, bool notCurrent,
                                     const QString &title, bool hasBody, const QString &bodyText)
{
    const int image = brwsrMessage->TabImageIndex(tab);
    const TTabInformation info = brwsrMessage->GetTabInfo(tab);
    if (hasBody && OnPageRead) {
        // Creates the record when the page finished without a navigation having been noted. An
        // address set by onBeforeNavigate is kept, even if the page ended up at a different one.
        PageRecord &record = m_pageRecords[tab];
        if (record.url.isEmpty())
            record.url = address;
        record.pageText = bodyText;
        // Reading time starts once the page is complete; seconds counted while it loaded are
        // dropped.
        record.seconds = 0;
    }
    if (OnPageState)
        OnPageState(address, notCurrent, tab, image, info.secureLockState, title);
    // Article pages (built pages of the first tab) are not browsing history.
    if (!address.contains(QLatin1String("items.xml")) && !(tab == 0 && address.startsWith(QLatin1String("quillbox:"))))
        m_history.AddToHistory(address, title, 0, 0, 0, true);
}

// Gathers the facts about the click, lets BrowserMenu decide and applies the result to the
// actions. Refresh1, Newtab1 and Print1 are not touched and stay as they were built. The browser
// must already have set contextKind for the click.
BrowserMenuState TfrmBrowser::PrepareBrowserMenu()
{
    TqxBrowser *b = brwsrMessage;
    BrowserMenuInput in;
    in.kind = b->contextKind;
    in.firstTabActive = b->ActiveIndex() == 0;
    const TTabInformation info = b->GetTabInfo(b->ActiveIndex());
    in.canGoBack = info.canGoBack;
    in.canGoForward = info.canGoForward;
    in.selectedText = b->GetSelectedText();
    in.hasSelection = !in.selectedText.isEmpty();
    // The clipboard may offer no data object at all, hence the test; HTML counts as text for
    // pasting.
    if (const QMimeData *mime = QApplication::clipboard()->mimeData())
        in.clipboardHasText = mime->hasText() || mime->hasHtml();
    in.searchEngineName = searchEngineName;
    const BrowserMenuState state = BrowserMenu(in);
    apply(item(QStringLiteral("Deletetab1")), state.Deletetab1);
    apply(item(QStringLiteral("Back1")), state.Back1);
    apply(item(QStringLiteral("Forward1")), state.Forward1);
    apply(item(QStringLiteral("Openinnewtab1")), state.Openinnewtab1);
    apply(item(QStringLiteral("Previewlink1")), state.Previewlink1);
    apply(item(QStringLiteral("Subscribetofeed1")), state.Subscribetofeed1);
    apply(item(QStringLiteral("Copylink1")), state.Copylink1);
    apply(item(QStringLiteral("Copyimagelink1")), state.Copyimagelink1);
    apply(item(QStringLiteral("Copy1")), state.Copy1);
    apply(item(QStringLiteral("Cut1")), state.Cut1);
    apply(item(QStringLiteral("Paste1")), state.Paste1);
    apply(item(QStringLiteral("ViewsourceHtml")), state.ViewsourceHtml);
    apply(item(QStringLiteral("ViewsourceTEXT1")), state.ViewsourceTEXT1);
    apply(item(QStringLiteral("Defineword1")), state.Defineword1);
    apply(item(QStringLiteral("Viewimage1")), state.Viewimage1);
    apply(item(QStringLiteral("Addwordtovocabase1")), state.Addwordtovocabase1);
    apply(item(QStringLiteral("Selectall2")), state.Selectall2);
    apply(item(QStringLiteral("Addlinktofavorites1")), state.Addlinktofavorites1);
    apply(item(QStringLiteral("AddpagetoFavorites1")), state.AddpagetoFavorites1);
    apply(item(QStringLiteral("Search2")), state.Search2);
    apply(item(QStringLiteral("SendTo1")), state.SendTo1);
    return state;
}

void TfrmBrowser::PopupBrowserMenu(const QPoint &globalPos)
{
    // The states must be applied before the popup, which returns at once and shows the actions as
    // they stand.
    const BrowserMenuState state = PrepareBrowserMenu();
    // The message does not replace the menu, which still opens afterwards.
    if (state.notImplemented && OnMessage)
        OnMessage(QStringLiteral("not implemented"));
    pmBrowser->popup(globalPos);
}
