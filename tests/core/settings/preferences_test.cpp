// The settings store: the file written from the defaults, round trips, reading older and damaged
// files, the protected password and the accessors that do more than read a key.
#include "core/qxPreferences.h"
#include "platform/os/DataProtection.h"
#include "platform/xml/XmlDocument.h"
#include "tests/core/QtPrint.h"
#include "tests/core/ScratchUserFolders.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

namespace {

// Two entries are equal only when name, type and text all agree, so a key whose type attribute
// changed fails a comparison even if its text is the same.
struct SettingEntry {
    QString name, type, text;
    bool operator==(const SettingEntry &o) const { return name == o.name && type == o.type && text == o.text; }
};
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of SettingEntry. Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const SettingEntry &e, std::ostream *os)
{
    *os << '<' << e.name.toStdString() << " type=" << e.type.toStdString() << '>' << e.text.toStdString();
}

// The key elements of a settings file, in file order; fails the test on a wrong frame.
std::vector<SettingEntry> entriesOf(const QString &path)
{
    plat::XmlDocument document;
    // The ASSERT macros return without a value and cannot stand in a function that returns one. A
    // failed load therefore marks the test as failed and the walk below still runs.
    EXPECT_TRUE(document.load(path)) << path.toStdString();
    const plat::XmlNode root = document.documentElement();
    EXPECT_EQ(root.nodeName(), "settings");
    // All keys sit inside one "setting" element, so the first child taken next is also the only
    // one.
    EXPECT_EQ(root.childNodes().length(), 1);
    const plat::XmlNode setting = root.firstChild();
    EXPECT_EQ(setting.nodeName(), "setting");
    std::vector<SettingEntry> entries;
    for (const plat::XmlNode node : setting.childNodes())
        entries.push_back({node.nodeName(), node.getAttribute("type"), node.text()});
    return entries;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array. A check that some text is absent would
    // then pass by itself, which is why such checks go together with one for text that must be
    // present or with a later load.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // A failed assertion leaves only this helper, not the calling test. Truncating matters where a
    // test writes the same path again, as a shorter text would otherwise keep the tail of the
    // longer one. The file is closed when the helper returns, before a store reads it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray settingsFile(const QByteArray &elements)
{
    // The elements go in as they are, without escaping. A test can so write damaged values, but
    // must escape markup itself, as in "a &amp; b".
    return "<?xml version=\"1.0\"?>\n<settings><setting>" + elements + "</setting></settings>\n";
}

// Every value of a store as text, by key, with the type.
std::map<QString, QString> snapshot(const TCustomPreferences &p)
{
    std::map<QString, QString> values;
    for (int i = 0; i < p.Count(); ++i) {
        const QString key = p.Keys(i);
        // The type has to choose the getter, because a getter of another type answers the empty
        // value instead of failing. Whatever is not string, integer or boolean is read as a link
        // type.
        const QString type = p.Values(i)->TypeText();
        QString text;
        if (type == "string")
            text = p.GetString(key);
        else if (type == "integer")
            text = QString::number(p.GetInteger(key));
        else if (type == "boolean")
            text = p.GetBoolean(key) ? "true" : "false";
        else
            text = OpenLinkTypeToText(p.GetLinkType(key));
        // An integer key holding 2 becomes "integer:2". With the type in the text, the string "2"
        // and the integer 2 compare as different.
        values[key] = type + ":" + text;
    }
    return values;
}

// Runs each of its tests under a named locale, because numbers in the file must not depend on the
// default locale of the process.
class PreferencesTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default. It is taken before the
        // change, since the default belongs to the whole process and TearDown has to put it back
        // for later tests.
        saved = QLocale();
        if (QByteArray(GetParam()) == "German") {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            // Proves that the locale really groups digits here. If it did not, the German run
            // would pass without testing anything.
            ASSERT_EQ(QLocale().toString(1234567), "1.234.567");
        }
        folder = users.dataFolder();
    }
    void TearDown() override { QLocale::setDefault(saved); }

    ScratchUserFolders users;
    QString folder;
    QLocale saved;
};

