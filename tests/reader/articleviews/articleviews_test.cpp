// The article list frame and the article page in the browser area, over the fake web view and a
// real store: a clicked article shows in the first tab, marks and flags reach the store, next and
// previous step through the list, and the column layout survives a restart.
#include "core/model/qxCategoryCollection.h"
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "platform/web/FakeWebView.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// HOME and the config folder (the stored column layout) inside a temporary folder.
class ScopedEnv {
public:
    // The old value is read in the initialisers, before the body overwrites it. m_had is kept
    // apart because qgetenv gives an empty array both for an unset variable and for one set to
    // nothing.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The pointer is kept, not a copy of the text, so the name must outlive the object; a string
    // literal does.
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

class ArticleViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The data folder with the installation's styles.
        m_data = m_dir.path() + QStringLiteral("/data/");
        // The styles are copied so that the preferences and the browser area work on a data folder
        // of the test's own and the source tree stays untouched.
        QDir().mkpath(m_data + QStringLiteral("styles"));
        for (const QString &file : QDir(QStringLiteral(QB_SOURCE_DIR "/data/styles")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/styles/") + file, m_data + QStringLiteral("styles/") + file);
        m_prefs = std::make_unique<TqxPreferences>(m_data);
        m_prefs->SetDefaultCss(m_data + QStringLiteral("styles/multiview_paper.xsl"));

        const QString path = m_dir.path() + QStringLiteral("/store.db");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path));
        // QFile::copy carries the permissions over, so a copy of a read-only database could not be
        // written to without this.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The services belong to the class, not to one store, and are set before the store is
        // constructed.
        TqxSQLite::SetServices(std::make_shared<TQuillboxStoreServices>());
        m_store = std::make_unique<TqxSQLite>(path);
        TqxCategory category;
        category.categoryName = QStringLiteral("News");
        m_store->SaveCategory(&category);
        TqxBlogSource feed;
        feed.title = QStringLiteral("Daily");
        feed.url = QStringLiteral("http://daily.example/rss");
        // The category is saved first because the feed takes over its ID, and the feed before its
        // articles for the same reason.
        feed.categoryID = category.categoryID;
        int32_t id = 0;
        m_store->SaveSource(&feed, id);
        m_feedId = id;
        for (int i = 0; i < 3; ++i) {
            TqxRSSItem item;
            item.guid = QStringLiteral("g%1").arg(i);
            // The ampersand lets the tests tell an escaped title from a raw one, and the number
            // gives the headline sort a known order.
            item.title = QStringLiteral("Article %1 & more").arg(i);
            item.description = QStringLiteral("Text of article %1").arg(i);
            item.htmldescription = QStringLiteral("<p>Page <b>text</b> of article %1</p>").arg(i);
            item.url = QStringLiteral("http://daily.example/%1").arg(i);
            item.sourceID = m_feedId;
            item.crawlID = -1;
            ASSERT_TRUE(m_store->SaveItem(&item, false));
        }
        m_store->LoadSources();
        // fill() reads the store's items list, so the saved articles are loaded back for this feed
        // first.
        m_store->LoadItems(m_feedId, false, 0, 0, 0, false);

