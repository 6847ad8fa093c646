// The static site of a small post store, built from the shipped "Plain" template: every page, the
// feed and the archives against golden copies (QB_UPDATE_GOLDEN=1 writes them anew), the feed read
// back by the program's own feed reader, and the faults that matter: hostile comments, titles
// that would leave the blog's folder, local files that are no pictures, posts without a date.
#include "feeds/qxRDF.h"
#include "platform/rtl/DateTime.h"
#include "publishing/Blogs.h"
#include "publishing/PublishItem.h"
#include "publishing/StaticSite.h"
#include "tests/core/QtPrint.h"
#include "tests/support/HttpTestServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <cstdlib>

namespace {

// A file that cannot be opened reads as "<missing>" and not as empty bytes, so a page that was
// never written cannot pass for an empty one in a comparison.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first, so callers may name files in folders that do not exist yet. The
// function returns void because ASSERT_TRUE needs that; a failed open leaves only this helper, and
// the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Adds the fraction of the day to the whole day, so at(2007, 3, 10, 10, 20) is 10:20 on that day
// and leaving out the time means midnight. The store uses a plain 0 for a date that is not set.
TDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return plat::EncodeDate(y, m, d) + plat::EncodeTime(h, min, 0);
}

// The keys are paths relative to the folder and the map sorts them, so two trees compare equal
// wherever they lie and in whatever order the file system lists them.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        result.insert(QDir(folder).relativeFilePath(file), readFile(file));
    }
    return result;
}