// Compares the written file with the golden one in content and order, then loads it and saves it
// again to show that a round trip changes nothing.
TEST_P(PreferencesTest, DefaultsAreWrittenAsTheGoldenFile)
{
    TqxPreferences prefs(folder);
    prefs.Save();
    const QString written = folder + "setting.xml";
    EXPECT_TRUE(readFile(written).startsWith("<?xml version=\"1.0\"?>")) << readFile(written).left(60).toStdString();

    const std::vector<SettingEntry> golden = entriesOf(QB_TEST_DATA "/setting_defaults.xml");
    // The total is the sum of the types below: 49 + 39 + 34 + 1 = 123. A new key therefore needs a
    // change in the golden file, in these counts and in the other tests that expect 123.
    ASSERT_EQ(golden.size(), 123u);
    std::map<QString, int> types;
    for (const SettingEntry &e : golden)
        ++types[e.type];
    EXPECT_EQ(types, (std::map<QString, int>{{"integer", 49}, {"boolean", 39}, {"string", 34}, {"linktype", 1}}));

    const std::vector<SettingEntry> entries = entriesOf(written);
    // This has to stop the test on a difference, since the loop indexes both lists up to the
    // golden size.
    ASSERT_EQ(entries.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_EQ(entries[i], golden[i]) << "at " << i;

    // Read back: the same values, and the same file again.
    TqxPreferences back(folder);
    // The second store starts away from what was saved, for example with 1 where the default
    // interval is 1800000. Equal snapshots then show that the file supplied the values.
    back.SetShareInterval(1);
    back.SetShowCalendar(false);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(snapshot(back), snapshot(prefs));
    const QByteArray first = readFile(written);
    back.Save();
    // The comparison is byte for byte, so the order of keys, the spacing and the escaping must
    // also come out the same on every save.
    EXPECT_EQ(readFile(written), first);
}

// Walks the keys by index instead of naming them, so a newly registered key is covered without a
// change here.
TEST_P(PreferencesTest, EveryKeyRoundTripsChangedValues)
{
    TqxPreferences prefs(folder);
    // Count stays fixed during the loop, because setting a key that is already registered replaces
    // its value and adds nothing.
    for (int i = 0; i < prefs.Count(); ++i) {
        const QString key = prefs.Keys(i);
        const QString type = prefs.Values(i)->TypeText();
        // Each value carries something that could get lost. Strings have blanks at both ends,
        // markup, both quotes, non-ASCII letters and the key itself, so that mixed-up keys show.
        // Integers reach the limits: index 0 gets 2147483647, the largest int, and index 1 gets
        // -1234567 - 1 = -1234568.
        if (type == "string")
            prefs.SetString(key, QString::fromUtf8(" %1 <&>\"' \u00e4\u00df\u20ac ").arg(key));
        else if (type == "integer")
            prefs.SetInteger(key, i % 2 ? -1234567 - i : 2147483647 - i);
        else if (type == "boolean")
            prefs.SetBoolean(key, !prefs.GetBoolean(key));
        else
            prefs.SetLinkType(key, TOpenLinkType::CurrentTab);
    }
    // The loop gave these two keys values that depend on their index. Fixed numbers allow a search
    // for the literal text; grouped in the German way they would read -1.234.567 and 12.345.678.
    prefs.SetShareInterval(-1234567);
    prefs.SetTreeWidth(12345678);
    prefs.Save();
    // Numbers without grouping or the locale's signs.
    const QByteArray text = readFile(folder + "setting.xml");
    EXPECT_TRUE(text.contains("<shareinterval type=\"integer\">-1234567</shareinterval>"));
    EXPECT_TRUE(text.contains("<treewidth type=\"integer\">12345678</treewidth>"));

    TqxPreferences back(folder);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(snapshot(back), snapshot(prefs));
    EXPECT_EQ(back.GetDoubleClick(), TOpenLinkType::CurrentTab);
}

// Each TEST_P above runs twice. SetUp acts on "German" only, so the "C" run uses whatever default
// locale the process already has.
INSTANTIATE_TEST_SUITE_P(Locales, PreferencesTest, ::testing::Values("C", "German"));

// The fixture for tests that do not depend on the locale. GoogleTest builds a new object for each
// test, so each gets its own ScratchUserFolders member.
class PreferencesFileTest : public ::testing::Test {
protected:
    void SetUp() override { folder = users.dataFolder(); }
    QString path() const { return folder + "setting.xml"; }
    ScratchUserFolders users;
    QString folder;
};

// Load is not called here: the values come from the constructor alone, which is also what a user
// without a settings file gets.
TEST_F(PreferencesFileTest, NewStoreHoldsTheDefaults)
{
    TqxPreferences prefs(folder);
    EXPECT_EQ(prefs.Count(), 123);
    EXPECT_EQ(prefs.GetShareInterval(), 1800000);
    EXPECT_EQ(prefs.GetDoubleClick(), TOpenLinkType::DefaultBrowser);
    EXPECT_EQ(prefs.GetReadSpeedNormal(), 100);
    EXPECT_EQ(prefs.GetPublishFilterFrom(), 78);
    EXPECT_EQ(prefs.GetCalendarFontFamily(), "Trebuchet MS");
    EXPECT_TRUE(prefs.GetRescoreEachUpdate());
    EXPECT_FALSE(prefs.GetHasWizardBeenRun());
    const TSortInfo grab = prefs.GetGrabSortInfo();
    EXPECT_EQ(grab.Column, 0);
    EXPECT_EQ(grab.SortDirection, 0);
    const TSortInfo items = prefs.GetPublishItemsSortInfo();
    EXPECT_EQ(items.Column, 4);
    EXPECT_EQ(items.SortDirection, 1);
    // The keys without accessors are there all the same.
    EXPECT_EQ(prefs.GetString("globalServer"), "");
    EXPECT_EQ(prefs.GetInteger("toolbaricons"), 2);
    EXPECT_EQ(prefs.GetInteger("treeheight"), 350);
}

// Keeps the installed default file and the defaults in the constructor in step; changing one
// without the other fails here.
TEST_F(PreferencesFileTest, InstalledDefaultFileHoldsTheDefaults)
{
    // The result of the copy needs no check of its own, because Load answers false for a missing
    // file and the assertion below stops the test.
    QFile::copy(QB_SOURCE_DIR "/data/setting_default.xml", path());
    TqxPreferences loaded(folder);
    // Start from other values, so that the file has to supply every one.
    for (int i = 0; i < loaded.Count(); ++i) {
        const QString key = loaded.Keys(i);
        const QString type = loaded.Values(i)->TypeText();
        // Booleans are flipped rather than set to one constant. A constant would equal the default
        // of some keys and hide that the file lacks them.
        if (type == "string")
            loaded.SetString(key, "x");
        else if (type == "integer")
            loaded.SetInteger(key, -5);
        else if (type == "boolean")
            loaded.SetBoolean(key, !loaded.GetBoolean(key));
        else
            loaded.SetLinkType(key, TOpenLinkType::CurrentTab);
    }
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(snapshot(loaded), snapshot(TqxPreferences(folder)));
}

TEST_F(PreferencesFileTest, MissingOrBrokenFileChangesNothing)
{
    TqxPreferences prefs(folder);
    // Layout 3 marks the store: it differs from the 1 in the broken file, so a partial read would
    // be noticed.
    prefs.SetLayout(3);
    EXPECT_FALSE(prefs.Load());
    EXPECT_EQ(prefs.GetLayout(), 3);

    // Only the closing tag of the root is missing and the layout element itself is complete. Its
    // value must still not arrive, so a file that does not parse as a whole supplies nothing.
    writeFile(path(), "<settings><setting><layout type=\"integer\">1</layout></setting>");
    EXPECT_FALSE(prefs.Load());
    EXPECT_EQ(prefs.GetLayout(), 3);

    // A file without a "setting" element parses: nothing to take over.
    writeFile(path(), "<settings/>");
    // True means that the file was parsed, not that it held a value.
    EXPECT_TRUE(prefs.Load());
    EXPECT_EQ(prefs.GetLayout(), 3);
}

TEST_F(PreferencesFileTest, ReadingElementsOfOlderAndDamagedFiles)
{
    // One damaged or unusual element with the key it should reach. Where the element is ignored,
    // the expected text is the value the store had from its constructor.
    struct Case {
        const char *what;
        QByteArray element;
        QString key;
        QString expected; // value after loading, as snapshot text
    };
    // Letter case matters in some places and not in others. The key SHOWCALENDAR finds
    // showCalendar, but the value "True" does not read as true, and the type "INTEGER" is not
    // taken as integer, so layout stays 0. The number 99999999999 does not fit an int and is
    // dropped rather than cut down.
    const Case cases[] = {
        {"key in other letter case", "<SHOWCALENDAR type=\"boolean\">false</SHOWCALENDAR>", "showCalendar", "boolean:false"},
        {"boolean True with a capital", "<blockpopups type=\"boolean\">True</blockpopups>", "blockpopups", "boolean:false"},
        {"boolean other text", "<blockpopups type=\"boolean\">yes</blockpopups>", "blockpopups", "boolean:false"},
        {"integer", "<layout type=\"integer\">2</layout>", "layout", "integer:2"},
        {"integer not a number", "<layout type=\"integer\">two</layout>", "layout", "integer:0"},
        {"integer too large", "<layout type=\"integer\">99999999999</layout>", "layout", "integer:0"},
        {"integer empty", "<layout type=\"integer\"></layout>", "layout", "integer:0"},
        {"no type attribute", "<layout>2</layout>", "layout", "integer:0"},
        {"type text in capitals", "<layout type=\"INTEGER\">2</layout>", "layout", "integer:0"},
        {"another type than the key's", "<layout type=\"string\">2</layout>", "layout", "integer:0"},
        {"link type", "<doubleclick type=\"linktype\">newtab</doubleclick>", "doubleclick", "linktype:newtab"},
        {"unknown link type", "<doubleclick type=\"linktype\">popup</doubleclick>", "doubleclick", "linktype:defaultbrowser"},
        {"empty string", "<skin type=\"string\"></skin>", "skin", "string:"},
        {"string with markup", "<skin type=\"string\">a &amp; b</skin>", "skin", "string:a & b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The damaged element stands between two good ones: both of those are read.
        writeFile(path(), settingsFile("<previewdelay type=\"integer\">9</previewdelay>" + c.element +
                                       "<username type=\"string\">after</username>"));
        // A new store for each case, so that no value of the case before can satisfy this one.
        TqxPreferences prefs(folder);
        ASSERT_TRUE(prefs.Load());
        // An absent key would give an empty text here, which no case expects, so a misspelled key
        // in the table fails.
        EXPECT_EQ(snapshot(prefs)[c.key], c.expected);
        EXPECT_EQ(prefs.GetPreviewDelay(), 9);
        EXPECT_EQ(prefs.GetUserName(), "after");
        // None of the elements may add a key, whatever its spelling or type.
        EXPECT_EQ(prefs.Count(), 123);
    }
}

TEST_F(PreferencesFileTest, OneBadValueNoLongerCostsTheRestOfTheFile)
{
    // The keys after a bad integer used to stay at their defaults, and the next save wrote the
    // defaults over the user's values.
    writeFile(path(), settingsFile("<calendarheight type=\"integer\">1.5</calendarheight>"
                                   "<username type=\"string\">anna</username>"
                                   "<treewidth type=\"integer\">321</treewidth>"));
    TqxPreferences prefs(folder);
    ASSERT_TRUE(prefs.Load());
    // The save belongs to the check: it writes the whole store, so a value skipped while loading
    // would be replaced on disk here.
    prefs.Save();
    TqxPreferences back(folder);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetUserName(), "anna");
    EXPECT_EQ(back.GetTreeWidth(), 321);
    // "1.5" is not an integer, so the constructor's 162 stays, is saved and comes back. Only the
    // damaged key loses its value.
    EXPECT_EQ(back.GetCalendarHeight(), 162);
}

TEST_F(PreferencesFileTest, KeysTakeTheirRegisteredTextAndUnknownOnesAreDropped)
{
    // Two known keys in another letter case and one key that no store registers.
    writeFile(path(), settingsFile("<SHOWCALENDAR type=\"boolean\">false</SHOWCALENDAR>"
                                   "<NavigationX type=\"integer\">7</NavigationX>"
                                   "<somethingelse type=\"string\">gone</somethingelse>"));
    TqxPreferences prefs(folder);
    ASSERT_TRUE(prefs.Load());
    EXPECT_FALSE(prefs.GetShowCalendar());
    EXPECT_EQ(prefs.GetNavigationX(), 7);
    EXPECT_FALSE(prefs.HasPreference("somethingelse"));
    prefs.Save();
    const QByteArray text = readFile(path());
    // Saving writes the registered spelling, not the one found in the file, so an older file
    // changes to the current names with its first save.
    EXPECT_TRUE(text.contains("<showCalendar type=\"boolean\">false</showCalendar>"));
    EXPECT_TRUE(text.contains("<navigationX type=\"integer\">7</navigationX>"));
    EXPECT_FALSE(text.contains("SHOWCALENDAR"));
    // An unknown element is not carried along, so the next save removes it from the file for good.
    EXPECT_FALSE(text.contains("somethingelse"));
}

TEST_F(PreferencesFileTest, PasswordIsStoredProtected)
{
    // The text holds a blank and a non-ASCII letter, so protecting and reading back must keep more
    // than plain ASCII.
    const QString secret = QString::fromUtf8("5f4dcc3b5aa765d61d8327deb882cf99 p\u00e4ss");
    TqxPreferences prefs(folder);
    prefs.SetPassword(secret);
    prefs.SetUserName("anna");
    prefs.Save();
    const QByteArray text = readFile(path());
    // The ASCII part is searched on its own too. It would be found even if the writer put the
    // non-ASCII letter into the file in another form.
    EXPECT_FALSE(text.contains("5f4dcc3b5aa765d61d8327deb882cf99"));
    EXPECT_FALSE(text.contains(secret.toUtf8()));
    // The marker stands directly at the start of the element text. It is what tells a protected
    // value from the plain one of an older file.
    EXPECT_TRUE(text.contains("<password type=\"string\">" + plat::ProtectedTextMarker.toUtf8()));

    TqxPreferences back(folder);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetPassword(), secret);
    EXPECT_EQ(back.GetUserName(), "anna");
}

