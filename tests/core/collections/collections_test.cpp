// The user's XML lists: e-mail accounts, friends and read lists, with the tree sources that own
// friends and read lists.
#include "core/qxEmailAccounts.h"
#include "core/qxFriends.h"
#include "core/qxSmartFeeds.h"
#include "platform/os/DataProtection.h"
#include "platform/xml/XmlDocument.h"
#include "tests/core/QtPrint.h"
#include "tests/core/ScratchUserFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives an empty array both for an empty file and for one that can't be opened; a test that needs
// the difference must check the file itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper, and the calling test goes on. On return the QFile
    // destructor flushes and closes, so the text is on disk before the caller loads it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QStringList listOf(const TStringList &list) { return list.ToQStringList(); }

class CollectionsTest : public ::testing::Test {
protected:
    // dataFolder() creates the folder on each call, so a name from here can be written at once.
    QString path(const char *name) const { return users.dataFolder() + name; }
    // Made before the test body runs and destroyed after it, so default file names worked out in a
    // test fall inside the temporary folder.
    ScratchUserFolders users;
};

// --- e-mail accounts ---

QString accountText(const TqxEmailAccount *a)
{
    // The arg call with several texts fills all markers in one pass, so a percent sign inside a
    // password isn't taken for a marker. The ID is left out because loading can change it.
    return QStringLiteral("%1|%2|%3|%4").arg(a->name, a->server, a->username, a->password);
}

TEST_F(CollectionsTest, EmailAccountsRoundTripWithProtectedPasswords)
{
    TqxEmailAccounts accounts;
    // The starting name has no folder, so the test sets a full path before it saves.
    EXPECT_EQ(accounts.FileName, "emailsetting.xml");
    accounts.FileName = path("emailaccounts.xml");
    TqxEmailAccount *a = accounts.Add();
    a->name = QString::fromUtf8("Newsletters & \"lists\" \u00e4");
    a->server = "pop.example.org";
    a->username = "anna@example.org";
    a->password = "hunter2-secret";
    TqxEmailAccount *untitled = accounts.Add();
    untitled->name = "untitled"; // no user name: not written
    TqxEmailAccount *b = accounts.Add();
    b->name = "Work";
    b->server = "mail.example.com";
    b->username = "a.b";
    // Ids count up from 0 in the order of Add. The untitled account uses up 1 although the file
    // will leave it out.
    EXPECT_EQ(a->ID, 0);
    EXPECT_EQ(untitled->ID, 1);
    EXPECT_EQ(b->ID, 2);
    accounts.Save();

    const QByteArray text = readFile(accounts.FileName);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\"?>"));
    EXPECT_FALSE(text.contains("hunter2-secret"));
    EXPECT_FALSE(text.contains("untitled"));
    // Fixes the order of the attributes, the marker in front of a protected password, and that an
    // empty password stays empty without a marker. The name is matched loosely, which leaves the
    // escaping of its quotes and ampersand open; the load below checks that it comes back whole.
    EXPECT_TRUE(QString::fromUtf8(text).contains(QRegularExpression(
        "<emails><email name=\"[^\"]*\" server=\"pop.example.org\" username=\"anna@example.org\" password=\"\\{qbprotected\\}[^\"]+\" "
        "LeaveMessageOnServer=\"0\"/><email name=\"Work\" server=\"mail.example.com\" username=\"a.b\" password=\"\" "
        "LeaveMessageOnServer=\"0\"/></emails>")))
        << text.toStdString();

    TqxEmailAccounts back;
    back.FileName = accounts.FileName;
    back.Load();
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(accountText(back.GetAccount(0)), accountText(a));
    EXPECT_EQ(accountText(back.GetAccount(1)), accountText(b));
    // Loading numbers the accounts afresh: "Work" had id 2 when it was saved and has 1 now, since
    // the untitled account is gone. An id therefore can't be kept across a save and load.
    EXPECT_EQ(back.FindById(1), back.GetAccount(1));
    EXPECT_EQ(back.FindById(2), nullptr);
}

