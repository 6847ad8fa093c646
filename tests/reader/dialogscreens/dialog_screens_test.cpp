// Every reader dialog in a fixed state, saved as a picture to look at. Each picture must show
// what it is named for: the state it was given is in the controls, and nothing is cut off (no
// text wider than its control, no control out of the window).
#include "core/MarloFilter.h"
#include "core/model/qxBaseSource.h"
#include "core/model/qxFlags.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "platform/web/FakeWebView.h"
#include "reader/ui/formAddNoteToSnippet.h"
#include "reader/ui/formAdvancedFilter.h"
#include "reader/ui/formFlags.h"
#include "reader/ui/formProperties.h"
#include "reader/ui/formSetDefaultSearchEngine.h"
#include "reader/ui/formSmartFeed.h"
#include "reader/ui/formSnippetInfo.h"
#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "reader/ImportRows.h"
#include "reader/ui/formEmailSetting.h"
#include "reader/ui/formEmailSource.h"
#include "reader/ui/formImport.h"
#include "reader/ui/formImportOPML.h"
#include "reader/ui/formPreferences.h"
#include "core/model/qxCategoryCollection.h"
#include "core/tree/BlogTree.h"
#include "reader/DiscoveredFeeds.h"
#include "reader/SearchResults.h"
#include "reader/ui/formAddRssLink.h"
#include "reader/ui/formFindRSS.h"
#include "reader/ui/formSearch.h"
#include "reader/ui/qxAdvTreeComboBox.h"
#include "reader/FavoriteRows.h"
#include "reader/FavoritesEditor.h"
#include "reader/ui/formAddFavorite.h"
#include "reader/ui/formFavorites.h"
#include "reader/CertificateText.h"
#include "reader/ui/formSSL.h"
#include "tests/support/Screens.h"
#include "ui_formFavorites.h"
#include "ui_formFindRSS.h"
#include "ui_formSearch.h"
#include "ui_formEmailSetting.h"
#include "ui_formImport.h"
#include "ui_formPreferences.h"
#include "ui_formAdvancedFilter.h"
#include "reader/FlagEdits.h"
#include <QListWidget>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include "ui_formProperties.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Tests mostly save first and compare the control contents afterwards, so a wrong value still
// leaves a picture to look at. The dialogs are driven directly: where a form fills itself on
// opening, the test calls its FormShow by hand once the inputs are set.
class DialogScreens : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the preparation is done before a test
    // creates its first widget.
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
    // Uses EXPECT rather than ASSERT, so one bad picture does not stop the later pictures of the
    // same test. An empty result from SaveScreen counts as a failed save. The clipping check looks
    // at the window as it stands after that save, so a dialog with several pages or an expanding
    // part has to be saved once in each state. The default QSize() is an invalid size, handed on
    // unchanged when the caller has no size of its own.
    void save(QWidget *window, const QString &name, QSize size = QSize())
    {
        EXPECT_FALSE(qbtest::SaveScreen(window, name, size).isEmpty()) << name.toStdString();
        const QStringList clipped = qbtest::ClippedParts(window);
        EXPECT_TRUE(clipped.isEmpty()) << name.toStdString() << ":\n" << clipped.join(u'\n').toStdString();
    }
};

TEST_F(DialogScreens, SearchEngines)
{
    // The array owns the engines and the list only points into it. Both are declared before the
    // dialog, so they are destroyed after it.
    TSearchEngine engines[4];
    const char *names[] = {"DuckDuckGo", "Google", "Bing", "Wikipedia"};
    std::vector<TSearchEngine *> list;
    for (int i = 0; i < 4; ++i) {
        engines[i].Name = QString::fromLatin1(names[i]);
        // Positions count from 1 while the rows count from 0: the engine at index 0 gets position
        // 1 and is expected in row 0. List order and Position agree here.
        engines[i].Position = i + 1;
        list.push_back(&engines[i]);
    }
    engines[0].Default = true;
    TfrmSetDefaultSearchEngine dialog;
    dialog.SetEngines(list);
    save(&dialog, "frmSetDefaultSearchEngine");
    ASSERT_EQ(dialog.chkListBox->count(), 4);
    EXPECT_EQ(dialog.chkListBox->item(0)->text(), QStringLiteral("DuckDuckGo"));
    EXPECT_EQ(dialog.chkListBox->item(3)->text(), QStringLiteral("Wikipedia"));
}

