// What the blog account editor decides without widgets (addresses, FTP folders, languages, numbers,
// required fields) and how a comment mail is read.
#include "publishing/BlogAccountRules.h"
#include "publishing/CommentMails.h"

#include <gtest/gtest.h>

namespace {

using namespace blog_rules;

TEST(BlogAccountRules, AddressesAndFolders)
{
    struct Case {
        QString typed, link;
    } links[] = {
        {"blog.example.org", "http://blog.example.org/"},
        {"https://blog.example.org", "https://blog.example.org/"},
        {"http://blog.example.org/", "http://blog.example.org/"},
        {"", ""},
        {"HTTP://x.org", "HTTP://x.org/"},
    };
    for (const Case &c : links)
        EXPECT_EQ(NormaliseLink(c.typed), c.link) << c.typed.toStdString();

    // Backslashes turn into slashes and the path gets a slash at both ends without doubling one,
    // so "www" and "/www/" are stored alike. An empty folder means the root, "/".
    struct Folder {
        QString typed, stored;
    } folders[] = {{"site\\www", "/site/www/"}, {"", "/"}, {"/", "/"}, {"www", "/www/"}, {"/www/", "/www/"}};
    for (const Folder &f : folders)
        EXPECT_EQ(NormaliseFtpDirectory(f.typed), f.stored) << f.typed.toStdString();

    EXPECT_EQ(HostedLink(" http://ann.host.example "), "http://ann.host.example/");
    // The user name goes in front of the host and the path "/blog/" is dropped; unlike HostedLink,
    // no closing slash is added. Without a server address the third argument comes back as it is.
    EXPECT_EQ(HostedBlogAddress("ann", "http://host.example/blog/", "old"), "http://ann.host.example");
    EXPECT_EQ(HostedBlogAddress("ann", "", "old"), "old");
}

TEST(BlogAccountRules, Languages)
{
    const QStringList &items = LanguageItems();
    // ASSERT and not EXPECT, because the lines below index into the list.
    ASSERT_EQ(items.size(), 58); // the empty item and 57 languages
    EXPECT_EQ(items[0], "");
    EXPECT_EQ(LanguageFromChoice("de German", " AT "), "de-AT");
    EXPECT_EQ(LanguageFromChoice("de German", ""), "de");
    // The dash stays when just the country is known. The "-AT" row in the table below reads it
    // back as no language and country "AT", so nothing is lost.
    EXPECT_EQ(LanguageFromChoice("", "AT"), "-AT");
    EXPECT_EQ(LanguageFromChoice("", ""), "");

    struct Case {
        QString stored;
        QString item; // "" for none
        QString country;
    } cases[] = {
        {"de-AT", "de German", "AT"},
        {"de", "de German", ""},
        {"DE", "de German", ""},
        {"ts", "ts Tsonga\t", ""},
        {"xx", "", ""},
        {"-AT", "", "AT"},
        {"en-", "en English", ""}, // a trailing empty piece does not count
        {"", "", ""},
    };
    // A negative index means no item. It is compared as an empty text, so this check accepts
    // either no item or the empty item 0 for an empty stored value.
    for (const Case &c : cases) {
        const LanguageChoice choice = ChoiceFromLanguage(c.stored, items);
        EXPECT_EQ(choice.item < 0 ? QString() : items[choice.item], c.item) << c.stored.toStdString();
        EXPECT_EQ(choice.country, c.country) << c.stored.toStdString();
    }
}

TEST(BlogAccountRules, LenientNumbers)
{
    EXPECT_EQ(LenientInt(""), 0);
    EXPECT_EQ(LenientInt("x21"), 0);
    EXPECT_EQ(LenientInt(" 21 "), 21);
    // A decimal comma is not read here and gives 0, while TBlogSettings::TextToFloat accepts one.
    EXPECT_DOUBLE_EQ(LenientFloat("1,5"), 0.0);
    EXPECT_DOUBLE_EQ(LenientFloat("-18.25"), -18.25);
}

TEST(BlogAccountRules, RequiredFields)
{
    FtpFields ftp{"My blog", "blog.example.org", "ann", "ftp.example.org", "About", "AT", 21};
    EXPECT_TRUE(CheckFtpFields(ftp).empty());
    ftp = FtpFields{};
    // Three letters fail the country check, though an empty country passes further down. With all
    // the other fields at their defaults, every one of the seven fields is reported.
    ftp.country = "AUT";
    const auto failed = CheckFtpFields(ftp);
    QString report;
    for (const Failure &f : failed)
        report += f.line;
    EXPECT_EQ(report, "blog name is missing\rblog url is missing\ra ftp port is missing \ra username for ftp is "
                      "missing\rhost name for ftp access is missing\rblog description for ftp access is "
                      "missing\rlanguage for the blog is missing\r");
    // The last failure belongs to the country box, although its text speaks of the language.
    EXPECT_EQ(failed.back().box, "edtCountryCode");

    // One character passes for an FTP name, not for a hosted one.
    EXPECT_TRUE(CheckFtpFields({"B", "u", "ann", "h", "d", "", 21}).empty());
    // The one-letter name and the three-letter country fail; the link and the user name pass.
    const auto hosted = CheckHostedFields({"B", "http://x/", "AUT", "ann"});
    ASSERT_EQ(hosted.size(), 2u);
    EXPECT_EQ(hosted[0].line, "blog name is missing\r");
    EXPECT_EQ(hosted[1].line, "Country code has be 2 characters, eg. au\r");
}

TEST(CommentMails, SubjectsAndBodies)
{
    using namespace comment_mails;
    EXPECT_TRUE(IsCommentSubject("[QUILLBOX] abc"));
    EXPECT_FALSE(IsCommentSubject("[quillbox] abc")); // the tag is matched with case at the start
    EXPECT_FALSE(IsCommentSubject("Re: [QUILLBOX] abc"));
    EXPECT_EQ(KeyOfSubject("[QUILLBOX] abc "), "abc");

    // Split at the bars this gives "Ann ", " ", "", the text and the date. The single space is
    // read as an empty email, and the line break in the text becomes one space.
    const auto mail = ReadCommentMail("[QUILLBOX] {K-1}", "Ann | ||Nice\r\npost|2008-01-15");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->key, "{K-1}");
    EXPECT_EQ(mail->authorName, "Ann "); // untrimmed
    EXPECT_EQ(mail->authorEmail, "");    // an empty piece keeps the text in its place
    EXPECT_EQ(mail->authorUrl, "");
    EXPECT_EQ(mail->text, "Nice post");
    EXPECT_EQ(mail->date, "2008-01-15");

    EXPECT_EQ(AuthorUrlOf(" ann.example.org "), "http://ann.example.org");
    EXPECT_EQ(AuthorUrlOf("http://ann.example.org/x"), "http://ann.example.org/x");
    EXPECT_EQ(AuthorUrlOf("javascript:alert(1)"), "");
    EXPECT_EQ(AuthorUrlOf("not a web address"), "");

    // Not a comment mail, or one without its key or text: nothing to store.
    EXPECT_FALSE(ReadCommentMail("Hello", "a|b|c|d|e"));
    // Blanks after the tag are trimmed away, so no key is left.
    EXPECT_FALSE(ReadCommentMail("[QUILLBOX]  ", "a|b|c|d|e"));
    EXPECT_FALSE(ReadCommentMail("[QUILLBOX] k", "just some text"));
    EXPECT_FALSE(ReadCommentMail("[QUILLBOX] k", "a|b|c||e"));
}

} // namespace
