// Subscriptions and categories: saving by class, loading into the right class, deleting, paths.
#include "StoreTestSupport.h"

namespace {

using storetest::StoreTest;

// Checks how subscriptions and categories travel between objects and the rows of tblSource and
// tblSourceCategory. Saving tests pass a feed, page or mailbox object to SaveSource and compare
// the raw row; loading tests insert rows with SQL and check the class and fields that LoadSources
// makes of them. The store's sources, items and categories are lists in memory beside the tables,
// filled by the Load calls, so the deletion tests load first and then look at both. The fixture
// supplies category 1, News, which feed() relies on.
class SourcesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES (1, 'News', 0)");
    }
    // A feed with just an address, title and category. The address decides whether a save inserts
    // or updates, so tests that want separate rows must pass different ones.
    static std::unique_ptr<TqxBlogSource> feed(const QString &url)
    {
        auto f = std::make_unique<TqxBlogSource>();
        f->url = url;
        f->title = QStringLiteral("Feed at ") + url;
        f->categoryID = 1;
        return f;
    }
};

TEST_F(SourcesTest, ANewFeedIsInsertedWithItsValues)
{
    auto f = feed("http://a.example/rss");
    f->description = QStringLiteral("It's a feed");
    f->score = 5;
    f->showpopup = true;
    f->autoupdate = 1;
    f->cssfile = QStringLiteral("dark.css");
    f->image = QStringLiteral("http://a.example/logo.png");
    f->language = QStringLiteral("en");
    f->userscore = 3;
    f->sourcetype = 2;
    f->dateupdated = QStringLiteral("Mon, 14 May 2007 09:03:07 GMT");
    f->domainname = QStringLiteral("http://a.example/");
    // A negative start value, so the comparison below shows that SaveSource wrote the new id into
    // the variable.
    int32_t id = -5;
    const int32_t answer = store->SaveSource(f.get(), id);
    EXPECT_GT(answer, 0);
    EXPECT_EQ(id, answer);
    EXPECT_EQ(f->ID, answer);
    // feed() leaves the length unset; the save puts 0 into the object as well as into the row.
    EXPECT_EQ(f->httpContentLength, "0");
    const auto r = rows(QStringLiteral("SELECT title, url, categoryID, description, userid, score, showpopup, "
                                       "autoupdate, cssfile, image, language, parseerror, userscore, sourcetype, "
                                       "httpContentLength, dateupdated, domainname, private, dateadded FROM "
                                       "tblSource WHERE ID=%1")
                            .arg(id));
    ASSERT_EQ(r.size(), 1);
    // The first 18 columns have known values. The last, dateadded, depends on the time of the run,
    // so just its form is checked: a T between date and time, and the UTC offset at the end.
    EXPECT_EQ(r[0].mid(0, 18),
              (QStringList{"Feed at http://a.example/rss", "http://a.example/rss", "1", "It's a feed", "-1", "5", "1",
                           "1", "dark.css", "http://a.example/logo.png", "en", "0", "3", "2", "0",
                           "Mon, 14 May 2007 09:03:07 GMT", "http://a.example/", "0"}));
    EXPECT_TRUE(r[0][18].contains(u'T') && r[0][18].endsWith("+00:00")) << r[0][18].toStdString();
}

TEST_F(SourcesTest, ANewFeedWhoseAddressIsStoredUpdatesThatRow)
{
    auto first = feed("http://a.example/rss");
    int32_t id = 0;
    store->SaveSource(first.get(), id);

    // A separate object with no id from the first save: the address alone leads to the stored row,
    // so both ids agree and the table keeps one row.
    auto again = feed("http://a.example/rss");
    again->title = QStringLiteral("Renamed");
    again->httpContentLength = QStringLiteral("1234");
    again->isPrivate = true;
    again->parseerror = -2;
    int32_t id2 = 0;
    store->SaveSource(again.get(), id2);
    EXPECT_EQ(id2, id);
    EXPECT_EQ(count("tblSource"), 1);
    EXPECT_EQ(rows("SELECT title, httpContentLength, private, parseerror FROM tblSource"),
              (QList<QStringList>{{"Renamed", "1234", "1", "-2"}}));
}

TEST_F(SourcesTest, AnAddressMatchesOnlyItselfExactly)
{
    // The underscore and the percent sign are wildcards in an SQL LIKE, so this address would
    // match others if it were used as a pattern.
    auto stored = feed("http://a.example/feed_1?x=100%25");
    int32_t id = 0;
    store->SaveSource(stored.get(), id);
    // Patterns and letter case must not reach the stored subscription.
    for (const char *other : {"http://a.example/feedX1?x=100%25", "%", "http://A.EXAMPLE/FEED_1?X=100%25",
                              "http://a.example/feed_1?x=100%"}) {
        EXPECT_EQ(store->FindSourceIdByUrl(QString::fromLatin1(other)), 0) << other;
        // Saved as well as looked up, so each later address is also compared with the ones stored
        // before it.
        auto f = feed(QString::fromLatin1(other));
        int32_t newId = 0;
        store->SaveSource(f.get(), newId);
        EXPECT_NE(newId, id) << other;
    }
    EXPECT_EQ(store->FindSourceIdByUrl("http://a.example/feed_1?x=100%25"), id);
    EXPECT_EQ(value(QStringLiteral("SELECT title FROM tblSource WHERE ID=%1").arg(id)),
              "Feed at http://a.example/feed_1?x=100%25");
}

