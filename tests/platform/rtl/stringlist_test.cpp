/*
 * Exercises TStringList as an ordered list, a table of name=value lines, a converter to and from
 * delimited text, and the contents of a text file. Sorting, the duplicate rule and case
 * sensitivity are settings of the list that act together: they decide where an addition lands,
 * whether it is refused and what a search finds.
 */
#include "platform/rtl/StringList.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(StringList, SortedAddHonoursDuplicatesAndFindGivesInsertionPoint)
{
    TStringList l;
    l.SetSorted(true);
    for (const char *s : {"pear", "Apple", "fig", "apple"})
        l.Add(QString::fromLatin1(s));
    EXPECT_EQ(l.CommaText(), "Apple,fig,pear"); // case-insensitive: "apple" ignored
    int index = -1;
    EXPECT_FALSE(l.Find("banana", index));
    // A miss still sets the index to where the word would go: "banana" belongs between Apple at 0
    // and fig at 1.
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(l.Find("PEAR", index));
    EXPECT_EQ(index, 2);

    l.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(l.Add("FIG"), EStringListError);
    l.SetDuplicates(TDuplicates::dupAccept);
    EXPECT_EQ(l.Add("FIG"), 2); // after the equal entry already there
    EXPECT_EQ(l.CommaText(), "Apple,fig,FIG,pear");
    EXPECT_TRUE(l.Find("Fig", index));
    // Among equal entries Find gives the first.
    EXPECT_EQ(index, 1);

    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf("apple"), -1);
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    EXPECT_THROW(l.Strings(9), EStringListError);
}

TEST(StringList, NamesAndValues)
{
    TStringList l;
    // CRLF, LF and a lone CR each end a line, and a name ends at the first equals sign, so b has
    // the value "2=3".
    l.SetText("a=1\r\nb=2=3\nplain\rc=");
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l.Values("B"), "2=3");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.IndexOfName("c"), 3);
    l.SetValues("a", "9");
    l.SetValues("d", "4");
    // An empty value deletes the entry, whereas the line "c=" that came in as text stays.
    l.SetValues("b", "");
    EXPECT_EQ(l.Text(), "a=9\r\nplain\r\nc=\r\nd=4\r\n");
}

TEST(StringList, CommaAndDelimitedTextRoundTrip)
{
    // A quoted empty string keeps a list of one empty item apart from an empty list. A blank
    // separates items on reading but comes back as a comma.
    struct Case { const char *text; QStringList items; const char *back; } cases[] = {
        {"a,b c,\"d,e\",\"f\"\"g\"", {"a", "b", "c", "d,e", "f\"g"}, "a,b,c,\"d,e\",\"f\"\"g\""},
        {"x,", {"x", ""}, "x,"},
        {"\"\"", {""}, "\"\""},
        {"", {}, ""},
    };
    for (const auto &c : cases) {
        TStringList l;
        l.SetCommaText(QString::fromUtf8(c.text));
        EXPECT_EQ(l.ToQStringList(), c.items) << c.text;
        EXPECT_EQ(l.CommaText(), QString::fromUtf8(c.back)) << c.text;
    }
    TStringList l;
    l.Delimiter = u';';
    l.StrictDelimiter = true;
    l.SetDelimitedText("a b;c");
    EXPECT_EQ(l.ToQStringList(), QStringList({"a b", "c"}));
}

TEST(StringList, FilesAreUtf8AndOldFilesWindows1252)
{
    const QString name = "stringlist.txt";
    TStringList out;
    out.Add("caf\u00e9");
    out.Add("\u2122");
    out.SaveToFile(name);
    TStringList in;
    in.LoadFromFile(name);
    EXPECT_EQ(in.ToQStringList(), out.ToQStringList());

    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes aren't valid UTF-8, so the loader has to read them as Windows-1252, where 0x99
    // is the trade mark sign.
    f.write("caf\xe9\r\n\x99\r\n");
    f.close();
    in.LoadFromFile(name);
    EXPECT_EQ(in.ToQStringList(), QStringList({"caf\u00e9", "\u2122"}));
    EXPECT_THROW(in.LoadFromFile("no/such/file"), EStringListError);
}

// Many equal keys (a category's subscriptions): each keeps the order in which it was added, among
// keys before and after it, whatever the order the keys come in.
TEST(StringList, EqualKeysKeepTheirOrderOfAddition)
{
    TStringList l;
    l.SetSorted(true);
    l.SetDuplicates(TDuplicates::dupAccept);
    const QStringList keys{"2", "1", "2", "3", "2", "2", "1", "3", "2", "0", "2", "3", "1"};
    // The object carries the order of addition, counted from one so that it is never null. The
    // twos must come out as 1, 3, 5, 6, 9, 11.
    for (qsizetype k = 0; k < keys.size(); ++k)
        l.AddObject(keys[k], reinterpret_cast<void *>(k + 1));
    ASSERT_EQ(l.Count(), keys.size());
    qsizetype previous = 0;
    QString previousKey;
    for (int i = 0; i < l.Count(); ++i) {
        const qsizetype added = reinterpret_cast<qsizetype>(l.Objects(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(l.Strings(i), keys[added - 1]);
        if (l.Strings(i) == previousKey)
            EXPECT_GT(added, previous); // later additions stand later
        else
            EXPECT_GT(l.Strings(i), previousKey);
        previous = added;
        previousKey = l.Strings(i);
    }
}
