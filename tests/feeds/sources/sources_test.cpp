// Web pages and mailboxes in the update run and in the one-source update: the real readers behind
// the source reader, a local HTTP server, a dovecot mailbox and a copy of clean.db.
#include "../FeedsTestSupport.h"

#include <QDate>

#include "core/ThreadSafeStringList.h"
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "feeds/ReadInNewFeeds.h"
#include "feeds/ReadInRSS.h"
#include "tests/core/ScratchUserFolders.h"
#include "platform/net/Pop3Client.h"
#include "tests/support/Pop3TestServer.h"

using feedstest::ScratchDatabase;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// The stored content length is checked against kPage.size(), so this text can change without
// touching any other number.
const QByteArray kPage = "<html><body><p>Opening hours change next week.</p></body></html>";
// Sent as the Last-Modified header and expected back letter for letter in dateupdated, so it is
// compared as text, not as a parsed date.
const QByteArray kModified = "Wed, 01 May 2024 10:00:00 GMT";

// SetUp starts both servers, writes the mail account to the default accounts file and saves one
// page source and one mailbox source. Both tests then work on the sources that LoadSources read
// back, not on the local objects saved here.
class SourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        http.serve("/home", HttpResponse::ok("<html>home</html>", "text/html"));
        http.serve("/page.html", HttpResponse::ok(kPage, "text/html").withHeader("Last-Modified", kModified));
        http.start();

        pop.addUser("reader", "secret");
        pop.addMessage("reader", "From: club@example.org\r\nSubject: Meeting\r\nMessage-ID: <meet@example.org>\r\n"
                                 "\r\nOn Friday.\r\n");
        pop.addMessage("reader", "From: shop@example.com\r\nSubject: Offer\r\n\r\nBuy now.\r\n");
        // A failed start ends SetUp at this point; googletest then skips the test body but still
        // calls TearDown.
        ASSERT_NO_THROW(pop.start());
        // The account goes through the default accounts file because the readers take the login
        // from there. The second test relies on this when it rewrites the password.
        TqxEmailAccounts accounts;
        accounts.FileName = TqxEmailAccounts::DefaultFileName();
        TqxEmailAccount *account = accounts.Add();
        account->server = pop.server();
        account->username = "reader";
        account->password = "secret";
        accounts.Save();

        // The services are static, shared by all stores, and are set before the store is built.
        TqxSQLite::SetServices(std::make_shared<TQuillboxStoreServices>());
        store = std::make_unique<TqxSQLite>(database.path());
        TqxCategory category;
        category.categoryName = "Local";
        // The category is saved first, as both sources take their categoryID from it afterwards.
        store->SaveCategory(&category);
        int32_t id = 0;
        TqxLinkSource page;
        page.title = "Town hall";
        page.url = http.url("/page.html");
        page.categoryID = category.categoryID;
        store->SaveSource(&page, id);
        TqxEmailSource mailbox;
        mailbox.title = "Club mail";
        mailbox.categoryID = category.categoryID;
        mailbox.emailfilter = std::make_shared<TqxEmailFilters>();
        TqxEmailFilter rule;
        rule.pattern = "club@";
        rule.ruleType = 0;
        rule.action = 1;
        mailbox.emailfilter->SaveFilter(rule);
        store->SaveSource(&mailbox, id);
        store->LoadSources();
        ASSERT_EQ(store->sources.Count(), 2);
    }
    // Clears the static services so that they do not carry over into the next test. The store
    // still exists here, since members are destroyed after TearDown.
    void TearDown() override { TqxSQLite::SetServices(nullptr); }

    // Gives the first loaded source that is a T, or nullptr if there is none. The object stays
    // with the store. The tests use the result unchecked and so depend on the two sources from
    // SetUp.
    template <class T> T *source()
    {
        for (int i = 0; i < store->sources.sources.Count(); ++i)
            if (auto *s = dynamic_cast<T *>(store->sources.sources.ObjectAs<TqxBaseSource>(i)))
                return s;
        return nullptr;
    }

    // Members are destroyed in reverse order: the store goes before the servers and the database
    // copy it was opened on, and the user folders go last.
    ScratchUserFolders folders;
    ScratchDatabase database;
    HttpTestServer http;
    qbtest::Pop3TestServer pop;
    std::unique_ptr<TqxSQLite> store;
};