// Fixed zone and locale for the dates and month names of the pages.
class StaticSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TZ and the default locale belong to the whole process, so the old zone is kept here for
        // TearDown. The C library reads a changed TZ reliably only after tzset().
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Oslo");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The trailing "/" matters: the paths below are made by plain appending.
        m_data = m_dir.path() + "/data/";
        QDir().mkpath(m_data + "publish/templates");
        QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/publish/templates/Plain.templ"),
                    m_data + "publish/templates/Plain.templ");
        // Two pictures with one file name but different bytes show whether the second overwrites
        // the first. The blank and the brackets in the name must be percent-encoded in addresses,
        // but not on disk.
        writeFile(m_dir.path() + "/pics/cat (1).jpg", "JPEGDATA");
        writeFile(m_dir.path() + "/other/cat (1).jpg", "OTHER PICTURE");
        writeFile(m_dir.path() + "/secret.txt", "private");

        m_blog.Name = "My Blog";
        m_blog.Link = "http://blog.example/ann"; // the trailing "/" is added
        m_blog.Description = "Notes & <things>";
        m_blog.Copyright = "(c) Ann";
        m_blog.Language = "en";
        m_blog.AuthorName = "Ann <Author>";
        m_blog.AuthorEmail = "ann@example.org";
        // The blanks are deliberate: the tests hand this value to LoadTemplate as it is, and it
        // still has to find Plain.templ.
        m_blog.Template = " Plain.templ ";
        m_blog.ItemsOnIndex = 2;
        m_blog.CommentsEnabled = true;
        m_blog.CommentsEmail = "comments@example.org";
        m_blog.Profile.NickName = "annie";
        m_blog.Profile.AboutMe = "I <3 boats";
        m_blog.Profile.Gender = 1;
        m_blog.Profile.Age = 30;
        m_blog.Profile.Interests = "boats & knots";
        TBlogRoll *roll = m_blog.EnsureBlogRoll();
        // The entries are added with the indexes 2, 1, 0 and 3, so a list in order of adding
        // cannot be mistaken for one sorted by SortIndex.
        const struct {
            const char *title, *url;
            int index;
        } rollEntries[] = {{"Second", "http://two.example/", 2}, {"First", "https://one.example/", 1},
                           {"Hidden", "http://hidden.example/", 0}, {"Bad <i>", "javascript:alert(1)", 3}};
        for (const auto &e : rollEntries) {
            TBlogRollEntry *entry = roll->AddEntry();
            entry->Title = e.title;
            entry->Url = e.url;
            entry->SortIndex = e.index;
        }
        m_other.Name = "Other";
    }

    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        // A null array means TZ was not set at all, which differs from set but empty, so the
        // variable is removed again in that case.
        if (m_oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }

    TPublishItem *post(const QString &title, TDateTime created, TDateTime modified, const QString &content,
                       TCustomBlog *blog = nullptr)
    {
        // The item is owned by m_items and the caller gets a plain pointer. It stays valid when
        // the vector grows, because only the unique_ptr moves and not the item. A null blog stands
        // for m_blog.
        auto item = std::make_unique<TPublishItem>();
        item->Title = title;
        item->DateCreated = created;
        item->DateModified = modified;
        item->Content = content;
        item->Blog = blog ? blog : &m_blog;
        // The number is the count of items made so far plus one, padded to 12 digits: the first
        // post ends in 000000000001. A second call of store() in the same test therefore gives its
        // posts the numbers 5 to 8, and an extra post() before it shifts them.
        item->Guid = QStringLiteral("{00000000-0000-0000-0000-%1}").arg(m_items.size() + 1, 12, 10, QLatin1Char('0'));
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }

    // The small store: three posts of the blog in two months, one of another blog, one undated.
    std::vector<TStaticSite::TPost> store()
    {
        // Each call makes new items, so calling it twice in a test gives equal posts with
        // different Guids.
        std::vector<TStaticSite::TPost> posts;
        // One picture address stands in double quotes and one in single quotes, and both must be
        // found. The link to a text file uses the same "file:" scheme but shows nothing, so it
        // must not be treated as a picture.
        TPublishItem *first = post("My first post", at(2007, 3, 10, 10, 20), at(2007, 3, 11, 8, 0),
                                   "<p>Look: <img src=\"file://" + m_dir.path() + "/pics/cat%20(1).jpg\"> and "
                                   "<img src='file://" + m_dir.path() + "/other/cat%20(1).jpg'>, not "
                                   "<a href=\"file:///home/ann/secret.txt\">this</a>.</p>");
        // The three comments cover markup in the name, the address and the text, an ordinary
        // comment whose "&" must be escaped, and one with no text at all.
        first->EnsureComments()->AddComment("<b>Eve</b>", "eve@example.org", "", false, 7, "2007-03-12",
                                            "javascript:alert(2)", "<script>alert(1)</script>\nsecond line");
        first->EnsureComments()->AddComment("Bob", "bob@example.org", "", true, 8, "2007-03-13",
                                            "http://bob.example/?a=1&b=2", "Nice & short");
        first->EnsureComments()->AddComment("Empty", "", "", true, 9, "", "", "");
        first->Enclosure = std::make_shared<TRSSItemEnclosure>();
        first->Enclosure->SetValues("http://media.example/a.mp3", "1234", "audio/mpeg");
        posts.push_back({first, true});
        // With 0 as the modified date the created date has to serve: the feed test expects 2 April
        // 2007 for this post.
        posts.push_back({post("../../outside", at(2007, 4, 2), 0, "<p>dots</p>"), true});
        // The title holds characters that cannot stay in a file name, and the content holds text
        // that looks like template tags, which must not be filled in. With false as its second
        // value the post gets no entry in PostPages, yet it still appears in the feed.
        posts.push_back({post("Slash / back \\ colon: what?", at(2007, 4, 5, 12), at(2007, 4, 6, 9, 30),
                              "<p>Tags in content stay: &lt;$BlogItemTitle$&gt; <$BlogURL$></p>"),
                         false});
        // Belongs to m_other, so a site built for m_blog has to leave it out; neither PostPages
        // nor the feed may name it.
        posts.push_back({post("Other blog's post", at(2007, 4, 3), 0, "<p>other</p>", &m_other), true});
        return posts;
    }

    QTemporaryDir m_dir;
    QString m_data;
    QByteArray m_oldTz;
    TFtpBlog m_blog;
    TFtpBlog m_other;
    // Owns the posts, while the TPost lists hold plain pointers to them. Declared after the blogs,
    // it is destroyed before them, so no item outlives the blog it points to.
    std::vector<std::unique_ptr<TPublishItem>> m_items;
};

