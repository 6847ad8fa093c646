/*
 * Checks the account list, the creation of blogs by kind, the numbering of comments and the
 * reading of a user profile from XML. The tests work on objects in memory, with no server or file
 * involved. Much of what they pin down is how odd input is answered: some calls return null, some
 * throw, some leave the caller's value untouched, and a caller has to know which. The profile
 * tests share one helper that builds a full document with a chosen field left out or extra
 * elements added.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "publishing/BlogComments.h"
#include "publishing/Blogs.h"
#include "publishing/UserProfile.h"
#include "tests/core/QtPrint.h"

#include <gtest/gtest.h>

TEST(Blogs, GetItemAnswersNothingOutsideTheList)
{
    TBlogs blogs;
    blogs.Add<TFtpBlog>()->Name = "a";
    blogs.Add<TBloggerBlog>()->Name = "b";
    EXPECT_EQ(blogs.GetItem(-1), nullptr);
    // The list holds indexes 0 and 1, so 2 is the first one past the end. It gives null, whereas
    // TBlogComments::GetItem throws.
    EXPECT_EQ(blogs.GetItem(2), nullptr);
    ASSERT_NE(blogs.GetItem(1), nullptr);
    EXPECT_EQ(blogs.GetItem(1)->Name, "b");
    // Names are compared without regard to case, and the result is the list's own object, not a
    // copy.
    EXPECT_EQ(blogs.FindByName("B"), blogs.GetItem(1));
}

TEST(Blogs, KindsAndTheirFamily)
{
    struct Case {
        const char *key;
        TBlogKind kind;
        bool siteFamily;
    };
    // Keys are accepted in either case but reported in lower case: "FTP" creates an FTP blog whose
    // KindKey is "ftp".
    const Case cases[] = {{"ftp", TBlogKind::Ftp, true},
                          {"FTP", TBlogKind::Ftp, true},
                          {"atom", TBlogKind::AtomAPI, true},
                          {"quillbox", TBlogKind::AtomQuillbox, true},
                          {"Blogger", TBlogKind::Blogger, false}};
    for (const Case &c : cases) {
        std::unique_ptr<TCustomBlog> blog = CreateBlogOfKind(c.key);
        ASSERT_TRUE(blog) << c.key;
        EXPECT_EQ(blog->Kind(), c.kind) << c.key;
        EXPECT_EQ(blog->KindKey(), QString(c.key).toLower()) << c.key;
        EXPECT_EQ(blog->IsSiteFamily(), c.siteFamily) << c.key;
        // A new account: a profile at 0, 0 and no blog roll.
        EXPECT_EQ(blog->Profile.Gps.Latitude, 0);
        EXPECT_EQ(blog->Profile.Gender, 0);
        if (auto *site = dynamic_cast<TQuillboxBlog *>(blog.get()))
            EXPECT_FALSE(site->BlogRoll) << c.key;
    }
    // An unknown key gives an empty pointer instead of an exception, so the result has to be
    // tested before use.
    EXPECT_FALSE(CreateBlogOfKind("livejournal"));
}

TEST(Blogs, GenderTextLeavesUnknownValuesAlone)
{
    // Values 3 and 255 have no text, so the string passed in keeps its content. The caller can put
    // a fallback there first.
    const std::pair<uint8_t, const char *> cases[] = {{0, "male"}, {1, "female"}, {2, "secret"}, {3, "before"}, {255, "before"}};
    for (const auto &[gender, expected] : cases) {
        QString text = "before";
        GenderToText(gender, text);
        EXPECT_EQ(text, expected) << int(gender);
    }
}

TEST(BlogComments, NumbersFromTheClockOnlyWhenNoneIsGiven)
{
    // 2025-12-14 is day 46005.
    const TDateTime day = plat::EncodeDate(2025, 12, 14) + 0.75;
    // The id is the day number followed by four digits, with the time of day dropped: day 46005
    // and tail 1000 make 460051000. The largest, 460059998, still fits a 32-bit int. The tail may
    // differ between calls, hence the many rounds.
    for (int i = 0; i < 200; ++i) {
        const QString id = QString::number(TBlogComments::CommentIdFor(day));
        ASSERT_EQ(id.size(), 9) << id.toStdString();
        EXPECT_TRUE(id.startsWith("46005"));
        const int tail = id.right(4).toInt();
        EXPECT_GE(tail, 1000);
        EXPECT_LE(tail, 9998);
    }

    TBlogComments comments;
    EXPECT_EQ(comments.AddComment("a", "e", "u", true, 7, "d", "k", "b")->CommentId, 7);
    const QString today = QString::number(qint64(plat::Now()));
    // Zero and negative numbers both count as not given, while the 7 above is used as it stands.
    for (int given : {0, -1}) {
        const TBlogComment *c = comments.AddComment("a", "e", "u", false, given, "d", "k", "b");
        EXPECT_TRUE(QString::number(c->CommentId).startsWith(today)) << given;
    }
    EXPECT_EQ(comments.Count(), 3);
    EXPECT_THROW(comments.GetItem(3), Exception);
    EXPECT_THROW(comments.GetItem(-1), Exception);
}

namespace {

// Builds a profile document with the listed fields in this order, minus the one named by skip. An
// empty skip leaves out nothing. The extra text goes in unescaped before the closing tag, so it
// must be well-formed XML.
QString profileDocument(const QString &skip, const QString &extra = QString())
{
    const std::pair<const char *, const char *> fields[] = {
        {"username", "ann"},    {"email", "ann@example.org"}, {"country", "NO"},    {"city", "Tromsø"},
        {"postalcode", "9008"}, {"state", "Troms"},          {"timezone", "+1"},   {"occupation", "4"},
        {"interests", "birds & boats"}};
    QString xml = "<profile id=\"42\">";
    for (const auto &[name, value] : fields) {
        if (skip == name)
            continue;
        QString escaped = QString::fromUtf8(value);
        escaped.replace("&", "&amp;");
        xml += QString("<%1>%2</%1>").arg(name, escaped);
    }
    return xml + extra + "</profile>";
}

} // namespace

TEST(UserProfile, ReadsTheServiceDocument)
{
    TUserProfile profile;
    // Set before loading to show that values without an element in the document survive it.
    profile.Gender = 2;
    profile.NewPassword = "keep";
    profile.LoadFromXml(profileDocument("", "<gpslong>18.95</gpslong><dob>1970-05-03</dob>"));
    EXPECT_EQ(profile.Id, 42);
    EXPECT_EQ(profile.UserName, "ann");
    EXPECT_EQ(profile.City, QString::fromUtf8("Tromsø"));
    EXPECT_EQ(profile.Interests, "birds & boats");
    EXPECT_EQ(profile.Occupation, 4);
    EXPECT_DOUBLE_EQ(profile.Gps.Longitude, 18.95);
    EXPECT_EQ(profile.Gps.Latitude, 0); // no gpslat
    EXPECT_EQ(profile.DateOfBirth, plat::EncodeDate(1970, 5, 3));
    EXPECT_EQ(profile.Gender, 2); // not in the document
    EXPECT_EQ(profile.NewPassword, "keep");
}

TEST(UserProfile, OddValuesReadAsNotGiven)
{
    TUserProfile profile;
    profile.LoadFromXml(profileDocument("occupation", "<occupation>teacher</occupation><gpslat>north</gpslat>"
                                                      "<dob>sometime</dob>"));
    // Unreadable optional values do not throw: the occupation becomes -1, and the latitude and
    // birth date become 0.
    EXPECT_EQ(profile.Occupation, -1);
    EXPECT_EQ(profile.Gps.Latitude, 0);
    EXPECT_EQ(profile.DateOfBirth, 0);
}

TEST(UserProfile, FailuresKeepWhatWasFilled)
{
    // Fields are stored one by one as they are read. The missing city stops the load after the
    // country, so the postal code stays empty although the document has one, and nothing already
    // stored is undone.
    TUserProfile noCity;
    EXPECT_THROW(noCity.LoadFromXml(profileDocument("city")), Exception);
    EXPECT_EQ(noCity.UserName, "ann");
    EXPECT_EQ(noCity.Email, "ann@example.org");
    EXPECT_EQ(noCity.Country, "NO");
    EXPECT_EQ(noCity.PostalCode, "");

    // In order: a wrongly closed element, a missing id, an id that is no number, and a wrong root
    // element.
    const char *broken[] = {"<profile id=\"1\"><username>a</profile>", "<profile><username>a</username></profile>",
                            "<profile id=\"x1\"/>", "<other id=\"1\"/>"};
    for (const char *xml : broken) {
        TUserProfile profile;
        EXPECT_THROW(profile.LoadFromXml(xml), Exception) << xml;
    }
    try {
        TUserProfile profile;
        profile.LoadFromXml("<profile id=\"1\"><username>a</profile>");
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message.isEmpty()); // the parser's reason
    }
}