TEST_F(SourcesTest, TheRunReadsPagesAndMailboxes)
{
    TReadInNewFeeds run(store.get(), false, false, nullptr, nullptr, &store->sources, 6);
    // Points the run's reachability check at the local server, so the test needs no outside
    // network.
    run.ReachabilityAddress = http.url("/home");
    int done = 0;
    QStringList reported;
    // The handler keeps only reports with a kind above 0 and a source, as "detail|status". For the
    // mailbox the status is empty, which leaves "Club mail|".
    run.OnFeedProgress = [&](int, int, const TFeedProgressInfo &info) {
        if (info.kind > 0 && info.source)
            reported << info.detailText + "|" + info.statusText;
    };
    run.OnDone = [&](TReadInNewFeeds *) { ++done; };
    run.Start();
    feedstest::waitUntil([&] { return done > 0; });

    // The page article's guid is the address, a "#" and today's ISO date, for example
    // ".../page.html#2024-05-01".
    const QString pageGuid = http.url("/page.html") + "#" + QDate::currentDate().toString(Qt::ISODate);
    auto *article = run.newItems->ObjectOf(pageGuid);
    ASSERT_NE(article, nullptr);
    EXPECT_NE(run.newItems->ObjectOf("<meet@example.org>"), nullptr);
    EXPECT_EQ(run.newItems->Count(), 2) << "the offer matches no rule";
    // Sorted because the order in which the two sources finish is not part of the test.
    reported.sort();
    EXPECT_EQ(reported, QStringList({"Club mail|", "Town hall|" + http.url("/page.html")}));

    // The run's sources took the page's new state; the page reader saved it, also without save.
    EXPECT_EQ(source<TqxLinkSource>()->dateupdated, QString::fromLatin1(kModified));
    EXPECT_EQ(source<TqxLinkSource>()->count, 1);
    EXPECT_EQ(source<TqxEmailSource>()->count, 1);
    EXPECT_EQ(feedstest::queryInt(database.path(), "SELECT httpContentLength FROM tblSource WHERE sourcetype=4"),
              kPage.size());
    EXPECT_EQ(feedstest::queryInt(database.path(), "SELECT count(*) FROM tblItem"), 0) << "the run saves nothing itself";
}

TEST_F(SourcesTest, TheOneSourceUpdateSavesWhatItReads)
{
    TReadInRSS reader;
    reader.SetStore(store.get());
    QStringList progress;
    // Each call becomes "maximum worker address title position". The closing call has an empty
    // address and title, so its text is "1 -1", three blanks and "1". The mailbox has no address,
    // hence two blanks before "Club mail".
    reader.OnProgress = [&](TReadInRSS *, int maximum, int worker, const QString &address, const QString &title,
                            int position) {
        progress << QStringLiteral("%1 %2 %3 %4 %5").arg(maximum).arg(worker).arg(address, title).arg(position);
    };
    int handedOn = 0;
    reader.OnItem = [&](TReadInRSS *, std::unique_ptr<TqxRSSItem>) { ++handedOn; };

    reader.ReadSource(source<TqxLinkSource>(), true);
    reader.ReadSource(source<TqxEmailSource>(), true);

    EXPECT_EQ(progress, QStringList({"1 -1 " + http.url("/page.html") + " Town hall 0", "1 -1   1",
                                     "1 -1  Club mail 0", "1 -1   1"}));
    EXPECT_EQ(handedOn, 1) << "a page's article goes on after its save; a mailbox's is only saved";
    // The page's article and the club mail; the offer is filtered out here too.
    EXPECT_EQ(feedstest::queryInt(database.path(), "SELECT count(*) FROM tblItem"), 2);
    EXPECT_EQ(feedstest::queryInt(database.path(), "SELECT count(*) FROM tblItem WHERE guid='<meet@example.org>'"), 1);

    // A refused login raises to the caller, after the closing progress.
    {
        TqxEmailAccounts accounts;
        accounts.FileName = TqxEmailAccounts::DefaultFileName();
        accounts.Load();
        accounts.GetAccount(0)->password = "wrong";
        accounts.Save();
    }
    // Only the failing call's progress should remain in the list.
    progress.clear();
    EXPECT_THROW(reader.ReadSource(source<TqxEmailSource>(), true), plat::EPop3LoginError);
    // The login fails before the opening call, so "1 -1  Club mail 0" is absent and the closing
    // one stands alone.
    EXPECT_EQ(progress, QStringList({"1 -1   1"}));
}

} // namespace
