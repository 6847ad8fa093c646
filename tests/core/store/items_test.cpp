// Articles: saving, marks and ranges, reading time, scores and the loads of the analysis and the
// scoring runs.
#include "StoreTestSupport.h"

#include "core/qxDateUtils.h"
#include "core/sqlite/SQLite.h"
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <limits>

namespace {

using storetest::StoreTest;

// These tests follow an article through the store: it is saved, marked, read, scored and loaded
// again for analysis. The three fixtures differ only in the sources they plant, and this function
// gives them the current day as the whole number kept in the day column. Most checks compare the
// table row with what the call should have written. The list of loaded articles is the shared
// state to watch: each load replaces it, and marking, deleting or logging a reading must change
// the row and the loaded object together.
int today() { return int(std::trunc(plat::Now())); }

class SaveItemTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addFeedRow(1, "Feed");
    }
};

TEST_F(SaveItemTest, AFreshArticleIsInsertedUnreadWithItsValues)
{
    auto item = article("g1");
    // Readers hand over plain text: a title that only looks like markup is kept as it is.
    item->title = QStringLiteral("History of the <blink> tag, & I <3 it");
    item->author = QStringLiteral("Ann");
    item->flesch = 61;
    item->words = 120;
    item->noun = 9;
    item->female = 2;
    item->media = QStringLiteral("http://example.org/a.mp3");
    // True means that a row was written. The second argument chooses whether the day added is
    // taken from the publishing date; here it is the day of the save.
    EXPECT_TRUE(store->SaveItem(item.get(), false));

    const auto r = rows("SELECT title, author, flesch, words, noun, female, markItem, readtime, score, "
                        "dateadded_daynum, flagID, uploaded, interest, media, dateadded FROM tblItem "
                        "WHERE guid='g1'");
    ASSERT_EQ(r.size(), 1);
    // A new article starts unread (mark 1), with no reading time, and with -1 for both "not
    // scored" and "no flag". The fifteenth column, the time of the save, cannot be known
    // beforehand and is checked apart.
    EXPECT_EQ(r[0].mid(0, 14),
              (QStringList{"History of the <blink> tag, & I <3 it", "Ann", "61", "120", "9", "2", "1", "0", "-1", QString::number(today()),
                           "-1", "0", "0", "http://example.org/a.mp3"}));
    // The time of the save, with the zone of the test (UTC).
    EXPECT_TRUE(r[0][14].endsWith("+00:00")) << r[0][14].toStdString();
    // Saving must not change the caller's object.
    EXPECT_EQ(item->title, "History of the <blink> tag, & I <3 it");
}

// Two facts decide what a save does: whether the guid is stored and whether the object has an id.
// New guid without id inserts; known guid with id updates; the two mixed cases write nothing and
// return false. The test goes through them in the order insert, known guid without id, update, new
// guid with id.
TEST_F(SaveItemTest, SavingAgainUpdatesByTheObjectsIdAndNeverAddsARow)
{
    auto item = article("g1");
    store->SaveItem(item.get(), false);
    // The reading state is changed behind the object's back, so the later update would show it if
    // it wrote back the values of a new article.
    exec("UPDATE tblItem SET markItem=0, readtime=40 WHERE guid='g1'");

    // The same article fetched again: no id yet, guid stored. Nothing is rewritten.
    auto again = article("g1");
    again->title = QStringLiteral("Changed");
    EXPECT_FALSE(store->SaveItem(again.get(), false));
    EXPECT_EQ(count("tblItem"), 1);
    EXPECT_EQ(value("SELECT title FROM tblItem WHERE guid='g1'"), "Title of g1");

    // The stored article itself (it has its id): rewritten, its reading state kept.
    again->id = value("SELECT ID FROM tblItem WHERE guid='g1'").toInt();
    // Score and title are the fields expected to change, while the mark 0 and the 40 seconds must
    // survive.
    again->score = 33;
    EXPECT_TRUE(store->SaveItem(again.get(), false));
    EXPECT_EQ(rows("SELECT title, score, markItem, readtime FROM tblItem WHERE guid='g1'"),
              (QList<QStringList>{{"Changed", "33", "0", "40"}}));

    // A new guid on an object that already has an id: nothing to do.
    auto stray = article("g2");
    stray->id = 77;
    // No row holds this guid, so there is nothing to update, and the id 77 rules out an insert.
    EXPECT_FALSE(store->SaveItem(stray.get(), false));
    EXPECT_EQ(count("tblItem"), 1);
}