// The same rule holds for three more password keys, while the user name beside them stays
// readable.
TEST_F(PreferencesFileTest, ServiceAndMessagingAccountPasswordsAreStoredProtected)
{
    TqxPreferences prefs(folder);
    prefs.SetCommentPassword("comm-secret");
    prefs.SetBlogCreationPassword("blog-secret");
    prefs.SetXmppPassword("xmpp-secret");
    prefs.SetCommentUser("marlo");
    prefs.Save();
    const QByteArray text = readFile(path());
    EXPECT_FALSE(text.contains("comm-secret"));
    EXPECT_FALSE(text.contains("blog-secret"));
    EXPECT_FALSE(text.contains("xmpp-secret"));
    // Also shows that the file was written and read at all; without it the three absence checks
    // would pass on an empty text.
    EXPECT_TRUE(text.contains("<commentuser type=\"string\">marlo</commentuser>"));
    TqxPreferences back(folder);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetCommentPassword(), "comm-secret");
    EXPECT_EQ(back.GetBlogCreationPassword(), "blog-secret");
    EXPECT_EQ(back.GetXmppPassword(), "xmpp-secret");
}

TEST_F(PreferencesFileTest, PlainPasswordOfAnOlderFileIsReadAndThenProtected)
{
    // The value has no marker in front and must be taken as the password itself, or users of older
    // files would lose it.
    writeFile(path(), settingsFile("<password type=\"string\">oldsecret</password>"));
    TqxPreferences prefs(folder);
    ASSERT_TRUE(prefs.Load());
    EXPECT_EQ(prefs.GetPassword(), "oldsecret");
    // The change to the protected form happens through an ordinary save, with no separate
    // conversion step.
    prefs.Save();
    EXPECT_FALSE(readFile(path()).contains("oldsecret"));
    TqxPreferences back(folder);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetPassword(), "oldsecret");
}