TEST_F(DialogScreens, Snippets)
{
    TfrmAddNoteToSnippet note;
    // The categories become the entries of the combo box, which is why its count must be 2 below.
    note.SetCategories({"Research", "Recipes"});
    note.mComments->setPlainText("Compare with last year's figures.");
    save(&note, "frmAddNoteToSnippet");
    EXPECT_EQ(note.cmbexCategory->count(), 2);
    EXPECT_EQ(note.GetComments(), QStringLiteral("Compare with last year's figures."));

    // The HTML of the snippet goes to a fake web view, so this picture does not need the real
    // engine. The factory is declared before the dialog that takes it and therefore outlives it.
    plat::FakeWebViewFactory factory;
    TfrmSnippetInfo info(factory);
    // The categories go in before SetCategory picks one of them, so that the choice has an entry
    // to match.
    info.AddCategories({"Research", "Recipes"});
    info.SetFeedTitle("Science Daily");
    info.SetCategory("Research");
    info.SetTitle("Ocean temperatures in 2026");
    info.SetUrl("http://example.org/oceans");
    info.SetDateGrabbed("17/12/2026 09:30");
    info.SetComment("Compare with last year's figures.");
    // The same sentence is given twice, once as plain text and once as HTML, because the dialog
    // takes the two forms through separate calls.
    info.AddSnippetText("Surface temperatures rose again in most basins.");
    info.ShowSnippetHtml("<b>Surface temperatures</b> rose again in most basins.");
    save(&info, "frmSnippetInfo");
    EXPECT_EQ(info.GetTitle(), QStringLiteral("Ocean temperatures in 2026"));
    EXPECT_EQ(info.GetUrl(), QStringLiteral("http://example.org/oceans"));
    EXPECT_EQ(info.GetFeedTitle(), QStringLiteral("Science Daily"));
    EXPECT_EQ(info.GetCategory(), QStringLiteral("Research"));
}

TEST_F(DialogScreens, Flags)
{
    // No flags are loaded: the picture shows the dialog just as its constructor leaves it.
    TfrmFlags dialog;
    save(&dialog, "frmFlags");
    // One name box and one colour box per flag, each shown.
    for (int i = 0; i < TFlagEdits::Count; ++i) {
        // isVisibleTo asks whether the control would show if the dialog were shown, so the answer
        // does not depend on the dialog still being on the screen after the save. The index is
        // printed to tell which flag failed.
        EXPECT_TRUE(dialog.edits[i]->isVisibleTo(&dialog)) << i;
        EXPECT_TRUE(dialog.colourBoxes[i]->isVisibleTo(&dialog)) << i;
    }
}

TEST_F(DialogScreens, ReadList)
{
    TqxSmartFeedSource source;
    source.title = "Space";
    // The words go in as comma text and come out in the edit box separated by blanks: "mars,moon"
    // must read "mars moon". The third word list is left alone, so its box must stay empty.
    source.smartfeed->andwords.SetCommaText("nasa");
    source.smartfeed->orwords.SetCommaText("mars,moon");
    TfrmSmartFeed dialog;
    dialog.SetSmartFeed(&source);
    save(&dialog, "frmSmartFeed");
    EXPECT_EQ(dialog.edtSmartFeedName->text(), QStringLiteral("Space"));
    EXPECT_EQ(dialog.edtAndWords->text(), QStringLiteral("nasa"));
    EXPECT_EQ(dialog.edtOrWords->text(), QStringLiteral("mars moon"));
    EXPECT_EQ(dialog.edtNotWords->text(), QString());
}

