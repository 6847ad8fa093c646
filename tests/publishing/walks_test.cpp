// The store's walks over a fixture tree of month files (data/walks):
//   2004/05  "Old post" (before the walks that start in June 2004), an unpublished comment
//   2005/03  a published post with a comment (before the comment walk that starts in June 2005)
//   2008/03  three posts titled "Same title" (two of My Blog, one of Other Blog), "Shared"
//   2008/06  a damaged file
//   2008/12  "Year end", 2009/01  "New year" and a stale copy of "Shared" (same key, other case)
#include "platform/rtl/DateTime.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "tests/core/QtPrint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TDateTime at(int y, int m, int d, int h = 0) { return plat::EncodeDate(y, m, d) + plat::EncodeTime(h, 0, 0); }

const QString kSame1 = "{B0000000-0000-0000-0000-000000000001}";
const QString kSame2 = "{B0000000-0000-0000-0000-000000000002}";
const QString kSame3 = "{B0000000-0000-0000-0000-000000000003}";
const QString kShared = "{B0000000-0000-0000-0000-000000000004}";
const QString kYearEnd = "{C0000000-0000-0000-0000-000000000005}";
const QString kOld = "{A0000000-0000-0000-0000-000000000001}";

QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WalksTest : public ::testing::Test {
protected:
    WalksTest()
    {
        const QString source = QStringLiteral(QB_TEST_DATA "/walks");
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = folder() + file.mid(source.size() + 1);
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        m_store = std::make_unique<TLocalXML>(folder());
        m_store->Clock = [] { return at(2009, 2, 15, 12); };
        m_store->OnClear = [this](TLocalXML *) { ++m_clears; };
        m_store->OnItemLoaded = [this](TLocalXML *, TPublishItem *item) { m_reported << item->Title; };
    }

    QString folder() const { return m_dir.path() + "/"; }
    QString month(int y, int m) const { return folder() + QString::asprintf("publish/%04d/%02d/blogs.xml", y, m); }

    // The stored posts of a month as "blog|title|guid|published" lines, read without the store.
    QStringList stored(int y, int m) const
    {
        plat::XmlDocument document;
        if (!document.load(month(y, m)))
            return {"unreadable"};
        QStringList lines;
        for (const plat::XmlNode &item : document.selectNodes("/blogitems/blogitem"))
            lines << item.getAttribute("blogname") + "|" + item.selectSingleNode("title").text() + "|"
                         + item.selectSingleNode("guid").text().toUpper() + "|"
                         + item.selectSingleNode("published").text();
        return lines;
    }
    QStringList commentUrls(int y, int m) const
    {
        plat::XmlDocument document;
        document.load(month(y, m));
        QStringList urls;
        for (const plat::XmlNode &url : document.selectNodes("/blogitems/blogitem/comments/comment/url"))
            urls << url.text();
        return urls;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TLocalXML> m_store;
    int m_clears = 0;
    QStringList m_reported;
};

} // namespace

TEST_F(WalksTest, TheFixtureReadsAsExpected)
{
    ASSERT_EQ(m_store->Blogs->Count(), 2);
    m_store->LoadItemsBetween(at(2004, 1, 1), at(2009, 2, 15));
    EXPECT_EQ(m_store->Items->Count(), 9);
    // The stale copy of "Shared" in January 2009 was made in March 2008: read, not reported.
    EXPECT_EQ(m_reported.size(), 8);
}

TEST_F(WalksTest, DeleteItemByGuidRemovesEveryCopyFromJune2004On)
{
    const QByteArray damaged = readFile(month(2008, 6));
    const QByteArray may2004 = readFile(month(2004, 5));
    m_store->DeleteItemByGuid(kShared.toLower());
    EXPECT_EQ(stored(2008, 3).join(";").count("Shared"), 0);
    EXPECT_EQ(stored(2009, 1), QStringList({"Other Blog|New year|{C0000000-0000-0000-0000-000000000006}|true"}));
    EXPECT_EQ(stored(2008, 3).size(), 3);

    m_store->DeleteItemByGuid(kOld); // lies in May 2004, before the walk
    EXPECT_EQ(readFile(month(2004, 5)), may2004);
    EXPECT_EQ(readFile(month(2008, 6)), damaged);
    // The walk reads through the store: posts from June 2004 on are reported.
    EXPECT_FALSE(m_reported.contains("Old post"));
    EXPECT_TRUE(m_reported.contains("Year end"));
}

