/*
 * Connects the main window's browser actions and the browser area's context menu to the active web
 * view, and opens pages, searches, previews and feed subscriptions from them. The constructor does
 * all the wiring; afterwards each trigger works on the frame's current tab or on the address its
 * context menu recorded. Decisions come from the browser_commands functions, and work that belongs
 * to the main window leaves through the On... callbacks. Feed state runs from FeedDiscovery, which
 * may start a probe, to FeedLinksFound, which fills the menu and remembers an address for the Add
 * Feed action.
 */
#include "mainwindow/browser/BrowserCommands.h"

#include "core/qxPreferences.h"
#include "mainwindow/HtmlClipboard.h"
#include "platform/web/LinkPolicy.h"
#include "platform/web/WebView.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formPreviewBrowser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>

using namespace browser_commands;

// The browser area must have its frame, timer and menu items ready before this runs, because their
// pointers are taken here once and the lambdas keep the frame pointer. Preferences arrive later
// through SetPreferences, so code that reads m_settings has to cope with null.
TBrowserCommands::TBrowserCommands(TfrmBrowser &browser, plat::IWebViewFactory &factory, QObject *parent)
    : QObject(parent), m_browser(browser), m_factory(factory)
{
    auto make = [this](const char *name, const char *caption, const char *hint) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setStatusTip(QString::fromUtf8(hint));
        action->setToolTip(QString::fromUtf8(hint));
        return action;
    };
    aBrowserBack = make("aBrowserBack", "Back", "Browse to previous page");
    aBrowserBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    aBrowserForward = make("aBrowserForward", "Forward", "Browse to the next page in memory");
    aBrowserForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    aBrowserRefresh = make("aBrowserRefresh", "Refresh", "Refresh page");
    aBrowserRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    aBrowserStop = make("aBrowserStop", "Stop", "Stop downloading page");
    aNewTab = make("aNewTab", "New Tab", "Open new tab");
    aAddFavorite = make("aAddFavorite", "Add Link to Favorites", "");
    aAddCurrentPageToFavorite = make("aAddCurrentPageToFavorite", "Add Page to Favorites...", "");
    aPreviewUrl = make("aPreviewUrl", "Preview Url", "");
    aPreviewUrl->setCheckable(true);
    aRSSAddfeed = make("aRSSAddfeed", "Add Feed", "Autodiscover feed, click to add");
    // Stays disabled until FeedDiscovery reports links for the active tab.
    aRSSAddfeed->setEnabled(false);
    pmnAddLinks = new QMenu;
    pmnAddLinks->setObjectName(QStringLiteral("pmnAddLinks"));

    TqxBrowser *frame = browser.brwsrMessage;
    connect(aBrowserBack, &QAction::triggered, this, &TBrowserCommands::aBrowserBackExecute);
    connect(aBrowserForward, &QAction::triggered, this, &TBrowserCommands::aBrowserForwardExecute);
    connect(aBrowserRefresh, &QAction::triggered, this, [frame] { frame->Refresh(); });
    connect(aBrowserStop, &QAction::triggered, this, [frame] {
        if (frame->CurrentBrowser())
            frame->CurrentBrowser()->stop();
    });
    connect(aNewTab, &QAction::triggered, this, [frame] { frame->NewTab(false); });
    // The Favorites menu's and the tree's "Add Link to Favorites" add the page the active tab
    // shows; a link's own context menu adds that link (below).
    connect(aAddFavorite, &QAction::triggered, this, [this, frame] {
        if (auto *view = frame->CurrentBrowser(); view && OnAddFavorite)
            OnAddFavorite(view->title(), view->url());
    });
    connect(aAddCurrentPageToFavorite, &QAction::triggered, this, [this, frame] {
        if (auto *view = frame->CurrentBrowser(); view && OnAddFavorite)
            OnAddFavorite(view->title(), view->url());
    });
    // The toggled signal also fires when code calls setChecked, so setting the check mark from the
    // preferences runs this too. The value goes both to the preferences and to the frame's own
    // flag, which must agree; without preferences neither changes.
    connect(aPreviewUrl, &QAction::toggled, this, [this](bool on) {
        if (!m_settings)
            return;
        m_settings->SetPreviewEnabled(on);
        m_browser.brwsrMessage->previewEnabled = on;
    });
    // The remembered address is empty between a Forget and the next confirmed link, and a click
    // does nothing then.
    connect(aRSSAddfeed, &QAction::triggered, this, [this] {
        if (!m_feedAddress.isEmpty())
            m_browser.AddSubscription(m_feedAddress, QString());
    });

    // The browser area's context menu items that are the main window's commands.
    auto bind = [this](const char *name, std::function<void()> fn) {
        // A name the browser area doesn't know is skipped, so its command simply stays
        // unconnected.
        if (QAction *item = m_browser.item(QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, fn);
    };
    bind("Back1", [this] { aBrowserBackExecute(); });
    bind("Forward1", [this] { aBrowserForwardExecute(); });
    bind("Refresh1", [frame] { frame->Refresh(); });
    bind("Copy1", [this] { Copy1Click(); });
    bind("Cut1", [frame] { frame->CurrentBrowser()->triggerAction(plat::WebAction::Cut); });
    bind("Paste1", [frame] { frame->CurrentBrowser()->triggerAction(plat::WebAction::Paste); });
    bind("Selectall2", [frame] { frame->CurrentBrowser()->triggerAction(plat::WebAction::SelectAll); });
    bind("Copylink1", [this] { Copylink1Click(); });
    bind("Copyimagelink1", [this] { Copyimagelink1Click(); });
    bind("Viewimage1", [this] { Viewimage1Click(); });
    bind("ViewsourceHtml", [this] { ViewsourceHtmlClick(); });
    bind("ViewsourceTEXT1", [this] { ViewsourceHtmlClick(); });
    bind("Previewlink1", [this] { Previewlink1Click(); });
    bind("Addlinktofavorites1", [this, frame] {
        if (!frame->contextAddress.isEmpty() && OnAddFavorite)
            OnAddFavorite(frame->anchorText, frame->contextAddress);
    });
    bind("AddpagetoFavorites1", [this] { aAddCurrentPageToFavorite->trigger(); });
    bind("Subscribetofeed1", [this, frame] {
        if (!frame->contextAddress.isEmpty())
            m_browser.AddSubscription(frame->contextAddress, QString());
    });
    connect(browser.tmrPreviewUrl, &QTimer::timeout, this, &TBrowserCommands::ShowPagePreview);
    // "Preview Url" on: a link the mouse rests on for the preview delay is shown in the preview
    // window.
    frame->OnLinkHovered = [this](const QString &address) {
        m_previewLink = address;
        if (address.isEmpty() || !m_settings || !m_settings->GetPreviewEnabled())
            m_browser.tmrPreviewUrl->stop();
        else
            m_browser.tmrPreviewUrl->start();
    };
}

