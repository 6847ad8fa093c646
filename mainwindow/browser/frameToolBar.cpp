/*
 * Builds the main window's two-row tool bar and runs its address box, page history, search box and
 * skinnable buttons. User input leaves through the On... callbacks, and the main window pushes
 * state back in with setters such as SetAddress, SetTabInformation and SetSearchEngines. The
 * address popup is filled from FHistory, filtered by ToolBarRules, and driven by an event filter
 * instead of the completer's own key handling. Back and forward move entries between the current
 * tab's history and FForward, so the two must change together. The search box shows the engine's
 * name as real text, and FPlaceholderShown tells it from a query.
 */
#include "mainwindow/browser/frameToolBar.h"

#include "mainwindow/CustomizeToolbars.h"
#include "platform/ui/IconTable.h"
#include "platform/rtl/DateTime.h"
#include "reader/TabInformation.h"
#include "reader/clsSearchEngines.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One tag ties a button together: it is the key in FButtons, the number of the icon file and the
// id in the skin's settings. Changing a tag here breaks all three links. No row has 13, so
// Button(13) returns null.
struct ButtonRow {
    int tag;
    const char *name;
    const char *hint;
};

// The tool buttons (tag = button id of the skin's settings).
const ButtonRow ToolButtons[] = {
    {1, "tbDownload", "Update subscriptions"},
    {2, "tbBlogSettings", "Change blog settings"},
    {3, "tbSearch", "Shows Quick search"},
    {4, "tbPrint", "Print"},
    {5, "tbStyle", "Change style"},
    {6, "tbPublish", "Publish blog"},
    {7, "tbDeleteBlogitem", "Delete current selected item"},
    {8, "tbAddBlogitem", "Add new blog item"},
    {9, "tbNextItem", "Move to next item"},
    {10, "tbPrevItem", "Move to previous item"},
    {11, "tbNextUnReadItem", "Move to next unread item"},
    {12, "tbPrevUnreadItem", "Move to previous unread item"},
    {14, "tbEditBlogItem", "Edit current selected item"},
    {15, "tbAddFavorite", "Add to favorites"},
    {16, "tbBrowserView", "Show browser only"},
    {17, "tbShowComment", "Show comments"},
    {18, "tbPreferences", "Show preferences"},
    {19, "tbLayout", "Switch to next layout"},
};

QIcon ToolIcon(int tag)
{
    // The bar's own buttons with tags from 101 up and the skinnable ones take their icons from the
    // same numbered "toolbar" set.
    const QString file = plat::IconFile(QStringLiteral("toolbar"), tag);
    return QIcon(file);
}

} // namespace

