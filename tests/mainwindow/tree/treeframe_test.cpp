// The tree frame offscreen over a real store: moving subscriptions by dragging, addresses dropped
// from outside, renaming in place, opening nodes, hints and tints.
#include "core/MarloFilter.h"
#include "core/store/ReadInRSSFromDB.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/formBlogTree.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

using mwtest::Find;

namespace {

// Works the tree frame alone over a store file, without the main window. Tests call its drop and
// open handlers or its item model, then check nodes, questions and what the callbacks received. To
// prove that a change was stored they call load(), which builds a new store object and a new frame
// from the same file, so node pointers and indexes from before must not be used afterwards. A
// dropped address that has to be fetched is read in the background, and those tests pump events
// until the reading has ended before they look at the result.
const QByteArray Rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Found Feed</title>"
                       "<link>http://example.com/</link><description>d</description>"
                       "<item><title>One</title><link>http://example.com/1</link></item></channel></rss>";

// The helpers look nodes up by path in the current frame at every call, which is why they keep
// working after load() has replaced it.
class TreeFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = mwtest::MakeFixtureStore(m_dir.filePath(QStringLiteral("fixture.db")));
        load();
    }
    // A new frame and store on the file: what the next start of the program shows.
    void load()
    {
        // The old frame holds a plain pointer to the old store, so it has to go before the
        // assignment below destroys that store.
        m_frame.reset();
        m_store = std::make_unique<TqxSQLite>(m_path);
        m_frame = std::make_unique<TfrmBlogTree>();
        m_frame->SetStore(m_store.get());
        // The reader adds its nodes between BeginUpdate and EndUpdate, so the frame takes them in
        // as one change.
        m_frame->BeginUpdate();
        TReadInRSSFromDB reader;
        reader.tree = m_frame.get();
        reader.rootNode = m_frame->SubscriptionsNode();
        reader.store = m_store.get();
        reader.ReadAll();
        m_frame->EndUpdate();
        m_frame->resize(260, 400);
        m_frame->show();
        // Children of a collapsed row have no rectangle in the view. Expanding everything and
        // letting the layout run gives dropFromOutside() real positions to aim at.
        m_frame->GetTree()->expandAll();
        QApplication::processEvents();
    }
    TBlogTreeNode *node(const QString &path) { return Find(*m_frame, nkSubscriptions, path); }
    // Makes the node both the whole selection and the current one, replacing whatever was chosen
    // before.
    void select(TBlogTreeNode *n)
    {
        const QModelIndex index = m_frame->Model()->IndexOf(n);
        m_frame->GetTree()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        m_frame->GetTree()->setCurrentIndex(index);
    }
    // An outside drag over the node and its drop, handed to the tree's handlers as the view does.
    void dropFromOutside(TBlogTreeNode *target, QMimeData *data)
    {
        QTreeView *view = m_frame->GetTree();
        // Rectangles are relative to the visible part of the view, so the row is scrolled in
        // before its centre is taken.
        view->scrollTo(m_frame->Model()->IndexOf(target));
        const QPoint at = view->visualRect(m_frame->Model()->IndexOf(target)).center();
        // Confirms that the point really hits the wanted row; otherwise a wrong position would
        // look like a fault in the drop itself.
        EXPECT_EQ(TBlogTreeItemModel::NodeOf(view->indexAt(at)), target) << at.x() << "," << at.y();
        // The events refer to the data without owning it. The caller keeps it alive and frees it.
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        m_frame->vrtlBlogsDragOver(&move, false); // entering would fold Subscriptions away
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        m_frame->vrtlBlogsDragDrop(&drop);
    }

    // The order of these members matters on destruction: the frame goes before the store it uses,
    // and the directory is removed last, after the file in it is no longer in use.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<TqxSQLite> m_store;
    std::unique_ptr<TfrmBlogTree> m_frame;
    plat::ScopedPrompter m_prompter;
};

TEST_F(TreeFrame, ASubscriptionDraggedOntoAnotherCategoryIsThereAfterReloading)
{
    // Gives the feed a count to carry along. Moving it has to take the 3 from News, leaving 0, and
    // add it to Sport.
    m_frame->AddToCount(node("News/Daily"), 3);
    select(node("News/Daily"));
    QMimeData data;
    data.setData(QString::fromLatin1(BlogTreeNodesMime), "1");
    m_frame->DropOn(node("Sport"), TDragOrigin::ThisTree, &data, Qt::NoModifier);
    EXPECT_EQ(node("Sport")->data.count, 3);
    EXPECT_EQ(node("News")->data.count, 0);
    // The view follows: Sport shows three rows now.
    EXPECT_EQ(m_frame->Model()->rowCount(m_frame->Model()->IndexOf(node("Sport"))), 3);
    load();
    EXPECT_NE(node("Sport/Daily"), nullptr);
    EXPECT_EQ(node("News/Daily"), nullptr);
}

