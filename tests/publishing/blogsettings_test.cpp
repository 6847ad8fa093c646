/*
 * Checks how blog accounts are turned into XML, saved and read back. Accounts from a TBlogs list
 * or a local object go through the Add methods into the Root element of a TBlogSettings,
 * SaveToFile writes that tree, and Load in another TBlogSettings rebuilds the Blogs list from the
 * file. Root and Blogs are separate: changing an account object does not change its element, so an
 * update is delete by name, add again, save. The other tests feed hand-written files to Load to
 * fix what it tolerates, what it reports and what it leaves untouched, with stored passwords
 * followed most closely.
 */
#include "BlogFixtures.h"
#include "platform/os/DataProtection.h"
#include "platform/xml/XmlDocument.h"
#include "publishing/BlogSettings.h"
#include "tests/core/ScratchUserFolders.h"
#include "tests/core/QtPrint.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Google Test builds a new fixture for each test, so each has its own ScratchUserFolders. The
// helpers read and write the settings file directly, which lets a test check the bytes without
// going through TBlogSettings.
class BlogSettingsTest : public ::testing::Test {
protected:
    // The stored password text of the named account's element.
    static QString storedPassword(const TBlogSettings &settings, const QString &name)
    {
        // Reads from Root and not from Blogs, because the list holds the password after
        // unprotecting and the element holds the text as stored.
        const plat::XmlNodeList blogs = settings.Root.selectNodes("blog");
        for (int i = 0; i < blogs.length(); ++i)
            if (blogs.item(i).selectSingleNode("name").text() == name)
                return blogs.item(i).selectSingleNode("connection/password").text();
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // QString, so the failure is added by hand and an empty text returned.
        ADD_FAILURE() << "no blog " << name.toStdString();
        return QString();
    }

    QString folder() const { return m_user.dataFolder(); }
    QString path() const { return folder() + "blogs_setting.xml"; }

