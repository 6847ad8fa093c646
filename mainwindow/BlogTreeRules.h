#pragma once
// What the subscription tree and its popup menu decide, without widgets: which drags the tree
// takes and what a drop does, which menu items a node shows and enables, which captions may be
// edited, which style sheet a node opens with, the hints, and the text that dropped data carries.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

struct TBlogTreeNode;

// ---------------------------------------------------------------- drag and drop

// Where a drag comes from.
enum class TDragOrigin {
    ThisTree,     // the subscription tree itself
    ArticleList,  // the article list ("vrtlBlogItems")
    OtherTreeView,// another tree view of the program (friend messages, snippets)
    PageTabs,     // the browser's page tabs
    Outside,      // data from another window or program
};

struct TDragOverRule {
    bool accept = false;
    bool collapseSubscriptions = false; // on entering: fold Subscriptions so the other tops show
};

// The drag-over decision. draggedKind: the kind of the first selected node when the drag comes
// from this tree; hasUrl: the outside data carries an address ("UniformResourceLocator").
TDragOverRule DragOverRule(TDragOrigin origin, int draggedKind, int targetKind, bool entering, bool hasUrl);

// What a drop on a node of the kind does.
enum class TDropAction { Favorites, Friends, Blog, Category, Grabs, Move };
TDropAction DropActionFor(int targetKind);

// The text an "HTML Format" clipboard block carries: the fragment, with "Found at" and a link to
// the source address in front when the header names one. Empty when the block has no fragment.
QString TextFromHtmlFormat(const QString &data);
// The link a dropped address becomes: <a href="address">address</a>.
QString LinkOfAddress(const QString &address);

// ---------------------------------------------------------------- popup menu

// The items of the tree's popup menu, in menu order.
enum TBlogMenuItem : int {
    miUpdateAll, miAddFeed, miNewCategory, miRename, miDelete, miNewspaper, miMarkAllRead, miUpdate,
    miExpandAll, miCollapseAll, miShowOnlyCategories, miShowFeedsWithErrors, miAddToBlogroll,
    miAddAllPodcasts, miAddEmail, miWriteBlog, miEditBlogItem, miOpenBlogItem, miAddFavorite,
    miManageFavorites, miPublishViewByDate, miHistoryViewByDate, miSynchronize, miProperties,
    miLogin, miLogout, miAddFriend, miAddGroup, miSendMessage, miStatus, miAuthorize,
    miRefuseAuthorization, miCancelAuthorization, miRerequestAuthorisation, miViewAllArticles,
    miAddReadlist, miViewLumenpage, miCount
};

struct TBlogMenuInput {
    bool hasNode = false;
    int kind = 0;
    bool updateRunAvailable = false; // the main form holds a feed-update run with its analyser
    bool viewHistoryByDate = false;
    bool loggedIn = false;           // to the messaging service
    int friendPresenceState = -1;    // friend nodes
    bool friendIsServiceUser = false;
};

struct TBlogMenuState {
    std::array<bool, miCount> visible{};
    std::array<bool, miCount> enabled{};
    bool historyViewByDateTicked = false;
};

// The popup's items for the chosen node (the first selected, else the focused one). Items start
// visible and enabled as the form has them.
TBlogMenuState BlogMenuState(const TBlogMenuInput &input);
// The object name of an item ("Delete2", "Properties1", ...).
QString BlogMenuItemName(TBlogMenuItem item);

// ---------------------------------------------------------------- captions, styles, hints

// Kinds whose caption the user may edit in place.
bool CaptionEditable(int kind);

// The style sheet a node opens with: the family's overview file for Subscriptions, for a category
// the overview file when more than one category lies below it and the multiview file otherwise,
// the singleview file for feeds and web pages, the style name itself for other kinds or when no
// family knows the style.
struct TStyleFamilyFiles {
    bool found = false;
    QString overview, multiview, singleview;
};
QString StyleFileFor(int kind, const QString &styleName, const TStyleFamilyFiles &family, int categoriesBelow);

// The question asked before a node is deleted, with what else goes with it.
QString DeleteQuestion(const QString &title, int subscriptionsBelow, int flaggedArticles);

// The hint of a node; lines are separated by a carriage return. readTime gives the text of a
// reading-speed node's time (speed 1 to 3); it may be empty.
QString BlogTreeHint(const TBlogTreeNode *node, const std::function<QString(int speed)> &readTime);
