/*
 * Keeps a tree of favorites folders in memory, fills it from a favorites file or browser lists,
 * and writes it back. Folders are owned by their parent's children or by m_tops; m_paths,
 * m_records and the two root pointers only point into that tree. A folder's entry holds what Save
 * writes, while the record of its address holds the mark and title that Subscribe uses.
 * SetSourceList belongs before Load, which takes the first marks from the subscriptions. Rows,
 * SetRowChecked and TickFolder then change the marks, and Subscribe hands the marked addresses to
 * its callbacks.
 */
#include "reader/FavoritesEditor.h"

#include "core/Stringutils.h"
#include "core/qxFavorites.h"

#include <QFile>
#include <algorithm>

namespace {
QString lastPart(const QString &path) { return TQuillboxFavorites::LastPathPart(path); }

// Ignores outer blanks, one leading "\" and case, so " \firefox" matches "FireFox".
bool sameTitle(const QString &title, const QString &name)
{
    QString t = title.trimmed();
    if (t.startsWith(u'\\'))
        t.remove(0, 1);
    return t.compare(name, Qt::CaseInsensitive) == 0;
}
} // namespace

QString TFavoriteFolder::Caption() const { return lastPart(title); }

TFavoritesEditor::TFavoritesEditor() = default;
TFavoritesEditor::~TFavoritesEditor() = default;

void TFavoritesEditor::SetSourceList(const QStringList &addresses)
{
    m_subscribed = addresses;
    // IsSubscribed runs a binary search, which needs this order. Both compare case-sensitively, so
    // an address that differs only in case is not found.
    m_subscribed.sort();
}

bool TFavoritesEditor::IsSubscribed(const QString &url) const
{
    return std::binary_search(m_subscribed.begin(), m_subscribed.end(), url);
}

// Null stands for the top level, which lets addFolder, detach and MoveFolders treat m_tops like
// the children of a folder.
std::vector<std::unique_ptr<TFavoriteFolder>> &TFavoritesEditor::childrenOf(TFavoriteFolder *parent)
{
    return parent ? parent->children : m_tops;
}

// Appends for a negative position or one past the end, otherwise inserts there. The answered
// pointer stays valid when siblings are added later, since the vector moves the unique_ptr and not
// the folder.
TFavoriteFolder *TFavoritesEditor::addFolder(TFavoriteFolder *parent, const QString &title, int position)
{
    auto folder = std::make_unique<TFavoriteFolder>();
    folder->title = title;
    folder->parent = parent;
    TFavoriteFolder *raw = folder.get();
    auto &siblings = childrenOf(parent);
    if (position < 0 || position > int(siblings.size()))
        siblings.push_back(std::move(folder));
    else
        siblings.insert(siblings.begin() + position, std::move(folder));
    // When two folders share a path, the later one takes the key: after two calls with "New
    // category", the path finds the second.
    m_paths[title.trimmed()] = raw;
    return raw;
}

// An address listed in several folders keeps an entry in each of them, but they share this one
// record, so ticking it in one place ticks it in all.
void TFavoritesEditor::remember(const TFavoriteEntry &entry, TFavoriteFolder *folder)
{
    if (m_records.count(entry.url))
        return; // an address keeps its first record
    m_records[entry.url] = {entry.title, entry.url, IsSubscribed(entry.url), folder};
}

TFavoriteRecord *TFavoritesEditor::Record(const QString &url)
{
    const auto found = m_records.find(url);
    return found == m_records.end() ? nullptr : &found->second;
}

TFavoriteFolder *TFavoritesEditor::FolderByPath(const QString &path) const
{
    const auto found = m_paths.find(path.trimmed());
    return found == m_paths.end() ? nullptr : found->second;
}