    void writeFile(const QByteArray &bytes) const
    {
        // WriteOnly truncates, so earlier content is replaced. The file is closed when this object
        // goes out of scope, which puts the bytes on disk before a test calls Load.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile(const QString &name) const
    {
        QFile file(name);
        // A file that cannot be opened gives an empty array, which still fails a comparison with
        // the expected bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A file of blog elements in the given order.
    void writeBlogs(const QString &blogs) const { writeFile(("<?xml version=\"1.0\"?><blogs>" + blogs + "</blogs>").toUtf8()); }

    ScratchUserFolders m_user;
};

// The password has no "protected" attribute and pingEnabled is written "True" on purpose; tests
// depend on both. Variants are made by replacing exact pieces such as "<name>B</name>", so a
// change here must be repeated in those calls, or they silently replace nothing.
const char *const kBlogger =
    "<blog type=\"blogger\"><name>B</name><lastpublished>39500.5</lastpublished><link>http://b/</link>"
    "<description>d</description><copyright>c</copyright><author><name>n</name><email>e</email></author>"
    "<language>en</language><pingEnabled>True</pingEnabled><connection><username>u</username>"
    "<password>plain secret</password></connection></blog>";

// The name and the extra elements are inserted without escaping, so callers must pass valid XML.
// The mixed spellings of true in the publish elements are there to test reading in any letter
// case.
QString ftpBlog(const QString &name, const QString &extra = QString())
{
    return "<blog type=\"ftp\"><name>" + name + "</name><lastpublished>0</lastpublished><link>http://f/</link>"
           "<description>d</description><copyright>c</copyright><author><name>n</name><email>e</email></author>"
           "<language>en</language><pingEnabled>false</pingEnabled><connection><hostname>h</hostname><port>21</port>"
           "<initialdir>/</initialdir><passive>true</passive><username>u</username><password>p</password></connection>"
           "<template>t</template><comments enabled=\"true\"><email>m</email><password>cp</password><pop3>pop</pop3>"
           "</comments><itemsonindex>10</itemsonindex><publishopml>True</publishopml><publishmostread>false"
           "</publishmostread><publishfavorites>TRUE</publishfavorites>" + extra + "</blog>";
}

} // namespace

TEST_F(BlogSettingsTest, EveryKindRoundTripsWithAwkwardValues)
{
    TBlogs written;
    blogtest::fill(*written.Add<TFtpBlog>(), "ftp blog");
    blogtest::fill(*written.Add<TBloggerBlog>(), "blogger blog");
    blogtest::fill(*written.Add<TAtomAPIBlog>(), "atom blog");
    blogtest::fill(*written.Add<TAtomQuillboxBlog>(), "hosted blog");
    blogtest::fill(*written.Add<TFtpBlog>(), "ftp blog over tls");
    // Index 4 is the FTP account added just above, so the cast fits. The first FTP account keeps
    // the default, and the round trip covers both.
    static_cast<TFtpBlog *>(written.GetItem(4))->UseTls = true;
    TBlogSettings out(folder());
    for (int i = 0; i < written.Count(); ++i)
        out.AddBlog(*written.GetItem(i));
    out.SaveToFile(out.SettingsFileName());

    // No password is in the file as it is.
    const QByteArray bytes = readFile(path());
    EXPECT_FALSE(bytes.contains("wörd")) << bytes.constData();
    // Searched in its escaped form, since an ampersand written to XML in clear would appear as
    // "&amp;".
    EXPECT_FALSE(bytes.contains("mail&amp;pass"));

    TBlogSettings in(folder());
    in.Load();
    EXPECT_TRUE(in.LoadMessage.isEmpty());
    EXPECT_TRUE(in.LoadWarnings.isEmpty()) << in.LoadWarnings.join("\n").toStdString();
    ASSERT_EQ(in.Blogs.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        blogtest::expectSame(*written.GetItem(i), *in.Blogs.GetItem(i));
        EXPECT_GT(in.Blogs.GetItem(i)->SettingsDate, 0);
    }
    // The roll entry without a usable address is not written.
    auto *site = static_cast<TQuillboxBlog *>(written.GetItem(0));
    // The roll has two entries; with "x" as its address the second is left out and one remains.
    // Nothing is saved here, because AddBlog puts the element into Root at once.
    site->BlogRoll->GetItem(1)->Url = "x";
    TBlogSettings again(folder());
    again.AddBlog(*site);
    EXPECT_EQ(again.Root.selectNodes("blog/blogroll/blogentry").length(), 1);
}

TEST_F(BlogSettingsTest, ElementOrderOfEachKind)
{
    TBlogs blogs;
    blogtest::fill(*blogs.Add<TBloggerBlog>(), "b");
    blogtest::fill(*blogs.Add<TAtomQuillboxBlog>(), "q");
    blogtest::fill(*blogs.Add<TFtpBlog>(), "f");
    TBlogSettings settings(folder());
    for (int i = 0; i < blogs.Count(); ++i)
        settings.AddBlog(*blogs.GetItem(i));
    // Joins the child names of whatever the path matches, in document order. There is one account
    // of each kind, so a path with a type picks a single element.
    const auto names = [&](const QString &xpath) {
        QStringList list;
        for (const plat::XmlNode &child : settings.Root.selectNodes(xpath))
            list << child.nodeName();
        return list.join(",");
    };
    EXPECT_EQ(names("blog[@type='blogger']/*"),
              "name,lastpublished,link,description,copyright,author,language,pingEnabled,connection");
    EXPECT_EQ(names("blog[@type='blogger']/connection/*"), "username,password");
    EXPECT_EQ(names("blog[@type='quillbox']/*"),
              "name,lastpublished,blogUrl,link,description,copyright,headerimage,author,language,pingEnabled,"
              "connection,template,itemsonindex,blogroll,profile,publishopml,publishmostread,publishfavorites");
    EXPECT_EQ(names("blog[@type='ftp']/*"),
              "name,lastpublished,link,description,copyright,author,language,pingEnabled,connection,template,"
              "comments,itemsonindex,blogroll,profile,publishopml,publishmostread,publishfavorites");
    EXPECT_EQ(names("blog[@type='ftp']/connection/*"), "hostname,port,initialdir,passive,username,password");
    EXPECT_EQ(names("blog[@type='ftp']/profile/*"), "age,gender,aboutme,gps,location,interests,url,nickname");
    EXPECT_EQ(settings.Root.selectSingleNode("blog[@type='ftp']/lastpublished").text(), "39500.5");
    // This attribute tells Load to unprotect the text; without it the text is taken as a plain
    // password, as in older files.
    EXPECT_EQ(settings.Root.selectSingleNode("blog[@type='ftp']/connection/password").getAttribute("protected"), "true");
}

TEST_F(BlogSettingsTest, AtomAccountsSurviveARewrite)
{
    // The account editor rewrites the whole file from its list: an Atom API account must come back.
    TBlogSettings first(folder());
    TAtomAPIBlog atom;
    blogtest::fill(atom, "atom");
    first.AddAtomApiBlog(atom);
    first.SaveToFile(first.SettingsFileName());

    TBlogSettings read(folder());
    read.Load();
    // A fresh object and not "read", so that its tree holds just what AddBlog put there. An
    // account kind that AddBlog did not handle would be absent from the last load.
    TBlogSettings rewrite(folder());
    for (int i = 0; i < read.Blogs.Count(); ++i)
        rewrite.AddBlog(*read.Blogs.GetItem(i));
    rewrite.SaveToFile(rewrite.SettingsFileName());

    TBlogSettings last(folder());
    last.Load();
    ASSERT_EQ(last.Blogs.Count(), 1);
    blogtest::expectSame(atom, *last.Blogs.GetItem(0));
}

TEST_F(BlogSettingsTest, ReadsOlderFilesAndTheirQuirks)
{
    writeBlogs(QString(kBlogger)
               + ftpBlog("F", "<blogroll><blogentry><title>one</title><sortindex>1</sortindex><url>http://1/</url>"
                              "</blogentry><blogentry><title>two</title><sortindex>first</sortindex><url>http://2/</url>"
                              "</blogentry></blogroll><profile><age>30</age><gender>x</gender><gps><longitude>7.5"
                              "</longitude></gps><aboutme>plain text</aboutme></profile>"));
    TBlogSettings settings(folder());
    settings.Load();
    ASSERT_EQ(settings.Blogs.Count(), 2);
    auto *blogger = dynamic_cast<TBloggerBlog *>(settings.Blogs.GetItem(0));
    auto *ftp = dynamic_cast<TFtpBlog *>(settings.Blogs.GetItem(1));
    ASSERT_TRUE(blogger);
    ASSERT_TRUE(ftp);
    EXPECT_EQ(blogger->Password, "plain secret"); // an older file's plain password
    EXPECT_FALSE(blogger->PingEnabled);           // only the exact "true"
    EXPECT_DOUBLE_EQ(blogger->LastPublished, 39500.5);
    EXPECT_TRUE(ftp->PublishOpml);                // any letter case
    EXPECT_TRUE(ftp->PublishFavorites);
    // The FTP element has no blogUrl, so the address comes from its link.
    EXPECT_EQ(ftp->BlogUrl, "http://f/");
    EXPECT_EQ(ftp->CommentsPassword, "cp");
    ASSERT_TRUE(ftp->BlogRoll);
    ASSERT_EQ(ftp->BlogRoll->Count(), 2);
    // The sort index "first" is not a number and is read as -1; the entry itself is kept.
    EXPECT_EQ(ftp->BlogRoll->GetItem(1)->SortIndex, -1);
    EXPECT_EQ(ftp->Profile.Age, 30);
    // An unreadable gender gives 255, while the absent latitude below gives 0.
    EXPECT_EQ(ftp->Profile.Gender, 255);
    EXPECT_EQ(ftp->Profile.Gps.Longitude, 7.5);
    EXPECT_EQ(ftp->Profile.Gps.Latitude, 0);
    EXPECT_EQ(ftp->Profile.AboutMe, "plain text");

    // Written again, the plain passwords go protected.
    TBlogSettings rewrite(folder());
    rewrite.AddBloggerBlog(*blogger);
    rewrite.AddFtpBlog(*ftp);
    for (const char *xpath : {"blog[@type='blogger']/connection/password", "blog[@type='ftp']/connection/password",
                              "blog[@type='ftp']/comments/password"}) {
        const plat::XmlNode node = rewrite.Root.selectSingleNode(xpath);
        EXPECT_EQ(node.getAttribute("protected"), "true") << xpath;
        EXPECT_NE(node.text(), "plain secret") << xpath;
        // An empty text would also differ from the plain password, so it is ruled out separately.
        EXPECT_FALSE(node.text().isEmpty()) << xpath;
    }
}

TEST_F(BlogSettingsTest, AProtectedValueFromElsewhereReadsEmpty)
{
    // The first password is protected here with the current key and can be read back. The second
    // account carries a fixed text that this key did not produce, so it loads with an empty
    // password and its name is listed.
    QString blogs = kBlogger;
    blogs.replace("<password>plain secret</password>",
                  "<password protected=\"true\">" + plat::ProtectToBase64("mine") + "</password>");
    blogs += QString(kBlogger).replace("<name>B</name>", "<name>C</name>")
                 .replace("<password>plain secret</password>", "<password protected=\"true\">bm90IG91cnM=</password>");
    writeBlogs(blogs);
    TBlogSettings settings(folder());
    settings.Load();
    ASSERT_EQ(settings.Blogs.Count(), 2);
    EXPECT_EQ(settings.Blogs.GetItem(0)->Password, "mine");
    EXPECT_EQ(settings.Blogs.GetItem(1)->Password, "");
    EXPECT_EQ(settings.UnreadablePasswords, QStringList({"C"}));

    // Written again without a new password, the stored value stays as it was; a typed one replaces it.
    const auto rewrite = [&](const QString &typed) {
        TBlogSettings again(folder());
        again.Load();
        again.Blogs.GetItem(1)->Password = typed;
        // DeleteBlog removes the element from Root and leaves Blogs as it is. That is why this
        // loop can walk the list while deleting, and why the next one still has the accounts to
        // add.
        for (int i = 0; i < again.Blogs.Count(); ++i)
            again.DeleteBlog(again.Blogs.GetItem(i)->Name);
        for (int i = 0; i < again.Blogs.Count(); ++i)
            again.AddBlog(*again.Blogs.GetItem(i));
        again.SaveToFile(again.SettingsFileName());
        TBlogSettings read(folder());
        read.Load();
        return storedPassword(read, "C");
    };
    // The two calls build on each other through the file. This one must leave the stored text
    // unchanged, so that the next still starts from an unreadable password.
    EXPECT_EQ(rewrite(QString()), "bm90IG91cnM=");
    const QString replaced = rewrite("typed again");
    EXPECT_NE(replaced, "bm90IG91cnM=");
    EXPECT_EQ(plat::UnprotectFromBase64(replaced), "typed again");
}

// When the key file cannot be made, an account with a new password is still written, without it
// (never in clear), and named for the user; a stored value that was kept stays.
TEST_F(BlogSettingsTest, APasswordThatCannotBeProtectedNeverDropsItsAccount)
{
    // A plain file stands where a folder is needed, so creating the key's folder below it fails.
    const QString blocked = m_user.root() + "blocked";
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the key's folder should go
    file.close();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", blocked.toUtf8());
    TBlogSettings settings(folder());
    TBloggerBlog fresh;
    fresh.Name = "Fresh";
    fresh.Password = "new secret";
    TBloggerBlog kept;
    kept.Name = "Kept";
    kept.Password = "another";
    // The account has both a stored text and a newly typed password, so the test shows which of
    // them is written when protecting fails.
    kept.KeptPassword = "c3RvcmVk";
    settings.AddBlog(fresh);
    settings.AddBlog(kept);
    settings.SaveToFile(settings.SettingsFileName());
    // Put back before the ASSERT below, which can leave the test early; the variable belongs to
    // the whole process and would affect later tests.
    qputenv("XDG_CONFIG_HOME", saved);
    // "Kept" is named too: its old stored text survives, but the password typed for it was not
    // saved.
    EXPECT_EQ(settings.UnprotectedPasswords, QStringList({"Fresh", "Kept"}));
    const QByteArray written = readFile(path());
    EXPECT_FALSE(written.contains("new secret"));
    EXPECT_FALSE(written.contains("another"));
    TBlogSettings read(folder());
    read.Load();
    ASSERT_EQ(read.Blogs.Count(), 2);
    EXPECT_EQ(storedPassword(read, "Fresh"), "");
    EXPECT_EQ(storedPassword(read, "Kept"), "c3RvcmVk");
}

TEST_F(BlogSettingsTest, FlawedAccountsDoNotHideTheOnesAfterThem)
{
    // Four elements, three of them flawed: an unknown type, no description, and a date number far
    // out of range. The unknown one is skipped, the other two load with an empty description and a
    // date of 0, and "Last" loads after them.
    QString noDescription = ftpBlog("No description");
    noDescription.replace("<description>d</description>", "");
    QString farFuture = QString(kBlogger).replace("<name>B</name>", "<name>Future</name>")
                            .replace("39500.5", "99999999");
    writeBlogs("<blog type=\"livejournal\"><name>Unknown</name></blog>" + noDescription + farFuture + ftpBlog("Last"));
    TBlogSettings settings(folder());
    settings.Load();
    ASSERT_EQ(settings.Blogs.Count(), 3);
    EXPECT_EQ(settings.Blogs.GetItem(0)->Name, "No description");
    EXPECT_EQ(settings.Blogs.GetItem(0)->Description, "");
    EXPECT_EQ(settings.Blogs.GetItem(1)->Name, "Future");
    EXPECT_EQ(settings.Blogs.GetItem(1)->LastPublished, 0);
    EXPECT_EQ(settings.Blogs.GetItem(2)->Name, "Last");
    EXPECT_EQ(settings.LoadWarnings.size(), 3) << settings.LoadWarnings.join("\n").toStdString();

    // Updating one account keeps the element of the unknown kind in the file.
    settings.DeleteBlog("last");
    settings.AddBlog(*settings.Blogs.GetItem(2));
    settings.SaveToFile(settings.SettingsFileName());
    EXPECT_TRUE(readFile(path()).contains("livejournal"));
}

TEST_F(BlogSettingsTest, ADamagedFileIsKeptAsideNotOverwritten)
{
    // The first text breaks off in the middle of an element; the second is well-formed XML with
    // another root element. Load treats both as damaged.
    const QByteArray damaged = "<?xml version=\"1.0\"?><blogs><blog type=\"ftp\"><name>Half";
    const QByteArray foreign = "<?xml version=\"1.0\"?><accounts/>";
    for (const QByteArray &bytes : {damaged, foreign}) {
        // The pattern also matches the ".damaged" copy from the round before. Without this the
        // second round would get the name ".damaged-2" and the check below would fail.
        for (const QString &name : QDir(folder()).entryList({"blogs_setting.xml*"}))
            QFile::remove(folder() + name);
        writeFile(bytes);
        TBlogSettings settings(folder());
        settings.Load();
        EXPECT_EQ(settings.Blogs.Count(), 0);
        EXPECT_EQ(settings.DamagedFileKeptAs, path() + ".damaged");
        EXPECT_TRUE(settings.LoadMessage.contains(settings.DamagedFileKeptAs)) << settings.LoadMessage.toStdString();
        EXPECT_EQ(readFile(settings.DamagedFileKeptAs), bytes);

        // Adding and saving now works and does not touch the kept file.
        TBloggerBlog blog;
        blogtest::fill(blog, "new");
        settings.AddBloggerBlog(blog);
        settings.SaveToFile(settings.SettingsFileName());
        EXPECT_EQ(readFile(settings.DamagedFileKeptAs), bytes);
        TBlogSettings again(folder());
        again.Load();
        EXPECT_EQ(again.Blogs.Count(), 1);
        EXPECT_TRUE(again.LoadMessage.isEmpty());
    }
    // A second damaged file does not replace the first one kept.
    writeFile(damaged + "2");
    // The last round left the foreign file under ".damaged", so that name is taken and the next
    // one is used.
    TBlogSettings second(folder());
    second.Load();
    EXPECT_EQ(second.DamagedFileKeptAs, path() + ".damaged-2");
    EXPECT_EQ(readFile(path() + ".damaged"), foreign);
}

TEST_F(BlogSettingsTest, AMissingFileIsNoAccountsAndNoMessage)
{
    TBlogSettings settings(folder());
    settings.Load();
    EXPECT_EQ(settings.Blogs.Count(), 0);
    EXPECT_TRUE(settings.LoadMessage.isEmpty());
    // Load must not create the file; it comes into being with SaveToFile.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(BlogSettingsTest, DeleteBlogAndPasswordChange)
{
    TBlogs blogs;
    blogtest::fill(*blogs.Add<TAtomQuillboxBlog>(), "My Blog");
    blogtest::fill(*blogs.Add<TAtomQuillboxBlog>(), "Second");
    blogtest::fill(*blogs.Add<TFtpBlog>(), "Third");
    // Gives the second hosted account another user, so the password change below must match on the
    // user name and not on the kind alone.
    blogs.GetItem(1)->UserName = "someone else";
    TBlogSettings settings(folder());
    for (int i = 0; i < blogs.Count(); ++i)
        settings.AddBlog(*blogs.GetItem(i));
    settings.SaveToFile(settings.SettingsFileName());

    // Load replaces what AddBlog had put into this object: after one deletion, two elements are
    // counted below, not those of both sets.
    settings.Load();
    settings.SetQuillboxBlogPassword("ANN", "changed");
    EXPECT_EQ(settings.Blogs.GetItem(0)->Password, "changed");
    EXPECT_NE(settings.Blogs.GetItem(1)->Password, "changed");
    EXPECT_NE(settings.Blogs.GetItem(2)->Password, "changed"); // FTP, not hosted

    // Updating one account: delete by name (any case), add again, save; it moves to the end.
    settings.DeleteBlog("my blog");
    EXPECT_EQ(settings.Root.selectNodes("blog").length(), 2);
    // The changed password is in the account object; adding the object again carries it into Root
    // and so into the file.
    settings.AddQuillboxBlog(static_cast<TAtomQuillboxBlog &>(*settings.Blogs.GetItem(0)));
    settings.SaveToFile(settings.SettingsFileName());
    TBlogSettings reread(folder());
    reread.Load();
    ASSERT_EQ(reread.Blogs.Count(), 3);
    EXPECT_EQ(reread.Blogs.GetItem(2)->Name, "My Blog");
    EXPECT_EQ(reread.Blogs.GetItem(2)->Password, "changed");
}

TEST(BlogSettingsValues, TextToFloatAndBoolText)
{
    // A single comma is read as the decimal sign, so "39500,5" gives 39500.5. It is no thousands
    // separator: "1,2,3" is not a number and gives 0, like any other unreadable text here.
    const std::pair<const char *, double> cases[] = {{"", 0},       {"39500.5", 39500.5}, {"39500,5", 39500.5},
                                                     {"abc", 0},    {"-7.25", -7.25},     {"1.5E3", 1500},
                                                     {"1,2,3", 0}, {"12", 12}};
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(TBlogSettings::TextToFloat(text), value) << text;
    EXPECT_EQ(TBlogSettings::BoolToText(true), "true");
    EXPECT_EQ(TBlogSettings::BoolToText(false), "false");
}
