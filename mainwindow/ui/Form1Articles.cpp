// TForm1: the article list and the article page: showing a node's articles, the article
// commands (next and previous, marks, flags, interest, rows shown), layouts, page styles and
// text sizes, and the highlight words.
#include "mainwindow/ui/Form1.h"

#include "core/GlobalQuillbox.h"
#include "core/MarloFilter.h"
#include "core/model/qxFlags.h"
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "feeds/VocaBase.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/QuickSearch.h"
#include "mainwindow/ui/Form1UpdateParts.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/articles/ArticleCommands.h"
#include "mainwindow/BlogTreeRules.h"
#include "mainwindow/articles/ShowItems.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/formCalendar.h"
#include "mainwindow/ui/formProgress.h"
#include "mainwindow/ui/formRSSNavigation.h"
#include "platform/rtl/Color.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "reader/ArticleListModel.h"
#include "reader/ArticleStyles.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formFlags.h"
#include "reader/ui/formRssItems.h"
#include "reader/ui/frameWordHiLite.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

using namespace article_commands;

namespace {

// Creates a named command owned by owner, so Qt deletes it along with the form. The hint becomes
// both tool tip and status text. Its first character is read to see whether there is one, so hint
// may be empty but must not be null.
QAction *makeAction(QObject *owner, const char *name, const char *caption, const char *hint = "")
{
    auto *action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    if (*hint) {
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
    }
    return action;
}

// Turns a colour setting into a QColor. Text that StringToColor cannot parse ends in the catch and
// gives the fallback, so a damaged setting costs one colour and does not stop the settings from
// being applied. The channels are taken apart one by one because TColor keeps red in its lowest
// byte: 0x00FFFF is red 255, green 255, blue 0, which is yellow.
QColor colourSetting(const QString &text, const QColor &fallback)
{
    try {
        const TColor rgb = ColorToRGB(StringToColor(text));
        return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    } catch (...) {
        return fallback;
    }
}

// The subscription tree's connecting lines ("Show tree lines"): dotted lines from each node to
// its parent's line, drawn under the style's own branch arrows.
class TTreeLinesStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Only the branch cells get lines. The base style is called afterwards for every element,
        // so its arrow lands on top of the dots, and the save and restore around the drawing keep
        // the dotted pen from leaking into that call.
        if (element == PE_IndicatorBranch) {
            painter->save();
            QPen pen(option->palette.color(QPalette::Mid));
            pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            const QRect r = option->rect;
            const QPoint centre = r.center();
            // Qt sets State_Item in the cell next to the node itself and State_Sibling where
            // another node follows at that level. The last child therefore gets an L (top to
            // centre, then right), a child with a later sibling gets a T, and an outer column that
            // merely passes by gets a straight vertical line.
            if (option->state & State_Item) {
                painter->drawLine(centre.x(), r.top(), centre.x(), centre.y());
                painter->drawLine(centre.x(), centre.y(), r.right(), centre.y());
            }
            if (option->state & State_Sibling)
                painter->drawLine(centre.x(), r.top(), centre.x(), r.bottom());
            painter->restore();
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// Kinds whose node stands for a single source. setUpShowItems limits the list to such a node's
// source ID, and showDateRangeNotice counts left-out articles for them. The read list kind is not
// among them, so setUpShowItems tests for it separately.
bool isSourceKind(uint8_t kind)
{
    return kind == nkFeed || kind == nkWebPage || kind == 5 || kind == nkEmailSource;
}

} // namespace

// Builds the list, its callbacks and its commands without reading a preference;
// prepareArticleViews applies those afterwards. The splitter spItems, mainBrowser, frmBlogTree1,
// tMarkRead and mnuBrowser must exist already, since they are used here. The callbacks capture
// this and look up nodes by source ID at the time of the call, so they keep working after the tree
// has been rebuilt.
void TForm1::buildArticleViews()
{
    pnlGridContainer = new QWidget(spItems);
    pnlGridContainer->setObjectName(QStringLiteral("pnlGridContainer"));
    auto *grid = new QVBoxLayout(pnlGridContainer);
    grid->setContentsMargins(0, 0, 0, 0);
    frmItems1 = new TfrmItems(pnlGridContainer);
    lblDateRange = new QLabel(pnlGridContainer);
    lblDateRange->setObjectName(QStringLiteral("lblDateRange"));
    lblDateRange->setWordWrap(true);
    lblDateRange->setTextFormat(Qt::RichText);
    lblDateRange->setContentsMargins(6, 3, 6, 3);
    lblDateRange->setAutoFillBackground(true);
    lblDateRange->setBackgroundRole(QPalette::ToolTipBase);
    lblDateRange->setForegroundRole(QPalette::ToolTipText);
    // Hidden until showDateRangeNotice finds a range in force. Whichever link in the label is
    // clicked, the handler below clears the range; it does not look at the link's target.
    lblDateRange->hide();
    connect(lblDateRange, &QLabel::linkActivated, this, [this] { ClearArticleDateRange(); });
    grid->addWidget(lblDateRange);
    grid->addWidget(frmItems1);
    // Being created with the splitter as parent already put the panel into it, at the end;
    // inserting it again at 0 moves it to the front. With stretch 0 for the list and 1 for its
    // neighbour, the extra room of a larger window goes to the neighbour.
    spItems->insertWidget(0, pnlGridContainer);
    spItems->setStretchFactor(0, 0);
    spItems->setStretchFactor(1, 1);
    spItems->setSizes({190, 420});
    frmItems1->GetItemTree()->Images = [](int index) {
        return plat::TableIcon(QStringLiteral("articles"), index);
    };
    lblNormalRead = new QLabel(QStringLiteral("00"), this);
    lblNormalRead->setObjectName(QStringLiteral("lblNormalRead"));
    lblNormalRead->setToolTip(QStringLiteral("Reading time of the unread articles"));
    lblSkimRead = new QLabel(QStringLiteral("00"), this);
    lblSkimRead->setObjectName(QStringLiteral("lblSkimRead"));
    lblSkimRead->setToolTip(QStringLiteral("Skimming time"));
    lblSpeedRead = new QLabel(QStringLiteral("00"), this);
    lblSpeedRead->setObjectName(QStringLiteral("lblSpeedRead"));
    lblSpeedRead->setToolTip(QStringLiteral("Speed reading time"));
    for (QLabel *label : {lblNormalRead, lblSkimRead, lblSpeedRead})
        statusBar()->insertPermanentWidget(0, label);
    frmItems1->ShowArticle = [this](TBlogItem &row) { mainBrowser->ShowArticle(row, sourceStyle(row.sourceID)); };
    // Each call moves the source's unread count by one, up or down, through ChangeUnreadCount; a
    // source without a node in the tree is passed on as null and ignored there.
    frmItems1->OnSourceMarkChanged = [this](int32_t sourceId, bool read) {
        ChangeUnreadCount(FindSourceNode(sourceId), read);
    };
    mainBrowser->SetItemList(frmItems1);
    mainBrowser->OnOpenItem = [this](TBlogItem *row, const QString &page, bool permalink) {
        OpenItem(row, page, permalink);
    };
    mainBrowser->OnArticleShown = [this](int32_t sourceId, bool alreadyRead) { ItemSelected(sourceId, alreadyRead); };
    // sourceStyle answers with the default style for an unknown source, so the check for a
    // subscription has to come first: it is what lets the caller tell "no subscription" from
    // "subscription without a style of its own".
    mainBrowser->OnSourceStyle = [this](int32_t sourceId) -> QString {
        TBlogTreeNode *node = FindSourceNode(sourceId);
        if (!node || !dynamic_cast<TqxSubscription *>(node->data.source))
            return QString(); // null: no subscription, nothing shown
        return sourceStyle(sourceId);
    };
    // Whether the page carries every article or one is decided while a load is set up (AllOnPage
    // in setUpShowItems). Switching between the two views therefore takes a new load of the list,
    // not just a redraw of the page.
    mainBrowser->OnRefreshNewspaper = [this] {
        aRSSNewpaper->setIcon(plat::TableIcon(QStringLiteral("browser"), mainBrowser->GetNewspaperView() ? 6 : 5));
        RefreshShownArticles();
    };
    connect(tMarkRead, &QTimer::timeout, this, &TForm1::tMarkReadTimer);
    // Opening a node of the subscription tree shows what it holds.
    frmBlogTree1->OnShowNode = [this](uint8_t kind, TBlogTreeNode *node, const QString &style,
                                      const TMarloFilter *filter) {
        // TreeNodeSelected wants a filter it may change, while the tree hands out a const one, so
        // a local copy is passed. The copy lives until the load, which runs inside this call, is
        // over. A null filter stays null, which makes setUpShowItems use the window's own filter
        // instead of an empty one.
        TMarloFilter copy;
        if (filter)
            copy = *filter;
        TreeNodeSelected(kind, node, style, filter ? &copy : nullptr);
    };
    frmBlogTree1->FindStyleFamily = [this](const QString &styleFile) {
        TStyleFamilyFiles files;
        const QList<TArticleStyleFamily> families =
            article_styles::LoadFamilies(GetDataFolder() + QStringLiteral("styles/"));
        // family points into the local list, so the three file names are copied out before the
        // list goes out of scope.
        if (const TArticleStyleFamily *family = article_styles::FindByStyleFile(families, styleFile)) {
            files.found = true;
            files.overview = family->overview;
            files.multiview = family->multiview;
            files.singleview = family->singleview;
        }
        return files;
    };
    treeSeams.ShowArticles = [this] { RefreshShownArticles(); };
    treeSeams.ShowListPanel = [this](int kind) { ShowListPanel(uint8_t(kind)); };
    treeSeams.MarkSubtreeRead = [this](TBlogTreeNode *node) { MarkSubtreeRead(node); };

    // The highlight words, a panel the "View" menu shows.
    hilitewords = new TfrmWordHiLite(this);
    hilitewords->OnHighlight = [this] { HighlightWords(); };
    pnlHiliteWords = new QDockWidget(QStringLiteral("Highlight Words"), this);
    pnlHiliteWords->setObjectName(QStringLiteral("pnlHiliteWords"));
    pnlHiliteWords->setWidget(hilitewords);
    pnlHiliteWords->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::LeftDockWidgetArea, pnlHiliteWords);
    pnlHiliteWords->hide();

