// Adding a dropped address, importing an OPML file and searching, each against a copy of clean.db.
#include "../FeedsTestSupport.h"

#include "core/model/qxRSSItem.h"
#include "core/store/clsSQLite.h"
#include "feeds/AddNewFeed.h"
#include "feeds/ImportOPMLThread.h"
#include "feeds/SearchThread.h"

#include <atomic>

using feedstest::queryInt;
using feedstest::ScratchDatabase;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// Bytes of a sample document from the feed reader's test data. The path is built from the source
// directory, so it does not depend on the current folder.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(QB_SOURCE_DIR "/tests/feeds/reader/data/feeds/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// First column of the first row as text, or an empty string when opening, preparing or stepping
// fails. It opens its own read-only connection, so a check sees what is in the file and not what
// the store holds in memory.
QString queryText(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QString value;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // Also reached when the prepare failed; finalizing a null statement does nothing.
        sqlite3_finalize(statement);
    }
    // SQLite can hand out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return value;
}

// A thread that frees itself and says so: the test waits for that before it ends.
template <class TBase> class Observed : public TBase {
public:
    // Takes the flag first and forwards the other arguments unchanged to the thread class, so one
    // template serves both the import and the search.
    template <class... Args> explicit Observed(std::atomic<bool> &gone, Args &&...args)
        : TBase(std::forward<Args>(args)...), m_gone(gone)
    {
    }
    ~Observed() override { m_gone = true; }

private:
    // Belongs to the test and has to outlive the thread. It is atomic because the destructor may
    // run on another thread than the one waiting for it.
    std::atomic<bool> &m_gone;
};

} // namespace

// One address for each outcome: a feed, a feed without a title, a web page, an OPML list, a server
// error and a path that is not served. Only the two feeds may leave a row in tblSource.
TEST(AddNewFeed, WhatTheAddressHoldsDecidesTheEvent)
{
    ScratchDatabase database;
    TqxSQLite store(database.path());
    HttpTestServer server;
    server.serve("/rss.xml", HttpResponse::ok(fixture("rss20.xml"), "text/xml"));
    // A valid feed with a description but no title, which makes the adder fall back to "No Title".
    server.serve("/untitled.xml", HttpResponse::ok("<rss version=\"2.0\"><channel><description>d</description></channel></rss>", "text/xml"));
    server.serve("/page.xhtml", HttpResponse::ok(fixture("page.xhtml"), "text/html"));
    server.serve("/list.opml", HttpResponse::ok(fixture("subscriptions.opml"), "text/xml"));
    server.serve("/broken", HttpResponse::withStatus(500));
    server.start();

    // What a single run reported. The event stays empty if no handler was called, so a silent run
    // fails the comparison of the event.
    struct Outcome {
        QString event;
        QString address;
        std::unique_ptr<TqxBlogSource> source;
        int32_t category = 0;
    };
    // Only the address of this variable matters: it goes in as the node and has to come back
    // unchanged in the events.
    int node = 0;
    // Runs one adder to its end and returns what it reported. Run is called directly and the
    // outcome is read right after it, so the handlers can safely capture locals by reference. The
    // 5 is the category, which returns as the source's categoryID or as the category of the OPML
    // event.
    auto add = [&](const QString &path) {
        Outcome outcome;
        TAddNewFeed adder(server.url(path), 5, &node, &store);
        // The event hands over ownership of the new source; moving it into the outcome keeps it
        // alive after the adder is gone.
        adder.OnFeedAdded = [&](TAddNewFeed *, TAddNewFeed::TNode n, std::unique_ptr<TqxBlogSource> source) {
            EXPECT_EQ(n, &node);
            outcome.event = "added";
            outcome.source = std::move(source);
        };
        adder.OnNotAFeed = [&](TAddNewFeed *, TAddNewFeed::TNode n, const QString &address) {
            EXPECT_EQ(n, &node);
            outcome.event = "not a feed";
            outcome.address = address;
        };
        adder.OnLoadFailed = [&](TAddNewFeed *, TAddNewFeed::TNode, const QString &address) {
            outcome.event = "failed";
            outcome.address = address;
        };
        // An OPML list is only reported, with its address and the target category. The adder
        // imports nothing from it, as the row count at the end shows.
        adder.OnOPML = [&](TAddNewFeed *, const QString &address, int32_t category) {
            outcome.event = "opml";
            outcome.address = address;
            outcome.category = category;
        };
        adder.Run();
        return outcome;
    };

    Outcome feed = add("/rss.xml");
    // Has to be fatal: without the "added" event the source is null and the lines below would
    // dereference it.
    ASSERT_EQ(feed.event, "added");
    // A positive ID shows that the source was already saved when the event came. The query further
    // down uses it to find the row.
    EXPECT_GT(feed.source->ID, 0);
    EXPECT_EQ(feed.source->title, "Harbour Log (second title wins)");
    EXPECT_EQ(feed.source->description, "Ships & weather");
    EXPECT_EQ(feed.source->image, "http://harbour.test/logo.png");
    EXPECT_EQ(feed.source->language, "en-gb");
    EXPECT_EQ(feed.source->url, server.url("/rss.xml"));
    EXPECT_EQ(feed.source->categoryID, 5);
    EXPECT_EQ(queryText(database.path(), QStringLiteral("SELECT url FROM tblSource WHERE ID=%1").arg(feed.source->ID)),
              server.url("/rss.xml"));

    Outcome untitled = add("/untitled.xml");
    ASSERT_EQ(untitled.event, "added");
    EXPECT_EQ(untitled.source->title, "No Title");

    Outcome page = add("/page.xhtml");
    EXPECT_EQ(page.event, "not a feed");
    EXPECT_EQ(page.address, server.url("/page.xhtml"));

    Outcome opml = add("/list.opml");
    EXPECT_EQ(opml.event, "opml");
    EXPECT_EQ(opml.category, 5);

    // An answer with status 500 and a path the server does not know end in the same event.
    EXPECT_EQ(add("/broken").event, "failed");
    EXPECT_EQ(add("/missing").event, "failed");
    // The rows of rss.xml and untitled.xml. The copy of clean.db therefore starts without sources,
    // and the other four addresses added none.
    EXPECT_EQ(queryInt(database.path(), "SELECT count(*) FROM tblSource"), 2);
}