TEST_F(WalksTest, DeleteItemByTitleWithAndWithoutABlog)
{
    m_store->DeleteItemByTitle("SAME TITLE", "other blog");
    EXPECT_EQ(stored(2008, 3).join(";").count("Same title"), 2);
    EXPECT_FALSE(stored(2008, 3).join(";").contains(kSame3));

    m_store->DeleteItemByTitle("same title", "");
    EXPECT_EQ(stored(2008, 3), QStringList({"My Blog|Shared|" + kShared + "|false"}));
}

TEST_F(WalksTest, MarkPublishedTakesOnePostOfTheNamedBlog)
{
    const QByteArray damaged = readFile(month(2008, 6));
    m_store->MarkPublished("same TITLE", "Other Blog", "http://other.example/same");
    // Only the Other Blog post is marked, although two posts of My Blog come first with that title.
    EXPECT_EQ(stored(2008, 3), QStringList({"My Blog|Same title|" + kSame1 + "|false",
                                            "My Blog|Same title|" + kSame2 + "|false",
                                            "My Blog|Shared|" + kShared + "|false",
                                            "Other Blog|Same title|" + kSame3 + "|true"}));
    EXPECT_GE(m_clears, 1);
    EXPECT_EQ(readFile(month(2008, 6)), damaged);

    // Of two posts of one blog with one title, the first is marked, the other stays unpublished;
    // its comments are marked with it and its address is stored.
    m_store->MarkPublished("Same title", "My Blog", "http://my.example/same");
    const QStringList march = stored(2008, 3);
    EXPECT_TRUE(march.contains("My Blog|Same title|" + kSame1 + "|true")) << march.join("\n").toStdString();
    EXPECT_TRUE(march.contains("My Blog|Same title|" + kSame2 + "|false"));
    EXPECT_EQ(march.size(), 4);
    TLocalXML reader(folder());
    reader.Load(month(2008, 3), false, 0, 0);
    const TPublishItem *marked = reader.FindItemByGuid(kSame1);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->Url, "http://my.example/same");
    ASSERT_EQ(marked->Comments->Count(), 1);
    EXPECT_TRUE(marked->Comments->GetItem(0)->Published);
    EXPECT_EQ(marked->Content, "first of two");
}

TEST_F(WalksTest, MarkPublishedByKeyAndUnknownTitles)
{
    m_store->MarkPublished("Same title", "My Blog", "u2", kSame2.toLower());
    EXPECT_TRUE(stored(2008, 3).contains("My Blog|Same title|" + kSame2 + "|true"));
    EXPECT_TRUE(stored(2008, 3).contains("My Blog|Same title|" + kSame1 + "|false"));

    // A file name that is no post (the static site's index page) changes nothing.
    const QByteArray before = readFile(month(2008, 3));
    m_store->MarkPublished("index", "My Blog", "");
    EXPECT_EQ(readFile(month(2008, 3)), before);
}

TEST_F(WalksTest, MarkPublishedLeavesOneCopyOfAPostStoredTwice)
{
    // "Shared" lies in March 2008 and, stale, in January 2009; marking it keeps one copy, in March.
    m_store->MarkPublished("Shared", "My Blog", "");
    EXPECT_TRUE(stored(2008, 3).contains("My Blog|Shared|" + kShared + "|true"));
    EXPECT_FALSE(stored(2009, 1).join(";").contains("Shared"));
}

TEST_F(WalksTest, AddCommentToItemAppendsToTheStoredPost)
{
    TBlogComments comments;
    TBlogComment *comment = comments.AddComment("Gil", "gil@example.org", "http://gil.example/", false, 4711,
                                                "2009-02-15", "http://host/e/5/comments/9", "Great & <useful>");
    m_store->AddCommentToItem(kYearEnd.toLower(), *comment);

    plat::XmlDocument document;
    ASSERT_TRUE(document.load(month(2008, 12)));
    const plat::XmlNodeList stored = document.selectNodes("/blogitems/blogitem/comments/comment");
    ASSERT_EQ(stored.length(), 2);
    QStringList names;
    for (const plat::XmlNode &child : stored.item(1).childNodes())
        names << child.nodeName();
    EXPECT_EQ(names.join(","), "authorname,authoremail,url,authorurl,body,datecreated,commentid,published");
    EXPECT_EQ(stored.item(1).selectSingleNode("authorurl").text(), "http://gil.example/");
    EXPECT_EQ(document.selectSingleNode("/blogitems/blogitem/datemodified").text().toDouble(), at(2009, 2, 15, 12));

    TLocalXML reader(folder());
    reader.Load(month(2008, 12), false, 0, 0);
    const TBlogComment *read = reader.Items->GetItem(0)->Comments->GetItem(1);
    EXPECT_EQ(read->Body, "Great & <useful>");
    EXPECT_EQ(read->CommentId, 4711);
    EXPECT_FALSE(read->Published);
}

