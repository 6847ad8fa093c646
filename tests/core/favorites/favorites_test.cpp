/*
 * Checks the round trip of favorites between a subscription tree and their XML file, and the
 * import of favorites from three browsers. Helpers turn lists and categories into short strings,
 * so one comparison covers content, order and nesting. Saving walks the tree into the file,
 * opening reads the file into categories, and the round-trip test rebuilds a tree from those
 * categories to close the circle. Import tests first lay out a fake home or data folder and point
 * an environment variable at it, because the import finds its folders through that variable.
 */
#include "core/ImportFavorites.h"
#include "core/FileUtils.h"
#include "core/qxFavorites.h"
#include "tests/core/FakeSubscriptionTree.h"
#include "tests/core/QtPrint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Tree = FakeSubscriptionTree;
constexpr uint8_t kFavorites = IqxSubscriptionTree::KindFavorites;
constexpr uint8_t kFavorite = IqxSubscriptionTree::KindFavorite;
constexpr uint8_t kFolder = IqxSubscriptionTree::KindFavoritesFolder;

// A file that cannot be opened gives the same empty bytes as an empty file, so a caller that needs
// the difference must check for existence itself.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed ASSERT leaves just this helper; the calling test is marked as failed but carries
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Copies a fixture folder (hidden entries too) below the target.
void CopyFolder(const QString &from, const QString &to)
{
    // With QDir::Files the iterator returns no folders, so a fixture folder without files in it
    // does not arrive at the target.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // A file News/a.url below the source becomes News/a.url below the target. Callers whose
        // target ends in a slash get a doubled slash here, which the file system reads as one.
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy refuses to overwrite, so the target has to be fresh.
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
}

// "key|title|url|folder" per favorite, the folder relative to the given root.
QStringList Describe(const TFavoriteList &list, const QString &root = QString())
{
    // The strings keep the order of the list, so comparing them also pins the order in which a
    // reader adds favorites.
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const TFavorite *f = list.Favorite(i);
        QString folder = f->folder;
        // With root /t/favs/ the folder /t/favs/News/ becomes ~News/ and the root itself becomes a
        // bare ~. This keeps the random temporary path out of the expected strings.
        if (!root.isEmpty() && folder.startsWith(root))
            folder = u'~' + folder.mid(root.size());
        // The four-argument form of arg fills all places in one pass, so a percent sign in a URL
        // is not taken for a place marker.
        out << QStringLiteral("%1|%2|%3|%4").arg(list.Strings(i), f->title, f->url, folder);
        // These two fields are not part of the string, so they are checked here for each favorite
        // that passes through.
        EXPECT_EQ(f->subscribe, 0);
        EXPECT_EQ(f->category, nullptr);
    }
    return out;
}

// Gives each category as name@level[feed,feed], joined by spaces. A folder Tech inside News that
// holds two feeds reads News\Tech@2[Widgets,Gadgets]. Separators inside names are not escaped, so
// test names should avoid spaces and commas.
QString DescribeCategories(const TStringList &categories)
{
    QStringList parts;
    for (int i = 0; i < categories.Count(); ++i) {
        const TOPMLCategory *c = categories.ObjectAs<TOPMLCategory>(i);
        QStringList feeds;
        for (int j = 0; j < c->feeds.Count(); ++j)
            feeds << c->Feed(j)->title;
        parts << QStringLiteral("%1@%2[%3]").arg(c->name).arg(c->level).arg(feeds.join(u','));
    }
    return parts.join(u' ');
}