TEST_F(StaticSiteTest, TheSmallSiteMatchesItsGoldenCopy)
{
    TStaticSite site(m_data, m_blog);
    ASSERT_NO_THROW(site.Build(site.LoadTemplate(m_blog.Template), store()));
    // A second run lists the archive pages of the first.
    ASSERT_NO_THROW(site.Build(site.LoadTemplate(m_blog.Template), store()));
    // The temporary folder has a new name in each run, so a local path that slipped into a page
    // would break this comparison.
    const QMap<QString, QByteArray> built = tree(site.SiteFolder());
    const QString golden = QStringLiteral(QB_TEST_DATA "/site");
    // The old golden folder is removed first, so files the site no longer writes do not linger.
    // The comparison below then runs against the copy just written, which means that in this mode
    // it says nothing about correctness.
    if (qEnvironmentVariableIsSet("QB_UPDATE_GOLDEN")) {
        QDir(golden).removeRecursively();
        for (auto it = built.begin(); it != built.end(); ++it)
            writeFile(golden + u'/' + it.key(), it.value());
    }
    const QMap<QString, QByteArray> expected = tree(golden);
    // Comparing the names first reports files that are missing or too many; the loop then goes
    // through the expected files only and compares text, to give readable differences.
    EXPECT_EQ(built.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(QString::fromUtf8(built.value(it.key())).toStdString(), QString::fromUtf8(it.value()).toStdString())
            << it.key().toStdString();
    // Only the two posts of this blog stored with true are here. The title "../../outside" has
    // become plain "outside" inside its month folder.
    EXPECT_EQ(site.PostPages.keys(), QStringList({"2007/03/My first post.htm", "2007/04/outside.htm"}));
}

TEST_F(StaticSiteTest, NothingFromOutsideBecomesMarkupOrLeavesTheFolder)
{
    TStaticSite site(m_data, m_blog);
    ASSERT_NO_THROW(site.Build(site.LoadTemplate(m_blog.Template), store()));
    const QString page = QString::fromUtf8(readFile(site.SiteFolder() + "2007/03/My first post.htm"));
    EXPECT_FALSE(page.contains("<script>alert(1)")) << page.toStdString();
    // The markup of the comment is escaped, while its line break becomes a real "<br />", so the
    // escaping has to come before the break is put in.
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;<br />second line"));
    EXPECT_FALSE(page.contains("javascript:"));
    EXPECT_TRUE(page.contains("&lt;b&gt;Eve&lt;/b&gt;"));
    EXPECT_TRUE(page.contains("<a href=\"http://bob.example/?a=1&amp;b=2\" rel=\"nofollow\">Bob</a>"));
    // Pictures the post shows are copied (a second picture of the same name gets its own), other
    // local files are not.
    EXPECT_EQ(readFile(site.SiteFolder() + "images/cat (1).jpg"), "JPEGDATA");
    // The second picture of the same name gets "-2" before its suffix, and its bytes show that
    // neither copy replaced the other.
    EXPECT_EQ(readFile(site.SiteFolder() + "images/cat (1)-2.jpg"), "OTHER PICTURE");
    // On disk the name keeps its blank and brackets; in the address they are %20, %28 and %29.
    EXPECT_TRUE(page.contains("src=\"http://blog.example/ann/images/cat%20%281%29.jpg\""));
    EXPECT_FALSE(QFileInfo::exists(site.SiteFolder() + "images/secret.txt"));
    // Every file lies inside the blog's folder.
    QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The exceptions are the files SetUp laid down itself. Whatever else lies in the temporary
        // folder was written by the build and must be under SiteFolder().
        if (!file.startsWith(m_dir.path() + "/pics") && !file.startsWith(m_dir.path() + "/other") &&
            file != m_dir.path() + "/secret.txt" && !file.contains("/publish/templates/"))
            EXPECT_TRUE(file.startsWith(site.SiteFolder())) << file.toStdString();
    }
}