TEST_F(DialogScreens, Properties)
{
    TqxBlogSource source;
    source.title = "Science Daily";
    source.url = "http://example.org/science/rss.xml";
    source.score = 42;
    source.autoupdate = 60;
    source.userscore = 6;
    source.language = "en-gb";
    source.description = "The latest research news.";
    source.cssfile = "overview_default_black.xsl";
    source.image = "http://example.org/logo.png";
    source.dateupdated = "Wed, 16 Dec 2026 18:00:00 GMT";
    // A date here is a count of days with the time as the fraction, so adding 0.5 gives noon on 2
    // March 2026.
    source.firstVisit = plat::EncodeDate(2026, 3, 2) + 0.5;
    TfrmProperties dialog;
    dialog.SetSubscription(&source);
    save(&dialog, "frmProperties");
    EXPECT_EQ(dialog.ui->edtTitle->text(), QStringLiteral("Science Daily"));
    EXPECT_EQ(dialog.ui->edtUrl->text(), source.url);
    EXPECT_EQ(dialog.ui->edtScore->text(), QStringLiteral("42"));
    EXPECT_EQ(dialog.ui->edtAutoUpdate->value(), 60);
    EXPECT_EQ(dialog.ui->tbUserScore->value(), 6);
    EXPECT_FALSE(dialog.stLastError->isVisibleTo(&dialog)); // the last update went well
    // Index 1 is the second page. The status and the feed text are put in by hand, which shows the
    // state after a download without using the network.
    dialog.ui->pgProperties->setCurrentIndex(1);
    dialog.ui->stStatus->setText("Done");
    dialog.ui->mRSSItems->setPlainText("<?xml version=\"1.0\"?>\n<rss version=\"2.0\">\n  <channel>\n"
                                       "    <title>Science Daily</title>\n  </channel>\n</rss>");
    save(&dialog, "frmProperties_advanced");
    // The test never writes to this box; the dialog itself has to carry the address over from the
    // subscription.
    EXPECT_EQ(dialog.ui->edtRssFeed->text(), source.url);
}

TEST_F(DialogScreens, AdvancedFilter)
{
    QTemporaryDir dir;
    // The settings take a folder with its closing slash, which QTemporaryDir::path() does not
    // include. The folder is declared first so that it is removed only after the settings object
    // is gone.
    TqxPreferences settings(dir.path() + u'/');
    TqxFlags flags;
    const TColor colours[] = {clMoneyGreen, clSkyBlue, clCream, 0xD0CECE};
    for (int i = 0; i < 4; ++i)
        flags.Add(QStringLiteral("Flag %1").arg(i + 1), colours[i], i + 1);
    // The filter a start makes from the default settings, as the calendar opens the dialog on it.
    const TDateTime now = plat::EncodeDate(2026, 12, 17) + 0.5;
    TMarloFilter filter;
    // The time is passed in, noon on 17 December 2026, rather than read from the clock, so dates
    // derived from it are the same on each run.
    filter.LoadFromPreferences(settings, now);
    // Added after the load, so flag 2 is in the filter whatever the load puts there. Flag numbers
    // start at 1 and list rows at 0, which is why the tick is expected on row 1.
    filter.flagFilter.AddFlag(2);
    TfrmAdvancedFilter dialog;
    // The flags are listed before the filter is set, so there are rows to tick, and the settings
    // are assigned before FormShow, which runs last with the same fixed time as the filter.
    dialog.LoadFlags(flags);
    dialog.SetFilter(&filter);
    dialog.Settings = &settings;
    dialog.FormShow(now);
    save(&dialog, "frmAdvancedFilter");
    // The four flags are listed, the filter's flag 2 ticked.
    ASSERT_EQ(dialog.ui->lstvFlags->count(), 4);
    EXPECT_EQ(dialog.ui->lstvFlags->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.ui->lstvFlags->item(0)->checkState(), Qt::Unchecked);
}