TfrmMainToolBar::TfrmMainToolBar(QWidget *parent) : QWidget(parent), FForward(std::make_unique<TTabInformation>())
{
    setObjectName(QStringLiteral("mainToolBar"));
    setFixedHeight(FrameHeight);

    tbBack = makeButton(101, QStringLiteral("Back"));
    tbBackHistory = makeButton(109, QStringLiteral("Pages visited before"));
    tbForward = makeButton(102, QStringLiteral("Forward"));
    tbForwardHistory = makeButton(108, QStringLiteral("Pages visited after"));
    tbRefresh = makeButton(103, QStringLiteral("Refresh"));
    tbStop = makeButton(104, QStringLiteral("Stop"));
    tbHome = makeButton(105, QStringLiteral("Home"));
    sbGo = makeButton(106, QStringLiteral("Go"));
    mainmenu = makeButton(107, QStringLiteral("Menu"));
    for (QToolButton *arrow : {tbBackHistory, tbForwardHistory}) {
        arrow->setIconSize(QSize(10, 10));
        arrow->setFixedWidth(14);
    }
    // Nothing can be stepped through yet; SetTabInformation enables these four once a tab is
    // known.
    tbBack->setEnabled(false);
    tbForward->setEnabled(false);
    tbBackHistory->setEnabled(false);
    tbForwardHistory->setEnabled(false);

    edtAddress = new QLineEdit(this);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setPlaceholderText(QStringLiteral("Address"));
    edtAddress->setContextMenuPolicy(Qt::CustomContextMenu);
    FPageIconAction = edtAddress->addAction(QIcon(), QLineEdit::LeadingPosition);
    FFeedAction = edtAddress->addAction(QIcon(plat::IconFile(QStringLiteral("tree"), 20)), QLineEdit::TrailingPosition);
    FFeedAction->setToolTip(QStringLiteral("Click to add feed..."));
    FFeedAction->setVisible(false);
    FSecurityAction = edtAddress->addAction(QIcon(), QLineEdit::TrailingPosition);
    FSecurityAction->setToolTip(QStringLiteral("Click to see certification details"));
    FSecurityAction->setVisible(false);
    FAddressModel = new QStringListModel(this);
    cmbxAddress1 = new QCompleter(FAddressModel, this);
    // Unfiltered mode makes the popup show every row of its model, because refillAddressList has
    // already put just the wanted addresses there.
    cmbxAddress1->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    cmbxAddress1->setMaxVisibleItems(8);
    cmbxAddress1->setWrapAround(true);
    edtAddress->setCompleter(cmbxAddress1);
    edtAddress->installEventFilter(this);
    cmbxAddress1->popup()->installEventFilter(this); // ahead of the completer's own filter
    // QLineEdit sends textEdited for the user's typing but not for setText, so SetAddress and
    // stepAddressList can change the text without filtering the list again.
    connect(edtAddress, &QLineEdit::textEdited, this, &TfrmMainToolBar::addressTextEdited);
    connect(cmbxAddress1, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &text) {
        edtAddress->setText(text);
        edtAddress->end(false);
        FLastTyped = text;
        // The callbacks are tested before use throughout, since calling an empty std::function
        // throws.
        if (OnNavigate)
            OnNavigate(text);
    });
    connect(edtAddress, &QLineEdit::returnPressed, this, [this] {
        // The popup is closed first so that it doesn't stay over the page that is about to load.
        cmbxAddress1->popup()->hide();
        FLastTyped = edtAddress->text();
        if (OnNavigate)
            OnNavigate(FLastTyped);
    });
    connect(FFeedAction, &QAction::triggered, this, [this] {
        if (OnAddFeedClick)
            OnAddFeedClick(QCursor::pos());
    });
    connect(FSecurityAction, &QAction::triggered, this, [this] {
        if (OnShowCertificate)
            OnShowCertificate(edtAddress->text(), QCursor::pos() + QPoint(0, 20));
    });
    connect(edtAddress, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *copy = menu.addAction(QStringLiteral("Copy"), QKeySequence::Copy);
        QAction *cut = menu.addAction(QStringLiteral("Cut"), QKeySequence::Cut);
        QAction *paste = menu.addAction(QStringLiteral("Paste"), QKeySequence::Paste);
        QAction *remove = menu.addAction(QStringLiteral("Delete"), QKeySequence::Delete);
        QAction *all = menu.addAction(QStringLiteral("Select All"), QKeySequence::SelectAll);
        // The menu lives on the stack and exec waits for the choice. Dismissing it returns null,
        // which matches none of the branches.
        QAction *chosen = menu.exec(edtAddress->mapToGlobal(at));
        if (chosen == copy) {
            // With no selection, Copy takes the whole address.
            QApplication::clipboard()->setText(edtAddress->hasSelectedText() ? edtAddress->selectedText()
                                                                             : edtAddress->text());
        } else if (chosen == cut) {
            QApplication::clipboard()->setText(edtAddress->text());
            edtAddress->clear();
        } else if (chosen == paste) {
            edtAddress->setText(QApplication::clipboard()->text());
        } else if (chosen == remove) {
            edtAddress->clear();
        } else if (chosen == all) {
            edtAddress->selectAll();
        }
    });

    cmbxSearch = new QLineEdit(this);
    cmbxSearch->setObjectName(QStringLiteral("cmbxSearch"));
    cmbxSearch->setFixedWidth(180);
    pmnSearchEngines = new QMenu(this);
    // This separator is the boundary SetSearchEngines and ChooseSearchEngine look for: actions
    // above it are engines, those below are fixed commands.
    pmnSearchEngines->addSeparator();
    ChangeDefaults1 = pmnSearchEngines->addAction(QStringLiteral("Change defaults..."), this, [this] {
        if (OnChangeSearchDefaults)
            OnChangeSearchDefaults();
    });
    FEngineAction = cmbxSearch->addAction(ToolIcon(3), QLineEdit::LeadingPosition);
    FEngineAction->setToolTip(QStringLiteral("Search engines"));
    connect(FEngineAction, &QAction::triggered, this,
            [this] { pmnSearchEngines->popup(cmbxSearch->mapToGlobal(QPoint(0, cmbxSearch->height()))); });
    cmbxSearch->installEventFilter(this);
    connect(cmbxSearch, &QLineEdit::returnPressed, this, [this] {
        // The placeholder is ordinary text in the box, so without the flag Enter could search for
        // the engine's name.
        if (OnSearch && !FPlaceholderShown)
            OnSearch(cmbxSearch->text());
    });
    showPlaceholder();

    mbSubscription = new QWidget(this);
    mbSubscription->setObjectName(QStringLiteral("mbSubscription"));
    mbSubscription->setFixedHeight(30);
    for (const ButtonRow &row : ToolButtons) {
        auto *button = new QToolButton(mbSubscription);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setToolTip(QString::fromLatin1(row.hint));
        button->setAutoRaise(true);
        button->setIcon(ToolIcon(row.tag));
        button->setIconSize(QSize(24, 24));
        // The buttons have no layout and start hidden; ApplyToolbarSettings gives them their place
        // and visibility.
        button->hide();
        FButtons[row.tag] = button;
    }
    aniDownloadFeeds = new QProgressBar(this);
    aniDownloadFeeds->setObjectName(QStringLiteral("aniDownloadFeeds"));
    // Stepped by a timer of its own twice a second: the style's busy animation would
    // repaint the window (and compose its web view again) at the screen's frame rate.
    aniDownloadFeeds->setRange(0, DownloadAnimationSteps);
    aniDownloadFeeds->setFixedSize(80, 10);
    aniDownloadFeeds->setTextVisible(false);
    aniDownloadFeeds->hide();
    tmrDownloadAnimation = new QTimer(this);
    tmrDownloadAnimation->setObjectName(QStringLiteral("tmrDownloadAnimation"));
    tmrDownloadAnimation->setInterval(500);
    connect(tmrDownloadAnimation, &QTimer::timeout, this, [this] {
        // The extra one lets the bar reach its full value before it starts again: after
        // DownloadAnimationSteps comes 0.
        aniDownloadFeeds->setValue((aniDownloadFeeds->value() + 1) % (DownloadAnimationSteps + 1));
    });

    pmnHistory = new QMenu(this);
    connect(tbBackHistory, &QToolButton::clicked, this, [this] { showHistoryMenu(false); });
    connect(tbForwardHistory, &QToolButton::clicked, this, [this] { showHistoryMenu(true); });

    auto *top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(tbBack);
    top->addWidget(tbBackHistory);
    top->addWidget(tbForward);
    top->addWidget(tbForwardHistory);
    top->addWidget(tbRefresh);
    top->addWidget(tbStop);
    top->addWidget(tbHome);
    // The stretch of 1 gives the address box all the spare width of the row.
    top->addWidget(edtAddress, 1);
    top->addWidget(sbGo);
    top->addSpacing(6);
    top->addWidget(cmbxSearch);
    top->addWidget(mainmenu);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(mbSubscription, 1);
    bottom->addWidget(aniDownloadFeeds, 0, Qt::AlignVCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

TfrmMainToolBar::~TfrmMainToolBar() = default;

QToolButton *TfrmMainToolBar::makeButton(int tag, const QString &hint)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setIcon(ToolIcon(tag));
    button->setIconSize(QSize(22, 22));
    // The map holds these buttons and the skinnable ones together, so a tag may be used once; a
    // second button with it would replace the first in lookups.
    FButtons[tag] = button;
    return button;
}