TBrowserCommands::~TBrowserCommands()
{
    // The menu was made without a parent, so no QObject tree deletes it.
    delete pmnAddLinks;
}

void TBrowserCommands::aBrowserBackExecute()
{
    TqxBrowser *frame = m_browser.brwsrMessage;
    // The callback moves the tool bar's history as it answers, so it is called exactly once for a
    // command. On the main tab an empty answer means the view steps back by itself; on the main
    // tab with an address, and on any other tab whatever the answer, the browser area's GoBack
    // takes over.
    const QString address = OnBackAddress ? OnBackAddress() : QString();
    // The first tab follows the tool bar's own history; without one it steps back itself.
    if (frame->CurrentBrowser() == frame->GetMainBrowser() && address.isEmpty())
        frame->CurrentBrowser()->back();
    else
        m_browser.GoBack(address);
}

void TBrowserCommands::aBrowserForwardExecute()
{
    TqxBrowser *frame = m_browser.brwsrMessage;
    // Mirrors aBrowserBackExecute: asking takes the forward step, and an empty answer on the main
    // tab falls back to the view's own history.
    const QString address = OnForwardAddress ? OnForwardAddress() : QString();
    if (frame->CurrentBrowser() == frame->GetMainBrowser() && address.isEmpty())
        frame->CurrentBrowser()->forward();
    else
        m_browser.GoForward(address);
}

