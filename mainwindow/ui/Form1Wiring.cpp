// TForm1: the frames' remaining events, the info panel's user links, the application-wide mouse
// filter, help, the hidden debug commands and printing the page of the current tab.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "mainwindow/FormWiring.h"
#include "mainwindow/MenusFromData.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formBlogTree.h"
#include "feeds/qxRDF.h"
#include "platform/web/WebView.h"
#include "publishing/BlogSettings.h"
#include "reader/FaviconCache.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

using form_wiring::FilterDecision;
using form_wiring::FilterInput;
using form_wiring::MouseEvent;
using form_wiring::Target;

// ---- the application-wide mouse filter ----

// Watches the mouse over the whole application while the main window is the active one; what
// to do is form_wiring::DecideMouseEvent's.
class TForm1::TMouseFilter : public QObject {
public:
    explicit TMouseFilter(TForm1 *form) : QObject(form), m_form(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const MouseEvent kind = kindOf(event);
        if (kind == MouseEvent::Other || !m_form || QCoreApplication::closingDown())
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != m_form)
            return false;
        FilterInput in;
        in.formActive = QApplication::activeWindow() == m_form.data();
        if (!in.formActive)
            return false;
        in.event = kind;
        QWidget *focusTarget = nullptr;
        TqxBrowser *frame = m_form->mainBrowser ? m_form->mainBrowser->brwsrMessage : nullptr;
        if (plat::IWebView *view = viewOf(frame, widget)) {
            in.target = Target::WebView;
            focusTarget = view->widget();
            in.linkUnderMouse = frame->hoveredLink;
        } else if (frame && onTabStrip(frame, widget, event)) {
            in.target = Target::TabStrip;
        } else if (QAbstractItemView *list = listOf(widget)) {
            in.target = Target::List;
            focusTarget = list;
            // A cell editor is a child of the list that holds the focus.
            const QWidget *focus = QApplication::focusWidget();
            in.listEditing = focus && focus != list && list->isAncestorOf(focus);
        }
        if (focusTarget)
            in.targetHasFocus = focusTarget->hasFocus();
        if (const QCursor *cursor = QApplication::overrideCursor())
            in.busyCursor = cursor->shape() == Qt::WaitCursor || cursor->shape() == Qt::BusyCursor;

        const FilterDecision decision = form_wiring::DecideMouseEvent(in);
        switch (decision.action) {
        case FilterDecision::Action::OpenInBackgroundTab:
            frame->AddTab(decision.address, true);
            break;
        case FilterDecision::Action::NewTab:
            frame->NewTab(false);
            break;
        case FilterDecision::Action::Focus:
            if (focusTarget)
                focusTarget->setFocus(Qt::MouseFocusReason);
            break;
        case FilterDecision::Action::None:
            break;
        }
        return decision.handled;
    }

private:
    static MouseEvent kindOf(const QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return static_cast<const QMouseEvent *>(event)->button() == Qt::MiddleButton ? MouseEvent::MiddleDown
                                                                                       : MouseEvent::Other;
        case QEvent::MouseButtonRelease:
            return static_cast<const QMouseEvent *>(event)->button() == Qt::MiddleButton ? MouseEvent::MiddleUp
                                                                                       : MouseEvent::Other;
        case QEvent::MouseButtonDblClick:
            return static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton ? MouseEvent::LeftDoubleClick
                                                                                     : MouseEvent::Other;
        // Widgets without mouse tracking see the mouse pass as hover events only.
        case QEvent::MouseMove:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            return MouseEvent::Move;
        default:
            return MouseEvent::Other;
        }
    }

    // The page of a browser tab the widget belongs to (the engine's own widgets sit inside it).
    static plat::IWebView *viewOf(TqxBrowser *frame, QWidget *widget)
    {
        if (!frame || !frame->isAncestorOf(widget))
            return nullptr;
        for (int i = 0; i < frame->TabCount(); ++i) {
            plat::IWebView *view = frame->BrowserAt(i);
            if (view && (view->widget() == widget || view->widget()->isAncestorOf(widget)))
                return view;
        }
        return nullptr;
    }

    // The tab strip outside its tabs: the frame's own area around the pages.
    static bool onTabStrip(TqxBrowser *frame, QWidget *widget, QEvent *event)
    {
        QTabBar *bar = frame->BrowserTabs->tabBar();
        if (widget == bar) {
            const auto *mouse = static_cast<const QMouseEvent *>(event);
            return event->type() == QEvent::MouseButtonDblClick && bar->tabAt(mouse->position().toPoint()) < 0;
        }
        return widget == frame->BrowserTabs || widget == frame;
    }

    static QAbstractItemView *listOf(QWidget *widget)
    {
        if (auto *list = qobject_cast<QAbstractItemView *>(widget))
            return list;
        // The list's viewport gets the mouse.
        if (auto *list = qobject_cast<QAbstractItemView *>(widget->parentWidget()))
            return list->viewport() == widget ? list : nullptr;
        return nullptr;
    }

    QPointer<TForm1> m_form;
};