TEST_F(SaveItemTest, TextIsStoredExactlyAsGiven)
{
    // The doubled quote must not shrink to a single one, and the text that looks like a statement
    // must remain plain text.
    const QStringList texts{"it's", "it''s", "'; DROP TABLE tblItem; --", "100% _sure_ \"quoted\"",
                            QString::fromUtf8("Ümlaut – €")};
    for (int i = 0; i < texts.size(); ++i) {
        auto item = article(QStringLiteral("t%1").arg(i));
        item->description = texts[i];
        item->author = texts[i];
        store->SaveItem(item.get(), false);
    }
    // Reading starts only after all the texts are saved, so it also shows that none of them harmed
    // the table or an earlier row.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(rows(QStringLiteral("SELECT description, author FROM tblItem WHERE guid='t%1'").arg(i)),
                  (QList<QStringList>{{texts[i], texts[i]}}));
}

TEST_F(SaveItemTest, TheDayAddedComesFromThePublishedDateWhenAsked)
{
    struct Case {
        const char *published;
        bool usePublished;
        int day;
    };
    const int may14 = int(plat::EncodeDate(2007, 5, 14));
    // The day is that of the moment in UTC: 23:30 at -0500 is 04:30 on the 15th, and 21:30 EDT is
    // 01:30 on the 15th. By contrast 09:03 at +02:00 is 07:03 on the same day.
    const Case cases[] = {
        {"2007-05-14T09:03:07+02:00", true, may14},
        {"Mon, 14 May 2007 09:03:07 GMT", true, may14},
        {"2007-05-14T09:03:07+02:00", false, today()},
        // The moment the date names, not its wall-clock time: late on the 14th in New York is the 15th.
        {"Mon, 14 May 2007 23:30:00 -0500", true, may14 + 1},
        {"Mon, 14 May 2007 21:30:00 EDT", true, may14 + 1},
        {"2007-05-14T23:30:00-05:00", true, may14 + 1},
        // A zone name no table holds still leaves the date as written.
        {"Mon, 14 May 2007 09:03:07 CEST", true, may14},
        {"Mon, 14 May 2007 09:03:07 UTC", true, may14},
        // A date text no reader understands: the article is still saved, as of today.
        {"sometime last week", true, today()},
        {"", true, today()},
    };
    int n = 0;
    for (const Case &c : cases) {
        auto item = article(QStringLiteral("p%1").arg(++n));
        item->published = QString::fromUtf8(c.published);
        // An unreadable date must not stop the save, so the call may not throw for any row of the
        // table.
        EXPECT_NO_THROW(store->SaveItem(item.get(), c.usePublished));
        EXPECT_EQ(value(QStringLiteral("SELECT dateadded_daynum FROM tblItem WHERE guid='p%1'").arg(n)).toInt(), c.day)
            << c.published;
        // The publishing text itself is stored as it came, whatever day was worked out from it.
        EXPECT_EQ(value(QStringLiteral("SELECT published FROM tblItem WHERE guid='p%1'").arg(n)),
                  QString::fromUtf8(c.published));
    }
    // A text in the program's own date form (no feed date at all) is read as that form.
    auto item = article(QStringLiteral("p-own-form"));
    item->published = TqxDateUtils::DefaultText(plat::EncodeDate(2007, 5, 14) + plat::EncodeTime(9, 3, 7, 0));
    store->SaveItem(item.get(), true);
    EXPECT_EQ(value(QStringLiteral("SELECT dateadded_daynum FROM tblItem WHERE guid='p-own-form'")).toInt(), may14)
        << item->published.toStdString();
}

TEST_F(SaveItemTest, AFailedSaveOutsideABatchRaisesTheLibrarysMessage)
{
    // With the table gone the insert has to fail. No transaction is open, so the error must reach
    // the caller at once, with a message that names the table.
    exec("DROP TABLE tblItem");
    auto item = article("g1");
    try {
        store->SaveItem(item.get(), false);
        // Reached only if the save did not throw.
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message.contains("tblItem")) << e.Message.toStdString();
    }
}

