// Every reader dialog in a fixed state, saved as a picture to look at.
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
#include "mainwindow/BlogTree.h"
#include "reader/DiscoveredFeeds.h"
#include "reader/SearchResults.h"
#include "reader/ui/formAddRssLink.h"
#include "reader/ui/formFindRSS.h"
#include "reader/ui/formSearch.h"
#include "reader/ui/qxAdvTreeComboBox.h"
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

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include "ui_formProperties.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class DialogScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
    void save(QWidget *window, const QString &name, QSize size = QSize())
    {
        EXPECT_FALSE(qbtest::SaveScreen(window, name, size).isEmpty()) << name.toStdString();
    }
};

TEST_F(DialogScreens, SearchEngines)
{
    TSearchEngine engines[4];
    const char *names[] = {"DuckDuckGo", "Google", "Bing", "Wikipedia"};
    std::vector<TSearchEngine *> list;
    for (int i = 0; i < 4; ++i) {
        engines[i].Name = QString::fromLatin1(names[i]);
        engines[i].Position = i + 1;
        list.push_back(&engines[i]);
    }
    engines[0].Default = true;
    TfrmSetDefaultSearchEngine dialog;
    dialog.SetEngines(list);
    save(&dialog, "frmSetDefaultSearchEngine");
}

TEST_F(DialogScreens, Snippets)
{
    TfrmAddNoteToSnippet note;
    note.SetCategories({"Research", "Recipes"});
    note.mComments->setPlainText("Compare with last year's figures.");
    save(&note, "frmAddNoteToSnippet");

    plat::FakeWebViewFactory factory;
    TfrmSnippetInfo info(factory);
    info.AddCategories({"Research", "Recipes"});
    info.SetFeedTitle("Science Daily");
    info.SetCategory("Research");
    info.SetTitle("Ocean temperatures in 2026");
    info.SetUrl("http://example.org/oceans");
    info.SetDateGrabbed("17/12/2026 09:30");
    info.SetComment("Compare with last year's figures.");
    info.AddSnippetText("Surface temperatures rose again in most basins.");
    info.ShowSnippetHtml("<b>Surface temperatures</b> rose again in most basins.");
    save(&info, "frmSnippetInfo");
}

TEST_F(DialogScreens, Flags)
{
    TfrmFlags dialog;
    save(&dialog, "frmFlags");
}

TEST_F(DialogScreens, ReadList)
{
    TqxSmartFeedSource source;
    source.title = "Space";
    source.smartfeed->andwords.SetCommaText("nasa");
    source.smartfeed->orwords.SetCommaText("mars,moon");
    TfrmSmartFeed dialog;
    dialog.SetSmartFeed(&source);
    save(&dialog, "frmSmartFeed");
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
    source.firstVisit = plat::EncodeDate(2026, 3, 2) + 0.5;
    TfrmProperties dialog;
    dialog.SetSubscription(&source);
    save(&dialog, "frmProperties");
    dialog.ui->pgProperties->setCurrentIndex(1);
    dialog.ui->stStatus->setText("Done");
    dialog.ui->mRSSItems->setPlainText("<?xml version=\"1.0\"?>\n<rss version=\"2.0\">\n  <channel>\n"
                                       "    <title>Science Daily</title>\n  </channel>\n</rss>");
    save(&dialog, "frmProperties_advanced");
}

TEST_F(DialogScreens, AdvancedFilter)
{
    QTemporaryDir dir;
    TqxPreferences settings(dir.path() + u'/');
    TqxFlags flags;
    const TColor colours[] = {clMoneyGreen, clSkyBlue, clCream, 0xD0CECE};
    for (int i = 0; i < 4; ++i)
        flags.Add(QStringLiteral("Flag %1").arg(i + 1), colours[i], i + 1);
    // The filter a start makes from the default settings, as the calendar opens the dialog on it.
    const TDateTime now = plat::EncodeDate(2026, 12, 17) + 0.5;
    TMarloFilter filter;
    filter.LoadFromPreferences(settings, now);
    TfrmAdvancedFilter dialog;
    dialog.LoadFlags(flags);
    dialog.SetFilter(&filter);
    dialog.Settings = &settings;
    dialog.FormShow(now);
    save(&dialog, "frmAdvancedFilter");
}

TEST_F(DialogScreens, PreferencesEveryTab)
{
    QTemporaryDir dir;
    // The settings a new user has: the dialog as the program first opens it.
    TqxPreferences settings(dir.path() + u'/');
    settings.SetPreviewEnabled(true);
    TfrmPreferences dialog;
    dialog.Settings = &settings;
    dialog.FormShow();
    dialog.ui->edtCSSFile->setText("/home/user/.local/share/orlith/quillbox/styles/overview_default_black.xsl");
    const char *tabs[] = {"browser", "subscriptions", "view", "preview", "analyse", "sharedata", "friends"};
    for (int i = 0; i < 7; ++i) {
        dialog.ui->pgctlPreferences->setCurrentIndex(i);
        save(&dialog, QStringLiteral("frmPreferences_%1").arg(QLatin1String(tabs[i])));
    }
}

