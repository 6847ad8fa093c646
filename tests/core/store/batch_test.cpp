// The statement batch: what runs when, all or nothing, and nothing twice.
#include "StoreTestSupport.h"

#include <functional>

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

// A subscription saved while a batch is open is written at once (a new one needs its id), and the
// batch around it neither drops it nor writes it twice; a reopened store and the file's log both
// see it, new or changed.
TEST_F(BatchTest, ASourceSavedInsideABatchIsStoredWithItsId)
{
    struct Case {
        const char *name;
        bool withScores; // other statements collected in the same batch
        bool existing;   // the subscription already has a row
    };
    const Case cases[] = {
        {"a new feed alone", false, false},
        {"a new feed among collected scores", true, false},
        {"a changed feed among collected scores", true, true},
    };
    int round = 0;
    for (const Case &c : cases) {
        ++round;
        exec("UPDATE tblItem SET score=-1");
        const QString url = QStringLiteral("http://batch%1.example/rss").arg(round);
        TqxBlogSource feed;
        feed.title = QStringLiteral("Batch %1").arg(round);
        feed.url = url;
        feed.categoryID = 1;
        if (c.existing) {
            int32_t id = 0;
            store->SaveSource(&feed, id);
            feed.title = QStringLiteral("Renamed %1").arg(round);
        }
        store->BeginTransaction();
        if (c.withScores)
            store->SetScore(7, 1);
        int32_t id = 0;
        store->SaveSource(&feed, id);
        EXPECT_GT(id, 0) << c.name;
        EXPECT_EQ(id, feed.ID) << c.name;
        if (c.withScores)
            store->SetScore(7, 2);
        EXPECT_TRUE(store->CommitTransaction()) << c.name;

        EXPECT_EQ(count("tblSource", QStringLiteral("WHERE url='%1'").arg(url)), 1) << c.name;
        EXPECT_EQ(value(QStringLiteral("SELECT title FROM tblSource WHERE ID=%1").arg(id)), feed.title) << c.name;
        EXPECT_EQ(scored(), c.withScores ? 2 : 0) << c.name;
        auto reopened = anotherStore();
        reopened->LoadSources();
        bool found = false;
        for (TqxBaseSource *s = reopened->sources.First(); s; s = reopened->sources.Next())
            found = found || (s->ID == id && s->title == feed.title);
        EXPECT_TRUE(found) << c.name;
    }
}

// The saving thread asks ItemExists and then saves; SaveItem trusts that answer only while nothing
// has been written since, so neither a check of another guid nor a commit in between can make it
// insert an article twice (which would sink the batch) or drop one.
TEST_F(BatchTest, AGuidFoundMissingIsNotAskedForAgainOnlyUntilTheNextWrite)
{
    const auto collectChecked = [](TqxSQLite &s) {
        auto early = article("checked");
        s.SaveItem(early.get(), false);
    };
    const auto commit = [](TqxSQLite &s) {
        s.CommitTransaction();
        s.BeginTransaction();
    };
    const auto nothing = [](TqxSQLite &) {};
    struct Case {
        const char *name;
        std::function<void(TqxSQLite &)> before;  // in the batch, before the check of "checked"
        std::function<void(TqxSQLite &)> between; // after the check, before the save
        const char *saved;                        // the guid of the article saved then
    };
    const Case cases[] = {
        {"the same guid right after its check", nothing, nothing, "checked"},
        {"a stored guid after the check of another", nothing, nothing, "guid-3"},
        {"the guid collected before the check, committed after it", collectChecked, commit, "checked"},
        {"the guid collected before the check", collectChecked, nothing, "checked"},
        {"the guid collected after the check", nothing, collectChecked, "checked"},
    };
    for (const Case &c : cases) {
        exec("DELETE FROM tblItem WHERE guid IN ('checked', 'bystander')");
        store->BeginTransaction();
        c.before(*store);
        EXPECT_FALSE(store->ItemExists("checked")) << c.name;
        c.between(*store);
        auto item = article(QString::fromUtf8(c.saved));
        store->SaveItem(item.get(), false);
        auto bystander = article("bystander");
        store->SaveItem(bystander.get(), false);
        EXPECT_TRUE(store->CommitTransaction()) << c.name;
        EXPECT_EQ(count("tblItem", QStringLiteral("WHERE guid='%1'").arg(QString::fromUtf8(c.saved))), 1) << c.name;
        EXPECT_EQ(count("tblItem", "WHERE guid='bystander'"), 1) << c.name;
    }
}

// The saving thread asks the table about the next articles in one go: ItemExists then answers each
// as the table would have, once, and asks the table again once this store has run or committed
// anything, or for a guid it was not told about.
TEST_F(BatchTest, PrefetchedGuidsAnswerAsTheTableDoes)
{
    exec(QStringLiteral("INSERT INTO tblItem (ID, sourceID, guid) VALUES (40, 1, 'Gr\u00fc\u00dfe'), (41, 1, '')"));
    const QStringList asked{"guid-1", "GUID-1", "guid-1 ", "absent", QString(), QStringLiteral("Gr\u00fc\u00dfe"),
                            "guid-12", "guid-1"};
    TqxSQLite plain(dbPath());
    store->BeginTransaction();
    store->PrefetchItemGuids(asked);
    for (const QString &guid : asked)
        EXPECT_EQ(store->ItemExists(guid), plain.ItemExists(guid)) << guid.toStdString();
    store->CommitTransaction();

    // Another connection stores a guid after the question: the answer given is used once, and a
    // commit or a statement of this store ends the answers.
    const auto storeElsewhere = [this](const char *guid) {
        exec(QStringLiteral("INSERT INTO tblItem (sourceID, guid) VALUES (1, '%1')").arg(QString::fromLatin1(guid)));
    };
    store->PrefetchItemGuids({"late-1", "late-2", "late-3"});
    storeElsewhere("late-1");
    EXPECT_FALSE(store->ItemExists("late-1")); // as the table was asked
    EXPECT_TRUE(store->ItemExists("late-1"));  // used: the table again
    storeElsewhere("late-2");
    store->BeginTransaction();
    store->CommitTransaction();
    EXPECT_TRUE(store->ItemExists("late-2"));
    store->PrefetchItemGuids({"late-3"});
    storeElsewhere("late-3");
    store->SetMark(1, 1); // a statement this store runs
    EXPECT_TRUE(store->ItemExists("late-3"));

    // Too many guids at once: none is answered ahead.
    QStringList many;
    for (int n = 0; n <= TqxSQLite::PrefetchGuids; ++n)
        many << QStringLiteral("many-%1").arg(n);
    store->PrefetchItemGuids(many);
    storeElsewhere("many-0");
    EXPECT_TRUE(store->ItemExists("many-0"));
}

} // namespace
