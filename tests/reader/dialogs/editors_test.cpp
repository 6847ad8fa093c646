// The small editors: flags, read lists, subscription properties, the advanced filter, snippets.
#include "core/CustomXML.h"
#include "core/MarloFilter.h"
#include "core/model/qxBaseSource.h"
#include "core/model/qxFlags.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "feeds/qxRDF.h"
#include "reader/AdvancedFilterState.h"
#include "reader/FlagEdits.h"
#include "reader/ReadListWords.h"
#include "reader/SnippetPage.h"
#include "reader/SubscriptionProperties.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Exercises the parts of several small editors that need no widgets: a test fills plain state from
// a model object, changes some fields, writes them back and reads the model again. Text
// conversions, such as read list words and whole numbers, are checked on their own with tables or
// single calls. The filter test keeps its settings in a temporary directory. The tests share no
// state, so they can run in any order.
TEST(FlagEdits, StartWithTheStandardTitlesAndTakeOnlyTheFlagsThereAre)
{
    TFlagEdits edits;
    EXPECT_EQ(edits.rows[0].title, QStringLiteral("Flag 1"));
    EXPECT_EQ(edits.rows[0].colour, clMoneyGreen);
    EXPECT_EQ(edits.rows[9].title, QStringLiteral("Flag 10"));
    EXPECT_EQ(edits.rows[9].colour, TColor(0xF9FCE2));

    TqxFlags flags;
    flags.Add(QStringLiteral("Urgent"), clRed, 1);
    flags.Add(QStringLiteral("Later"), clBlue, 2);
    // SetFlags overwrites only as many rows as there are flags, so two flags change rows 0 and 1.
    edits.SetFlags(flags);
    EXPECT_EQ(edits.rows[1].title, QStringLiteral("Later"));
    EXPECT_EQ(edits.rows[2].title, QStringLiteral("Flag 3")); // no third flag: the row stays

    edits.rows[0] = {QStringLiteral("Now"), clLime};
    // Row 5 has no flag behind it, so WriteBack has to drop this title instead of adding a flag.
    // The count is asserted before the checks because GetFlag(1) is dereferenced there.
    edits.rows[5].title = QStringLiteral("nobody's");
    edits.WriteBack(flags);
    ASSERT_EQ(flags.Count(), 2);
    EXPECT_EQ(flags.GetFlag(0)->flagName, QStringLiteral("Now"));
    EXPECT_EQ(flags.GetFlag(0)->colour, clLime);
    EXPECT_EQ(flags.GetFlag(1)->flagName, QStringLiteral("Later"));
}

TEST(ReadListWords, EditTextAndListConvertBothWays)
{
    struct Case {
        const char *typed;
        QStringList words;
    };
    // Blanks at the ends go before the split, or "  padded  " would yield empty words too. An
    // empty text gives an empty list, not a list with one empty word.
    const Case cases[] = {
        {"linux kernel", {"linux", "kernel"}},
        {"  padded  ", {"padded"}},
        {"a  b", {"a", "", "b"}}, // two blanks: an empty word between
        {"", {}},
    };
    for (const Case &c : cases) {
        TStringList words;
        SetReadListWords(words, QString::fromUtf8(c.typed));
        EXPECT_EQ(words.ToQStringList(), c.words) << c.typed;
    }
    // The way back joins the words with one blank, the character the split cuts at, so a list of
    // plain words survives the round trip.
    TStringList words;
    words.Add(QStringLiteral("one"));
    words.Add(QStringLiteral("two"));
    EXPECT_EQ(ReadListWordsText(words), QStringLiteral("one two"));
}

TEST(ReadListWords, FieldsGoIntoTheSourceWithTheTitleTrimmedAndTheNameAsTyped)
{
    TqxSmartFeedSource source;
    TReadListFields fields;
    fields.title = QStringLiteral("  Space news ");
    fields.andWords = QStringLiteral("nasa");
    fields.orWords = QStringLiteral("mars moon");
    fields.notWords = QStringLiteral("movie");
    // The one title field feeds two places under different rules, so a change to the trimming must
    // not reach the smart feed's name. The test does not create smartfeed itself; it has to exist
    // once ApplyTo returns.
    fields.ApplyTo(source);
    EXPECT_EQ(source.title, QStringLiteral("Space news"));
    EXPECT_EQ(source.smartfeed->name, QStringLiteral("  Space news "));
    EXPECT_EQ(source.smartfeed->orwords.ToQStringList(), QStringList({"mars", "moon"}));

    const TReadListFields back = TReadListFields::FromSource(source);
    EXPECT_EQ(back.orWords, QStringLiteral("mars moon"));
    EXPECT_EQ(back.notWords, QStringLiteral("movie"));
}

TEST(SubscriptionProperties, NumbersThatAreNoNumbersBecomeMinusOne)
{
    EXPECT_EQ(WholeNumberOr(QStringLiteral("42"), -1), 42);
    // Blanks around a number are tolerated, but a fraction is refused as a whole: "1.5" gives the
    // fallback and is not cut to 1.
    EXPECT_EQ(WholeNumberOr(QStringLiteral(" 7 "), -1), 7);
    EXPECT_EQ(WholeNumberOr(QString(), -1), -1);
    EXPECT_EQ(WholeNumberOr(QStringLiteral("1.5"), -1), -1);
    EXPECT_EQ(WholeNumberOr(QStringLiteral("ten"), -1), -1);
}