TEST_F(SaveItemTest, ItemExistsComparesTheWholeGuid)
{
    auto item = article("abc");
    store->SaveItem(item.get(), false);
    EXPECT_TRUE(store->ItemExists("abc"));
    // The percent sign is an ordinary character here; as a pattern, "ab%" would match the stored
    // "abc".
    EXPECT_FALSE(store->ItemExists("ab%"));
    EXPECT_FALSE(store->ItemExists("ABC"));
}

class MarksTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addFeedRow(1, "One");
        addFeedRow(2, "Two");
    }
};

TEST_F(MarksTest, SetMarkAndDeleteItemChangeTheRowAndTheLoadedArticle)
{
    addItemRow(1, 1);
    addItemRow(2, 1);
    addItemRow(3, 1);
    // The articles are loaded first so that each change can be checked in the row and in the list.
    store->LoadItems(1, false, 0, 0, 0, false);
    ASSERT_EQ(store->items->Count(), 3);

    store->SetMark(1, 0);
    EXPECT_EQ(value("SELECT markItem FROM tblItem WHERE ID=1"), "0");
    EXPECT_EQ(store->items->FindById(1)->markItem, 0);

    // The second argument picks the mark: false writes 3 (deleted), true writes 2 (removed).
    // Either way the row stays in the table, which the last count confirms; only the loaded list
    // loses the article.
    store->DeleteItem(2, false);
    EXPECT_EQ(value("SELECT markItem FROM tblItem WHERE ID=2"), "3");
    EXPECT_EQ(store->items->FindById(2), nullptr);
    store->DeleteItem(2, true); // not loaded any more: the row still changes
    EXPECT_EQ(value("SELECT markItem FROM tblItem WHERE ID=2"), "2");
    EXPECT_EQ(count("tblItem"), 3);
}

TEST_F(MarksTest, MarkItemsInRangeMarksOnlyVisibleArticlesOfTheSourcesStrictlyInsideTheDates)
{
    // The last field tells whether the call should change the row; otherwise its old mark must
    // still be there.
    struct Row {
        int id;
        int source;
        int mark;
        const char *added;
        bool marked;
    };
    // Articles 1 and 2 are the ones to change, and each other row fails one condition. Article 2
    // was added at midnight on the day of the lower bound and still counts, since its longer text
    // sorts after the bare "2007-05-14"; article 6 equals the bound and does not.
    const Row table[] = {
        {1, 1, 1, "2007-05-15T10:00:00+02:00", true},
        {2, 2, 1, "2007-05-14T00:00:00+02:00", true},
        {3, 1, 0, "2007-05-15T10:00:00+02:00", false}, // already read
        {4, 1, 2, "2007-05-15T10:00:00+02:00", false}, // removed
        {5, 1, 3, "2007-05-15T10:00:00+02:00", false}, // deleted
        {6, 1, 1, "2007-05-14", false},                // exactly the lower bound
        {7, 1, 1, "2007-05-16", false},                // exactly the upper bound
        {8, 1, 1, "2007-05-16T08:00:00+02:00", false}, // after it
        {9, 3, 1, "2007-05-15T10:00:00+02:00", false}, // another source
    };
    addFeedRow(3, "Three");
    for (const Row &r : table)
        addItemRow(r.id, r.source, {QStringLiteral("markItem=%1").arg(r.mark), QStringLiteral("dateadded='%1'").arg(r.added)});

    TStringList sources;
    sources.Add("1");
    sources.Add("2");
    // An entry that is no number must be skipped without spoiling the two proper ones.
    sources.Add("not a number");
    // The new mark 7 occurs nowhere in the table above, so a changed row cannot be mistaken for an
    // untouched one.
    store->MarkItemsInRange("2007-05-14", "2007-05-16", sources, 7);
    for (const Row &r : table)
        EXPECT_EQ(value(QStringLiteral("SELECT markItem FROM tblItem WHERE ID=%1").arg(r.id)).toInt(),
                  r.marked ? 7 : r.mark)
            << "article " << r.id;

    // A date text is only ever a value: it cannot widen the condition.
    store->MarkItemsInRange("2100", "x' OR '1'='1", sources, 8);
    // The lower bound lies after every stored date, so no row may match. If the quote ended the
    // value early, the added condition would be true and rows would get mark 8.
    EXPECT_EQ(count("tblItem", "WHERE markItem=8"), 0);
}

