/*
 * Runs a strip of web pages and reports what happens in them to the host through the On...
 * callbacks. m_tabs runs parallel to the pages of BrowserTabs, so one index names the same page in
 * both, and closing a tab hides it instead of removing it. bindView leads each view's signals
 * here: onNavigating starts a load, onLoadFinished collects facts by script, and
 * handleDocumentComplete fetches the icon, handles raw feeds and records the visit. Late answers
 * look their view up again before touching it. m_current is the view that status and selection
 * refer to.
 */
#include "reader/ui/cmBrowser2.h"

#include "core/Stringutils.h"
#include "feeds/qxRDF.h"
#include "reader/BrowserRules.h"
#include "reader/BuiltBrowserPages.h"
#include "reader/BackgroundFetch.h"
#include "reader/FaviconCache.h"
#include "reader/ui/PostEditorSlot.h"
#include "reader/ui/formPopupBrowser.h"
#include "reader/ui/formPreviewBrowser.h"
#include "platform/rtl/DateTime.h"
#include "platform/web/LinkPolicy.h"

#include <QApplication>
#include <algorithm>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace browser_rules;

// One page of the strip. The sheet belongs to the tab widget once it is added, the view belongs to
// this record. A closed tab stays in the list with visible set to false, so the indexes of the
// others hold.
struct TqxBrowser::Tab {
    QWidget *sheet = nullptr;
    std::unique_ptr<plat::IWebView> view; // null on the "new tab" page
    QWidget *infoBar = nullptr;           // the pop-up info bar
    QLabel *infoBarText = nullptr;
    int imageIndex = 0;
    QIcon icon;
    bool visible = true;
    int tag = 0; // the page's own number for its life, whatever its index
};

namespace {

// Builds the bar hidden and gives its label back through text. The menu is captured by pointer and
// has to live as long as the bar; both callers pass pmnBlockedUrls, so the bars share one list.
QWidget *makeInfoBar(QWidget *parent, QLabel *&text, QMenu *menu)
{
    auto *bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xf3, 0xc0));
    bar->setPalette(pal);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 2, 2, 2);
    text = new QLabel(bar);
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text, 1);
    auto *close = new QToolButton(bar);
    close->setText(QStringLiteral("x"));
    close->setAutoRaise(true);
    layout->addWidget(close);
    QObject::connect(close, &QToolButton::clicked, bar, &QWidget::hide);
    // Any anchor of the bar pops up the list of blocked pop-ups.
    QObject::connect(text, &QLabel::linkActivated, bar, [menu](const QString &) { menu->popup(QCursor::pos()); });
    bar->hide();
    return bar;
}

// The keys ct, text and links are the ones factsOf reads. The content type is taken before the
// try, so an error while reading the body or the links still returns it with whatever was
// gathered. The text is cut at 200000 characters to bound what is passed back.
QString pageFactsScript()
{
    return QStringLiteral(
        "(function(){var r={ct:document.contentType||'', text:'', links:[]};"
        " try{ if(document.body) r.text=(document.body.innerText||'').substring(0,200000);"
        "  var ls=document.getElementsByTagName('link');"
        "  for(var i=0;i<ls.length;i++){ r.links.push([ls[i].getAttribute('rel')||'', ls[i].getAttribute('type')||'',"
        "   ls[i].getAttribute('href')||'']); } }catch(e){} return r;})()");
}

TPageFacts factsOf(const QVariant &value)
{
    // A failed script gives a value that is no map; the facts then stay empty. A link entry counts
    // only with its three parts, in the order rel, type, href.
    TPageFacts facts;
    const QVariantMap map = value.toMap();
    facts.contentType = map.value(QStringLiteral("ct")).toString();
    facts.bodyText = map.value(QStringLiteral("text")).toString();
    for (const QVariant &entry : map.value(QStringLiteral("links")).toList()) {
        const QVariantList l = entry.toList();
        if (l.size() == 3)
            facts.links.append({l[0].toString(), l[1].toString(), l[2].toString()});
    }
    return facts;
}

bool isRawFeed(const TPageFacts &facts, const QString &address)
{
    // The program's own pages are ruled out first, whatever type they report.
    if (plat::IsBuiltPageAddress(address))
        return false;
    const QString type = facts.contentType.toLower();
    // "application/rss+xml" and "text/xml" are feeds by this test; "application/xhtml+xml" holds
    // "html" as well and stays an ordinary page.
    return type.contains(QLatin1String("xml")) && !type.contains(QLatin1String("html"));
}

} // namespace