// ---- building and wiring ----

void TForm1::buildWiringCommands()
{
    // Help: F1 opens the help file; the hidden debug commands stand behind it.
    aHelp = new QAction(QStringLiteral("Help"), this);
    aHelp->setObjectName(QStringLiteral("aHelp"));
    aHelp->setShortcut(QKeySequence(Qt::Key_F1));
    aHelp->setShortcutContext(Qt::ApplicationShortcut);
    connect(aHelp, &QAction::triggered, this, &TForm1::aHelpExecute);
    const QList<QAction *> helpEntries = mnuHelp->actions();
    mnuHelp->insertAction(helpEntries.value(0), aHelp);
    mnuHelp->insertSeparator(helpEntries.value(0));
    addAction(aHelp);
    DEBUGscoreitems1 = mnuHelp->addAction(QStringLiteral("DEBUG scoreitems"), this, &TForm1::DEBUGscoreitemsClick);
    DEBUGscoreitems1->setObjectName(QStringLiteral("DEBUGscoreitems1"));
    DEBUGscoreitems1->setVisible(false);
    Debugminialert1 = mnuHelp->addAction(QStringLiteral("Debug minialert"), this, &TForm1::DebugminialertClick);
    Debugminialert1->setObjectName(QStringLiteral("Debugminialert1"));
    Debugminialert1->setVisible(false);

    // Print: the File menu's submenu with the three commands, the tool bar's "Print" button and
    // the browser popup's "Print".
    aPrint = new QAction(QStringLiteral("Print..."), this);
    aPrint->setObjectName(QStringLiteral("aPrint"));
    aPrint->setToolTip(QStringLiteral("Prints the current item[s]"));
    // No key: Ctrl+P is "Previous" article.
    aPrint->setIcon(plat::TableIcon(QStringLiteral("toolbar"), 4));
    connect(aPrint, &QAction::triggered, this, &TForm1::aPrintExecute);
    aPrintPreview = new QAction(QStringLiteral("Print Preview..."), this);
    aPrintPreview->setObjectName(QStringLiteral("aPrintPreview"));
    connect(aPrintPreview, &QAction::triggered, this, &TForm1::aPrintPreviewExecute);
    aPrintSetup = new QAction(QStringLiteral("Print Setup..."), this);
    aPrintSetup->setObjectName(QStringLiteral("aPrintSetup"));
    aPrintSetup->setToolTip(QStringLiteral("Change settings for printer"));
    connect(aPrintSetup, &QAction::triggered, this, &TForm1::aPrintSetupExecute);
    mnuPrint = new QMenu(QStringLiteral("Print"), this);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrint->addAction(aPrint);
    mnuPrint->addAction(aPrintPreview);
    mnuPrint->addAction(aPrintSetup);
    QAction *close = FindCommand(QStringLiteral("aCloseApplication"));
    mnuFile->insertMenu(close, mnuPrint);
    mnuFile->insertSeparator(close);
    addAction(aPrint);
    if (QAction *print1 = mainBrowser->item(QStringLiteral("Print1"))) {
        print1->setText(QStringLiteral("Print..."));
        connect(print1, &QAction::triggered, this, &TForm1::aPrintExecute);
    }
}

