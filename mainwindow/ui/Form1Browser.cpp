// TForm1: the browser area in the content area, its commands in the menus and the tool bar, the
// address box, and what the form does when a page was shown.
#include "mainwindow/ui/Form1.h"

#include "core/Stringutils.h"
#include "core/qxPreferences.h"
#include "platform/ui/IconTable.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/browser/BrowserCommandRules.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/browser/frameToolBar.h"
#include "platform/web/FakeWebView.h"
#include "reader/TabInformation.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

plat::IWebViewFactory *&factorySlot()
{
    static plat::IWebViewFactory *factory = nullptr;
    return factory;
}

// Views without an engine: what a form made without the program's factory shows (the tests).
class FakeViewFactory : public plat::IWebViewFactory {
public:
    std::unique_ptr<plat::IWebView> create(QWidget *parent) override
    {
        return std::make_unique<plat::FakeWebView>(parent);
    }
};

} // namespace

void TForm1::SetWebViewFactory(plat::IWebViewFactory *factory)
{
    factorySlot() = factory;
}

plat::IWebViewFactory &TForm1::WebViewFactory()
{
    static FakeViewFactory fakes;
    return factorySlot() ? *factorySlot() : fakes;
}

QString TForm1::GetAddressText() const
{
    return edtAddress ? edtAddress->text() : QString();
}

void TForm1::buildBrowser()
{
    // The content area: the article list above the browser area, split by spItems.
    spItems = new QSplitter(Qt::Vertical, pnlContent);
    spItems->setObjectName(QStringLiteral("spItems"));
    spItems->setChildrenCollapsible(false);
    mainBrowser = new TfrmBrowser(WebViewFactory(), spItems);
    spItems->addWidget(mainBrowser);
    FContent = spItems;
    FContentLayout->addWidget(spItems);
    mainBrowser->GetAddressText = [this] { return GetAddressText(); };

    BrowserCommands = new TBrowserCommands(*mainBrowser, WebViewFactory(), this);
    TBrowserCommands &commands = *BrowserCommands;
    commands.aBrowserBack->setIcon(plat::TableIcon(QStringLiteral("browser"), 0));
    commands.aBrowserForward->setIcon(plat::TableIcon(QStringLiteral("browser"), 1));
    commands.aBrowserRefresh->setIcon(plat::TableIcon(QStringLiteral("browser"), 2));
    commands.aBrowserStop->setIcon(plat::TableIcon(QStringLiteral("browser"), 3));
    commands.aBrowserBack->setEnabled(false);
    commands.aBrowserForward->setEnabled(false);

    // The "Browser" menu before "Help".
    mnuBrowser = new QMenu(QStringLiteral("&Browser"), this);
    mnuBrowser->setObjectName(QStringLiteral("mnuBrowser"));
    menuBar()->insertMenu(mnuHelp->menuAction(), mnuBrowser);
    mnuBrowser->addAction(commands.aBrowserBack);
    mnuBrowser->addAction(commands.aBrowserForward);
    mnuBrowser->addAction(commands.aBrowserRefresh);
    mnuBrowser->addAction(commands.aBrowserStop);
    mnuBrowser->addSeparator();
    mnuBrowser->addAction(commands.aNewTab);
    QAction *closeTab = mnuBrowser->addAction(QStringLiteral("Close Current Tab"));
    closeTab->setObjectName(QStringLiteral("Deletetab1"));
    closeTab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(closeTab, &QAction::triggered, this, [this] { mainBrowser->brwsrMessage->CloseCurrentTab(); });
    mnuBrowser->addSeparator();
    mnuBrowser->addAction(commands.aAddCurrentPageToFavorite);
    mnuBrowser->addAction(commands.aRSSAddfeed);
    mnuBrowser->addAction(commands.aPreviewUrl);
    // The shortcuts work in the whole window.
    addActions({commands.aBrowserBack, commands.aBrowserForward, commands.aBrowserRefresh, commands.aNewTab, closeTab});

    // The tool bar frame (Form1Menus.cpp) carries these commands, the address box and "Go".

    // The frame's events.
    mainBrowser->OnPageState = [this](const QString &address, bool notCurrent, int tab, int, int,
                                      const QString &title) {
        if (!notCurrent)
            BrowserNavigated(address, title, tab);
    };
    mainBrowser->OnStatusText = [this](const QString &text) { SetStatusText(2, text); };
    mainBrowser->OnFeedsFound = [this](const QStringList &feeds, int tab) { BrowserCommands->FeedDiscovery(feeds, tab); };
    mainBrowser->brwsrMessage->OnBookmarkTab = [this](const QString &title, const QString &address) {
        if (BrowserCommands->OnAddFavorite)
            BrowserCommands->OnAddFavorite(title, address);
    };
    // Every way of subscribing from the browser (feed icon, feed links, a "feed:" link, the feed
    // page's own link) ends in the add-subscription dialog.
    mainBrowser->OnAddSubscription = [this](const QString &address, const QString &title) {
        AddSubscription(address, title);
    };
    commands.OnFeedIcon = [this](bool on) { BrowserCommands->aRSSAddfeed->setEnabled(on); };
    // Back and forward step the tool bar's history of the active tab (its two history menus).
    commands.OnBackAddress = [this] { return frmMainToolBar ? frmMainToolBar->GoBack(1) : QString(); };
    commands.OnForwardAddress = [this] { return frmMainToolBar ? frmMainToolBar->GoForward(1) : QString(); };

    buildArticleViews();
}

void TForm1::prepareBrowser()
{
    mainBrowser->SetDataFolder(GetDataFolder());
    mainBrowser->SetProgramFolder(ProgramFolder());
    mainBrowser->SetPreferences(FPreferences.get());
    BrowserCommands->SetPreferences(FPreferences.get());
    if (FPreferences)
        BrowserCommands->aPreviewUrl->setChecked(FPreferences->GetPreviewEnabled());
    mainBrowser->LoadHistory();
    mainBrowser->ShowDefaultPage();
    prepareArticleViews();
}

void TForm1::BrowserNavigated(const QString &address, const QString &, int tab)
{
    QString shown = address;
    shown.replace(u'\\', u'/');
    if (TStringutils::IsUrl(shown)) {
        const browser_commands::AddressBoxUpdate update =
            browser_commands::AddressAfterNavigation(shown, GetAddressText());
        if (update.change)
            edtAddress->setText(update.text);
        edtAddress->setProperty("tab", tab);
    } else {
        // Pages the program builds and blank pages have no address worth showing.
        edtAddress->clear();
    }
    ShowCommentsFor(shown, tab);
    UpdateHistoryButtons();
}

void TForm1::UpdateHistoryButtons()
{
    if (!mainBrowser || !frmMainToolBar)
        return;
    TqxBrowser *frame = mainBrowser->brwsrMessage;
    const TTabInformation *info = frame->FindTabInfo(frame->ActiveIndex());
    bool back = info ? info->canGoBack : frame->canGoBack;
    bool forward = info ? info->canGoForward : frame->canGoForward;
    // The first tab loads the addresses of the tool bar's lists itself: they are its steps too.
    if (frame->CurrentBrowser() == frame->GetMainBrowser()) {
        back = back || frmMainToolBar->CanStepBack();
        forward = forward || frmMainToolBar->CanStepForward();
    }
    BrowserCommands->BrowserHistoryChanged(back, forward);
    frmMainToolBar->tbBack->setEnabled(back);
    frmMainToolBar->tbBackHistory->setEnabled(back);
    frmMainToolBar->tbForward->setEnabled(forward);
    frmMainToolBar->tbForwardHistory->setEnabled(forward);
}
