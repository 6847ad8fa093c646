// "Add Subscription" over a real subscription tree and feeds served on 127.0.0.1.
#include "core/model/qxCategoryCollection.h"
#include "core/tree/BlogTree.h"
#include "platform/ui/Prompter.h"
#include "reader/AddSubscriptionRules.h"
#include "reader/ui/formAddRssLink.h"
#include "reader/ui/qxAdvTreeComboBox.h"
#include "tests/support/DripServer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The dialogs are locals of each test, so they are destroyed before the tree and the server they
// use. GoogleTest builds a new fixture for each test, so added and selected start empty.
class AddSubscription : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answers are registered before the server starts. "/gone.xml" is left out on purpose
        // by the tests that ask for it: it gets the 404 answer.
        server.serve("/rss.xml", qbtest::HttpResponse::ok("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                                                          "<title>Served</title></channel></rss>",
                                                          "application/rss+xml"));
        server.serve("/atom.xml", qbtest::HttpResponse::ok("<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/"
                                                           "2005/Atom\"><title>Atomic</title></feed>",
                                                           "application/atom+xml"));
        server.serve("/page.html", qbtest::HttpResponse::ok("<html><body>hello</body></html>", "text/html"));
        // The line breaks count: the title closed by the wrong tag stands on the fourth line, and
        // a test expects that number in the message.
        server.serve("/broken.xml", qbtest::HttpResponse::ok("<?xml version=\"1.0\"?>\n<rss version=\"2.0\">\n<channel>"
                                                             "\n<title>Broken</item>\n</channel></rss>",
                                                             "application/rss+xml"));
        // Well-formed XML that is no feed, so it tells a check of the content from a mere check of
        // the syntax.
        server.serve("/list.opml", qbtest::HttpResponse::ok("<?xml version=\"1.0\"?><opml version=\"1.0\"><head/>"
                                                            "<body><outline text=\"a\"/></body></opml>",
                                                            "text/xml"));
        server.start();
    }
    TBlogTreeNode *addCategory(const QString &name, int32_t id, int32_t parent = 0)
    {
        TqxCategory category;
        category.categoryName = name;
        category.categoryID = id;
        category.parentID = parent;
        return tree.AddCategoryNode(category);
    }
    // Plays the part of the window that owns the tree. The callbacks capture the fixture, so the
    // dialog must not outlive it. Each test calls this before FillCategories, so that the tree is
    // there to be read.
    void wire(TfrmAddRSSLink &dialog)
    {
        dialog.SourceTree = &tree;
        dialog.OnAddCategory = [this](const QString &name, int depth, int32_t parentId, int32_t &newId) {
            // Records name, depth and parent id, for example "Science/1/5" for a category one
            // level down, under id 5. The entry is added before the id is computed, so the first
            // new category gets 100 + 1 = 101.
            added << QStringLiteral("%1/%2/%3").arg(name).arg(depth).arg(parentId);
            newId = 100 + added.size();
        };
        dialog.OnNewCategoryNode = [this](TBlogTreeNode *parent, TBlogTreeNode *&node) {
            // A category without a parent goes directly under the subscriptions node.
            node = tree.InsertNode(parent ? parent : tree.SubscriptionsNode(), 0, nkCategory, nullptr);
        };
        dialog.OnSelectNode = [this](TBlogTreeNode *node) { selected = node; };
    }
    // Ok, then the validation's answer (it runs on a worker).
    static void okAndWait(TfrmAddRSSLink &dialog)
    {
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        // The event loop must turn for the worker's answer to arrive. With validation off there is
        // nothing to wait for and this returns at once. A failed ASSERT ends only this helper, so
        // callers check the dialog's result themselves.
        ASSERT_TRUE(qbtest::PumpUntil([&] { return !dialog.Checking(); }, 15000));
    }
    qbtest::HttpTestServer server;
    TBlogTree tree;
    QStringList added;
    TBlogTreeNode *selected = nullptr;
};

} // namespace

TEST_F(AddSubscription, AddressChecksByWhatIsServed)
{
    struct Case {
        QString address;
        bool validate;
        bool ok;
        uint8_t format;
        QString title;
    };
    // The page is listed twice: refused when validated, accepted when not. Text that is no address
    // is refused even without validation. The OPML list is refused too, but with sfNotValidated,
    // where the page and the missing file give sfOther.
    const Case cases[] = {
        {server.url("/rss.xml"), true, true, sfRSS, "Served"},
        {server.url("/atom.xml"), true, true, sfAtom, "Atomic"},
        {server.url("/page.html"), true, false, sfOther, ""},
        {server.url("/gone.xml"), true, false, sfOther, ""},
        {server.url("/list.opml"), true, false, sfNotValidated, ""},
        {server.url("/page.html"), false, true, sfNotValidated, ""},
        {"not an address", false, false, sfNotValidated, ""},
    };
    for (const Case &c : cases) {
        const TFeedAddressCheck check = CheckFeedAddress(c.address, c.validate);
        EXPECT_EQ(check.ok, c.ok) << c.address.toStdString();
        EXPECT_EQ(check.feedFormat, c.format) << c.address.toStdString();
        EXPECT_EQ(check.title, c.title) << c.address.toStdString();
        // The message is empty exactly when the check succeeded, so a caller can show it whenever
        // ok is false.
        EXPECT_EQ(check.message.isEmpty(), c.ok) << c.address.toStdString();
    }
}

