#pragma once
// What the main tool bar decides without widgets: the address list's filter while typing, the
// security box of a page, the history menu's texts, where the tool buttons stand, and which
// buttons a view enables.
#include <cstdint>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace ToolBarRules {

// The text addresses are compared by: the first "www.", then the first "http://", then the first
// "https://" removed (each wherever found, ignoring case), lower case.
QString NormaliseAddress(const QString &address);
// The addresses of the history (sorted) whose normalised text begins with the normalised typed text.
QStringList FilterAddresses(const QStringList &history, const QString &typed);

struct SecurityInfo {
    int icon = -1; // index in the security image list, -1 for none
    uint32_t colour = 0xFFFFFF; // 0xRRGGBB
    QString text;
};
// The box of a security level 0..6; false for other levels.
bool GetSecurityInfo(int level, SecurityInfo &info);

// A history menu entry: "\"title\",\"(N mins)\"", titles over 40 characters cut to 37 + "...".
QString HistoryItemText(const QString &title, int minutes);
// Minutes of the time of day of now - visit (seconds dropped; wraps after a day).
int MinutesSince(const QDateTime &visit, const QDateTime &now);

struct ButtonPlace {
    int tag = 0;
    int position = 0;
    bool visible = false;
    int size = 0; // the width of its glyph; 0 when it has none
    int x = -1;   // out: the left edge, -1 when the button keeps its place (hidden or no glyph)
};
// Sorts by position (stable) and places the visible buttons with a glyph: the first at 0, each
// later one at the previous x + 1.5 x its own size, rounded half to even.
void ArrangeToolButtons(std::vector<ButtonPlace> &buttons);

// The buttons a view kind enables: 2 a web page is shown, 3 the post list is shown.
struct ViewKindStates {
    bool deleteBlogItem = false;
    bool addFavorite = false;
    bool editBlogItem = false;
    bool addBlogItem = true;
};
ViewKindStates StatesForViewKind(int kind);

} // namespace ToolBarRules