TEST_F(SourcesTest, AContentLengthThatIsNoNumberRaisesBeforeAnythingIsWritten)
{
    auto f = feed("http://a.example/rss");
    // A feed's length must be a number, unlike a web page's, which may be free text such as
    // abc123.
    f->httpContentLength = QStringLiteral("12 bytes");
    int32_t id = 0;
    EXPECT_THROW(store->SaveSource(f.get(), id), EConvertError);
    EXPECT_EQ(count("tblSource"), 0);
}

TEST_F(SourcesTest, AFeedOfNoFeedKindIsStoredSoThatItLoadsAgain)
{
    struct Case {
        int kind;
        int stored;
    };
    // Kinds 0, 1, 2 and 7 are stored as they are. 3 and 5 become 1, because LoadSources skips rows
    // of those two kinds and the feed would vanish from the list after a restart.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 7}, {3, 1}, {5, 1}};
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets its own address; a repeated one would update the earlier row and leave
        // fewer than six to load.
        auto f = feed(QStringLiteral("http://k%1.example/").arg(++n));
        f->sourcetype = uint8_t(c.kind);
        int32_t id = 0;
        store->SaveSource(f.get(), id);
        EXPECT_EQ(value(QStringLiteral("SELECT sourcetype FROM tblSource WHERE ID=%1").arg(id)).toInt(), c.stored);
    }
    store->LoadSources();
    // n is 6 here: a stored kind that the loader skips would make the count fall short.
    EXPECT_EQ(store->sources.Count(), n);
}

TEST_F(SourcesTest, WebPagesAreSavedAsPagesAndOtherKindsNotAtAll)
{
    auto page = std::make_unique<TqxLinkSource>();
    page->url = QStringLiteral("http://page.example/");
    page->title = QStringLiteral("Page");
    page->categoryID = 1;
    page->httpContentLength = QStringLiteral("abc123");
    int32_t id = 0;
    store->SaveSource(page.get(), id);
    EXPECT_GT(id, 0);
    // The first save fills the row with fixed values, among them -1 for the length; the page's own
    // abc123 is written by the second save.
    EXPECT_EQ(rows(QStringLiteral("SELECT language, userscore, sourcetype, httpContentLength, parseerror, userid "
                                  "FROM tblSource WHERE ID=%1")
                       .arg(id)),
              (QList<QStringList>{{"NA", "-1", "4", "-1", "0", "-1"}}));
    // Saved again: the reader's text is kept as it is.
    store->SaveSource(page.get(), id);
    EXPECT_EQ(count("tblSource"), 1);
    EXPECT_EQ(value("SELECT httpContentLength FROM tblSource"), "abc123");
    EXPECT_TRUE(value("SELECT dateupdated FROM tblSource").endsWith("+00:00"));

    // A favorite has no row of its own: the answer is 0, the caller's id is left alone and nothing
    // is inserted.
    TqxFavoriteSource favorite;
    int32_t untouched = 99;
    EXPECT_EQ(store->SaveSource(&favorite, untouched), 0);
    EXPECT_EQ(untouched, 99);
    EXPECT_EQ(count("tblSource"), 1);
}