// Each way a feed cannot be added says why: the server's status, the XML error with its line, the
// connection that was refused.
TEST_F(AddSubscription, EachFailureSaysItsCause)
{
    // Asking for a port that is not in use makes the connection fail at once instead of waiting
    // for an answer.
    const int closedPort = qbtest::HttpTestServer::unusedPort(); // nothing listens there
    struct Case {
        const char *name;
        QString address;
        QString says;
    };
    // The texts that end in a colon and a space are followed by a detail that varies, so only the
    // start of each message is compared.
    const Case cases[] = {
        {"not found", server.url("/gone.xml"), "The server answered 404 Not Found."},
        {"malformed", server.url("/broken.xml"), "The document is not well-formed XML: "},
        {"refused", QStringLiteral("http://127.0.0.1:%1/rss.xml").arg(closedPort), "The server could not be reached: "},
        {"no feed", server.url("/page.html"), "Url is not a valid RSS or ATOM feed"},
    };
    QSet<QString> messages;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TFeedAddressCheck check = CheckFeedAddress(c.address, true);
        EXPECT_FALSE(check.ok);
        EXPECT_TRUE(check.message.startsWith(c.says)) << check.message.toStdString();
        messages.insert(check.message);
    }
    // Equal messages would fall together in the set, so a size of 4 proves that each cause has its
    // own wording.
    EXPECT_EQ(messages.size(), 4);
    EXPECT_TRUE(CheckFeedAddress(server.url("/broken.xml"), true).message.contains(QStringLiteral("(line 4)")));
}

// With no category at all, Ok offers one where the user stands: a new entry in the Category box,
// to be named there; a second Ok makes it and subscribes into it.
TEST_F(AddSubscription, NoCategoryOffersOneToName)
{
    plat::ScopedPrompter prompter;
    TfrmAddRSSLink dialog;
    wire(dialog);
    dialog.FillCategories();
    dialog.SetUrl(server.url("/rss.xml"));
    // A plain click is enough here: without a category the dialog asks before any validation
    // starts, so the message is there as soon as the click returns.
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_TRUE(prompter->asked[0].text.startsWith(QStringLiteral("Please create a category: type a name")))
        << prompter->asked[0].text.toStdString();
    EXPECT_TRUE(dialog.Expanded());
    EXPECT_EQ(dialog.height(), 300);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The offered entry is already selected and the box editable, so a name can be typed without
    // any further click.
    ASSERT_NE(dialog.trcmbxSources->SelectedItem(), nullptr);
    EXPECT_TRUE(dialog.trcmbxSources->isEditable());

    dialog.trcmbxSources->setEditText(QStringLiteral("Reading"));
    okAndWait(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Depth 0 and parent 0 mean a top-level category. It was made once, by the second Ok, not when
    // it was offered.
    EXPECT_EQ(added, QStringList({"Reading/0/0"}));
    EXPECT_EQ(dialog.GetCategoryId(), 101);
}

// Validation runs on a worker: the dialog's thread keeps turning while a slow server drips, and
// Cancel aborts the fetch and closes at once.
TEST_F(AddSubscription, ValidationKeepsTheWindowResponsiveAndCancelStopsIt)
{
    // The answer has to come slowly enough that the check is still running when Cancel is pressed.
    qbtest::DripServer drip(600, std::chrono::milliseconds(1000), "application/rss+xml");
    addCategory("News", 5);
    TfrmAddRSSLink dialog;
    wire(dialog);
    dialog.SelectedNode = tree.SubscriptionsNode()->children.front().get();
    dialog.FillCategories();
    dialog.SetUrl(drip.url("/slow.xml"));
    dialog.show();
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.Checking());
    // With Ok disabled, a second press cannot start another check while one is running.
    EXPECT_FALSE(dialog.btnOk->isEnabled());
    int beats = 0;
    QTimer heartbeat;
    // The timer fires on the dialog's own thread, so its count stands still if the fetch blocks
    // that thread.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start(20);
    // Waits until the server is really sending and 25 beats of 20 ms have passed, about half a
    // second of turning. Cancelling earlier could miss the running fetch.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() == 1 && beats >= 25; }, 10000));
    EXPECT_TRUE(dialog.Checking());
    bool finished = false;
    QObject::connect(&dialog, &QDialog::finished, [&] { finished = true; });
    QElapsedTimer cancelled;
    cancelled.start();
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    // No events are pumped between the click and these checks, so the dialog must close inside the
    // click itself and not wait for the worker.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(dialog.Checking());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() == 0; }, 5000)); // the fetch was cut
}