TEST_F(DialogScreens, PreferencesEveryTab)
{
    QTemporaryDir dir;
    // The settings a new user has: the dialog as the program first opens it.
    TqxPreferences settings(dir.path() + u'/');
    // Changed before the dialog is given the settings, so the preview tab is drawn with the
    // preview switched on.
    settings.SetPreviewEnabled(true);
    TfrmPreferences dialog;
    dialog.Settings = &settings;
    dialog.FormShow();
    // Both paths are typed in after FormShow; set earlier, they could be replaced when the dialog
    // fills itself from the settings.
    dialog.ui->edtCSSFile->setText("/home/user/.local/share/orlith/quillbox/styles/overview_default_black.xsl");
    dialog.ui->edtFtpCaFile->setText("/home/user/certificates/my-ftp-ca.pem");
    // The names follow the order of the tabs and serve only to name the pictures: index 3 gives
    // frmPreferences_preview. A tab that is added or moved needs the same change here, and the
    // count check stops the test before the loop if the numbers differ.
    const char *tabs[] = {"browser", "subscriptions", "view", "preview", "analyse", "sharedata", "friends", "certificates"};
    ASSERT_EQ(dialog.ui->pgctlPreferences->count(), 8);
    for (int i = 0; i < 8; ++i) {
        dialog.ui->pgctlPreferences->setCurrentIndex(i);
        save(&dialog, QStringLiteral("frmPreferences_%1").arg(QLatin1String(tabs[i])));
    }
}

TEST_F(DialogScreens, Imports)
{
    TfrmImport import;
    TStringList categories;
    // The list pairs each name with an object; nullptr gives the category a name and nothing
    // behind it.
    categories.AddObject("News", nullptr);
    import.SetCategories(categories);
    import.ui->cmbxCategory->setCurrentIndex(0);
    import.ui->edtFile->setText("/home/user/feeds.txt");
    import.rows->Append({"http://example.org/rss.xml", "Example news", "2.0", itRSS});
    import.rows->Append({"http://example.org/atom", "Example blog", "1.0", itAtom});
    import.rows->Append({"http://example.org/gone.xml", "", "", itError});
    import.ui->pgBar->setMaximum(3);
    import.ui->pgBar->setValue(3);
    import.ui->Label3->setText("Done");
    // The picture shows a finished import: two feeds of different kinds and one failed address,
    // with the bar at 3 of 3.
    save(&import, "frmImport");
    EXPECT_EQ(import.rows->rowCount(), 3 + 1); // the three read lines and the empty row to come
    EXPECT_EQ(import.ui->cmbxCategory->currentText(), QStringLiteral("News"));

    // This window is shown halfway, at 2 of 4, with the label repeating a line of the status text.
    TfrmImportOPML opml;
    opml.lblSyncronise->setText("Saving feed - Example news");
    opml.pgCurrent->setMaximum(4);
    opml.pgCurrent->setValue(2);
    opml.mStatus->setPlainText("  Saving feed - Example news\nSaving category - News\n  Saving feed - Lab notes\n"
                               "Saving category - Science");
    // The timer is stopped before the picture is taken, so a timeout handled in the meantime
    // cannot alter the state set above.
    opml.Timer1->stop();
    save(&opml, "frmImportOPML");
    EXPECT_EQ(opml.btnAbort->text(), QStringLiteral("Cancel")); // still importing
    EXPECT_FALSE(opml.ImportFinished());
}