void TForm1::wireFrameEvents()
{
    TqxBrowser *frame = mainBrowser->brwsrMessage;

    // The tool bar follows the active tab: every report of a tab's history, every change of the
    // active tab and every page state (tabs closing included) brings it up to date.
    auto tabInfo = mainBrowser->OnTabInfo;
    mainBrowser->OnTabInfo = [this, tabInfo](TTabInformation &info) {
        if (tabInfo)
            tabInfo(info);
        BrowserTabChanged();
    };
    auto activeTab = frame->OnActiveTabChange;
    frame->OnActiveTabChange = [this, activeTab](int index) {
        if (activeTab)
            activeTab(index);
        BrowserTabChanged();
    };
    auto pageState = mainBrowser->OnPageState;
    mainBrowser->OnPageState = [this, pageState](const QString &address, bool notCurrent, int tab, int image, int lock,
                                                 const QString &title) {
        if (pageState)
            pageState(address, notCurrent, tab, image, lock, title);
        // A closed tab reports an empty state.
        if (tab == -1 && address.isEmpty() && title.isEmpty())
            BrowserTabClosed();
        BrowserTabChanged();
    };

    // The feed links found for a page stay with its tab, whatever index the tab has by then.
    TabTagAt = [frame](int tabIndex) { return frame->TabTag(tabIndex); };

    // Feed links of a page: the probe checks them, the address box offers what it confirmed.
    BrowserCommands->OnProbeFeeds = [this](const QStringList &feeds, int tab) { FeedDiscovery(feeds, tab); };
    FeedLinksFound = [this](const TProbedFeeds &probed) {
        QList<TFeedLinkRecord> links;
        for (const TProbedFeed &feed : probed) {
            TFeedLinkRecord link;
            link.address = feed.address;
            link.title = feed.info ? feed.info->title : QString();
            const uint8_t kind = feed.info ? feed.info->kind : uint8_t(fkRSS);
            link.kind = kind == fkAtom ? 1 : kind == fkRDF ? 2 : 0;
            if (link.title.isEmpty())
                link.title = link.address;
            links.append(link);
        }
        BrowserCommands->FeedLinksFound(links);
    };
    auto feedIcon = BrowserCommands->OnFeedIcon;
    BrowserCommands->OnFeedIcon = [this, feedIcon](bool on) {
        if (feedIcon)
            feedIcon(on);
        frmMainToolBar->SetFeedAvailable(on);
    };
    frmMainToolBar->OnAddFeedClick = [this](const QPoint &at) { ShowFeedLinksMenu(at); };

    // The info panel: its questions, its user-name link and the service it leads to.
    frame->SetServiceAddresses(form_wiring::ServiceWebAddress(), form_wiring::ServiceHomeAddress());
    frame->OnAsk = [](const QString &text, int buttons) {
        int asked = 0;
        if (buttons & QMessageBox::Yes)
            asked |= plat::pbYes;
        if (buttons & QMessageBox::No)
            asked |= plat::pbNo;
        if (buttons & QMessageBox::Cancel)
            asked |= plat::pbCancel;
        const int answer = plat::AskQuestion(text, asked, plat::pbYes, QString(),
                                             asked & plat::pbCancel ? plat::PromptKind::Warning
                                                                    : plat::PromptKind::Information);
        return answer == plat::mrYes ? int(QMessageBox::Yes)
               : answer == plat::mrNo ? int(QMessageBox::No)
                                      : int(QMessageBox::Cancel);
    };
    frame->OnNoUserName = [this] {
        if (QAction *preferences = FindCommand(QStringLiteral("aPreferences")))
            preferences->trigger();
    };

    // Stop while a page loads, refresh once it is idle.
    auto busy = mainBrowser->OnBusyChange;
    mainBrowser->OnBusyChange = [this, busy](bool idle, bool isBusy) {
        if (busy)
            busy(idle, isBusy);
        SetStopRefreshButtons(idle, isBusy);
    };
    // Links of the article page (the article views may handle them themselves).
    if (!mainBrowser->OnItemLinkClick)
        mainBrowser->OnItemLinkClick = [this](const QString &id, const QString &link) { OpenLinkOrItem(id, link); };
    // The reading-speed nodes' hints are the reading times the window shows.
    if (!frmBlogTree1->OnGetReadTime)
        frmBlogTree1->OnGetReadTime = [this](QString &text, int speed) {
            const QLabel *label = speed == 1 ? lblNormalRead : speed == 2 ? lblSpeedRead : speed == 3 ? lblSkimRead : nullptr;
            text = label ? label->text() : QString();
        };

    FMouseFilter = new TMouseFilter(this);
    qApp->installEventFilter(FMouseFilter);
}

void TForm1::loadWiring()
{
    SetStopRefreshButtons(true, false);
    ShowUserLinks();
    BuildAddressIcons();
    BrowserTabChanged();
}

