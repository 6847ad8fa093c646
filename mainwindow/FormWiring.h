#pragma once
// What the main window's small handlers decide, without a display: the application-wide mouse
// filter (middle click on a link, double click on the tab strip, focus following the mouse), the
// info panel's service addresses and hosted blog, help, the debug notice, the print commands'
// states and the feed icon of the tab that becomes active.
#include <QString>

class TBlogSettings;

namespace form_wiring {

// ---- the application-wide mouse filter ----

enum class MouseEvent { Other, MiddleDown, MiddleUp, LeftDoubleClick, Move };
// What lies under the mouse: a page of a browser tab, the browser's tab strip (outside the tabs
// themselves), a list, or anything else.
enum class Target { Other, WebView, TabStrip, List };

struct FilterInput {
    bool formActive = false; // the main window is the active window
    MouseEvent event = MouseEvent::Other;
    Target target = Target::Other;
    bool busyCursor = false;  // the hourglass is up
    QString linkUnderMouse;   // the link the page reports under the mouse ("" when none)
    bool targetHasFocus = false;
    bool listEditing = false; // the list edits a cell
};

struct FilterDecision {
    enum class Action { None, OpenInBackgroundTab, NewTab, Focus };
    Action action = Action::None;
    QString address; // for OpenInBackgroundTab
    bool handled = false; // the event goes no further
};

// Middle button over a page: the press and the release are the window's (the page never sees
// them, so it opens nothing itself); the release opens the link under the mouse in a background
// tab, unless the hourglass is up, and only a web address (http, https). A double click on the tab
// strip opens a new tab. Moving over a list or a page that has no focus gives it the focus (not a
// list that edits a cell). Nothing at all while another window is active.
FilterDecision DecideMouseEvent(const FilterInput &in);

// ---- info panel ----

// The maker service's web address (ending in "/") and home address used by the info panel.
QString ServiceWebAddress();
QString ServiceHomeAddress();
// The address of the first blog hosted by the maker's service; "" when there is none.
QString HostedBlogAddress(const TBlogSettings &settings);
// "#rrggbb" of a 0xRRGGBB colour.
QString HtmlColour(quint32 rgb);

// ---- help and debug ----

// The help file: the application's "HelpFile" value when set, else "help/MarloHelp.chm" below the
// folder given.
QString HelpFile(const QString &helpFileProperty, const QString &currentFolder);
// The sample notice of the hidden "Debug minialert" command.
QString SampleNoticeText();

// ---- the browser's stop and refresh buttons ----

// One of the two shows at a time: stop while a page loads, refresh once it is idle (stop when
// both are enabled, and when neither is).
struct StopRefreshButtons {
    bool showStop = true;
    bool showRefresh = false;
};
StopRefreshButtons StopRefresh(bool refreshEnabled, bool stopEnabled);

// ---- printing ----

// The print commands act on the page of the current tab; they are enabled once it shows a page.
bool CanPrint(bool hasView, const QString &address);

} // namespace form_wiring
