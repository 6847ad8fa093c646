/*
 * Runs a month-by-month XML post store against a temporary folder and checks both the files it
 * writes and the posts it reads back. Posts are built outside the store, handed to it through
 * AddItem, and land in one blogs.xml per year and month. Load reads one such file into Items,
 * while LoadItemsBetween and LoadItemsForFilter walk over months and report posts through
 * OnItemLoaded. The fixture collects those reports in a title list that OnClear empties, so the
 * list shows the latest range read. Hand-written files cover lenient reading, broken values and
 * damaged XML, and the last tests cover failed saves, blog lookup and number format.
 */
#include "core/MarloFilter.h"
#include "core/qxDateUtils.h"
#include "platform/rtl/DateTime.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "tests/core/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Adds a day fraction to a whole day number, so at(2008, 7, 14, 18) is 39643.75: day 39643 plus
// 18/24.
TDateTime at(int y, int m, int d, int h = 0, int n = 0) { return plat::EncodeDate(y, m, d) + plat::EncodeTime(h, n, 0); }

// A file that can't be opened gives the same empty array as an empty file, so callers compare with
// bytes that are not empty.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT inside leaves only this helper, not the calling test, and needs the void return type.
// The folder part is everything before the last slash and is made first, because QFile creates no
// folders.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(name.left(name.lastIndexOf('/')));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The store works on m_blogs and on files in m_dir, so both are declared before m_store and are
// destroyed after it.
class LocalXMLTest : public ::testing::Test {
protected:
    LocalXMLTest()
    {
        // Index 0 is the plain blog that post() uses. Index 1 has a name with an ampersand, angle
        // brackets and Greek letters, which must survive being written as the blogname attribute.
        m_blogs.Add<TBloggerBlog>()->Name = "My Blog";
        m_blogs.Add<TFtpBlog>()->Name = QString::fromUtf8("Ωμέγα & <co>");
        m_store = TLocalXML::CreateWithBlogs(&m_blogs);
        // The trailing slash belongs to the folder; month() below builds the same paths with its
        // own slash.
        m_store->Folder = m_dir.path() + "/";
        // A read announces itself here before its posts arrive, so emptying m_loaded leaves the
        // titles of the newest read only. m_clears counts the announcements.
        m_store->OnClear = [this](TLocalXML *sender) {
            EXPECT_EQ(sender, m_store.get());
            ++m_clears;
            m_loaded.clear();
        };
        m_store->OnItemLoaded = [this](TLocalXML *, TPublishItem *item) { m_loaded << item->Title; };
    }

    // A post of the first blog, made outside any collection.
    std::unique_ptr<TPublishItem> post(const QString &title, TDateTime created)
    {
        // The blog must be set by hand, since no collection owns this post that could supply it.
        auto item = std::make_unique<TPublishItem>();
        item->Title = title;
        item->DateCreated = created;
        item->Blog = m_blogs.GetItem(0);
        item->Content = "<p>" + title + "</p>";
        return item;
    }
    // The temporary post is destroyed at the end of the statement, so later checks can only see
    // what the store took over during AddItem.
    void add(const QString &title, TDateTime created) { m_store->AddItem(post(title, created).get()); }
    // Zero-padded: month(2008, 3) ends in /publish/2008/03/blogs.xml.
    QString month(int y, int m) const { return m_dir.path() + QString::asprintf("/publish/%04d/%02d/blogs.xml", y, m); }

    QTemporaryDir m_dir;
    TBlogs m_blogs;
    std::unique_ptr<TLocalXML> m_store;
    int m_clears = 0;
    QStringList m_loaded;
};

} // namespace