TqxBrowser::TqxBrowser(plat::IWebViewFactory &factory, QWidget *parent) : QWidget(parent), m_factory(factory)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BrowserTabs = new QTabWidget(this);
    BrowserTabs->setDocumentMode(true);
    // Without tracking, Qt sends moves only while a button is held, and eventFilter could not
    // follow the hovering mouse.
    BrowserTabs->tabBar()->setMouseTracking(true);
    BrowserTabs->tabBar()->installEventFilter(this);
    // The right click is handled in eventFilter, which opens pmTabs itself.
    BrowserTabs->tabBar()->setContextMenuPolicy(Qt::PreventContextMenu);
    layout->addWidget(BrowserTabs);

    pmnBlockedUrls = new QMenu(this);
    pmTabs = new QMenu(this);
    auto *closeTab = pmTabs->addAction(QStringLiteral("Close tab"));
    closeTab->setObjectName(QStringLiteral("Closetab1"));
    // The menu acts on the tab under the mouse, which eventFilter stored in hoverIndex at the
    // press, and not on the tab shown.
    connect(closeTab, &QAction::triggered, this, [this] { CloseTab(hoverIndex); });
    auto *closeOthers = pmTabs->addAction(QStringLiteral("Close other tabs"));
    closeOthers->setObjectName(QStringLiteral("Close1"));
    connect(closeOthers, &QAction::triggered, this, [this] {
        // Going upwards by index works because CloseTab only hides pages, so nothing shifts during
        // the loop. It starts at 1 to keep the first tab.
        for (int i = 1; i < TabCount(); ++i)
            if (i != m_newTabIndex && i != hoverIndex && IsTabVisible(i))
                CloseTab(i);
    });
    auto *bookmark = pmTabs->addAction(QStringLiteral("Bookmark this tab"));
    bookmark->setObjectName(QStringLiteral("Bookmarkthistab1"));
    connect(bookmark, &QAction::triggered, this, [this] {
        if (auto *view = BrowserAt(hoverIndex); view && OnBookmarkTab)
            OnBookmarkTab(view->title(), view->url());
    });
    auto *copyLink = pmTabs->addAction(QStringLiteral("Copy link"));
    copyLink->setObjectName(QStringLiteral("Copylink1"));
    connect(copyLink, &QAction::triggered, this, [this] {
        if (auto *view = BrowserAt(hoverIndex))
            QApplication::clipboard()->setText(view->url());
    });
    // The first tab (0) and no tab (-1) cannot be closed from the menu.
    connect(pmTabs, &QMenu::aboutToShow, this, [this, closeTab] { closeTab->setEnabled(hoverIndex > 0); });

    tmrShowTabPreview = new QTimer(this);
    tmrShowTabPreview->setSingleShot(true);
    connect(tmrShowTabPreview, &QTimer::timeout, this, &TqxBrowser::ShowTabPreview);
    tmrCheckMouseIsOnTab = new QTimer(this);
    tmrCheckMouseIsOnTab->setInterval(100);
    connect(tmrCheckMouseIsOnTab, &QTimer::timeout, this, [this] {
        QTabBar *bar = BrowserTabs->tabBar();
        // The tab bar's move events end when the mouse leaves it, so the position is polled; a
        // preview still waiting is dropped once no tab lies under the mouse.
        if (bar->tabAt(bar->mapFromGlobal(QCursor::pos())) < 0) {
            tmrShowTabPreview->stop();
            tmrCheckMouseIsOnTab->stop();
        }
    });
    m_preview = new TfrmPreviewBrowser(factory, this);
    connect(m_preview, &TfrmPreviewBrowser::closed, this, [this] { m_lastPreviewAddress.clear(); });

    // The first tab: its browser, the post editor slot, the info panel and the pop-up info bar.
    auto first = std::make_unique<Tab>();
    first->sheet = new QWidget;
    first->sheet->setObjectName(QStringLiteral("tabFirstPage"));
    auto *sheetLayout = new QVBoxLayout(first->sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);
    first->infoBar = makeInfoBar(first->sheet, first->infoBarText, pmnBlockedUrls);
    first->infoBar->setObjectName(QStringLiteral("pnlBrowserPanel0"));
    sheetLayout->addWidget(first->infoBar);
    pnlQuillbox = new QLabel(first->sheet);
    pnlQuillbox->setObjectName(QStringLiteral("pnlQuillbox"));
    pnlQuillbox->setTextFormat(Qt::RichText);
    pnlQuillbox->setContentsMargins(8, 3, 8, 3);
    pnlQuillbox->setAutoFillBackground(true);
    connect(pnlQuillbox, &QLabel::linkActivated, this, &TqxBrowser::InfoPanelAnchorClick);
    // The close button at the panel's right end, clear of the links.
    btnQuillboxClose = new QToolButton(pnlQuillbox);
    btnQuillboxClose->setObjectName(QStringLiteral("btnQuillboxClose"));
    btnQuillboxClose->setAutoRaise(true);
    btnQuillboxClose->setText(QStringLiteral("\u00D7"));
    btnQuillboxClose->setToolTip(QStringLiteral("Close"));
    btnQuillboxClose->setCursor(Qt::ArrowCursor);
    auto *panelLayout = new QHBoxLayout(pnlQuillbox);
    panelLayout->setContentsMargins(0, 0, 2, 0);
    panelLayout->addStretch(1);
    panelLayout->addWidget(btnQuillboxClose, 0, Qt::AlignVCenter);
    // Room for the button is added to the right margin, so the text ends before it: a button 20
    // pixels wide gives 8 + 20 = 28.
    pnlQuillbox->setContentsMargins(8, 3, 8 + btnQuillboxClose->sizeHint().width(), 3);
    connect(btnQuillboxClose, &QToolButton::clicked, this, [this] {
        SetInfoPanelVisible(false);
        if (OnInfoPanelClose)
            OnInfoPanelClose();
    });
    pnlQuillbox->hide();
    sheetLayout->addWidget(pnlQuillbox);
    first->view = m_factory.create(first->sheet);
    first->view->setObjectName(QStringLiteral("browser"));
    sheetLayout->addWidget(first->view->widget(), 1);
    plat::IWebView *browser = first->view.get();
    BrowserTabs->addTab(first->sheet, QStringLiteral("# 1"));
    m_tabs.push_back(std::move(first));
    // Bound after the tab is in m_tabs, since the handlers find their tab by searching that list
    // for the view.
    bindView(browser);
    m_current = browser;

    auto shortcut = [this](const QKeySequence &keys, std::function<void()> fn) {
        auto *s = new QShortcut(keys, this);
        // The keys work while the focus is anywhere inside this frame, and not in the rest of the
        // window.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, fn);
    };
    // Ctrl+W is the host window's "Close Current Tab", and Ctrl+N its "Next" article: a second
    // shortcut of the same keys would make both ambiguous, and neither would run.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { NewTab(true); });

    // Connected last: adding the first page already changes the current index, and
    // BrowserTabsChange must not run on a half-built frame.
    connect(BrowserTabs, &QTabWidget::currentChanged, this, &TqxBrowser::BrowserTabsChange);
}