// Favorites of the tree, with a subscription branch before them and the history after them.
struct FavoritesTree {
    Tree tree;
    Tree::Node *favorites = nullptr;
    FavoritesTree()
    {
        // The neighbouring branches carry their own URLs, so a save that strays outside the
        // favorites node would show up in the compared file.
        Tree::Node *subs = tree.Add(nullptr, IqxSubscriptionTree::KindSubscriptions, "Subscriptions");
        tree.Add(tree.Add(subs, IqxSubscriptionTree::KindCategory, "News"), IqxSubscriptionTree::KindFeed, "Feed",
                 "http://feed.example/rss");
        favorites = tree.Add(nullptr, kFavorites, "Favorites");
        Tree::Node *history = tree.Add(nullptr, 21, "History");
        tree.Add(tree.Add(history, 22, "1/2/2024"), 23, "Visited", "http://hist.example/");
    }
};

// Shortcuts use their URL as key. The third entry has a folder and nothing else, the same form the
// empty-folder test expects for a root without shortcuts. A folder's own shortcuts stand before
// those of its subfolders.
const QString kExpectedIe[] = {
    "http://www.example.com/|Example Site|http://www.example.com/|~",
    "http://quoted.example/path|Quoted|http://quoted.example/path|~",
    "|||~Links/",
    "http://daily.example/|Daily|http://daily.example/|~News/",
    "https://gadgets.example/blog|Gadget Blog|https://gadgets.example/blog|~News/Tech/",
};

// Entries from a bookmarks file have an empty key and an empty folder, unlike shortcuts. Titles
// and URLs are expected as plain text, with & and < as single characters.
const QStringList kExpectedFirefox{
    "|Daily News|http://news.example/|",
    "|Tom & Jerry's <search>|http://search.example/?q=a&page=2|",
    "|Live Feed|http://feed.example/|",
    "|Müller|http://müller.example/straße|",
};