TEST_F(MarksTest, LogReadingWithoutSecondsChangesOnlyUploadedAndInterest)
{
    addItemRow(1, 1, {"uploaded=1", "readtime=12", "DateLastRead='40000.5'"});
    // With 0 seconds the reading time and the moment of the last reading stay as they were. The
    // uploaded mark is still cleared, which makes the article open to export again.
    store->LogReading(1, 0, 2);
    EXPECT_EQ(rows("SELECT uploaded, interest, readtime, DateLastRead FROM tblItem WHERE ID=1"),
              (QList<QStringList>{{"0", "2", "12", "40000.5"}}));
}

TEST_F(MarksTest, LogReadingAddsTheSecondsAndKeepsTheMomentAsADayNumber)
{
    addItemRow(1, 1, {"uploaded=1", "readtime=12"});
    store->LoadItems(1, false, 0, 0, 0, false);
    // The moment written cannot be known exactly, so it is held between two readings of the clock.
    const double before = plat::Now();
    store->LogReading(1, 30, 1);
    const double after = plat::Now();
    const auto r = rows("SELECT uploaded, interest, readtime, DateLastRead FROM tblItem WHERE ID=1");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].mid(0, 3), (QStringList{"0", "1", "42"}));
    bool ok = false;
    const double read = r[0][3].toDouble(&ok);
    // The column must hold a plain number; a formatted date would fail to convert here.
    ASSERT_TRUE(ok) << r[0][3].toStdString();
    // A millionth of a day is about 0.09 seconds, which allows for rounding when the number is
    // stored and read back.
    EXPECT_GE(read, before - 1e-6);
    EXPECT_LE(read, after + 1e-6);
    // The loaded article follows the row: 12 seconds plus 30 make 42 in both.
    EXPECT_EQ(store->items->FindById(1)->readtime, 42);
}

class ScoresTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addFeedRow(1, "Feed");
    }
};

TEST_F(ScoresTest, UpdateItemStatisticsWritesEachWordClassToItsColumn)
{
    addItemRow(1, 1);
    // Indexed by class code: noun, adjective, preposition, pronoun, unknown, adverb, verb, male,
    // female, acronym.
    const TWordClassCounts counts{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    store->BeginTransaction();
    store->UpdateItemStatistics(55, 1, 0.1234567, 3, 400, 2100, 48, counts);
    store->CommitTransaction();
    // The density is given with seven decimals and reads back as 0.123457.
    EXPECT_EQ(rows("SELECT score, density, images, words, itemsize, flesch, noun, adjective, preposition, "
                   "pronoun, unknown, adverb, verb, male, female FROM tblItem WHERE ID=1"),
              (QList<QStringList>{{"55", "0.123457", "3", "400", "2100", "48", "10", "11", "12", "13", "14", "15",
                                   "16", "17", "18"}}));
}

TEST_F(ScoresTest, ResetScoresAndGetMaxScoreUseWholeDays)
{
    // With no articles the highest score is 0, not an error. Two zero dates mean no limit.
    EXPECT_EQ(store->GetMaxScore(0, 0), 0); // empty table
    addItemRow(1, 1, {"score=40", "dateadded_daynum=39216"});
    addItemRow(2, 1, {"score=90", "dateadded_daynum=39217"});
    addItemRow(3, 1, {"score=70", "dateadded_daynum=39218"});
    EXPECT_EQ(store->GetMaxScore(0, 0), 90);
    // Bounds are days: the fractions of the dates do not matter, both days are included.
    EXPECT_EQ(store->GetMaxScore(39216.9, 39216.1), 40);
    // Both dates are cut to whole days, 39217 and 39218. If the fraction counted, the article of
    // day 39217 would fall out and the answer would be 70.
    EXPECT_EQ(store->GetMaxScore(39217.5, 39218.5), 90);

    // Cut to days, this narrow range covers 39217 and 39218 entirely, so both scores go back to -1
    // and only the 40 of the day before remains.
    store->ResetScores(39217.99, 39218.01);
    EXPECT_EQ(rows("SELECT score FROM tblItem ORDER BY ID"), (QList<QStringList>{{"40"}, {"-1"}, {"-1"}}));
}

TEST_F(ScoresTest, LoadUnscoredItemsOfThePastDays)
{
    const int t = today();
    addItemRow(1, 1, {QStringLiteral("dateadded_daynum=%1").arg(t)});
    // Three past days reach back to exactly this article; the next one, a day older, is out.
    addItemRow(2, 1, {QStringLiteral("dateadded_daynum=%1").arg(t - 3)});
    addItemRow(3, 1, {QStringLiteral("dateadded_daynum=%1").arg(t - 4)});
    // A score of NULL counts as unscored, just like -1.
    addItemRow(4, 1, {QStringLiteral("dateadded_daynum=%1").arg(t), "score=NULL"});
    addItemRow(5, 1, {QStringLiteral("dateadded_daynum=%1").arg(t), "score=12"});
    // This row is given no day, so it turns up only when the load has no day limit.
    addItemRow(6, 1, {"permalinksource='page text'", "title='T6'", "description='D6'", "htmldescription='H6'"});

    store->LoadUnscoredItems(3);
    QList<int> ids;
    for (int i = 0; i < store->items->Count(); ++i)
        ids << store->items->GetItem(i)->id;
    EXPECT_EQ(ids, (QList<int>{1, 2, 4}));

    // A negative number of days lifts the limit: articles 3 and 6 join, while the scored article 5
    // stays out.
    store->LoadUnscoredItems(-1);
    ids.clear();
    for (int i = 0; i < store->items->Count(); ++i)
        ids << store->items->GetItem(i)->id;
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 6}));
    const TqxRSSItem *six = store->items->FindById(6);
    EXPECT_EQ(six->permalinksource, "page text");
    EXPECT_EQ(six->title, "T6");
    EXPECT_EQ(six->description, "D6");
    EXPECT_EQ(six->htmldescription, "H6");
    EXPECT_EQ(six->sourceID, 1);
}

