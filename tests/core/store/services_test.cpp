// The store with the program's own services: the settings' reading speed, mailbox rule sets and
// the user's read lists file.
#include "StoreTestSupport.h"

#include "core/qxEmailFilters.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "core/store/QuillboxStoreServices.h"
#include "tests/core/ScratchUserFolders.h"

namespace {

// Runs the store with the services object built from the program's preferences, and checks what
// passes through it: mailbox rules, the reading speed and saved read lists. SetUp writes the speed
// into a scratch folder's preferences, builds the services from them and hands them to TqxSQLite,
// so this has to happen before a test uses the store.
class ServicesTest : public storetest::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES (1, 'News', 0)");
        TqxPreferences prefs(folders.dataFolder());
        // Set before the services are built, so the 240 read later shows that they took it from
        // the preferences.
        prefs.SetReadSpeedNormal(240);
        real = TQuillboxStoreServices::FromPreferences(prefs);
        TqxSQLite::SetServices(real);
    }

    ScratchUserFolders folders;
    std::shared_ptr<TQuillboxStoreServices> real;
};

TEST_F(ServicesTest, MailboxRulesRoundTripThroughTheRow)
{
    // Empty text gives an empty rule set, not a null one, so a rule can be added at once.
    auto rules = real->EmailFiltersFromText(QString());
    TqxEmailFilter rule;
    rule.pattern = QStringLiteral("news@example.org");
    rule.ruleType = 0;
    rule.action = 1;
    rules->SaveFilter(rule);

    TqxEmailSource mailbox;
    mailbox.title = QStringLiteral("Inbox");
    mailbox.categoryID = 1;
    mailbox.emailfilter = rules;
    int32_t id = 0;
    store->SaveSource(&mailbox, id);

    store->LoadSources();
    auto *loaded = dynamic_cast<TqxEmailSource *>(store->sources.FindById(id));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->emailfilter);
    ASSERT_EQ(loaded->emailfilter->RuleCount(), 1);
    EXPECT_EQ(loaded->emailfilter->GetRule(0)->pattern, "news@example.org");
    EXPECT_EQ(loaded->emailfilter->GetRule(0)->action, 1);
}

TEST_F(ServicesTest, DamagedRulesKeepWhatCameBefore)
{
    // The action x is no number, so the second rule is dropped while the first stays: the count is
    // 1.
    const auto rules = real->EmailFiltersFromText(QStringLiteral(
        "<filters><filter action=\"0\" type=\"2\" id=\"1\">a</filter><filter action=\"x\" type=\"2\" id=\"2\">b</filter></filters>"));
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->RuleCount(), 1);
    EXPECT_EQ(real->ReadSpeedNormal(), 240);
    real->SetReadSpeedNormal(300);
    EXPECT_EQ(real->ReadSpeedNormal(), 300);
}

TEST_F(ServicesTest, ReadListsGetTheirSourceAndAreSaved)
{
    addFeedRow(1, "Feed");
    addItemRow(1, 1, {QStringLiteral("description='quill and ink'")});
    addItemRow(2, 1, {QStringLiteral("description='paper only'")});

    TqxSmartFeeds feeds;
    TqxSmartFeed *list = feeds.Add();
    list->name = QStringLiteral("Writing");
    list->andwords.Add(QStringLiteral("quill"));

    TSmartFeedReadLists readLists(feeds);
    ASSERT_TRUE(store->RefreshReadLists(readLists, 1, true));
    ASSERT_GT(list->sourceid, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT itemID FROM tblSmartFeedItems WHERE sourceID=%1").arg(list->sourceid)),
              (QList<QStringList>{{"1"}}));

    // A fresh object, so the source id found in it comes from what the refresh saved, not from
    // feeds.
    TqxSmartFeeds again;
    again.Load();
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.GetFeed(0)->sourceid, list->sourceid);
}

} // namespace