TEST_F(AddSubscription, PreselectedCategoryAndFormats)
{
    TBlogTreeNode *news = addCategory("News", 5);
    TBlogTreeNode *tech = addCategory("Tech", 6, 5);
    ASSERT_EQ(tech->parent, news);
    {
        TfrmAddRSSLink dialog;
        wire(dialog);
        // SelectedNode is set before FillCategories, which turns it into the selected entry and
        // reports it through OnSelectNode.
        dialog.SelectedNode = tech;
        dialog.FillCategories();
        ASSERT_NE(dialog.EntryOf(tech), nullptr);
        // The entries nest as the tree nodes do: Tech under News.
        EXPECT_EQ(dialog.EntryOf(tech)->parent(), dialog.EntryOf(news));
        EXPECT_EQ(dialog.GetCategoryId(), 6);
        EXPECT_EQ(selected, tech);
        // With validation off even an ordinary page is accepted. The format then stays 4, and no
        // title is known because nothing was parsed.
        dialog.chkValidate->setChecked(false);
        dialog.SetUrl(server.url("/page.html"));
        okAndWait(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.FeedFormat, 4);
        EXPECT_EQ(dialog.GetTitle(), QString());
    }
    {
        plat::ScopedPrompter prompter;
        TfrmAddRSSLink dialog;
        wire(dialog);
        dialog.SelectedNode = news;
        dialog.FillCategories();
        dialog.SetUrl(server.url("/page.html"));
        okAndWait(dialog); // not a feed: stays open
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(prompter->asked.size(), 1u);
        EXPECT_EQ(prompter->asked[0].kind, plat::PromptKind::Warning);
        // The same dialog is used again after the refusal: a new address and another Ok must
        // succeed, with the category still News.
        dialog.SetUrl(server.url("/rss.xml"));
        okAndWait(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.FeedFormat, 0);
        EXPECT_EQ(dialog.GetTitle(), QStringLiteral("Served"));
        EXPECT_EQ(dialog.GetCategoryId(), 5);
    }
}

// After a failed Ok the dialog stays open with the user's input, and Escape still closes it.
TEST_F(AddSubscription, EscapeClosesAfterAFailedOk)
{
    plat::ScopedPrompter prompter;
    addCategory("News", 5);
    TfrmAddRSSLink dialog;
    wire(dialog);
    dialog.SelectedNode = tree.SubscriptionsNode()->children.front().get();
    dialog.FillCategories();
    dialog.SetUrl(server.url("/gone.xml"));
    dialog.show();
    okAndWait(dialog);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetUrl(), server.url("/gone.xml"));
    // Connected only after the failed Ok, so the flag can be set by nothing but the Escape key.
    bool finished = false;
    QObject::connect(&dialog, &QDialog::finished, [&] { finished = true; });
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(finished);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(AddSubscription, NewCategoryIsMadeOnceAndTakesTheSubscription)
{
    TBlogTreeNode *news = addCategory("News", 5);
    TfrmAddRSSLink dialog;
    wire(dialog);
    dialog.SelectedNode = news;
    dialog.FillCategories();
    dialog.Newcategory1Click();
    QStandardItem *fresh = dialog.trcmbxSources->SelectedItem();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->text(), QStringLiteral("New category"));
    // The new entry goes under the selected category, here News.
    EXPECT_EQ(fresh->parent(), dialog.EntryOf(news));
    EXPECT_TRUE(dialog.trcmbxSources->isEditable());

    fresh->setText("Science"); // as the tree view's edit ends
    ASSERT_EQ(added, QStringList({"Science/1/5"}));
    fresh->setText("Sciences"); // renamed again: keeps its id
    // The first rename made the category through OnAddCategory. The second one must not call it
    // again, or the store would hold two; it only changes the title of the node.
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(news->children.front()->data.source->title, QStringLiteral("Sciences"));

    dialog.chkValidate->setChecked(false);
    dialog.SetUrl(server.url("/rss.xml"));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetCategoryId(), 101);
}

TEST_F(AddSubscription, UnnamedNewCategoryTakesTheTypedNameOnOk)
{
    TfrmAddRSSLink dialog;
    wire(dialog);
    dialog.FillCategories();
    // SelectedNode was never set, so the new entry has no parent.
    dialog.Newcategory1Click(); // no selection: a top-level category
    ASSERT_NE(dialog.trcmbxSources->SelectedItem(), nullptr);
    // The name is typed into the box and not into the tree entry, so Ok has to apply it and make
    // the category before it accepts.
    dialog.trcmbxSources->setEditText("Blogs");
    dialog.chkValidate->setChecked(false);
    dialog.SetUrl(server.url("/rss.xml"));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(added, QStringList({"Blogs/0/0"}));
    EXPECT_EQ(dialog.GetCategoryId(), 101);
    // The typed name must also reach the tree node, not only the callback.
    EXPECT_EQ(tree.SubscriptionsNode()->children.front()->data.source->title, QStringLiteral("Blogs"));
}
