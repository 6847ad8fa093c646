#pragma once
// TfrmMainToolBar: the frame at the top of the main window: browser navigation buttons with their
// history menus, the address box with the address history, the web-search box with its engine
// menu, the row of tool buttons the skin arranges, and the update animation. It navigates
// nothing itself: it reports what the user asked for through its events and the main window acts.
#include "mainwindow/ToolBarRules.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QCompleter;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;
class QStringListModel;
class QToolButton;
class TSearchEngine;
class TSearchEngines;
class TTabHistoryItem;
class TTabInformation;

struct TAddressItem {
    QString Url;
    QIcon Icon;
};

class TfrmMainToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameHeight = 70;

    explicit TfrmMainToolBar(QWidget *parent = nullptr);
    ~TfrmMainToolBar() override;

    // --- events ---
    std::function<void(const QString &address)> OnNavigate;
    std::function<void(const QString &url)> OnHistoryItemClick;
    std::function<void(const QPoint &screenPoint)> OnAddFeedClick;
    // The security box was clicked (the certificate window of the shown page).
    std::function<void(const QString &address, const QPoint &screenPoint)> OnShowCertificate;
    // "Change defaults..." of the engine menu.
    std::function<void()> OnChangeSearchDefaults;
    // Enter in the search box.
    std::function<void(const QString &text)> OnSearch;

    // --- skin and buttons ---
    // The skin folder holding "skin.xml"; arranges the tool buttons by its settings.
    void SetSkinFolder(const QString &folder);
    QString SkinFolder() const { return FSkinFolder; }
    // Reads the button settings again and arranges the buttons (after the customisation dialog).
    void ApplyToolbarSettings();
    QColor ButtonColor;
    // A tool button by its tag (1-19) or a navigation button (101-109); null for other tags.
    QToolButton *Button(int tag) const;
    void SetViewKind(int kind);
    void SetToolsLeft(int x);
    void SetDownloading(bool active);

    // --- address box ---
    void SetAddress(const QString &url, const QIcon &icon = QIcon());
    // Lists the address (with its icon) without changing the box's text.
    const TAddressItem &AddAddress(const QString &url, const QIcon &icon = QIcon());
    void ClearAddress();
    int IndexOfAddress(const QString &url) const;
    QStringList AddressList() const;
    QString GetTypedAddress();
    QString LastTypedAddress() const { return FLastTyped; }
    void SetSecurityLevel(int level);
    int SecurityLevel() const { return FSecurityLevel; }
    void SetFeedAvailable(bool available);
    bool FeedAvailable() const { return FFeedAvailable; }

    // --- history ---
    void SetTabInformation(TTabInformation *info);
    // Steps back through the tab's history; answers the address to show ("" when there is none).
    QString GoBack(int steps);
    // Steps forward again through the entries the back steps moved aside, nearest first; answers
    // the address to show ("" when there is none).
    QString GoForward(int steps);
    // Whether a step back (an older page in the tab's history) or forward (a page put aside) is there.
    bool CanStepBack() const;
    bool CanStepForward() const;
    // The entries of a history menu, newest first: text and address.
    QList<QPair<QString, QString>> HistoryMenuEntries(bool forward, const QDateTime &now) const;

    // --- search box ---
    void SetSearchEngines(TSearchEngines *engines);
    TSearchEngine *GetSearchEngine();
    void ChooseSearchEngine(int index);
    QString SearchText() const;
    void AddSearchText(const QString &) {}

    // --- controls ---
    QToolButton *tbBack = nullptr;
    QToolButton *tbForward = nullptr;
    QToolButton *tbRefresh = nullptr;
    QToolButton *tbStop = nullptr;
    QToolButton *tbHome = nullptr;
    QToolButton *sbGo = nullptr;
    QToolButton *mainmenu = nullptr;
    QToolButton *tbForwardHistory = nullptr;
    QToolButton *tbBackHistory = nullptr;
    QLineEdit *edtAddress = nullptr;
    QCompleter *cmbxAddress1 = nullptr;
    QAction *FPageIconAction = nullptr;
    QAction *FSecurityAction = nullptr;
    QAction *FFeedAction = nullptr;
    QLineEdit *cmbxSearch = nullptr;
    QAction *FEngineAction = nullptr;
    QMenu *pmnSearchEngines = nullptr;
    QAction *ChangeDefaults1 = nullptr;
    QMenu *pmnHistory = nullptr;
    QWidget *mbSubscription = nullptr;
    QProgressBar *aniDownloadFeeds = nullptr;
    QTimer *tmrDownloadAnimation = nullptr;
    static constexpr int DownloadAnimationSteps = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *makeButton(int tag, const QString &hint);
    void addressTextEdited(const QString &text);
    void refillAddressList(const QStringList &addresses);
    void stepAddressList(int delta);
    void showHistoryMenu(bool forward);
    void updateAddressIcons();
    void showPlaceholder();

    QString FSkinFolder;
    std::map<int, QToolButton *> FButtons;
    QList<TAddressItem> FHistory;
    QStringListModel *FAddressModel = nullptr;
    QString FLastTyped;
    int FSecurityLevel = 0;
    bool FFeedAvailable = false;
    bool FSelectAllPending = false;
    TTabInformation *FTabInfo = nullptr;
    std::unique_ptr<TTabInformation> FForward;
    TSearchEngines *FEngines = nullptr;
    TSearchEngine *FCurrentEngine = nullptr;
    QString FEngineName;
    bool FPlaceholderShown = true;
    QString FSavedSearchText;
};
