#pragma once
// TBrowserCommands: the main window's browser, tab, address, favorites and preview commands.
// The main form makes one over its browser area, puts the actions into its menus and tool bar,
// and assigns the On... events to what it owns (the tool bar's histories, the favorites dialog,
// the feed probe, the subscription dialog).
#include "mainwindow/browser/BrowserCommandRules.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class TfrmBrowser;
class TqxPreferences;
class TfrmPreviewBrowser;
namespace plat {
class IWebViewFactory;
}

// A feed link that the probe confirmed.
struct TFeedLinkRecord {
    QString title;
    QString address;
    int kind = 0; // 0 RSS, 1 Atom, 2 RDF
};

class TBrowserCommands : public QObject {
    Q_OBJECT
public:
    TBrowserCommands(TfrmBrowser &browser, plat::IWebViewFactory &factory, QObject *parent = nullptr);
    ~TBrowserCommands() override;

    void SetPreferences(TqxPreferences *settings) { m_settings = settings; }

    QAction *aBrowserBack = nullptr;
    QAction *aBrowserForward = nullptr;
    QAction *aBrowserRefresh = nullptr;
    QAction *aBrowserStop = nullptr;
    QAction *aNewTab = nullptr;
    QAction *aAddFavorite = nullptr;
    QAction *aAddCurrentPageToFavorite = nullptr;
    QAction *aPreviewUrl = nullptr;
    QAction *aRSSAddfeed = nullptr;
    QMenu *pmnAddLinks = nullptr;

    // Commands.
    void aBrowserBackExecute();
    void aBrowserForwardExecute();
    void SearchBoxEnter(const QString &text, const QString &prefix, const QString &suffix);
    void Search2Click(const QString &prefix, const QString &suffix);
    void GoClick(const QString &addressText);
    void OpenHomePages(bool mainTab);
    void Copy1Click();
    void Copylink1Click();
    void Copyimagelink1Click();
    void Viewimage1Click();
    void ViewsourceHtmlClick();
    void Previewlink1Click();
    void ShowPagePreview(); // the link-preview timer's tick

    // Handlers of the browser area's events.
    void BrowserHistoryChanged(bool canGoBack, bool canGoForward);
    void FeedDiscovery(const QStringList &feeds, int tab);
    bool FeedLinksFound(const QList<TFeedLinkRecord> &links);
    QString RememberedFeedAddress() const { return m_feedAddress; }
    void ClearRememberedFeedAddress() { m_feedAddress.clear(); }
    TfrmPreviewBrowser *PreviewWindow() const { return m_preview; }

    // Seams to the rest of the main window.
    std::function<QString()> OnBackAddress;    // the tool bar's back history steps (empty: none)
    std::function<QString()> OnForwardAddress; // the tool bar's forward history steps
    std::function<void(const QString &title, const QString &address)> OnAddFavorite;
    std::function<void(const QStringList &feeds, int tab)> OnProbeFeeds; // starts the feed probe
    std::function<void(bool on)> OnFeedIcon;                              // the tool bar's feed icon

private:
    TfrmBrowser &m_browser;
    plat::IWebViewFactory &m_factory;
    TqxPreferences *m_settings = nullptr;
    TfrmPreviewBrowser *m_preview = nullptr;
    QString m_feedAddress;
    QString m_previewLink; // the link the mouse rests on, previewed when the timer fires
};