// Read page by page, the unscored articles are those one read takes, in the same order; articles
// scored or added after the count are left out.
TEST_F(ScoresTest, UnscoredArticlesPageByPageAreThoseOfOneRead)
{
    const int t = today();
    // Article 4 is nine days old and article 5 has a score. So one read takes seven articles for
    // the past three days and eight without a limit.
    for (int id = 1; id <= 9; ++id)
        addItemRow(id, 1, {QStringLiteral("dateadded_daynum=%1").arg(id == 4 ? t - 9 : t),
                           id == 5 ? QStringLiteral("score=7") : QStringLiteral("score=-1")});
    for (const int pastDays : {3, -1}) {
        store->LoadUnscoredItems(pastDays);
        QList<int> whole;
        for (int i = 0; i < store->items->Count(); ++i)
            whole << store->items->GetItem(i)->id;
        // The count also keeps the highest id of that moment, and the pages never go past it. It
        // is taken once and used for all page sizes.
        const TqxSQLite::TUnscored unscored = store->CountUnscoredItems(pastDays);
        EXPECT_EQ(unscored.count, whole.size());
        for (const int pageSize : {1, 2, 4, 100}) {
            QList<int> paged;
            // Each page takes ids greater than this one, so the smallest possible number lets the
            // first page start at the beginning.
            int32_t after = std::numeric_limits<int32_t>::min();
            for (;;) {
                store->LoadUnscoredItemsPage(unscored, after, pageSize);
                // An empty page is the only sign that the end is reached.
                if (store->items->Count() == 0)
                    break;
                EXPECT_LE(store->items->Count(), pageSize);
                for (int i = 0; i < store->items->Count(); ++i)
                    paged << store->items->GetItem(i)->id;
                // The next page continues after the last id of this one. It has to be read now,
                // because the next load replaces the list.
                after = store->items->GetItem(store->items->Count() - 1)->id;
                // True once, right after the first page of two. The new article gets id 10, above
                // the 9 kept with the count, so no later page may include it.
                if (pageSize == 2 && paged.size() == 2) {
                    // An article added meanwhile is not one of them.
                    addItemRow(10, 1, {QStringLiteral("dateadded_daynum=%1").arg(t), "score=-1"});
                }
            }
            // Takes the added article away again, so every page size and the next round start from
            // the same nine; where none was added it deletes nothing.
            exec(QStringLiteral("DELETE FROM tblItem WHERE ID=10"));
            EXPECT_EQ(paged, whole) << "past days " << pastDays << ", pages of " << pageSize;
        }
    }
    // Nine articles less the scored one.
    EXPECT_EQ(store->CountUnscoredItems(-1).count, 8);
    EXPECT_EQ(store->CountUnscoredItems(-1).lastId, 9);
}

