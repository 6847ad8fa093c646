#pragma once
// TqxPreferences: the program's settings, one typed value per key, kept in "setting.xml".
//
// One table (QX_PREFERENCE_KEYS) lists every key in registration order with its type, default and
// accessors; it drives the registration of the defaults, the getters and setters declared here,
// and through the key list the file's load and save.
//
// File: <?xml version="1.0"?><settings><setting><key type="...">value</key>...</setting></settings>
// with the keys in case-insensitive alphabetical order, each written with its registered text.
// The passwords are written protected (platform/os/DataProtection.h, marked text); an unmarked
// value of an older file is read as the plain password.
#include "core/CustomPreferences.h"

#include <QString>
#include <cstdint>

// One list's sort state: the header's sort column and direction (0 ascending, 1 descending).
class TSortInfo {
public:
    int32_t Column = 0;
    uint8_t SortDirection = 0;
};

// Value types of the table's type column.
using TPrefBoolean = bool;
using TPrefInteger = int32_t;
using TPrefString = QString;
using TPrefLinkType = TOpenLinkType;

// X(type, access, accessor name, key, default). Access: RW getter and setter; RO getter only;
// NONE no accessor (registered, written and read back only); SORT one half of a sort pair (read
// and written through the pair's TSortInfo accessors); CSS the style sheet key (accessors below).
#define QX_PREFERENCE_KEYS(X)                                                                          \
    X(Boolean, RW, BlockPopups, "blockpopups", true)                                                   \
    X(Integer, RO, BrowseScoreWeight, "BrowseScoreWeight", 700)                                        \
    X(String, RW, CalendarFontFamily, "calendarfontfamily", "Trebuchet MS")                            \
    X(Integer, RW, CalendarFontSize, "calendarfontsize", 8)                                            \
    X(Integer, RW, CalendarHeight, "calendarheight", 162)                                              \
    X(Boolean, RW, CalendarResize, "calendarresize", true)                                             \
    X(Boolean, RW, CheckDefaultBrowser, "checkdefaultbrowser", true)                                   \
    X(Integer, RW, CommentCheckInterval, "commentcheckinterval", 30)                                   \
    X(Integer, RO, ContentHeight, "contentheight", 600)                                                \
    X(Integer, RW, ContentWidth, "contentwidth", 800)                                                  \
    X(Boolean, RW, DoubleClickToClose, "doubleclicktoclose", true)                                     \
    X(Integer, RO, Decay, "decay", 50)                                                                 \
    X(String, CSS, DefaultCss, "defaultcss", "overview_default_black.xsl")                             \
    X(String, RW, DefaultGrabCategory, "defaultgrabcategory", "")                                      \
    X(LinkType, RW, DoubleClick, "doubleclick", TOpenLinkType::DefaultBrowser)                         \
    X(Integer, RO, DownloadScoreWeight, "DownloadScoreWeight", 100)                                    \
    X(String, RW, FilterFlags, "filterflags", "")                                                      \
    X(String, RW, FocusColor, "focuscolor", "clActiveBorder")                                          \
    X(Boolean, RW, FollowPermalinkAndAnalyse, "FollowPermalinkAndAnalyse", false)                      \
    X(Integer, RW, FontSize, "fontsize", 100)                                                          \
    X(Boolean, RW, GrabFilterEnabled, "grabfilterenabled", true)                                       \
    X(Integer, RW, GrabFilterFrom, "grabfilterfrom", 1)                                                \
    X(Integer, SORT, GrabSortInfoColumn, "grabsortinfocolumn", 0)                                      \
    X(Integer, SORT, GrabSortInfoSortDirection, "grabsortinfosortdirection", 0)                        \
    X(Integer, RW, GrabWindowHeight, "grabwindowheight", 100)                                          \
    X(String, RW, GridAlternateColor, "gridalternatecolor", "clwhite")                                 \
    X(String, RW, GridDescriptionColour, "griddescriptioncolour", "clblue")                            \
    X(String, RW, GridFontFamily, "gridfontfamily", "arial")                                           \
    X(Integer, RW, GridFontSize, "gridfontsize", 8)                                                    \
    X(Integer, RW, GridLineHeight, "gridlineheight", 75)                                               \
    X(String, RW, DefaultHiliteColor, "defaulthilitecolor", "clyellow")                                \
    X(String, RW, HomePage, "homepage", "http://www.quillbox.example/")                                \
    X(Boolean, RW, ItemFilterEnabled, "itemfilterenabled", true)                                       \
    X(Integer, RW, ItemFilterFrom, "itemfilterfrom", 1)                                                \
    X(Integer, RO, ItemScoreWeight, "ItemScoreWeight", 1000)                                           \
    X(Integer, RW, ItemsHeight, "itemsheight", 200)                                                    \
    X(Integer, RW, ItemsWidth, "itemswidth", 700)                                                      \
    X(String, RW, LastAccessedFile, "lastaccessedfile", "")                                            \
    X(Integer, RW, Layout, "layout", 0)                                                                \
    X(Boolean, RW, LoadPermalink, "loadpermalink", false)                                              \
    X(Integer, RW, LoadPermalinkOption, "loadpermalinkoption", 1)                                      \
    X(Boolean, RW, LoginAutomatically, "loginautomatically", true)                                     \
    X(Boolean, RW, MarkItemRead2, "markitemread2", true)                                               \
    X(Boolean, RW, MarkItemRead1, "markitemread1", true)                                               \
    X(Integer, RW, MarkItemReadAfter, "markitemreadafter", 2)                                          \
    X(Integer, RW, NavigationX, "navigationX", 100)                                                    \
    X(Integer, RW, NavigationY, "navigationY", 100)                                                    \
    X(Integer, RW, NewFeedsIntervall, "newfeedsintervall", 30)                                         \
    X(String, RW, NewItemGridColor, "newitemgridcolor", "blue")                                        \
    X(String, RW, Password, "password", "")                                                            \
    X(Integer, RW, PreviewDelay, "previewdelay", 2)                                                    \
    X(Boolean, RW, PreviewEnabled, "previewenabled", false)                                            \
    X(Integer, RW, PreviewVirtualSize, "previewvirtualsize", 800)                                      \
    X(Boolean, RW, PublishFilterEnabled, "publishfilterenabled", true)                                 \
    X(Integer, RW, PublishFilterFrom, "publishfilterfrom", 78)                                         \
    X(Integer, SORT, PublishItemsSortInfoColumn, "publishitemssortinfocolumn", 4)                      \
    X(Integer, SORT, PublishItemsSortInfoSortDirection, "publishitemssortinfosortdirection", 1)        \
    X(Integer, SORT, PublishSortInfoColumn, "publishsortinfocolumn", 0)                                \
    X(Integer, SORT, PublishSortInfoSortDirection, "publishsortinfosortdirection", 0)                  \
    X(String, RW, QuillboxId, "quillboxid", "")                                                        \
    X(Boolean, RW, QuillboxPanel, "quillboxpanel", true)                                               \
    X(Integer, SORT, ReadSortInfoColumn, "readsortinfocolumn", 0)                                      \
    X(Integer, SORT, ReadSortInfoSortDirection, "readsortinfosortdirection", 0)                        \
    X(Integer, RW, ReadSpeedFast, "readspeedfast", 100)                                                \
    X(Integer, RW, ReadSpeedNormal, "readspeednormal", 100)                                            \
    X(Integer, RW, ReadSpeedSkim, "readspeedskim", 100)                                                \
    X(Boolean, RW, SaveItemsAsPublishDate, "saveitemsaspublishdate", true)                             \
    X(Integer, RW, ScorePastDays, "scorepastdays", 3)                                                  \
    X(String, NONE, GlobalServer, "globalServer", "")                                                  \
    X(Boolean, RW, ShareData, "sharedata", true)                                                       \
    X(Integer, RW, ShareInterval, "shareinterval", 1800000)                                            \
    X(Boolean, RW, ShareOnExit, "shareonexit", true)                                                   \
    X(Boolean, RW, ShowCalendar, "showCalendar", true)                                                 \
    X(Boolean, RW, ShowCommentSection, "showcommentsection", false)                                    \
    X(Boolean, RW, ShowFocus, "showfocus", false)                                                      \
    X(Boolean, RW, ShowGrab, "showgrab", true)                                                         \
    X(Boolean, RW, ShowInfoPanel, "showinfopanel", false)                                              \
    X(Boolean, RW, ShowMultipleMonths, "showmultiplemonths", false)                                    \
    X(Boolean, RW, ShowNavigation, "shownavigation", false)                                            \
    X(Boolean, RW, ShowQuickSearch, "showquicksearch", false)                                          \
    X(Boolean, RW, ShowTreeLines, "showtreelines", false)                                              \
    X(Integer, NONE, ToolbarIcons, "toolbaricons", 2)                                                  \
    X(Integer, NONE, TreeHeight, "treeheight", 350)                                                    \
    X(Integer, RW, TreeWidth, "treewidth", 150)                                                        \
    X(Boolean, RW, UseDictionary, "usedictionary", true)                                               \
    X(String, RW, UserName, "username", "")                                                            \
    X(Boolean, RW, ViewHistoryByDate, "viewhistorybydate", true)                                       \
    X(String, RW, XmppServer, "xmppserver", "quillbox.example")                                        \
    X(String, RW, XmppDomain, "xmppdomain", "quillbox.example")                                        \
    X(String, RW, PingServer, "pingserver", "rpc.pingomatic.com")                                      \
    X(String, RW, BloggerApiHost, "bloggerapihost", "www.blogger.com")                                 \
    X(Integer, RW, XmppPort, "xmppport", 5222)                                                         \
    X(String, RW, XmppCaFile, "xmppcafile", "")                                                        \
    X(String, RW, XmppUser, "xmppuser", "")                                                            \
    X(String, RW, XmppPassword, "xmpppassword", "")                                                    \
    X(Boolean, RW, XmppRequireTls, "xmpprequiretls", false)                                            \
    X(Boolean, RW, ViewPublishByDate, "viewpublishbydate", true)                                       \
    X(Boolean, RW, HighlightSubscription, "highlightsubscription", true)                               \
    X(String, RO, Skin, "skin", "black")                                                               \
    X(Boolean, RW, FirstUploadTextShown, "firstuploadtextshown", false)                                \
    X(Boolean, RW, ShowDownloadFeedsNowDialog, "showdownloadfeedsnowdialog", true)                     \
    X(Boolean, RW, HasWizardBeenRun, "haswizardbeenrun", false)                                        \
    X(Integer, RW, DownloadDay, "downloadday", 0)                                                      \
    X(Boolean, RW, ShowQuillboxPublishInfo, "showquillboxpublishinfo", true)                           \
    X(Boolean, RW, ShowAddVideoDialog, "showaddvideodialog", true)                                     \
    X(Boolean, RW, ShowGrabNoteDialog, "showgrabnotedialog", true)                                     \
    X(Integer, RW, QuillboxTop, "quillboxtop", 0)                                                      \
    X(Integer, RW, QuillboxLeft, "quillboxleft", 0)                                                    \
    X(Integer, RW, QuillboxWidth, "quillboxwidth", 0)                                                  \
    X(Integer, RW, QuillboxHeight, "quillboxheight", 0)                                                \
    X(Boolean, RO, UpdateVocabaseWhenDownloading, "updatevocabasewhendownloading", false)              \
    X(Integer, RO, ItemDecay, "itemdecay", 300)                                                        \
    X(String, RO, ArticleGridBackground, "articlegridbackground", "clWhite")                           \
    X(Boolean, RO, RescoreEachUpdate, "rescoreeachupdate", true)                                       \
    X(String, RW, ServiceHost, "servicehost", "")                                                      \
    X(String, RW, WebHost, "webhost", "")                                                              \
    X(String, RW, CommentUser, "commentuser", "")                                                      \
    X(String, RW, CommentPassword, "commentpassword", "")                                              \
    X(String, RW, BlogCreationUser, "blogcreationuser", "")                                            \
    X(String, RW, BlogCreationPassword, "blogcreationpassword", "")                                    \
    X(String, RW, ServiceSalt, "servicesalt", "")                                                      \
    X(String, RW, HttpCaFile, "httpcafile", "")                                                        \
    X(String, RW, FtpCaFile, "ftpcafile", "")

