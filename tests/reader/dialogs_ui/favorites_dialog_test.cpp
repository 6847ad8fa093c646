// "Favorites" and "Add Favorite" offscreen, over real favorites files and a real subscription tree.
#include "core/model/qxCategoryCollection.h"
#include "core/qxFavorites.h"
#include "core/tree/BlogTree.h"
#include "reader/FavoriteRows.h"
#include "reader/FavoritesEditor.h"
#include "reader/ui/formAddFavorite.h"
#include "reader/ui/formFavorites.h"
#include "reader/ui/qxAdvTreeComboBox.h"
#include "ui_formFavorites.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Tech is nested in News and its title holds the whole path, "News\Tech". Daily carries a visited
// stamp, which the end of the first test looks for again after saving; Gadgets has none.
const QByteArray kFile = "<?xml version=\"1.0\"?><opml><head><title>Favorites</title></head><body>"
                         "<outline title=\"News\">"
                         "<outline title=\"Daily\" type=\"favorite\" url=\"http://daily.example/\" visited=\"45002.5\"/>"
                         "<outline title=\"News\\Tech\">"
                         "<outline title=\"Gadgets\" type=\"favorite\" url=\"http://gadgets.example/\"/>"
                         "</outline></outline></body></opml>";

void writeFile(const QString &path, const QByteArray &text)
{
    QFile out(path);
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper only:
    // the calling test goes on.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
}

} // namespace

// One dialog goes through the whole course: show a folder, tick another, subscribe, import from
// two browsers, cancel, then accept. The callbacks stand in for the main program and record what
// the dialog asks of it, while the favorites file is read back to see what was really written.
TEST(FavoritesDialog, TicksSubscribesAndSavesOnOkOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    writeFile(file, kFile);
    TBlogTree tree;
    TqxCategory web;
    web.categoryName = "Web";
    web.categoryID = 4;
    TBlogTreeNode *webNode = tree.AddCategoryNode(web);

    TfrmFavorites dialog(nullptr, file);
    // Daily's address counts as already subscribed, which is why its row is expected to be ticked
    // and bold further down.
    dialog.SetSourceList({"http://daily.example/"});
    dialog.SourceTree = &tree;
    dialog.SelectedNode = webNode;
    QStringList paths, links;
    // Each new path gets id 40, while the Web category has id 4. The recorded links end in 40, so
    // they show that the id from this callback is used and not that of the selected category.
    dialog.OnNewCategory = [&](const QString &path, int32_t &id) {
        paths << path;
        id = 40;
    };
    dialog.OnAddLinkSource = [&](const QString &url, const QString &, int32_t id) {
        links << QStringLiteral("%1 %2").arg(url).arg(id);
    };
    // Both imports share this stub, and the browser number decides which single favorite comes
    // back. With different addresses the two lists cannot collapse into one entry.
    dialog.ImportBrowser = [](int browser) {
        auto list = std::make_unique<TFavoriteList>();
        auto favorite = std::make_unique<TFavorite>();
        favorite->title = browser == 1 ? "Maps" : "Bank";
        favorite->url = browser == 1 ? "http://maps.example/" : "http://bank.example/";
        favorite->folder = "/favs/";
        // The key is copied out first, so that the call below does not read the address through
        // the pointer it is moving from.
        const QString key = favorite->url;
        list->AddFavorite(key, std::move(favorite));
        return list;
    };
    dialog.ShortcutFolder = "/favs/";
    dialog.FormShow();
    // The file has two folders, but Tech hangs below News, so just one item is at the top.
    ASSERT_EQ(dialog.ui->vrtlFavoriteCategory->topLevelItemCount(), 1);

    TFavoriteFolder *news = dialog.editor->FolderByPath("News");
    dialog.ShowFolder(news);
    ASSERT_EQ(dialog.rows->Count(), 1);
    EXPECT_TRUE(dialog.rows->At(0).subscribed); // bold and ticked
    EXPECT_TRUE(dialog.rows->data(dialog.rows->index(0, 1), Qt::FontRole).value<QFont>().bold());

    // Ticking Tech through its box marks its favorite and ticks News.
    TFavoriteFolder *tech = dialog.editor->FolderByPath("News\\Tech");
    // Setting the check state on the tree item takes the same way as a user's tick: the change has
    // to travel from the item to the editor's records and up to the parent item.
    dialog.ItemOf(tech)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.ItemOf(news)->checkState(0), Qt::Checked);
    EXPECT_TRUE(dialog.editor->Record("http://gadgets.example/")->subscribe);

    dialog.ui->chkKeepFolders->setChecked(true);
    QTest::mouseClick(dialog.ui->btnSubscribe, Qt::LeftButton);
    // With folders kept, a path is the selected category's path followed by the folder's own:
    // "Subscriptions\Web\" and "News\Tech" give "Subscriptions\Web\News\Tech\". Each folder is
    // asked for once, parent before child.
    EXPECT_EQ(paths, QStringList({"Subscriptions\\Web\\News\\", "Subscriptions\\Web\\News\\Tech\\"}));
    EXPECT_EQ(links, QStringList({"http://daily.example/ 40", "http://gadgets.example/ 40"}));
    EXPECT_EQ(dialog.ui->lblProgress->text(), QStringLiteral("Done"));

    QTest::mouseClick(dialog.ui->Button1, Qt::LeftButton);
    QTest::mouseClick(dialog.ui->btnImportFF, Qt::LeftButton);
    // News was there before, and each of the two imports adds one top-level folder.
    EXPECT_EQ(dialog.ui->vrtlFavoriteCategory->topLevelItemCount(), 3);

    // Cancel writes nothing; Ok writes the imports with the stamps kept.
    dialog.reject();
    {
        // The inner scope closes this handle before Ok writes to the same file.
        QFile unchanged(file);
        ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
        EXPECT_EQ(unchanged.readAll(), kFile);
    }
    // reject() ends the dialog but not the object, so its edits are still there and the same
    // instance can be accepted afterwards.
    QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
    TQuillboxFavorites saved(file);
    TStringList &categories = saved.Open();
    QStringList titles;
    // Entries at level 0 are left out; the folder titles wanted here sit at level 1 or deeper.
    for (int c = 0; c < categories.Count(); ++c)
        if (categories.ObjectAs<TOPMLCategory>(c)->level >= 1)
            titles << categories[c];
    EXPECT_TRUE(titles.contains("Internet Explorer"));
    EXPECT_TRUE(titles.contains("FireFox"));
    EXPECT_TRUE(titles.contains("News\\Tech"));
    // A fresh editor loads the file, so these checks cover what was saved and not what the dialog
    // still holds in memory.
    TFavoritesEditor reread;
    reread.Load(file);
    ASSERT_NE(reread.Record("http://maps.example/"), nullptr);
    const auto &daily = reread.FolderByPath("News")->feeds.front();
    EXPECT_DOUBLE_EQ(daily.visited, 45002.5);
}

