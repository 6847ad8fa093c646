#pragma once
// The user's favorites: the store "favorites.xml" (an OPML document, see core/qxOPML.h) that the
// main window fills from and writes back to the Favorites branch of the subscription tree, and the
// bookmark record the browser imports hand out (core/ImportFavorites.h).
//
// Layout of "favorites.xml": head title "Favorites"; each favorites folder an outline titled with
// its path below the Favorites node, names joined by "\" (News\Tech), inside the outline of its
// parent folder or in "body"; each favorite an outline of type "favorite" with "title", "url",
// "added" and, once stamped, "visited" and "crawled", inside its folder's outline or in "body".
#include "core/qxOPML.h"

#include <functional>

// One bookmark.
class TFavorite {
public:
    QString title;
    QString url;
    QString folder;                    // the folder of an imported shortcut file, "/"-separated with a
                                       // trailing "/"; empty for the other imports
    uint8_t subscribe = 0;             // ticked for subscribing (dialogs); the imports leave it 0
    TOPMLCategory *category = nullptr; // the category it was read from (dialogs); not owned
};

// A string list of favorites that owns them.
class TFavoriteList : public TStringList {
public:
    TFavoriteList() = default;
    TFavoriteList(const TFavoriteList &) = delete;
    TFavoriteList &operator=(const TFavoriteList &) = delete;

    TFavorite *Favorite(int index) const { return ObjectAs<TFavorite>(index); }
    TFavorite *AddFavorite(const QString &key, std::unique_ptr<TFavorite> favorite);

private:
    std::vector<std::unique_ptr<TFavorite>> m_owned;
};

// The outline written for one favorites folder.
class TCategoryNode {
public:
    plat::XmlNode outline;
};

class TQuillboxFavorites : public TqxOPML {
public:
    // Loads the file (the main window passes the data folder + "favorites.xml"); a missing or
    // broken file leaves the store without categories.
    explicit TQuillboxFavorites(const QString &fileName);

    // TqxOPML::Open; the categories read are also listed, sorted by name, in allCategories.
    // A folder's feeds are the favorites it holds.
    TStringList &Open(const QString &fileName = QString()) override;

    // Rebuilds the document from the Favorites branch of `tree` and saves it to favoritesFile.
    // A favorite that the file already holds (same address) keeps its "added", "visited" and
    // "crawled" stamps; a new one is stamped "added" now. Without a tree, or a tree without a
    // Favorites node, nothing is written. Save errors raise EXmlError.
    void SaveFromTree();

    // The part of a "\"-separated folder path after its last "\"; the whole text when it has none.
    static QString LastPathPart(const QString &path);

    TStringList allCategories; // the categories of the last Open (owned by the base), by name
    std::function<void(TQuillboxFavorites *)> OnChange; // set by the main window; not raised here
    QString favoritesFile;
    // The tree walked by SaveFromTree is the inherited `tree`, set by the owner.

private:
    QString FolderPath(IqxSubscriptionTree::PNode node) const;
};