TEST_F(DialogScreens, Email)
{
    QTemporaryDir dir;
    TqxEmailAccounts accounts;
    // The account dialogs below get the path of this file, not the list itself, so Save has to
    // come before the first of them opens.
    accounts.FileName = dir.filePath("emailaccounts.xml");
    for (const char *name : {"Home", "Work"}) {
        TqxEmailAccount *account = accounts.Add();
        account->name = name;
        account->server = "pop.example.org";
        account->username = QStringLiteral("%1@example.org").arg(QString::fromLatin1(name).toLower());
        account->password = "secret";
    }
    accounts.Save();

    TfrmEmailSetting setting;
    // The path has to be set before FormShow, which fills the list. The two rows checked below
    // therefore show that the saved file was read back.
    setting.AccountsFile = accounts.FileName;
    setting.FormShow();
    save(&setting, "frmEmailSetting", QSize(550, setting.height()));
    ASSERT_EQ(setting.ui->advlAccounts->count(), 2);
    EXPECT_EQ(setting.ui->advlAccounts->item(0)->text(), QStringLiteral("Home"));

    TqxEmailSource source;
    source.title = "Newsletters";
    // The source gets its filter list from the test, and it must exist before the first SaveFilter
    // call goes through it.
    source.emailfilter = std::make_shared<TqxEmailFilters>();
    // The two rules differ in what they set: the first changes the action, the second the rule
    // type, and the remaining fields keep their defaults.
    TqxEmailFilter rule;
    rule.pattern = "news@example.org";
    rule.action = 1;
    source.emailfilter->SaveFilter(rule);
    TqxEmailFilter subject;
    subject.pattern = "weekly";
    subject.ruleType = 2;
    source.emailfilter->SaveFilter(subject);
    TfrmEmailSource dialog;
    dialog.AccountsFile = accounts.FileName;
    dialog.SetSource(&source);
    save(&dialog, "frmEmailSource");

    // Declared after the dialog it is given, so it is destroyed first. A Qt parent that went first
    // would delete its child, which here lives on the stack.
    TfrmPreviewEmails preview(&dialog);
    preview.AccountsFile = accounts.FileName;
    preview.FormShow();
    const char *rows[][3] = {{"ann@example.org", "news@example.org", "This week's news"},
                             {"ann@example.org", "list@example.org", "Re: release plans"}};
    // The three texts go to columns 2 to 4, so the subject, at c = 2, lands in column 4, where the
    // check below looks for it. The table takes ownership of each item.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            preview.advEmails->setItem(r, c + 2, new QTableWidgetItem(QString::fromLatin1(rows[r][c])));
        // The next row is made only after the current one is filled, so the table must already
        // have row 0. With two messages this adds rows 1 and 2, and the last one stays empty.
        preview.advEmails->insertRow(r + 1);
    }
    save(&preview, "frmPreviewEmails");
    EXPECT_EQ(preview.advEmails->item(0, 4)->text(), QStringLiteral("This week's news"));
}

namespace {
// Returns the node the tree made, so a test can use it as the dialog's selected node. A parent of
// 0 puts the category at the top level.
TBlogTreeNode *category(TBlogTree &tree, const char *name, int32_t id, int32_t parent = 0)
{
    TqxCategory c;
    c.categoryName = name;
    c.categoryID = id;
    c.parentID = parent;
    return tree.AddCategoryNode(c);
}
} // namespace

TEST_F(DialogScreens, AddSubscription)
{
    TBlogTree tree;
    category(tree, "News", 1);
    // Tech names News as its parent by id 1, so News is added first.
    TBlogTreeNode *tech = category(tree, "Tech", 2, 1);
    category(tree, "Science", 3);
    TfrmAddRSSLink dialog;
    // The tree and the selected node are set before FillCategories, which needs both to build the
    // list and preselect Tech, id 2.
    dialog.SourceTree = &tree;
    dialog.SelectedNode = tech;
    dialog.SetUrl("http://example.org/science/rss.xml");
    dialog.FillCategories();
    save(&dialog, "frmAddRSSLink");
    EXPECT_EQ(dialog.GetCategoryId(), 2); // the tree's selection, preselected
    EXPECT_EQ(dialog.trcmbxSources->currentText(), QStringLiteral("Tech"));
    EXPECT_FALSE(dialog.tvCategories->isVisibleTo(&dialog));
    // Calls the click handler directly. The category tree is hidden before it and visible after
    // it, so both layouts get a picture and a clipping check.
    dialog.spbShowMoreClick();
    save(&dialog, "frmAddRSSLink_expanded");
    EXPECT_TRUE(dialog.tvCategories->isVisibleTo(&dialog));
    // rowCount() without an argument counts top-level rows only, so three categories give 2.
    EXPECT_EQ(dialog.tvCategories->model()->rowCount(), 2); // News (with Tech) and Science
}

