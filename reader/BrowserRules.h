#pragma once
// Decisions of the tabbed browser and the browser area that need no widget: tab captions, the
// info panel's links, pop-up requests, feed links, the preview page, and the browser's context
// menu. The windows (ui/) read their state, call these and apply the result.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace browser_rules {

// " title " with a title over 20 characters cut to 20 and "...". An empty title: the address.
QString TabCaption(const QString &title, const QString &address = QString());
// The title of a completed page: the page's title, else the trimmed location name; "(untitled)"
// for about:blank; "Quillbox" for a page the program built that has no title.
QString PageTitle(const QString &documentTitle, const QString &address);

// An anchor of the info panel.
struct InfoPanelAction {
    enum Kind { Nothing, AskUserName, OpenTab } kind = Nothing;
    QString address; // for OpenTab
};
// serviceAddress: the maker service's web address, ending in "/"; homeAddress: its home page.
InfoPanelAction InfoPanelAnchor(const QString &anchor, const QString &serviceAddress, const QString &homeAddress);

// A page's request for a window of its own.
enum class PopupKind { NewTab, SameTab, Popup };
enum class PopupDecision { OpenTab, NavigateHere, Block, Allow };
PopupDecision DecidePopup(PopupKind kind, bool blockPopups, bool userInitiated);
// "Quillbox prevented this site from opening N popup window(s)."
QString BlockedPopupMessage(int count);
QString BlockedPopupInfoBar(const QString &message);

// "feed://" (any case) becomes "http://".
QString FeedToHttp(const QString &address);
bool IsFeedLinkTarget(const QString &address); // begins with "feed://" in lower case
// The subscribe address of a feed page: the first "http" (case ignored) becomes "feed".
QString FeedSubscribeAddress(const QString &address);
// Replaces the first "[FEEDURL]" (case ignored).
QString ReplaceFeedUrl(const QString &html, const QString &address);

// A link element of a page: rel, type, href.
struct PageLink {
    QString rel, type, href;
};
// Feed links announced in a page (RSS and Atom link types, whole value, case ignored), sorted,
// each once; relative addresses get "http://" and the page's host.
QStringList FindFeedLinks(const QList<PageLink> &links, const QString &pageUrl);

// The page of the link preview: the address inside an iframe shown at zoom per cent. The
// address is escaped (it is text from a page), and only web addresses are placed.
QString PreviewPage(const QString &address, int zoom, bool withScript);
int PreviewZoom(int browserWidth, int virtualWidth);
QString ZoomText(int zoom); // "50%  "
// Height of a thumbnail of the given width for a picture of w by h (truncated).
int ThumbnailHeight(int width, int pictureWidth, int pictureHeight);

// Context kinds of the browser's context menu.
enum ContextKind { ckPage = 0, ckImage = 1, ckControl = 2, ckTable = 3, ckSelection = 4, ckAnchor = 5,
                   ckImageArt = 6, ckDynamicImage = 7, ckOther = 8 };

// One item of the browser's context menu.
struct MenuItemState {
    bool visible = true;
    bool enabled = true;
    QString caption; // "" leaves the caption alone
};
struct BrowserMenuInput {
    int kind = ckPage;
    bool firstTabActive = false;
    bool canGoBack = false, canGoForward = false;
    bool hasSelection = false;
    QString selectedText;
    bool clipboardHasText = false;
    QString searchEngineName;
};
struct BrowserMenuState {
    MenuItemState Deletetab1, Back1, Forward1, Openinnewtab1, Previewlink1, Subscribetofeed1, Copylink1,
        Copyimagelink1, Copy1, Cut1, Paste1, ViewsourceHtml, ViewsourceTEXT1, Defineword1, Viewimage1,
        Addwordtovocabase1, Selectall2, Addlinktofavorites1, AddpagetoFavorites1, Search2, SendTo1;
    bool notImplemented = false; // "not implemented" is shown before the menu
};
BrowserMenuState BrowserMenu(const BrowserMenuInput &input);

} // namespace browser_rules