TEST_F(TreeFrame, ADroppedFeedAddressBecomesASubscriptionOfTheCategory)
{
    qbtest::HttpTestServer server;
    server.on("/feed.xml", [](const qbtest::HttpRequest &) { return qbtest::HttpResponse::ok(Rss, "application/rss+xml"); });
    server.start();
    // Allocated on the heap and deleted by the test itself once the reading has ended.
    auto *data = new QMimeData;
    data->setUrls({QUrl(server.url("/feed.xml"))});
    dropFromOutside(node("Sport"), data);
    // The address is read on a worker; the tree takes the feed once it came.
    EXPECT_TRUE(m_frame->ReadingDroppedAddress());
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !m_frame->ReadingDroppedAddress(); }, 10000));
    TBlogTreeNode *added = node("Sport/Found Feed");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->data.kind, nkFeed);
    // A recognised feed is added without a question; no answer is queued for one.
    EXPECT_TRUE(m_prompter->asked.empty());
    delete data;
    load();
    EXPECT_NE(node("Sport/Found Feed"), nullptr);
}

TEST_F(TreeFrame, AnAddressThatIsNoFeedIsOfferedAsAWebPage)
{
    qbtest::HttpTestServer server;
    server.on("/page.html", [](const qbtest::HttpRequest &) {
        return qbtest::HttpResponse::ok("<html><body>hello</body></html>", "text/html");
    });
    server.start();
    // The question comes when the page has been read, while events are pumped, so its answer must
    // be waiting before the drop.
    m_prompter->Queue(plat::mrNo);
    QMimeData data;
    data.setUrls({QUrl(server.url("/page.html"))});
    m_frame->DropOn(node("Sport"), TDragOrigin::Outside, &data, Qt::NoModifier);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !m_frame->ReadingDroppedAddress(); }, 10000));
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.startsWith(QStringLiteral("This url is not recognised")));
    EXPECT_EQ(node("Sport")->children.size(), 2u); // No leaves the tree as it was

    m_prompter->Queue(plat::mrYes);
    m_frame->DropOn(node("Sport"), TDragOrigin::Outside, &data, Qt::NoModifier);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !m_frame->ReadingDroppedAddress(); }, 10000));
    // The page served has no title element, so the new node gets the caption "No Title".
    ASSERT_NE(node("Sport/No Title"), nullptr);
    EXPECT_EQ(node("Sport/No Title")->data.kind, nkWebPage);
    load();
    EXPECT_NE(node("Sport/No Title"), nullptr);
}

TEST_F(TreeFrame, AnAddressAlreadySubscribedAsksBeforeSavingAgain)
{
    m_prompter->Queue(plat::mrCancel);
    QMimeData data;
    // The fixture's Daily feed has this address in small letters and without the final slash. QUrl
    // itself lowers the scheme and host, so the comparison still has to see past the slash.
    data.setUrls({QUrl(QStringLiteral("HTTP://NEWS.example/daily.xml/"))});
    m_frame->DropOn(node("Sport"), TDragOrigin::Outside, &data, Qt::NoModifier);
    // Nothing is pumped here: the duplicate is found in the tree itself, so the question is put
    // during the drop, before any download.
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.startsWith(QStringLiteral("The feed/url already exists in this category News")));
    EXPECT_EQ(node("Sport")->children.size(), 2u);
}

TEST_F(TreeFrame, DroppingOnACategoryWhileTheWizardRunsChangesNothing)
{
    // The wizard is checked before the address is used, so the message is there right after the
    // drop and nothing has to be served at that address.
    m_frame->wizardRunning = true;
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("http://127.0.0.1:1/feed.xml"))});
    m_frame->DropOn(node("Sport"), TDragOrigin::Outside, &data, Qt::NoModifier);
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, QStringLiteral("Please finish the wizard before you add subscriptions"));
    EXPECT_EQ(node("Sport")->children.size(), 2u);
}

TEST_F(TreeFrame, ABrowserTabDroppedOnFavoritesIsKeptOnce)
{
    // A tab drop carries no data of its own; address and title come from these two callbacks, and
    // so the mime data stays empty.
    m_frame->ActiveTabAddress = [] { return QStringLiteral("http://site.example/"); };
    m_frame->ActiveTabTitle = [] { return QStringLiteral("A Site"); };
    QMimeData data;
    TBlogTreeNode *favorites = m_frame->TopNode(nkFavorites);
    m_frame->DropOn(favorites, TDragOrigin::PageTabs, &data, Qt::NoModifier);
    // The second drop brings the same address and must find the favorite already there, which
    // leaves one child.
    m_frame->DropOn(favorites, TDragOrigin::PageTabs, &data, Qt::NoModifier);
    ASSERT_EQ(favorites->children.size(), 1u);
    EXPECT_EQ(favorites->children[0]->Caption(), QStringLiteral("A Site"));
}