// Each case goes through both the writer and the reader with its text in the title, the content
// and a comment body, and must come back character for character.
TEST_F(LocalXMLTest, AwkwardPostsRoundTrip)
{
    struct Case {
        const char *what;
        QString title;
        QString content;
    };
    // The texts aim at what XML would alter: "]]>" ends a CDATA section early, a parser turns a
    // raw "\r\n" into "\n", and outer blanks may be trimmed. The empty title must read back as
    // empty and not as the default "Blog title" that a post without a title element gets.
    const Case cases[] = {
        {"entities", "Fish &amp; chips < \"quoted\" > 'single'", "<p>&nbsp;&copy; &amp;amp; &#169; &lt;tag&gt;</p>"},
        {"CDATA ends", "a ]]> b", "<![CDATA[ inside ]]> and ]]]]><![CDATA[> again"},
        {"non-Latin", QString::fromUtf8("Ærøskøbing 東京 Ωμέγα 🐟"), QString::fromUtf8("<p dir=\"rtl\">שלום עולם</p>")},
        {"blanks and lines", "  spaced  ", "\n  <pre>\tline one\r\n  line two\n</pre>  \n"},
        {"empty", "", ""},
        {"markup in the title", "<b>bold</b> title", "<script>alert('x')</script>"},
    };
    TDateTime created = at(2008, 3, 1, 9);
    for (const Case &c : cases) {
        auto item = post(c.title, created);
        item->Content = c.content;
        item->Url = "http://my.example/post?a=1&b=2";
        item->AuthorName = QString::fromUtf8("Ånn");
        item->AuthorEmail = "ann@example.org";
        // 0.125 of a day is three hours, a fraction that binary floating point holds exactly.
        item->DateModified = created + 0.125;
        item->Published = true;
        // Replaces the blog set by post(), so that the name with markup characters is looked up
        // again on reading.
        item->Blog = m_blogs.GetItem(1);
        auto enclosure = std::make_shared<TRSSItemEnclosure>();
        enclosure->SetValues("http://media.example/a b&c.mp3", "123456", "audio/mpeg");
        item->Enclosure = enclosure;
        item->EnsureComments()->AddComment(QString::fromUtf8("Zoë"), "z@example.org", "http://z.example/?q=1&r=2", true,
                                           77, "2008-03-02 10:00", "http://host/c/1", c.content);
        m_store->AddItem(item.get());
        // One day per case puts the six posts on 1 to 6 March, all in the same month file.
        created += 1;
    }

    m_store->Load(month(2008, 3), false, 0, 0);
    ASSERT_EQ(m_store->Items->Count(), int(std::size(cases)));
    created = at(2008, 3, 1, 9);
    // The posts come back in the order they were added, so index i matches cases[i], and created
    // is stepped along in the same way.
    for (int i = 0; i < m_store->Items->Count(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        const TPublishItem *read = m_store->Items->GetItem(i);
        EXPECT_EQ(read->Title, c.title);
        EXPECT_EQ(read->Content, c.content);
        EXPECT_EQ(read->Url, "http://my.example/post?a=1&b=2");
        EXPECT_EQ(read->AuthorName, QString::fromUtf8("Ånn"));
        EXPECT_EQ(read->AuthorEmail, "ann@example.org");
        EXPECT_DOUBLE_EQ(read->DateCreated, created);
        EXPECT_DOUBLE_EQ(read->DateModified, created + 0.125);
        EXPECT_TRUE(read->Published);
        // Filling in the fields while reading must not leave the post marked as changed.
        EXPECT_FALSE(read->Modified);
        EXPECT_EQ(read->Blog, m_blogs.GetItem(1));
        ASSERT_TRUE(read->Enclosure);
        EXPECT_EQ(read->Enclosure->Url, "http://media.example/a b&c.mp3");
        EXPECT_EQ(read->Enclosure->Length, "123456");
        EXPECT_EQ(read->Enclosure->Type, "audio/mpeg");
        ASSERT_TRUE(read->Comments);
        ASSERT_EQ(read->Comments->Count(), 1);
        const TBlogComment *comment = read->Comments->GetItem(0);
        EXPECT_EQ(comment->AuthorName, QString::fromUtf8("Zoë"));
        EXPECT_EQ(comment->AuthorUrl, "http://z.example/?q=1&r=2");
        EXPECT_EQ(comment->CommentId, 77);
        EXPECT_EQ(comment->DateCreated, "2008-03-02 10:00");
        EXPECT_EQ(comment->Url, "http://host/c/1");
        EXPECT_EQ(comment->Body, c.content);
        EXPECT_TRUE(comment->Published);
        created += 1;
    }
}

// The creation date alone picks the file. The cases sit on both sides of a month end and of a year
// end, where a wrong rounding of the day fraction would choose the neighbouring file.
TEST_F(LocalXMLTest, APostLiesInTheMonthItWasMade)
{
    const std::pair<TDateTime, QString> cases[] = {
        {at(2008, 3, 31, 23, 30), "/publish/2008/03/blogs.xml"},
        {at(2008, 4, 1, 0, 0), "/publish/2008/04/blogs.xml"},
        {at(2008, 12, 31, 23, 59), "/publish/2008/12/blogs.xml"},
        {at(2009, 1, 1, 0, 1), "/publish/2009/01/blogs.xml"},
        {at(2012, 2, 29, 12), "/publish/2012/02/blogs.xml"},
    };
    for (const auto &[date, file] : cases) {
        EXPECT_EQ(m_store->MonthFileName(date), m_dir.path() + file);
        add("post", date);
        EXPECT_TRUE(QFile::exists(m_dir.path() + file)) << file.toStdString();
    }
    // A new month file holds the declaration and one post.
    const QByteArray bytes = readFile(month(2012, 2));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\"?>")) << bytes.constData();
    // The trailing blank in the search text keeps the root element "<blogitems>" out of the count.
    EXPECT_EQ(bytes.count("<blogitem "), 1);
}