// The first publish already lists its archive pages; a profile never filled in says nothing; the
// sound a post plays and its enclosure name the site's own address of the one file on the site.
TEST_F(StaticSiteTest, FirstRunArchivesUnsetProfileAndMediaOnTheSite)
{
    // Replaces the profile filled in by SetUp with a default one, so the index must show neither a
    // gender nor an age line.
    m_blog.Profile = TBlogProfile();
    // This folder is already inside the site, named after the blog. The sound in it needs no copy,
    // unlike tune.ogg below, which lies outside and has to be brought in.
    const QString media = m_data + "publish/My Blog/media/";
    writeFile(media + "first show.mp3", "MP3DATA");
    writeFile(m_dir.path() + "/music/tune.ogg", "OGGDATA");
    const QString show = "file://" + QString(media).replace(" ", "%20") + "first%20show.mp3";
    TPublishItem *podcast = post("Podcast", at(2007, 5, 1), 0,
                                 "<p><audio src=\"" + show + "\" controls=\"controls\"></audio>"
                                 "<audio src=\"file://" + m_dir.path() + "/music/tune.ogg\"></audio></p>");
    podcast->Enclosure = std::make_shared<TRSSItemEnclosure>();
    podcast->Enclosure->SetValues(show, "7", "audio/mpeg");
    std::vector<TStaticSite::TPost> posts = store();
    posts.push_back({podcast, true});
    TStaticSite site(m_data, m_blog);
    ASSERT_NO_THROW(site.Build(site.LoadTemplate(m_blog.Template), posts));

    const QString index = QString::fromUtf8(readFile(site.SiteFolder() + "index.htm"));
    EXPECT_TRUE(index.contains("<a href=\"http://blog.example/ann/archive/March_2007.htm\">March 2007</a>"))
        << index.toStdString();
    EXPECT_FALSE(index.contains("Gender:")) << index.toStdString();
    EXPECT_FALSE(index.contains("Age:")) << index.toStdString();

    const QString page = QString::fromUtf8(readFile(site.SiteFolder() + "2007/05/Podcast.htm"));
    const QString feed = QString::fromUtf8(readFile(site.SiteFolder() + "rss.xml"));
    // The podcast is the newest post, so it is on the index even with ItemsOnIndex at 2, and the
    // same addresses can be looked for in all three files.
    for (const QString &text : {page, feed, index}) {
        EXPECT_TRUE(text.contains("http://blog.example/ann/media/first%20show.mp3")) << text.toStdString();
        EXPECT_TRUE(text.contains("http://blog.example/ann/media/tune.ogg")) << text.toStdString();
        // No local address may be left, neither as a "file:" link nor as a bare path.
        EXPECT_FALSE(text.contains("file:")) << text.toStdString();
        EXPECT_FALSE(text.contains(m_dir.path())) << text.toStdString();
    }
    EXPECT_TRUE(feed.contains("url=\"http://blog.example/ann/media/first%20show.mp3\"")) << feed.toStdString();
    // One file on the site for the page and the enclosure: where the recorder put it.
    int copies = 0;
    QDirIterator it(site.SiteFolder(), QDir::Files, QDirIterator::Subdirectories);
    // Counts by content and not by name, so a second copy under another name, such as one with
    // "-2", would be noticed too.
    while (it.hasNext())
        copies += readFile(it.next()) == "MP3DATA" ? 1 : 0;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(readFile(site.SiteFolder() + "media/tune.ogg"), "OGGDATA");

    // A profile with something in it is shown, an unset age left out.
    m_blog.Profile.Gender = 1;
    m_blog.Profile.Interests = "knots";
    TStaticSite again(m_data, m_blog);
    ASSERT_NO_THROW(again.Build(again.LoadTemplate(m_blog.Template), posts));
    const QString shown = QString::fromUtf8(readFile(again.SiteFolder() + "index.htm"));
    // Age was not set again after the reset, so the text goes straight from the gender to the
    // interests.
    EXPECT_TRUE(shown.contains("<p>Gender:female <br>Interests: knots</p>")) << shown.toStdString();
}