TEST_F(DialogScreens, Search)
{
    TfrmSearch dialog;
    // Fixed dates keep the picture the same on whatever day the test runs.
    dialog.ui->dateFrom->setDate(QDate(2026, 11, 17));
    dialog.ui->dateTo->setDate(QDate(2026, 12, 17));
    dialog.ui->edtSearch->setText("mars rover");
    save(&dialog, "frmSearch");
    const struct {
        int id;
        const char *title;
        const char *date;
        uint8_t mark;
    } rows[] = {{1204, "Mars rover finds layered rock", "2026-12-16T08:10:00", 1},
                {1177, "Rover team plans winter drive", "2026-12-12T19:45:00", 0},
                {1090, "Dust storm delays Mars rover", "2026-12-02T07:00:00", 3}};
    // No search is run: the rows go straight into the results model, each with a different mark
    // value (1, 0 and 3).
    for (const auto &r : rows) {
        TBlogItem item;
        item.id = r.id;
        item.title = r.title;
        item.dateadded = r.date;
        item.markItem = r.mark;
        dialog.results->AddResult(item);
    }
    // The page is chosen by its widget, not by a number, so the test survives a new order of tabs.
    dialog.ui->pgSearch->setCurrentWidget(dialog.ui->tabResults);
    save(&dialog, "frmSearch_results");
    EXPECT_EQ(dialog.results->rowCount(), 3);
}

TEST_F(DialogScreens, FindRss)
{
    TBlogTree tree;
    TBlogTreeNode *news = category(tree, "News", 1);
    QTemporaryDir dir;
    // The favorites file is named in the temporary folder but never written by the test, so the
    // dialog starts without stored favorites.
    TfrmFindRSS dialog(nullptr, dir.filePath("favorites.xml"));
    dialog.SourceTree = &tree;
    dialog.SelectedNode = news;
    dialog.FormShow();
    // Added once FormShow has run. The first call appends rows 0 and 1, the second row 2; a nested
    // category is written as a path with a backslash.
    dialog.rows->AddFeeds({"http://example.org/rss.xml", "http://example.org/comments/feed/"}, "News");
    dialog.rows->AddFeeds({"http://blog.example.net/atom.xml"}, "Tech\\Blogs");
    dialog.rows->SetTicked(0, true);
    // The progress is set by hand to show a crawl under way without any network: 17 of 20 in the
    // bar agrees with the label.
    dialog.ui->elblThread1->setText("http://example.org/index.html");
    dialog.ui->elblThread2->setText("http://blog.example.net/");
    dialog.ui->elblThread3->setText("Finished");
    dialog.ui->lblDownloadSize->setText("0.42 MB  Crawled: 17");
    dialog.ui->pbQueue->setMaximum(20);
    dialog.ui->pbQueue->setValue(17);
    save(&dialog, "frmFindRSS");
    ASSERT_EQ(dialog.rows->Count(), 3);
    EXPECT_TRUE(dialog.rows->At(0).ticked);
    EXPECT_FALSE(dialog.rows->At(1).ticked);
}