void TFavoritesEditor::Load(const QString &fileName)
{
    // Whatever points into the old tree is cleared along with it, so a missing or unreadable file
    // leaves an empty editor. m_subscribed stays, as it does not come from the file.
    m_tops.clear();
    m_rootFeeds.clear();
    m_records.clear();
    m_paths.clear();
    m_ieRoot = m_ffRoot = nullptr;
    if (!QFile::exists(fileName))
        return;
    TQuillboxFavorites favorites(fileName);
    TStringList *categories = nullptr;
    try {
        categories = &favorites.Open();
    } catch (const std::exception &) {
        return;
    }
    std::vector<TFavoriteFolder *> latest; // the latest folder of each level
    for (int c = 0; c < categories->Count(); ++c) {
        const auto *category = categories->ObjectAs<TOPMLCategory>(c);
        // Stays null for a category below level 1, whose feeds then go to m_rootFeeds.
        TFavoriteFolder *folder = nullptr;
        if (category->level >= 1) {
            const size_t level = size_t(category->level);
            // The parent is the latest folder one level up: for levels 1, 2, 3, 2 the last one
            // takes latest[0]. A level 3 straight after the first level 1 needs two entries, finds
            // one, and becomes a top folder.
            TFavoriteFolder *parent = level >= 2 && latest.size() >= level - 1 ? latest[level - 2] : nullptr;
            folder = addFolder(parent, category->name);
            // Drops the deeper folders of the previous branch. After levels 1, 2, 1 one entry is
            // left, so a level 3 coming next cannot land under the old level 2. A skipped level is
            // filled with null.
            latest.resize(level);
            latest[level - 1] = folder;
            if (!parent && sameTitle(category->name, QStringLiteral("Internet Explorer")))
                m_ieRoot = folder;
            if (!parent && sameTitle(category->name, QStringLiteral("FireFox")))
                m_ffRoot = folder;
        }
        // The reader lists each category's feeds newest first: walk them back to the file's order.
        for (int f = category->feeds.Count() - 1; f >= 0; --f) {
            const TOPMLFeed *feed = category->Feed(f);
            const TFavoriteEntry entry{feed->title, feed->url, feed->added, feed->visited, feed->crawled};
            (folder ? folder->feeds : m_rootFeeds).push_back(entry);
            remember(entry, folder);
        }
    }
}

void TFavoritesEditor::Save(const QString &fileName) const
{
    TqxOPML document;
    document.NewDocument();
    document.AddHead(QStringLiteral("Favorites"));
    const plat::XmlNode body = document.AddBody();
    auto writeFeeds = [&](const std::vector<TFavoriteEntry> &feeds, const plat::XmlNode &parent) {
        for (const TFavoriteEntry &entry : feeds) {
            plat::XmlNode outline = document.AddOutline(entry.title, entry.url, QStringLiteral("favorite"), parent);
            // A stamp of 0 means no date, so none of the three attributes is set from it.
            if (entry.added != 0)
                outline.setAttribute(QStringLiteral("added"), TqxOPML::DateToText(entry.added));
            if (entry.visited != 0)
                outline.setAttribute(QStringLiteral("visited"), TqxOPML::DateToText(entry.visited));
            if (entry.crawled != 0)
                outline.setAttribute(QStringLiteral("crawled"), TqxOPML::DateToText(entry.crawled));
        }
    };
    writeFeeds(m_rootFeeds, body);
    std::function<void(const TFavoriteFolder &, const QString &, const plat::XmlNode &)> write =
        [&](const TFavoriteFolder &folder, const QString &above, const plat::XmlNode &parent) {
            // The path is built from the captions on the way down, not from the stored titles, so
            // a moved folder is written with its present place. "Tech" under "News" gives
            // "News\Tech".
            const QString path = above.isEmpty() ? folder.Caption() : above + u'\\' + folder.Caption();
            const plat::XmlNode outline = document.AddCategoryOutline(parent, path);
            writeFeeds(folder.feeds, outline);
            for (const auto &child : folder.children)
                write(*child, path, outline);
        };
    for (const auto &top : m_tops)
        write(*top, QString(), body);
    document.SaveToFile(fileName);
}

