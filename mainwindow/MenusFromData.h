#pragma once
// What the main window's data-built menus decide: where a favorites folder's entry hangs, menu
// captions, the two combo boxes the loading sets, the "Found at" text of a selection, the info
// panel's user links, and adding a subscription to a blog's roll.
#include <QString>
#include <QStringList>

#include <functional>

class TBlogSettings;

namespace MenusFromData {

// The folder path whose entry is the parent of a new folder entry: the nearest ancestor path
// (trailing "\" dropped, step by step) that already has an entry; "" for the Favorites menu itself.
QString FavoritesParentPath(const QString &path, const std::function<bool(const QString &)> &hasEntry);
// The caption of a folder entry: the last part of its path, every "\" removed.
QString FavoritesFolderCaption(const QString &path);
// A favorite's entry shows the first 25 characters of its title.
QString FavoriteCaption(const QString &title);

// The read-state combo ("All", "Read", "Unread"): Read when only read articles are shown, Unread
// when only unread ones, else All.
int ReadStateIndex(bool showRead, bool showUnread);
// The entry of "Subscriptions", "Tree", "Grab", "My Blogs" equal to the name (ignoring case); -1.
int SearchTypeIndex(const QString &name);

// "Found at <a href="address">address</a><br><br>" + the selected HTML: a new post or a message to
// a friend about the page shown.
QString FoundAtText(const QString &address, const QString &selectedHtml);

// The info panel's links: "My Lumenlist", "My Blog" (only with a hosted blog) and "My Crowdlist",
// coloured with the skin's caption colour ("#rrggbb").
QString UserLinksText(const QString &userName, const QString &hostedBlogAddress, const QString &colour);

// Adds a subscription (title, feed address) to the roll of the named blog account and writes the
// account back; false when there is no such account. Every kind of account keeps its roll.
bool AddToBlogroll(TBlogSettings &settings, const QString &blogName, const QString &title, const QString &address);

} // namespace MenusFromData