// The first dialog picks a folder that exists and must not raise OnNewFolder. The second makes a
// new folder below it, which is reported through OnNewFolder once the dialog is accepted, with the
// parent node and the final name.
TEST(AddFavoriteDialog, ChoosesAFolderAndNamesANewOne)
{
    TBlogTree tree;
    TBlogTreeNode *work = tree.AddFavoritesFolder(tree.TopNode(nkFavorites), "Work");
    ASSERT_NE(work, nullptr);
    {
        TfrmAddFavorite dialog;
        dialog.SourceTree = &tree;
        dialog.SetTitle("Page");
        dialog.SetUrl("http://127.0.0.1/page");
        bool raised = false;
        dialog.OnNewFolder = [&](TBlogTreeNode *, const QString &) { raised = true; };
        dialog.FormShow();
        // Before anything is picked, the top favorites node is the selected source.
        EXPECT_EQ(dialog.GetSelectedSource(), tree.TopNode(nkFavorites));
        // EntryOf maps a node of the tree to its entry in the combo box, so the test does not
        // depend on row numbers.
        dialog.trcmbxSources->SelectItem(dialog.trcmbxSources->EntryOf(work));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        EXPECT_FALSE(raised);
        EXPECT_EQ(dialog.GetSelectedSource(), work);
        EXPECT_EQ(dialog.GetTitle(), QStringLiteral("Page"));
        EXPECT_EQ(dialog.GetUrl(), QStringLiteral("http://127.0.0.1/page"));
    }
    TfrmAddFavorite dialog;
    dialog.SourceTree = &tree;
    QList<QPair<TBlogTreeNode *, QString>> made;
    dialog.OnNewFolder = [&](TBlogTreeNode *parent, const QString &name) { made.append({parent, name}); };
    dialog.FormShow();
    dialog.btnNewCategoryClick();
    // isHidden() asks for the widget's own state. isVisible() would also need the dialog to be on
    // screen, and here FormShow() is called without show().
    EXPECT_FALSE(dialog.tvCategories->isHidden());
    EXPECT_EQ(dialog.height(), 300);
    // The current entry becomes the parent of the new folder, so Work has to be chosen before the
    // button handler runs.
    dialog.tvCategories->setCurrentIndex(dialog.trcmbxSources->EntryOf(work)->index());
    dialog.btnNewFolderClick();
    // The new folder is made the current entry, which is how the test gets hold of it.
    QStandardItem *fresh = dialog.trcmbxSources->Model()->itemFromIndex(dialog.tvCategories->currentIndex());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->text(), QStringLiteral("New Folder"));
    fresh->setText("Reports"); // the edit ends
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    // The name is taken as it stands after the edit: one report, "Reports" below Work, and none
    // for the "New Folder" it began with.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].first, work);
    EXPECT_EQ(made[0].second, QStringLiteral("Reports"));
}