TEST_F(PreferencesFileTest, ProtectedPasswordThatDoesNotDecryptReadsEmpty)
{
    TqxPreferences prefs(folder);
    prefs.SetPassword("secret");
    prefs.Save();
    QByteArray text = readFile(path());
    // Skips the marker and 20 more characters, so the change hits the protected text and leaves
    // the marker whole. With the marker damaged, the value would count as plain text instead.
    const int at = text.indexOf(plat::ProtectedTextMarker.toUtf8()) + plat::ProtectedTextMarker.size() + 20;
    // The character must really change: an 'A' becomes 'B' and anything else becomes 'A'. Neither
    // letter disturbs the XML.
    text[at] = text[at] == 'A' ? 'B' : 'A';
    writeFile(path(), text);
    TqxPreferences back(folder);
    // A value that cannot be decrypted does not fail the load. The password reads as empty, and
    // the protected text is not handed out in its place.
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetPassword(), "");
}

TEST_F(PreferencesFileTest, SaveIntoAMissingFolderRaisesAndKeepsTheValues)
{
    TqxPreferences prefs(folder + "missing/");
    prefs.SetLayout(2);
    // Save does not create the folder. It reports the failure by exception, so a caller has to be
    // ready for one.
    EXPECT_THROW(prefs.Save(), plat::EXmlError);
    EXPECT_EQ(prefs.GetLayout(), 2);
}

