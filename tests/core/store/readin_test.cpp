// Reading the categories and subscriptions of a database into the subscription tree.
#include "StoreTestSupport.h"

#include "core/store/ReadInRSSFromDB.h"

#include <QDir>
#include <QFile>
#include <vector>

// The test's own tree: nodes with their record and children.
struct TBlogTreeNode {
    TBlogNodeData data;
    // A plain back pointer that owns nothing; it stays null for the root.
    TBlogTreeNode *parent = nullptr;
    // Each node is held by its own pointer, so its address stays the same when the vector grows.
    // Node pointers handed out earlier, to the reader or as a child's parent, depend on that.
    std::vector<std::unique_ptr<TBlogTreeNode>> children;
};

namespace {

using storetest::StoreTest;

class TestTree : public IBlogTree {
public:
    TBlogTreeNode *AddChild(TBlogTreeNode *parent) override
    {
        auto node = std::make_unique<TBlogTreeNode>();
        node->parent = parent;
        // The move leaves node empty, so the address to return has to be taken from the vector.
        parent->children.push_back(std::move(node));
        return parent->children.back().get();
    }
    TBlogNodeData &NodeData(TBlogTreeNode *node) override { return node->data; }

    TBlogTreeNode root;
};

// Icons that end in ".ico" and hold "icon" load; anything else raises.
class TestImages : public IImageList {
public:
    // Raises both for a file that cannot be opened and for wrong content; the name is recorded
    // only after success. Indexes start at 10, so a real icon cannot be mistaken for a default of
    // 0 or for the -1 of no icon.
    int AddIconFile(const QString &path) override
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != "icon")
            throw Exception(QStringLiteral("not an icon"));
        loaded << QFileInfo(path).fileName();
        return loaded.size() - 1 + 10;
    }
    QStringList loaded;
};

// "title[kind]{children}" of a subtree, children in order.
QString shape(const TBlogTreeNode &node)
{
    QString text = node.data.source ? node.data.source->title : QStringLiteral("root");
    text += QStringLiteral("[%1]").arg(node.data.kind);
    if (!node.children.empty()) {
        QStringList parts;
        for (const auto &child : node.children)
            parts << shape(*child);
        text += u'{' + parts.join(u',') + u'}';
    }
    return text;
}

class ReadInTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the reader takes a plain pointer to the store, which
        // must exist by then.
        StoreTest::SetUp();
        reader.tree = &tree;
        reader.rootNode = &tree.root;
        reader.store = store.get();
        reader.images = &images;
    }
    TestTree tree;
    TestImages images;
    // Declared last and so destroyed first, before the tree and the images it points to.
    TReadInRSSFromDB reader;
};

TEST_F(ReadInTest, CategoriesNestUnderTheirParentsWhateverTheirOrder)
{
    exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES "
         "(1, 'Leaf', 3), (2, 'Top', 0), (3, 'Middle', 2), (4, 'Second', 0)");
    // "Leaf" comes first in the table but needs "Middle", which needs "Top", so a category whose
    // parent has no node yet must wait its turn.
    reader.ReadCategories();
    EXPECT_EQ(shape(tree.root), "root[0]{Top[1]{Middle[1]{Leaf[1]}},Second[1]}");
    const TBlogNodeData &leaf = tree.root.children[0]->children[0]->children[0]->data;
    EXPECT_EQ(leaf.source->categoryID, 1);
    EXPECT_EQ(leaf.parentCategoryId, 3);
    // A category's node owns its record, unlike a feed's node, which points into the store.
    EXPECT_EQ(leaf.source, leaf.ownedSource.get());
    EXPECT_EQ(reader.FindCategoryNode(3), tree.root.children[0]->children[0].get());
    // Id 0 stands for the root, which is why a parentID of 0 puts a category at the top.
    EXPECT_EQ(reader.FindCategoryNode(0), &tree.root);
    EXPECT_EQ(reader.FindCategoryNode(9), nullptr);
    // Placed categories leave the store's list; what remains there is what found no parent.
    EXPECT_EQ(store->categories.Count(), 0);
}

TEST_F(ReadInTest, ACategoryWithoutItsParentGetsNoNodeAndTheWalkEnds)
{
    exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES "
         "(1, 'Top', 0), (2, 'Lost', 99), (3, 'Child', 1)");
    reader.ReadCategories();
    EXPECT_EQ(shape(tree.root), "root[0]{Top[1]{Child[1]}}");
    EXPECT_EQ(reader.FindCategoryNode(2), nullptr);
    // "Lost" stays behind as the one category that could not be placed; the walk has to stop once
    // nothing more fits, or it would never end.
    EXPECT_EQ(store->categories.Count(), 1);
}

TEST_F(ReadInTest, SourcesHangUnderTheirCategoryOrUnderSubscriptions)
{
    exec("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES (1, 'News', 0), (2, 'Lost', 50)");
    exec("INSERT INTO tblSource (ID, title, url, categoryID, sourcetype) VALUES "
         "(1, 'Feed', 'http://WWW.Example.com/rss', 1, 0), (2, 'Page', 'http://page.example/', 1, 4), "
         "(3, 'Orphan feed', 'http://orphan.example/rss', 2, 7)");
    QDir().mkpath("__personal/orlith/quillbox/favicons");
    QFile icon("__personal/orlith/quillbox/favicons/Example_com.ico");
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.write("icon");
    // Closing writes the content out, so that the reader finds the whole file.
    icon.close();

    reader.ReadAll();
    // Category 2 has no node because its parent 50 is missing, so its feed moves up to the root.
    // Source types 0 and 7 both give kind 2, a page gives kind 4.
    EXPECT_EQ(shape(tree.root), "root[0]{News[1]{Feed[2],Page[4]},Orphan feed[2]}");
    const TBlogNodeData &feed = tree.root.children[0]->children[0]->data;
    EXPECT_EQ(feed.source, store->sources.FindById(1));
    EXPECT_EQ(feed.ownedSource, nullptr);
    EXPECT_EQ(feed.iconIndex, 10);
    EXPECT_TRUE(feed.ready);
    EXPECT_EQ(feed.count, 0);
    EXPECT_EQ(images.loaded, (QStringList{"Example_com.ico"}));
    EXPECT_EQ(tree.root.children[0]->children[1]->data.iconIndex, -1); // pages get no icon
    EXPECT_EQ(tree.root.children[1]->data.iconIndex, -1);              // no icon file
}

TEST_F(ReadInTest, AnIconThatCannotBeReadGivesNoIcon)
{
    QDir().mkpath("__personal/orlith/quillbox/favicons");
    QFile icon("__personal/orlith/quillbox/favicons/broken_example.ico");
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.write("not an icon");
    icon.close();
    // The exception from the image list must end here as -1, so that one bad icon does not stop
    // the reading of the subscriptions.
    EXPECT_EQ(reader.LoadFavicon("http://broken.example/feed"), -1);
    EXPECT_EQ(reader.LoadFavicon("http://missing.example/feed"), -1);
}

} // namespace