TEST_F(WalksTest, DeleteCommentByKey)
{
    struct Case {
        const char *key;
        bool partial;
        int y, m;
        QStringList left;
    };
    const Case cases[] = {
        // Letter case counts for a partial key.
        {"/E/9/Comments", true, 2008, 12, {"http://host/E/9/Comments/2"}},
        {"/e/9/comments", true, 2008, 12, {"http://host/E/9/Comments/2"}},
        {"/E/9/Comments", true, 2008, 12, {}},
        // A whole key is compared without regard to case.
        {"HTTP://HOST/E/7/COMMENTS/1", false, 2008, 3, {}},
        // March 2005 lies before the walk.
        {"http://host/e/2/comments/5", false, 2005, 3, {"http://host/e/2/comments/5"}},
    };
    // The first case is the state before; each later case runs on the state the earlier left.
    EXPECT_EQ(commentUrls(2008, 12), cases[0].left);
    for (size_t i = 1; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        m_store->DeleteComment(c.key, c.partial);
        EXPECT_EQ(commentUrls(c.y, c.m), c.left) << c.key;
    }
}

TEST_F(WalksTest, CountUnpublishedFromJanuary2004)
{
    int posts = -1, comments = -1;
    EXPECT_TRUE(m_store->CountUnpublished(posts, comments));
    // Posts: Old post (May 2004), three "Same title", "Shared" in March 2008. Comments: May 2004, March 2008.
    EXPECT_EQ(posts, 5);
    EXPECT_EQ(comments, 2);
    EXPECT_TRUE(m_reported.isEmpty()); // reads the files only

    m_store->MarkPublished("Old post", "", "");
    EXPECT_EQ(stored(2004, 5).size(), 1); // before the walk: nothing to find there
    for (const QString &key : {kSame1, kSame2, kSame3, kShared})
        m_store->MarkPublished("", "", "", key);
    m_store->DeleteComment("http://host/e/1/comments/1", false); // May 2004: not reached
    EXPECT_TRUE(m_store->CountUnpublished(posts, comments));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(comments, 1);
}

TEST_F(WalksTest, SavePostKeepsOneCopyInTheMonthOfItsMaking)
{
    TPublishItems items;
    items.Folder = folder();
    TBlogSettings settings(folder());
    settings.Load();

    TPublishItem *post = items.Add();
    post->Guid.clear();
    post->Title = "Saved twice";
    post->Blog = settings.Blogs.GetItem(0);
    post->DateCreated = at(2008, 3, 25, 8);
    post->Modified = false;
    post->DateModified = 0;
    post->Published = true;
    items.SavePost(post);
    EXPECT_EQ(post->Guid.size(), 38);
    EXPECT_TRUE(post->Guid.startsWith('{') && post->Guid.endsWith('}'));
    EXPECT_EQ(post->DateModified, 0); // not Modified
    EXPECT_FALSE(post->Published);

    post->Content = "changed";
    post->Modified = true;
    items.SavePost(post);
    EXPECT_GT(post->DateModified, at(2020, 1, 1));
    EXPECT_EQ(items.Count(), 1);
    const QStringList march = stored(2008, 3);
    EXPECT_EQ(march.filter("Saved twice").size(), 1);
    EXPECT_TRUE(march.contains("My Blog|Saved twice|" + post->Guid + "|false"));

    // A post from outside the collection is copied into a new one.
    TPublishItem outside;
    outside.Title = "From the editor";
    outside.Blog = settings.Blogs.GetItem(1);
    outside.DateCreated = at(2009, 1, 20);
    items.SavePost(&outside);
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.GetItem(1)->Title, "From the editor");
    EXPECT_EQ(items.GetItem(1)->Guid, outside.Guid);
    EXPECT_TRUE(stored(2009, 1).contains("Other Blog|From the editor|" + outside.Guid + "|false"));
}