TEST_F(CollectionsTest, EmailAccountIdsStayUniqueAfterDeleting)
{
    TqxEmailAccounts accounts;
    accounts.Add();
    accounts.Add();
    accounts.Add();
    // The ids are 0, 1 and 2 here, so the middle account goes. The next one must get 3: the count,
    // now 2, would clash with the account that still holds that id.
    accounts.Delete(1);
    EXPECT_EQ(accounts.Add()->ID, 3);
    EXPECT_EQ(accounts.FindById(1), nullptr);
    // Id 2 has moved to position 1, so ids and positions can't be used for each other after a
    // deletion.
    EXPECT_EQ(accounts.FindById(2), accounts.GetAccount(1));
}

TEST_F(CollectionsTest, EmailAccountsFromMissingBrokenAndOlderFiles)
{
    TqxEmailAccounts missing;
    missing.FileName = path("none.xml");
    // A file that doesn't exist leaves the list empty and raises nothing.
    missing.Load();
    EXPECT_EQ(missing.Count(), 0);

    // The text breaks off inside an attribute, so it isn't well-formed XML. Load must end with an
    // empty list that can still take accounts and be saved over the broken file.
    writeFile(path("broken.xml"), "<emails><email name=");
    TqxEmailAccounts broken;
    broken.FileName = path("broken.xml");
    broken.Load();
    EXPECT_EQ(broken.Count(), 0);
    // The user name is needed: an account without one isn't written, and the element looked for
    // below would be absent.
    broken.Add()->username = "u";
    broken.Save();
    EXPECT_TRUE(readFile(broken.FileName).startsWith("<?xml version=\"1.0\"?>\n<emails><email ")) << readFile(broken.FileName).toStdString();

    // An older file: plain password; one account lacks an attribute. Every account is read, and
    // the next save writes the password protected.
    writeFile(path("old.xml"), "<?xml version=\"1.0\"?>\n<emails>"
                               "<email name=\"one\" server=\"s1\" username=\"u1\" password=\"plain1\"/>"
                               "<email name=\"two\" username=\"u2\" password=\"plain2\"/>"
                               "<email name=\"three\" server=\"s3\" username=\"u3\" password=\"plain3\"/></emails>");
    TqxEmailAccounts old;
    old.FileName = path("old.xml");
    old.Load();
    ASSERT_EQ(old.Count(), 3);
    EXPECT_EQ(accountText(old.GetAccount(0)), "one|s1|u1|plain1");
    // The missing server reads as an empty text, hence the two bars in a row.
    EXPECT_EQ(accountText(old.GetAccount(1)), "two||u2|plain2");
    EXPECT_EQ(accountText(old.GetAccount(2)), "three|s3|u3|plain3");
    old.Save();
    // All three passwords contain this word and no other value in the file does, so one search
    // covers them.
    EXPECT_FALSE(readFile(old.FileName).contains("plain"));
    // The second load shows that a protected password is recognised and turned back into its plain
    // text.
    TqxEmailAccounts back;
    back.FileName = old.FileName;
    back.Load();
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(accountText(back.GetAccount(2)), "three|s3|u3|plain3");
}

TEST_F(CollectionsTest, EmailAccountsDefaultFileIsInTheDataFolder)
{
    // The static default is a full path, unlike the bare name that a new TqxEmailAccounts starts
    // with.
    EXPECT_EQ(TqxEmailAccounts::DefaultFileName(), path("emailaccounts.xml"));
}

// --- friends ---

TqxFriend *addFriend(TqxFriends &friends, const QString &email, const QString &nick, std::initializer_list<const char *> groups)
{
    // Tests go on using this pointer after further calls to Add, so the list must not move its
    // friends in memory when it grows.
    TqxFriend *f = friends.Add();
    f->email = email;
    f->nickname = nick;
    for (const char *g : groups)
        f->groups.Add(g);
    return f;
}

// Puts the compared fields on one line, so a mismatch shows them together. A flag gives its letter
// or a dash, and a friend without groups leaves nothing after the last bar, as in "a@x|A|u|p|m|".
QString friendText(const TqxFriend *f)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(f->email, f->nickname, f->quillboxuser ? "u" : "-", f->publicfriend ? "p" : "-", f->publicmessages ? "m" : "-",
             f->groups.CommaText());
}