    // Commands.
    aRSSNext = makeAction(this, "aRSSNext", "Next", "Move to next item");
    aRSSNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    aRSSPrevious = makeAction(this, "aRSSPrevious", "Previous", "Move to previous item");
    aRSSPrevious->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    aNextUnread = makeAction(this, "aNextUnread", "Next unread", "Move to next unread feed item");
    aNextUnread->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    aPreviousUnread = makeAction(this, "aPreviousUnread", "Previous Unread", "Move to previous unread feed item");
    aPreviousUnread->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    aRSSNext->setIcon(plat::TableIcon(QStringLiteral("browser"), 1));
    aRSSPrevious->setIcon(plat::TableIcon(QStringLiteral("browser"), 0));
    // The numbers are the commands navigate understands: 0 next, 1 previous, 2 next unread, 3
    // previous unread. It also keeps the last one in LastNavigation for the decision when to mark
    // an article read.
    connect(aRSSNext, &QAction::triggered, this, [this] { navigate(0); });
    connect(aRSSPrevious, &QAction::triggered, this, [this] { navigate(1); });
    connect(aNextUnread, &QAction::triggered, this, [this] { navigate(2); });
    connect(aPreviousUnread, &QAction::triggered, this, [this] { navigate(3); });
    aRSSNewpaper = makeAction(this, "aRSSNewpaper", "Show as List", "Shows the subscription items as a list");
    aRSSNewpaper->setCheckable(true);
    aRSSNewpaper->setIcon(plat::TableIcon(QStringLiteral("browser"), 5));
    connect(aRSSNewpaper, &QAction::toggled, this, [this](bool on) {
        mainBrowser->SetNewspaperView(on);
        mainBrowser->RefreshNewspaperView();
    });
    aRSSShowRead = makeAction(this, "aRSSShowRead", "Show Read", "Show read items");
    aRSSShowRead->setCheckable(true);
    // Ticked before the signal is connected, so the starting state makes no call into the list.
    // ItemsShown hands both ticks to the list again after a load.
    aRSSShowRead->setChecked(true);
    connect(aRSSShowRead, &QAction::toggled, this, [this](bool on) { frmItems1->SetShowRead(on); });
    aRSSShowUnread = makeAction(this, "aRSSShowUnread", "Show Unread", "Show unread items");
    aRSSShowUnread->setCheckable(true);
    aRSSShowUnread->setChecked(true);
    connect(aRSSShowUnread, &QAction::toggled, this, [this](bool on) { frmItems1->SetShowUnread(on); });
    aShowItemDescription = makeAction(this, "aShowItemDescription", "Show Article Description",
                                      "Show short description  under each item");
    aShowItemDescription->setCheckable(true);
    connect(aShowItemDescription, &QAction::toggled, this, [this](bool on) {
        frmItems1->SetShowDescription(on);
        ExpandArticleRows();
    });
    aGroupByDate = makeAction(this, "aGroupByDate", "Group by date");
    aGroupByDate->setCheckable(true);
    // Deleted articles stay in the store (struck out of the normal lists); this view lists them so
    // that UnDelete can bring them back.
    aShowDeleted = makeAction(this, "aShowDeleted", "Show Deleted Articles",
                              "List the deleted articles of the chosen subscription");
    aShowDeleted->setCheckable(true);
    // Connected to toggled, not triggered, because SetDeletedView depends on it: when code calls
    // that method, it ticks this action and expects to be called back through the signal. With
    // triggered, which fires for the user's click but not for setChecked, such a call would change
    // the tick and nothing else.
    connect(aShowDeleted, &QAction::toggled, this, [this](bool on) { SetDeletedView(on); });

    // The article list's popup menu.
    pmnBlogItemList = new QMenu(this);
    pmnBlogItemList->setObjectName(QStringLiteral("pmnBlogItemList"));
    QAction *remove = pmnBlogItemList->addAction(QStringLiteral("Delete"), this, &TForm1::Delete1Click);
    remove->setObjectName(QStringLiteral("Delete1"));
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction *undelete = pmnBlogItemList->addAction(QStringLiteral("UnDelete"), this, &TForm1::UnDelete1Click);
    undelete->setObjectName(QStringLiteral("UnDelete1"));
    undelete->setEnabled(false);
    // Kept in a member because SetDeletedView switches it on and off. The same action object also
    // sits in the Articles menu, so both places share one enabled state.
    UnDelete1 = undelete;
    QAction *selectAll = pmnBlogItemList->addAction(QStringLiteral("Select All"), this,
                                                    [this] { frmItems1->vrtlBlogItems->selectAll(); });
    selectAll->setObjectName(QStringLiteral("SelectAll1"));
    pmnBlogItemList->addAction(aRSSShowRead);
    pmnBlogItemList->addAction(aRSSShowUnread);
    QAction *read = pmnBlogItemList->addAction(QStringLiteral("Mark Read"), this, &TForm1::Markread1Click);
    read->setObjectName(QStringLiteral("Read1"));
    read->setShortcut(QKeySequence(Qt::Key_BracketRight));
    QAction *unread = pmnBlogItemList->addAction(QStringLiteral("Mark Unread"), this, &TForm1::Unread1Click);
    unread->setObjectName(QStringLiteral("Unread1"));
    unread->setShortcut(QKeySequence(Qt::Key_BracketLeft));
    Flags1 = pmnBlogItemList->addMenu(QStringLiteral("Flags"));
    Flags1->setObjectName(QStringLiteral("Flags1"));
    pmnBlogItemList->addAction(aShowItemDescription);
    QAction *interesting = pmnBlogItemList->addAction(QStringLiteral("Mark Interesting"), this,
                                                      [this] { MarkInterest(+50); });
    interesting->setObjectName(QStringLiteral("MarkInteresting1"));
    QAction *dull = pmnBlogItemList->addAction(QStringLiteral("Mark Not Interesting"), this,
                                               [this] { MarkInterest(-50); });
    dull->setObjectName(QStringLiteral("MarkNotInteresting1"));
    frmItems1->vrtlBlogItems->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda copies the local action pointers, which stay valid because the menu owns the
    // actions. The position of this signal is given in the coordinates of the list's viewport, not
    // of the widget with its header, so the viewport has to do the mapping; otherwise the menu
    // would open too high by the height of the header.
    connect(frmItems1->vrtlBlogItems, &QWidget::customContextMenuRequested, this, [=, this](const QPoint &pos) {
        const bool row = frmItems1->FocusedRow() != nullptr;
        for (QAction *action : {remove, read, unread, Flags1->menuAction()})
            action->setEnabled(row);
        undelete->setEnabled(FDeletedView && row);
        pmnBlogItemList->popup(frmItems1->vrtlBlogItems->viewport()->mapToGlobal(pos));
    });
    // The keys work while the list has the focus.
    frmItems1->vrtlBlogItems->addActions({remove, read, unread});
    // By default a shortcut works in the whole window, so the bracket keys would mark articles
    // while the user types a bracket into a text field. The narrower context needs the actions to
    // be attached to the list widget itself, which the line above does.
    for (QAction *action : {remove, read, unread})
        action->setShortcutContext(Qt::WidgetShortcut);

    // Menus: "Articles" and "View" before "Browser".
    mnuArticles = new QMenu(QStringLiteral("&Articles"), this);
    mnuArticles->setObjectName(QStringLiteral("mnuArticles"));
    menuBar()->insertMenu(mnuBrowser->menuAction(), mnuArticles);
    mnuArticles->addActions({aRSSNext, aRSSPrevious, aNextUnread, aPreviousUnread});
    mnuArticles->addSeparator();
    mnuArticles->addActions({aRSSNewpaper, aRSSShowRead, aRSSShowUnread, aShowItemDescription, aGroupByDate});
    mnuArticles->addSeparator();
    mnuArticles->addActions({aShowDeleted, undelete});
    addActions({aRSSNext, aRSSPrevious, aNextUnread, aPreviousUnread});