const QStringList kExpectedOpera{
    "|Download Opera|http://www.opera.example/download/|",
    "|Secure Bank|https://bank.example/login|",
    "|Café Münster|http://cafe.example/?a=1&b=2|",
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Both the old value and whether it existed are read in the initializers, before the body
    // overwrites the variable.
    ScopedEnv(const char *name, const QString &value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toUtf8());
    }
    // Restoring in the destructor also covers a test that an ASSERT leaves early.
    ~ScopedEnv()
    {
        // A variable that was not set must be removed again, because set to an empty value is a
        // different state for code that looks at it.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

// The part after the last backslash counts: a path without one is returned whole, and a path
// ending in one gives an empty string.
TEST(Favorites, LastPathPart)
{
    const std::pair<QString, QString> cases[] = {
        {"News\\Tech", "Tech"}, {"News", "News"}, {"", ""}, {"News\\", ""}, {"\\Opera", "Opera"}, {"a\\b\\c", "c"},
    };
    for (const auto &[path, part] : cases)
        EXPECT_EQ(TQuillboxFavorites::LastPathPart(path), part) << path.toStdString();
}

TEST(Favorites, SaveFromTreeWritesFoldersAsPaths)
{
    QTemporaryDir dir;
    FavoritesTree t;
    t.tree.Add(t.favorites, kFavorite, "Top Page", "http://top.example/");
    Tree::Node *news = t.tree.Add(t.favorites, kFolder, "News");
    t.tree.Add(t.tree.Add(news, kFolder, "Tech"), kFavorite, "Gadgets", "http://gadgets.example/");
    t.tree.Add(news, kFavorite, "Daily", "http://daily.example/");
    t.tree.Add(t.favorites, kFolder, "Empty");
    t.tree.Add(t.favorites, kFolder, "Old\\Music"); // a title still holding its path shows its last part

    const QString file = dir.filePath("favorites.xml");
    TQuillboxFavorites favorites(file);
    EXPECT_EQ(favorites.favoritesFile, file);
    favorites.tree = &t.tree;
    // The clock is read on both sides of the save, so each new stamp can be checked against a
    // window instead of an exact time.
    const TDateTime before = plat::Now();
    favorites.SaveFromTree();
    const TDateTime after = plat::Now();

    QString saved = QString::fromUtf8(ReadFile(file));
    // The added stamps differ on each run. They are checked first and then replaced by a star,
    // which lets the rest of the file be compared with a fixed fixture.
    const QRegularExpression added(QStringLiteral("added=\"([^\"]*)\""));
    for (auto it = added.globalMatch(saved); it.hasNext();) {
        const double stamp = TqxOPML::TextToDate(it.next().captured(1));
        // Stamps count days, so 1e-6 allows about 0.09 seconds for rounding.
        EXPECT_GE(stamp, before - 1e-6);
        EXPECT_LE(stamp, after + 1e-6);
    }
    saved.replace(added, QStringLiteral("added=\"*\""));
    EXPECT_EQ(saved, QString::fromUtf8(ReadFile(QB_TEST_DATA "/saved_favorites.xml")));
}

TEST(Favorites, FileRoundTripsThroughTheTree)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    {
        FavoritesTree t;
        t.tree.Add(t.favorites, kFavorite, "Top Page", "http://top.example/");
        t.tree.Add(t.favorites, kFavorite, "Second", "http://second.example/");
        // As the tree holds them once loaded: a folder's favorites before its subfolders.
        Tree::Node *news = t.tree.Add(t.favorites, kFolder, "News");
        t.tree.Add(news, kFavorite, "Daily", "http://daily.example/");
        Tree::Node *tech = t.tree.Add(news, kFolder, "Tech");
        t.tree.Add(tech, kFavorite, "Gadgets", "http://gadgets.example/");
        t.tree.Add(tech, kFavorite, "Widgets", "http://widgets.example/");
        t.tree.Add(t.favorites, kFolder, "Empty");
        TQuillboxFavorites favorites(file);
        favorites.tree = &t.tree;
        favorites.SaveFromTree();
    }
    // Kept as the reference for the second save at the end of the test.
    const QByteArray first = ReadFile(file);

    TQuillboxFavorites favorites(file);
    const TStringList &categories = favorites.Open();
    // Feeds are listed in reverse: Top Page was added to the tree before Second but comes after it
    // here. Entry 0 is the head without feeds, and the backslash category holds the favorites that
    // lie directly under the favorites node.
    EXPECT_EQ(DescribeCategories(categories),
              "Favorites@0[] \\@0[Second,Top Page] News@1[Daily] News\\Tech@2[Widgets,Gadgets] Empty@1[]");
    ASSERT_EQ(favorites.allCategories.Count(), categories.Count());
    // This list holds the same categories in sorted order, while the one returned by Open follows
    // the document.
    EXPECT_EQ(favorites.allCategories.ToQStringList(),
              QStringList({"\\", "Empty", "Favorites", "News", "News\\Tech"}));

    // The tree built again from the file as the main window does (every folder after the head,
    // each favorite put in front of its folder's children), then saved: the same file.
    FavoritesTree t;
    // Maps the full path of a folder, such as News\Tech, to its node, so that a subfolder can find
    // its parent.
    QHash<QString, Tree::Node *> folders;
    for (int i = 1; i < categories.Count(); ++i) {
        const TOPMLCategory *c = categories.ObjectAs<TOPMLCategory>(i);
        Tree::Node *folder = t.favorites;
        if (c->name != "\\") {
            const int slash = c->name.lastIndexOf(u'\\');
            // For News\Tech the slash is at 4 and the lookup key is News. This relies on parents
            // being listed before their subfolders; a top-level name has no slash and goes
            // straight under the favorites node.
            Tree::Node *parent = slash > 0 ? folders.value(c->name.left(slash), t.favorites) : t.favorites;
            folder = t.tree.Add(parent, kFolder, TQuillboxFavorites::LastPathPart(c->name));
            folders.insert(c->name, folder);
        }
        for (int j = 0; j < c->feeds.Count(); ++j) {
            t.tree.Add(folder, kFavorite, c->Feed(j)->title, c->Feed(j)->url);
            auto &children = folder->children;
            // Moves the node just added from the last place to the first. Feeds Second, Top Page
            // thus end up as Top Page, Second, which undoes the reversal of the load.
            std::rotate(children.begin(), children.end() - 1, children.end()); // in front
        }
    }
    favorites.tree = &t.tree;
    favorites.SaveFromTree();
    // The full text is compared, added stamps included, so the second save has to carry over the
    // stamps of favorites it finds in the file.
    EXPECT_EQ(QString::fromUtf8(ReadFile(file)), QString::fromUtf8(first));
}