TEST_F(DialogScreens, Imports)
{
    TfrmImport import;
    TStringList categories;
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
    save(&import, "frmImport");

    TfrmImportOPML opml;
    opml.lblSyncronise->setText("Saving feed - Example news");
    opml.pgCurrent->setMaximum(4);
    opml.pgCurrent->setValue(2);
    opml.mStatus->setPlainText("  Saving feed - Example news\nSaving category - News\n  Saving feed - Lab notes\n"
                               "Saving category - Science");
    opml.Timer1->stop();
    save(&opml, "frmImportOPML");
}

TEST_F(DialogScreens, Email)
{
    QTemporaryDir dir;
    TqxEmailAccounts accounts;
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
    setting.AccountsFile = accounts.FileName;
    setting.FormShow();
    save(&setting, "frmEmailSetting", QSize(550, setting.height()));

    TqxEmailSource source;
    source.title = "Newsletters";
    source.emailfilter = std::make_shared<TqxEmailFilters>();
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

    TfrmPreviewEmails preview(&dialog);
    preview.AccountsFile = accounts.FileName;
    preview.FormShow();
    const char *rows[][3] = {{"ann@example.org", "news@example.org", "This week's news"},
                             {"ann@example.org", "list@example.org", "Re: release plans"}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            preview.advEmails->setItem(r, c + 2, new QTableWidgetItem(QString::fromLatin1(rows[r][c])));
        preview.advEmails->insertRow(r + 1);
    }
    save(&preview, "frmPreviewEmails");
}

namespace {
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
    TBlogTreeNode *tech = category(tree, "Tech", 2, 1);
    category(tree, "Science", 3);
    TfrmAddRSSLink dialog;
    dialog.SourceTree = &tree;
    dialog.SelectedNode = tech;
    dialog.SetUrl("http://example.org/science/rss.xml");
    dialog.FillCategories();
    save(&dialog, "frmAddRSSLink");
    dialog.spbShowMoreClick();
    save(&dialog, "frmAddRSSLink_expanded");
}

TEST_F(DialogScreens, Search)
{
    TfrmSearch dialog;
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
    for (const auto &r : rows) {
        TBlogItem item;
        item.id = r.id;
        item.title = r.title;
        item.dateadded = r.date;
        item.markItem = r.mark;
        dialog.results->AddResult(item);
    }
    dialog.ui->pgSearch->setCurrentWidget(dialog.ui->tabResults);
    save(&dialog, "frmSearch_results");
}

TEST_F(DialogScreens, FindRss)
{
    TBlogTree tree;
    TBlogTreeNode *news = category(tree, "News", 1);
    QTemporaryDir dir;
    TfrmFindRSS dialog(nullptr, dir.filePath("favorites.xml"));
    dialog.SourceTree = &tree;
    dialog.SelectedNode = news;
    dialog.FormShow();
    dialog.rows->AddFeeds({"http://example.org/rss.xml", "http://example.org/comments/feed/"}, "News");
    dialog.rows->AddFeeds({"http://blog.example.net/atom.xml"}, "Tech\\Blogs");
    dialog.rows->SetTicked(0, true);
    dialog.ui->elblThread1->setText("http://example.org/index.html");
    dialog.ui->elblThread2->setText("http://blog.example.net/");
    dialog.ui->elblThread3->setText("Finished");
    dialog.ui->lblDownloadSize->setText("0.42 MB  Crawled: 17");
    dialog.ui->pbQueue->setMaximum(20);
    dialog.ui->pbQueue->setValue(17);
    save(&dialog, "frmFindRSS");
}

TEST_F(DialogScreens, Favorites)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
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
    dialog.SetSourceList({"http://daily.example.org/"});
    dialog.SourceTree = &tree;
    dialog.SelectedNode = web;
    dialog.FormShow();
    TFavoriteFolder *news = dialog.editor->FolderByPath("News");
    dialog.ui->vrtlFavoriteCategory->setCurrentItem(dialog.ItemOf(news));
    dialog.ui->lblProgress->setText("Saving 1/2");
    dialog.ui->pbProgress->setMaximum(2);
    dialog.ui->pbProgress->setValue(1);
    save(&dialog, "frmFavorites");

    TBlogTree favorites;
    favorites.AddFavoritesFolder(favorites.TopNode(nkFavorites), "Work");
    TfrmAddFavorite add;
    add.SourceTree = &favorites;
    add.SetTitle("Ocean temperatures in 2026");
    add.FormShow();
    save(&add, "frmAddFavorite");
    add.btnNewCategoryClick();
    save(&add, "frmAddFavorite_expanded");
}

TEST_F(DialogScreens, Certificate)
{
    TCertificateInfo leaf;
    leaf.subject = {"CN=www.example.org", "O=Example Publishing Ltd", "L=Leeds", "C=GB"};
    leaf.issuer = {"CN=Example Issuing CA 2", "O=Example Trust Services", "C=GB"};
    leaf.start = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    leaf.expiry = QDateTime(QDate(2027, 3, 31), QTime(23, 59, 59), Qt::UTC);
    TfrmSSLInfo window;
    window.ShowCertificate(CertificateText({leaf}));
    save(&window, "frmSSLInfo", QSize(420, 220));
}