void TBrowserCommands::SearchBoxEnter(const QString &text, const QString &prefix, const QString &suffix)
{
    // SearchAddress trims the text as well, so without this test a box of blanks would open a
    // results page for nothing.
    if (text.trimmed().isEmpty())
        return;
    m_browser.brwsrMessage->AddTab(SearchAddress(prefix, text, suffix), false);
}

void TBrowserCommands::Search2Click(const QString &prefix, const QString &suffix)
{
    // Works on the selection in the page; with none selected no tab opens.
    const QString text = m_browser.brwsrMessage->GetSelectedText();
    if (!text.isEmpty())
        m_browser.brwsrMessage->AddTab(SearchAddress(prefix, text, suffix), false);
}

void TBrowserCommands::GoClick(const QString &addressText)
{
    m_browser.Navigate(addressText, false, false, false);
}

void TBrowserCommands::OpenHomePages(bool mainTab)
{
    // Without preferences both strings are empty, which HomePages answers with its single
    // about:blank entry.
    const QString setting = m_settings ? m_settings->GetHomePage() : QString();
    const QString user = m_settings ? m_settings->GetUserName() : QString();
    for (const HomePageOpen &open : HomePages(setting, user)) {
        // Background tells the fallback from an about:blank that the user wrote in the setting:
        // the latter has background true and goes through Navigate like other entries. For "x|y"
        // Navigate gets x with newTab false, then y with newTab true, and the same mainTab for
        // both.
        if (open.address == QLatin1String("about:blank") && !open.background)
            m_browser.brwsrMessage->GetMainBrowser()->navigate(open.address);
        else
            m_browser.Navigate(open.address, mainTab, open.background, open.newTab);
    }
}

void TBrowserCommands::Copy1Click()
{
    plat::IWebView *view = m_browser.brwsrMessage->CurrentBrowser();
    // A missing view counts as an empty selection, and both leave the clipboard's content alone.
    const QString text = view ? view->selectedText() : QString();
    if (text.isEmpty())
        return;
    // The selection's text is plain: escaped, it reads the same as HTML.
    QApplication::clipboard()->setMimeData(HtmlClipboardData(text, text.toHtmlEscaped()));
}

void TBrowserCommands::Copylink1Click()
{
    TqxBrowser *frame = m_browser.brwsrMessage;
    if (!frame->contextAddress.isEmpty()) {
        QApplication::clipboard()->setText(frame->contextAddress);
        return;
    }
    // The link that encloses the page's active element; none leaves the clipboard as it is.
    frame->CurrentBrowser()->runScript(
        QStringLiteral("(function(){var e=document.activeElement; while(e&&e.tagName&&e.tagName.toLowerCase()!='a')"
                       " e=e.parentElement; return e&&e.getAttribute?(e.getAttribute('href')||''):'';})()"),
        [](const QVariant &v) {
            if (!v.toString().isEmpty())
                QApplication::clipboard()->setText(v.toString());
        });
}

void TBrowserCommands::Copyimagelink1Click()
{
    QApplication::clipboard()->setText(m_browser.brwsrMessage->contextAddress);
}

void TBrowserCommands::Viewimage1Click()
{
    const QString address = m_browser.brwsrMessage->contextAddress;
    // The address came from a page: the same rule as a click.
    if (plat::IsAllowedFromContent(address))
        m_browser.brwsrMessage->CurrentBrowser()->navigate(address);
}

void TBrowserCommands::ViewsourceHtmlClick()
{
    plat::IWebView *view = m_browser.brwsrMessage->CurrentBrowser();
    // The check looks at the page's own address, before "view-source:" goes in front of it; a page
    // that fails it opens no tab.
    if (view && plat::IsAllowedFromContent(view->url()))
        m_browser.brwsrMessage->AddTab(QStringLiteral("view-source:") + view->url(), false);
}

