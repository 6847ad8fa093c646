#pragma once
// TfrmBrowser: the browser area of the main window. It wraps the tabbed browser frame and adds
// what the reader needs on top of a browser: typed-address navigation, back and forward, the start
// page, the browsing history, feeds found while browsing, adding a subscription, the message
// history page, reading time, and the rules of the browser's context menu. It reports to the main
// window through On... events the main window assigns.
#include "reader/BrowserRules.h"
#include "reader/BuiltBrowserPages.h"
#include "reader/BrowsingHistory.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class TqxBrowser;
class TqxPreferences;
class TqxSQLite;
class TfrmItems;
struct TArticleRow;
struct TBlogItem;
class TFaviconCache;
namespace plat {
class IWebView;
class IWebViewFactory;
}

class TfrmBrowser : public QWidget {
    Q_OBJECT
public:
    TfrmBrowser(plat::IWebViewFactory &factory, QWidget *parent = nullptr);
    ~TfrmBrowser() override;

    TqxBrowser *brwsrMessage = nullptr;
    QWidget *pnlMessage = nullptr;
    QMenu *pmBrowser = nullptr;
    QTimer *tmrReadTime = nullptr;
    QTimer *tmrPreviewUrl = nullptr;
    // Items of the browser's context menu, by name.
    QAction *item(const QString &name) const;

    void SetPreferences(TqxPreferences *settings);
    // The data folder (ending in "/"): history files, favicons ("favicons/"), styles.
    void SetDataFolder(const QString &folder);
    QString DataFolder() const { return m_dataFolder; }
    // The folder of the installation's files ("rss.xsl", "styles/"); the program's folder by default.
    void SetProgramFolder(const QString &folder);
    void Initialize() {}
    // Shows or hides the first tab's info panel (the user links).
    void SetShowInfoPanel(bool show);

    void Navigate(const QString &address, bool stayInFirstTab, bool background, bool newTab);
    void GoBack(const QString &address);
    void GoForward(const QString &address);
    void ShowDefaultPage();
    // Shows a page the program built in the first tab and makes it active.
    void ShowItemsPage(const QString &html);
    void CloseTab(int index);
    int GetHoveredTabIndex() const;
    void ShowMessageHistory(const TqxMessages &messages);
    // The add-subscription dialog for an address (the main window shows it).
    void AddSubscription(const QString &address, const QString &title);

    // --- articles ---
    void SetStore(TqxSQLite *store) { m_store = store; }
    void SetItemList(TfrmItems *list) { m_items = list; }
    // Builds the article's page with the single-view sheet of the family that owns the style
    // (the "defaultcss" setting for a style of 2 characters or less) and hands it to OnOpenItem.
    // A style of no family, or any failure, shows nothing.
    void ShowArticle(TBlogItem &article, const QString &styleFile);
    void ShowNextArticle();
    void ShowPreviousArticle();
    void ShowNextUnreadArticle();
    void ShowPreviousUnreadArticle();
    bool GetNewspaperView() const { return m_newspaper; }
    void SetNewspaperView(bool on) { m_newspaper = on; }
    void RefreshNewspaperView();
    // The page font size in per cent (stored as "fontsize"); the article on show is shown again.
    void SetFontSize(int size);
    int FontSize() const { return m_fontSize; }
    QString FontFamily() const { return m_fontFamily; }
    void SetFontFamily(const QString &family) { m_fontFamily = family; }
    // The page on show again with another style file, which becomes the current one.
    void RestylePage(const QString &styleFile);
    QString CurrentStyleFile() const { return m_styleFile; }
    void FreeCurrentArticle();
    bool HasCurrentArticle() const { return m_hasArticle; }
    // Transforms an article page (XML naming its style sheet) and shows it in the first tab;
    // false when the page or its style sheet does not transform.
    bool ShowArticlePage(const QString &pageText);
    QString CurrentPageText() const { return m_pageText; }
    // The main window's seams: the page of an article (permalink: the article's own address may
    // be loaded instead), an article was shown, a source's own style file, the newspaper switch
    // changed, the source of a shown article (to mark it in the tree).
    std::function<void(TBlogItem *row, const QString &pageText, bool permalink)> OnOpenItem;
    std::function<void(int32_t sourceId, bool alreadyRead)> OnArticleShown;
    std::function<QString(int32_t sourceId)> OnSourceStyle;
    std::function<void()> OnRefreshNewspaper;
    // Another article is about to be shown: the one shown before and the seconds it was read
    // (the value last handed back through SetArticleContext).
    std::function<void(const TBlogItem &previous, int seconds)> OnArticleLeft;
    // The main window hands the reading seconds back here on every tick.
    void SetArticleContext(int seconds) { m_articleSeconds = seconds; }
    int ArticleContext() const { return m_articleSeconds; }