QToolButton *TfrmMainToolBar::Button(int tag) const
{
    const auto it = FButtons.find(tag);
    // An unknown tag gives null. The calls here that use the result directly pass tags from the
    // ToolButtons table.
    return it == FButtons.end() ? nullptr : it->second;
}

// ---- skin and buttons ----

void TfrmMainToolBar::SetSkinFolder(const QString &folder)
{
    FSkinFolder = folder;
    ApplyToolbarSettings();
}

// Runs in two passes: first the skin's setting and icon size are gathered for every button, then
// ArrangeToolButtons computes the x positions over the whole set and the results are applied. It
// can be called again whenever the settings change, since nothing is carried over from the
// previous run.
void TfrmMainToolBar::ApplyToolbarSettings()
{
    TclsCustomizeToolbars settings;
    settings.SkinFolder = FSkinFolder;
    std::vector<ToolBarRules::ButtonPlace> places;
    for (const ButtonRow &row : ToolButtons) {
        ToolBarRules::ButtonPlace place;
        place.tag = row.tag;
        // Position and visibility are filled in by reference.
        settings.GetButtonSetting(row.tag, place.position, place.visible);
        QToolButton *button = Button(row.tag);
        // A button without an icon reports size 0 to the arranging step.
        place.size = button->icon().isNull() ? 0 : 24;
        places.push_back(place);
    }
    ToolBarRules::ArrangeToolButtons(places);
    for (const ToolBarRules::ButtonPlace &place : places) {
        QToolButton *button = Button(place.tag);
        button->setVisible(place.visible);
        // A negative x means no place was assigned, and the old geometry stays. A 24 pixel icon
        // gets a 28 by 28 button at y 2, which just fills the strip's height of 30.
        if (place.x >= 0)
            button->setGeometry(place.x, 2, place.size + 4, place.size + 4);
    }
}

