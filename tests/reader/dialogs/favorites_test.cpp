// The favorites dialog's editing without widgets, over real "favorites.xml" files.
#include "core/qxFavorites.h"
#include "core/qxOPML.h"
#include "reader/FavoritesEditor.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the favorites editing on a small XML file with one loose favorite, a News folder holding a
// nested Tech folder, and a Recipes folder with two entries. The editor loads it into a tree of
// folders and into records looked up by address. The tests then save, import, tick, subscribe or
// move, and check the tree, the records or a reloaded file. A nested folder's title in the file is
// its whole path, as in News\Tech. The editor owns the folders, so the pointers taken from it are
// only borrowed.
const QByteArray kFile =
    "<?xml version=\"1.0\"?><opml><head><title>Favorites</title></head><body>"
    "<outline title=\"Loose\" type=\"favorite\" url=\"http://loose.example/\" added=\"45000.25\"/>"
    "<outline title=\"News\">"
    "<outline title=\"Daily\" type=\"favorite\" url=\"http://daily.example/\" added=\"45001.5\" visited=\"45002.5\" "
    "crawled=\"45003.5\"/>"
    "<outline title=\"News\\Tech\">"
    "<outline title=\"Gadgets\" type=\"favorite\" url=\"http://gadgets.example/\" added=\"45004.5\"/>"
    "</outline></outline>"
    "<outline title=\"Recipes\"><outline title=\"Soup\" type=\"favorite\" url=\"http://soup.example/\"/>"
    "<outline title=\"Stew\" type=\"favorite\" url=\"http://stew.example/\"/></outline>"
    "</body></opml>";

// GoogleTest builds a new fixture for each test, and QTemporaryDir deletes its directory with it.
// A test can therefore save over the file without changing what the next one loads.
class FavoritesEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath("favorites.xml");
        // The file is closed when this local goes out of scope at the end of SetUp, so its bytes
        // are written out before a test loads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kFile);
    }
    QTemporaryDir dir;
    QString file;
};

// Builds the shortcut list an import reads. An entry is title, address and a folder relative to
// base, so "Work/" becomes "/home/ann/Favorites/Work/"; an empty folder means base itself.
std::unique_ptr<TFavoriteList> shortcuts(const QString &base, const QList<std::array<const char *, 3>> &entries)
{
    auto list = std::make_unique<TFavoriteList>();
    for (const auto &[title, url, folder] : entries) {
        auto favorite = std::make_unique<TFavorite>();
        favorite->title = title;
        favorite->url = url;
        favorite->folder = base + QString::fromLatin1(folder);
        // The key is copied first because the order in which arguments are evaluated is not fixed:
        // reading favorite->url within the call could find the pointer already moved from.
        const QString key = favorite->url;
        list->AddFavorite(key, std::move(favorite));
    }
    return list;
}

} // namespace

TEST_F(FavoritesEditorTest, NestedFoldersLoadAndSaveWithTheirStampsAndLooseFavorites)
{
    TFavoritesEditor editor;
    editor.Load(file);
    ASSERT_EQ(editor.Tops().size(), 2u);
    const TFavoriteFolder *news = editor.Tops()[0].get();
    ASSERT_EQ(news->children.size(), 1u);
    // The caption is only the last part of the path, while lookups take the whole of it.
    EXPECT_EQ(news->children[0]->Caption(), QStringLiteral("Tech"));
    EXPECT_EQ(editor.FolderByPath("News\\Tech"), news->children[0].get());
    // The loose favorite, Daily, Gadgets, Soup and Stew make five. Records thus include favorites
    // outside any folder, although Tops holds folders only.
    EXPECT_EQ(editor.RecordCount(), 5);
    const auto order = [](const TFavoriteFolder *folder) {
        QStringList titles;
        for (const TFavoriteEntry &entry : folder->feeds)
            titles << entry.title;
        return titles;
    };
    EXPECT_EQ(order(editor.FolderByPath("Recipes")), QStringList({"Soup", "Stew"}));

    const QString saved = dir.filePath("saved.xml");
    editor.Save(saved);
    // daily and loose will point into the list that Open returns by reference, so reread has to
    // live until the last check on them.
    TQuillboxFavorites reread(saved);
    TStringList &categories = reread.Open();
    QStringList titles;
    const TOPMLFeed *daily = nullptr;
    const TOPMLFeed *loose = nullptr;
    for (int c = 0; c < categories.Count(); ++c) {
        const auto *category = categories.ObjectAs<TOPMLCategory>(c);
        // Only levels from 1 up are taken as folders here, but feeds are searched at every level,
        // since the loose favorite belongs to none of the named folders.
        if (category->level >= 1)
            titles << category->name;
        for (int f = 0; f < category->feeds.Count(); ++f) {
            if (category->Feed(f)->url == QLatin1String("http://daily.example/"))
                daily = category->Feed(f);
            if (category->Feed(f)->url == QLatin1String("http://loose.example/"))
                loose = category->Feed(f);
        }
    }
    EXPECT_EQ(titles, QStringList({"News", "News\\Tech", "Recipes"}));
    ASSERT_NE(daily, nullptr);
    EXPECT_DOUBLE_EQ(daily->added, 45001.5);
    EXPECT_DOUBLE_EQ(daily->visited, 45002.5);
    EXPECT_DOUBLE_EQ(daily->crawled, 45003.5);
    ASSERT_NE(loose, nullptr); // a favorite outside any folder is kept
    EXPECT_DOUBLE_EQ(loose->added, 45000.25);
    TFavoritesEditor again;
    again.Load(saved);
    EXPECT_EQ(order(again.FolderByPath("Recipes")), QStringList({"Soup", "Stew"})); // the file's order stays
}