TEST_F(StaticSiteTest, SafeFileNamesFromTitles)
{
    // Forbidden characters and control characters are dropped, not replaced: "line\nbreak" becomes
    // "linebreak". Dots at either end go as well. When nothing is left, as with "..", the name is
    // "post-" and the Guid without its braces.
    const struct {
        const char *title;
        const char *name;
    } cases[] = {
        {"My first post", "My first post"},
        {"../../etc/passwd", "etcpasswd"},
        {"..", "post-ABC"},
        {"a\\b:c*d?e\"f<g>h|i", "abcdefghi"},
        {"  line\nbreak\t ", "linebreak"},
        {"trailing dots...", "trailing dots"},
        {"", "post-ABC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TStaticSite::SafeFileTitle(QString::fromUtf8(c.title), "{ABC}"), c.name) << c.title;
    // Long titles are cut: 300 characters come back as 120.
    EXPECT_EQ(TStaticSite::SafeFileTitle(QString(300, u'x'), "").size(), 120);
}

TEST_F(StaticSiteTest, TheFeedReadsBackWithTheSameTitlesLinksAndDates)
{
    TStaticSite site(m_data, m_blog);
    auto posts = store();
    posts.push_back({post("Undated", 0, 0, "<p>no date</p>"), true});
    // The limit of 2 from SetUp is lower than the four posts this test wants to see together, so
    // it is raised before Build runs.
    m_blog.ItemsOnIndex = 10;
    ASSERT_NO_THROW(site.Build(site.LoadTemplate(m_blog.Template), posts));
    const QByteArray rss = readFile(site.SiteFolder() + "rss.xml");
    // Day 0 of a TDateTime falls in December 1899, so that year in the feed would mean the undated
    // post had been given its zero as a real date.
    EXPECT_FALSE(rss.contains("1899")) << rss.constData();

    qbtest::HttpTestServer server;
    // The handler keeps its own copy of the bytes and is registered before the server starts, so
    // the reader's first request already finds it.
    server.on("/rss.xml", [rss](const qbtest::HttpRequest &) { return qbtest::HttpResponse::ok(rss, "application/rss+xml"); });
    server.start();
    TqxRDF reader(server.url("/rss.xml"));
    ASSERT_TRUE(reader.loaded) << rss.constData();
    auto channel = reader.GetChannelInfo();
    EXPECT_EQ(channel->title, "My Blog");
    EXPECT_EQ(channel->description, "Notes & <things>");
    auto items = reader.GetItems();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4u); // newest first; the undated post last
    // The dates are the modified ones where set: the first post was created on 5 April but carries
    // 6 April, 09:30. The offset follows the day, +0100 on 11 March and +0200 in April after the
    // change to summer time. Dropping "/" from "Slash / back" leaves two blanks, hence "%20%20" in
    // the link.
    const struct {
        const char *title, *link, *date;
    } expected[] = {
        {"Slash / back \\ colon: what?", "http://blog.example/ann/2007/04/Slash%20%20back%20%20colon%20what.htm",
         "Fri, 06 Apr 2007 09:30:00 +0200"},
        {"../../outside", "http://blog.example/ann/2007/04/outside.htm", "Mon, 02 Apr 2007 00:00:00 +0200"},
        {"My first post", "http://blog.example/ann/2007/03/My%20first%20post.htm", "Sun, 11 Mar 2007 08:00:00 +0100"},
        {"Undated", "http://blog.example/ann/undated/Undated.htm", nullptr},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ((*items)[i]->title, expected[i].title);
        EXPECT_EQ((*items)[i]->link, expected[i].link);
        // For the undated post only the presence of some date is checked, not its value.
        if (expected[i].date)
            EXPECT_EQ((*items)[i]->date, expected[i].date);
        else
            EXPECT_FALSE((*items)[i]->date.isEmpty());
    }
    // Item 2 is "My first post". Its picture must have the site's address in the feed too, since a
    // feed reader cannot open a local file.
    EXPECT_TRUE((*items)[2]->htmlDescription.contains("<img src=\"http://blog.example/ann/images/cat%20%281%29.jpg\">"))
        << (*items)[2]->htmlDescription.toStdString();
    EXPECT_EQ((*items)[2]->enclosure, "http://media.example/a.mp3");
}

TEST_F(StaticSiteTest, ABlogWithoutPostsWritesNoIndexAndAMissingTemplateRaises)
{
    // With no posts the build must finish without raising and leave no index.htm behind.
    TStaticSite site(m_data, m_blog);
    ASSERT_NO_THROW(site.Build(site.LoadTemplate(m_blog.Template), {}));
    EXPECT_FALSE(QFileInfo::exists(site.SiteFolder() + "index.htm"));
    EXPECT_THROW(site.LoadTemplate("missing.templ"), Exception);
    EXPECT_THROW(site.LoadTemplate("../../secret.txt"), Exception);
}

TEST(StaticSiteMarkup, BlocksAndTags)
{
    // ReplaceBlock changes the first complete pair only, RemoveBlocks takes out each complete
    // pair. Both leave an opening mark without its closing one as it stands, so a broken template
    // loses no text.
    EXPECT_EQ(TStaticSite::ReplaceBlock("a<X>b</X>c<X>d</X>", "X", "-"), "a-c<X>d</X>");
    EXPECT_EQ(TStaticSite::ReplaceBlock("a<X>b", "X", "-"), "a<X>b");
    EXPECT_EQ(TStaticSite::RemoveBlocks("a<X>b</X>c<X>d</X>e<X>f", "X"), "ace<X>f");
    EXPECT_EQ(TStaticSite::RemoveBlocks("<x>b</x>", "X"), "<x>b</x>"); // block names keep their case
    // Unlike block names, tags match in any case, and each occurrence is replaced.
    EXPECT_EQ(TStaticSite::ReplaceTag("<$blogurl$> <$BlogURL$>", "<$BlogURL$>", "u"), "u u");
    const auto parts = TStaticSite::SplitAtBloggerBlock("h<Blogger>b</Blogger>t");
    EXPECT_EQ(parts.Head, "h");
    EXPECT_EQ(parts.Body, "b");
    EXPECT_EQ(parts.Tail, "t");
    // The block is written once for each row, with that row's values put in. The comma inside the
    // block is repeated with it, so two rows give "1,2,". No rows remove the block together with
    // its marks.
    EXPECT_EQ(TStaticSite::RepeatBlock("[<R><$A$>,</R>]", "R", {{{"<$A$>", "1"}}, {{"<$A$>", "2"}}}), "[1,2,]");
    EXPECT_EQ(TStaticSite::RepeatBlock("[<R><$A$></R>]", "R", {}), "[]");
    // Splitting gives one part more than there are separators, so 11 parts mean ten line ends of
    // the form "\r\n".
    EXPECT_EQ(TStaticSite::BuildCommentForm("http://b/blogcomments.asp", "a@b", "{G}").split("\r\n").size(), 11);
}

TEST(StaticSiteValues, DatesAndAddresses)
{
    const QByteArray oldTz = qgetenv("TZ");
    const struct {
        const char *zone, *date;
    } zones[] = {{"Europe/Oslo", "Tue, 04 Mar 2008 10:20:00 +0100"}, {"America/New_York", "Tue, 04 Mar 2008 10:20:00 -0500"},
                 {"Asia/Kolkata", "Tue, 04 Mar 2008 10:20:00 +0530"}};
    // The same clock time is written in each zone and only the offset changes, so the value is
    // taken as local time and not converted. On 4 March 2008 summer time had not begun in New
    // York, hence -0500. Kolkata covers an offset that is not a whole hour.
    for (const auto &z : zones) {
        qputenv("TZ", z.zone);
        tzset();
        EXPECT_EQ(TStaticSite::RfcDate(plat::EncodeDate(2008, 3, 4) + plat::EncodeTime(10, 20, 0)), z.date);
    }
    qputenv("TZ", oldTz);
    tzset();
    // An accepted address comes back escaped for use inside an attribute: "&" and the quotes
    // become entities.
    EXPECT_EQ(TStaticSite::SafeUrl("http://a.example/?x=1&y=\"2\""), "http://a.example/?x=1&amp;y=&quot;2&quot;");
    // The scheme is compared in any case. A refused address becomes "#", so the caller still has a
    // value to put into the link.
    EXPECT_EQ(TStaticSite::SafeUrl("JavaScript:alert(1)"), "#");
    EXPECT_EQ(TStaticSite::SafeUrl("data:text/html,x"), "#");
    EXPECT_EQ(TStaticSite::SafeUrl("mailto:a@b.example"), "mailto:a@b.example");
}

} // namespace
