// Read lists: their articles found by words, kept in tblSmartFeedItems.
#include "StoreTestSupport.h"

namespace {

using storetest::StoreTest;

// Exercises the store's RefreshReadLists and checks which article ids end up in tblSmartFeedItems.
// TestReadList and TestReadLists keep lists in memory with public fields, so a test can set words,
// a source id or the dirty flag and read back what the store wrote. The fixture adds six articles
// whose descriptions differ in their words. A test adds a list, refreshes, then reads the members
// through the list's source id, which stays 0 for a new list until the refresh has run.
class TestReadList : public IReadList {
public:
    TestReadList(const QString &name, const QStringList &andW, const QStringList &orW, const QStringList &notW)
        : name(name)
    {
        andWords.AddStrings(andW);
        orWords.AddStrings(orW);
        notWords.AddStrings(notW);
    }
    QString ReadListName() const override { return name; }
    int32_t ReadListSourceId() const override { return sourceId; }
    void SetReadListSourceId(int32_t id) override { sourceId = id; }
    bool ReadListDirty() const override { return dirty; }
    void SetReadListDirty(bool d) override { dirty = d; }
    const TStringList &AndWords() const override { return andWords; }
    const TStringList &OrWords() const override { return orWords; }
    const TStringList &NotWords() const override { return notWords; }

    QString name;
    int32_t sourceId = 0;
    bool dirty = true;
    TStringList andWords, orWords, notWords;
};

class TestReadLists : public IReadLists {
public:
    int ReadListCount() const override { return int(lists.size()); }
    IReadList &GetReadList(int index) override { return *lists[size_t(index)]; }
    bool SaveReadLists() override
    {
        // Counted even when the save is set to fail, so a test can tell a failed save from one
        // that was not tried.
        ++saves;
        return saveWorks;
    }
    // The list lives on the heap, so the returned reference stays valid when a later add makes the
    // vector grow.
    TestReadList &add(const QString &name, const QStringList &andW, const QStringList &orW = {},
                      const QStringList &notW = {})
    {
        lists.push_back(std::make_unique<TestReadList>(name, andW, orW, notW));
        return *lists.back();
    }

    std::vector<std::unique_ptr<TestReadList>> lists;
    int saves = 0;
    bool saveWorks = true;
};

class ReadListsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addFeedRow(1, "Feed");
        const char *descriptions[] = {
            "a b c",     // 1: and-words and an or-word
            "a b d",     // 2: and-words and the other or-word
            "a b c e",   // 3: a not-word
            "a c",       // 4: one and-word missing
            "A B D",     // 5: letter case does not matter
            "nothing",   // 6
        };
        // Ids start at 1 and follow the array, so the numbers beside the descriptions are the
        // article ids the tests expect.
        int id = 0;
        for (const char *d : descriptions)
            addItemRow(++id, 1, {QStringLiteral("description='%1'").arg(QString::fromLatin1(d))});
    }
    // Sorted by article id, so the expected lists do not depend on the order of insertion.
    QList<int> members(int sourceId)
    {
        QList<int> ids;
        for (const QStringList &r : rows(QStringLiteral("SELECT itemID FROM tblSmartFeedItems WHERE sourceID=%1 "
                                                        "ORDER BY itemID")
                                             .arg(sourceId)))
            ids << r[0].toInt();
        return ids;
    }
    TestReadLists lists;
};

TEST_F(ReadListsTest, AndOrAndNotWordsSelectTheMembers)
{
    TestReadList &list = lists.add("It's mine", {"a", "b"}, {"c", "d"}, {"e"});
    // The second argument, 1, asks for a rebuild from all articles; the third, true, includes
    // lists that are not dirty.
    EXPECT_TRUE(store->RefreshReadLists(lists, 1, true));
    EXPECT_GT(list.sourceId, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT title, sourcetype FROM tblSource WHERE ID=%1").arg(list.sourceId)),
              (QList<QStringList>{{"It's mine", "8"}}));
    EXPECT_EQ(members(list.sourceId), (QList<int>{1, 2, 5}));
    EXPECT_FALSE(list.dirty);
    EXPECT_EQ(lists.saves, 1);
    // The read list's row is no subscription.
    store->LoadSources();
    EXPECT_EQ(store->sources.FindById(list.sourceId), nullptr);
}

