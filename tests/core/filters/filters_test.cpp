// The article filter of the main window and the e-mail rules of a mailbox.
#include "core/MarloFilter.h"
#include "core/qxEmailFilters.h"
#include "core/qxPreferences.h"
#include "platform/rtl/DateTime.h"
#include "tests/core/QtPrint.h"
#include "tests/core/ScratchUserFolders.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FlagFilter, NumbersSortedAsTextWithoutDuplicates)
{
    TFlagFilter f;
    // The text is split at commas, and the second 3 is dropped as a duplicate.
    f.SetCommaText("3,1,3");
    EXPECT_EQ(f.Count(), 2);
    EXPECT_EQ(f.GetFlag(0), 1);
    EXPECT_EQ(f.GetFlag(1), 3);
    EXPECT_TRUE(f.HasFlag(3));
    EXPECT_FALSE(f.HasFlag(2));

    TFlagFilter g;
    g.AddFlag(2);
    g.AddFlag(10);
    // The order is that of text, not of numbers: 10 comes before 2 because the character 1 sorts
    // before 2. Index 0 therefore does not give the smallest flag.
    EXPECT_EQ(g.GetCommaText(), "10,2");
    EXPECT_EQ(g.GetFlag(0), 10);

    TFlagFilter empty;
    // Empty text means no flags; it is not treated as one piece that fails to convert.
    empty.SetCommaText("");
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.GetCommaText(), "");
}

TEST(FlagFilter, PieceThatIsNoNumberRaisesAfterThePiecesBefore)
{
    TFlagFilter f;
    EXPECT_THROW(f.SetCommaText("4,x,5"), EConvertError);
    // Pieces are added one by one, so 4 is already in when x raises, and 5 is never reached.
    // Nothing is rolled back.
    EXPECT_EQ(f.GetCommaText(), "4");
}

TEST(MarloFilter, ScoreRanges)
{
    struct Case {
        uint8_t range;
        std::vector<int> shown, hidden;
    };
    // Both ends of each range belong to it: range 2 shows 1 to 19 and range 3 begins at 20, so the
    // two meet without a gap or overlap. The scores 0 and -1 show in range 0 alone.
    const Case cases[] = {
        {0, {-1, 0, 1, 50, 1000}, {-2, 1001}},
        {1, {50, 999, 1000}, {-1, 0, 49, 1001}},
        {2, {1, 10, 19}, {-1, 0, 20}},
        {3, {20, 49}, {-1, 19, 50}},
    };
    for (const Case &c : cases) {
        TMarloFilter f;
        f.scoreRange = c.range;
        for (int score : c.shown)
            EXPECT_TRUE(f.ScoreInRange(score)) << int(c.range) << " " << score;
        for (int score : c.hidden)
            EXPECT_FALSE(f.ScoreInRange(score)) << int(c.range) << " " << score;
    }
}

TEST(MarloFilter, NewFilterIsEmpty)
{
    TMarloFilter f;
    EXPECT_FALSE(f.enabled);
    EXPECT_EQ(f.sourceID, 0);
    EXPECT_EQ(f.filterTarget, 0);
    EXPECT_EQ(f.flagFilter.Count(), 0);
    // An empty flag list must let articles through instead of rejecting every flag.
    EXPECT_TRUE(f.FlagPasses(7)); // no flag filter in force
}