TEST_F(FavoritesEditorTest, ImportsAddEachAddressOnce)
{
    TFavoritesEditor editor;
    editor.Load(file);
    const QString base = "/home/ann/Favorites/";
    // Covers a new address directly under base, an address the file already holds, and two
    // addresses in nested folders. The import gets base as well, so that only the part below it
    // turns into folders.
    auto ie = shortcuts(base, {{"Bank", "http://bank.example/", ""},
                               {"Daily again", "http://daily.example/", ""},
                               {"Docs", "http://docs.example/", "Work/"},
                               {"Wiki", "http://wiki.example/", "Work/Team/"}});
    editor.ImportInternetExplorer(*ie, base);
    TFavoriteFolder *root = editor.InternetExplorerRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->feeds.size(), 1u); // the known address is passed over
    EXPECT_EQ(root->feeds[0].title, QStringLiteral("Bank"));
    // Slashes turn into backslashes and the path starts with one: "Work/Team/" becomes \Work\Team,
    // a child of \Work, which in turn hangs below the import root.
    TFavoriteFolder *work = editor.FolderByPath("\\Work");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->parent, root);
    EXPECT_EQ(work->Caption(), QStringLiteral("Work"));
    ASSERT_NE(editor.FolderByPath("\\Work\\Team"), nullptr);
    EXPECT_EQ(editor.FolderByPath("\\Work\\Team")->parent, work);

    editor.ImportInternetExplorer(*ie, base); // again: nothing new, no second root
    EXPECT_EQ(root->feeds.size(), 1u);
    // News, Recipes and the single Internet Explorer root.
    EXPECT_EQ(editor.Tops().size(), 3u);

    auto ff = shortcuts(QString(), {{"Bank", "http://bank.example/", ""}, {"Maps", "http://maps.example/", ""}});
    // Bank came in with the first import, so only Maps is added. Duplicates are judged by address
    // across the whole editor, not within one root.
    editor.ImportFirefox(*ff);
    ASSERT_NE(editor.FirefoxRoot(), nullptr);
    ASSERT_EQ(editor.FirefoxRoot()->feeds.size(), 1u);

    // Saved and loaded again, the roots are found again rather than made twice.
    editor.Save(file);
    TFavoritesEditor again;
    again.Load(file);
    again.ImportFirefox(*ff);
    // News, Recipes and the two import roots make four. A root not recognised after loading would
    // show up here as a fifth.
    EXPECT_EQ(again.Tops().size(), 4u);
}

TEST_F(FavoritesEditorTest, TickingAFolderMarksItsSubtreeAndTicksItsParents)
{
    TFavoritesEditor editor;
    // These addresses count as subscribed already. They are handed over before Load, and Soup is
    // expected to come out marked further down.
    editor.SetSourceList({"http://soup.example/"});
    editor.Load(file);
    TFavoriteFolder *tech = editor.FolderByPath("News\\Tech");
    // A tick goes down to the favorites of the folder and up to its parents, but not sideways:
    // News gets its tick while its own favorite Daily stays unmarked.
    editor.TickFolder(tech, true);
    EXPECT_TRUE(tech->ticked);
    EXPECT_TRUE(tech->parent->ticked);
    EXPECT_TRUE(editor.Record("http://gadgets.example/")->subscribe);
    EXPECT_FALSE(editor.Record("http://daily.example/")->subscribe);
    // Clearing a parent reaches its subfolders too, so both Tech and the mark on Gadgets go.
    editor.TickFolder(tech->parent, false);
    EXPECT_FALSE(tech->ticked);
    EXPECT_FALSE(editor.Record("http://gadgets.example/")->subscribe);

    // A favorite that is a subscription already shows ticked and subscribed, and is marked.
    const auto rows = editor.Rows(editor.FolderByPath("Recipes"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].subscribed);
    EXPECT_TRUE(rows[0].checked);
    EXPECT_TRUE(editor.Record("http://soup.example/")->subscribe);

    // Checking a row also hands over the title shown in it, which replaces the record's title.
    editor.SetRowChecked("http://daily.example/", "Daily news", true);
    EXPECT_EQ(editor.Record("http://daily.example/")->title, QStringLiteral("Daily news"));
}