TEST_F(PreferencesFileTest, EmptyFolderMeansTheDataFolder)
{
    // Without a folder the store picks the user's data folder, which the fixture has placed in the
    // scratch area, so the test does not write into real settings.
    TqxPreferences prefs;
    EXPECT_EQ(prefs.FileName(), folder + "setting.xml");
    prefs.SetUserName("anna");
    prefs.Save();
    TqxPreferences back(folder);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetUserName(), "anna");
}

// A pair is not a value type of its own: it is kept as two integer keys, one for the column and
// one for the direction, and put together again by the getter.
TEST_F(PreferencesFileTest, SortInfoPairs)
{
    TqxPreferences prefs(folder);
    prefs.SetGrabSortInfo({3, 1});
    prefs.SetReadSortInfo({5, 0});
    prefs.SetPublishSortInfo({2, 1});
    prefs.SetPublishItemsSortInfo({0, 0});
    EXPECT_EQ(prefs.GetGrabSortInfo().Column, 3);
    EXPECT_EQ(prefs.GetGrabSortInfo().SortDirection, 1);
    EXPECT_EQ(prefs.GetInteger("grabsortinfocolumn"), 3);
    EXPECT_EQ(prefs.GetInteger("grabsortinfosortdirection"), 1);
    prefs.Save();

    TqxPreferences back(folder);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetGrabSortInfo().Column, 3);
    EXPECT_EQ(back.GetGrabSortInfo().SortDirection, 1);
    EXPECT_EQ(back.GetReadSortInfo().Column, 5);
    EXPECT_EQ(back.GetPublishSortInfo().SortDirection, 1);
    // The default column of this pair is 4, so reading 0 shows that a zero is stored and loaded
    // like any other number.
    EXPECT_EQ(back.GetPublishItemsSortInfo().Column, 0);

    // The direction is the low byte of its key.
    back.SetInteger("readsortinfosortdirection", 0x101);
    // 0x101 is 257 and its low byte is 1. The upper bits of the stored integer do not reach the
    // pair.
    EXPECT_EQ(back.GetReadSortInfo().SortDirection, 1);
}