#define QX_PREF_DECLARE_RW(Type, Name)                                                                 \
    TPref##Type Get##Name() const;                                                                     \
    void Set##Name(const TPref##Type &value);
#define QX_PREF_DECLARE_RO(Type, Name) TPref##Type Get##Name() const;
#define QX_PREF_DECLARE_NONE(Type, Name)
#define QX_PREF_DECLARE_SORT(Type, Name)
#define QX_PREF_DECLARE_CSS(Type, Name)
#define QX_PREF_DECLARE(Type, Access, Name, Key, Default) QX_PREF_DECLARE_##Access(Type, Name)

class TqxPreferences : public TCustomPreferences {
public:
    // Every key holds its default afterwards. An empty folder stands for the data folder.
    explicit TqxPreferences(const QString &folder = QString());

    // Registers every key of the table with its type and default.
    void SetDefaults();

    // Reads "setting.xml" of the folder. False when the file is missing or does not parse; then
    // nothing changes. Keys missing from the file, elements of keys not registered, of another
    // type than the key's, or whose text does not convert (an integer that is no whole number, an
    // unknown link type) leave the key as it was; the rest of the file is still read.
    bool Load();
    // Writes every key to "setting.xml" of the folder, replacing it. Errors of the XML layer (a
    // missing folder, a file that cannot be written) are raised; the file is then unchanged.
    void Save();

    // The folder of "setting.xml", ending in "/"; empty means the data folder.
    QString Folder;
    QString FileName() const;
    // The data folder: the application-data folder + "orlith/quillbox/".
    static QString DataFolder();

    QX_PREFERENCE_KEYS(QX_PREF_DECLARE)

    // The full path of the style sheet: the data folder's "styles/" + the stored file name.
    QString GetDefaultCss() const;
    // Stores the file-name part of the path only.
    void SetDefaultCss(const QString &path);

    // Sort pairs: "<list>sortinfocolumn" and the low byte of "<list>sortinfosortdirection".
    TSortInfo GetReadSortInfo() const;
    void SetReadSortInfo(const TSortInfo &info);
    TSortInfo GetGrabSortInfo() const;
    void SetGrabSortInfo(const TSortInfo &info);
    TSortInfo GetPublishSortInfo() const;
    void SetPublishSortInfo(const TSortInfo &info);
    TSortInfo GetPublishItemsSortInfo() const;
    void SetPublishItemsSortInfo(const TSortInfo &info);

private:
    TSortInfo sortInfo(const QString &list) const;
    void setSortInfo(const QString &list, const TSortInfo &info);
};