    mnuView = new QMenu(QStringLiteral("&View"), this);
    mnuView->setObjectName(QStringLiteral("mnuView"));
    // Both menus are inserted directly before Browser, so the one inserted later stands nearer to
    // it: Articles first, then View, then Browser.
    menuBar()->insertMenu(mnuBrowser->menuAction(), mnuView);
    QMenu *layouts = mnuView->addMenu(QStringLiteral("Layout"));
    // An action group is exclusive unless told otherwise, so ticking one layout unticks the
    // others.
    auto *layoutGroup = new QActionGroup(this);
    aLayoutClassic = makeAction(this, "aLayoutClassic", "Classic");
    aLayout3Columns = makeAction(this, "aLayout3Columns", "3 Columns");
    aLayoutBrowser = makeAction(this, "aLayoutBrowser", "Browser");
    ALayoutNoColumns = makeAction(this, "ALayoutNoColumns", "No columns");
    for (QAction *action : {aLayoutClassic, aLayout3Columns, aLayoutBrowser, ALayoutNoColumns}) {
        action->setCheckable(true);
        layoutGroup->addAction(action);
        layouts->addAction(action);
    }
    aLayoutClassic->setChecked(true);
    // Connected to triggered, so the setChecked calls in prepareArticleViews and SetLayout move
    // the tick without laying out the window a second time. The numbers 0 to 3 match the positions
    // in the action lists of those two methods, and the order must stay the same in all three
    // places.
    connect(aLayoutClassic, &QAction::triggered, this, [this] { SetLayout(0); });
    connect(aLayout3Columns, &QAction::triggered, this, [this] { SetLayout(1); });
    // Layout 2 goes straight to ArrangeLayout, so it takes effect without being written to the
    // preferences. The "next layout" command counts on from the stored value: with 1 stored and
    // this layout showing, NextLayout still receives 1.
    connect(aLayoutBrowser, &QAction::triggered, this, [this] { ArrangeLayout(2); });
    connect(ALayoutNoColumns, &QAction::triggered, this, [this] { SetLayout(3); });
    aLayoutRotate = makeAction(this, "aLayoutRotate", "Show Next Layout", "Switch to next layout");
    connect(aLayoutRotate, &QAction::triggered, this, [this] {
        SetLayout(NextLayout(FPreferences ? FPreferences->GetLayout() : 0));
    });
    layouts->addSeparator();
    layouts->addAction(aLayoutRotate);
    // "Change style" (the tool bar's style button runs it too): the style of the node chosen in
    // the tree, else of the Subscriptions root.
    QAction *aStyle = makeAction(this, "aStyle", "Change style", "Change styles");
    connect(aStyle, &QAction::triggered, this, [this] {
        TBlogTreeNode *node = frmBlogTree1->HighlightedNode();
        if (!node)
            node = frmBlogTree1->GetChosenNode();
        ChooseNodeStyle(node);
    });
    mnuView->addAction(aStyle);
    QMenu *sizes = mnuView->addMenu(QStringLiteral("Article Text"));
    auto *sizeGroup = new QActionGroup(this);
    aStyleFontSmall = makeAction(this, "aStyleFontSmall", "Small");
    aStyleFontNormal = makeAction(this, "aStyleFontNormal", "Normal");
    aStyleFontLarge = makeAction(this, "aStyleFontLarge", "Large");
    const std::pair<QAction *, int> fontSizes[] = {{aStyleFontSmall, 80}, {aStyleFontNormal, 100}, {aStyleFontLarge, 120}};
    for (const auto &[action, size] : fontSizes) {
        action->setCheckable(true);
        sizeGroup->addAction(action);
        sizes->addAction(action);
        // A separate constant for each turn of the loop, copied into the lambda, so every action
        // keeps its own percentage after the loop has ended.
        const int percent = size;
        connect(action, &QAction::triggered, this, [this, percent] { mainBrowser->SetFontSize(percent); });
    }
    mnuStyles = mnuView->addMenu(QStringLiteral("Style"));
    mnuStyles->setObjectName(QStringLiteral("mnuStyles"));
    // Filled each time it opens, so the tick follows the default style of that moment.
    connect(mnuStyles, &QMenu::aboutToShow, this, &TForm1::BuildStylesMenu);
    QAction *showWords = pnlHiliteWords->toggleViewAction();
    showWords->setText(QStringLiteral("Show Highlight Words"));
    mnuView->addAction(showWords);
    ShowQuillboxpanel1 = makeAction(this, "ShowQuillboxpanel1", "Show Quillbox Panel");
    ShowQuillboxpanel1->setCheckable(true);
    // This has to be triggered. The handler flips the panel, and the tick is also set from code to
    // follow the panel; with toggled, each such correction would flip the panel again.
    connect(ShowQuillboxpanel1, &QAction::triggered, this, &TForm1::ShowQuillboxpanel1Click);
    mnuView->addAction(ShowQuillboxpanel1);
    // Closed by its own button: off for good, saved at once.
    mainBrowser->brwsrMessage->OnInfoPanelClose = [this] {
        ShowQuillboxpanel1->setChecked(false);
        if (FPreferences) {
            FPreferences->SetQuillboxPanel(false);
            FPreferences->Save();
        }
    };
    // The tick follows the panel, whoever showed or hid it.
    connect(mnuView, &QMenu::aboutToShow, this, [this] {
        ShowQuillboxpanel1->setChecked(mainBrowser->brwsrMessage->GetInfoPanelVisible());
    });
}