        m_area = std::make_unique<TfrmBrowser>(m_factory);
        m_area->SetDataFolder(m_data);
        m_area->SetPreferences(m_prefs.get());
        m_area->SetStore(m_store.get());
        m_list = std::make_unique<TfrmItems>();
        m_list->Store = m_store.get();
        // This is the way from list to page: a click in the list calls the area with the clicked
        // row. The area in turn gets the list below, for stepping to the next and previous
        // article.
        m_list->ShowArticle = [this](TBlogItem &row) { m_area->ShowArticle(row, QString()); };
        m_area->SetItemList(m_list.get());
        // Every source is a subscription without a style of its own: the default style.
        m_area->OnSourceStyle = [](int32_t) { return QStringLiteral(""); };
        fill();
        m_list->resize(700, 300);
        // The list must be shown with a real size, since the simulated clicks aim at the places
        // where its rows are laid out.
        m_list->show();
    }
    // Rebuilds the list from the store's items. The page text is left out of the rows, which is
    // what makes the area read it from the store. Sorting by headline makes Top(0), Top(1) and
    // Top(2) the articles 0, 1 and 2, and many tests count on that. ListFilled comes last, when
    // the rows stand in their final order.
    void fill()
    {
        m_list->ClearItems();
        TArticleListModel *model = m_list->GetItemTree();
        for (int i = 0; i < m_store->items->Count(); ++i) {
            const TqxRSSItem &a = *m_store->items->GetItem(i);
            TBlogItem row;
            row.id = a.id;
            row.sourceID = a.sourceID;
            row.title = a.title;
            row.description = a.description;
            row.url = a.url;
            row.markItem = a.markItem;
            row.dateadded = a.dateadded;
            model->AddArticleRow(nullptr, row, a.description);
        }
        model->sort(acHeadline, Qt::AscendingOrder);
        m_list->ListFilled();
    }
    // The cast holds because the area was built with the fake factory. This is the main browser's
    // view, whichever tab is active.
    plat::FakeWebView *firstTab() const { return static_cast<plat::FakeWebView *>(m_area->brwsrMessage->GetMainBrowser()); }
    QPoint centreOf(TArticleRow *row, int column = acHeadline) const
    {
        // visualRect gives viewport coordinates, so the clicks have to be sent to the viewport and
        // not to the tree view itself.
        return m_list->vrtlBlogItems->visualRect(m_list->GetItemTree()->IndexOf(row, column)).center();
    }
    // Loads the items again so that the answer comes from the database and not from objects in
    // memory. Any column name other than "mark" reads the flag. An unknown id gives -100, which
    // cannot be mistaken for -1, a flag the tests do expect.
    int storedValue(const char *column, int32_t id) const
    {
        m_store->LoadItems(m_feedId, false, 0, 0, 0, false);
        for (int i = 0; i < m_store->items->Count(); ++i)
            if (m_store->items->GetItem(i)->id == id)
                return QString::fromLatin1(column) == QLatin1String("mark") ? m_store->items->GetItem(i)->markItem
                                                                              : m_store->items->GetItem(i)->flagID;
        return -100;
    }

    QTemporaryDir m_dir;
    // Must stay below m_dir, whose path it uses, and above the members that may read the config
    // folder. Members are destroyed in reverse order, so the variable is restored after the views
    // and the store are gone.
    ScopedEnv m_config{"XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8()};
    QString m_data;
    std::unique_ptr<TqxPreferences> m_prefs;
    std::unique_ptr<TqxSQLite> m_store;
    int32_t m_feedId = 0;
    // Declared before the area, which is given this factory, so it is destroyed after it. The
    // store and the preferences stand above for the same reason.
    plat::FakeWebViewFactory m_factory;
    std::unique_ptr<TfrmBrowser> m_area;
    std::unique_ptr<TfrmItems> m_list;
};

TEST_F(ArticleViews, AClickedArticleShowsInTheFirstTab)
{
    // The new tab becomes the active one. Without it the first tab would be active anyway and the
    // click would prove nothing about switching back.
    m_area->brwsrMessage->AddTab(QStringLiteral("http://other.example/"), false);
    ASSERT_EQ(m_area->brwsrMessage->ActiveIndex(), 1);
    TArticleRow *second = m_list->GetItemTree()->Top(1);
    QTest::mouseClick(m_list->vrtlBlogItems->viewport(), Qt::LeftButton, {}, centreOf(second));
    EXPECT_EQ(m_area->brwsrMessage->ActiveIndex(), 0);
    EXPECT_TRUE(firstTab()->lastPageHtml.contains(QStringLiteral("Article 1 &amp; more"))) << firstTab()->lastPageHtml.toStdString();
    EXPECT_TRUE(firstTab()->url().startsWith(QStringLiteral("quillbox:")));
    EXPECT_EQ(m_list->GetCurrentNode(), second);
    // A click on its description row shows the same article.
    m_list->SetShowDescription(true);
    m_list->ApplyShowDescription();
    // Emptied so that the page from the first click cannot satisfy the check after the second.
    firstTab()->lastPageHtml.clear();
    // The description row is the child of the article's row; a click on it must lead to the
    // parent's article.
    QTest::mouseClick(m_list->vrtlBlogItems->viewport(), Qt::LeftButton, {}, centreOf(second->children.front()));
    EXPECT_TRUE(firstTab()->lastPageHtml.contains(QStringLiteral("Article 1 &amp; more")));
}