TEST(MarloFilter, StartUpFilterFromTheSettings)
{
    // Must be declared before the settings, which are built on its data folder.
    ScratchUserFolders users;
    TqxPreferences prefs(users.dataFolder());
    // An afternoon time makes midnight and the current moment differ, so the checks below can tell
    // which of the two a limit uses.
    const TDateTime now = plat::EncodeDate(2024, 3, 10) + plat::EncodeTime(15, 30, 0);
    const TDateTime today = plat::EncodeDate(2024, 3, 10);

    TMarloFilter defaults;
    defaults.LoadFromPreferences(prefs, now);
    EXPECT_TRUE(defaults.enabled);
    // The start of each range is counted back in whole days from midnight, not from the current
    // time. The article range ends at midnight today, while the publish and grab ranges run up to
    // now.
    EXPECT_EQ(defaults.articleDates.dateFrom, today - 1);
    EXPECT_EQ(defaults.articleDates.dateTo, today);
    EXPECT_EQ(defaults.publishDates.dateFrom, today - 78);
    EXPECT_EQ(defaults.publishDates.dateTo, now);
    EXPECT_EQ(defaults.grabDates.dateFrom, today - 1);
    EXPECT_EQ(defaults.grabDates.dateTo, now);
    EXPECT_TRUE(defaults.articleFilterOn);
    EXPECT_TRUE(defaults.grabFilterOn);
    EXPECT_TRUE(defaults.publishFilterOn);
    EXPECT_FALSE(defaults.flagFilter.enabled);
    EXPECT_TRUE(defaults.FlagPasses(4));

    prefs.SetItemFilterFrom(7);
    // Zero days back means from midnight today, so a range of the current day is possible.
    prefs.SetGrabFilterFrom(0);
    prefs.SetPublishFilterFrom(2);
    prefs.SetItemFilterEnabled(false);
    prefs.SetPublishFilterEnabled(false);
    // Storing flags is enough to switch the flag filter on when the filter is loaded; no separate
    // setting is written here.
    prefs.SetFilterFlags("2,5");
    TMarloFilter f;
    f.LoadFromPreferences(prefs, now);
    EXPECT_EQ(f.articleDates.dateFrom, today - 7);
    EXPECT_EQ(f.grabDates.dateFrom, today);
    EXPECT_EQ(f.publishDates.dateFrom, today - 2);
    EXPECT_FALSE(f.articleFilterOn);
    EXPECT_TRUE(f.grabFilterOn);
    EXPECT_FALSE(f.publishFilterOn);
    EXPECT_TRUE(f.flagFilter.enabled);
    EXPECT_TRUE(f.FlagPasses(5));
    // With flags 2 and 5 in force, an article with flag 0 is held back like one with any other
    // flag not listed.
    EXPECT_FALSE(f.FlagPasses(0));
    EXPECT_FALSE(f.FlagPasses(3));
}

// The rules of a set as "id:type:action:pattern", in list order.
std::vector<QString> rulesOf(const TqxEmailFilters &set)
{
    // Reads the rules held in memory. Together with elementsOf, which reads the XML text, it shows
    // whether the set keeps both in step.
    std::vector<QString> out;
    for (int i = 0; i < set.RuleCount(); ++i) {
        const TqxEmailFilter *r = set.GetRule(i);
        out.push_back(QStringLiteral("%1:%2:%3:%4").arg(r->id).arg(r->ruleType).arg(r->action).arg(r->pattern));
    }
    return out;
}

// The "filter" elements of a set's text as "id:type:action:pattern", in document order.
std::vector<QString> elementsOf(const QString &xml)
{
    plat::XmlDocument document;
    // Has to be set before the text is loaded, or patterns with spaces around them could lose
    // those spaces in the comparison.
    document.setPreserveWhiteSpace(true);
    // An ASSERT cannot be used in a function that returns a value, so bad text is reported here
    // and the function goes on.
    EXPECT_TRUE(document.loadXML(xml)) << xml.toStdString();
    std::vector<QString> out;
    for (const plat::XmlNode e : document.selectNodes("filters/filter"))
        out.push_back(QStringLiteral("%1:%2:%3:%4")
                          .arg(e.getAttribute("id"), e.getAttribute("type"), e.getAttribute("action"), e.text()));
    return out;
}

// An id of 0 or -1 stands for a rule not saved yet; the tests use both. A positive id addresses
// the rule that already has it.
TqxEmailFilter rule(int id, int type, int action, const QString &pattern)
{
    TqxEmailFilter r;
    r.id = id;
    r.ruleType = static_cast<uint8_t>(type);
    r.action = static_cast<uint8_t>(action);
    r.pattern = pattern;
    return r;
}

TEST(EmailFilters, NewSetIsAnEmptyFiltersDocument)
{
    TqxEmailFilters set;
    // Trimmed, so white space around the document does not matter, but the declaration and the
    // empty root element do.
    EXPECT_EQ(set.GetXml().trimmed(), "<?xml version=\"1.0\"?>\n<filters/>");
    EXPECT_EQ(set.RuleCount(), 0);
}