TEST(Favorites, SavingKeepsTheStampsOfKnownFavorites)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    ASSERT_TRUE(QFile::copy(QB_TEST_DATA "/stamped_favorites.xml", file));
    // QFile::copy also copies permissions, so a read-only fixture would leave a copy that the save
    // could not write.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    TQuillboxFavorites favorites(file);
    EXPECT_EQ(DescribeCategories(favorites.Open()), "Favorites@0[] \\@0[Old] Tools@1[Tool]");

    // The feed finder stamps the file through its own document after the store read it.
    const TDateTime before = plat::Now();
    {
        // The order matters: the store has already read the file, so the new stamp exists only on
        // disk. SaveFromTree must pick it up from there, or writing the tree would drop it.
        TqxOPML finder(file);
        finder.StampOutline("http://tool.example/", 1);
        finder.SaveToFile();
    }

    FavoritesTree t;
    t.tree.Add(t.favorites, kFavorite, "Old", "http://old.example/");
    t.tree.Add(t.tree.Add(t.favorites, kFolder, "Tools"), kFavorite, "Tool", "http://tool.example/");
    // Added after the Tools folder, yet it belongs to the same category as Old, since both are
    // direct children of the favorites node.
    t.tree.Add(t.favorites, kFavorite, "New", "http://new.example/");
    favorites.tree = &t.tree;
    favorites.SaveFromTree();

    // A second store reads the result, so the checks see what reached the disk and not what the
    // first store still holds.
    TQuillboxFavorites back(file);
    const TStringList &categories = back.Open();
    // An ASSERT, because the lines below index into these categories and feeds: New is feed 0 and
    // Old is feed 1.
    ASSERT_EQ(DescribeCategories(categories), "Favorites@0[] \\@0[New,Old] Tools@1[Tool]");
    const TOPMLCategory *root = categories.ObjectAs<TOPMLCategory>(1);
    const TOPMLFeed *fresh = root->Feed(0);
    const TOPMLFeed *old = root->Feed(1);
    const TOPMLFeed *tool = categories.ObjectAs<TOPMLCategory>(2)->Feed(0);
    // Exact comparison works because these fractions are halves and quarters, which a double holds
    // without rounding.
    EXPECT_DOUBLE_EQ(old->added, 40000.5);
    EXPECT_DOUBLE_EQ(old->visited, 45000.25);
    EXPECT_DOUBLE_EQ(old->crawled, 45001.75);
    EXPECT_DOUBLE_EQ(tool->added, 41000);
    // The finder's stamp landed in crawled, while visited stays 0, the value for never stamped.
    EXPECT_GE(tool->crawled, before - 1e-6);
    EXPECT_EQ(tool->visited, 0);
    EXPECT_GE(fresh->added, before - 1e-6);
    EXPECT_EQ(fresh->visited, 0);
    EXPECT_EQ(fresh->crawled, 0);
}