void TfrmMainToolBar::SetViewKind(int kind)
{
    mbSubscription->show();
    const ToolBarRules::ViewKindStates states = ToolBarRules::StatesForViewKind(kind);
    // Tags 7, 15, 14 and 8 are delete, add favorite, edit and add blog item; the other buttons are
    // the same for each view kind.
    Button(7)->setEnabled(states.deleteBlogItem);
    Button(15)->setEnabled(states.addFavorite);
    Button(14)->setEnabled(states.editBlogItem);
    Button(8)->setEnabled(states.addBlogItem);
}

void TfrmMainToolBar::SetToolsLeft(int x)
{
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    if (!layout)
        return;
    // Item 1 is the lower row, because the constructor adds the top row first. Changing that order
    // would indent the address row instead.
    auto *bottom = qobject_cast<QHBoxLayout *>(layout->itemAt(1)->layout());
    // The left margin moves the button strip to x; negative values count as 0.
    if (bottom)
        bottom->setContentsMargins(std::max(0, x), 0, 0, 0);
}

void TfrmMainToolBar::SetDownloading(bool active)
{
    aniDownloadFeeds->setVisible(active);
    // The bar goes back to 0 on both start and stop, so the next download doesn't begin in the
    // middle.
    aniDownloadFeeds->setValue(0);
    if (active)
        tmrDownloadAnimation->start();
    else
        tmrDownloadAnimation->stop();
}

// ---- address box ----

const TAddressItem &TfrmMainToolBar::AddAddress(const QString &url, const QIcon &icon)
{
    // Addresses are unique by exact text, so a difference in case makes a second entry. A known
    // address keeps its place and takes the new icon unless that is null, so a page reported
    // without an icon doesn't lose the one remembered. The returned reference points into FHistory
    // and holds only until the list changes.
    int index = IndexOfAddress(url);
    if (index < 0) {
        FHistory.append({url, icon});
        index = int(FHistory.size()) - 1;
    } else if (!icon.isNull()) {
        FHistory[index].Icon = icon;
    }
    return FHistory[index];
}

void TfrmMainToolBar::SetAddress(const QString &url, const QIcon &icon)
{
    const TAddressItem &item = AddAddress(url, icon);
    edtAddress->setText(url);
    // The stored icon is used, not the argument, so a null argument still shows the icon known
    // from an earlier visit.
    FPageIconAction->setIcon(item.Icon);
}

void TfrmMainToolBar::ClearAddress()
{
    cmbxAddress1->popup()->hide();
    // The level and the feed flag must be reset before updateAddressIcons, which derives the icons
    // from them. FHistory is kept, so the list still offers the old addresses.
    FSecurityLevel = 0;
    FFeedAvailable = false;
    updateAddressIcons();
    FPageIconAction->setIcon(QIcon());
    edtAddress->clear();
}

int TfrmMainToolBar::IndexOfAddress(const QString &url) const
{
    for (int i = 0; i < FHistory.size(); ++i)
        if (FHistory[i].Url == url)
            return i;
    return -1;
}

QStringList TfrmMainToolBar::AddressList() const
{
    QStringList list;
    for (const TAddressItem &item : FHistory)
        list << item.Url;
    return list;
}

QString TfrmMainToolBar::GetTypedAddress()
{
    // Reading the box also records its text as the last typed address, as Enter and a pick from
    // the list do.
    FLastTyped = edtAddress->text();
    return FLastTyped;
}

void TfrmMainToolBar::SetSecurityLevel(int level)
{
    FSecurityLevel = level;
    updateAddressIcons();
}