TEST_F(SourcesTest, AMailboxKeepsItsRulesTextInItsRow)
{
    // The apostrophe and the double quotes must come back unchanged, since the whole text is
    // compared.
    const QString rules = QStringLiteral("<filters><filter action=\"0\" type=\"2\" id=\"1\">it's</filter></filters>");
    auto mailbox = std::make_unique<TqxEmailSource>();
    mailbox->title = QStringLiteral("Inbox");
    mailbox->categoryID = 1;
    mailbox->emailfilter = storetest::TestServices::RulesOf(rules);
    int32_t id = 0;
    store->SaveSource(mailbox.get(), id);
    EXPECT_GT(id, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT url, language, userscore, sourcetype, httpContentLength, emailFilter "
                                  "FROM tblSource WHERE ID=%1")
                       .arg(id)),
              (QList<QStringList>{{"NA", "NA", "-1", "6", "-1", rules}}));

    // Loaded again, the mailbox gets its rule set from the row's text.
    store->LoadSources();
    auto *loaded = dynamic_cast<TqxEmailSource *>(store->sources.FindById(id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(storetest::TestServices::TextOf(loaded->emailfilter), rules);

    // Changed rules are written; a mailbox without a rule set leaves the stored rules alone.
    mailbox->emailfilter = storetest::TestServices::RulesOf(QStringLiteral("<filters/>"));
    store->SaveSource(mailbox.get(), id);
    EXPECT_EQ(value("SELECT emailFilter FROM tblSource"), "<filters/>");
    // The row holds the empty filters element from the save before, so writing a blank for the
    // missing rule set would show.
    mailbox->emailfilter.reset();
    mailbox->title = QStringLiteral("Renamed");
    store->SaveSource(mailbox.get(), id);
    EXPECT_EQ(rows("SELECT title, emailFilter FROM tblSource"), (QList<QStringList>{{"Renamed", "<filters/>"}}));
    EXPECT_EQ(count("tblSource"), 1);
}

TEST_F(SourcesTest, LoadSourcesMakesEachKindFromItsRowAndSkipsTheOthers)
{
    exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES (2, 'Tech', 1)");
    // Nearly every column gets a value of its own, so a field read from the wrong column fails a
    // check below.
    exec("INSERT INTO tblSource (ID, title, url, domainName, dateupdated, categoryID, parseError, Score, AutoUpdate, "
         "Image, CSSFile, Language, ShowPopUp, userscore, description, sourcetype, httpContentLength, private) VALUES "
         "(1, 'Feed', 'http://f.example/', 'http://site.example/', 'Mon, 14 May 2007', 2, -1, 7, 1, 'img', 'a.css', "
         "'de', 1, 4, 'about', 0, 321, 1)");
    exec("INSERT INTO tblSource (ID, title, url, categoryID, sourcetype, httpContentLength, dateupdated) VALUES "
         "(2, 'Page', 'http://p.example/', 1, 4, 'etag-1', '2007-05-14T09:03:07+02:00')");
    // An empty kind is loaded as a feed, as the cast for id 3 shows below.
    exec("INSERT INTO tblSource (ID, title, categoryID, sourcetype) VALUES (3, 'Untyped', 1, '')");
    // These rows get the ids 13, 15 and 18, and none of them may appear in the list.
    for (int type : {3, 5, 8})
        exec(QStringLiteral("INSERT INTO tblSource (ID, title, categoryID, sourcetype) VALUES (%1, 'Skip', 1, %1)")
                 .arg(10 + type));
    exec("INSERT INTO tblSource (ID, title, categoryID, sourcetype) VALUES (20, 'No category', 77, 0)");

    QList<int> positions;
    // Progress is reported once for each source that is made, not for each row: four calls here,
    // although the total of 8 also counts the three skipped rows.
    store->OnProgress = [&](TCustomStorage *sender, const QString &, int position, int total) {
        EXPECT_EQ(sender, nullptr);
        EXPECT_EQ(total, 8); // the header and the seven rows, with or without a category
        positions << position;
    };
    store->LoadSources();
    EXPECT_EQ(store->sources.Count(), 4);
    EXPECT_EQ(positions.size(), 4);

    auto *f = dynamic_cast<TqxBlogSource *>(store->sources.FindById(1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Feed");
    EXPECT_EQ(f->url, "http://f.example/");
    EXPECT_EQ(f->domainname, "http://site.example/");
    EXPECT_EQ(f->dateupdated, "Mon, 14 May 2007");
    EXPECT_EQ(f->categoryID, 2);
    EXPECT_EQ(f->categoryname, "Tech");
    EXPECT_EQ(f->parseerror, -1);
    EXPECT_EQ(f->score, 7);
    EXPECT_EQ(f->autoupdate, 1);
    EXPECT_EQ(f->image, "img");
    EXPECT_EQ(f->cssfile, "a.css");
    EXPECT_EQ(f->language, "de");
    EXPECT_TRUE(f->showpopup);
    EXPECT_EQ(f->userscore, 4);
    EXPECT_EQ(f->description, "about");
    EXPECT_EQ(f->httpContentLength, "321");
    EXPECT_TRUE(f->isPrivate);
    EXPECT_EQ(f->count, 0);

    auto *p = dynamic_cast<TqxLinkSource *>(store->sources.FindById(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->url, "http://p.example/");
    EXPECT_EQ(p->httpContentLength, "etag-1");
    EXPECT_EQ(p->dateupdated, "2007-05-14T09:03:07+02:00");
    EXPECT_FALSE(p->showpopup);

    EXPECT_NE(dynamic_cast<TqxBlogSource *>(store->sources.FindById(3)), nullptr);
    EXPECT_EQ(store->sources.FindById(13), nullptr);
    // A subscription whose category is missing is still listed, without a category name.
    const TqxBaseSource *orphan = store->sources.FindById(20);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->categoryname, "");
}

TEST_F(SourcesTest, DeleteSourceTakesItsArticlesAlong)
{
    addFeedRow(1, "One");
    addFeedRow(2, "Two");
    addItemRow(1, 1);
    addItemRow(2, 2);
    // Both lists must be filled before the deletion, or its effect on them could not be seen.
    store->LoadSources();
    store->LoadItems(0, false, 0, 0, 0, false);
    ASSERT_EQ(store->items->Count(), 2);
    // Fetched before the deletion because the lookup finds nothing afterwards. The object itself
    // has to outlive its removal from the list.
    TqxBaseSource *gone = store->sources.FindById(1);
    ASSERT_NE(gone, nullptr);

    store->DeleteSource(1);
    EXPECT_EQ(store->sources.FindById(1), nullptr);
    EXPECT_EQ(gone->title, "One"); // a tree node may still show it
    EXPECT_EQ(count("tblSource"), 1);
    EXPECT_EQ(count("tblItem"), 1);
    ASSERT_EQ(store->items->Count(), 1);
    EXPECT_EQ(store->items->GetItem(0)->id, 2);
}

TEST_F(SourcesTest, DeleteCategoryLeavesArticlesForThePurgeAndOrphansSubCategories)
{
    // The chain is News, Tech, Linux, so deleting Tech removes the middle link.
    exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES (2, 'Tech', 1), (3, 'Linux', 2)");
    addFeedRow(1, "In Tech", 2);
    addFeedRow(2, "In News", 1);
    addItemRow(1, 1);
    store->LoadSources();
    // The feed in Tech goes from the list and the table, but its article stays until
    // PurgeOrphanItems runs, so the item count is 1 first and 0 after the purge.
    store->DeleteCategory(2);
    EXPECT_EQ(store->sources.FindById(1), nullptr);
    EXPECT_NE(store->sources.FindById(2), nullptr);
    EXPECT_EQ(count("tblSource"), 1);
    EXPECT_EQ(count("tblItem"), 1);
    store->PurgeOrphanItems();
    EXPECT_EQ(count("tblItem"), 0);

    store->LoadCategories();
    ASSERT_EQ(store->categories.Count(), 2);
    // Index 1 is Linux. With Tech gone its path starts at the root again, without News.
    EXPECT_EQ(store->categories.GetCategory(1)->path, "Subscriptions\\Linux\\");
}

TEST_F(SourcesTest, CategoryPathsFollowTheParentsInIdOrder)
{
    // Removes the fixture's News, because the rows below use id 1 themselves.
    exec("DELETE FROM tblSourceCategory");
    // Early has the id 3 and its parent Late the id 5, so Early is reached first and gets neither
    // the root nor a parent in its path. Odd's parent is no number: it becomes -1 and the category
    // is placed under the root.
    exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES "
         "(1, 'News', 0), (2, 'Tech', 1), (3, 'Early', 5), (5, 'Late', 1), (6, 'Odd', 'x')");
    store->LoadCategories();
    QStringList paths;
    for (int i = 0; i < store->categories.Count(); ++i)
        paths << store->categories.GetCategory(i)->path;
    // A parent that comes later has no path yet when its child's path is made.
    EXPECT_EQ(paths, (QStringList{"Subscriptions\\News\\", "Subscriptions\\News\\Tech\\", "Early\\",
                                  "Subscriptions\\News\\Late\\", "Subscriptions\\Odd\\"}));
    EXPECT_EQ(store->categories.GetCategory(4)->parentID, -1);
    // The lookup takes the whole path, not the bare name, and ignores letter case.
    EXPECT_NE(store->categories.FindByName("SUBSCRIPTIONS\\NEWS\\TECH\\"), nullptr);
}

TEST_F(SourcesTest, SaveCategoryInsertsThenUpdates)
{
    TqxCategory category;
    category.categoryName = QStringLiteral("Sport's");
    category.parentID = 1;
    store->SaveCategory(&category);
    // The insertion writes the new id into the object, which the second save needs to find the
    // row. It is above 1 because News already has that id.
    EXPECT_GT(category.categoryID, 1);
    EXPECT_TRUE(value(QStringLiteral("SELECT DateAdded FROM tblSourceCategory WHERE categoryID=%1")
                          .arg(category.categoryID))
                    .endsWith("+00:00"));
    category.categoryName = QStringLiteral("Sport");
    category.parentID = 0;
    store->SaveCategory(&category);
    EXPECT_EQ(rows(QStringLiteral("SELECT categoryName, parentID FROM tblSourceCategory WHERE categoryID=%1")
                       .arg(category.categoryID)),
              (QList<QStringList>{{"Sport", "0"}}));
    // News and Sport: the second save changed its row instead of adding a third.
    EXPECT_EQ(count("tblSourceCategory"), 2);
}

} // namespace