TEST_F(ReadListsTest, OnlyNotWordsSelectEveryArticleWithoutThem)
{
    TestReadList &list = lists.add("Quiet", {}, {}, {"b", "nothing"});
    store->RefreshReadLists(lists, 1, true);
    // Articles 1, 2, 3 and 5 hold a b in either case and 6 is the word nothing itself, which
    // leaves 4.
    EXPECT_EQ(members(list.sourceId), (QList<int>{4}));
}

TEST_F(ReadListsTest, WithoutRebuildOnlyUnscoredArticlesAreAddedAndMembersStay)
{
    TestReadList &list = lists.add("List", {"a"});
    store->RefreshReadLists(lists, 1, true);
    EXPECT_EQ(members(list.sourceId), (QList<int>{1, 2, 3, 4, 5}));

    // The scores are set before article 7 is inserted, so the update does not reach it.
    exec("UPDATE tblItem SET score=10");
    exec("DELETE FROM tblSmartFeedItems WHERE itemID=1");
    addItemRow(7, 1, {"description='a new one'"});
    list.andWords.Clear();
    list.andWords.Add("new");
    store->RefreshReadLists(lists, 0, true);
    // Articles 2 to 5 lack the word new, yet stay because this run does not remove members; 1 was
    // deleted by hand and does not match either.
    EXPECT_EQ(members(list.sourceId), (QList<int>{2, 3, 4, 5, 7}));

    // Rebuilt: recomputed from every article, scored or not.
    list.andWords.Clear();
    list.andWords.Add("c");
    store->RefreshReadLists(lists, 1, true);
    EXPECT_EQ(members(list.sourceId), (QList<int>{1, 3, 4}));
}

TEST_F(ReadListsTest, OnlyDirtyListsAreRefreshedUnlessAllAreAsked)
{
    TestReadList &clean = lists.add("Clean", {"a"});
    clean.dirty = false;
    // Five articles hold an a, so no members under 50 means the list was skipped, not that its
    // word found nothing.
    clean.sourceId = 50;
    TestReadList &dirty = lists.add("Dirty", {"d"});
    QStringList events;
    store->OnReadListBegin = [&](TCustomStorage *sender, IReadList *l) {
        EXPECT_EQ(sender, nullptr);
        events << "begin " + l->ReadListName();
    };
    store->OnReadListDone = [&](TCustomStorage *, IReadList *l) { events << "done " + l->ReadListName(); };
    lists.saveWorks = false;
    // The false comes from the failed save; the members are stored all the same.
    EXPECT_FALSE(store->RefreshReadLists(lists, 1, false));
    EXPECT_EQ(events, (QStringList{"begin Dirty", "done Dirty"}));
    EXPECT_EQ(members(50), (QList<int>{}));
    EXPECT_EQ(members(dirty.sourceId), (QList<int>{2, 5}));
    EXPECT_EQ(lists.saves, 1);
}

TEST_F(ReadListsTest, AListWithoutWordsFindsNothing)
{
    TestReadList &list = lists.add("Empty", {});
    list.sourceId = 60;
    // An old member, which the rebuild has to remove although the list has no words to search for.
    exec("INSERT INTO tblSmartFeedItems (itemID, sourceID) VALUES (1, 60)");
    store->RefreshReadLists(lists, 1, true);
    EXPECT_EQ(members(60), (QList<int>{}));
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(ReadListsTest, WordsAreOnlyPatterns)
{
    // Bound as a value, this is plain text that no description holds. Joined into the statement,
    // its quote would change the condition or break the syntax.
    TestReadList &list = lists.add("Sneaky", {"%' OR 1=1 --"});
    store->RefreshReadLists(lists, 1, true);
    EXPECT_EQ(members(list.sourceId), (QList<int>{}));
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(ReadListsTest, MembersAreCommittedWithAnyStatementsAlreadyCollected)
{
    // The refresh commits its insertions, and with them what a scoring batch had collected.
    TestReadList &list = lists.add("List", {"d"});
    store->BeginTransaction();
    // Article 6 holds no d, so its new score reaches the table through the shared commit, not
    // through the list.
    store->SetScore(77, 6);
    store->RefreshReadLists(lists, 1, true);
    EXPECT_FALSE(store->InBatch());
    EXPECT_EQ(value("SELECT score FROM tblItem WHERE ID=6"), "77");
    EXPECT_EQ(members(list.sourceId), (QList<int>{2, 5}));
}

} // namespace