void TBrowserCommands::Previewlink1Click()
{
    const QString address = m_browser.brwsrMessage->contextAddress;
    if (address.isEmpty())
        return;
    // The preview window is made at its first use and then kept, so this command and
    // ShowPagePreview share one window, and PreviewWindow returns null until then.
    if (!m_preview)
        m_preview = new TfrmPreviewBrowser(m_factory, &m_browser);
    // Without preferences the virtual width is 800.
    m_preview->SetVirtualWidth(m_settings ? m_settings->GetPreviewVirtualSize() : 800);
    m_preview->show();
    m_preview->ShowUrl(address, m_browser.brwsrMessage->anchorText, true);
}

void TBrowserCommands::ShowPagePreview()
{
    // A QTimer repeats unless it is single-shot; stopping it gives one preview for one rest of the
    // mouse.
    m_browser.tmrPreviewUrl->stop();
    // The preference is read again because it may have been switched off while the delay ran.
    if (!m_settings || !m_settings->GetPreviewEnabled())
        return;
    if (!m_preview)
        m_preview = new TfrmPreviewBrowser(m_factory, &m_browser);
    m_preview->SetVirtualWidth(m_settings->GetPreviewVirtualSize());
    m_preview->show();
    m_preview->raise();
    // The hover handler doesn't start the timer for an empty link, so the thumbnail of the current
    // page serves calls that come from elsewhere.
    if (!m_previewLink.isEmpty())
        m_preview->ShowUrl(m_previewLink, QString(), true);
    else if (plat::IWebView *view = m_browser.brwsrMessage->CurrentBrowser())
        m_preview->ShowThumbnail(view->grabPage());
}

void TBrowserCommands::BrowserHistoryChanged(bool canGoBack, bool canGoForward)
{
    aBrowserBack->setEnabled(canGoBack);
    aBrowserForward->setEnabled(canGoForward);
}

void TBrowserCommands::FeedDiscovery(const QStringList &feeds, int tab)
{
    // The tab's number decides what happens: -1 offers a subscription, 0 is ignored, the active
    // tab is probed, and any other tab drops the remembered feed.
    switch (DecideFeedDiscovery(tab, m_browser.brwsrMessage->ActiveIndex(), !feeds.isEmpty())) {
    case FeedDiscoveryAction::OfferSubscription:
        // Taking the first entry relies on OfferSubscription being returned just when the list has
        // links.
        m_browser.AddSubscription(feeds.first(), QString());
        break;
    case FeedDiscoveryAction::Nothing:
        break;
    case FeedDiscoveryAction::Probe:
        // The action is enabled before the probe answers; until FeedLinksFound stores an address,
        // a click on it has no effect.
        aRSSAddfeed->setEnabled(true);
        if (OnProbeFeeds)
            OnProbeFeeds(feeds, tab);
        break;
    case FeedDiscoveryAction::Forget:
        m_feedAddress.clear();
        aRSSAddfeed->setEnabled(false);
        if (OnFeedIcon)
            OnFeedIcon(false);
        break;
    }
}

bool TBrowserCommands::FeedLinksFound(const QList<TFeedLinkRecord> &links)
{
    // Clearing the menu also deletes the actions it owns, and with them the connections of the
    // previous page's links.
    pmnAddLinks->clear();
    for (int i = 0; i < links.size(); ++i) {
        const TFeedLinkRecord &link = links[i];
        // The first link becomes the one the Add Feed action subscribes to, until the user picks
        // another from the menu.
        if (i == 0)
            m_feedAddress = link.address;
        auto *item = pmnAddLinks->addAction(FeedLinkCaption(link.title, link.kind));
        // The lambda needs its own copy, since the reference into the caller's list may be gone
        // when the item is clicked.
        const QString address = link.address;
        connect(item, &QAction::triggered, this, [this, address] {
            m_feedAddress = address;
            m_browser.AddSubscription(address, QString());
        });
    }
    if (!links.isEmpty() && OnFeedIcon)
        OnFeedIcon(true);
    // An empty list leaves the menu empty, returns false and touches neither the remembered
    // address nor the icon.
    return !links.isEmpty();
}