TEST_F(DialogScreens, Favorites)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    {
        // The file lives in its own block so that it is closed, and its contents written out,
        // before the dialog opens the same path.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A nested folder carries its whole path as its title, "News\Tech", inside the outline of
        // its parent.
        out.write("<?xml version=\"1.0\"?><opml><head><title>Favorites</title></head><body>"
                  "<outline title=\"News\"><outline title=\"Daily Planet\" type=\"favorite\" "
                  "url=\"http://daily.example.org/\"/><outline title=\"Morning Post\" type=\"favorite\" "
                  "url=\"http://post.example.org/\"/>"
                  "<outline title=\"News\\Tech\"><outline title=\"Gadgets\" type=\"favorite\" "
                  "url=\"http://gadgets.example.org/\"/></outline></outline>"
                  "<outline title=\"Recipes\"><outline title=\"Soup of the day\" type=\"favorite\" "
                  "url=\"http://soup.example.org/\"/></outline></body></opml>");
    }
    TBlogTree tree;
    TBlogTreeNode *web = category(tree, "Web", 4);
    TfrmFavorites dialog(nullptr, file);
    // Holds the address of Daily Planet, so that favorite must be marked as subscribed and Morning
    // Post must not. It is set before FormShow, like the tree and the selected node.
    dialog.SetSourceList({"http://daily.example.org/"});
    dialog.SourceTree = &tree;
    dialog.SelectedNode = web;
    dialog.FormShow();
    // The editor finds the folder by path and ItemOf gives the tree item that stands for it.
    // Making that item current brings the folder's favorites into the rows: two, because Gadgets
    // belongs to the subfolder.
    TFavoriteFolder *news = dialog.editor->FolderByPath("News");
    dialog.ui->vrtlFavoriteCategory->setCurrentItem(dialog.ItemOf(news));
    dialog.ui->lblProgress->setText("Saving 1/2");
    dialog.ui->pbProgress->setMaximum(2);
    dialog.ui->pbProgress->setValue(1);
    save(&dialog, "frmFavorites");
    // News lists its two favorites, the subscribed one marked.
    ASSERT_EQ(dialog.rows->Count(), 2);
    EXPECT_EQ(dialog.rows->At(0).title, QStringLiteral("Daily Planet"));
    EXPECT_TRUE(dialog.rows->At(0).subscribed);
    EXPECT_FALSE(dialog.rows->At(1).subscribed);

    TBlogTree favorites;
    // Gives the favorites branch one folder, so the tree in the expanded picture is not empty.
    favorites.AddFavoritesFolder(favorites.TopNode(nkFavorites), "Work");
    TfrmAddFavorite add;
    add.SourceTree = &favorites;
    add.SetTitle("Ocean temperatures in 2026");
    add.FormShow();
    save(&add, "frmAddFavorite");
    EXPECT_EQ(add.edtTitle->text(), QStringLiteral("Ocean temperatures in 2026"));
    EXPECT_FALSE(add.tvCategories->isVisibleTo(&add));
    // The handler is called directly to open the hidden folder tree, so the dialog is saved both
    // closed and expanded.
    add.btnNewCategoryClick();
    save(&add, "frmAddFavorite_expanded");
    EXPECT_TRUE(add.tvCategories->isVisibleTo(&add));
}

TEST_F(DialogScreens, Certificate)
{
    TCertificateInfo leaf;
    // Each entry is one part of the name, written as KEY=value. The checks below look for the CN
    // values of the subject and the issuer in the finished text.
    leaf.subject = {"CN=www.example.org", "O=Example Publishing Ltd", "L=Leeds", "C=GB"};
    leaf.issuer = {"CN=Example Issuing CA 2", "O=Example Trust Services", "C=GB"};
    // The times are given as UTC, so they mean the same moment on a machine in another time zone.
    leaf.start = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    leaf.expiry = QDateTime(QDate(2027, 3, 31), QTime(23, 59, 59), Qt::UTC);
    TfrmSSLInfo window;
    // CertificateText takes a list of certificates; here it holds a single one.
    window.ShowCertificate(CertificateText({leaf}));
    save(&window, "frmSSLInfo", QSize(420, 220));
    EXPECT_TRUE(window.Text().contains(QStringLiteral("www.example.org"))) << window.Text().toStdString();
    EXPECT_TRUE(window.Text().contains(QStringLiteral("Example Issuing CA 2")));
}
