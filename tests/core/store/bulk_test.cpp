// The bulk paths of the store: a batch of sources saved in one transaction, and a batch of
// articles whose guids differ only in letter case.
#include "StoreTestSupport.h"

namespace {

using storetest::StoreTest;

class BulkTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addFeedRow(1, "Feed one");
        addFeedRow(2, "Feed two");
    }
};

TEST_F(BulkTest, SaveSourcesSavesABatchTogetherAndLeavesOutOnlyTheOneThatFails)
{
    store->LoadSources();
    ASSERT_EQ(store->sources.Count(), 2);
    std::vector<TqxBaseSource *> batch;
    for (int i = 0; i < store->sources.sources.Count(); ++i) {
        auto *feed = dynamic_cast<TqxBlogSource *>(store->sources.sources.ObjectAs<TqxBaseSource>(i));
        ASSERT_TRUE(feed);
        feed->dateupdated = QStringLiteral("Sat, 01 Jan 2005 10:00:00 GMT");
        batch.push_back(feed);
    }
    auto fresh = std::make_unique<TqxBlogSource>();
    fresh->title = QStringLiteral("New feed");
    fresh->url = QStringLiteral("http://new.example/rss");
    fresh->categoryID = 1;
    batch.push_back(fresh.get());
    auto broken = std::make_unique<TqxBlogSource>();
    broken->ID = 1;
    broken->httpContentLength = QStringLiteral("not a number");
    batch.insert(batch.begin() + 1, broken.get());

    EXPECT_THROW(store->SaveSources(batch), EConvertError);
    EXPECT_EQ(count("tblSource", "WHERE dateupdated = 'Sat, 01 Jan 2005 10:00:00 GMT'"), 2);
    EXPECT_GT(fresh->ID, 2);
    EXPECT_EQ(value(QStringLiteral("SELECT title FROM tblSource WHERE ID=%1").arg(fresh->ID)), "New feed");
    EXPECT_EQ(value("SELECT title FROM tblSource WHERE ID=1"), "Feed one"); // the broken save wrote nothing
    // The transaction is closed: another connection writes at once.
    exec("UPDATE tblSource SET title='Changed' WHERE ID=2");

    store->SaveSources({}); // nothing to do
}

TEST_F(BulkTest, GuidsThatDifferOnlyInCaseAreDifferentArticles)
{
    store->BeginTransaction();
    for (const char *guid : {"Story-1", "story-1", "STORY-1", "story-1"}) {
        auto item = article(QString::fromLatin1(guid));
        store->SaveItem(item.get(), false);
    }
    EXPECT_TRUE(store->CommitTransaction());
    EXPECT_EQ(rows("SELECT guid FROM tblItem ORDER BY guid"),
              (QList<QStringList>{{"STORY-1"}, {"Story-1"}, {"story-1"}}));
}

} // namespace