    // History.
    TBrowsingHistory &History() { return m_history; }
    void AddToHistory(const QString &url, const QString &title, TDateTime lastVisit, TDateTime firstVisit,
                      int32_t initialCount, bool countVisit)
    {
        m_history.AddToHistory(url, title, lastVisit, firstVisit, initialCount, countVisit);
    }
    void AddTypedAddress(const QString &url, const QString &title, bool countVisit, TDateTime visitTime)
    {
        m_history.AddTypedAddress(url, title, countVisit, visitTime);
    }
    void LoadHistory() { m_history.LoadHistory(); }
    void SaveHistory() const { m_history.SaveHistory(); }
    QList<THistoryItem *> GetEnteredUrls() const { return m_history.GetEnteredUrls(); }
    QList<THistoryItem *> GetMostVisited(int n) const { return m_history.GetMostVisited(n); }

    // The context menu for the frame's last request: items set up by the rules, then shown.
    browser_rules::BrowserMenuState PrepareBrowserMenu();
    void PopupBrowserMenu(const QPoint &globalPos);

    // The tab's record of the page it shows (reading analysis).
    struct PageRecord {
        QString url;
        int seconds = 0;
        QString pageText;
    };
    const std::map<int, PageRecord> &PageRecords() const { return m_pageRecords; }
    int activeTab = 0;
    int readSeconds = 0;
    QString searchEngineName = QStringLiteral("Google");
    // The main window's address box text, used when Navigate gets no address.
    std::function<QString()> GetAddressText;

    // Events to the main window.
    std::function<void(const QStringList &feeds, int tab)> OnFeedsFound;
    std::function<void(const QString &address, bool notCurrent, int tab, int image, int lock, const QString &title)>
        OnPageState;
    std::function<void(int seconds)> OnReadTick;
    std::function<void(int tab, const QString &address)> OnNavigating;
    std::function<void(TTabInformation &)> OnTabInfo;
    std::function<void(bool idle, bool busy)> OnBusyChange;
    std::function<void(const QString &pageText, int seconds)> OnPageRead;
    std::function<void(const QString &id, const QString &address)> OnItemLinkClick;
    std::function<void(int kind, const QString &address, const QString &feedXml)> OnFeedDisplayed;
    std::function<void(const QString &text)> OnStatusText;
    std::function<void(int maximum, int position)> OnProgress;
    std::function<void(const QString &address, const QString &title)> OnAddSubscription;
    std::function<void(const QString &text)> OnMessage;

private:
    void onBeforeNavigate(plat::IWebView *view, int tab, const QString &address);
    void showRow(TArticleRow *row);
    // The next (or previous) unread article after the current row; nothing when there is none.
    void showUnreadArticle(bool forward);
    void onDocumentComplete(plat::IWebView *view, const QString &address, int tab, bool notCurrent,
                            const QString &title, bool hasBody, const QString &bodyText);

    std::unique_ptr<TFaviconCache> m_favicons;
    TBrowsingHistory m_history;
    std::map<int, PageRecord> m_pageRecords;
    TqxPreferences *m_settings = nullptr;
    QString m_dataFolder;
    QString m_programFolder;
    TqxSQLite *m_store = nullptr;
    TfrmItems *m_items = nullptr;
    bool m_newspaper = false;
    int m_fontSize = 100;
    QString m_fontFamily = QStringLiteral("Liberation Sans");
    QString m_styleFile;
    QString m_pageText;
    bool m_hasArticle = false;
    std::unique_ptr<TBlogItem> m_article; // the article on show
    std::unique_ptr<TBlogItem> m_previous; // the article shown last, reported when it is left
    int m_articleSeconds = 0;
};
