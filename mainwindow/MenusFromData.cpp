/*
 * Works out captions, combo positions and HTML texts from the values passed in, without state
 * between calls. AddToBlogroll is the one that changes something: it edits a blog in the settings
 * and saves them. FavoritesParentPath asks through hasEntry which folders already have an entry,
 * so a parent must be entered before its subfolders to be found.
 */
#include "mainwindow/MenusFromData.h"

#include "mainwindow/BlogTreeRules.h"
#include "publishing/BlogSettings.h"

namespace MenusFromData {

// For "News\World\Asia\" it asks about "News\World\Asia", then "News\World", then "News", and
// gives "" when none has an entry. Each pass cuts at least one character, so the loop ends.
QString FavoritesParentPath(const QString &path, const std::function<bool(const QString &)> &hasEntry)
{
    QString current = path;
    for (;;) {
        // The folder part of the path (up to its last ""), without that "".
        const int cut = current.lastIndexOf(u'\\');
        current = cut < 0 ? QString() : current.left(cut);
        if (current.length() <= 1)
            return QString();
        if (hasEntry(current))
            return current;
    }
}

QString FavoritesFolderCaption(const QString &path)
{
    // Trailing separators go first, otherwise the last part would be empty: "News\World\" gives
    // "World". A path without a separator is its own caption.
    QString trimmed = path;
    while (trimmed.endsWith(u'\\'))
        trimmed.chop(1);
    const int cut = trimmed.lastIndexOf(u'\\');
    return trimmed.mid(cut + 1).remove(u'\\');
}

QString FavoriteCaption(const QString &title) { return title.left(25); }

int ReadStateIndex(bool showRead, bool showUnread)
{
    if (showRead && !showUnread)
        return 1;
    if (showUnread && !showRead)
        return 2;
    return 0;
}

int SearchTypeIndex(const QString &name)
{
    static const QStringList types{QStringLiteral("Subscriptions"), QStringLiteral("Tree"), QStringLiteral("Grab"),
                                   QStringLiteral("My Blogs")};
    // The position in the list is the answer, so its order must match the combo's entries.
    for (int i = 0; i < types.size(); ++i)
        if (types[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FoundAtText(const QString &address, const QString &selectedHtml)
{
    return QStringLiteral("Found at ") + LinkOfAddress(address) + QStringLiteral("<br><br>") + selectedHtml;
}

QString UserLinksText(const QString &userName, const QString &hostedBlogAddress, const QString &colour)
{
    auto link = [&](const QString &target, const QString &label) {
        // The three values go in with one arg call, so a "%1" or "%3" inside the target is not
        // taken for a place marker.
        return QStringLiteral("<FONT color=\"%1\"><a href=\"%2\">%3</a></FONT>").arg(colour, target.toHtmlEscaped(), label);
    };
    QStringList links;
    links << link(QStringLiteral("lumenlist_") + (userName.isEmpty() ? QStringLiteral("__NO__USER__NAME__") : userName),
                  QStringLiteral("My Lumenlist"));
    if (!hostedBlogAddress.isEmpty()) {
        QString address = hostedBlogAddress;
        const int at = address.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            address.remove(at, 7);
        links << link(QStringLiteral("blog_") + address, QStringLiteral("My Blog"));
    }
    links << link(QStringLiteral("crowdlist_"), QStringLiteral("My Crowdlist"));
    return QStringLiteral("<IND x=\"5\">") + links.join(QStringLiteral("&nbsp;&nbsp;&nbsp;"));
}

bool AddToBlogroll(TBlogSettings &settings, const QString &blogName, const QString &title, const QString &address)
{
    for (int i = 0; i < settings.Blogs.Count(); ++i) {
        TCustomBlog *blog = settings.Blogs.GetItem(i);
        // The cast below relies on the IsSiteFamily test; an account of the same name that fails
        // it is passed over and the search goes on.
        if (blog->Name.compare(blogName, Qt::CaseInsensitive) != 0 || !blog->IsSiteFamily())
            continue;
        auto *site = static_cast<TQuillboxBlog *>(blog);
        TBlogRollEntry *entry = site->EnsureBlogRoll()->AddEntry();
        entry->Title = title;
        entry->Url = address;
        // The account's element is replaced, whatever its kind.
        settings.DeleteBlog(blog->Name);
        // blog is read again after DeleteBlog, so the object has to outlive that call. Returning
        // right after the save keeps the loop off the changed settings.
        settings.AddBlog(*blog);
        settings.SaveToFile(settings.SettingsFileName());
        return true;
    }
    return false;
}

} // namespace MenusFromData