TEST_F(CollectionsTest, FriendsRoundTripAndSavingTwiceGivesTheSameFile)
{
    TqxFriends friends;
    friends.FileName = TqxFriends::DefaultFileName();
    EXPECT_EQ(friends.FileName, users.documentsFolder() + "Quillbox/friends.xml");
    TqxFriend *a = addFriend(friends, "anna@chat.example", "Anna <&>", {"Family", "Book club"});
    a->publicfriend = true;
    TqxFriend *b = addFriend(friends, "bob@chat.example", QString::fromUtf8("B\u00f6b \u2122"), {});
    // The flag starts as true: Anna's isn't set in this test and still comes out as "true" in the
    // file. Bob covers the other value.
    b->quillboxuser = false;
    b->publicmessages = true;
    addFriend(friends, "", "nobody", {"x"}); // no address: not written
    friends.Save(); // makes the "Quillbox" folder
    ASSERT_TRUE(QFileInfo(friends.FileName).isFile());

    const QByteArray text = readFile(friends.FileName);
    // The angle brackets and the ampersand must be written as entities, and the groups keep the
    // order in which they were added.
    EXPECT_TRUE(text.contains("<friend email=\"anna@chat.example\" nickname=\"Anna &lt;&amp;&gt;\" quillboxuser=\"true\" "
                              "publicfriend=\"true\" publicmessages=\"false\"><groups><group>Family</group>"
                              "<group>Book club</group></groups></friend>"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("nobody"));

    TqxFriends back;
    back.FileName = friends.FileName;
    back.Load();
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(friendText(back.GetFriend(0)), friendText(a));
    EXPECT_EQ(friendText(back.GetFriend(1)), friendText(b));

    // Saves the loaded list twice to show that Save replaces the file: appending would give a
    // second "<friends>". The text also equals the first save, because the friend without an
    // address was already absent from that.
    back.Save();
    const QByteArray once = readFile(friends.FileName);
    back.Save();
    EXPECT_EQ(readFile(friends.FileName), once);
    EXPECT_EQ(once.count("<friends>"), 1);
    EXPECT_EQ(once, text);
}

TEST_F(CollectionsTest, FriendKeepsTenGroupsInTheFile)
{
    TqxFriends friends;
    friends.FileName = path("friends.xml");
    TqxFriend *f = addFriend(friends, "a@b", "a", {});
    // Two groups more than survive the file.
    for (int i = 1; i <= 12; ++i)
        f->groups.Add(QStringLiteral("g%1").arg(i));
    friends.Save();
    TqxFriends back;
    back.FileName = friends.FileName;
    back.Load();
    ASSERT_EQ(back.Count(), 1);
    // The first ten come back in order, so index 9 holds "g10", while "g11" and "g12" are lost.
    // The list in memory isn't trimmed by saving and still has twelve.
    EXPECT_EQ(back.GetFriend(0)->groups.Count(), 10);
    EXPECT_EQ(back.GetFriend(0)->groups.Strings(9), "g10");
    EXPECT_EQ(f->groups.Count(), 12);
}

TEST_F(CollectionsTest, FriendsLoadingPublicOnlyAndIncompleteElements)
{
    // The first element is complete. The others each lack an attribute: the second the nickname,
    // the third quillboxuser, the fourth publicmessages. None of them may stop the loading of
    // those behind it.
    writeFile(path("friends.xml"),
              "<?xml version=\"1.0\"?>\n<friends>"
              "<friend email=\"a@x\" nickname=\"A\" quillboxuser=\"true\" publicfriend=\"true\" publicmessages=\"true\"/>"
              "<friend email=\"b@x\" quillboxuser=\"TRUE\"><groups><group>G</group></groups></friend>"
              "<friend email=\"c@x\" nickname=\"C\" publicfriend=\"True\"/>"
              "<friend email=\"d@x\" nickname=\"D\" quillboxuser=\"true\" publicfriend=\"true\"/></friends>");
    TqxFriends all;
    all.FileName = path("friends.xml");
    all.Load();
    ASSERT_EQ(all.Count(), 4);
    EXPECT_EQ(friendText(all.GetFriend(0)), "a@x|A|u|p|m|");
    // "TRUE" doesn't turn the flag on, and neither does "True" in the next element. The groups are
    // read although the nickname is missing.
    EXPECT_EQ(friendText(all.GetFriend(1)), "b@x||-|-|-|G");
    // A missing quillboxuser reads as false, even though a newly made friend starts with true.
    EXPECT_EQ(friendText(all.GetFriend(2)), "c@x|C|-|-|-|");
    EXPECT_EQ(friendText(all.GetFriend(3)), "d@x|D|u|p|-|");

    TqxFriends publicOnes;
    publicOnes.FileName = path("friends.xml");
    // With true only friends whose publicfriend was read as true are kept. That leaves out "c@x",
    // whose "True" with a capital counts as false.
    publicOnes.LoadFromFile(true);
    EXPECT_EQ(listOf(publicOnes.GetEmails()), (QStringList{"a@x", "d@x"}));

    // The friends after an incomplete element survive the next save.
    all.Save();
    TqxFriends back;
    back.FileName = path("friends.xml");
    back.Load();
    EXPECT_EQ(listOf(back.GetEmails()), (QStringList{"a@x", "b@x", "c@x", "d@x"}));

    TqxFriends missing;
    missing.FileName = path("nofriends.xml");
    missing.Load();
    EXPECT_EQ(missing.Count(), 0);
}

TEST(Friends, LookupsAndPresence)
{
    TqxFriends friends;
    addFriend(friends, "Anna@Chat.example", "a", {});
    addFriend(friends, "bob@chat.example", "b", {});
    // The lookup ignores letter case, while GetEmails gives each address as it was entered.
    EXPECT_EQ(friends.FindByEmail("anna@chat.EXAMPLE"), friends.GetFriend(0));
    EXPECT_EQ(friends.FindByEmail("carl@chat.example"), nullptr);
    EXPECT_EQ(listOf(friends.GetEmails()), (QStringList{"Anna@Chat.example", "bob@chat.example"}));

    // The position in this array is the presence value, from 0 to 7, and the last one has no text.
    // The comparison is exact in spelling and case.
    const char *texts[] = {"unvailable", "Subscribe", "Subscribed", "Unsubscribe", "Unsubscribed", "Probe", "Error", ""};
    TqxFriend f;
    for (int i = 0; i < 8; ++i) {
        f.presence = static_cast<uint8_t>(i);
        EXPECT_EQ(f.PresenceText(), texts[i]) << i;
    }

    TqxFriendSource source;
    // A new source brings a friend of its own, so its fields can be used without assigning one
    // first.
    ASSERT_NE(source.Friend, nullptr);
    EXPECT_TRUE(source.Friend->quillboxuser);
    EXPECT_EQ(source.Friend->subscription, 3);
    EXPECT_EQ(source.Friend->presence, 0);
    EXPECT_EQ(source.Friend->groups.Count(), 0);
}

// --- read lists ---

QString feedText(const TqxSmartFeed *f)
{
    // The word lists are shown as comma text, where a word holding a comma is quoted. The single
    // word "a,b" thus differs from the two words a and b. The text field is left out because the
    // file doesn't hold it.
    return QStringLiteral("%1|%2|%3|%4|%5|or:%6|and:%7|not:%8")
        .arg(f->name)
        .arg(f->sourceid)
        .arg(f->uid, f->daily ? "daily" : "-", f->dirty ? "dirty" : "-", f->orwords.CommaText(), f->andwords.CommaText(),
             f->notwords.CommaText());
}

// Runs its tests under the locale named by the parameter. German groups digits with points, so a
// number written by locale would turn 1234567 into 1.234.567 and fail to read back.
class SmartFeedsTest : public CollectionsTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        // Must be taken before the default changes. For "C" nothing is set, and the test runs with
        // the locale the process already has.
        saved = QLocale();
        if (QByteArray(GetParam()) == "German")
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // The framework calls this even when an ASSERT has left the test early, so the German locale
    // doesn't leak into later tests.
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_P(SmartFeedsTest, ReadListsRoundTrip)
{
    TqxSmartFeeds feeds;
    EXPECT_EQ(feeds.FileName, users.documentsFolder() + "Quillbox/smartfeeds.xml");
    TqxSmartFeed *a = feeds.Add();
    a->name = "Bob's \"news\" & <more>";
    // Three words: the quotes keep the blank inside "new york" from splitting it.
    a->orwords.SetCommaText("apple,\"new york\",pear");
    a->andwords.Add("it's");
    // One word that contains a comma. Without quoting in the file it would come back as two.
    a->notwords.Add("a,b");
    // Seven digits, so that a group separator would show.
    a->sourceid = 1234567;
    a->dirty = false;
    a->text = "not written";
    TqxSmartFeed *b = feeds.Add();
    b->name = "daily words";
    b->daily = true;
    b->uid = "Abc";
    // The uid is made from a number, so a separator put in by the locale would show up here as a
    // point or a comma.
    EXPECT_FALSE(a->uid.contains('.'));
    EXPECT_FALSE(a->uid.contains(','));
    feeds.Save();

    const QByteArray text = readFile(feeds.FileName);
    EXPECT_TRUE(text.contains("sourceid=\"1234567\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("not written"));
    // This list has neither sourceid nor dirty set, so the defaults 0 and true appear. Empty word
    // lists are still written as empty elements. The pattern stops at the date, whose value
    // depends on when the test runs.
    EXPECT_TRUE(text.contains("<feed name=\"daily words\" sourceid=\"0\" uid=\"Abc\" daily=\"true\" dirty=\"true\">"
                              "<orwords/><andwords/><notwords/><dateupdated>"))
        << text.toStdString();

    TqxSmartFeeds back;
    // No file name is set: a new object already points to the default file, the one saved above.
    back.Load();
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(feedText(back.GetFeed(0)), feedText(a));
    EXPECT_EQ(feedText(back.GetFeed(1)), feedText(b));
    EXPECT_EQ(listOf(back.GetFeed(0)->orwords), (QStringList{"apple", "new york", "pear"}));
    EXPECT_EQ(back.GetFeed(0)->text, "");
}

INSTANTIATE_TEST_SUITE_P(Locales, SmartFeedsTest, ::testing::Values("C", "German"));

TEST_F(CollectionsTest, ReadListsFromAFile)
{
    const QString file = users.documentsFolder() + "Quillbox/smartfeeds.xml";
    // writeFile doesn't create folders and documentsFolder() only names one, so the subfolder has
    // to be made first.
    QDir().mkpath(users.documentsFolder() + "Quillbox");
    writeFile(file, "<?xml version=\"1.0\"?>\n<smartfeeds>"
                    "<feed name=\"first daily\" uid=\"d1\" daily=\"True\"><orwords>x</orwords></feed>"
                    "<feed name=\"It's mine\" sourceid=\"seven\" uid=\"u2\" dirty=\"FALSE\">"
                    "<andwords>a,b</andwords><notwords>c</notwords><orwords>d</orwords><dateupdated>whenever</dateupdated></feed>"
                    "<feed name=\"second daily\" uid=\"d2\" daily=\"true\"/>"
                    "<feed name=\"bare\"/></smartfeeds>");
    TqxSmartFeeds feeds;
    feeds.Load();
    // Four elements give three lists: a second daily list is dropped once one is loaded, so "bare"
    // moves up to index 2.
    ASSERT_EQ(feeds.Count(), 3);
    EXPECT_EQ(feedText(feeds.GetFeed(0)), "first daily|0|d1|daily|dirty|or:x|and:|not:");
    // A sourceid that is no number becomes 0, "FALSE" in capitals counts, the word elements may
    // come in another order, and a date that can't be read doesn't cost the list.
    EXPECT_EQ(feedText(feeds.GetFeed(1)), "It's mine|0|u2|-|-|or:d|and:a,b|not:c");
    EXPECT_EQ(feeds.GetFeed(2)->name, "bare");
    EXPECT_FALSE(feeds.GetFeed(2)->uid.isEmpty()); // keeps the new one
    EXPECT_TRUE(feeds.GetFeed(2)->dirty);

    EXPECT_EQ(feeds.FindDaily(), feeds.GetFeed(0));
    // This lookup ignores letter case, unlike DeleteByUid below.
    EXPECT_EQ(feeds.FindByUid("U2"), feeds.GetFeed(1));
    feeds.DeleteByUid("U2"); // exact match only
    EXPECT_EQ(feeds.Count(), 3);
    feeds.DeleteByUid("u2");
    EXPECT_EQ(feeds.Count(), 2);
    EXPECT_EQ(feeds.FindByUid("u2"), nullptr);

    TqxSmartFeeds missing;
    missing.FileName = path("nothing.xml");
    missing.Load();
    EXPECT_EQ(missing.Count(), 0);
}

TEST_F(CollectionsTest, StoreFeed)
{
    TqxSmartFeeds feeds;
    TqxSmartFeed *stored = feeds.Add();
    stored->uid = "abc";
    stored->name = "old";
    stored->sourceid = 17;
    stored->orwords.Add("old");
    stored->text = "kept";

    // Same uid in other letter case: the stored one is updated, its sourceid kept.
    TqxSmartFeed edited;
    edited.uid = "ABC";
    edited.name = "new";
    edited.sourceid = 99;
    edited.andwords.Add("w");
    edited.dirty = false;
    // The result goes with the dirty flag in these calls: false here with it off, true further
    // down with it on.
    EXPECT_FALSE(feeds.StoreFeed(edited));
    ASSERT_EQ(feeds.Count(), 1);
    // The words are replaced, not merged: "old" is gone from the or-words. The uid takes the new
    // letter case, and the text field isn't touched.
    EXPECT_EQ(feedText(stored), "new|17|ABC|-|-|or:|and:w|not:");
    EXPECT_EQ(stored->text, "kept");

    // A stored list without a source takes the given one.
    stored->sourceid = 0;
    edited.dirty = true;
    EXPECT_TRUE(feeds.StoreFeed(edited));
    EXPECT_EQ(stored->sourceid, 99);

    // Unknown uid: a new list.
    TqxSmartFeed other;
    other.uid = "zzz";
    other.sourceid = 5;
    feeds.StoreFeed(other);
    ASSERT_EQ(feeds.Count(), 2);
    EXPECT_EQ(feeds.GetFeed(1)->sourceid, 5);

    // A daily list goes into the stored daily one, whatever its uid, and has no source.
    TqxSmartFeed daily;
    daily.daily = true;
    daily.sourceid = 8;
    daily.uid = "today";
    feeds.StoreFeed(daily); // none stored yet: added
    ASSERT_EQ(feeds.Count(), 3);
    EXPECT_EQ(feeds.GetFeed(2)->sourceid, 0);
    // Makes sure that the stored list counts as daily before the next call looks for one.
    feeds.GetFeed(2)->daily = true;
    daily.uid = "tomorrow";
    daily.name = "words";
    feeds.StoreFeed(daily);
    // No stored uid equals "tomorrow", so matching by uid would have added a fourth list.
    ASSERT_EQ(feeds.Count(), 3);
    EXPECT_EQ(feeds.GetFeed(2)->uid, "tomorrow");
    EXPECT_EQ(feeds.GetFeed(2)->name, "words");
}

TEST(SmartFeedSource, OwnsItsReadList)
{
    TqxSmartFeed fresh;
    EXPECT_TRUE(fresh.dirty);
    EXPECT_FALSE(fresh.daily);
    EXPECT_FALSE(fresh.processing);
    EXPECT_EQ(fresh.sourceid, 0);
    // A new list gets a uid of digits alone, with no sign or separator.
    EXPECT_TRUE(QRegularExpression("^[0-9]+$").match(fresh.uid).hasMatch()) << fresh.uid.toStdString();

    TqxSmartFeedSource made;
    ASSERT_NE(made.smartfeed, nullptr);
    EXPECT_EQ(made.smartfeed->sourceid, 0);

    auto feed = std::make_unique<TqxSmartFeed>();
    feed->sourceid = 42;
    feed->name = "list";
    TqxSmartFeed *raw = feed.get();
    // The move leaves feed null, so raw was taken beforehand. It shows that the source holds the
    // very same object and not a copy.
    auto source = TqxSmartFeedSource::CreateForFeed(std::move(feed));
    EXPECT_EQ(source->smartfeed.get(), raw);
    // The source takes its ID from the sourceid of the list it is given.
    EXPECT_EQ(source->ID, 42);
}

} // namespace