void TfrmMainToolBar::SetFeedAvailable(bool available)
{
    FFeedAvailable = available;
    updateAddressIcons();
}

void TfrmMainToolBar::updateAddressIcons()
{
    ToolBarRules::SecurityInfo info;
    // A level of 0 or less skips the lookup, and a level that GetSecurityInfo doesn't know hides
    // the icon too. The info is read below only when the lookup succeeded.
    const bool secure = FSecurityLevel > 0 && ToolBarRules::GetSecurityInfo(FSecurityLevel, info);
    FSecurityAction->setVisible(secure);
    if (secure) {
        FSecurityAction->setIcon(QIcon(plat::IconFile(QStringLiteral("security"), info.icon)));
        FSecurityAction->setText(info.text);
        FSecurityAction->setToolTip(info.text + QStringLiteral("\nClick to see certification details"));
    }
    FFeedAction->setVisible(FFeedAvailable);
}

void TfrmMainToolBar::refillAddressList(const QStringList &addresses)
{
    FAddressModel->setStringList(addresses);
    // The popup shows between 1 and 8 rows: 0 addresses give 1, 3 give 3 and 20 give 8.
    cmbxAddress1->setMaxVisibleItems(std::min<int>(8, std::max<int>(1, addresses.size())));
}

void TfrmMainToolBar::addressTextEdited(const QString &text)
{
    // The icon belonged to the page whose address was in the box, and the edited text no longer
    // names that page.
    FPageIconAction->setIcon(QIcon());
    // The list follows the text the box really holds (any layout, any script).
    const QStringList matches = ToolBarRules::FilterAddresses(AddressList(), text);
    refillAddressList(matches);
    if (matches.isEmpty() || text.isEmpty()) {
        cmbxAddress1->popup()->hide();
        return;
    }
    // The model already holds just the matches, so the empty prefix keeps the completer from
    // applying a match of its own.
    cmbxAddress1->setCompletionPrefix(QString());
    cmbxAddress1->complete();
}

// Moves the popup's current row by one and copies its address into the box, wrapping at both ends.
// Only the sign of delta counts.
void TfrmMainToolBar::stepAddressList(int delta)
{
    QAbstractItemView *popup = cmbxAddress1->popup();
    const int rows = popup->model()->rowCount();
    if (rows == 0)
        return;
    // No current row counts as -1. With 3 rows, down goes from -1 to 0 and from 2 back to 0; up
    // goes from -1 or 0 to 2.
    const int current = popup->currentIndex().isValid() ? popup->currentIndex().row() : -1;
    int next = 0;
    if (delta > 0)
        next = current + 1 >= rows ? 0 : current + 1;
    else
        next = current <= 0 ? rows - 1 : current - 1;
    const QModelIndex index = popup->model()->index(next, 0);
    popup->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Setting the text this way doesn't refilter the list, so the rows stay put while the user
    // steps through them.
    edtAddress->setText(index.data().toString());
    edtAddress->end(false);
}