// Brings the stored settings into the widgets, so buildArticleViews must have run before. The sort
// column and direction have to be in place before the first load, because setUpShowItems copies
// them from the list. Without preferences everything keeps the state it was built with.
void TForm1::prepareArticleViews()
{
    if (!FPreferences)
        return;
    TqxPreferences &prefs = *FPreferences;
    frmItems1->LoadColumnSettings();
    const TSortInfo sort = prefs.GetReadSortInfo();
    // The stored numbers are checked before use: a column outside the table or a direction above 1
    // leaves the list's current sorting alone. Direction 1 is descending and 0 ascending, the same
    // coding saveArticleViews writes.
    if (sort.Column >= 0 && sort.Column < acColumnCount && prefs.GetReadSortInfo().SortDirection <= 1) {
        frmItems1->SortColumn = sort.Column;
        frmItems1->SortDirection = sort.SortDirection == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    applyArticleSettings();
    frmBlogTree1->defaultStyleSheet = prefs.GetDefaultCss();
    hilitewords->SetFileName(GetDataFolder() + QStringLiteral("hilitewords.dat"));
    hilitewords->LoadWords();
    // ArrangeLayout and not SetLayout, since the value has just come from the preferences and need
    // not go back there. A number outside 0 to 3 is still handed on, but the range check below
    // then leaves the ticks as they are, because it would index past the list.
    ArrangeLayout(prefs.GetLayout());
    const QList<QAction *> layoutActions{aLayoutClassic, aLayout3Columns, aLayoutBrowser, ALayoutNoColumns};
    if (prefs.GetLayout() >= 0 && prefs.GetLayout() < 4)
        layoutActions[prefs.GetLayout()]->setChecked(true);
    // A stored size between the menu's steps gets the nearest description: 80 or less ticks Small,
    // 120 or more Large, and anything between, such as 110, Normal. Ticking does not fire
    // triggered, so the size itself is not changed here.
    const int size = prefs.GetFontSize();
    (size <= 80 ? aStyleFontSmall : size >= 120 ? aStyleFontLarge : aStyleFontNormal)->setChecked(true);
}

// Applies the settings that may change while the program runs, and can be called again at any
// time: a second call with the same settings creates no second line style. It uses FPreferences
// without a test, so the caller must make sure that it is there.
void TForm1::applyArticleSettings()
{
    TqxPreferences &prefs = *FPreferences;
    TArticleListModel *list = frmItems1->GetItemTree();
    list->DescriptionColor = colourSetting(prefs.GetGridDescriptionColour(), Qt::blue);
    list->AlternateColor = colourSetting(prefs.GetGridAlternateColor(), QColor(0xF0, 0xF0, 0xF0));
    list->NewItemColor = colourSetting(prefs.GetNewItemGridColor(), QColor(0x00, 0x80, 0x00));
    QTreeView *tree = frmBlogTree1->GetTree();
    // The line style is a direct child of the tree, so finding it tells whether the lines are on
    // now. Something is done only when that differs from the setting.
    auto *lines = tree->findChild<TTreeLinesStyle *>(QString(), Qt::FindDirectChildrenOnly);
    if (prefs.GetShowTreeLines() && !lines) {
        // A proxy style takes ownership of its base, so it gets a fresh style of the same name;
        // given the application's own, it would delete that along with itself. A widget does not
        // own the style set on it, which is why the tree is made the parent.
        lines = new TTreeLinesStyle(QStyleFactory::create(QApplication::style()->name()));
        lines->setParent(tree);
        tree->setStyle(lines);
    } else if (!prefs.GetShowTreeLines() && lines) {
        // The tree must let go of the style before it is deleted, or it would draw through a
        // dangling pointer. With null it returns to the application's style.
        tree->setStyle(nullptr);
        delete lines;
    }
    tree->viewport()->update();
    // The lambda turns an unreadable colour into a default, 0x00FFFF, which is yellow in TColor's
    // byte order. HighlightWords falls back to the same value.
    hilitewords->SetDefaultColor(
        [&] {
            try {
                return StringToColor(prefs.GetDefaultHiliteColor());
            } catch (...) {
                return TColor(0x00FFFF);
            }
        }());
    // Sets only the length of the wait. ItemSelected starts the timer when an article is shown.
    tMarkRead->setInterval(MarkReadInterval(prefs.GetMarkItemReadAfter()));
}

// Does nothing after a failed load, so stored settings are not overwritten with the state of a
// window that was never filled properly. The sorting goes into the preferences object; writing
// that to disk is left to the caller.
void TForm1::saveArticleViews()
{
    if (!frmItems1 || !FPreferences || FLoadFailed)
        return;
    frmItems1->SaveColumnSettings();
    TSortInfo sort;
    sort.Column = frmItems1->SortColumn;
    sort.SortDirection = frmItems1->SortDirection == Qt::DescendingOrder ? 1 : 0;
    // A negative column means the list is not sorted. The sorting stored earlier is then kept.
    if (sort.Column >= 0)
        FPreferences->SetReadSortInfo(sort);
    hilitewords->SaveWords();
}

// Hands a newly opened store to everything that borrows it. The list, the browser and the
// calendars receive plain pointers into FStore and FFlags, so this has to run again whenever
// either object is replaced. With showList false the pointers are renewed and the list is not
// loaded, so the caller has to load it.
void TForm1::databaseShown(bool showList)
{
    if (!FStore)
        return;
    // Must be set before the ShowItems call at the end: until it is true, setUpShowItems replaces
    // whatever node it is given with the Subscriptions root.
    FLoadedOnce = true;
    frmItems1->Store = FStore.get();
    mainBrowser->SetStore(FStore.get());
    try {
        // Flags that cannot be read leave FFlags null, and the null is passed on to the list, its
        // model and the calendars, so none of them keeps a pointer to the previous collection.
        FFlags = FStore->LoadFlags();
    } catch (...) {
        FFlags.reset();
    }
    if (FFlags)
        BuildFlagsMenu(*FFlags, false);
    for (TfrmCalendar *calendar : FCalendars) // the old collection is gone
        calendar->flags = FFlags.get();
    frmItems1->Flags = FFlags.get();
    frmItems1->GetItemTree()->Flags = FFlags.get();
    // The first load of a set-up profile opens the home pages beside the article page.
    if (!FFirstLoadDone && HasWizardBeenRun()) {
        FFirstLoadDone = true;
        if (BrowserCommands)
            BrowserCommands->OpenHomePages(false);
    }
    // The list shows the Subscriptions root after every load; a load after an update leaves
    // that to the refresh of the node the user reads.
    if (showList)
        ShowItems(frmBlogTree1->SubscriptionsNode(), QString(), true, false, nullptr, true, false);
}

// The style for a source's articles: the subscription's own, else the default, else an empty
// string when there are no preferences. A bare file name is looked up in the styles folder, so
// "plain.css" becomes the data folder followed by "styles/plain.css". A value that contains a
// slash is taken as a complete path and left as it is.
QString TForm1::sourceStyle(int32_t sourceId) const
{
    QString style;
    if (TBlogTreeNode *node = FindSourceNode(sourceId))
        if (auto *subscription = dynamic_cast<TqxSubscription *>(node->data.source))
            style = subscription->cssfile.trimmed();
    if (!style.isEmpty() && !style.contains(u'/'))
        style = GetDataFolder() + QStringLiteral("styles/") + style;
    return style.isEmpty() && FPreferences ? FPreferences->GetDefaultCss() : style;
}

// ----- showing the articles of a node ------------------------------------------------------------

void TForm1::TreeNodeSelected(uint8_t kind, TBlogTreeNode *node, const QString &style, TMarloFilter *filter)
{
    // The panel is switched before anything is loaded into it. The cases that break go on to the
    // last line, which ends edit mode; the blog and post cases return early and skip it.
    ShowListPanel(kind);
    if (mainBrowser->brwsrMessage->ActiveIndex() != 0)
        mainBrowser->brwsrMessage->ShowFirstTab();
    switch (kind) {
    case nkWebPage:
        if (node && node->data.source)
            if (auto *page = dynamic_cast<TqxLinkSource *>(node->data.source))
                mainBrowser->brwsrMessage->GetMainBrowser()->navigate(page->url);
        break;
    case nkBlogFolder:
        // The blog's own address in a tab of its own; the blog is found by its name.
        if (node && node->post) {
            QString address;
            try {
                TBlogSettings blogs(GetDataFolder());
                blogs.Load();
                // The names are compared without regard to case, and the loop does not stop at a
                // match, so of two blogs with the same name the later one supplies the address. If
                // the settings cannot be read, the address stays empty: no tab opens, but the
                // posts are still listed.
                for (int i = 0; i < blogs.Blogs.Count(); ++i)
                    if (const TCustomBlog *blog = blogs.Blogs.GetItem(i);
                        blog && blog->Name.compare(node->post->blogName, Qt::CaseInsensitive) == 0)
                        address = blog->BlogUrl.trimmed();
            } catch (const std::exception &) {
                address.clear();
            }
            if (!address.isEmpty())
                mainBrowser->brwsrMessage->AddTab(address, false);
        }
        PostsNodeShown(kind, node);
        return;
    case nkMyBlogs:
    case nkPost:
        PostsNodeShown(kind, node);
        return; // the post's preview leaves edit mode itself
    case nkSnippet:
        // Its category listed, and the snippet itself as the page (when the list still holds it).
        GrabsNodeShown(kind, node);
        if (auto *grab = node ? dynamic_cast<TqxGrabSource *>(node->data.source) : nullptr; grab && grab->grab) {
            // Addresses are compared, not contents, so a snippet page is shown only when the
            // node's snippet is one of the rows now loaded. A pointer left over from an earlier
            // list finds no match and is not followed.
            for (const auto &row : grabInfo->Grabs().Rows())
                if (&row->data == grab->grab) {
                    ShowSnippetPage(row->data);
                    break;
                }
        }
        break;
    case nkGrabs:
    case nkSnippetCategory:
        GrabsNodeShown(kind, node);
        break;
    case nkFriends:
    case nkFriendGroup:
    case nkFriend:
        ShowFriendMessages(node, true);
        break;
    case nkFavorite:
    case nkHistoryEntry:
        // The page of the favorite or of the visit, in a tab of its own.
        if (node && node->data.source)
            if (auto *favorite = dynamic_cast<TqxFavoriteSource *>(node->data.source))
                mainBrowser->brwsrMessage->AddTab(favorite->url, false);
        break;
    default:
        // Both read list kinds set the flag that makes ShowItems skip ItemsShown. A null style or
        // filter is settled in setUpShowItems.
        ShowItems(node, style, true, kind == nkReadlist || kind == nkReadList, filter, false, true);
        break;
    }
    mainBrowser->brwsrMessage->SetEditMode(false);
}

// Shows the panel that belongs to a kind of node and hides the others. For a kind that
// ListPanelFor answers with Unchanged, all panels stay as they are. The friends, blog entry and
// snippet panels are tested for null, so this also works while they do not exist.
void TForm1::ShowListPanel(uint8_t kind)
{
    // The tool bar's mode follows the list: 1 articles, 2 a page, 3 blog entries, 4 snippets.
    int toolBarMode = 0;
    const ListPanel panel = ListPanelFor(kind);
    if (pnlFriendItems && panel != ListPanel::Unchanged && panel != ListPanel::Friends)
        pnlFriendItems->hide();
    if (pnlPublishContainer && panel != ListPanel::BlogEntries && panel != ListPanel::Unchanged)
        pnlPublishContainer->hide();
    if (pnlGrabitems && panel != ListPanel::Snippets && panel != ListPanel::Unchanged)
        pnlGrabitems->hide();
    if (panel != ListPanel::BlogEntries && panel != ListPanel::Snippets && panel != ListPanel::Unchanged)
        frmItems1->show();
    switch (panel) {
    case ListPanel::Articles:
        // Layout 2 has no list, so articles and friends' messages keep the container hidden there.
        // Blog entries and snippets show it in every layout.
        pnlGridContainer->setVisible(FLayout != 2);
        frmItems1->show();
        toolBarMode = 1;
        break;
    case ListPanel::Friends:
        // The friends' messages take the article list's place.
        pnlGridContainer->setVisible(FLayout != 2);
        frmItems1->hide();
        if (pnlFriendItems)
            pnlFriendItems->show();
        break;
    case ListPanel::Hidden:
        pnlGridContainer->hide();
        toolBarMode = 2;
        break;
    case ListPanel::BlogEntries:
        pnlGridContainer->show();
        frmItems1->hide();
        if (pnlPublishContainer)
            pnlPublishContainer->show();
        toolBarMode = 3;
        break;
    case ListPanel::Snippets:
        pnlGridContainer->show();
        frmItems1->hide();
        if (pnlGrabitems)
            pnlGrabitems->show();
        toolBarMode = 4;
        break;
    default:
        // A web page leaves the panels alone but still switches the tool bar to page mode. For
        // other kinds the mode stays 0, which leaves the tool bar as it was.
        if (kind == nkWebPage)
            toolBarMode = 2;
        break;
    }
    if (toolBarMode != 0 && frmMainToolBar)
        frmMainToolBar->SetViewKind(toolBarMode);
    // The calendar edits the range of the list shown (the target's own numbering: 1 snippets,
    // 2 blog entries); set again only when the list changes.
    const int target = panel == ListPanel::Articles ? 0 : panel == ListPanel::Snippets ? 1
                     : panel == ListPanel::BlogEntries                               ? 2
                                                                                     : -1;
    // The filter numbers snippets and blog entries the other way round from the calendar's target:
    // snippets are 1 there and 2 here, blog entries 2 and 1, articles 0 in both. Compared without
    // this swap, the two would seem to differ each time snippets are shown, and the target would
    // be set again for nothing.
    const int filterTarget = target == 1 ? 2 : target == 2 ? 1 : target;
    if (target >= 0 && FFilter->filterTarget != filterTarget)
        SetFilterTarget(target);
}

// Loads the list again for the node shown last. That node is remembered by source ID, because a
// pointer would dangle after a rebuild of the tree. An ID of 0, or a source that has gone, leads
// to the Subscriptions root.
void TForm1::RefreshShownArticles()
{
    // The node shown last, found again (the tree may have been rebuilt since).
    TBlogTreeNode *node = FShownSourceId > 0 ? FindSourceNode(FShownSourceId) : nullptr;
    if (!node)
        node = frmBlogTree1->SubscriptionsNode();
    ShowItems(node, QString(), true, false, nullptr, true, true);
}

// One load of the article list, with what the loader borrows kept beside it.
struct TForm1::TListLoad {
    // After setUpShowItems this holds pointers to the two members below it, keywords and own. A
    // load must therefore stay at its address until it is finished, which is why it is passed by
    // reference or held by a shared pointer.
    TShowItems run;
    QStringList keywords;
    TMarloFilter own;
    // Off the main thread: the worker's own store and the list it filled, and what the loader
    // told on the way, replayed in the window in the same order.
    std::unique_ptr<TqxSQLite> store;
    // Stays empty for a load in the window, which fills the visible model directly. listLoaded
    // takes an empty pointer here as a failure.
    std::unique_ptr<TArticleListModel> filled;
    std::vector<std::function<void()>> told;
    QString databasePath;
    // Written by the worker before it hands the load back and read by the window afterwards, so
    // the two do not touch it at the same time.
    bool failed = false;
};

// Prepares a load for both ShowItems and RefreshShownArticlesOffThread. It reads widgets and the
// tree, so it belongs to the window's thread, and it needs FStore and FPreferences. It also has
// side effects outside the load: it records the node in FShownSourceId and uses up the waiting
// keywords.
void TForm1::setUpShowItems(TListLoad &load, TBlogTreeNode *node, const QString &style, bool pageReady, bool readList,
                            TMarloFilter *filter, [[maybe_unused]] bool query, bool overview)
{
    if (!FLoadedOnce || !node)
        node = frmBlogTree1->SubscriptionsNode();
    // The root and nodes without a source are recorded as 0, which RefreshShownArticles takes to
    // mean the root.
    FShownSourceId = node && node->data.source && node->data.kind != nkSubscriptions ? node->data.source->ID : 0;
    // The style: the given one (the tree chose it from the node's family), else the
    // subscription's own, else the default; the Subscriptions root shows the family's overview.
    QString sheet = style.trimmed();
    // The page of the Subscriptions root is its overview (the default style is one): it sums up
    // every listed article, not only the first.
    const bool overviewPage = node && node->data.kind == nkSubscriptions;
    // A style passed in wins outright. Otherwise the order is the subscription's own, then the
    // default, and for the root the overview of the family that this file belongs to. If no family
    // contains the file, it is used unchanged.
    if (sheet.isEmpty()) {
        if (auto *subscription = node ? dynamic_cast<TqxSubscription *>(node->data.source) : nullptr)
            sheet = subscription->cssfile.trimmed();
        if (sheet.isEmpty())
            sheet = FPreferences->GetDefaultCss();
        if (node && node->data.kind == nkSubscriptions && overview) {
            const QList<TArticleStyleFamily> families =
                article_styles::LoadFamilies(GetDataFolder() + QStringLiteral("styles/"));
            if (const TArticleStyleFamily *family = article_styles::FindByStyleFile(families, sheet))
                sheet = family->overview;
        }
    }
    if (!sheet.contains(u'/'))
        sheet = GetDataFolder() + QStringLiteral("styles/") + sheet;

    // A quick search's keywords hold for this one load.
    QStringList &keywords = load.keywords;
    // Remembered separately from the words, so that a search whose word list is empty still counts
    // as a search: the loader gets a pointer to an empty list then, and null when there was no
    // search at all.
    const bool keywordSearch = FKeywords != nullptr;
    if (FKeywords) {
        for (const QString &word : *FKeywords)
            keywords << word;
        FKeywords.reset();
    }
    TShowItems &run = load.run;
    run.Keywords = keywordSearch ? &keywords : nullptr;
    run.ItemTree = frmItems1->GetItemTree();
    run.SortColumn = frmItems1->SortColumn;
    run.SortOrder = frmItems1->SortDirection;
    run.GroupByDate = aGroupByDate->isChecked();
    run.FontSize = mainBrowser->FontSize();
    run.FontFamily = mainBrowser->FontFamily();
    run.StyleSheet = sheet;
    run.DataFolder = GetDataFolder();
    // In newspaper view every listed article is on the page; in list view the first only.
    // The overview of the Subscriptions root sums up every listed article.
    run.AllOnPage = mainBrowser->GetNewspaperView() || overviewPage;
    run.ShowDescription = aShowItemDescription->isChecked();
    run.Sources = &FStore->sources;
    run.SelectedNode = node;
    run.SourceTree = frmBlogTree1;
    run.Store = FStore.get();
    run.DeletedView = FDeletedView;
    // A read list lists its articles from the store, whatever list was loaded before it.
    run.QueryStore = true;
    run.SmartFeedView = readList;
    // Without this callback the list is filled and the page on screen is left as it is.
    if (pageReady)
        run.OnPageReady = [this](const QString &page, const TBlogItem *row) { ItemsPageReady(page, row); };
    run.OnProgress = [this](const QString &text, int position, int maximum) {
        ShowItemsProgress(text, position, maximum);
    };
    run.OnSourceCount = [this](TBlogTreeNode *counted, int count) { SourceCountShown(counted, count); };
    // A read list gets no such callback, so when it comes up empty neither the rows nor the page
    // are cleared from here.
    if (!readList)
        run.OnNoItems = [this] {
            frmItems1->ClearItems();
            mainBrowser->ShowDefaultPage();
        };
    // The filter for a load without one of its own: the window's score, date and flag settings,
    // and the source of the node. A source ID of 0 sets no single source, which is the case for
    // the root and for groups. A filter passed in replaces this one completely, so the window's
    // date range is then not added to it, and it has to live as long as the load.
    TMarloFilter &own = load.own;
    own.sourceID = 0;
    own.scoreRange = FFilter ? FFilter->scoreRange : 0;
    own.articleFilterOn = FFilter ? FFilter->articleFilterOn : false;
    own.articleDates = FFilter ? FFilter->articleDates : TDateFilter();
    own.flagFilter = FFilter ? FFilter->flagFilter : TFlagFilter();
    if (node && isSourceKind(node->data.kind) && node->data.source)
        own.sourceID = node->data.source->ID;
    if (node && node->data.kind == nkReadList && node->data.source)
        own.sourceID = node->data.source->ID;
    run.Filter = filter ? filter : &own;
}

// Loads the list in the window's thread and returns when it is filled. Exceptions derived from
// std::exception are caught and logged inside, so the code goes on to take back the wait cursor;
// Qt stacks these cursors, and each one set has to be restored once.
void TForm1::ShowItems(TBlogTreeNode *node, const QString &style, bool pageReady, bool readList,
                       TMarloFilter *filter, bool query, bool overview)
{
    if (!FStore)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tells a load still running on the worker that it is out of date. listLoaded compares this
    // number with the one from its start.
    ++FListLoads;
    try {
        TListLoad load;
        setUpShowItems(load, node, style, pageReady, readList, filter, query, overview);
        load.run.LoadItems();
        // A read list finishes with ListFilled alone, so the reading times, the date range notice
        // and the highlighting of ItemsShown are not renewed for it.
        if (!readList)
            ItemsShown(load.run);
        else
            frmItems1->ListFilled();
    } catch (const std::exception &e) {
        qWarning("Quillbox: showing the articles failed: %s", e.what());
    }
    QApplication::restoreOverrideCursor();
}

// Does the work of RefreshShownArticles without blocking the window. The load is set up here, run
// on a worker against a database connection and a model of its own, and brought back to
// listLoaded. When the conditions for that are not met, the list is loaded in the window instead.
void TForm1::RefreshShownArticlesOffThread()
{
    // A quick search's keywords are taken by the next load in the window, as before.
    if (!FStore || !FUpdate || FUpdate->closing || FKeywords || !FLoadedOnce) {
        RefreshShownArticles();
        return;
    }
    TBlogTreeNode *node = FShownSourceId > 0 ? FindSourceNode(FShownSourceId) : nullptr;
    if (!node)
        node = frmBlogTree1->SubscriptionsNode();
    // Shared, because the load has to live on after this method returns, while it travels to the
    // worker, back to the window and to the worker again.
    auto load = std::make_shared<TListLoad>();
    TShowItems &run = load->run;
    try {
        setUpShowItems(*load, node, QString(), true, false, nullptr, true, true);
        // The tree is read here, in the window's thread; the worker reads only these copies.
        run.Nodes = TShowItems::TakeNodes(run.SelectedNode);
        run.Icons = TShowItems::TakeIcons(*frmBlogTree1);
    } catch (const std::exception &e) {
        qWarning("Quillbox: showing the articles failed: %s", e.what());
        return;
    }
    // Without copied nodes the worker would have nothing to go by, so the ordinary load takes
    // over.
    if (run.Nodes.empty()) {
        RefreshShownArticles();
        return;
    }
    // setUpShowItems filled these with the window's objects. They are cleared so that the worker
    // cannot use them by accident; it puts its own store, sources and model in their place before
    // it starts.
    run.SourceTree = nullptr;
    run.Store = nullptr;
    run.Sources = nullptr;
    run.ItemTree = nullptr;
    run.OnProgress = nullptr; // the window's progress bar is not touched from the worker
    // Raw: the loader belongs to the load, which the callbacks must not keep alive.
    TListLoad *held = load.get();
    // Called on the worker, where widgets must not be touched, so the call is written down instead
    // of carried out. The page text is copied, but the row stays a pointer, so its target has to
    // outlive the worker's run; listLoaded replays the notes before the load is freed.
    run.OnPageReady = [this, held](const QString &page, const TBlogItem *row) {
        held->told.push_back([this, page, row] { ItemsPageReady(page, row); });
    };
    run.OnSourceCount = [this, held](TBlogTreeNode *counted, int count) {
        held->told.push_back([this, counted, count] { SourceCountShown(counted, count); });
    };
    run.OnNoItems = [this, held] {
        held->told.push_back([this] {
            frmItems1->ClearItems();
            mainBrowser->ShowDefaultPage();
        });
    };
    load->databasePath = FDatabasePath;
    // Both counters are taken at the start and travel with the load. The first changes with the
    // database, the second with each list loaded in the window.
    const int databaseLoads = FDatabaseLoads;
    const int listLoads = FListLoads;
    offMainThread([this, load, databaseLoads, listLoads]() mutable {
        try {
            // A second connection to the same file, opened and used on the worker, so the window's
            // connection is not shared between threads. The sources are read first because the
            // loader works from them.
            load->store = std::make_unique<TqxSQLite>(load->databasePath);
            load->store->LoadSources();
            // Created on the worker, so the model belongs to that thread. Qt lets an object be
            // moved only from the thread it lives in, and so the detaching below has to happen
            // here too.
            load->filled = std::make_unique<TArticleListModel>();
            TShowItems &run = load->run;
            run.Store = load->store.get();
            run.Sources = &load->store->sources;
            run.ItemTree = load->filled.get();
            run.LoadItems();
            // No thread of its own: the window takes its rows and the worker frees it.
            load->filled->moveToThread(nullptr);
        } catch (const std::exception &e) {
            qWarning("Quillbox: the articles could not be read: %s", e.what());
            load->failed = true;
        }
        // Sent back after a failure as well, because the window has to learn of it: listLoaded
        // then loads the list itself.
        backOnMainThread([this, load = std::move(load), databaseLoads, listLoads]() mutable {
            listLoaded(*load, databaseLoads, listLoads);
            // What the window had before goes with the load, freed on the worker.
            offMainThread([load = std::move(load)]() mutable { load.reset(); });
        });
    });
}

// Takes over a list read by the worker, in the window's thread. The order of the two checks
// matters: a load overtaken by a newer one is dropped without a reload, because the newer list is
// already there, whereas the failures checked after it do need one. If the worker started at 7 and
// the user then opened a node, the counter stands at 8 and the result is discarded.
void TForm1::listLoaded(TListLoad &load, int databaseLoads, int listLoads)
{
    // The user chose another node meanwhile: the list loaded then is the newer one.
    if (listLoads != FListLoads)
        return;
    // The nodes were taken from a tree that has been rebuilt since, or another database is open:
    // the list is loaded again in the window.
    if (load.failed || !load.filled || !FStore || databaseLoads != FDatabaseLoads
        || load.databasePath != FDatabasePath) {
        RefreshShownArticles();
        return;
    }
    try {
        // The rows move into the visible model first, since the noted steps that follow work on
        // the list and its page. The swap gives the window the new items and leaves the old ones
        // in the load, to be freed with it.
        frmItems1->GetItemTree()->AdoptRows(*load.filled);
        std::swap(FStore->items, load.store->items);
        // A negative row count leaves the node's number alone. The node pointers may still be
        // followed here because the unchanged database counter means that the tree they came from
        // is still standing.
        for (const TShowItems::TNodeEntry &entry : load.run.Nodes)
            if (entry.rows >= 0 && entry.node)
                entry.node->data.sourceCount = entry.rows;
        for (const std::function<void()> &step : load.told)
            step();
        ItemsShown(load.run);
    } catch (const std::exception &e) {
        qWarning("Quillbox: showing the articles failed: %s", e.what());
    }
}

// The common end of a load in the window and one on the worker. Filling the list comes first,
// because the show-read and show-unread choices and the highlighting apply to the rows and the
// page that are now there.
void TForm1::ItemsShown(TShowItems &run)
{
    TqxPreferences &prefs = *FPreferences;
    lblNormalRead->setText(article_commands::FormatReadTime(run.NormalWords, prefs.GetReadSpeedNormal()));
    lblSpeedRead->setText(article_commands::FormatReadTime(run.SpeedWords, prefs.GetReadSpeedFast()));
    lblSkimRead->setText(article_commands::FormatReadTime(run.SkimWords, prefs.GetReadSpeedSkim()));
    if (FNavigation) {
        FNavigation->NormalReadTime = lblNormalRead->text();
        FNavigation->SpeedReadTime = lblSpeedRead->text();
        FNavigation->SkimTime = lblSkimRead->text();
    }
    frmItems1->ListFilled();
    frmItems1->SetShowRead(aRSSShowRead->isChecked());
    frmItems1->SetShowUnread(aRSSShowUnread->isChecked());
    // A negative column means unsorted, so the header shows no arrow and is not given a column
    // number that does not exist.
    frmItems1->vrtlBlogItems->header()->setSortIndicatorShown(frmItems1->SortColumn >= 0);
    if (frmItems1->SortColumn >= 0)
        frmItems1->vrtlBlogItems->header()->setSortIndicator(frmItems1->SortColumn, frmItems1->SortDirection);
    ProgressBar->setVisible(false);
    // Hidden right away, since deleteLater waits for the event loop. The pointer is cleared so
    // that the next load does not reach for the deleted bar.
    if (FUpdate && FUpdate->smallProgress) {
        FUpdate->smallProgress->hide();
        FUpdate->smallProgress->deleteLater();
        FUpdate->smallProgress = nullptr;
    }
    showDateRangeNotice(run);
    HighlightWords();
}

// Tells the user that the date filter shortens the list, and offers to lift it. The notice needs
// the filter switched on and both dates set, and the view of deleted articles does without it. A
// date of 0 or less counts as not set.
void TForm1::showDateRangeNotice(const TShowItems &run)
{
    const TMarloFilter *filter = run.Filter;
    if (!filter || !filter->articleFilterOn || run.DeletedView
        || filter->articleDates.dateFrom <= 0 || filter->articleDates.dateTo <= 0) {
        lblDateRange->hide();
        return;
    }
    const TDateTime from = filter->articleDates.dateFrom;
    const TDateTime to = filter->articleDates.dateTo;
    // The articles of the shown node's sources that the range leaves out.
    int outside = 0;
    // Read lists are not counted. For them, as after a failed count, the number stays 0 and the
    // notice appears without its second sentence.
    if (FStore && run.SelectedNode && !run.SmartFeedView) {
        try {
            // The store answers with a count for each source. The root adds them all up; any other
            // node adds those of its own sources. With 4 articles outside for source 3 and 2 for
            // source 7, the root reports 6 and the node of source 3 reports 4.
            const std::map<int32_t, int> counts = FStore->CountItemsOutsideDays(from, to);
            const bool everySource = run.SelectedNode->data.kind == nkSubscriptions;
            if (everySource) {
                for (const auto &[source, count] : counts)
                    outside += count;
            } else {
                for (const TShowItems::TNodeEntry &entry : TShowItems::TakeNodes(run.SelectedNode))
                    if (isSourceKind(entry.kind) && entry.sourceId > 0)
                        if (const auto found = counts.find(entry.sourceId); found != counts.end())
                            outside += found->second;
            }
        } catch (const std::exception &e) {
            qWarning("Quillbox: the articles outside the date range could not be counted: %s", e.what());
        }
    }
    const QLocale locale;
    const QDate first = plat::QDateTimeFromDateTime(from).date();
    const QDate last = plat::QDateTimeFromDateTime(to).date();
    // A range that starts and ends on the same day is worded with one date. Only the dates are
    // compared, so different times on that day make no difference.
    QString text = first == last ? QStringLiteral("Date range on: only articles added on %1 are listed.")
                                       .arg(locale.toString(first, QLocale::ShortFormat))
                                 : QStringLiteral("Date range on: only articles added from %1 to %2 are listed.")
                                       .arg(locale.toString(first, QLocale::ShortFormat),
                                            locale.toString(last, QLocale::ShortFormat));
    if (outside > 0)
        text += outside == 1 ? QStringLiteral(" 1 more article lies outside the range.")
                             : QStringLiteral(" %1 more articles lie outside the range.").arg(outside);
    // The sentence is escaped first and the link added afterwards, because the label shows rich
    // text: escaping the whole would turn the link into visible markup.
    lblDateRange->setText(text.toHtmlEscaped() + QStringLiteral(" <a href=\"all\">Show all articles</a>"));
    lblDateRange->setToolTip(QStringLiteral("Clears the date range of the calendar"));
    lblDateRange->show();
}

// Switches the range off but keeps its two dates in the filter. The calendars are told to show the
// change, and the reload then lists every article again and hides the notice, since
// showDateRangeNotice finds the filter off.
void TForm1::ClearArticleDateRange()
{
    FFilter->articleFilterOn = false;
    FFilter->articleDates.enabled = false;
    for (TfrmCalendar *calendar : FCalendars)
        calendar->ShowRange();
    RefreshShownArticles();
}

void TForm1::ShowItemsProgress(const QString &text, int position, int maximum)
{
    // The loader may send several pieces separated by semicolons, and the second is the one for
    // the status bar: "a;b;c" shows "b". Text without a semicolon is shown whole.
    const QStringList pieces = text.split(u';');
    SetStatusText(2, pieces.size() >= 2 ? pieces[1] : text);
    // The maximum has to come before the value, because a progress bar ignores a value beyond its
    // range. A maximum of 0 or less hides the bar.
    ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(position);
    ProgressBar->setVisible(maximum > 0);
}

// Decides what becomes of a finished page. Normally it is opened at once. During a timed update it
// is dropped when the window is hidden or minimised, and held back behind a question when the user
// is on the main page. On another tab it goes straight to the main page, since nothing being read
// is replaced.
void TForm1::ItemsPageReady(const QString &pageText, const TBlogItem *row)
{
    if (pageText.isEmpty()) {
        mainBrowser->ShowDefaultPage();
        return;
    }
    if (FAutoUpdate && FUpdateRunning) {
        // A timed update does not take the page the user is reading: the notice bar asks first.
        if (!isVisible() || FMinimized || isMinimized())
            return;
        TqxBrowser *frame = mainBrowser->brwsrMessage;
        if (frame->CurrentBrowser() == frame->GetMainBrowser()) {
            // A copy, because the answer may come long after the list that holds the row has been
            // loaded anew. NoticeAnswered picks up both the row and the page.
            FWaitingRow = row ? std::make_shared<TBlogItem>(*row) : nullptr;
            FWaitingPage = pageText;
            ShowNotice(QStringLiteral("The subscriptions have now been updated with new content, do you want to view it "
                                      "now?"),
                       plat::pbYes | plat::pbNo, true);
            return;
        }
    }
    // OpenItem takes a row it could change, but it only reads the row's address and size.
    OpenItem(const_cast<TBlogItem *>(row), pageText, false);
}

void TForm1::NoticeAnswered(int result)
{
    // Only Yes shows the waiting page; any answer lets it go.
    const std::shared_ptr<TBlogItem> row = std::move(FWaitingRow);
    const QString page = std::exchange(FWaitingPage, QString());
    if (result == plat::mrYes && !page.isEmpty())
        OpenItem(row.get(), page, false);
}

// Shows either the article's own web address or the prepared page. The choice lies with
// OpensPermalink, which weighs the request, the preferences and the size of the article. It must
// answer no when there is no row, because the row's address is read right after it says yes.
void TForm1::OpenItem(TBlogItem *row, const QString &pageText, bool permalink)
{
    const bool link = OpensPermalink(permalink, FPreferences && FPreferences->GetLoadPermalink(),
                                     FPreferences ? FPreferences->GetLoadPermalinkOption() : 1, row != nullptr,
                                     row ? row->itemsize : 0);
    if (link) {
        mainBrowser->Navigate(row->url, true, false, false);
        return;
    }
    ShowArticlePage(pageText);
}

// Puts a finished page on the screen and falls back to the default page if the browser does not
// accept it. The highlighting comes last because it works on the page being displayed; a new page
// starts without any.
void TForm1::ShowArticlePage(const QString &pageText)
{
    // Served from memory: no page file is written for the browser to read.
    if (!mainBrowser->ShowArticlePage(pageText))
        mainBrowser->ShowDefaultPage();
    if (mainBrowser->brwsrMessage->EditMode())
        mainBrowser->brwsrMessage->SetEditMode(false);
    HighlightWords();
}

// Marks words on the current page, first those in the search field and then the ticked ones from
// the panel, each in its own colour. It can run more than once for a page: ShowArticlePage calls
// it, and so does ItemsShown at the end of the load.
void TForm1::HighlightWords()
{
    if (!hilitewords || !mainBrowser)
        return;
    // The quick search's words first, in the default highlight colour.
    if (edtSearch && FPreferences) {
        const QStringList words = HighlightWordsOf(edtSearch->text());
        if (!words.isEmpty()) {
            QString colour;
            try {
                colour = THighlightWords::HtmlColour(StringToColor(FPreferences->GetDefaultHiliteColor()));
            } catch (...) {
                colour = THighlightWords::HtmlColour(TColor(0x00FFFF));
            }
            for (const QString &word : words)
                mainBrowser->brwsrMessage->HighlightWord(word, colour);
        }
    }
    for (const THighlightWord &word : hilitewords->Words().words)
        if (word.ticked && !word.word.isEmpty())
            mainBrowser->brwsrMessage->HighlightWord(word.word, THighlightWords::HtmlColour(word.colour));
}

// ----- article commands --------------------------------------------------------------------------

void TForm1::navigate(int command)
{
    // Goes back to the article list before moving, in case another panel is showing. Any command
    // other than 0, 1 and 2 moves to the previous unread article.
    ShowListPanel(0);
    switch (command) {
    case 0:
        mainBrowser->ShowNextArticle();
        break;
    case 1:
        mainBrowser->ShowPreviousArticle();
        break;
    case 2:
        mainBrowser->ShowNextUnreadArticle();
        break;
    default:
        mainBrowser->ShowPreviousUnreadArticle();
        break;
    }
    LastNavigation = command;
}

// Runs when an article has been shown. The timer is stopped first, so the wait for the previous
// article cannot run out in the middle and mark the new one. Depending on the preferences and the
// last navigation command the article is marked read at once; the timer is started in either case,
// and finds nothing left to do if that has happened.
void TForm1::ItemSelected(int32_t sourceId, bool alreadyRead)
{
    try {
        TBlogTreeNode *node = FindSourceNode(sourceId);
        tMarkRead->stop();
        if (FPreferences && MarkReadAtOnce(alreadyRead, LastNavigation, FPreferences->GetMarkItemRead2(),
                                           FPreferences->GetMarkItemRead1()))
            MarkSelectedRead(node);
        // The ID is kept rather than the node, because the tree may be rebuilt before the timer
        // fires. tMarkReadTimer looks the node up again.
        FMarkReadSourceId = sourceId;
        tMarkRead->start();
        if (node)
            frmBlogTree1->Changed(node);
    } catch (...) {
    }
}

void TForm1::tMarkReadTimer()
{
    // The timer repeats by itself, so it is stopped to make this a single shot for each article
    // shown.
    tMarkRead->stop();
    MarkSelectedRead(FindSourceNode(FMarkReadSourceId));
}

void TForm1::MarkSelectedRead(TBlogTreeNode *node)
{
    bool changed = false;
    // With no selection the current row is taken, so an article reached by the navigation commands
    // is marked too.
    TNodeList rows = frmItems1->SelectedRows();
    if (rows.empty() && frmItems1->GetCurrentNode())
        rows.push_back(frmItems1->GetCurrentNode());
    for (TArticleRow *row : rows) {
        // Only articles marked 1, unread, are touched. One that is read already needs no change,
        // and a deleted one, marked 3, must not be set to 0, since that is exactly how
        // UnDelete1Click brings an article back.
        if (row->item.rowKind != rkArticle || row->item.markItem != 1)
            continue;
        row->item.markItem = 0;
        FStore->SetMark(row->item.id, 0);
        frmItems1->GetItemTree()->RowChanged(row);
        changed = true;
    }
    if (changed)
        ChangeUnreadCount(node, true);
}

// Moves a feed's unread count by one and carries the difference up to its groups. A node of
// another kind is only redrawn.
void TForm1::ChangeUnreadCount(TBlogTreeNode *node, bool markedRead)
{
    if (!node)
        return;
    if (node->data.kind == nkFeed) {
        const int before = node->data.count;
        // The groups get the change that really took place, not a fixed one. A feed at 3 in a
        // group at 10 becomes 2 and 9. A feed already at 0 stays there, the difference is 0, and
        // the group keeps its number.
        const int after = std::max(0, before + (markedRead ? -1 : 1));
        node->data.count = after;
        for (TBlogTreeNode *up = node->parent; up; up = up->parent)
            if (TBlogTree::IsGroupKind(up->data.kind)) {
                up->data.count = std::max(0, up->data.count + after - before);
                frmBlogTree1->Changed(up);
            }
    }
    frmBlogTree1->Changed(node);
}

// Mark 0 is read and 1 is unread, here and in Unread1Click. SetNodesMark works on the whole
// selection.
void TForm1::Markread1Click()
{
    frmItems1->SetNodesMark(frmItems1->SelectedRows(), 0);
}

void TForm1::Unread1Click()
{
    frmItems1->SetNodesMark(frmItems1->SelectedRows(), 1);
}

void TForm1::Delete1Click()
{
    const TNodeList rows = frmItems1->SelectedRows();
    if (rows.empty())
        return;
    TArticleListModel *list = frmItems1->GetItemTree();
    // The neighbour above is looked up while the rows are still in the list. After the removal it
    // is the fixed point from which the next row is found.
    TArticleRow *before = list->PreviousRow(rows.front());
    for (TArticleRow *row : rows) {
        if (row->item.rowKind != rkArticle)
            continue;
        // Deleting a deleted article removes it for good.
        FStore->DeleteItem(row->item.id, row->item.markItem == 3);
    }
    // The browser and the list may still refer to an article that is about to go, so both let go
    // of it before its row is removed.
    mainBrowser->FreeCurrentArticle();
    frmItems1->SetCurrentNode(nullptr);
    list->RemoveRows(rows);
    // The selection moves to the row that has moved up into the gap, or to the first row when the
    // deletion began at the top. A description row is stepped over, because it belongs to an
    // article and is not one itself.
    TArticleRow *next = before ? list->NextRow(before) : list->FirstRow();
    if (next && next->item.rowKind == rkDescription)
        next = list->NextRow(next);
    if (next)
        frmItems1->SelectRow(next);
}

void TForm1::UnDelete1Click()
{
    const TNodeList rows = frmItems1->SelectedRows();
    if (rows.empty())
        return;
    TArticleListModel *list = frmItems1->GetItemTree();
    // Looks for the first row below the selection that is not selected itself, again before
    // anything is removed, since the pointers of removed rows are of no use afterwards. If there
    // is none, nothing is selected at the end.
    TArticleRow *after = list->NextRow(rows.back());
    while (after && std::find(rows.begin(), rows.end(), after) != rows.end())
        after = list->NextRow(after);
    // Mark 0 means that the article comes back as read, whatever it was before it was deleted. Its
    // row leaves this view because it is no longer a deleted article.
    for (TArticleRow *row : rows)
        if (row->item.rowKind == rkArticle)
            FStore->SetMark(row->item.id, 0);
    frmItems1->SetCurrentNode(nullptr);
    list->RemoveRows(rows);
    if (after)
        frmItems1->SelectRow(after);
}

// Rebuilds the submenu from the flags, each with a swatch of its colour. The calendars keep a
// pointer to the collection passed in, so it has to outlive them or be replaced there, as
// databaseShown does. Pass save as true after an edit; flags just read from the store need no
// writing back.
void TForm1::BuildFlagsMenu(TqxFlags &flags, bool save)
{
    Flags1->clear();
    for (int i = 0; i < flags.Count(); ++i) {
        const TqxFlag *flag = flags.GetFlag(i);
        QPixmap swatch(16, 16);
        const TColor rgb = ColorToRGB(flag->colour);
        swatch.fill(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
        QAction *item = Flags1->addAction(QIcon(swatch), flag->flagName);
        // The handler keeps the number and not the flag object, so it does not depend on that
        // object living as long as the menu entry.
        const int32_t number = flag->flagID;
        connect(item, &QAction::triggered, this, [this, number] { Flag11Click(number); });
    }
    if (save && FStore)
        FStore->SaveFlags(flags);
    Flags1->addSeparator();
    QAction *unmark = Flags1->addAction(QStringLiteral("Un Mark"));
    connect(unmark, &QAction::triggered, this, [this] { Flag11Click(NoFlag); });
    QAction *customize = Flags1->addAction(QStringLiteral("Customize..."));
    customize->setObjectName(QStringLiteral("Customize2"));
    connect(customize, &QAction::triggered, this, &TForm1::Customize2Click);
    // The calendars' flag filter offers the same flags.
    for (TfrmCalendar *calendar : FCalendars)
        calendar->flags = &flags;
}

void TForm1::Customize2Click()
{
    if (!FFlags)
        return;
    // The dialog writes into the flags only on OK.
    TfrmFlags dialog(this);
    dialog.SetFlags(FFlags.get());
    // A handler in OnShowFlags takes the place of the modal dialog and has to return the same kind
    // of result. With anything but Accepted, the menu and the store are left alone.
    const int result = OnShowFlags ? OnShowFlags(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    BuildFlagsMenu(*FFlags, true);
    frmItems1->GetItemTree()->AllChanged(); // the Flag column's colours
}

void TForm1::Flag11Click(int32_t flag)
{
    frmItems1->SetNodesFlag(frmItems1->SelectedRows(), flag);
}

void TForm1::MarkInterest(int delta)
{
    // Works on a single article even when several are selected: the focused row, else the first of
    // the selection. If that is a description row, the article above it is meant.
    TArticleRow *row = frmItems1->FocusedRow();
    if (!row) {
        const TNodeList rows = frmItems1->SelectedRows();
        row = rows.empty() ? nullptr : rows.front();
    }
    if (row && row->item.rowKind == rkDescription)
        row = row->parent;
    if (!row || row->item.rowKind != rkArticle)
        return;
    AdjustInterest(row->item, delta);
}

// The overload with four arguments works out the new level. It is written into the row that was
// passed in and also given to the list by ID, so the list is updated even when the row is a
// separate copy.
void TForm1::AdjustInterest(TBlogItem &row, int delta)
{
    // The rating is learnt once: the reading of this article that follows it is not.
    row.readingLevel = AdjustInterest(row.id, row.description, row.readingLevel, delta);
    frmItems1->SetItemInterest(row.id, row.readingLevel);
}

// Marks everything at and below a node read in three places: the counts in the tree, the rows in
// the list, and the store. The store comes last, and a failure there is logged without undoing the
// other two.
void TForm1::MarkSubtreeRead(TBlogTreeNode *node)
{
    if (!node)
        return;
    QStringList sourceIds;
    TStringList storeIds;
    // Sorted and without duplicates, so a source that appears at several nodes is handed to the
    // store once.
    storeIds.SetSorted(true);
    storeIds.SetDuplicates(TDuplicates::dupIgnore);
    frmBlogTree1->BeginUpdate();
    auto markNode = [&](TBlogTreeNode *n) {
        if (n->data.source) {
            storeIds.Add(QString::number(n->data.source->ID));
            sourceIds << QString::number(n->data.source->ID);
        }
        // A feed's count is taken off its groups before it is set to 0, or there would be nothing
        // left to subtract. Take a group showing 12, with feeds of 5 and 7, inside a folder
        // showing 20. The group goes to 0 first and is held there by the lower limit, while the
        // folder drops to 15 and then to 8.
        if (n->data.kind == nkFeed)
            for (TBlogTreeNode *up = n->parent; up; up = up->parent)
                if (TBlogTree::IsGroupKind(up->data.kind)) {
                    up->data.count = std::max(0, up->data.count - n->data.count);
                    frmBlogTree1->Changed(up);
                }
        n->data.count = 0;
        frmBlogTree1->Changed(n);
    };
    markNode(node);
    TBlogTree::WalkBelow(node, markNode);
    frmBlogTree1->EndUpdate();
    frmItems1->MarkSourcesRead(sourceIds);
    if (FStore && FFilter) {
        // The range of days comes from the window's filter, and MarkAllReadDays turns it into the
        // bounds the store expects.
        const StoreDayRange days = MarkAllReadDays(FFilter->articleDates.dateFrom, FFilter->articleDates.dateTo);
        try {
            FStore->MarkItemsInRange(days.after, days.before, storeIds, 0);
        } catch (const std::exception &e) {
            qWarning("Quillbox: marking the articles read failed: %s", e.what());
        }
    }
}

// Flips the panel according to its own state and not according to the tick, which Qt has already
// changed by the time this runs. The tick is then read back from the panel, so the two agree.
void TForm1::ShowQuillboxpanel1Click()
{
    TqxBrowser *browser = mainBrowser->brwsrMessage;
    browser->SetInfoPanelVisible(!browser->GetInfoPanelVisible());
    ShowQuillboxpanel1->setChecked(browser->GetInfoPanelVisible());
    if (FPreferences)
        FPreferences->SetQuillboxPanel(browser->GetInfoPanelVisible()); // saved with the settings
}

void TForm1::SetDeletedView(bool on)
{
    // A call from code arrives with the tick still in the old state. Ticking the action fires its
    // signal, which enters this method again with both equal and does the work; the outer call
    // then returns, so the list is loaded once and not twice.
    if (aShowDeleted->isChecked() != on) {
        aShowDeleted->setChecked(on); // comes back here through the action
        return;
    }
    FDeletedView = on;
    UnDelete1->setEnabled(on);
    RefreshShownArticles();
}

void TForm1::ExpandArticleRows()
{
    frmItems1->ApplyShowDescription();
}

// ----- layouts and styles ------------------------------------------------------------------------

void TForm1::SetLayout(int layout)
{
    // Arranges the window, stores the choice and moves the tick. A number outside 0 to 3 has no
    // menu entry and must not be used as an index.
    ArrangeLayout(layout);
    if (FPreferences)
        FPreferences->SetLayout(layout);
    const QList<QAction *> actions{aLayoutClassic, aLayout3Columns, aLayoutBrowser, ALayoutNoColumns};
    for (QAction *action : actions)
        action->setChecked(false);
    if (layout >= 0 && layout < 4)
        actions[layout]->setChecked(true);
}

void TForm1::ArrangeLayout(int layout)
{
    // Kept because ShowListPanel asks for it later: in layout 2 it leaves the list hidden when
    // articles are shown.
    FLayout = layout;
    // The namespace has to be written out, since inside this class the bare name means this method
    // and not the function that works out the arrangement.
    const LayoutArrangement arrangement = article_commands::ArrangeLayout(layout);
    frmBlogTree1->setVisible(arrangement.treeVisible);
    pnlGridContainer->setVisible(arrangement.listVisible);
    spItems->setOrientation(arrangement.listBeside ? Qt::Horizontal : Qt::Vertical);
    placeArticleList();
}

void TForm1::BuildStylesMenu()
{
    mnuStyles->clear();
    const QList<TArticleStyleFamily> families = article_styles::LoadFamilies(GetDataFolder() + QStringLiteral("styles/"));
    // Only the file name is compared, because the default style may be stored with its folder.
    const QString current = QFileInfo(FPreferences ? FPreferences->GetDefaultCss() : QString()).fileName();
    for (const TArticleStyleFamily &family : families) {
        QAction *item = mnuStyles->addAction(family.name.isEmpty() ? QFileInfo(family.overview).baseName() : family.name);
        item->setCheckable(true);
        // A list holding just this family is searched, so the tick goes to the family that
        // contains the current file as any of its styles, not only as its overview.
        item->setChecked(article_styles::FindByStyleFile({family}, current) != nullptr);
        const QString overview = family.overview;
        connect(item, &QAction::triggered, this, [this, overview] { SetStyleSheetOf(nullptr, overview, true); });
    }
}

// Gives a style to a node and, with applyOnward, to everything below it; a null node stands for
// the Subscriptions root. Only feeds carry a style, so for a group without applyOnward no
// subscription changes. The page on screen is restyled in any case where a node was found.
void TForm1::SetStyleSheetOf(TBlogTreeNode *node, const QString &styleFile, bool applyOnward)
{
    if (!node)
        node = frmBlogTree1->SubscriptionsNode();
    if (!node)
        return;
    auto apply = [this, &styleFile](TBlogTreeNode *n) {
        if (n->data.kind != nkFeed)
            return;
        auto *subscription = dynamic_cast<TqxSubscription *>(n->data.source);
        if (!subscription)
            return;
        // Stored without its folder: a path ending in "styles/plain.css" is kept as "plain.css",
        // and sourceStyle puts the current data folder in front again. The setting thus stays
        // valid when that folder moves.
        subscription->cssfile = QFileInfo(styleFile).fileName();
        if (FStore) {
            int32_t id = subscription->ID;
            // A source that cannot be saved does not end the walk; the feeds after it still get
            // the style.
            try {
                FStore->SaveSource(subscription, id);
            } catch (...) {
            }
        }
    };
    apply(node);
    if (applyOnward)
        TBlogTree::WalkBelow(node, apply);
    // The root has no subscription to hold a style, so a choice made there becomes the default,
    // used by every source without one of its own.
    if (node->data.kind == nkSubscriptions && FPreferences)
        FPreferences->SetDefaultCss(styleFile);
    mainBrowser->RestylePage(styleFile);
}
