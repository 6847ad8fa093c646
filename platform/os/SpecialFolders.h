#pragma once
// The user's own folders, by the shell folder numbers (CSIDL) the program uses, taken from the XDG
// base directories. Every call reads the environment again (HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_CONFIG_HOME, XDG_DOCUMENTS_DIR); nothing is cached.
//
// The program's own rules on top of these (a "__personal" folder in the current directory, the
// "wizard" folder) belong to TStringutils::GetSpecialFolder, not here.
#include <QString>

namespace plat {

constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_FAVORITES = 6;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_LOCAL_APPDATA = 28;
constexpr int CSIDL_PROFILE = 40;

// Absolute path with "/" separators and one trailing "/"; an empty string for an unknown number.
//   26 application data  $XDG_DATA_HOME, else ~/.local/share/
//    5 documents         $XDG_DOCUMENTS_DIR, else the documents entry of the user's
//                        user-dirs.dirs, else ~/Documents/
//    6 favorites         no Linux counterpart: "orlith/favorites/" below the application data folder
//   28 local app data    $XDG_CACHE_HOME, else ~/.cache/
//   40 profile           $HOME
// An XDG variable that is empty or not an absolute path is ignored, as the XDG rules say.
// Folders 5, 6, 26 and 28 are created when missing (mode by umask): the program writes into them
// directly, as it may on the desktop where they always exist.
QString ShellFolder(int csidl);

} // namespace plat