TEST_F(ScoresTest, LoadUnanalysedItemsStartsACrawlAndSkipsAnalysedAndOrphanedArticles)
{
    // The second source is in category 5, which the loaded article must take over from it.
    addFeedRow(2, "Other", 5);
    addItemRow(1, 1, {"title='one'"});
    addItemRow(2, 1);
    addItemRow(3, 2, {"author='Bea'"});
    addItemRow(4, 99); // its source is gone
    // A word row is what makes article 2 count as analysed. With article 4 left out for its
    // missing source, 1 and 3 remain.
    exec("INSERT INTO tblItemWord (wordID, itemID, wordCount, density) VALUES (1, 2, 1, 0.5)");

    int progressCalls = 0;
    store->OnProgress = [&](TCustomStorage *, const QString &, int position, int total) {
        ++progressCalls;
        // Positions count the articles from 1, while the total is one higher for the header row.
        // Two articles thus report 1 of 3 and 2 of 3, and the last call does not reach the total.
        EXPECT_EQ(position, progressCalls);
        EXPECT_EQ(total, 3); // header row included
    };
    store->LoadUnanalysedItems();
    ASSERT_EQ(store->items->Count(), 2);
    EXPECT_EQ(store->items->GetItem(0)->id, 3); // newest first
    EXPECT_EQ(store->items->GetItem(0)->categoryID, 5);
    EXPECT_EQ(store->items->GetItem(0)->author, "Bea");
    EXPECT_EQ(store->items->GetItem(1)->title, "one");
    EXPECT_EQ(progressCalls, 2);
    // The handler expects a total of 3 and a running position, which the smaller loads below would
    // not give.
    store->OnProgress = nullptr;
    EXPECT_EQ(count("tblCrawl"), 1);
    // The crawl started by the load becomes the current one and carries today's day number.
    EXPECT_EQ(store->CurrentCrawlId(), value("SELECT crawlID FROM tblCrawl").toInt());
    EXPECT_EQ(value("SELECT daynumDate FROM tblCrawl").toInt(), today());

    // The second argument tells what the id means: 1 for a source, 0 for a category. Source 2
    // gives article 3; category 1 holds source 1 and gives article 1.
    store->LoadUnanalysedItemsOf(2, 1);
    ASSERT_EQ(store->items->Count(), 1);
    EXPECT_EQ(store->items->GetItem(0)->id, 3);
    store->LoadUnanalysedItemsOf(1, 0); // category 1
    ASSERT_EQ(store->items->Count(), 1);
    EXPECT_EQ(store->items->GetItem(0)->id, 1);
    // Each of the three loads started a crawl of its own.
    EXPECT_EQ(count("tblCrawl"), 3);
}

TEST_F(ScoresTest, UnreadCountsPerDayAndThePurgeOfOrphans)
{
    // Day 39216 has two unread articles. Day 39217 has three rows but counts one, since article 4
    // is read and article 5 has no source.
    addItemRow(1, 1, {"dateadded_daynum=39216"});
    addItemRow(2, 1, {"dateadded_daynum=39216"});
    addItemRow(3, 1, {"dateadded_daynum=39217"});
    addItemRow(4, 1, {"dateadded_daynum=39217", "markItem=0"});
    addItemRow(5, 42, {"dateadded_daynum=39217"}); // orphan

    const auto days = store->GetUnreadCountsPerDay();
    ASSERT_EQ(days->Count(), 2);
    EXPECT_EQ((*days)[0], "39216");
    // The count itself is kept in the slot for the object pointer, so it must be cast back to a
    // number and never followed as a pointer.
    EXPECT_EQ(reinterpret_cast<intptr_t>(days->Objects(0)), 2);
    EXPECT_EQ((*days)[1], "39217");
    EXPECT_EQ(reinterpret_cast<intptr_t>(days->Objects(1)), 1);

    // Only the article without a source goes; the read one stays, which leaves four.
    store->PurgeOrphanItems();
    EXPECT_EQ(count("tblItem"), 4);
    EXPECT_EQ(count("tblItem", "WHERE ID=5"), 0);
}

} // namespace