// The list holds no page text (the store keeps it): the page reads it when the article shows,
// whether clicked, stepped to, or shown again in another size.
TEST_F(ArticleViews, TheStoredPageTextShowsWithTheArticle)
{
    TArticleListModel *model = m_list->GetItemTree();
    // Checked up front: if the rows already held page text, the rest of the test would pass
    // without the store being read.
    for (int i = 0; i < model->TopCount(); ++i)
        ASSERT_TRUE(model->Top(i)->item.htmldescription.isEmpty());
    QTest::mouseClick(m_list->vrtlBlogItems->viewport(), Qt::LeftButton, {}, centreOf(model->Top(1)));
    EXPECT_TRUE(firstTab()->lastPageHtml.contains(QStringLiteral("<b>text</b> of article 1")))
        << firstTab()->lastPageHtml.toStdString();
    m_area->ShowNextArticle();
    EXPECT_TRUE(firstTab()->lastPageHtml.contains(QStringLiteral("<b>text</b> of article 2")));
    firstTab()->lastPageHtml.clear();
    // A new size builds the page again, and this second build needs the stored text as much as the
    // first did.
    m_area->SetFontSize(130);
    EXPECT_TRUE(firstTab()->lastPageHtml.contains(QStringLiteral("<b>text</b> of article 2")));

    // A stored page text of blanks stays empty, as the list's record would take it.
    TBlogItem blank = model->Top(0)->item;
    // Written straight to the table, so the two blanks are in the database exactly as given.
    // Reading them must leave the copied record's page text empty.
    ASSERT_TRUE(m_store->Connection().RunStatement(QStringLiteral("UPDATE tblItem SET htmldescription = '  ' WHERE ID = ?"),
                                                   {blank.id}));
    article_list::LoadHtmlDescription(m_store.get(), blank);
    EXPECT_TRUE(blank.htmldescription.isEmpty());
    // Page text the row already has is kept.
    TBlogItem own = model->Top(2)->item;
    // A stored text exists for this article too, so an unchanged value shows that the record's own
    // text has precedence.
    own.htmldescription = QStringLiteral("<p>own</p>");
    article_list::LoadHtmlDescription(m_store.get(), own);
    EXPECT_EQ(own.htmldescription, "<p>own</p>");
}

TEST_F(ArticleViews, MarksAndFlagsReachTheStore)
{
    TArticleRow *first = m_list->GetItemTree()->Top(0);
    TArticleRow *third = m_list->GetItemTree()->Top(2);
    QList<std::pair<int32_t, bool>> reported;
    m_list->OnSourceMarkChanged = [&](int32_t source, bool read) { reported.append({source, read}); };
    // Mark 0 means read, reported as true. The report comes once for each row and not once for
    // each source, so two rows of the same feed give two equal entries.
    m_list->SetNodesMark({first, third}, 0);
    EXPECT_EQ(reported, (QList<std::pair<int32_t, bool>>{{m_feedId, true}, {m_feedId, true}}));
    const int32_t firstId = first->item.id, thirdId = third->item.id;
    m_list->SetNodesFlag({third}, 2);
    EXPECT_EQ(storedValue("mark", firstId), 0);
    EXPECT_EQ(storedValue("mark", thirdId), 0);
    // The flag is stored beside the mark, which stays 0: setting one must not reset the other.
    EXPECT_EQ(storedValue("flag", thirdId), 2);
    m_list->SetNodesFlag({third}, -1); // "Un Mark"
    // Removing a flag stores -1, not 0.
    EXPECT_EQ(storedValue("flag", thirdId), -1);
}

TEST_F(ArticleViews, ReadRowsHideAndShowAgain)
{
    TArticleRow *first = m_list->GetItemTree()->Top(0);
    m_list->SetNodesMark({first}, 0);
    m_list->SetShowRead(false);
    EXPECT_TRUE(m_list->vrtlBlogItems->isRowHidden(0, QModelIndex()));
    EXPECT_FALSE(m_list->vrtlBlogItems->isRowHidden(1, QModelIndex()));
    // With read and unread both switched off, the unread row goes as well. The unread setting
    // stays off for the rest of the test.
    m_list->SetShowUnread(false);
    EXPECT_TRUE(m_list->vrtlBlogItems->isRowHidden(1, QModelIndex()));
    m_list->SetShowRead(true);
    EXPECT_FALSE(m_list->vrtlBlogItems->isRowHidden(0, QModelIndex()));
    // Struck out and kept for a removed source; hidden for a removed category.
    m_list->MarkSourceItems(m_feedId, false);
    // Mark 3 is the struck-out state. The row stays visible even though unread rows are still
    // switched off; with the second argument true the same call hides it.
    EXPECT_EQ(first->item.markItem, 3);
    EXPECT_FALSE(m_list->vrtlBlogItems->isRowHidden(0, QModelIndex()));
    m_list->MarkSourceItems(m_feedId, true);
    EXPECT_TRUE(m_list->vrtlBlogItems->isRowHidden(0, QModelIndex()));
}

