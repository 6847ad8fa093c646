#pragma once
// What the "Favorites" dialog edits, without widgets: the favorites of "favorites.xml" as a tree
// of folders (each titled with its path, names joined by "\", showing its last part), the record
// of every address known to the dialog with its subscribe mark, the browser imports, ticking
// through a folder, subscribing the ticked favorites, and saving the file again.
//
// Saving keeps each favorite's "added", "visited" and "crawled" stamps (a new one is stamped
// "added" now), and the favorites that stand outside any folder.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TFavoriteList;

struct TFavoriteEntry {
    QString title;
    QString url;
    TDateTime added = 0; // 0: new, stamped when saved
    TDateTime visited = 0;
    TDateTime crawled = 0;
};

struct TFavoriteFolder {
    QString title; // the folder's path
    bool ticked = false;
    std::vector<TFavoriteEntry> feeds;
    TFavoriteFolder *parent = nullptr;
    std::vector<std::unique_ptr<TFavoriteFolder>> children;

    QString Caption() const; // the part of the title after its last "\"
};

// One address known to the dialog.
struct TFavoriteRecord {
    QString title;
    QString url;
    bool subscribe = false;
    TFavoriteFolder *folder = nullptr; // null for the favorites outside any folder
};

class TFavoritesEditor {
public:
    TFavoritesEditor();
    ~TFavoritesEditor();

    // The addresses of the user's subscriptions (their favorites are shown bold and ticked).
    void SetSourceList(const QStringList &addresses);
    // Reads the file (a missing file gives no favorites).
    void Load(const QString &fileName);
    void Save(const QString &fileName) const;

    const std::vector<std::unique_ptr<TFavoriteFolder>> &Tops() const { return m_tops; }
    const std::vector<TFavoriteEntry> &RootFeeds() const { return m_rootFeeds; }
    TFavoriteRecord *Record(const QString &url);
    int RecordCount() const { return int(m_records.size()); }
    TFavoriteFolder *FolderByPath(const QString &path) const;
    bool IsSubscribed(const QString &url) const;

    // Internet Explorer: shortcut files of the favorites folder; each entry's folder ("/"-separated,
    // trailing "/") below favoritesFolder gives its folder path. Firefox: bookmarks into one root.
    // Addresses already known are passed over; the roots are made on first use.
    void ImportInternetExplorer(const TFavoriteList &entries, const QString &favoritesFolder);
    void ImportFirefox(const TFavoriteList &bookmarks);
    TFavoriteFolder *InternetExplorerRoot() const { return m_ieRoot; }
    TFavoriteFolder *FirefoxRoot() const { return m_ffRoot; }

    // The list rows of a folder: its feeds with the tick to show and whether they are subscribed
    // already (those are shown bold, ticked, and marked for subscribing).
    struct Row {
        QString title;
        QString url;
        bool checked = false;
        bool subscribed = false;
    };
    std::vector<Row> Rows(TFavoriteFolder *folder);
    // A row's box: the favorite of that address takes the state as its mark and the title.
    void SetRowChecked(const QString &url, const QString &title, bool checked);
    // Ticking through a folder: every favorite of the folder and below takes the tick as its mark;
    // the subtree takes the tick; a tick also ticks every folder above.
    void TickFolder(TFavoriteFolder *folder, bool ticked);

    // A new folder "New category" under the parent (null: at the top); answers it.
    TFavoriteFolder *AddFolder(TFavoriteFolder *parent);
    void RenameFolder(TFavoriteFolder *folder, const QString &title);
    void DeleteFolders(const std::vector<TFavoriteFolder *> &folders);
    // Moves each folder, in order, to be the first child of the target (not into itself or below).
    void MoveFolders(const std::vector<TFavoriteFolder *> &folders, TFavoriteFolder *target);

    // The favorites to subscribe: marked and with an address, in address order. For each: with
    // keepFolders, newCategory(targetPath + folder title + "\", id) sets the target id; then
    // addLink(url, title, id). progress(text) tells each step ("Saving new category ",
    // "Saving n/total", and "Done" at the end).
    void Subscribe(const QString &targetPath, int32_t targetId, bool keepFolders,
                   const std::function<void(const QString &path, int32_t &id)> &newCategory,
                   const std::function<void(const QString &url, const QString &title, int32_t id)> &addLink,
                   const std::function<void(const QString &text, int position, int total)> &progress);

private:
    TFavoriteFolder *addFolder(TFavoriteFolder *parent, const QString &title, int position = -1);
    void remember(const TFavoriteEntry &entry, TFavoriteFolder *folder);
    std::vector<std::unique_ptr<TFavoriteFolder>> &childrenOf(TFavoriteFolder *parent);
    std::unique_ptr<TFavoriteFolder> detach(TFavoriteFolder *folder);
    void forgetFolder(TFavoriteFolder *folder);

    std::vector<std::unique_ptr<TFavoriteFolder>> m_tops;
    std::vector<TFavoriteEntry> m_rootFeeds;
    std::map<QString, TFavoriteRecord> m_records;  // by address
    std::map<QString, TFavoriteFolder *> m_paths;  // by trimmed path
    QStringList m_subscribed;                      // sorted
    TFavoriteFolder *m_ieRoot = nullptr;
    TFavoriteFolder *m_ffRoot = nullptr;
};