// ---- info panel ----

void TForm1::ShowUserLinks()
{
    if (!FPreferences || !mainBrowser)
        return;
    QString hosted;
    try {
        TBlogSettings blogs(GetDataFolder());
        blogs.Load();
        hosted = form_wiring::HostedBlogAddress(blogs);
    } catch (const std::exception &) {
        // Without readable accounts the panel has no blog link.
    }
    const QString colour =
        form_wiring::HtmlColour(FSkinColours.loaded ? FSkinColours.captionText : QApplication::palette().color(QPalette::Link).rgb());
    FUserLinks = MenusFromData::UserLinksText(FPreferences->GetUserName(), hosted, colour);
    // The links take the skin's caption colour, and the panel the skin's face behind them.
    QLabel *panel = mainBrowser->brwsrMessage->pnlQuillbox;
    if (FSkinColours.loaded) {
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, QColor::fromRgb(FSkinColours.Colour(1)));
        colours.setColor(QPalette::WindowText, QColor::fromRgb(FSkinColours.captionText));
        panel->setPalette(colours);
    }
    // Rich text colours links from the application's palette unless a style names the colour.
    mainBrowser->brwsrMessage->SetInfoPanelText(QStringLiteral("<style>a { color: %1; }</style>").arg(colour) +
                                                FUserLinks);
    mainBrowser->SetShowInfoPanel(FPreferences->GetQuillboxPanel());
}

// ---- the active tab ----

void TForm1::BrowserTabChanged()
{
    if (!mainBrowser || !frmMainToolBar)
        return;
    TqxBrowser *frame = mainBrowser->brwsrMessage;
    const int active = frame->ActiveIndex();
    TTabInformation *info = frame->FindTabInfo(active);
    frmMainToolBar->SetTabInformation(info);
    UpdateHistoryButtons();
    // "Add Feed" and the feed icon follow the feed links found for this tab.
    const auto links = FFeedLinks.find(QString::number(TabTagAt ? TabTagAt(active) : active));
    const bool hasLinks = links != FFeedLinks.end() && !links->second.empty();
    if (hasLinks != frmMainToolBar->FeedAvailable() || hasLinks != BrowserCommands->aRSSAddfeed->isEnabled()) {
        if (hasLinks) {
            FeedLinksFound(links->second);
        } else {
            BrowserCommands->aRSSAddfeed->setEnabled(false);
            frmMainToolBar->SetFeedAvailable(false);
        }
    }
    updatePrintCommands();
}

void TForm1::BrowserTabClosed()
{
    frmMainToolBar->SetFeedAvailable(false);
    // The feed links of tabs no longer shown go; a tab keeps its index for the frame's life.
    TqxBrowser *frame = mainBrowser->brwsrMessage;
    for (auto it = FFeedLinks.begin(); it != FFeedLinks.end();) {
        bool ok = false;
        const int key = it->first.toInt(&ok);
        bool shown = false;
        for (int i = 0; ok && i < frame->TabCount(); ++i)
            if ((TabTagAt ? TabTagAt(i) : i) == key)
                shown = frame->IsTabVisible(i);
        it = shown ? std::next(it) : FFeedLinks.erase(it);
    }
}

void TForm1::ShowFeedLinksMenu(const QPoint &screenPoint)
{
    if (!BrowserCommands->pmnAddLinks->isEmpty())
        BrowserCommands->pmnAddLinks->popup(screenPoint + QPoint(95, 24));
}

