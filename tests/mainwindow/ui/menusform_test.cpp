// The main window's data-built menus, the snippet list in its tools panel and grabbing snippets.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "publishing/BlogSettings.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Prepares files in a temporary data folder, starts the main window and compares the menus, the
// tree and the snippet list it builds from them. The files have to be written before makeForm, as
// the window reads them at its start. Commands are then triggered through their actions, and
// callbacks put in by the tests record what would be opened, shown or posted. Captions turns a
// menu into a list of texts with "-" for a separator; it begins at index from, which lets a test
// pass over fixed entries, and gives an empty list when from is past the end.
QStringList Captions(const QMenu *menu, int from = 0)
{
    QStringList captions;
    const QList<QAction *> actions = menu->actions();
    for (int i = from; i < actions.size(); ++i)
        captions << (actions[i]->isSeparator() ? QStringLiteral("-") : actions[i]->text());
    return captions;
}

// Supplies the data folder, file access and the window for the menu tests. SetUp switches off the
// dictionary, the wizard and two dialogs, because a modal dialog would hold up a test that has
// nobody to answer it.
class MenusForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false); // no update offered at start
        prefs.SetShowGrabNoteDialog(false); // no modal note dialog in these tests
        prefs.Save();
    }
    // The file is closed, and so flushed, when the local QFile goes out of scope. A failed open
    // ends this helper but not the test that called it.
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(m_home.dataFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A file that can't be opened reads as an empty string, the same as an empty file.
    QString read(const QString &name)
    {
        QFile file(m_home.dataFolder() + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }
    // Lists direct children in tree order and does not go down into them.
    static QStringList childCaptions(TBlogTreeNode *node)
    {
        QStringList captions;
        for (const auto &child : node->children)
            captions << child->Caption();
        return captions;
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

TEST_F(MenusForm, FavoritesMenuFollowsTheFoldersOfTheFavoritesFile)
{
    // The inner folder's title is its whole path, "News\Tech", while the menu shows only the last
    // part, "Tech". The raw string keeps the backslash and the quotes as written.
    write("favorites.xml", R"(<?xml version="1.0"?>
<opml><head><title>Favorites</title></head><body>
<outline title="News"><outline title="News\Tech"><outline title="A gadget page with a rather long title" type="favorite" url="http://gadgets.example/"/></outline>
<outline title="Daily" type="favorite" url="http://daily.example/"/></outline>
<outline title="Empty"/></body></opml>)");
    std::unique_ptr<TForm1> form = makeForm();
    QStringList opened;
    form->OpenFavorite = [&](const QString &address) { opened << address; };
    form->BuildFavoritesMenu();

    // Three fixed entries come first, which is why the folders are read from index 3 on.
    EXPECT_EQ(Captions(form->Favorites1).mid(0, 3), QStringList({"Manage Favorites", "Add Link to Favorites", "-"}));
    EXPECT_EQ(Captions(form->Favorites1, 3), QStringList({"News", "Empty"}));
    QMenu *news = form->Favorites1->actions()[3]->menu();
    ASSERT_NE(news, nullptr);
    // Folders and favorites stand in the file's order: a folder's favorites come before the
    // folders inside it.
    EXPECT_EQ(Captions(news), QStringList({"Daily", "Tech"}));
    QMenu *tech = news->actions()[1]->menu();
    ASSERT_NE(tech, nullptr);
    // Long titles are cut to 25 characters in the menu. The address is not affected, as the
    // trigger below shows.
    EXPECT_EQ(Captions(tech), QStringList({"A gadget page with a rath"}));
    tech->actions()[0]->trigger();
    EXPECT_EQ(opened, QStringList({"http://gadgets.example/"}));

    TBlogTreeNode *favorites = form->frmBlogTree1->TopNode(nkFavorites);
    ASSERT_NE(favorites, nullptr);
    // The tree gets the same top folders as the menu, including the one with nothing in it.
    EXPECT_EQ(childCaptions(favorites), QStringList({"News", "Empty"}));

    // Building again gives the same menu, not a second copy.
    form->BuildFavoritesMenu();
    EXPECT_EQ(Captions(form->Favorites1, 3), QStringList({"News", "Empty"}));
}

TEST_F(MenusForm, GrabbedSelectionsAreListedFiledAndShown)
{
    std::unique_ptr<TForm1> form = makeForm();
    // The menu is built from the categories of the snippets. With none it is disabled, and the
    // first grab has to enable both the menu and the action that opens it.
    EXPECT_FALSE(form->Grabs1->isEnabled()) << "no snippet categories yet";
    QString shown;
    form->ShowPageInBrowser = [&](const QString &html) { shown = html; };

    form->GrabSelection("Quotes", "<p>Words &amp; <b>more</b></p>", "https://page.example/a");
    ASSERT_EQ(form->grabInfo->info->model()->rowCount(), 1);
    EXPECT_EQ(Captions(form->Grabs1), QStringList({"Quotes"}));
    // The Tools menu's entry can be opened now.
    EXPECT_TRUE(form->Grabs1->menuAction()->isEnabled());
    EXPECT_TRUE(form->Grabs1->isEnabled());
    // The selection is put inside a div and a paragraph with its markup unchanged, so its own
    // paragraph ends up nested.
    EXPECT_TRUE(shown.contains("<div><p><p>Words &amp; <b>more</b></p></p></div>"));
    // Read without pumping: the snippet must be on disk by the time GrabSelection returns.
    const QString file = read("snippets.xml");
    EXPECT_TRUE(file.contains("<link>https://page.example/a</link>")) << file.toStdString();
    EXPECT_TRUE(file.contains("<marlo:category>Quotes</marlo:category>"));

    TBlogTreeNode *grabs = form->frmBlogTree1->TopNode(nkGrabs);
    ASSERT_NE(grabs, nullptr);
    ASSERT_EQ(childCaptions(grabs), QStringList({"Quotes"}));
    // A plain pointer to a node that its parent owns; it is good only as long as the tree keeps
    // that node.
    TBlogTreeNode *category = grabs->children.front().get();
    ASSERT_EQ(category->children.size(), 1u);

    // Text dropped on the category joins it.
    form->GrabDroppedText("dropped text", category);
    // Asks for "quotes" although the category is "Quotes": the lookup ignores case. The two are
    // the grabbed selection and the dropped text.
    EXPECT_EQ(form->grabInfo->Grabs().GetSnippetsOfCategory("quotes").size(), 2);

    // Deleting a snippet in the tree removes it from the list and the file once the tree is done.
    form->frmBlogTree1->OnSnippetDeleted(&form->grabInfo->Grabs().Rows()[0]->data);
    // The handler was given a pointer into the row to be deleted, so the row is removed later from
    // the event loop and the test has to pump for it.
    EXPECT_TRUE(qbtest::PumpUntil([&] { return form->grabInfo->Grabs().Rows().size() == 1; }, 2000));
    // Markup is escaped once more in the XML, so the snippet's "&amp;" stands in the file as
    // "&amp;amp;".
    EXPECT_FALSE(read("snippets.xml").contains("Words &amp;amp;"));
    EXPECT_EQ(form->grabInfo->Grabs().Rows()[0]->data.text, "dropped text");

    // A restart lists what was kept.
    form.reset();
    // The first window is destroyed before this one is made, so what it lists can only come from
    // the files.
    std::unique_ptr<TForm1> again = makeForm();
    EXPECT_EQ(again->grabInfo->info->model()->rowCount(), 1);
    EXPECT_EQ(Captions(again->Grabs1), QStringList({"Quotes"}));
    EXPECT_TRUE(again->Grabs1->menuAction()->isEnabled());
}

TEST_F(MenusForm, BlogMenusAndNavigationWindow)
{
    {
        // The block ends with the settings on disk, before the window builds its blog menus from
        // them.
        TBlogSettings settings(m_home.dataFolder());
        settings.Blogs.Add<TFtpBlog>()->Name = "Travel notes";
        settings.Blogs.Add<TBloggerBlog>()->Name = "Recipes";
        for (int i = 0; i < settings.Blogs.Count(); ++i)
            settings.AddBlog(*settings.Blogs.GetItem(i));
        settings.SaveToFile(settings.SettingsFileName());
    }
    std::unique_ptr<TForm1> form = makeForm();
    // Both menus list the blogs in the order in which they were added.
    EXPECT_EQ(Captions(form->Addtoblogroll1), QStringList({"Travel notes", "Recipes"}));
    EXPECT_EQ(Captions(form->MyBlogs1), QStringList({"Travel notes", "Recipes"}));
    for (QMenu *menu : {form->Addtoblogroll1, form->MyBlogs1})
        EXPECT_TRUE(menu->menuAction()->isEnabled() && menu->isEnabled()) << menu->objectName().toStdString();
    QString posted;
    // Stand in for the browser: the new post is put together from the shown address and the
    // selected HTML.
    form->ShownAddress = [] { return QStringLiteral("http://shown.example/"); };
    form->SelectedHtml = [] { return QStringLiteral("<i>picked</i>"); };
    // Joins blog and content with a bar so that one comparison covers both.
    form->StartPostWithContent = [&](const QString &blog, const QString &html) { posted = blog + "|" + html; };
    form->MyBlogs1->actions()[0]->trigger();
    EXPECT_EQ(posted, "Travel notes|Found at <a href=\"http://shown.example/\">http://shown.example/</a><br><br><i>picked</i>");

    // Checking the action has to open the window and store the preference. Closing the window by
    // hand further down must undo both, so the link is tested in both directions.
    form->aShowNavigation->setChecked(true);
    EXPECT_TRUE(form->Preferences()->GetShowNavigation());
    QWidget *navigation = form->findChild<QWidget *>(QStringLiteral("frmRSSNavigation"));
    ASSERT_NE(navigation, nullptr);
    EXPECT_TRUE(navigation->isVisible());
    navigation->close();
    EXPECT_FALSE(form->aShowNavigation->isChecked());
    EXPECT_FALSE(form->Preferences()->GetShowNavigation());

    form->aShowTools->setChecked(false);
    EXPECT_FALSE(form->pgGrabHiLight->isVisible());
}

TEST_F(MenusForm, ToolBarFrameCarriesTheWindowsCommands)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_NE(form->frmMainToolBar, nullptr);
    EXPECT_TRUE(form->frmMainToolBar->isVisible());
    // The window's address field is the tool bar's own widget, not a second one kept in step with
    // it.
    EXPECT_EQ(form->edtAddress, form->frmMainToolBar->edtAddress);
    // Each tool button runs the window's command of its tag.
    const struct {
        // The number under which the tool bar's Button() finds the button.
        int tag;
        const char *action;
    } bound[] = {{9, "aRSSNext"}, {10, "aRSSPrevious"}, {11, "aNextUnread"}, {12, "aPreviousUnread"}};
    for (const auto &b : bound) {
        // Compared through the default action, as that is what a QToolButton triggers when
        // clicked; the button shares the command and its enabled state with the menus.
        QAction *action = form->frmMainToolBar->Button(b.tag)->defaultAction();
        ASSERT_NE(action, nullptr) << b.tag;
        EXPECT_EQ(action->objectName(), b.action);
    }
    EXPECT_EQ(form->frmMainToolBar->tbBack->defaultAction(), form->FindCommand("aBrowserBack"));
    // The search engines of the data folder are in the engine menu.
    EXPECT_NE(form->frmMainToolBar->GetSearchEngine(), nullptr);
}

} // namespace