// The outline nests a feed in News, another in Tech inside News, and leaves Sports empty. The test
// follows the progress texts first and then the parent and category numbers in the database.
TEST(ImportOPML, CategoriesNestByLevelAndFeedsJoinThem)
{
    ScratchDatabase database;
    QFile file("import.opml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><opml version=\"1.1\"><head><title>Imported</title></head><body>"
               "<outline title=\"News\">"
               "<outline title=\"Harbour Log\" type=\"rss\" xmlUrl=\"http://harbour.test/rss\"/>"
               "<outline title=\"Tech\"><outline title=\"Gadgets\" type=\"rss\" xmlUrl=\"http://gadgets.test/rss\"/></outline>"
               "</outline>"
               "<outline title=\"Sports\"/>"
               "</body></opml>");
    // Closing writes out the buffered bytes before the thread opens the file.
    file.close();

    TqxSQLite store(database.path());
    std::atomic<bool> gone{false};
    // The release gives up ownership on purpose: with FreeOnTerminate set the thread deletes
    // itself, and a second owner would delete it twice.
    auto *thread = std::make_unique<Observed<TImportOPMLThread>>(gone, "import.opml").release(); // frees itself
    // The store, the flag and the handlers are all set before Start, because afterwards the thread
    // may run and free itself at any moment.
    thread->store = &store;
    thread->FreeOnTerminate = true;
    QStringList progress;
    std::atomic<bool> done{false};
    std::atomic<bool> ended{false};
    // The maximum of 4 counts the document title and the three categories. The title takes
    // position 1 without a message, News is 2, Tech 3 and Sports 4. A feed repeats the position of
    // its category, so Harbour Log shows 2/4 and Gadgets 3/4.
    thread->OnProgress = [&progress](TImportOPMLThread *, const QString &text, int position, int maximum) {
        progress << QStringLiteral("%1 %2/%3").arg(text).arg(position).arg(maximum);
    };
    thread->OnDone = [&done](TImportOPMLThread *) { done = true; };
    thread->OnTerminate = [&ended](TThread *) { ended = true; };
    thread->Start();
    // From here on the thread pointer must not be used; the checks below read only locals and the
    // database.
    feedstest::waitUntil([&] { return gone.load(); });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(done);

    // The document's title is the Subscriptions root, not a folder of its own.
    EXPECT_EQ(progress, QStringList({"Saving category - News 2/4", "  Saving feed - Harbour Log 2/4",
                                     "Saving category - Tech 3/4", "  Saving feed - Gadgets 3/4",
                                     "Saving category - Sports 4/4"}));
    const QString path = database.path();
    // The UTF-8 temporary lives until the whole expression ends, so its constData stays valid
    // during the query. The name goes into the SQL unescaped, so only names without quotes may be
    // passed.
    auto idOf = [&path](const char *name) {
        return queryInt(path, QStringLiteral("SELECT categoryID FROM tblSourceCategory WHERE categoryName='%1'")
                                  .arg(QString::fromLatin1(name))
                                  .toUtf8()
                                  .constData());
    };
    auto parentOf = [&path](const char *name) {
        return queryInt(path, QStringLiteral("SELECT parentID FROM tblSourceCategory WHERE categoryName='%1'")
                                  .arg(QString::fromLatin1(name))
                                  .toUtf8()
                                  .constData());
    };
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM tblSourceCategory WHERE categoryName='Imported'"), 0);
    // A parent of 0 means the category stands at the top level.
    EXPECT_EQ(parentOf("News"), 0);
    EXPECT_EQ(parentOf("Tech"), idOf("News"));
    EXPECT_EQ(parentOf("Sports"), 0);
    // Each feed belongs to the innermost category around it: Gadgets to Tech, not to News.
    EXPECT_EQ(queryInt(path, "SELECT categoryID FROM tblSource WHERE url='http://harbour.test/rss'"), idOf("News"));
    EXPECT_EQ(queryInt(path, "SELECT categoryID FROM tblSource WHERE url='http://gadgets.test/rss'"), idOf("Tech"));
}