TEST(EmailFilters, NewRuleGetsIdOneAndSavingAgainKeepsOneElement)
{
    TqxEmailFilters set;
    TqxEmailFilter r = rule(0, 2, 0, "[news]");
    // The argument is changed as well: the new id is written back into r. That is what makes the
    // second save below replace the rule instead of adding another.
    EXPECT_EQ(set.SaveFilter(r), 1);
    EXPECT_EQ(r.id, 1);
    const QString xml = set.GetXml();
    // Checks the raw text once, including the order of the attributes, which elementsOf cannot
    // see.
    EXPECT_NE(xml.indexOf("<filter action=\"0\" type=\"2\" id=\"1\">[news]</filter>"), -1) << xml.toStdString();

    r.pattern = "[weekly]";
    EXPECT_EQ(set.SaveFilter(r), 1);
    EXPECT_EQ(elementsOf(set.GetXml()), (std::vector<QString>{"1:2:0:[weekly]"}));
    EXPECT_EQ(rulesOf(set), (std::vector<QString>{"1:2:0:[weekly]"}));
}

TEST(EmailFilters, LoadFromTextReadsEveryRuleInOrder)
{
    TqxEmailFilters set;
    // The ids 4 and 9 differ from the positions, the second pattern has spaces that must stay, and
    // the last element is no filter and must be passed over.
    const TStringList &rules = set.LoadFromText(
        "<?xml version=\"1.0\"?><filters><filter action=\"1\" type=\"0\" id=\"4\">list@example.org</filter>"
        "<filter action=\"2\" type=\"2\" id=\"9\"> digest </filter><other/></filters>");
    EXPECT_EQ(rules.Count(), 2);
    // The strings of the list are running numbers, not ids: rule 4 is listed as 1 and rule 9 as 2.
    EXPECT_EQ(rules.Strings(0), "1");
    EXPECT_EQ(rules.Strings(1), "2");
    EXPECT_EQ(rulesOf(set), (std::vector<QString>{"4:0:1:list@example.org", "9:2:2: digest "}));

    // A second load replaces the rules.
    set.LoadFromText("<filters><filter action=\"0\" type=\"1\" id=\"1\">me</filter></filters>");
    EXPECT_EQ(rulesOf(set), (std::vector<QString>{"1:1:0:me"}));
}

TEST(EmailFilters, TextThatDoesNotParseGivesAnEmptySetThatTakesRules)
{
    // The load does not throw for any of these texts. It leaves a set with a usable root element,
    // so the first rule saved afterwards gets id 1 as in a new set.
    for (const QString &text : {QString(), QStringLiteral("NA"), QStringLiteral("<filters><filter")}) {
        TqxEmailFilters set;
        EXPECT_EQ(set.LoadFromText(text).Count(), 0);
        TqxEmailFilter r = rule(0, 0, 0, "a");
        EXPECT_EQ(set.SaveFilter(r), 1);
        EXPECT_EQ(elementsOf(set.GetXml()), (std::vector<QString>{"1:0:0:a"}));
    }
}

TEST(EmailFilters, ElementWithoutNumbersStopsTheLoad)
{
    // In turn these lack the action, the type and the id, and the last has an action that is not a
    // number.
    const char *bad[] = {"<filter type=\"0\" id=\"2\">x</filter>", "<filter action=\"0\" id=\"2\">x</filter>",
                         "<filter action=\"0\" type=\"0\">x</filter>", "<filter action=\"a\" type=\"0\" id=\"2\">x</filter>"};
    for (const char *element : bad) {
        TqxEmailFilters set;
        const QString text = QStringLiteral("<filters><filter action=\"0\" type=\"0\" id=\"1\">ok</filter>%1"
                                            "<filter action=\"0\" type=\"0\" id=\"3\">later</filter></filters>")
                                 .arg(QString::fromLatin1(element));
        EXPECT_THROW(set.LoadFromText(text), EConvertError) << element;
        // The rule before the bad element stays loaded and the one after it is not read, so a
        // caller that catches the exception holds a partial set.
        EXPECT_EQ(rulesOf(set), (std::vector<QString>{"1:0:0:ok"})) << element;
    }
}