TEST(SubscriptionProperties, ShowAndApplyKeepTheShownOnlyFields)
{
    TqxBlogSource source;
    source.title = QStringLiteral("Daily");
    source.url = QStringLiteral("http://127.0.0.1/feed.xml");
    source.score = 12;
    source.autoupdate = 60;
    source.userscore = 7;
    source.isPrivate = true;
    source.dateupdated = QStringLiteral("Tue, 01 Dec 2026 10:00:00 GMT");
    TSubscriptionFields fields = TSubscriptionFields::FromSource(source);
    EXPECT_EQ(fields.score, QStringLiteral("12"));
    EXPECT_EQ(fields.autoUpdate, QStringLiteral("60"));
    EXPECT_EQ(fields.dateUpdated, source.dateupdated);

    fields.title = QStringLiteral("Renamed");
    fields.score = QString(); // an empty score field stores -1
    // The date is for display only, so ApplyTo must ignore this edit and leave the source's own
    // date. Fields left alone must come back unchanged from their text, as autoupdate does from 60
    // to "60" to 60.
    fields.dateUpdated = QStringLiteral("changed");
    fields.ApplyTo(source);
    EXPECT_EQ(source.title, QStringLiteral("Renamed"));
    EXPECT_EQ(source.score, -1);
    EXPECT_EQ(source.autoupdate, 60);
    EXPECT_EQ(source.userscore, 7);
    EXPECT_TRUE(source.isPrivate);
    EXPECT_EQ(source.dateupdated, QStringLiteral("Tue, 01 Dec 2026 10:00:00 GMT"));
}

TEST(SubscriptionProperties, SourceViewFramesTheErrorLine)
{
    TCustomXML good;
    // Without an error the status is a fixed word; once an error code is set, the reason text
    // takes its place.
    EXPECT_EQ(FeedSourceView(good).status, QStringLiteral("Done"));

    TCustomXML bad;
    bad.ErrorCode = 4;
    bad.ErrorReason = QStringLiteral("unexpected end");
    bad.ErrorSourceText = QStringLiteral("<rss><chan");
    const TFeedSourceView view = FeedSourceView(bad);
    EXPECT_EQ(view.status, QStringLiteral("unexpected end"));
    // The rule is 52 equals signs, above and below the offending text. Only the start of the view
    // is compared, so whatever follows the lower rule may change freely.
    const QString rule(52, u'=');
    EXPECT_TRUE(view.text.startsWith(rule + u'\n' + QStringLiteral("<rss><chan") + u'\n' + rule)) << view.text.toStdString();
}

TEST(AdvancedFilterState, SettingsRoundTripAndFilterTakesWholeDays)
{
    QTemporaryDir dir;
    TqxPreferences settings(dir.path() + u'/');
    settings.SetItemFilterEnabled(false);
    settings.SetGrabFilterEnabled(true);
    settings.SetItemFilterFrom(7);
    settings.SetGrabFilterFrom(30);

    // EncodeDate gives midnight and 0.75 of a day adds eighteen hours, so now is 18:00. The
    // fraction makes it visible where the time of day is kept and where it is dropped.
    const TDateTime now = plat::EncodeDate(2026, 12, 17) + 0.75;
    TAdvancedFilterState state;
    state.article.to = state.grab.to = state.publish.to = now;
    // The stored day counts become dates counted back from now. Here the time of day is kept: 7
    // days back is 18:00 on 10 December.
    state.TakeSettings(settings, now);
    EXPECT_FALSE(state.article.on);
    EXPECT_TRUE(state.grab.on);
    EXPECT_DOUBLE_EQ(state.article.from, now - 7);

    state.flags = {3, 10};
    state.publish.from = now - 2.9; // 2.9 days back, but three calendar days
    // Going back, the days are counted by calendar date. now - 2.9 falls on 14 December at about
    // 20:24, and from the 14th to the 17th is 3, where cutting off the fraction would store 2.
    state.WriteSettings(settings);
    EXPECT_EQ(settings.GetItemFilterFrom(), 7);
    EXPECT_EQ(settings.GetGrabFilterFrom(), 30);
    EXPECT_EQ(settings.GetPublishFilterFrom(), 3);
    EXPECT_EQ(settings.GetFilterFlags(), QStringLiteral("3,10"));

    TMarloFilter filter;
    state.ApplyTo(filter);
    // ApplyTo drops the 18 hours, so the end of the range is the bare date.
    EXPECT_DOUBLE_EQ(filter.articleDates.dateTo, plat::EncodeDate(2026, 12, 17));
    EXPECT_TRUE(filter.flagFilter.enabled);
    EXPECT_TRUE(filter.FlagPasses(10));
    EXPECT_FALSE(filter.FlagPasses(4));

    // No flag ticked: the selection is off and every flag passes.
    state.flags.clear();
    // The same filter is used again, so ApplyTo has to clear flags 3 and 10 left by the first call
    // and not just add to them.
    state.ApplyTo(filter);
    EXPECT_FALSE(filter.flagFilter.enabled);
    EXPECT_EQ(filter.flagFilter.Count(), 0);
    EXPECT_TRUE(filter.FlagPasses(4));
}

TEST(SnippetPage, SnippetSitsInTheBodyOfItsOwnLine)
{
    const QStringList lines = SnippetHtmlDocument(QStringLiteral("<b>kept</b>")).split(QStringLiteral("\r\n"));
    // Stops the test here if there are too few lines, since indexes 5 and 6 are read below.
    // Splitting at CR LF also fixes the line ends the document must use.
    ASSERT_GE(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"")));
    EXPECT_EQ(lines[5], QStringLiteral("<div><p><b>kept</b></p></div>"));
    EXPECT_EQ(lines[6], QStringLiteral("</body></html>"));
}