// A synchronisation stores its posts in one batch: the month files must end exactly as storing the
// posts one by one (each post's stored copies of its key removed, then the post added) leaves them.
TEST_F(WalksTest, PostBatchLeavesTheFilesThatPostByPostStoringLeaves)
{
    QTemporaryDir second;
    const QString other = second.path() + "/";
    QDirIterator it(folder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = other + file.mid(folder().size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    TLocalXML batchStore(other);
    batchStore.Clock = m_store->Clock;

    TCustomBlog *mine = m_store->FindBlog("My Blog");
    ASSERT_NE(mine, nullptr);
    const auto post = [&](const QString &key, TDateTime made, const QString &title) {
        auto p = std::make_unique<TPublishItem>();
        p->Guid = key;
        p->Title = title;
        p->Content = "<p>" + title + " &amp; more\r\n  kept   blanks</p>";
        p->DateCreated = made;
        p->DateModified = made + 1;
        p->Published = true;
        p->Blog = mine;
        return p;
    };
    const auto posts = [&] {
        std::vector<std::unique_ptr<TPublishItem>> list;
        list.push_back(post(kShared.toLower(), at(2008, 12, 20), "Shared, moved")); // both stored copies go
        list.push_back(post(kOld, at(2004, 5, 3), "Old again"));        // a month the walks never visit
        list.push_back(post(kSame1, at(2008, 3, 9), "First of two"));   // replaced by the next one
        list.push_back(post(kSame1, at(2009, 1, 9), "Second of two"));
        list.push_back(post("{D0000000-0000-0000-0000-000000000001}", at(2009, 3, 2), "Ahead"));
        list.push_back(post("{D0000000-0000-0000-0000-000000000001}", at(2009, 3, 3), "Ahead again"));
        list.push_back(post("{D0000000-0000-0000-0000-000000000002}", at(2008, 6, 5), "Into the damaged month"));
        list.push_back(post(kYearEnd, at(2008, 12, 31, 23), "Year end, edited"));
        auto withExtras = post("{D0000000-0000-0000-0000-000000000003}", at(2007, 11, 1), "New month");
        withExtras->EnsureComments()->AddComment("Reader", "r@example.org", "http://r.example/", true, 7,
                                                 "2007-11-02T10:00:00Z", "http://s/c/1", "Nice <b>post</b>");
        withExtras->Enclosure = std::make_shared<TRSSItemEnclosure>();
        withExtras->Enclosure->SetValues("http://s/a.mp3", "1234", "audio/mpeg");
        list.push_back(std::move(withExtras));
        return list;
    };

    int refused = 0;
    for (const auto &p : posts()) {
        try {
            m_store->DeleteItemByGuid(p->Guid);
            m_store->AddItem(p.get());
        } catch (const std::exception &) {
            ++refused; // the damaged month takes no post
        }
    }
    TPostBatch batch(batchStore);
    for (auto &p : posts())
        batch.Add(std::move(p));
    batch.StoreAll();
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(batch.Errors.size(), 1) << batch.Errors.join("\n").toStdString();
    EXPECT_TRUE(batch.Errors[0].contains("2008/06")) << batch.Errors[0].toStdString();
    EXPECT_EQ(batch.Stored(), 8);

    QStringList files;
    QDirIterator walk(folder() + "publish", QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << walk.next().mid(folder().size());
    files.sort();
    QStringList batchFiles;
    QDirIterator batchWalk(other + "publish", QDir::Files, QDirIterator::Subdirectories);
    while (batchWalk.hasNext())
        batchFiles << batchWalk.next().mid(other.size());
    batchFiles.sort();
    ASSERT_EQ(batchFiles, files);
    for (const QString &file : files)
        EXPECT_EQ(readFile(other + file).toStdString(), readFile(folder() + file).toStdString()) << file.toStdString();

    // What the two ways agree on is what a synchronisation means.
    EXPECT_EQ(stored(2004, 5).size(), 2);
    EXPECT_EQ(stored(2009, 3), (QStringList{"My Blog|Ahead|{D0000000-0000-0000-0000-000000000001}|true",
                                            "My Blog|Ahead again|{D0000000-0000-0000-0000-000000000001}|true"}));
    EXPECT_FALSE(stored(2008, 3).join(",").contains(kShared));
    EXPECT_TRUE(stored(2009, 1).join(",").contains("Second of two"));
    EXPECT_FALSE(stored(2009, 1).join(",").contains(kShared));
    EXPECT_EQ(stored(2008, 12).join(",").count("Shared, moved"), 1);
}

TEST(PublishItems, NewPostsAndKeys)
{
    TPublishItems items;
    const TDateTime before = plat::Now();
    TPublishItem *post = items.Add();
    EXPECT_EQ(post->Title, "Blog title");
    EXPECT_TRUE(post->Modified);
    EXPECT_GE(post->DateCreated, before);
    EXPECT_EQ(post->DateModified, post->DateCreated);
    EXPECT_EQ(post->Blog, nullptr);
    EXPECT_EQ(items.FindItemID(post->ID), post);
    EXPECT_EQ(items.FindItemID(post->ID + 1), nullptr);

    TPublishItem fresh;
    EXPECT_EQ(fresh.DateModified, 0);
    EXPECT_FALSE(fresh.Comments);
    EXPECT_FALSE(fresh.Enclosure);
    const QRegularExpression key("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    EXPECT_TRUE(key.match(fresh.Guid).hasMatch()) << fresh.Guid.toStdString();
    EXPECT_NE(TPublishItem::NewGuid(), TPublishItem::NewGuid());
}