// Turns each entry's folder into a path below the base. With base "C:/Fav/", the folder
// "C:/Fav/News/Tech/" is cut to "News/Tech" and becomes "\News\Tech"; the base folder itself gives
// an empty path and means the root.
void TFavoritesEditor::ImportInternetExplorer(const TFavoriteList &entries, const QString &favoritesFolder)
{
    if (!m_ieRoot)
        m_ieRoot = addFolder(nullptr, QStringLiteral("Internet Explorer"));
    QString base = favoritesFolder;
    if (!base.endsWith(u'/'))
        base += u'/';
    for (int i = 0; i < entries.Count(); ++i) {
        const TFavorite *entry = entries.Favorite(i);
        QString folderPath = entry->folder;
        if (folderPath.startsWith(base, Qt::CaseInsensitive))
            folderPath = folderPath.mid(base.size());
        else if (folderPath.compare(base.left(base.size() - 1), Qt::CaseInsensitive) == 0)
            folderPath.clear();
        if (folderPath.endsWith(u'/'))
            folderPath.chop(1);
        const QString path = folderPath.isEmpty() ? QString() : u'\\' + QString(folderPath).replace(u'/', u'\\');
        TFavoriteFolder *folder = m_ieRoot;
        if (!path.isEmpty()) {
            folder = FolderByPath(path);
            if (!folder) {
                const qsizetype slash = path.lastIndexOf(u'\\');
                // For "\News\Tech" the last "\" is at 5, so "\News" is looked up as the parent.
                // For "\News" it is at 0 and the folder goes under the root, as it does when the
                // parent is not known.
                TFavoriteFolder *parent = slash > 0 ? FolderByPath(path.left(slash)) : nullptr;
                folder = addFolder(parent ? parent : m_ieRoot, path);
            }
        }
        // Tested after the folder is made, so a browser folder appears even when its addresses are
        // all known already.
        if (entry->url.isEmpty() || m_records.count(entry->url))
            continue;
        const TFavoriteEntry favorite{entry->title, entry->url};
        folder->feeds.push_back(favorite);
        // Imports start unmarked even when subscribed; Rows sets the mark once the folder is
        // listed.
        m_records[entry->url] = {entry->title, entry->url, false, folder};
    }
}

void TFavoritesEditor::ImportFirefox(const TFavoriteList &bookmarks)
{
    if (!m_ffRoot)
        m_ffRoot = addFolder(nullptr, QStringLiteral("FireFox"));
    for (int i = 0; i < bookmarks.Count(); ++i) {
        const TFavorite *bookmark = bookmarks.Favorite(i);
        // Each bookmark is recorded as it is added, so this also drops an address that repeats
        // within the same list.
        if (bookmark->url.isEmpty() || m_records.count(bookmark->url))
            continue;
        m_ffRoot->feeds.push_back({bookmark->title, bookmark->url});
        m_records[bookmark->url] = {bookmark->title, bookmark->url, false, m_ffRoot};
    }
}

std::vector<TFavoritesEditor::Row> TFavoritesEditor::Rows(TFavoriteFolder *folder)
{
    std::vector<Row> rows;
    const std::vector<TFavoriteEntry> &feeds = folder ? folder->feeds : m_rootFeeds;
    for (const TFavoriteEntry &entry : feeds) {
        TFavoriteRecord *record = Record(entry.url);
        Row row{entry.title, entry.url, record && record->subscribe, IsSubscribed(entry.url)};
        // Listing a folder changes the records too: a subscribed address is marked again here,
        // even if its box was cleared before.
        if (row.subscribed) {
            row.checked = true;
            if (record)
                record->subscribe = true;
        }
        rows.push_back(row);
    }
    return rows;
}

// Changes only the record. The folder's entry, and so the title that Save writes, stays as it was;
// an unknown address is ignored.
void TFavoritesEditor::SetRowChecked(const QString &url, const QString &title, bool checked)
{
    if (TFavoriteRecord *record = Record(url)) {
        record->subscribe = checked;
        record->title = title;
    }
}

void TFavoritesEditor::TickFolder(TFavoriteFolder *folder, bool ticked)
{
    if (!folder)
        return;
    std::function<void(TFavoriteFolder *)> down = [&](TFavoriteFolder *f) {
        f->ticked = ticked;
        for (const TFavoriteEntry &entry : f->feeds)
            if (TFavoriteRecord *record = Record(entry.url))
                record->subscribe = ticked;
        for (auto &child : f->children)
            down(child.get());
    };
    down(folder);
    // Only a tick climbs. Clearing a folder leaves the ones above ticked, as they may hold other
    // ticked folders.
    if (ticked)
        for (TFavoriteFolder *above = folder->parent; above; above = above->parent)
            above->ticked = true;
}

TFavoriteFolder *TFavoritesEditor::AddFolder(TFavoriteFolder *parent)
{
    return addFolder(parent, QStringLiteral("New category"));
}

void TFavoritesEditor::RenameFolder(TFavoriteFolder *folder, const QString &title)
{
    if (!folder)
        return;
    // Another folder may have taken over the same path; its key must not be erased.
    if (FolderByPath(folder->title) == folder)
        m_paths.erase(folder->title.trimmed());
    folder->title = title;
    m_paths[title.trimmed()] = folder;
}