TEST_F(LocalXMLTest, RangeReadsAcrossMonthsAndTheYearBoundary)
{
    add("before the range", at(2008, 12, 15, 11));
    add("first", at(2008, 12, 15, 12));
    add("year end", at(2008, 12, 31, 23, 59));
    add("new year", at(2009, 1, 1, 0, 0));
    add("february", at(2009, 2, 1, 8));
    add("last day late", at(2009, 2, 2, 23));
    add("after the range", at(2009, 2, 3, 0, 1));

    // The lower bound counts to the minute: 11:00 on 15 December is out and 12:00 is in. The upper
    // bound counts by day: 23:00 on 2 February is in although the bound says 10:00, and 00:01 on
    // the 3rd is out.
    m_store->LoadItemsBetween(at(2008, 12, 15, 12), at(2009, 2, 2, 10));
    EXPECT_EQ(m_clears, 1);
    EXPECT_EQ(m_loaded, QStringList({"first", "year end", "new year", "february", "last day late"}));
    // The first month is read whole: the early post stays in Items, unreported.
    ASSERT_EQ(m_store->Items->Count(), 7);
    EXPECT_EQ(m_store->Items->GetItem(0)->Title, "before the range");
    // One entry per day that has reported posts: 15 and 31 December, 1 January, 1 and 2 February.
    EXPECT_EQ(m_store->DayCounts.Count(), 5);

    // A second read replaces the day counts.
    add("another new year post", at(2009, 1, 1, 18));
    m_store->LoadItemsBetween(at(2009, 1, 1), at(2009, 1, 31));
    EXPECT_EQ(m_loaded, QStringList({"new year", "another new year post"}));
    ASSERT_EQ(m_store->DayCounts.Count(), 1);
    EXPECT_EQ(m_store->DayCounts[0], TqxDateUtils::DefaultText(at(2009, 1, 1)));
    EXPECT_EQ(m_store->DayCount(0), 2);
    EXPECT_EQ(m_store->Items->Count(), 2);

    TDateFilter filter;
    // The same midnight at both ends still covers the whole day, so the post made at 8:00 is
    // found.
    filter.dateFrom = at(2009, 2, 1);
    filter.dateTo = at(2009, 2, 1);
    m_store->LoadItemsForFilter(filter);
    EXPECT_EQ(m_loaded, QStringList({"february"}));
}

