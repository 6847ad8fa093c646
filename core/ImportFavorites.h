#pragma once
// Reading the bookmarks of other browsers, so that the favorites dialog can take them over.
// Bookmark files are only read: no address in them is fetched or opened.
//
// Where the bookmarks live here:
//   Internet Explorer  no such browser: its favorites folder of ".url" shortcut files is the
//                      favorites folder (TStringutils::GetSpecialFolder(6)), where such files can
//                      be put
//   Firefox            "bookmarks.html" in each profile listed in ~/.mozilla/firefox/profiles.ini;
//                      current versions keep their bookmarks in a database and write that file
//                      only when told to export it, so a profile without one is passed over
//   Opera              the hotlist ~/.opera/bookmarks.adr of the versions that kept one
#include "core/qxFavorites.h"

#include <QStringList>

class TImportFavorites {
public:
    static constexpr int InternetExplorer = 0;
    static constexpr int Firefox = 1;
    static constexpr int Opera = 2;

    // A new list of the browser's bookmarks (any other number gives none); the list owns them.
    // Raises EFOpenError when a Firefox profile's "bookmarks.html" is there but cannot be read.
    static std::unique_ptr<TFavoriteList> Import(int browser);

    // The ".url" files of the folder and, after them, of every subfolder whose name does not begin
    // with "." (names in order, folders reached through links not followed): each gives a favorite
    // with the value "URL" of the section "InternetShortcut" (at most 2048 characters), the file
    // name without ".url" as title and its folder, listed under its address. A folder without such
    // files gives one favorite with only its folder, under an empty key.
    static void ReadShortcutFolder(const QString &folder, TFavoriteList &list);

    // Every "<A" tag of an exported bookmarks file whose HREF begins with "http://" gives a
    // favorite with that address and the tag's text as title, under an empty key.
    // Raises EFOpenError when the file cannot be read.
    static void ReadFirefoxBookmarks(const QString &fileName, TFavoriteList &list);

    // Every "#URL" entry of an Opera hotlist whose URL is an http or https address gives a
    // favorite with its NAME as title, under an empty key; entries in the trash are passed over.
    // Raises EFOpenError when the file cannot be read.
    static void ReadOperaBookmarks(const QString &fileName, TFavoriteList &list);

    // The profile folders listed in the Firefox profile list, each ending in "/".
    static QStringList FirefoxProfileFolders();
    static QString OperaBookmarkFile();
};