TEST(Favorites, MissingFileAndNothingToSaveFrom)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    TQuillboxFavorites favorites(file);
    // A missing file is no error and opens as an empty list.
    EXPECT_EQ(favorites.Open().Count(), 0);

    favorites.SaveFromTree(); // no tree
    EXPECT_FALSE(QFile::exists(file));
    Tree noFavorites;
    // Without a favorites node there is nothing to save, and no file may appear, just as with a
    // null tree.
    noFavorites.Add(nullptr, IqxSubscriptionTree::KindSubscriptions, "Subscriptions");
    favorites.tree = &noFavorites;
    favorites.SaveFromTree();
    EXPECT_FALSE(QFile::exists(file));

    FavoritesTree t;
    t.tree.Add(t.favorites, kFavorite, "Only", "http://only.example/");
    favorites.tree = &t.tree;
    favorites.SaveFromTree();
    // The same store found nothing at its first Open, so this also shows that Open reads the file
    // anew.
    EXPECT_EQ(DescribeCategories(favorites.Open()), "Favorites@0[] \\@0[Only]");

    // Missing folders are not created on the way; the failure reaches the caller as an exception.
    TQuillboxFavorites unwritable(dir.filePath("no/such/folder/favorites.xml"));
    unwritable.tree = &t.tree;
    EXPECT_THROW(unwritable.SaveFromTree(), plat::EXmlError);
}

TEST(ImportFavorites, ShortcutFolder)
{
    QTemporaryDir dir;
    // The trailing slash is needed twice: file names are appended directly, and Describe cuts this
    // prefix off the folders.
    const QString root = dir.filePath("favs") + u'/';
    CopyFolder(QB_TEST_DATA "/ie", root);
    // A shortcut longer than the reader takes.
    const QString longUrl = "http://long.example/" + QString(3000, u'x');
    WriteFile(root + "Long.url", "[InternetShortcut]\r\nURL=" + longUrl.toUtf8() + "\r\n");

    TFavoriteList list;
    TImportFavorites::ReadShortcutFolder(root, list);
    QStringList expected(std::begin(kExpectedIe), std::end(kExpectedIe));
    const QString cut = longUrl.left(2048);
    // Index 1 puts it between Example Site and Quoted, the place its title has in alphabetical
    // order.
    expected.insert(1, cut + "|Long|" + cut + "|~");
    EXPECT_EQ(Describe(list, root), expected);
}

TEST(ImportFavorites, InternetExplorerReadsTheFavoritesFolder)
{
    QTemporaryDir dir;
    // Declared after the temporary folder, so the variable is restored before the folder is
    // deleted.
    ScopedEnv data("XDG_DATA_HOME", dir.path());
    const QString root = dir.filePath("orlith/favorites/");
    CopyFolder(QB_TEST_DATA "/ie", root);
    const std::unique_ptr<TFavoriteList> list = TImportFavorites::Import(TImportFavorites::InternetExplorer);
    ASSERT_TRUE(list);
    EXPECT_EQ(Describe(*list, root), QStringList(std::begin(kExpectedIe), std::end(kExpectedIe)));
}

TEST(ImportFavorites, EmptyFavoritesFolderYieldsTheFolderOnly)
{
    QTemporaryDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.path());
    // The test puts no favorites folder here, and the import still returns one entry that has just
    // the folder filled in.
    const std::unique_ptr<TFavoriteList> list = TImportFavorites::Import(TImportFavorites::InternetExplorer);
    EXPECT_EQ(Describe(*list, dir.filePath("orlith/favorites/")), QStringList{"|||~"});
}

TEST(ImportFavorites, FirefoxBookmarksFile)
{
    TFavoriteList list;
    TImportFavorites::ReadFirefoxBookmarks(QB_TEST_DATA "/firefox/bookmarks.html", list);
    EXPECT_EQ(Describe(list), kExpectedFirefox);
    // Read directly, a missing file throws; the import through profiles passes over a profile that
    // has none.
    EXPECT_THROW(TImportFavorites::ReadFirefoxBookmarks(QB_TEST_DATA "/firefox/none.html", list), EFOpenError);
}