TEST_F(LocalXMLTest, ReadingRulesOfStoredFiles)
{
    // The first post names a blog that isn't in the list and is dropped, which leaves two of
    // three. The others try a blog name and element names in other letter cases, a repeated
    // element, where the last one wins, and a comment without a number.
    writeFile(month(2008, 5),
              "<?xml version=\"1.0\"?><blogitems>"
              "<blogitem blogname=\"Gone Blog\"><title>unknown blog</title><datecreated>39580</datecreated></blogitem>"
              "<blogitem blogname=\"my blog\"><TITLE>twice</TITLE><content>old</content><content>new</content>"
              "<datecreated>39580,5</datecreated><Published>TRUE</Published><guid>{G-1}</guid><comments>"
              "<comment><authorurl>http://a/</authorurl><body>one</body><commentid>5</commentid></comment>"
              "<comment><body>two</body><published>true</published></comment></comments></blogitem>"
              "<blogitem blogname=\"My Blog\"><datecreated>39581</datecreated></blogitem>"
              "</blogitems>");
    m_store->Load(month(2008, 5), false, 0, 0);
    ASSERT_EQ(m_store->Items->Count(), 2);
    const TPublishItem *item = m_store->Items->GetItem(0);
    EXPECT_EQ(item->Title, "twice");
    EXPECT_EQ(item->Content, "new");
    EXPECT_DOUBLE_EQ(item->DateCreated, 39580.5); // a comma as the decimal separator reads too
    EXPECT_TRUE(item->Published);
    ASSERT_EQ(item->Comments->Count(), 2);
    EXPECT_EQ(item->Comments->GetItem(0)->AuthorUrl, "http://a/");
    // A comment without an address gets an empty one and doesn't inherit that of the comment
    // before it.
    EXPECT_EQ(item->Comments->GetItem(1)->AuthorUrl, "");
    EXPECT_EQ(item->Comments->GetItem(0)->CommentId, 5);
    EXPECT_GT(item->Comments->GetItem(1)->CommentId, 5); // a new number
    EXPECT_TRUE(item->Comments->GetItem(1)->Published);
    // A post without elements keeps what a new post gets.
    EXPECT_EQ(m_store->Items->GetItem(1)->Title, "Blog title");
    EXPECT_EQ(m_store->FileName, month(2008, 5));

    // Found by its key in any letter case, and given a comment list.
    TPublishItem *bare = m_store->Items->GetItem(1);
    bare->Guid = "{ABC-def}";
    EXPECT_EQ(m_store->FindItemByGuid("{abc-DEF}"), bare);
    EXPECT_TRUE(bare->Comments);
    EXPECT_EQ(m_store->FindItemByGuid("{none}"), nullptr);
}

// Two kinds of bad data make Load throw: a date that is no number, and an enclosure without its
// length attribute.
TEST_F(LocalXMLTest, FailuresWhileReading)
{
    add("good", at(2008, 4, 2));
    writeFile(month(2008, 5), "<?xml version=\"1.0\"?><blogitems>"
                              "<blogitem blogname=\"My Blog\"><title>read</title><datecreated>39580</datecreated></blogitem>"
                              "<blogitem blogname=\"My Blog\"><title>bad</title><datecreated>yesterday</datecreated></blogitem>"
                              "</blogitems>");
    writeFile(month(2008, 6), "<?xml version=\"1.0\"?><blogitems><blogitem blogname=\"My Blog\"><title>no length"
                              "</title><enclosure url=\"u\" type=\"t\"/></blogitem></blogitems>");
    add("july", at(2008, 7, 2));
    EXPECT_THROW(m_store->Load(month(2008, 5), false, 0, 0), Exception);
    EXPECT_EQ(m_store->Items->GetItem(m_store->Items->Count() - 1)->Title, "bad"); // made before the failure
    EXPECT_THROW(m_store->Load(month(2008, 6), false, 0, 0), Exception);

    // The range read passes over a month that fails and reads the others.
    m_store->LoadItemsBetween(at(2008, 4, 1), at(2008, 7, 31));
    // "read" stands before the bad post in the May file and is reported before that month fails;
    // "bad" itself is not.
    EXPECT_EQ(m_loaded, QStringList({"good", "read", "july"}));

    // A missing file changes nothing but the document.
    const int count = m_store->Items->Count();
    // These values are taken after the range read, so any difference below comes from loading the
    // missing file.
    const QString fileName = m_store->FileName;
    const int days = m_store->DayCounts.Count();
    const int clears = m_clears;
    m_store->Load(month(2001, 1), false, 0, 0);
    EXPECT_EQ(m_store->Items->Count(), count);
    EXPECT_EQ(m_store->FileName, fileName);
    EXPECT_EQ(m_store->DayCounts.Count(), days);
    EXPECT_EQ(m_clears, clears);
    // The document is replaced by a stand-alone root named "empty", so it no longer holds the
    // posts of the month read before.
    EXPECT_EQ(m_store->Document.documentElement().nodeName(), "empty");
}