TEST_F(ArticleViews, NextAndPreviousStepThroughTheList)
{
    TArticleListModel *model = m_list->GetItemTree();
    m_area->ShowNextArticle(); // no current row: the first
    EXPECT_EQ(m_list->GetCurrentNode(), model->Top(0));
    // Description rows now lie between the articles, so a step that moved by one visible row would
    // stop on a description instead of an article.
    m_list->SetShowDescription(true);
    m_list->ApplyShowDescription();
    m_area->ShowNextArticle(); // past the description row
    EXPECT_EQ(m_list->GetCurrentNode(), model->Top(1));
    m_area->ShowPreviousArticle(); // the row before is a description row: its article
    EXPECT_EQ(m_list->GetCurrentNode(), model->Top(0));
    m_list->SetCurrentNode(model->Top(2));
    m_area->ShowNextArticle(); // the last row moves to the first
    EXPECT_EQ(m_list->GetCurrentNode(), model->Top(0));
    EXPECT_TRUE(firstTab()->lastPageHtml.contains(QStringLiteral("Article 0")));

    // Unread only: the read ones are passed over, and the end is not passed.
    model->Top(1)->item.markItem = 0;
    // The mark was changed in the row alone, so the step has to judge by the list and not by the
    // store. From article 0 it passes the read article 1 and lands on 2.
    m_list->SetCurrentNode(model->Top(0));
    m_area->ShowNextUnreadArticle();
    EXPECT_EQ(m_list->GetCurrentNode(), model->Top(2));
    // Unlike ShowNextArticle, which goes round to the first row, this step stays put when no
    // unread article follows.
    m_area->ShowNextUnreadArticle();
    EXPECT_EQ(m_list->GetCurrentNode(), model->Top(2));
}

TEST_F(ArticleViews, ColumnLayoutSurvivesARestart)
{
    QHeaderView *header = m_list->vrtlBlogItems->header();
    header->resizeSection(acHeadline, 321);
    m_list->HideColumn(acAuthor);
    // moveSection works with places on screen, not column numbers, so the score column's present
    // place is looked up first.
    header->moveSection(header->visualIndex(acScore), 0);
    m_list->SaveColumnSettings();

    // A second list stands in for the restarted program; the layout can reach it through the saved
    // settings alone.
    TfrmItems again;
    again.LoadColumnSettings();
    QHeaderView *restored = again.vrtlBlogItems->header();
    EXPECT_EQ(restored->sectionSize(acHeadline), 321);
    EXPECT_TRUE(restored->isSectionHidden(acAuthor));
    EXPECT_EQ(restored->visualIndex(acScore), 0);
    // Moving one column to the front pushes those before it one place on, so the whole order is
    // compared and not just the moved column.
    for (int column = 0; column < acColumnCount; ++column)
        EXPECT_EQ(restored->visualIndex(column), header->visualIndex(column)) << column;
}

TEST_F(ArticleViews, HeaderClicksReverseTheOneDirection)
{
    // fill() sorts the model directly and leaves the form's own direction at ascending, so the
    // first click turns it round and puts article 2 on top.
    m_list->HeaderClick(acHeadline); // from ascending: descending
    EXPECT_EQ(m_list->GetItemTree()->Top(0)->item.title, "Article 2 & more");
    m_list->HeaderClick(acAuthor); // another column, the direction reverses again
    EXPECT_EQ(m_list->SortColumn, acAuthor);
    // The direction is shared by the columns: ascending became descending with the first click and
    // turns back with the second, although the column is new.
    EXPECT_EQ(m_list->SortDirection, Qt::AscendingOrder);
}

TEST_F(ArticleViews, FontSizeShowsTheArticleAgainAndIsStored)
{
    m_area->ShowArticle(m_list->GetItemTree()->Top(0)->item, QString());
    // With the old page cleared, the text found below must come from a page that SetFontSize
    // itself built, without another call to ShowArticle.
    firstTab()->lastPageHtml.clear();
    m_area->SetFontSize(120);
    EXPECT_EQ(m_prefs->GetFontSize(), 120);
    EXPECT_TRUE(firstTab()->lastPageHtml.contains(QStringLiteral("120%")));
}

} // namespace
