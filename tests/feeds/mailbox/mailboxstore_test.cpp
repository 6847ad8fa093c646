// Mailbox articles saved by the store, update after update.
#include "tests/core/store/StoreTestSupport.h"

#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "feeds/EmailSourceReader.h"
#include "tests/support/Pop3TestServer.h"

#include <gtest/gtest.h>

namespace {

class MailboxStoreTest : public storetest::StoreTest {};

// Reads one mailbox twice into a real store. Two mails have no Message-ID and depend on the key
// the reader makes for them.
TEST_F(MailboxStoreTest, MessagesWithoutIdAreEachKeptOnce)
{
    qbtest::Pop3TestServer server;
    server.addUser("reader", "secret");
    for (const char *subject : {"First without id", "Second without id"})
        server.addMessage("reader", QByteArray("From: eve@example.org\r\nSubject: ") + subject + "\r\n\r\nText.\r\n");
    server.addMessage("reader", "From: eve@example.org\r\nSubject: With id\r\nMessage-ID: <m1@example.org>\r\n\r\nText.\r\n");
    ASSERT_NO_THROW(server.start());

    TqxEmailSource source;
    source.ID = 5;
    TEmailSourceReader reader;
    // The store gets a pointer to an article that the reader still owns.
    reader.SaveItem = [&](TqxRSSItem &item) { store->SaveItem(&item, true); };
    const std::vector<TMailAccount> accounts{{server.server(), "reader", "secret"}};
    // All three senders start with this, so the rule selects the whole mailbox.
    const std::vector<TMailRule> rules{{"eve@", 0, 1}};

    reader.ReadMailbox(source, accounts, rules, true);
    EXPECT_EQ(source.count, 3);
    EXPECT_EQ(count("tblItem", "WHERE sourceID=5"), 3);
    // Three different keys: a shared one for the mails without an id would make them look like a
    // single article.
    EXPECT_EQ(value("SELECT count(DISTINCT guid) FROM tblItem WHERE sourceID=5"), "3");

    // The next update reads the same messages again: nothing new is stored.
    reader.ReadMailbox(source, accounts, rules, true);
    // This holds because the made-up keys are the same on each read; a changing key would give
    // five rows.
    EXPECT_EQ(count("tblItem", "WHERE sourceID=5"), 3);
    EXPECT_EQ(rows("SELECT title FROM tblItem WHERE sourceID=5 ORDER BY ID"),
              QList<QStringList>({{"First without id"}, {"Second without id"}, {"With id"}}));
}

} // namespace