TqxBrowser::~TqxBrowser()
{
    m_feedFetch.reset(); // its answers name this frame's views
    // Views go before their sheets (the tab widget frees the sheets).
    for (auto &tab : m_tabs)
        tab->view.reset();
}

int TqxBrowser::TabCount() const
{
    return int(m_tabs.size());
}

int TqxBrowser::VisibleTabCount() const
{
    int n = 0;
    // Hidden tabs and the "+" page do not count; CloseTab relies on this to keep one page open.
    for (int i = 0; i < TabCount(); ++i)
        if (IsTabVisible(i) && i != m_newTabIndex)
            ++n;
    return n;
}

int TqxBrowser::TabTag(int index) const
{
    return index >= 0 && index < TabCount() ? m_tabs[size_t(index)]->tag : -1;
}

bool TqxBrowser::IsTabVisible(int index) const
{
    return index >= 0 && index < TabCount() && m_tabs[index]->visible;
}

int TqxBrowser::ActiveIndex() const
{
    return BrowserTabs->currentIndex();
}

QString TqxBrowser::TabCaption(int index) const
{
    return BrowserTabs->tabText(index);
}

int TqxBrowser::TabImageIndex(int index) const
{
    // The first tab has image 0 whatever its record says; -1 means that there is no such tab.
    return index == 0 ? 0 : (index > 0 && index < TabCount() ? m_tabs[index]->imageIndex : -1);
}

QIcon TqxBrowser::TabIcon(int index) const
{
    return index >= 0 && index < TabCount() ? m_tabs[index]->icon : QIcon();
}

plat::IWebView *TqxBrowser::BrowserAt(int index) const
{
    return index >= 0 && index < TabCount() ? m_tabs[index]->view.get() : nullptr;
}

int TqxBrowser::IndexOfBrowser(const plat::IWebView *view) const
{
    // The null check matters because the "+" page has a null view and would match. The pointer is
    // compared and not followed, so a late answer may ask with a view that is already gone.
    for (int i = 0; i < TabCount(); ++i)
        if (view && m_tabs[i]->view.get() == view)
            return i;
    return -1;
}

plat::IWebView *TqxBrowser::GetMainBrowser() const
{
    // The constructor puts the first tab in and nothing here takes it out, so front() exists from
    // then on.
    return m_tabs.front()->view.get();
}

// Connects the signals of one view to this frame. Call it once per view: the handlers are lambdas,
// and a second call would make each of them run twice.
void TqxBrowser::bindView(plat::IWebView *view)
{
    connect(view, &plat::IWebView::navigating, this,
            [this, view](const QString &url, plat::WebNavigationKind kind, bool mainFrame, bool *cancel) {
                onNavigating(view, url, kind, mainFrame, cancel);
            });
    connect(view, &plat::IWebView::loadFinished, this, [this, view](bool ok) { onLoadFinished(view, ok); });
    connect(view, &plat::IWebView::titleChanged, this, [this, view](const QString &) { updateCaption(view); });
    connect(view, &plat::IWebView::loadProgress, this, [this, view](int percent) {
        // Pages loading in the background do not move the status display, which belongs to the
        // current view.
        if (view != m_current)
            return;
        m_progress = percent;
        if (OnStatusChange)
            OnStatusChange(m_statusText, m_progress, 100);
    });
    connect(view, &plat::IWebView::linkHovered, this, [this, view](const QString &url) {
        // The link is remembered for whichever view reports it; the status text and OnLinkHovered
        // follow the current view only.
        hoveredLink = url;
        if (view != m_current)
            return;
        m_statusText = url;
        if (OnStatusChange)
            OnStatusChange(m_statusText, m_progress, 100);
        if (OnLinkHovered)
            OnLinkHovered(url);
    });
    connect(view, &plat::IWebView::commandStateChanged, this, [this](bool back, bool forward) {
        canGoBack = back;
        canGoForward = forward;
    });
    connect(view, &plat::IWebView::newWindowRequested, this,
            [this, view](plat::WebNewWindowRequest &request) { onNewWindow(view, request); });
    connect(view, &plat::IWebView::contextMenuRequested, this,
            [this, view](const plat::WebContextData &data) { onContextMenu(view, data); });
    connect(view, &plat::IWebView::navigationRefused, this, [this](const QString &url) { lastRefused = url; });
    connect(view, &plat::IWebView::dialogShown, this, [this](const QString &text) {
        if (OnMessage)
            OnMessage(text);
    });
    // A page closing its own window closes the active tab.
    connect(view, &plat::IWebView::windowCloseRequested, this, [this] { CloseTab(ActiveIndex()); });
}