TEST(EmailFilters, DeleteFilter)
{
    TqxEmailFilters set;
    set.LoadFromText("<filters><filter action=\"0\" type=\"0\" id=\"1\">a</filter>"
                     "<filter action=\"0\" type=\"0\" id=\"2\">b</filter></filters>");
    const QString before = set.GetXml();
    // An unknown id changes nothing, neither the rules nor a character of the text.
    set.DeleteFilter(7);
    EXPECT_EQ(set.GetXml(), before);
    EXPECT_EQ(set.RuleCount(), 2);

    set.DeleteFilter(1);
    // The rule and its element go together, and the remaining rule keeps its id of 2 rather than
    // moving up.
    EXPECT_EQ(elementsOf(set.GetXml()), (std::vector<QString>{"2:0:0:b"}));
    EXPECT_EQ(rulesOf(set), (std::vector<QString>{"2:0:0:b"}));
}

TEST(EmailFilters, NewRuleAfterDeleteAndReloadKeepsTheSurvivingRules)
{
    // Three rules, the first deleted and the text stored; a new rule after reloading used to get
    // id 3 (two rules + 1), which replaced the surviving rule 3.
    TqxEmailFilters first;
    for (const char *p : {"a", "b", "c"}) {
        TqxEmailFilter r = rule(0, 0, 0, p);
        first.SaveFilter(r);
    }
    first.DeleteFilter(1);
    const QString stored = first.GetXml();

    TqxEmailFilters set;
    set.LoadFromText(stored);
    // The id -1 counts as new, just like 0.
    TqxEmailFilter added = rule(-1, 1, 2, "d");
    // The new id lies one above the highest in use: ids 2 and 3 remain, so the result is 4
    // although only two rules are left.
    EXPECT_EQ(set.SaveFilter(added), 4);
    EXPECT_EQ(elementsOf(set.GetXml()), (std::vector<QString>{"2:0:0:b", "3:0:0:c", "4:1:2:d"}));
    EXPECT_EQ(rulesOf(set), (std::vector<QString>{"2:0:0:b", "3:0:0:c", "4:1:2:d"}));

    // Editing the surviving rule 3 replaces that rule, not the one listed third.
    TqxEmailFilter edited = rule(3, 2, 1, "C");
    EXPECT_EQ(set.SaveFilter(edited), 3);
    EXPECT_EQ(rulesOf(set), (std::vector<QString>{"2:0:0:b", "3:2:1:C", "4:1:2:d"}));
    // The edited element moves to the end of the document, while the rule keeps its place in the
    // list above. After storing and loading again, the order would therefore be 2, 4, 3.
    EXPECT_EQ(elementsOf(set.GetXml()), (std::vector<QString>{"2:0:0:b", "4:1:2:d", "3:2:1:C"}));
}

TEST(EmailFilters, RulesTextRoundTripsThroughANewSet)
{
    TqxEmailFilters set;
    // Each pattern covers one risk of the way through XML: markup characters, letters outside
    // ASCII, outer spaces and quotation marks.
    const QString patterns[] = {"a & b <c>", QString::fromUtf8("Gr\u00fc\u00dfe"), " padded ", "\"quoted\""};
    int type = 0;
    for (const QString &p : patterns) {
        // The pairs of type and action run 0:1, 1:2, 2:0 and 0:1 again, so each value of both
        // fields occurs and the two always differ, which would expose a swap.
        TqxEmailFilter r = rule(0, type % 3, (type + 1) % 3, p);
        set.SaveFilter(r);
        ++type;
    }
    TqxEmailFilters back;
    back.LoadFromText(set.GetXml());
    // The first comparison is by rules and elements, not by text.
    EXPECT_EQ(rulesOf(back), rulesOf(set));
    EXPECT_EQ(elementsOf(back.GetXml()), elementsOf(set.GetXml()));
    TqxEmailFilters again;
    again.LoadFromText(back.GetXml());
    // From a loaded set on, the text itself must stay the same, so repeated loading and storing
    // does not alter it further.
    EXPECT_EQ(again.GetXml(), back.GetXml());
}

} // namespace
