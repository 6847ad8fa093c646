#pragma once
// TqxBrowser: the tabbed browser frame. Each tab holds one web view; the first tab also holds
// the post editor slot (edit mode), the info panel and the pop-up info bar. The frame routes every
// view's events to its own handlers, keeps per-tab information, tab icons, pop-up handling and
// tab previews, and reports to its host (the browser area) through On... events.
//
// Tabs are hidden when closed, never removed, so a page index stays valid for the frame's life.
#include "platform/web/WebView.h"
#include "reader/TabInformation.h"

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TBackgroundFetch;

class QLabel;
class QToolButton;
class QMenu;
class QTabWidget;
class QTimer;
class IPostEditorFrame;
class TFaviconCache;
class TfrmPreviewBrowser;
class TfrmPopupBrowser;

// A blocked pop-up, kept until the next navigation of any tab.
struct TqxPopupWindow {
    int width = 640;
    bool resizable = true;
    int top = 10;
    int left = 10;
    int height = 480;
    bool unused = false;
    QString url;
};

// Facts of a loaded page that the frame and its host read (collected from the page once).
struct TPageFacts {
    QString contentType;
    QString bodyText;
    struct Link {
        QString rel, type, href;
    };
    QList<Link> links;
};

class TqxBrowser : public QWidget {
    Q_OBJECT
public:
    // Answers a question: buttons as in QMessageBox (Yes|No|Cancel...); returns the button.
    using AskFn = std::function<int(const QString &text, int buttons)>;

    TqxBrowser(plat::IWebViewFactory &factory, QWidget *parent = nullptr);
    ~TqxBrowser() override;

    plat::IWebView *AddTab(const QString &address, bool background);
    void NewTab(bool background);
    void CloseTab(int index);
    void CloseCurrentTab(); // the shown tab, unless it is the first
    void ShowTab(int index);
    void ShowFirstTab();
    plat::IWebView *GetMainBrowser() const;
    plat::IWebView *CurrentBrowser() const { return m_current; }
    plat::IWebView *BrowserAt(int index) const;
    int IndexOfBrowser(const plat::IWebView *view) const;
    TTabInformation GetTabInfo(int index) const;
    TTabInformation *FindTabInfo(int index) const;
    QString GetSelectedText() const;
    bool HasSelection() const;
    void HighlightWord(const QString &word, const QString &colour);
    void Refresh();
    void SetEditMode(bool on);
    bool EditMode() const { return m_editMode; }
    void SetInfoPanelVisible(bool visible);
    bool GetInfoPanelVisible() const { return m_infoPanelVisible; }
    void SetInfoPanelText(const QString &html);
    // The last page ("new tab"): clicking its tab opens a new empty tab in front.
    void AddNewTabSheet();
    int NewTabSheetIndex() const { return m_newTabIndex; }

    int TabCount() const; // pages, hidden ones included
    int VisibleTabCount() const;
    bool IsTabVisible(int index) const;
    // The number a page keeps for its life (the first page's is 0); -1 for no page at the index.
    int TabTag(int index) const;
    int ActiveIndex() const;
    QString TabCaption(int index) const;
    int TabImageIndex(int index) const;
    QIcon TabIcon(int index) const;

    // The post editor of the first tab; edit mode stays off while none is set.
    void SetPostEditor(IPostEditorFrame *editor);
    void SetFaviconCache(TFaviconCache *cache) { m_favicons = cache; }
    // The style sheet of raw feeds shown in a tab ("rss.xsl").
    void SetFeedStyleSheet(const QString &path) { m_feedStyleSheet = path; }
    // Maker service addresses used by the info panel's links.
    void SetServiceAddresses(const QString &web, const QString &home)
    {
        m_serviceAddress = web;
        m_homeAddress = home;
    }

    // Pop-ups and previews (the browser area copies the settings).
    bool blockPopups = true;
    int blockedCount = 0;
    QList<TqxPopupWindow> BlockedPopups() const;
    void ShowBlockedPopup(int number);
    QString InfoBarText(int index) const;
    QList<TfrmPopupBrowser *> PopupWindows() const;
    bool previewEnabled = false;
    int previewVirtualWidth = 800;
    int previewDelay = 2;
    TfrmPreviewBrowser *PreviewWindow() const { return m_preview; }
    // The hover logic of the tab strip for the tab under the mouse (-1: none).
    void HoverTab(int index, const QPoint &globalPos);
    void ShowTabPreview(); // the preview timer's tick