bool TfrmMainToolBar::eventFilter(QObject *watched, QEvent *event)
{
    // While the popup is open it receives the keys, and this filter was installed last, so Qt asks
    // it first. Returning true ends the key here, so neither the completer nor the line edit
    // handles the same arrow or Enter again.
    if (watched == cmbxAddress1->popup() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            stepAddressList(1);
            return true;
        case Qt::Key_Up:
            stepAddressList(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            cmbxAddress1->popup()->hide();
            // stepAddressList has already copied the chosen row into the box, so its text is the
            // address to open, whether typed or picked.
            FLastTyped = edtAddress->text();
            if (OnNavigate)
                OnNavigate(FLastTyped);
            return true;
        default:
            break;
        }
    }
    if (watched == edtAddress) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Down in the box with the list closed opens the full history, not just the matches
            // for the current text.
            if (key->key() == Qt::Key_Down && !cmbxAddress1->popup()->isVisible()) {
                refillAddressList(AddressList());
                if (!FHistory.isEmpty()) {
                    cmbxAddress1->setCompletionPrefix(QString());
                    cmbxAddress1->complete();
                    // Clearing also drops the current row, so the step that follows lands on row 0
                    // and not after a row left from an earlier popup.
                    cmbxAddress1->popup()->selectionModel()->clear();
                    stepAddressList(1);
                }
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // The first click that gives the box focus selects the whole address, and later clicks
            // just place the cursor. The selection waits for the mouse release because the press
            // itself sets the cursor and would undo it.
            FSelectAllPending = true;
        } else if (event->type() == QEvent::FocusOut) {
            FSelectAllPending = false;
        } else if (event->type() == QEvent::MouseButtonRelease && FSelectAllPending) {
            FSelectAllPending = false;
            edtAddress->selectAll();
        }
    } else if (watched == cmbxSearch) {
        if (event->type() == QEvent::FocusIn) {
            // The grey style goes away with the placeholder text, so the user types in the normal
            // colours.
            cmbxSearch->setStyleSheet(QString());
            if (FPlaceholderShown) {
                FSavedSearchText = cmbxSearch->text();
                cmbxSearch->clear();
                FPlaceholderShown = false;
            }
        } else if (event->type() == QEvent::KeyPress) {
            // The filter runs before the box handles the key. Enter in an empty box therefore sets
            // the flag and the returnPressed handler starts no search; Enter after a typed query
            // finds text, clears the flag and the search goes out.
            FPlaceholderShown = cmbxSearch->text().isEmpty();
        } else if (event->type() == QEvent::FocusOut) {
            if (cmbxSearch->text().isEmpty())
                showPlaceholder();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- history ----

void TfrmMainToolBar::SetTabInformation(TTabInformation *info)
{
    // The pointer is kept and read by later history calls, so set another tab or null before the
    // old one is deleted. Null disables all four buttons. Their state comes from the tab's
    // canGoBack and canGoForward, while CanStepBack and CanStepForward look at the recorded
    // entries.
    FTabInfo = info;
    const bool back = info && info->canGoBack;
    const bool forward = info && info->canGoForward;
    tbBack->setEnabled(back);
    tbBackHistory->setEnabled(back);
    tbForward->setEnabled(forward);
    tbForwardHistory->setEnabled(forward);
}

// The newest entry is the page being shown, so a step back puts that one aside and answers with
// the entry before it. From A, B, C, GoBack(1) moves C to FForward and returns B, which stays in
// the history. With more steps than entries everything moves over and the result is empty.
QString TfrmMainToolBar::GoBack(int steps)
{
    if (!FTabInfo)
        return QString();
    for (int i = 0; i < steps; ++i) {
        const std::shared_ptr<TTabHistoryItem> last = FTabInfo->GetLast();
        if (!last)
            break;
        // The shared pointer is stored in FForward before DeleteLast, so the entry survives its
        // removal from the tab. The visit time as key keeps the entries in the order they were
        // visited.
        FForward->history.emplace(TTabInformation::KeyOf(last->visitTime), last);
        FTabInfo->DeleteLast();
    }
    const std::shared_ptr<TTabHistoryItem> newest = FTabInfo->GetLast();
    return newest ? newest->url : QString();
}

QString TfrmMainToolBar::GoForward(int steps)
{
    if (!FTabInfo)
        return QString();
    QString address;
    for (int i = 0; i < steps && !FForward->history.empty(); ++i) {
        // The oldest entry put aside is the page the last back step left.
        const auto nearest = FForward->history.begin();
        // The item is copied out first because erase makes the iterator invalid.
        const std::shared_ptr<TTabHistoryItem> item = nearest->second;
        FForward->history.erase(nearest);
        FTabInfo->AddHistoryItem(item);
        address = item->url;
    }
    // Asking for more steps than there are stops at the last entry; with nothing put aside the
    // result is empty.
    return address;
}

bool TfrmMainToolBar::CanStepBack() const
{
    // One entry is just the page being shown, so going back needs at least two.
    return FTabInfo && FTabInfo->history.size() > 1;
}

bool TfrmMainToolBar::CanStepForward() const
{
    return FTabInfo && !FForward->history.empty();
}

QList<QPair<QString, QString>> TfrmMainToolBar::HistoryMenuEntries(bool forward, const QDateTime &now) const
{
    QList<QPair<QString, QString>> entries;
    const TTabInformation *source = forward ? FForward.get() : FTabInfo;
    if (!source)
        return entries;
    // Walking the map backwards lists the latest visits first. For the back list that puts the
    // page being shown at the top; for the forward list, the page farthest ahead.
    for (auto it = source->history.rbegin(); it != source->history.rend(); ++it) {
        const TTabHistoryItem &item = *it->second;
        // The time is passed in as now, so the result depends on no clock of its own.
        const int minutes = ToolBarRules::MinutesSince(plat::QDateTimeFromDateTime(item.visitTime), now);
        entries.append({ToolBarRules::HistoryItemText(item.title, minutes), item.url});
    }
    return entries;
}

void TfrmMainToolBar::showHistoryMenu(bool forward)
{
    pmnHistory->clear();
    for (const auto &entry : HistoryMenuEntries(forward, QDateTime::currentDateTime())) {
        // The action outlives the loop's entry, so the lambda takes its own copy of the address.
        const QString url = entry.second;
        pmnHistory->addAction(entry.first, this, [this, url] {
            if (OnHistoryItemClick)
                OnHistoryItemClick(url);
        });
    }
    // With no entries no menu pops up.
    if (!pmnHistory->isEmpty())
        pmnHistory->popup(QCursor::pos());
}

// ---- search box ----

void TfrmMainToolBar::showPlaceholder()
{
    // The engine's name in grey stands in the empty box.
    cmbxSearch->setText(FEngineName);
    cmbxSearch->setStyleSheet(QStringLiteral("QLineEdit { background: #EAEAEA; color: #808080; }"));
    // Code that reads the box must check this flag, as SearchText does by returning an empty
    // string while it is set.
    FPlaceholderShown = true;
}

QString TfrmMainToolBar::SearchText() const { return FPlaceholderShown ? QString() : cmbxSearch->text(); }

// Can be called again after the engines change: the old entries are removed first. Null leaves
// just the separator and the fixed command in the menu.
void TfrmMainToolBar::SetSearchEngines(TSearchEngines *engines)
{
    FEngines = engines;
    // The engines stand above the separator and "Change defaults...", in list order.
    const QList<QAction *> actions = pmnSearchEngines->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            break;
        pmnSearchEngines->removeAction(action);
        // Deleting later lets an action finish if this call came from its own trigger.
        action->deleteLater();
    }
    if (!engines)
        return;
    // With the engines gone the first action is the separator. Inserting each one before it keeps
    // the list's order.
    QAction *first = pmnSearchEngines->actions().value(0);
    const std::vector<TSearchEngine *> list = engines->GetEngines();
    for (int index = 0; index < int(list.size()); ++index) {
        TSearchEngine *engine = list[size_t(index)];
        auto *action = new QAction(engine->Name, pmnSearchEngines);
        action->setCheckable(true);
        action->setChecked(engine->Default);
        if (QFile::exists(engine->Icon))
            action->setIcon(QIcon(engine->Icon));
        // The action carries the engine's position and not its pointer, so ChooseSearchEngine
        // looks the engine up in the current list.
        connect(action, &QAction::triggered, this, [this, index] { ChooseSearchEngine(index); });
        pmnSearchEngines->insertAction(first, action);
        if (engine->Default) {
            pmnSearchEngines->setDefaultAction(action);
            // If several engines are marked as default, the last one wins.
            FCurrentEngine = engine;
            FEngineName = engine->Name;
            // While the user is in the box its text is left alone; otherwise a query being typed
            // would be replaced.
            if (!cmbxSearch->hasFocus())
                showPlaceholder();
        }
    }
}

TSearchEngine *TfrmMainToolBar::GetSearchEngine()
{
    // When no engine has been chosen or marked as default, the first in the list is taken and
    // remembered. Without a list, or with an empty one, the result is null.
    if (!FCurrentEngine && FEngines && FEngines->Count() > 0)
        FCurrentEngine = FEngines->GetEngines().front();
    return FCurrentEngine;
}

void TfrmMainToolBar::ChooseSearchEngine(int index)
{
    if (!FEngines)
        return;
    const std::vector<TSearchEngine *> list = FEngines->GetEngines();
    // The index was fixed when the menu was filled, and the list may have become shorter since.
    if (index < 0 || index >= int(list.size()))
        return;
    int position = 0;
    for (QAction *action : pmnSearchEngines->actions()) {
        if (action->isSeparator())
            break;
        // Exactly the chosen row gets the check mark: index 1 of three engines checks the second
        // and clears the others.
        action->setChecked(position++ == index);
    }
    FCurrentEngine = list[size_t(index)];
    FEngineName = FCurrentEngine->Name;
    // The name in the box is refreshed only while the placeholder is showing, so a typed query
    // survives a change of engine.
    if (FPlaceholderShown)
        showPlaceholder();
}