TEST(ImportFavorites, FirefoxReadsEveryListedProfile)
{
    QTemporaryDir home;
    ScopedEnv env("HOME", home.path());
    const QString firefox = home.filePath(".mozilla/firefox/");
    const QString elsewhere = home.filePath("elsewhere/prof");
    // The sections are deliberately mixed: Profile1 stands before Profile0, the install section
    // has a Default line but is no profile, and Profile2 gives an absolute path through
    // IsRelative=0.
    WriteFile(firefox + "profiles.ini", "[Install4F96D1932A9F858E]\nDefault=abcd.default-release\nLocked=1\n\n"
                                        "[Profile1]\nName=default\nIsRelative=1\nPath=efgh.default\n\n"
                                        "[Profile0]\nName=default-release\nIsRelative=1\nPath=abcd.default-release\nDefault=1\n\n"
                                        "[Profile2]\nName=elsewhere\nIsRelative=0\nPath=" + elsewhere.toUtf8() + "\n\n"
                                        "[General]\nStartWithLastProfile=1\nVersion=2\n");
    QDir().mkpath(firefox + "efgh.default"); // a current profile: no bookmarks.html
    // A folder that lies beside the profiles but is not listed in profiles.ini must not appear in
    // the result.
    QDir().mkpath(firefox + "Crash Reports");
    QDir().mkpath(firefox + "abcd.default-release");
    ASSERT_TRUE(QFile::copy(QB_TEST_DATA "/firefox/bookmarks.html", firefox + "abcd.default-release/bookmarks.html"));
    WriteFile(elsewhere + "/bookmarks.html", "<DL><DT><A HREF=\"http://elsewhere.example/\">Elsewhere</A></DL>");

    // The order is that of the sections in the file, not of their numbers, and each folder ends in
    // a slash.
    EXPECT_EQ(TImportFavorites::FirefoxProfileFolders(),
              QStringList({firefox + "efgh.default/", firefox + "abcd.default-release/", elsewhere + "/"}));
    std::unique_ptr<TFavoriteList> list = TImportFavorites::Import(TImportFavorites::Firefox);
    // The lists of the profiles are joined in that same order.
    EXPECT_EQ(Describe(*list), kExpectedFirefox + QStringList{"|Elsewhere|http://elsewhere.example/|"});

    // A bookmarks file that is there but cannot be read stops the import.
    QDir().mkpath(firefox + "efgh.default/bookmarks.html");
    EXPECT_THROW(TImportFavorites::Import(TImportFavorites::Firefox), EFOpenError);
}

TEST(ImportFavorites, NoBrowserDataGivesEmptyLists)
{
    QTemporaryDir home;
    ScopedEnv env("HOME", home.path());
    EXPECT_TRUE(TImportFavorites::FirefoxProfileFolders().isEmpty());
    // The numbers 3 and -1 name no browser and still give an empty list rather than null.
    // InternetExplorer is not among them, since it returns a folder entry even without data.
    for (int browser : {TImportFavorites::Firefox, TImportFavorites::Opera, 3, -1}) {
        const std::unique_ptr<TFavoriteList> list = TImportFavorites::Import(browser);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Count(), 0) << browser;
    }
}

TEST(ImportFavorites, OperaHotlist)
{
    TFavoriteList list;
    TImportFavorites::ReadOperaBookmarks(QB_TEST_DATA "/opera/bookmarks.adr", list);
    EXPECT_EQ(Describe(list), kExpectedOpera);

    QTemporaryDir home;
    ScopedEnv env("HOME", home.path());
    // The path is returned although nothing exists there yet, so it can serve as the copy target
    // below.
    EXPECT_EQ(TImportFavorites::OperaBookmarkFile(), home.filePath(".opera/bookmarks.adr"));
    // QFile::copy creates no folders, so this one must exist first.
    QDir().mkpath(home.filePath(".opera"));
    ASSERT_TRUE(QFile::copy(QB_TEST_DATA "/opera/bookmarks.adr", TImportFavorites::OperaBookmarkFile()));
    EXPECT_EQ(Describe(*TImportFavorites::Import(TImportFavorites::Opera)), kExpectedOpera);
}