void TForm1::BuildAddressIcons()
{
    if (!mainBrowser || !frmMainToolBar)
        return;
    const TFaviconCache favicons(GetDataFolder() + QStringLiteral("favicons/"));
    // Newest first, as the history gives them; the box's own text is left alone.
    for (const THistoryItem *item : mainBrowser->GetEnteredUrls()) {
        QImage icon;
        QIcon shown;
        if (favicons.LoadCachedFavicon(item->url, icon) && !icon.isNull())
            shown = QIcon(QPixmap::fromImage(icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        frmMainToolBar->AddAddress(item->url, shown);
    }
}

void TForm1::SetStopRefreshButtons(bool refreshEnabled, bool stopEnabled)
{
    const form_wiring::StopRefreshButtons shown = form_wiring::StopRefresh(refreshEnabled, stopEnabled);
    BrowserCommands->aBrowserRefresh->setEnabled(refreshEnabled);
    BrowserCommands->aBrowserStop->setEnabled(stopEnabled);
    if (frmMainToolBar) {
        frmMainToolBar->tbStop->setVisible(shown.showStop);
        frmMainToolBar->tbRefresh->setVisible(shown.showRefresh);
    }
}

void TForm1::OpenLinkOrItem(const QString &, const QString &link)
{
    // The engine reports a clicked link by its address only (no element id), so every link of
    // the article page opens in a tab of its own.
    FCurrentArticleUrl = link;
    if (!link.trimmed().isEmpty())
        mainBrowser->Navigate(link, false, false, false);
}

// ---- help and debug ----

void TForm1::aHelpExecute()
{
    const QString file =
        form_wiring::HelpFile(qApp->property("HelpFile").toString(), QDir::currentPath());
    if (!QFileInfo(file).isFile()) {
        plat::ShowMessage(QStringLiteral("The help file %1 was not found.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(file);
    const bool opened = OpenWithDesktop ? OpenWithDesktop(url) : QDesktopServices::openUrl(url);
    if (!opened)
        plat::ShowMessage(QStringLiteral("No program of the desktop opens the help file %1.")
                              .arg(QDir::toNativeSeparators(file)));
}

void TForm1::DEBUGscoreitemsClick()
{
    // Scoring reads and writes the store the update works on: only between updates.
    if (!FUpdateIdle || FUpdateRunning)
        return;
    FUpdateIdle = false;
    FUpdateRunning = true;
    try {
        StartScoring();
    } catch (const std::exception &error) {
        FUpdateIdle = true;
        FUpdateRunning = false;
        plat::ShowError(QStringLiteral("Scoring could not start: %1").arg(QString::fromUtf8(error.what())));
    }
}

void TForm1::DebugminialertClick()
{
    ShowNotice(form_wiring::SampleNoticeText(), plat::pbYes | plat::pbNo, true);
}

// ---- printing ----

void TForm1::TPrinterDeleter::operator()(QPrinter *printer) const
{
    delete printer;
}

QPrinter *TForm1::SessionPrinter()
{
    if (!FPrinter)
        FPrinter.reset(new QPrinter(QPrinter::HighResolution));
    return FPrinter.get();
}

plat::IWebView *TForm1::printView() const
{
    if (!mainBrowser)
        return nullptr;
    TqxBrowser *frame = mainBrowser->brwsrMessage;
    // In edit mode the first tab shows the post editor, not its page.
    if (frame->EditMode() && frame->CurrentBrowser() == frame->GetMainBrowser())
        return nullptr;
    return frame->CurrentBrowser();
}

void TForm1::updatePrintCommands()
{
    if (!aPrint)
        return;
    const plat::IWebView *view = printView();
    const bool can = form_wiring::CanPrint(view != nullptr, view ? view->url() : QString());
    aPrint->setEnabled(can);
    aPrintPreview->setEnabled(can);
    if (QAction *print1 = mainBrowser->item(QStringLiteral("Print1")))
        print1->setEnabled(can);
}

void TForm1::printOn(QPrinter &printer)
{
    plat::IWebView *view = printView();
    if (!view)
        return;
    // The engine prints in the background; the caller's printer (and a preview painting on it)
    // waits until it is done.
    bool finished = false;
    QEventLoop loop;
    view->print(&printer, [&](bool ok) {
        finished = true;
        if (!ok)
            qWarning("Quillbox: the page could not be printed");
        loop.quit();
    });
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::aPrintExecute()
{
    updatePrintCommands();
    if (!aPrint->isEnabled())
        return;
    QPrinter &printer = *SessionPrinter();
    const bool go = OnPrintDialog ? OnPrintDialog(printer) : [&] {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (go)
        printOn(printer);
}

void TForm1::aPrintPreviewExecute()
{
    updatePrintCommands();
    if (!aPrintPreview->isEnabled())
        return;
    QPrinter &printer = *SessionPrinter();
    const std::function<void(QPrinter *)> paint = [this](QPrinter *target) {
        if (target)
            printOn(*target);
    };
    if (OnPrintPreview) {
        OnPrintPreview(printer, paint);
        return;
    }
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, paint);
    dialog.exec();
}

void TForm1::aPrintSetupExecute()
{
    QPrinter &printer = *SessionPrinter();
    if (OnPageSetupDialog) {
        OnPageSetupDialog(printer);
        return;
    }
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}