// Opens a page and returns its view, which stays owned by the tab. A background page loads without
// being selected, and a blank address gives about:blank. OnTabAdded comes last, when the page is
// listed, bound and loading.
plat::IWebView *TqxBrowser::AddTab(const QString &address, bool background)
{
    // CloseTab may have hidden the first tab; it comes back whenever another page is added.
    BrowserTabs->setTabVisible(0, true);
    m_tabs.front()->visible = true;
    auto tab = std::make_unique<Tab>();
    tab->tag = ++m_lastTag;
    tab->sheet = new QWidget;
    auto *layout = new QVBoxLayout(tab->sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tab->infoBar = makeInfoBar(tab->sheet, tab->infoBarText, pmnBlockedUrls);
    layout->addWidget(tab->infoBar);
    tab->view = m_factory.create(tab->sheet);
    layout->addWidget(tab->view->widget(), 1);
    plat::IWebView *view = tab->view.get();
    // Pages are added in order; the "new tab" page stays last.
    int index;
    if (m_newTabIndex >= 0) {
        // The "new tab" sheet moves behind the new one; indexes of other pages stay.
        index = m_newTabIndex;
        m_tabs.insert(m_tabs.begin() + index, std::move(tab));
        // Inserting can move the current index, and BrowserTabsChange would then run while
        // m_newTabIndex still names the new page, taking it for the "+" page.
        BrowserTabs->blockSignals(true);
        BrowserTabs->insertTab(index, m_tabs[index]->sheet, QString());
        BrowserTabs->blockSignals(false);
        m_newTabIndex = index + 1;
    } else {
        m_tabs.push_back(std::move(tab));
        index = TabCount() - 1;
        BrowserTabs->blockSignals(true);
        BrowserTabs->addTab(m_tabs[index]->sheet, QString());
        BrowserTabs->blockSignals(false);
    }
    BrowserTabs->setTabIcon(index, QIcon());
    // Bound before navigate, or the signals of the first load would be missed.
    bindView(view);
    const QString target = address.trimmed();
    view->navigate(target.isEmpty() ? QStringLiteral("about:blank") : target);
    if (!background) {
        // Set here as well, because currentChanged is not sent when the index is already the
        // current one.
        m_current = view;
        BrowserTabs->setCurrentIndex(index);
    }
    if (OnTabAdded)
        OnTabAdded(index, background);
    return view;
}

void TqxBrowser::NewTab(bool background)
{
    // contextAddress is the link or image of the last context menu; when it is empty the new tab
    // is blank.
    AddTab(contextAddress, background);
}

void TqxBrowser::AddNewTabSheet()
{
    // There is one "+" page at most, so a second call changes nothing.
    if (m_newTabIndex >= 0)
        return;
    auto tab = std::make_unique<Tab>();
    tab->sheet = new QWidget;
    tab->tag = ++m_lastTag;
    tab->sheet->setObjectName(QStringLiteral("tbNewTab"));
    // This record gets no view, so BrowserAt answers null for it, and callers use that to tell it
    // from a real page.
    m_tabs.push_back(std::move(tab));
    m_newTabIndex = TabCount() - 1;
    BrowserTabs->blockSignals(true);
    BrowserTabs->addTab(m_tabs.back()->sheet, QStringLiteral("+"));
    BrowserTabs->setTabToolTip(m_newTabIndex, QStringLiteral("New tab"));
    BrowserTabs->blockSignals(false);
}

// Hides the page and selects a neighbour. The view is stopped but stays alive with its record, so
// indexes and pointers held by pending answers remain usable.
void TqxBrowser::CloseTab(int index)
{
    if (index < 0 || index >= TabCount())
        return;
    Tab &tab = *m_tabs[index];
    // Read before hiding, because QTabWidget picks another page by itself when the shown one
    // disappears.
    int active = ActiveIndex();
    // With signals blocked BrowserTabsChange does not run, so m_current and the host's tab state
    // are brought up to date by hand below.
    BrowserTabs->blockSignals(true);
    // The one visible page left stays open, and so does the "+" sheet, which has no view.
    if (VisibleTabCount() > 1 && tab.view) {
        tab.view->stop();
        tab.visible = false;
        BrowserTabs->setTabVisible(index, false);
    }
    // The last page ("new tab") is never the one to show: step back to a visible page.
    if (active == TabCount() - 1)
        --active;
    // With pages 0, 1, 2 and "+" at 3, closing the shown page 2 leaves active at 2, now hidden, so
    // page 1 is tried next. Index 0 is taken without a further test.
    while (active > 0 && !IsTabVisible(active))
        --active;
    BrowserTabs->setCurrentIndex(std::max(0, active));
    BrowserTabs->blockSignals(false);
    // A page without a view falls back to the main browser, so m_current is not left null.
    m_current = BrowserAt(ActiveIndex()) ? BrowserAt(ActiveIndex()) : GetMainBrowser();
    if (OnTabStateChange)
        OnTabStateChange(QString(), false, -1, -1, 0, QString());
}

void TqxBrowser::CloseCurrentTab()
{
    // The tab shown, wherever the mouse is (the tab strip's own menu closes the tab under it).
    const int shown = ActiveIndex();
    // The first tab is not closed from here, nor is anything done when no tab is shown.
    if (shown > 0)
        CloseTab(shown);
}

void TqxBrowser::ShowTab(int index)
{
    // A closed tab is still in the list, so an old index can reach this call; it must not bring
    // the page back.
    if (!IsTabVisible(index))
        return;
    if (auto *view = BrowserAt(index))
        m_current = view;
    BrowserTabs->setCurrentIndex(index);
}

void TqxBrowser::ShowFirstTab()
{
    // Blocked and then called directly, so the handler runs exactly once, also when the first tab
    // is already the current one and Qt would send no signal.
    BrowserTabs->blockSignals(true);
    BrowserTabs->setCurrentIndex(0);
    BrowserTabs->blockSignals(false);
    BrowserTabsChange(0);
}

void TqxBrowser::BrowserTabsChange(int index)
{
    if (index == m_newTabIndex && index >= 0) {
        // The "new tab" page is not a page to show: it opens a new empty tab in front.
        BrowserTabs->blockSignals(true);
        // Steps off the "+" page before a page is inserted in its place; the block keeps this step
        // from running the handler again.
        BrowserTabs->setCurrentIndex(std::max(0, index - 1));
        BrowserTabs->blockSignals(false);
        // AddTab selects the new page, which runs this method once more, this time for a real
        // page.
        AddTab(QString(), false);
        return;
    }
    plat::IWebView *view = BrowserAt(index);
    m_current = view ? view : GetMainBrowser();
    if (TTabInformation *info = FindTabInfo(index); info && OnTabInfo)
        OnTabInfo(*info);
    // The text and progress kept so far came from the tab just left.
    m_statusText.clear();
    m_progress = 0;
    if (OnStatusChange)
        OnStatusChange(QString(), 0, 1);
    if (OnTabStateChange) {
        const TTabInformation *info = FindTabInfo(index);
        OnTabStateChange(m_current->url(), false, -1, TabImageIndex(index), info ? info->secureLockState : 0,
                         m_current->title());
    }
    if (OnActiveTabChange)
        OnActiveTabChange(index);
}

TTabInformation *TqxBrowser::FindTabInfo(int index) const
{
    // Records are kept per view, so they stay with their page when an index shifts. Null means
    // that nothing has been recorded for the tab yet.
    auto it = m_tabInfo.find(BrowserAt(index));
    return it == m_tabInfo.end() ? nullptr : it->second.get();
}

TTabInformation TqxBrowser::GetTabInfo(int index) const
{
    const TTabInformation *info = FindTabInfo(index);
    // A copy; a tab without a record gives a default one, so callers need no null check.
    return info ? *info : TTabInformation();
}

TTabInformation &TqxBrowser::tabInfo(int index)
{
    // Creates the record on first use. The tab must have a view, which RecordVisit checks first;
    // otherwise a null key would stand for every page without one.
    auto &slot = m_tabInfo[BrowserAt(index)];
    if (!slot)
        slot = std::make_unique<TTabInformation>();
    return *slot;
}

void TqxBrowser::RecordVisit(int tab, const QString &url, const QString &title)
{
    if (!BrowserAt(tab))
        return;
    TTabInformation &info = tabInfo(tab);
    info.canGoBack = canGoBack;
    info.canGoForward = canGoForward;
    // The page the newest visit already shows is not a new visit: a history step back in the
    // first tab loads its address again, and must not make it the newest entry once more.
    const std::shared_ptr<TTabHistoryItem> newest = info.GetLast();
    // With A as the newest visit, loading A again adds nothing; B adds an entry, and A after B
    // adds another, since only the newest one is compared.
    if (!url.isEmpty() && !(newest && newest->url == url)) {
        auto item = std::make_shared<TTabHistoryItem>();
        item->url = url;
        item->title = title;
        item->visitTime = plat::DateTimeFromQDateTime(QDateTime::currentDateTime());
        info.AddHistoryItem(std::move(item));
    }
    if (OnTabInfo)
        OnTabInfo(info);
}

QString TqxBrowser::GetSelectedText() const
{
    return m_current ? m_current->selectedText().trimmed() : QString();
}

bool TqxBrowser::HasSelection() const
{
    // The selected text is trimmed first, so a selection of mere spaces counts as none.
    return !GetSelectedText().isEmpty();
}

void TqxBrowser::HighlightWord(const QString &word, const QString &colour)
{
    if (!word.trimmed().isEmpty() && m_current)
        m_current->highlightWord(word.trimmed(), colour);
}

void TqxBrowser::Refresh()
{
    // Busy from here until onLoadFinished clears it.
    setBusy(true);
    if (m_current)
        m_current->reload();
}

void TqxBrowser::setBusy(bool isBusy)
{
    busy = isBusy;
    // The two flags are kept as opposites; change them through this method, so the host hears of
    // it.
    idle = !isBusy;
    if (OnBusyChange)
        OnBusyChange(idle, busy);
}

void TqxBrowser::SetPostEditor(IPostEditorFrame *editor)
{
    m_editor = editor;
    if (m_editor) {
        auto *layout = static_cast<QVBoxLayout *>(m_tabs.front()->sheet->layout());
        // The editor goes below the page in the first tab's sheet, and shows at once if edit mode
        // is already on.
        layout->addWidget(m_editor->widget(), 1);
        m_editor->widget()->setVisible(m_editMode);
    }
}

// Switches the first tab between its page and the post editor. Leaving with unsaved changes asks
// first: Yes saves but stays in edit mode, so leaving takes another call; No goes on and leaves.
void TqxBrowser::SetEditMode(bool on)
{
    if (!m_editor)
        on = false; // no editor yet: the first tab always shows its page
    if (!on && m_editMode && m_editor && m_editor->HasUnsavedChanges()) {
        const int answer = OnAsk ? OnAsk(QStringLiteral("You have unsaved changes! Do you want to save changes?"),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                 : QMessageBox::Cancel;
        if (answer == QMessageBox::Yes) {
            m_editor->SaveChanges();
            return;
        }
        if (answer == QMessageBox::Cancel && OnAsk)
            return; // the user keeps editing: nothing is given up
    }
    // Editor and page share one sheet, so one is shown as the other is hidden.
    m_editMode = on;
    if (m_editor)
        m_editor->widget()->setVisible(on);
    GetMainBrowser()->widget()->setVisible(!on);
    pnlQuillbox->setVisible(!on && m_infoPanelVisible);
}

void TqxBrowser::SetInfoPanelVisible(bool visible)
{
    // The choice is stored even in edit mode, where the panel stays hidden; SetEditMode(false)
    // then shows it.
    m_infoPanelVisible = visible;
    pnlQuillbox->setVisible(visible && !m_editMode);
}

void TqxBrowser::SetInfoPanelText(const QString &html)
{
    pnlQuillbox->setText(html);
}

void TqxBrowser::InfoPanelAnchorClick(const QString &anchor)
{
    // The rules function sorts the anchor into a kind; kinds other than the two handled below do
    // nothing. With no OnAsk set, the question counts as answered with No.
    const InfoPanelAction action = InfoPanelAnchor(anchor, m_serviceAddress, m_homeAddress);
    if (action.kind == InfoPanelAction::AskUserName) {
        const int answer =
            OnAsk ? OnAsk(QStringLiteral("You have not specified a username yet, do you want to do that now?"),
                          QMessageBox::Yes | QMessageBox::No)
                  : QMessageBox::No;
        if (answer == QMessageBox::Yes && OnNoUserName)
            OnNoUserName();
    } else if (action.kind == InfoPanelAction::OpenTab) {
        AddTab(action.address, false);
    }
}

// Runs before a view goes to a new address and may stop it by setting *cancel. Frames inside a
// page are let through untouched, so busy state, pop-up list and counter follow whole pages only.
void TqxBrowser::onNavigating(plat::IWebView *view, const QString &url, plat::WebNavigationKind kind, bool mainFrame,
                              bool *cancel)
{
    if (!mainFrame)
        return;
    // A feed link is not a page to load: the view stays where it is and the host gets the address,
    // reported under tab 0 whichever view it came from.
    if (IsFeedLinkTarget(url)) {
        *cancel = true;
        if (OnBeforeNavigate)
            OnBeforeNavigate(view, 0, url);
        return;
    }
    // Taken from the view, so a click in a built page of another tab does not match the test below
    // and loads as usual.
    const int tab = IndexOfBrowser(view);
    // A link of the article page in the first tab goes to the host (it decides where to open it).
    if (tab == 0 && kind == plat::WebNavigationKind::LinkClicked && plat::IsBuiltPageAddress(view->url()) &&
        !plat::IsBuiltPageAddress(url) && OnItemLinkClick) {
        *cancel = true;
        // Otherwise a later NewTab would open the address of an earlier context menu.
        contextAddress.clear();
        OnItemLinkClick(QString(), url);
        return;
    }
    // The blocked pop-ups belong to the page being left.
    ResetBlockedPopups(tab);
    if (!url.isEmpty() && url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0)
        setBusy(true);
    ++navigationCounter;
    // The view still answers its old address here. The host is told the page being left, or the
    // new address when the view had none: going from A to B reports A, a fresh view going to B
    // reports B.
    const QString leaving = view->url();
    if (TTabInformation *info = FindTabInfo(tab); info && OnTabInfo)
        OnTabInfo(*info);
    if (OnBeforeNavigate)
        OnBeforeNavigate(view, tab, leaving.isEmpty() ? url : leaving);
}

void TqxBrowser::updateCaption(plat::IWebView *view)
{
    const int tab = IndexOfBrowser(view);
    // A view that is no longer listed has no tab to name.
    if (tab < 0)
        return;
    const QString title = PageTitle(view->title(), view->url());
    // The namespace is needed, as this class has a TabCaption of its own that would hide the
    // function. The tooltip keeps the full title.
    BrowserTabs->setTabText(tab, browser_rules::TabCaption(title));
    BrowserTabs->setTabToolTip(tab, title);
}

// Runs for failed loads too, without looking at ok, so busy is cleared and the page facts are
// asked for in either case.
void TqxBrowser::onLoadFinished(plat::IWebView *view, bool ok)
{
    updateCaption(view);
    setBusy(false);
    // Kept now because the script answers later, when the view may already be on its way to
    // another address.
    const QString address = view->url();
    QPointer<TqxBrowser> self(this);
    view->runScript(pageFactsScript(), [self, view, address](const QVariant &value) {
        // By the time the script answers, this frame or the view may be gone, so both are checked
        // before use.
        if (!self || self->IndexOfBrowser(view) < 0)
            return;
        self->handleDocumentComplete(view, address, factsOf(value));
    });
}

// The second half of a finished load, with the facts of the page at hand. OnDocumentReady comes
// first, before icon, feed and history; OnDocumentComplete comes last, when the visit is already
// recorded.
void TqxBrowser::handleDocumentComplete(plat::IWebView *view, const QString &address, const TPageFacts &facts)
{
    const int tab = IndexOfBrowser(view);
    if (OnDocumentReady)
        OnDocumentReady(view, tab, facts);
    QString title = view->title().trimmed();
    // The history title falls back to the address, and to "No Title" when there is none either.
    if (title.isEmpty())
        title = address.isEmpty() ? QStringLiteral("No Title") : address;
    // The first tab keeps its fixed image, and setTabIcon refuses index 0 as well.
    if (m_favicons && TStringutils::IsUrl(address) && tab > 0) {
        QList<QPair<QString, QString>> links;
        for (const auto &l : facts.links)
            links.append({l.rel, l.href});
        const QString iconLink = TFaviconCache::FindIconLink(links, address);
        // On a worker: a slow server must not hold the window. The cache belongs to the browser
        // area, which outlives this frame, and drops the answer once it is gone itself.
        QPointer<TqxBrowser> self(this);
        m_favicons->GetFaviconLater(QString(), address, iconLink, [self, view, address](const QImage &icon) {
            if (!self)
                return;
            // The index is looked up again, since pages may have been added while the icon was
            // fetched.
            const int at = self->IndexOfBrowser(view);
            if (at > 0 && view->url() == address) // still the page the icon was fetched for
                self->setTabIcon(at, icon);
        });
    }
    if (isRawFeed(facts, address) && OnFeedDisplayed)
        showRawFeed(view, address);
    BrowserTabs->setTabText(tab, browser_rules::TabCaption(PageTitle(view->title(), address)));
    RecordVisit(tab, address, title);
    if (OnDocumentComplete)
        OnDocumentComplete(view, address, tab, view != m_current, title, facts);
}

void TqxBrowser::showRawFeed(plat::IWebView *view, const QString &address)
{
    // The feed is read again with the feed reader, on a worker (within the reader's size and time
    // limits), and shown through the feed style sheet. The worker is this frame's: its answer is
    // dropped once the frame is gone.
    if (!m_feedFetch)
        m_feedFetch = std::make_unique<TBackgroundFetch>(1);
    m_feedFetch->Run([this, view, address](plat::HttpClient &http) -> TBackgroundFetch::Result {
        TqxRDF feed(address, QString(), plat::DownloadLimits(), &http);
        // The kind told to the host: 1 for RSS, Atom and RDF, 0 for OPML, 2 for anything else,
        // including a feed that could not be loaded.
        int kind = 2;
        QString xml;
        if (feed.loaded) {
            const auto info = feed.GetChannelInfo();
            const uint8_t type = info ? info->kind : uint8_t(fkOther);
            kind = (type == fkRSS || type == fkAtom || type == fkRDF) ? 1 : type == fkOPML ? 0 : 2;
            xml = feed.GetXml();
        }
        // The worker touches no view: it hands back a closure holding copies of its results, and
        // the page is changed in rawFeedRead.
        return [this, view, address, kind, xml] { rawFeedRead(view, address, kind, xml); };
    });
}

void TqxBrowser::rawFeedRead(plat::IWebView *view, const QString &address, int kind, const QString &xml)
{
    // The tab may have closed or gone elsewhere meanwhile.
    if (IndexOfBrowser(view) < 0 || view->url() != address)
        return;
    if (!xml.isEmpty()) {
        const QString html = built_pages::FeedPage(m_feedStyleSheet, xml, address);
        // When no XML was read or the style sheet gives no page, the view keeps what the browser
        // loaded. The host is told in either case; a feed that failed to load arrives with kind 2
        // and an empty text.
        if (!html.isEmpty())
            view->showPage(html);
    }
    if (OnFeedDisplayed)
        OnFeedDisplayed(kind, address, xml);
}

void TqxBrowser::setTabIcon(int index, const QImage &icon)
{
    if (index <= 0 || index >= TabCount())
        return;
    Tab &tab = *m_tabs[index];
    if (icon.isNull()) {
        tab.imageIndex = 0;
        tab.icon = QIcon();
    } else {
        // Image 0 stands for no icon of its own, so tab 3 gets number 4 and never collides with
        // it.
        tab.imageIndex = index + 1; // one image per tab that has its own icon
        tab.icon = QIcon(QPixmap::fromImage(icon));
    }
    BrowserTabs->setTabIcon(index, tab.icon);
}

void TqxBrowser::onContextMenu(plat::IWebView *view, const plat::WebContextData &data)
{
    contextAddress.clear();
    // The order decides where several apply: an image inside a link counts as a link, so its
    // target and not the picture becomes contextAddress. Controls, selections and the bare page
    // leave the address empty.
    if (!data.linkUrl.isEmpty()) {
        contextKind = ckAnchor;
        contextAddress = data.linkUrl;
        anchorText = data.linkText;
    } else if (!data.imageUrl.isEmpty()) {
        contextKind = ckImage;
        contextAddress = data.imageUrl;
        anchorText.clear();
    } else if (data.editable) {
        contextKind = ckControl;
    } else if (!data.selectedText.isEmpty()) {
        contextKind = ckSelection;
    } else {
        contextKind = ckPage;
    }
    if (OnContextMenu)
        OnContextMenu(data.globalPos, contextKind == ckAnchor);
}

// Answers a page's wish for a new window. request.target receives the view that is to show it,
// either a tab's or a pop-up window's; a blocked request leaves it untouched and is listed
// instead.
void TqxBrowser::onNewWindow(plat::IWebView *view, plat::WebNewWindowRequest &request)
{
    using Kind = plat::WebNewWindowRequest::Kind;
    const bool tabKind = request.kind == Kind::Tab || request.kind == Kind::BackgroundTab;
    PopupDecision decision = DecidePopup(tabKind ? PopupKind::NewTab : PopupKind::Popup, blockPopups,
                                         request.userInitiated);
    if (decision == PopupDecision::OpenTab) {
        // The tab starts blank and is handed back as the target; request.url is not navigated to
        // here.
        request.target = AddTab(QStringLiteral("about:blank"), request.kind == Kind::BackgroundTab);
        return;
    }
    ++blockedCount;
    TqxPopupWindow record;
    // Without a geometry in the request the record keeps its default size and place.
    if (!request.geometry.isEmpty()) {
        record.width = request.geometry.width();
        record.height = request.geometry.height();
        record.left = request.geometry.left();
        record.top = request.geometry.top();
    }
    record.url = request.url;
    if (decision == PopupDecision::Block) {
        ReportBlockedPopup(BlockedPopupMessage(blockedCount), record);
        return;
    }
    auto *popup = new TfrmPopupBrowser(m_factory, this);
    m_popups.append(popup);
    popup->SetBoundsAndShow(record.height, record.width, record.resizable, record.left, record.top);
    request.target = popup->browser();
}

void TqxBrowser::ReportBlockedPopup(const QString &message, const TqxPopupWindow &record)
{
    // The counter runs on and is not reset with the list, so a key is not reused and a menu entry
    // cannot open a later pop-up than its own.
    const int key = ++m_blockedKey;
    m_blocked[key] = record;
    auto *item = pmnBlockedUrls->addAction(QStringLiteral("Show: ") + record.url);
    item->setData(key);
    connect(item, &QAction::triggered, this, [this, key] { ShowBlockedPopup(key); });
    // The message appears on the tab the user is looking at, which may be another than the one
    // that asked.
    const int tab = IndexOfBrowser(m_current);
    if (tab >= 0 && m_tabs[tab]->infoBar) {
        m_tabs[tab]->infoBarText->setText(BlockedPopupInfoBar(message));
        m_tabs[tab]->infoBar->show();
    }
}

QList<TqxPopupWindow> TqxBrowser::BlockedPopups() const
{
    QList<TqxPopupWindow> out;
    for (const auto &[key, record] : m_blocked)
        out.append(record);
    return out;
}

QList<TfrmPopupBrowser *> TqxBrowser::PopupWindows() const
{
    QList<TfrmPopupBrowser *> out;
    // Entries that have become null in the meantime are left out.
    for (const auto &p : m_popups)
        if (p)
            out.append(p);
    return out;
}

QString TqxBrowser::InfoBarText(int index) const
{
    // isHidden tells whether the bar itself was hidden. isVisible would also be false for a bar
    // shown on a background tab, whose text still counts.
    if (index < 0 || index >= TabCount() || !m_tabs[index]->infoBar || m_tabs[index]->infoBar->isHidden())
        return QString();
    return m_tabs[index]->infoBarText->text();
}

void TqxBrowser::ShowBlockedPopup(int number)
{
    auto it = m_blocked.find(number);
    if (it == m_blocked.end())
        return;
    // A copy, so the data hold even if the list is cleared while the window opens.
    const TqxPopupWindow record = it->second;
    auto *popup = new TfrmPopupBrowser(m_factory, this);
    m_popups.append(popup);
    popup->SetBoundsAndShow(record.height, record.width, record.resizable, record.left, record.top);
    // The page's own request ended when it was blocked, so the address has to be loaded
    // explicitly.
    popup->Navigate(record.url);
}

void TqxBrowser::ResetBlockedPopups(int tab)
{
    // Count, records and menu entries are emptied together, so no entry is left pointing at a
    // missing record.
    blockedCount = 0;
    m_blocked.clear();
    if (tab == 0 && m_tabs.front()->infoBar)
        m_tabs.front()->infoBar->hide();
    pmnBlockedUrls->clear();
}

// Called for each mouse move over the tab bar, with -1 when no tab lies under the mouse. It
// starts, keeps or ends the preview; the picture itself is made later in ShowTabPreview.
void TqxBrowser::HoverTab(int index, const QPoint &globalPos)
{
    hoverIndex = index;
    // The "+" page has no view to preview and is passed over; -1 goes on, so that the preview gets
    // hidden below.
    if (!previewEnabled || (index >= 0 && !BrowserAt(index)))
        return;
    if (index >= 0 && index != ActiveIndex()) {
        // Moves within the tab already previewed must not restart the timer.
        if (m_preview->isVisible() && index == m_lastPreviewed)
            return;
        m_lastPreviewed = index;
        m_preview->SetVirtualWidth(previewVirtualWidth);
        const QPoint top = BrowserTabs->mapToGlobal(QPoint(0, 0));
        m_preview->move(globalPos.x(), top.y());
        // The first preview waits for the delay, given in seconds: 2 becomes 2000 ms. Once one is
        // open, the next tab follows after 100 ms.
        tmrShowTabPreview->setInterval(m_preview->isVisible() ? 100 : previewDelay * 1000);
        plat::IWebView *view = BrowserAt(index);
        // Another tab at the same address would show the same page, so the open picture is kept.
        if (view->url().compare(m_lastPreviewAddress, Qt::CaseInsensitive) == 0 && m_preview->isVisible())
            return;
        m_lastPreviewAddress = view->url();
        m_lastPreviewTitle = view->title();
        tmrShowTabPreview->start();
        tmrCheckMouseIsOnTab->start();
    } else {
        // Off the tabs, or over the tab already shown, there is nothing to preview.
        m_preview->hide();
        m_lastPreviewAddress.clear();
        tmrShowTabPreview->stop();
        tmrCheckMouseIsOnTab->stop();
    }
}

void TqxBrowser::ShowTabPreview()
{
    tmrShowTabPreview->stop();
    int index = hoverIndex;
    if (index == -1)
        index = hoverIndex = 0;
    // Looked up when the timer fires, as the tab under the mouse may have changed since it was
    // started; a page without a view gets no preview.
    plat::IWebView *view = BrowserAt(index);
    if (!view)
        return;
    m_preview->show();
    const QImage page = view->grabPage();
    m_preview->ShowThumbnail(page);
}

// Watches the tab bar for hovering and for the clicks that close a tab or open its menu. Answering
// true keeps the event from the bar, which would otherwise also act on the press, for example by
// selecting the tab.
bool TqxBrowser::eventFilter(QObject *watched, QEvent *event)
{
    QTabBar *bar = BrowserTabs->tabBar();
    if (watched != bar)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        HoverTab(bar->tabAt(me->position().toPoint()), me->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        const int index = bar->tabAt(me->position().toPoint());
        // Stored at the press, because the actions of pmTabs read it later to know which tab they
        // are for.
        hoverIndex = index;
        // The first tab, the "+" page and the empty part of the bar (-1) are not closed by a
        // middle click.
        if (me->button() == Qt::MiddleButton && index > 0 && index != m_newTabIndex) {
            CloseTab(index);
            return true;
        }
        // The first tab does get the menu, with its "Close tab" entry disabled.
        if (me->button() == Qt::RightButton && index >= 0 && index != m_newTabIndex) {
            pmTabs->popup(me->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        const int index = bar->tabAt(me->position().toPoint());
        // The same limits as for the middle click; other double clicks go on to the bar.
        if (me->button() == Qt::LeftButton && index > 0 && index != m_newTabIndex) {
            CloseTab(index);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