TEST_F(LocalXMLTest, ADamagedMonthFileIsLeftUntouched)
{
    // The text stops inside a title, so it is not well-formed XML. Load takes that quietly and
    // yields no posts, unlike the bad values in the test above, which throw.
    const QByteArray damaged = "<?xml version=\"1.0\"?><blogitems><blogitem blogname=\"My Blog\"><title>cut";
    writeFile(month(2008, 6), damaged);
    m_store->Load(month(2008, 6), false, 0, 0);
    EXPECT_EQ(m_store->Items->Count(), 0);

    // Adding has to fail here: writing a fresh document with just the new post would wipe out
    // whatever could still be rescued from the damaged file.
    EXPECT_THROW(add("into the damaged month", at(2008, 6, 10)), Exception);
    EXPECT_THROW(m_store->SaveMonthFile(at(2008, 6, 10)), Exception); // the document in hand holds no posts
    EXPECT_EQ(readFile(month(2008, 6)), damaged);
    // Other months still take posts.
    add("july", at(2008, 7, 1));
    EXPECT_TRUE(QFile::exists(month(2008, 7)));
}

TEST_F(LocalXMLTest, AFailedSaveKeepsTheFormerFile)
{
    add("first", at(2008, 8, 1));
    const QByteArray before = readFile(month(2008, 8));
    // Taking away the write permission makes the save fail while the old content stays readable
    // for the comparison.
    QFile::setPermissions(month(2008, 8), QFile::ReadOwner | QFile::ReadUser);
    EXPECT_THROW(add("second", at(2008, 8, 2)), Exception);
    EXPECT_EQ(readFile(month(2008, 8)), before);
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(m_dir.path() + "/publish/2008/08").entryList(QDir::Files | QDir::Hidden), QStringList({"blogs.xml"}));
    QFile::setPermissions(month(2008, 8), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(LocalXMLTest, FindBlogIgnoresLetterCase)
{
    // A match returns the very object from the list, not a copy, and an unknown name returns null.
    EXPECT_EQ(m_store->FindBlog("MY BLOG"), m_blogs.GetItem(0));
    EXPECT_EQ(m_store->FindBlog("nobody"), nullptr);
}

TEST_F(LocalXMLTest, NumbersDoNotFollowTheLocale)
{
    // The default constructor copies the current default locale. That default holds for the whole
    // process, so it is put back below before the first check that could end the test early.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto item = post("Sommer", at(2008, 7, 14, 18));
    // 18:00 plus a quarter day is midnight of the next day, a whole number: 39644 is written
    // without a decimal part.
    item->DateModified = at(2008, 7, 14, 18) + 0.25;
    m_store->AddItem(item.get());
    const QByteArray bytes = readFile(month(2008, 7));
    // Runs while the German locale is still set, so reading "39643.75" and forming the day text
    // are both covered by it.
    m_store->LoadItemsBetween(at(2008, 7, 1), at(2008, 7, 31));
    QLocale::setDefault(before);

    EXPECT_TRUE(bytes.contains("<datecreated>39643.75</datecreated>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<datemodified>39644</datemodified>"));
    ASSERT_EQ(m_store->Items->Count(), 1);
    EXPECT_DOUBLE_EQ(m_store->Items->GetItem(0)->DateCreated, at(2008, 7, 14, 18));
    ASSERT_EQ(m_store->DayCounts.Count(), 1);
    EXPECT_EQ(m_store->DayCounts[0], "14.07.2008"); // the user's short date form
}