TEST_F(TreeFrame, TextOnTheFriendsTopWithoutFriendsHasNoRecipients)
{
    // Starts with an entry, so that an empty list at the end proves the callback ran and passed no
    // recipients.
    QStringList told{QStringLiteral("unchanged")};
    QString text;
    m_frame->OnSendToFriends = [&](const QString &t, const QStringList &to) {
        text = t;
        told = to;
    };
    QMimeData data;
    data.setHtml(QStringLiteral("<p>hello</p>"));
    m_frame->DropOn(m_frame->TopNode(nkFriends), TDragOrigin::Outside, &data, Qt::NoModifier);
    EXPECT_EQ(text, QStringLiteral("<p>hello</p>"));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(TreeFrame, RenamingInPlaceIsStored)
{
    QAbstractItemModel *model = m_frame->Model();
    const QModelIndex news = m_frame->Model()->IndexOf(node("News"));
    EXPECT_TRUE(model->flags(news) & Qt::ItemIsEditable);
    // Top nodes such as this one cannot be renamed, while a category can; the view reads this flag
    // before it opens an editor.
    EXPECT_FALSE(model->flags(m_frame->Model()->IndexOf(m_frame->TopNode(nkGrabs))) & Qt::ItemIsEditable);
    EXPECT_EQ(model->data(news, Qt::EditRole).toString(), QStringLiteral("News"));
    EXPECT_TRUE(model->setData(news, QStringLiteral("Headlines")));
    load();
    // The feed is found below the new name, so its category kept its contents and was renamed
    // rather than made anew.
    EXPECT_NE(node("Headlines/Tech/Gadgets"), nullptr);
}

TEST_F(TreeFrame, OpeningANodeChoosesTheStyleOfItsKind)
{
    m_frame->defaultStyleSheet = QStringLiteral("style_blue.xsl");
    // Knows one family and returns an empty result for other files. The three names are those for
    // the overview, for a category and for a single feed.
    m_frame->FindStyleFamily = [](const QString &file) {
        return file == QLatin1String("style_blue.xsl")
            ? TStyleFamilyFiles{true, "blue_over.xsl", "blue_multi.xsl", "blue_single.xsl"}
            : TStyleFamilyFiles{};
    };
    std::vector<std::pair<int, QString>> shown;
    // Notes the kind and style of each opening in order; the kinds expected below are 1 for a
    // category, 0 for the root, 2 for a feed and 4 for a web page.
    m_frame->OnShowNode = [&](uint8_t kind, TBlogTreeNode *, const QString &style, const TMarloFilter *) {
        shown.emplace_back(kind, style);
    };
    m_frame->OpenNode(node("News"), nullptr);           // one category below: multiview
    m_frame->OpenNode(m_frame->SubscriptionsNode(), nullptr);
    m_frame->OpenNode(node("News/Daily"), nullptr);
    m_frame->OpenNode(node("Sport/Scores"), nullptr);   // a web page opens with the default style
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], std::make_pair(1, QStringLiteral("blue_multi.xsl")));
    EXPECT_EQ(shown[1], std::make_pair(0, QStringLiteral("blue_over.xsl")));
    EXPECT_EQ(shown[2], std::make_pair(2, QStringLiteral("blue_single.xsl")));
    EXPECT_EQ(shown[3], std::make_pair(4, QStringLiteral("style_blue.xsl")));
}

TEST_F(TreeFrame, CaptionsFontsAndTints)
{
    QAbstractItemModel *model = m_frame->Model();
    m_frame->AddToCount(node("News/Daily"), 3);
    const QModelIndex daily = m_frame->Model()->IndexOf(node("News/Daily"));
    EXPECT_EQ(model->data(daily).toString(), QStringLiteral("Daily (3)"));
    // Bold goes with the count: the feed has 3 articles counted, which the caption shows in
    // brackets.
    EXPECT_TRUE(model->data(daily, Qt::FontRole).value<QFont>().bold());
    m_frame->FilterFeeds(QStringLiteral("daily"));
    EXPECT_EQ(model->data(daily, Qt::BackgroundRole).value<QColor>(), QColor(0xDB, 0xE6, 0xFF));
    // Row 0 of Tech is Gadgets, which does not match "daily". The filter hides rows in the view
    // and leaves the model alone, so the index taken above stays usable.
    EXPECT_TRUE(m_frame->GetTree()->isRowHidden(0, m_frame->Model()->IndexOf(node("News/Tech"))));
    // A feed read the first time shows "Updating..." on lavender, even when it is a search hit.
    node("News/Daily")->data.ready = false;
    // The notice replaces the caption together with its count, although the 3 is still stored in
    // the node.
    EXPECT_EQ(model->data(daily).toString(), QStringLiteral("Updating..."));
    EXPECT_EQ(model->data(daily, Qt::BackgroundRole).value<QColor>(), QColor(0xE2, 0xD2, 0xF0));
    m_frame->FilterFeeds(QString());
    EXPECT_FALSE(m_frame->GetTree()->isRowHidden(0, m_frame->Model()->IndexOf(node("News/Tech"))));
    m_frame->edtSearchKeyDown(Qt::Key_Return);
    node("News/Daily")->data.ready = true;
    // With the filter emptied and the feed ready again, neither reason for a tint is left, so the
    // model returns no colour at all.
    EXPECT_FALSE(model->data(daily, Qt::BackgroundRole).isValid());
    // The hint uses the plain title without the count, followed by the address on a second line.
    EXPECT_EQ(model->data(daily, Qt::ToolTipRole).toString(), QStringLiteral("Daily\nhttp://news.example/daily.xml"));
}

} // namespace
