#include "core/qxFavorites.h"

#include <QFileInfo>
#include <QHash>

namespace {

struct Stamps {
    TDateTime added = 0;
    TDateTime visited = 0;
    TDateTime crawled = 0;
};

// The stamps of every favorite outline of a document, by address. Where two documents know an
// address, the earliest "added" and the latest "visited" and "crawled" win.
void CollectStamps(const plat::XmlDocument &document, QHash<QString, Stamps> &stamps)
{
    for (const plat::XmlNode &outline : document.getElementsByTagName(QStringLiteral("outline"))) {
        const QString url = outline.getAttribute(QStringLiteral("url"));
        if (url.isEmpty())
            continue;
        const TDateTime added = TqxOPML::TextToDate(outline.getAttribute(QStringLiteral("added")));
        const TDateTime visited = TqxOPML::TextToDate(outline.getAttribute(QStringLiteral("visited")));
        const TDateTime crawled = TqxOPML::TextToDate(outline.getAttribute(QStringLiteral("crawled")));
        Stamps &s = stamps[url];
        if (added != 0 && (s.added == 0 || added < s.added))
            s.added = added;
        s.visited = std::max(s.visited, visited);
        s.crawled = std::max(s.crawled, crawled);
    }
}

} // namespace

TFavorite *TFavoriteList::AddFavorite(const QString &key, std::unique_ptr<TFavorite> favorite)
{
    TFavorite *raw = favorite.get();
    m_owned.push_back(std::move(favorite));
    AddObject(key, raw);
    return raw;
}

TQuillboxFavorites::TQuillboxFavorites(const QString &fileName) : TqxOPML(fileName), favoritesFile(fileName)
{
    allCategories.SetSorted(true);
    allCategories.SetDuplicates(TDuplicates::dupAccept);
}

TStringList &TQuillboxFavorites::Open(const QString &fileName)
{
    // The categories of an earlier Open are freed by it; none of them may stay listed here.
    allCategories.Clear();
    TStringList &read = TqxOPML::Open(fileName);
    for (int i = 0; i < read.Count(); ++i)
        allCategories.AddObject(read.Strings(i), read.Objects(i));
    return read;
}

QString TQuillboxFavorites::LastPathPart(const QString &path)
{
    const int slash = path.lastIndexOf(u'\\');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString TQuillboxFavorites::FolderPath(IqxSubscriptionTree::PNode node) const
{
    // Names from the node up to, not including, the top node.
    QStringList parts;
    for (IqxSubscriptionTree::PNode n = node; n && tree->GetParent(n); n = tree->GetParent(n))
        parts.prepend(LastPathPart(tree->GetTitle(n)));
    QString path = parts.join(u'\\');
    if (path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

void TQuillboxFavorites::SaveFromTree()
{
    if (!tree)
        return;
    IqxSubscriptionTree::PNode favorites = tree->GetFirst();
    while (favorites && tree->GetKind(favorites) != IqxSubscriptionTree::KindFavorites)
        favorites = tree->GetNextSibling(favorites);
    if (!favorites)
        return;

    // Stamps written since the file was read (the feed finder stamps the file itself) and those
    // of the document in memory survive the rebuild.
    QHash<QString, Stamps> stamps;
    CollectStamps(Document, stamps);
    if (QFileInfo(favoritesFile).isFile()) {
        plat::XmlDocument onDisk;
        if (onDisk.load(favoritesFile))
            CollectStamps(onDisk, stamps);
    }

    NewDocument();
    AddHead(QStringLiteral("Favorites"));
    AddBody();

    // Folder outlines written so far, by path (compared without regard to case).
    TStringList folders;
    folders.SetSorted(true);
    folders.SetDuplicates(TDuplicates::dupIgnore);
    std::vector<std::unique_ptr<TCategoryNode>> folderNodes;
    auto folderOutline = [&](IqxSubscriptionTree::PNode node) {
        const int index = folders.IndexOf(FolderPath(node));
        return index >= 0 ? folders.ObjectAs<TCategoryNode>(index)->outline : bodyNode;
    };

    for (IqxSubscriptionTree::PNode node = tree->GetNext(favorites); node; node = tree->GetNext(node)) {
        const uint8_t kind = tree->GetKind(node);
        if (kind == IqxSubscriptionTree::KindFavoritesFolder) {
            const QString path = FolderPath(node);
            auto folder = std::make_unique<TCategoryNode>();
            folder->outline = AddCategoryOutline(folderOutline(tree->GetParent(node)), path);
            folders.AddObject(path, folder.get());
            folderNodes.push_back(std::move(folder));
        } else if (kind == IqxSubscriptionTree::KindFavorite) {
            const QString url = tree->GetUrl(node);
            plat::XmlNode outline =
                AddOutline(tree->GetTitle(node), url, QStringLiteral("favorite"), folderOutline(tree->GetParent(node)));
            const auto known = stamps.constFind(url);
            if (known != stamps.constEnd()) {
                if (known->added != 0)
                    outline.setAttribute(QStringLiteral("added"), DateToText(known->added));
                if (known->visited != 0)
                    outline.setAttribute(QStringLiteral("visited"), DateToText(known->visited));
                if (known->crawled != 0)
                    outline.setAttribute(QStringLiteral("crawled"), DateToText(known->crawled));
            }
        }
    }
    SaveToFile(favoritesFile);
}
