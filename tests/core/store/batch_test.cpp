// The statement batch: what runs when, all or nothing, and nothing twice.
#include "StoreTestSupport.h"

namespace {

using storetest::StoreTest;

class BatchTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addFeedRow(1, "Feed");
        for (int id = 1; id <= 12; ++id)
            addItemRow(id, 1, {"score=-1"});
    }
    int scored() { return count("tblItem", "WHERE score = 7"); }
};

TEST_F(BatchTest, CommitWithNothingCollectedRunsNothingAndEndsTheBatch)
{
    store->BeginTransaction();
    EXPECT_TRUE(store->InBatch());
    EXPECT_TRUE(store->CommitTransaction());
    EXPECT_FALSE(store->InBatch());
    EXPECT_EQ(store->BatchCount(), 0);
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(BatchTest, AddToBatchRunsElevenAndKeepsTheTwelfthInANewBatch)
{
    // No batch begun: the eleventh statement sends the first eleven off at once.
    for (int id = 1; id <= 12; ++id)
        store->SetScore(7, id);
    EXPECT_EQ(scored(), 11);
    EXPECT_TRUE(store->InBatch());
    EXPECT_EQ(store->BatchCount(), 1);
    EXPECT_EQ(value("SELECT score FROM tblItem WHERE ID=12"), "-1");

    EXPECT_TRUE(store->CommitTransaction());
    EXPECT_EQ(scored(), 12);
}

TEST_F(BatchTest, ACommittedStatementNeverRunsAgain)
{
    store->BeginTransaction();
    store->SetScore(7, 1);
    store->CommitTransaction();
    // Change the row behind the store's back: a rerun of the old batch would undo this.
    exec("UPDATE tblItem SET score=99 WHERE ID=1");
    store->BeginTransaction();
    store->SetScore(7, 2);
    store->CommitTransaction();
    EXPECT_EQ(value("SELECT score FROM tblItem WHERE ID=1"), "99");
    EXPECT_EQ(value("SELECT score FROM tblItem WHERE ID=2"), "7");
}

TEST_F(BatchTest, ABeginDoesNotDropStatementsAlreadyCollected)
{
    store->SetScore(7, 1);
    store->SetScore(7, 2);
    store->BeginTransaction();
    store->SetScore(7, 3);
    store->CommitTransaction();
    EXPECT_EQ(scored(), 3);
}

TEST_F(BatchTest, ABatchIsAppliedAllOrNothing)
{
    store->BeginTransaction();
    store->SetScore(7, 1);
    store->SetScore(7, 2);
    // A table that is not there makes the third statement fail.
    store->AddToBatch(QStringLiteral("UPDATE tblMissing SET x=? WHERE id=?;"), {1, 3});
    EXPECT_FALSE(store->CommitTransaction());
    EXPECT_EQ(scored(), 0);
    EXPECT_FALSE(store->InBatch());
    // The connection is usable afterwards: no transaction was left open.
    store->BeginTransaction();
    store->SetScore(7, 4);
    EXPECT_TRUE(store->CommitTransaction());
    EXPECT_EQ(scored(), 1);
}

TEST_F(BatchTest, SaveItemInABatchWritesNothingUntilTheCommit)
{
    store->BeginTransaction();
    auto first = article("new-1");
    auto second = article("new-2");
    EXPECT_FALSE(store->SaveItem(first.get(), false));
    EXPECT_FALSE(store->SaveItem(second.get(), false));
    EXPECT_EQ(count("tblItem", "WHERE guid LIKE 'new-%'"), 0);
    EXPECT_TRUE(store->CommitTransaction());
    EXPECT_EQ(count("tblItem", "WHERE guid LIKE 'new-%'"), 2);
}

TEST_F(BatchTest, TheSameGuidTwiceInOneBatchIsStoredOnceAndTheRestOfTheBatchSurvives)
{
    // Two feeds may carry the same article; the guid is unique in the table, so a second insert
    // would sink the whole batch.
    store->BeginTransaction();
    auto a = article("shared");
    auto b = article("shared", 2);
    auto c = article("other");
    store->SaveItem(a.get(), false);
    store->SaveItem(b.get(), false);
    store->SaveItem(c.get(), false);
    EXPECT_TRUE(store->CommitTransaction());
    EXPECT_EQ(count("tblItem", "WHERE guid='shared'"), 1);
    EXPECT_EQ(value("SELECT sourceID FROM tblItem WHERE guid='shared'"), "1");
    EXPECT_EQ(count("tblItem", "WHERE guid='other'"), 1);
}

TEST_F(BatchTest, LogReadingJoinsABegunBatchWithoutTheFlushAtEleven)
{
    store->BeginTransaction();
    for (int id = 1; id <= 12; ++id)
        store->LogReading(id, 5, 1);
    EXPECT_EQ(count("tblItem", "WHERE readtime = 5"), 0);
    EXPECT_EQ(store->BatchCount(), 12);
    store->CommitTransaction();
    EXPECT_EQ(count("tblItem", "WHERE readtime = 5"), 12);
}

} // namespace