// Removes the pointers to the folder and its subtree from both maps and the root fields. It walks
// the children, so it has to run while the folder still exists.
void TFavoritesEditor::forgetFolder(TFavoriteFolder *folder)
{
    for (auto it = m_paths.begin(); it != m_paths.end();)
        it = it->second == folder ? m_paths.erase(it) : std::next(it);
    for (auto it = m_records.begin(); it != m_records.end();)
        it = it->second.folder == folder ? m_records.erase(it) : std::next(it);
    if (m_ieRoot == folder)
        m_ieRoot = nullptr;
    if (m_ffRoot == folder)
        m_ffRoot = nullptr;
    for (auto &child : folder->children)
        forgetFolder(child.get());
}

// Takes the folder out of its siblings and passes ownership to the caller; dropping the result
// destroys the whole subtree. The folder's parent field is left for the caller to set.
std::unique_ptr<TFavoriteFolder> TFavoritesEditor::detach(TFavoriteFolder *folder)
{
    auto &siblings = childrenOf(folder->parent);
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == folder) {
            std::unique_ptr<TFavoriteFolder> owned = std::move(*it);
            siblings.erase(it);
            return owned;
        }
    }
    return nullptr;
}

void TFavoritesEditor::DeleteFolders(const std::vector<TFavoriteFolder *> &folders)
{
    // A folder below another one being deleted goes with it.
    auto inside = [&](TFavoriteFolder *folder) {
        for (TFavoriteFolder *above = folder->parent; above; above = above->parent)
            if (std::find(folders.begin(), folders.end(), above) != folders.end())
                return true;
        return false;
    };
    // Decided before anything goes: a folder deleted with its parent is gone by its own turn.
    std::vector<TFavoriteFolder *> roots;
    // A folder named twice is taken once, since a second turn would use a destroyed folder.
    for (TFavoriteFolder *folder : folders)
        if (!inside(folder) && std::find(roots.begin(), roots.end(), folder) == roots.end())
            roots.push_back(folder);
    for (TFavoriteFolder *folder : roots) {
        forgetFolder(folder);
        detach(folder);
    }
}

// A null target means the top level. Nothing moves at all when the first folder is the target.
void TFavoritesEditor::MoveFolders(const std::vector<TFavoriteFolder *> &folders, TFavoriteFolder *target)
{
    if (folders.empty() || folders.front() == target)
        return;
    for (TFavoriteFolder *folder : folders) {
        bool below = false;
        for (TFavoriteFolder *at = target; at; at = at->parent)
            below = below || at == folder;
        if (below)
            continue; // never into itself or its own subtree
        std::unique_ptr<TFavoriteFolder> owned = detach(folder);
        if (!owned)
            continue;
        owned->parent = target;
        auto &siblings = childrenOf(target);
        // Each folder goes to the front, so moving A and then B leaves B before A.
        siblings.insert(siblings.begin(), std::move(owned));
    }
}

void TFavoritesEditor::Subscribe(const QString &targetPath, int32_t targetId, bool keepFolders,
                                 const std::function<void(const QString &, int32_t &)> &newCategory,
                                 const std::function<void(const QString &, const QString &, int32_t)> &addLink,
                                 const std::function<void(const QString &, int, int)> &progress)
{
    // These pointers lead into m_records, so the callbacks must not remove records while the loop
    // runs.
    std::vector<const TFavoriteRecord *> chosen;
    for (const auto &[url, record] : m_records)
        if (record.subscribe && TStringutils::IsUrl(url))
            chosen.push_back(&record);
    const int total = int(chosen.size());
    int n = 0;
    for (const TFavoriteRecord *record : chosen) {
        ++n;
        // Starts again from targetId for each favorite, so a category set for one does not carry
        // over to the next.
        int32_t id = targetId;
        if (keepFolders && newCategory) {
            if (progress)
                progress(QStringLiteral("Saving new category "), n - 1, total);
            // newCategory is called for every favorite, so two from one folder pass the same path
            // twice. With target "My\" and folder "News" it is "My\News\".
            const QString path = record->folder ? targetPath + record->folder->title + u'\\' : targetPath;
            newCategory(path, id);
        }
        if (progress)
            progress(QStringLiteral("Saving %1/%2").arg(n).arg(total), n, total);
        if (addLink)
            addLink(record->url, record->title, id);
    }
    if (progress)
        progress(QStringLiteral("Done"), total, total);
}