// A feed outside any category gets category 0, while the one inside Kept is saved as usual.
TEST(ImportOPML, FeedsDirectlyInTheBodyStandUnderSubscriptions)
{
    ScratchDatabase database;
    QFile file("loose.opml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><opml><head><title>My subscriptions</title></head><body>"
               "<outline title=\"Loose\" type=\"rss\" xmlUrl=\"http://loose.test/rss\"/>"
               "<outline title=\"Kept\"><outline title=\"Inner\" type=\"rss\" xmlUrl=\"http://inner.test/rss\"/>"
               "</outline></body></opml>");
    file.close();

    TqxSQLite store(database.path());
    // Lives on the stack and does not free itself, so its counters can still be read after
    // WaitFor.
    TImportOPMLThread thread("loose.opml");
    thread.store = &store;
    thread.Start();
    thread.WaitFor();
    const QString path = database.path();
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM tblSourceCategory"), 1); // "Kept" alone
    EXPECT_EQ(queryInt(path, "SELECT categoryID FROM tblSource WHERE url='http://loose.test/rss'"), 0);
    EXPECT_EQ(queryInt(path, "SELECT parentID FROM tblSourceCategory WHERE categoryName='Kept'"), 0);
    // The document title is not counted as a saved category.
    EXPECT_EQ(thread.categoriesSaved, 1);
    EXPECT_EQ(thread.feedsSaved, 2);
}

TEST(ImportOPML, CategoryTwoLevelsBelowTheLastHasNoParent)
{
    ScratchDatabase database;
    QFile file("deep.opml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The title is level 1, the feed level 2 and Deep level 3. The feed is no category, so level 2
    // has none that could be Deep's parent.
    file.write("<?xml version=\"1.0\"?><opml><head><title>Top</title></head><body>"
               "<outline title=\"Wrapper feed\" type=\"rss\" xmlUrl=\"http://w.test/rss\" url=\"http://w.test/\">"
               "<outline title=\"Deep\"/></outline></body></opml>");
    file.close();

    TqxSQLite store(database.path());
    TImportOPMLThread thread("deep.opml");
    thread.store = &store;
    thread.Start();
    thread.WaitFor();
    // Checked first, with its text as the message, so that an error during the import is not
    // mistaken for a wrong count below.
    EXPECT_TRUE(thread.FatalException.isEmpty()) << thread.FatalException.toStdString();
    EXPECT_EQ(queryInt(database.path(), "SELECT count(*) FROM tblSourceCategory WHERE categoryName='Deep'"), 1);
    EXPECT_EQ(queryInt(database.path(), "SELECT parentID FROM tblSourceCategory WHERE categoryName='Deep'"), 0);
}

TEST(SearchThread, ReportsEachArticleFoundAndLeavesTheStoreAsItWas)
{
    ScratchDatabase database;
    TqxSQLite store(database.path());
    // Two of the three titles contain "Storm". Each guid equals its title, which keeps the
    // articles distinct.
    for (const char *title : {"Storm at sea", "Calm at sea", "Storm inland"}) {
        TqxRSSItem item;
        item.title = QString::fromLatin1(title);
        item.guid = item.title;
        item.description = QStringLiteral("About ") + item.title;
        item.sourceID = 1;
        store.SaveItem(&item, false);
    }
    bool storeHandlerKept = false;
    // A marker handler: the test ends by checking that the store still has exactly this one after
    // the search.
    store.OnItem = [&storeHandlerKept](TCustomStorage *, std::unique_ptr<TqxRSSItem>) { storeHandlerKept = true; };

    std::atomic<bool> gone{false};
    auto *thread = std::make_unique<Observed<TSearchThread>>(gone, &store).release(); // frees itself
    thread->words.Add("Storm");
    thread->searchTitles = true;
    // The descriptions repeat the titles, so with this switched off the hits have to come from the
    // titles.
    thread->searchDescriptions = false;
    QStringList found;
    QList<int> indexes;
    std::atomic<bool> ended{false};
    // The item is owned by the handler and freed when it returns, so only its title is kept.
    thread->OnItemFound = [&](TSearchThread *, int index, std::unique_ptr<TqxRSSItem> item) {
        indexes << index;
        found << item->title;
    };
    thread->OnTerminate = [&ended](TThread *) { ended = true; };
    thread->Start();
    feedstest::waitUntil([&] { return gone.load(); });
    EXPECT_TRUE(ended);
    found.sort();
    EXPECT_EQ(found, QStringList({"Storm at sea", "Storm inland"}));
    // Not sorted, unlike the titles: the index counts the hits from 1 and has to arrive in rising
    // order.
    EXPECT_EQ(indexes, QList<int>({1, 2}));

    ASSERT_TRUE(store.OnItem);
    // Calling the handler by hand proves it is the test's own, since only that lambda sets the
    // flag. It ignores its arguments, so a null item does no harm.
    store.OnItem(&store, nullptr);
    EXPECT_TRUE(storeHandlerKept);
}