    // Hover index, context address and kind of the last context menu.
    int hoverIndex = -1;
    QString contextAddress;
    QString anchorText;
    int contextKind = 0;
    int navigationCounter = 0;
    bool canGoBack = false;
    bool canGoForward = false;
    bool busy = false;
    bool idle = true;
    QString lastRefused; // the last address a page was refused
    QString hoveredLink; // the link under the mouse as the last page reported it ("" when none)

    QTabWidget *BrowserTabs = nullptr;
    QMenu *pmTabs = nullptr;
    QMenu *pmnBlockedUrls = nullptr;
    QLabel *pnlQuillbox = nullptr;
    QToolButton *btnQuillboxClose = nullptr; // the info panel's close button
    QTimer *tmrShowTabPreview = nullptr;
    QTimer *tmrCheckMouseIsOnTab = nullptr;

    // Events (fired only when assigned).
    std::function<void(plat::IWebView *, const QString &address, int tab, bool notCurrent, const QString &title,
                       const TPageFacts &)>
        OnDocumentComplete;
    std::function<void(const QString &text, int progress, int maximum)> OnStatusChange;
    // The mouse came onto a link of the shown page (its address), or left it (empty).
    std::function<void(const QString &address)> OnLinkHovered;
    std::function<void(const QString &address, bool notCurrent, int tab, int image, int lock, const QString &title)>
        OnTabStateChange;
    std::function<void(const QPoint &, bool isAnchor)> OnContextMenu;
    std::function<void(plat::IWebView *, int tab, const QString &address)> OnBeforeNavigate;
    std::function<void(int tab, bool background)> OnTabAdded;
    std::function<void(TTabInformation &)> OnTabInfo;
    std::function<void(bool idle, bool busy)> OnBusyChange;
    std::function<void(const QString &title, const QString &address)> OnBookmarkTab;
    std::function<void(plat::IWebView *, int tab, const TPageFacts &)> OnDocumentReady;
    std::function<void()> OnNoUserName;
    // The info panel's close button was pressed (the panel is hidden already).
    std::function<void()> OnInfoPanelClose;
    std::function<void(const QString &id, const QString &address)> OnItemLinkClick;
    std::function<void(int kind, const QString &address, const QString &feedXml)> OnFeedDisplayed;
    std::function<void(int index)> OnActiveTabChange;
    AskFn OnAsk;                                    // questions; unassigned: "No"/"Cancel"
    std::function<void(const QString &)> OnMessage; // plain messages

    void BrowserTabsChange(int index);
    void InfoPanelAnchorClick(const QString &anchor);
    void RecordVisit(int tab, const QString &url, const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tab;
    void bindView(plat::IWebView *view);
    void onNavigating(plat::IWebView *view, const QString &url, plat::WebNavigationKind kind, bool mainFrame,
                      bool *cancel);
    void onLoadFinished(plat::IWebView *view, bool ok);
    void onNewWindow(plat::IWebView *view, plat::WebNewWindowRequest &request);
    void onContextMenu(plat::IWebView *view, const plat::WebContextData &data);
    void handleDocumentComplete(plat::IWebView *view, const QString &address, const TPageFacts &facts);
    void showRawFeed(plat::IWebView *view, const QString &address);
    void rawFeedRead(plat::IWebView *view, const QString &address, int kind, const QString &xml);
    void updateCaption(plat::IWebView *view);
    void setBusy(bool isBusy);
    void ResetBlockedPopups(int tab);
    void ReportBlockedPopup(const QString &message, const TqxPopupWindow &record);
    void setTabIcon(int index, const QImage &icon);
    TTabInformation &tabInfo(int index);

    plat::IWebViewFactory &m_factory;
    std::vector<std::unique_ptr<Tab>> m_tabs;
    plat::IWebView *m_current = nullptr;
    int m_newTabIndex = -1;
    int m_lastTag = 0; // the last page number given
    std::map<const plat::IWebView *, std::unique_ptr<TTabInformation>> m_tabInfo;
    std::map<int, TqxPopupWindow> m_blocked; // key: registration number
    int m_blockedKey = 0;
    QList<QPointer<TfrmPopupBrowser>> m_popups;
    IPostEditorFrame *m_editor = nullptr;
    bool m_editMode = false;
    bool m_infoPanelVisible = false;
    TFaviconCache *m_favicons = nullptr;
    std::unique_ptr<TBackgroundFetch> m_feedFetch; // raw feeds; made on first use
    QString m_feedStyleSheet;
    QString m_serviceAddress;
    QString m_homeAddress;
    TfrmPreviewBrowser *m_preview = nullptr;
    int m_lastPreviewed = -1;
    QString m_lastPreviewAddress;
    QString m_lastPreviewTitle;
    QString m_statusText;
    int m_progress = 0;
};