// Only the file name is stored and the getter puts the current styles folder in front, so the
// setting stays valid when the data folder moves.
TEST_F(PreferencesFileTest, DefaultCssKeepsTheFileNameAndGivesThePath)
{
    TqxPreferences prefs(folder);
    EXPECT_EQ(prefs.GetDefaultCss(), folder + "styles/overview_default_black.xsl");
    prefs.SetDefaultCss("/somewhere/else/styles/mine.xsl");
    EXPECT_EQ(prefs.GetString("defaultcss"), "mine.xsl");
    EXPECT_EQ(prefs.GetDefaultCss(), folder + "styles/mine.xsl");
    // The backslash has to count as a separator on every platform, because a settings value may
    // hold a Windows path.
    prefs.SetDefaultCss("C:\\old\\styles\\other.xsl");
    EXPECT_EQ(prefs.GetDefaultCss(), folder + "styles/other.xsl");
    prefs.SetDefaultCss("plain.xsl");
    EXPECT_EQ(prefs.GetString("defaultcss"), "plain.xsl");
}

TEST(CustomPreferences, KeysTypesAndEmptyValues)
{
    TCustomPreferences p;
    // The first spelling names the key for good. The second call finds it without regard to case
    // and only replaces the value: one key "Width", holding 6.
    p.SetInteger("Width", 5);
    p.SetInteger("WIDTH", 6);
    EXPECT_EQ(p.Count(), 1);
    EXPECT_EQ(p.Keys(0), "Width");
    EXPECT_EQ(p.GetInteger("width"), 6);
    // The first set also fixes the type. A setter of another type throws and leaves the 6
    // untouched, whereas a getter of another type just answers the empty value.
    EXPECT_THROW(p.SetString("width", "7"), EPreferenceTypeError);
    EXPECT_EQ(p.GetInteger("width"), 6);

    // Absent keys and keys of another type read as the empty value; nothing is registered.
    EXPECT_EQ(p.GetString("nothere"), "");
    EXPECT_EQ(p.GetInteger("nothere"), 0);
    EXPECT_FALSE(p.GetBoolean("nothere"));
    // The empty link type is NewTab, which is not the DefaultBrowser that a new TqxPreferences
    // holds for the double click.
    EXPECT_EQ(p.GetLinkType("nothere"), TOpenLinkType::NewTab);
    EXPECT_EQ(p.GetString("width"), "");
    EXPECT_FALSE(p.HasPreference("nothere"));
    EXPECT_EQ(p.GetPreference("nothere"), nullptr);
    EXPECT_EQ(p.Count(), 1);

    p.SetBoolean("alpha", true);
    p.SetString("Beta", "b");
    // Keys are kept sorted without regard to case. Insertion order would put "Width" first, and a
    // plain character comparison would put "Beta" before "alpha". An index is therefore valid only
    // until the next new key.
    EXPECT_EQ(p.Keys(0), "alpha");
    EXPECT_EQ(p.Keys(1), "Beta");
    EXPECT_EQ(p.Keys(2), "Width");
    EXPECT_EQ(p.GetPreference("BETA")->TypeText(), "string");
}

} // namespace