TEST_F(FavoritesEditorTest, SubscribingKeepsFoldersOncePerFavorite)
{
    TFavoritesEditor editor;
    editor.Load(file);
    editor.SetRowChecked("http://daily.example/", "Daily", true);
    editor.SetRowChecked("http://gadgets.example/", "Gadgets", true);
    QStringList paths, links, steps;
    // The callbacks play the part of the store. The first appends the path before it computes the
    // id, so the two folders get 10 + 1 = 11 and 10 + 2 = 12, and the links show which folder each
    // favorite went to.
    editor.Subscribe(
        "Subscriptions\\Web\\", 9, true, [&](const QString &path, int32_t &id) { paths << path; id = 10 + paths.size(); },
        [&](const QString &url, const QString &, int32_t id) { links << QStringLiteral("%1 %2").arg(url).arg(id); },
        [&](const QString &text, int, int) { steps << text; });
    // Each folder is asked for once, the parent before the child, with the given prefix in front.
    EXPECT_EQ(paths, QStringList({"Subscriptions\\Web\\News\\", "Subscriptions\\Web\\News\\Tech\\"}));
    EXPECT_EQ(links, QStringList({"http://daily.example/ 11", "http://gadgets.example/ 12"}));
    EXPECT_EQ(steps.last(), QStringLiteral("Done"));
    EXPECT_TRUE(steps.contains("Saving 2/2"));

    links.clear();
    // Without folders both links go under the id passed in, 9, and no path is needed. The path and
    // progress callbacks are empty here, so Subscribe must not call them unchecked. The marks set
    // above have to survive the first run, or nothing would be linked now.
    editor.Subscribe("Subscriptions\\", 9, false, {}, [&](const QString &url, const QString &, int32_t id) {
        links << QStringLiteral("%1 %2").arg(url).arg(id);
    }, {});
    EXPECT_EQ(links, QStringList({"http://daily.example/ 9", "http://gadgets.example/ 9"}));
}

TEST_F(FavoritesEditorTest, FoldersAreAddedRenamedMovedAndDeleted)
{
    TFavoritesEditor editor;
    editor.Load(file);
    TFavoriteFolder *recipes = editor.FolderByPath("Recipes");
    TFavoriteFolder *fresh = editor.AddFolder(recipes);
    EXPECT_EQ(fresh->title, QStringLiteral("New category"));
    editor.RenameFolder(fresh, "Baking");
    EXPECT_EQ(editor.FolderByPath("Baking"), fresh);

    TFavoriteFolder *news = editor.FolderByPath("News");
    // Allowing this would make News and Tech each the parent of the other and cut both off from
    // the tree. The refused move leaves News at the top, with a null parent.
    editor.MoveFolders({news}, news->children[0].get()); // not below itself
    EXPECT_EQ(news->parent, nullptr);
    editor.MoveFolders({news}, recipes);
    EXPECT_EQ(news->parent, recipes);
    // A moved folder goes in front of the children already there.
    EXPECT_EQ(recipes->children.front().get(), news);

    editor.Save(file);
    TFavoritesEditor again;
    again.Load(file);
    // Tech's path has to follow its parent: News\Tech is found as Recipes\News\Tech once the move
    // is saved and loaded.
    EXPECT_NE(again.FolderByPath("Recipes\\News\\Tech"), nullptr);

    // News lies inside Recipes by now, so the list names a folder together with its own child.
    // Deleting Recipes must not leave the editor using a News that is already gone. The records
    // below both folders go with them, while the loose one stays.
    editor.DeleteFolders({recipes, news});
    EXPECT_TRUE(editor.Tops().empty());
    EXPECT_EQ(editor.Record("http://gadgets.example/"), nullptr);
    EXPECT_NE(editor.Record("http://loose.example/"), nullptr);
}
