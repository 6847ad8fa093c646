// Article lists and their computed values: reading time, word-class score, the combined score
// rescaled against the list's cap, and the score level.
#include "StoreTestSupport.h"

#include <limits>

namespace {

using storetest::StoreTest;

// SetUp gives each test two feeds that pull the combined score in different ways: feed 1 adds 10
// to an article's own score, while feed 2 adds a user score of 25 and then multiplies by 3. Tests
// that want the article's own score alone set feed 1's Score to 0 first.
class ListsTest : public StoreTest {
public:
    struct Row {
        int id;
        int rowNumber;
        int score;
        int level;
    };

protected:
    void SetUp() override
    {
        // The base set-up has to run first: the feed rows and updates below need the database it
        // prepares.
        StoreTest::SetUp();
        addFeedRow(1, "Plain");
        addFeedRow(2, "Loved", 1);
        exec("UPDATE tblSource SET Score=10, userscore=0 WHERE ID=1");
        exec("UPDATE tblSource SET Score=0, userscore=25 WHERE ID=2");
    }
    // Copies the values out in list order, so a comparison fails on a wrong order as well as on a
    // wrong value, and the copy stays as it is when a later load fills store->items anew.
    QList<Row> loaded()
    {
        QList<Row> out;
        for (int i = 0; i < store->items->Count(); ++i) {
            const TqxRSSItem *item = store->items->GetItem(i);
            out.append({item->id, item->rowNumber, item->score, item->scoreLevel});
        }
        return out;
    }
    // Gives exactly n words, "w0 w1 w2" for 3, with single spaces between them and none at the
    // ends, so the expected seconds follow from n alone. An n of 0 gives an empty text.
    static QString words(int n)
    {
        QStringList w;
        for (int i = 0; i < n; ++i)
            w << QStringLiteral("w%1").arg(i);
        return w.join(u' ');
    }
};

// Comparing two QList<Row> needs this operator. A field added to Row must be added here too, or
// differences in it go unnoticed.
bool operator==(const ListsTest::Row &a, const ListsTest::Row &b)
{
    return a.id == b.id && a.rowNumber == b.rowNumber && a.score == b.score && a.level == b.level;
}
// GoogleTest finds this by its name when a comparison fails; without it a Row would be printed as
// raw bytes.
void PrintTo(const ListsTest::Row &r, std::ostream *os)
{
    *os << "{id " << r.id << ", row " << r.rowNumber << ", score " << r.score << ", level " << r.level << "}";
}

TEST_F(ListsTest, ASmallListIsRescaledAgainstItsBestCombinedScore)
{
    // combined = ((score + source score) * (1 + wcs/100) + user score) * (1 + user score/10)
    addItemRow(1, 1, {"score=40"});  // 50
    addItemRow(2, 1, {"score=15"});  // 25
    // The division in the user factor drops its fraction: 25 / 10 is 2, so the factor is 3. With
    // 2.5 the result would be 105.
    addItemRow(3, 2, {"score=5"});   // (5 + 25) * 3 = 90: the cap
    addItemRow(4, 1, {"score=-1"});  // 9
    addItemRow(5, 1, {"score=-30"}); // -20
    store->LoadItems(0, false, 0, 0, 0, false);
    EXPECT_EQ(store->maxScore, 90);
    // Each score is combined * 100 / 90, cut towards zero: 50 gives 55, 25 gives 27, 9 gives 10
    // and -20 gives -22. The rows follow the stored score, not the combined one: article 3 has the
    // best combined score, but its stored 5 puts it third.
    EXPECT_EQ(loaded(), (QList<Row>{{1, 1, 55, 1}, {2, 2, 27, 2}, {3, 3, 100, 1}, {4, 4, 10, 3}, {5, 5, -22, 0}}));
    // The stored scores stay as they were.
    EXPECT_EQ(value("SELECT score FROM tblItem WHERE ID=3"), "5");
}

TEST_F(ListsTest, InALongListTheTopFivePercentLieAboveTheCap)
{
    exec("UPDATE tblSource SET Score=0 WHERE ID=1");
    for (int id = 1; id <= 100; ++id)
        addItemRow(id, 1, {QStringLiteral("score=%1").arg(id)});
    store->LoadItems(1, false, 0, 0, 0, false);
    // The five best of 100 articles are left out of the cap, so the sixth best, 95, counts as 100
    // and the best reaches 100 * 100 / 95 = 105. In a list of five articles, five percent is less
    // than one article, so there the best one is the cap.
    EXPECT_EQ(store->maxScore, 95);
    ASSERT_EQ(store->items->Count(), 100);
    EXPECT_EQ(loaded().mid(0, 6), (QList<Row>{{100, 1, 105, 1},
                                               {99, 2, 104, 1},
                                               {98, 3, 103, 1},
                                               {97, 4, 102, 1},
                                               {96, 5, 101, 1},
                                               {95, 6, 100, 1}}));
    // Exact truncation: 29 of 95 is 30.52...; 19 of 95 is 20 exactly.
    EXPECT_EQ(store->items->FindById(29)->score, 30);
    EXPECT_EQ(store->items->FindById(19)->score, 20);
    // A rescaled score of exactly 20 still belongs to level 2; article 18 comes to 18 * 100 / 95 =
    // 18 and drops to level 3.
    EXPECT_EQ(store->items->FindById(19)->scoreLevel, 2);
    EXPECT_EQ(store->items->FindById(18)->scoreLevel, 3);
}

TEST_F(ListsTest, WithoutAPositiveScoreThereIsNoCapAndNoLevel)
{
    exec("UPDATE tblSource SET Score=0 WHERE ID=1");
    addItemRow(1, 1, {"score=0"});
    addItemRow(2, 1, {"score=-1"});
    addItemRow(3, 1, {"score=-7"});
    store->LoadItems(1, false, 0, 0, 0, false);
    // A cap of 0 means there is nothing to rescale against, and dividing by it must not happen:
    // the combined scores stay as they are and each level is 0, even for the score of 0.
    EXPECT_EQ(store->maxScore, 0);
    EXPECT_EQ(loaded(), (QList<Row>{{1, 1, 0, 0}, {2, 2, -1, 0}, {3, 3, -7, 0}}));
}

TEST_F(ListsTest, WordClassScoresFollowTheReadersAveragesAndTheBestDoublesItsScore)
{
    // What the user read for more than 10 seconds sets the averages: preposition 2, verb 4,
    // noun 8 against the largest average (male, 10): scaled to 2, 4 and 8 of 10.
    addFeedRow(3, "Read before", 2);
    addItemRow(50, 3, {"readtime=60", "preposition=2", "verb=4", "noun=8", "male=10"});
    // If this article counted, prepositions would average (2 + 90) / 2 = 46 and become the largest
    // average, which would change the weight of the other classes.
    addItemRow(51, 3, {"readtime=5", "preposition=90"}); // read too briefly to count
    exec("UPDATE tblSource SET Score=0 WHERE ID=1");
    // (1*2 + 1*4 + 2*8 + 3*0) / (1+1+2) = 5; unknown words weigh in but do not divide.
    addItemRow(1, 1, {"score=20", "preposition=1", "verb=1", "noun=2", "unknown=3"});
    // 8 / 1 = 8: the list's best, so 100 after scaling, which doubles the combined score.
    addItemRow(2, 1, {"score=20", "noun=1"});
    addItemRow(3, 1, {"score=20"}); // no counts: 0
    store->LoadItems(1, false, 0, 0, 0, false);
    // The sum is 22, and 22 / 4 is cut to 5; against the best value of 8 that gives 5 * 100 / 8 =
    // 62. Keeping the fraction of 5.5 would give 68.
    EXPECT_EQ(store->items->FindById(1)->wordClassScore, 62);
    EXPECT_EQ(store->items->FindById(2)->wordClassScore, 100);
    EXPECT_EQ(store->items->FindById(3)->wordClassScore, 0);
    // In the combined score 62 / 100 is cut to 0, so article 1 keeps its 20 and only the full 100
    // of article 2 adds anything: 20 * 2 = 40, the cap. Article 1 is then 20 * 100 / 40 = 50.
    EXPECT_EQ(store->maxScore, 40);
    EXPECT_EQ(store->items->FindById(2)->score, 100);
    EXPECT_EQ(store->items->FindById(1)->score, 50);

    // A saved article may change the averages: they are read again.
    auto item = article("more-reading", 3);
    store->SaveItem(item.get(), false);
    // This runs after the save, so the averages must be read at the next load, not during the
    // save. Prepositions now average (2 + 80) / 2 = 41 and nouns (8 + 0) / 2 = 4, so the noun in
    // article 2 no longer carries it to the top.
    exec("UPDATE tblItem SET readtime=100, noun=0, preposition=80 WHERE guid='more-reading'");
    store->LoadItems(1, false, 0, 0, 0, false);
    EXPECT_NE(store->items->FindById(2)->wordClassScore, 100);
}

TEST_F(ListsTest, ReadingTimeCountsTheWordsAtTheUsersSpeed)
{
    services->readSpeed = 200;
    // The speed is set before this store is made and first used; 600 words at 200 a minute take 3
    // minutes, or 180 seconds.
    auto fast = anotherStore();
    EXPECT_EQ(fast->ReadingTime(words(600)), 180);
    // A run of spaces or line breaks separates words once, and the space at the end adds no word;
    // the seconds are cut to whole ones.
    EXPECT_EQ(fast->ReadingTime(QStringLiteral("one  two\r\nthree\nfour ")), 1); // 4 words: 1.2 s
    EXPECT_EQ(fast->ReadingTime(QString()), 0);
    // The speed is read once per store.
    services->readSpeed = 50;
    // Reading the speed again would give 600 * 60 / 50 = 720 here.
    EXPECT_EQ(fast->ReadingTime(words(600)), 180);
    // A speed of 0 would divide by zero: the default speed of 100 words a minute is used.
    services->readSpeed = 0;
    EXPECT_EQ(anotherStore()->ReadingTime(words(50)), 30);
    // So it is without the program's settings.
    TqxSQLite::SetServices(nullptr);
    EXPECT_EQ(anotherStore()->ReadingTime(words(50)), 30);

    addItemRow(1, 1, {QStringLiteral("description='%1'").arg(words(150))});
    store->LoadItems(1, false, 0, 0, 0, false);
    // The list takes the reading time from the description: 150 * 60 / 100 = 90 seconds at the
    // default speed.
    EXPECT_EQ(store->items->GetItem(0)->readingTime, 90);
}

TEST_F(ListsTest, HugeScoresDoNotWrapRound)
{
    // Adding the two scores already gives 4,000,000,000, beyond the 2,147,483,647 a 32-bit number
    // holds, and the user factor of 1 + 1000 / 10 = 101 multiplies it further.
    exec("UPDATE tblSource SET Score=2000000000, userscore=1000 WHERE ID=1");
    addItemRow(1, 1, {"score=2000000000"});
    addItemRow(2, 1, {"score=1"});
    store->LoadItems(1, false, 0, 0, 0, false);
    // The combined score stops at the largest 32-bit value. The rescaling must then multiply that
    // by 100 before dividing, which needs a wider type as well.
    EXPECT_EQ(store->maxScore, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store->items->FindById(1)->score, 100);
    // A sum that wrapped round could turn negative and sink a very good article to the end of the
    // scale.
    EXPECT_GT(store->items->FindById(2)->score, 0);
}

TEST_F(ListsTest, ListsOfASourceAReadListAllArticlesAndTheDeletedOnes)
{
    exec("UPDATE tblSource SET Score=0 WHERE ID=1");
    addItemRow(1, 1, {"score=30", "dateadded_daynum=39216", "flagID=4", "title='<b>Bold</b> title'",
                      "readtime=25", "comment='http://c.example/'"});
    addItemRow(2, 1, {"score=20", "dateadded_daynum=39217", "title='Tom &amp; Jerry  again'"});
    addItemRow(3, 2, {"score=10", "dateadded_daynum=39218", "title='Plain title'"});
    addItemRow(4, 1, {"score=90", "markItem=3", "dateadded_daynum=39217", "flagID=2"});
    addItemRow(5, 1, {"score=80", "markItem=2"});
    // Membership of read list 40 stands here and not in the article's sourceID, so one list can
    // mix feeds. The rows go in as 3, 2, 4, an order the loaded list must not depend on.
    exec("INSERT INTO tblSmartFeedItems (itemID, sourceID) VALUES (3, 40), (2, 40), (4, 40)");

    auto ids = [&] {
        QList<int> out;
        for (int i = 0; i < store->items->Count(); ++i)
            out << store->items->GetItem(i)->id;
        return out;
    };
    // In these calls a source of 0 means every source, two dates of 0 mean no date limit and a
    // count of 0 means no limit. Articles marked 2 or 3 stay out, though their scores of 80 and 90
    // would put them first.
    store->LoadItems(1, false, 0, 0, 0, false);
    EXPECT_EQ(ids(), (QList<int>{1, 2}));
    const TqxRSSItem *first = store->items->GetItem(0);
    // Titles are listed as stored: they are plain text, "<" and "&" included.
    EXPECT_EQ(first->title, "<b>Bold</b> title");
    EXPECT_EQ(first->flagID, 4);
    EXPECT_EQ(first->readtime, 25);
    EXPECT_EQ(first->comment, "http://c.example/");
    EXPECT_EQ(first->categoryID, 1);
    EXPECT_EQ(first->sourcetype, 0);

    EXPECT_EQ(store->items->GetItem(1)->title, "Tom &amp; Jerry  again");

    store->LoadItems(40, false, 0, 0, 0, true);
    // Article 4 is in the read list too, but its deleted mark keeps it out; the other two come by
    // score, 20 before 10.
    EXPECT_EQ(ids(), (QList<int>{2, 3}));
    EXPECT_EQ(store->items->GetItem(1)->title, "Plain title");
    store->LoadItems(0, false, 0, 0, 0, false);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
    // Only the whole day counts: 39217.2 still includes an article of day 39217, and article 1 of
    // day 39216 falls outside.
    store->LoadItems(0, false, 39217.2, 39218.9, 0, false);
    EXPECT_EQ(ids(), (QList<int>{2, 3}));
    store->LoadItems(0, false, 0, 0, 2, false);
    EXPECT_EQ(ids(), (QList<int>{1, 2}));

    // The deleted articles carry only the first 18 columns: no source values.
    store->LoadItems(0, true, 39216, 39216, 0, false);
    // Article 4 was added on day 39217, outside the range asked for, and is listed all the same:
    // these dates do not narrow the list of deleted articles.
    EXPECT_EQ(ids(), (QList<int>{4}));
    const TqxRSSItem *deleted = store->items->GetItem(0);
    EXPECT_EQ(deleted->flagID, 2);
    EXPECT_EQ(deleted->markItem, 3);
    EXPECT_EQ(deleted->sourceScore, 0);
    EXPECT_EQ(deleted->userscore, 0);
    // Article 1 of the same feed had category 1 above; here the value stays 0 because the source's
    // columns are not loaded.
    EXPECT_EQ(deleted->categoryID, 0);
    EXPECT_EQ(deleted->readtime, 0);
}

// The article list's own load gives what LoadItems gives, row for row and value for value, but
// leaves the page text in the store (a mail keeps it: its list text is made from it), where
// HtmlDescription reads it.
TEST_F(ListsTest, TheListLoadLeavesOnlyThePageTextInTheStore)
{
    addFeedRow(3, "Mailbox", 1, 6);
    addItemRow(1, 1, {"score=30", "dateadded_daynum=39216", "flagID=4", "readtime=25", "title='One'",
                      "description='first  text\r\nhere'", "htmldescription='<p>one</p>'",
                      "comment='http://c.example/'", "media='a.mp3'", "author='Ann'", "Noun=4", "Verb=2"});
    addItemRow(2, 1, {"score=30", "dateadded_daynum=39217", "title='Two'", "htmldescription='<p>two</p>'",
                      "dateadded='2026-12-01T08:00:00Z'", "published='Tue, 01 Dec 2026 07:00:00 GMT'"});
    addItemRow(3, 3, {"score=10", "dateadded_daynum=39218", "title='Mail'", "htmldescription='<body>m</body>'",
                      "density=0.5", "images=2", "words=9", "itemsize=40", "flesch=61"});
    addItemRow(4, 1, {"score=90", "markItem=3", "dateadded_daynum=39217", "htmldescription='<p>gone</p>'"});
    addItemRow(5, 1, {"score=30", "markItem=0", "dateadded_daynum=39216", "Adverb=1"});
    addItemRow(6, 3, {"score=50", "markItem=2"});
    exec("INSERT INTO tblSmartFeedItems (itemID, sourceID) VALUES (3, 40), (2, 40), (4, 40), (5, 40)");
    // Many rows of one score (the list keeps the order they are found in), no score, a fraction.
    for (int id : {31, 17, 44, 12, 25, 38, 20, 49, 11, 33, 27, 46, 15, 40, 22}) {
        // Article 31 gets 31 % 3 * 10 = 10, and article 25, a multiple of 5, gets NULL. With three
        // values for most rows there are many ties, so a load that breaks ties differently shows
        // up.
        const QString score = id % 5 == 0 ? QStringLiteral("NULL") : id == 27 ? QStringLiteral("20.5")
                                                                         : QString::number(id % 3 * 10);
        addItemRow(id, id % 2 ? 1 : 3, {"score=" + score, "dateadded_daynum=3921" + QString::number(6 + id % 3)});
    }
    exec("INSERT INTO tblSmartFeedItems (itemID, sourceID) VALUES (44, 40), (11, 40), (31, 40), (20, 40), (17, 40)");

    // Every value of each listed article, the page text apart.
    auto listed = [&](QStringList *pageTexts) {
        // The page texts go out through the pointer because they are the one value in which the
        // two loads may differ. The cap is part of each line, so a different store->maxScore fails
        // the comparison too.
        QStringList out;
        for (int i = 0; i < store->items->Count(); ++i) {
            const TqxRSSItem &a = *store->items->GetItem(i);
            // The eight texts go into one arg call, which fills all its places at once; in a
            // chain, a "%" and digit inside a title would be taken for a place to fill.
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(a.id)
                       .arg(a.title, a.description, a.dateadded, a.published, a.author, a.url, a.comment, a.media)
                   + QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8|%9")
                         .arg(a.sourceID)
                         .arg(a.score)
                         .arg(a.density)
                         .arg(a.images)
                         .arg(a.words)
                         .arg(a.itemsize)
                         .arg(a.flesch)
                         .arg(a.markItem)
                         .arg(a.flagID)
                   + QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                         .arg(a.rowNumber)
                         .arg(a.readingTime)
                         .arg(a.wordClassScore)
                         .arg(a.scoreLevel)
                         .arg(a.sourceScore)
                         .arg(a.userscore)
                         .arg(a.sourcetype)
                         .arg(a.categoryID)
                         .arg(a.readtime)
                         .arg(store->maxScore);
            *pageTexts << a.htmldescription;
        }
        return out;
    };
    const struct {
        const char *name;
        int32_t source;
        bool deleted;
        TDateTime from, to;
        bool readList;
        // An empty list here means that the case states no texts, not that it expects none. Feed 1
        // lists 3 + 8 articles: 1, 2 and 5, and the eight odd ids of the loop above.
        QStringList pageTexts; // as the list load leaves them
    } cases[] = {
        {"a feed", 1, false, 0, 0, false, QStringList(3 + 8, QString())},
        {"a mailbox", 3, false, 0, 0, false, {}},
        {"every source", 0, false, 0, 0, false, {}},
        {"every source on some days", 0, false, 39217, 39218, false, {}},
        {"a read list", 40, false, 0, 0, true, {}},
        {"the deleted ones", 0, true, 0, 0, false, {"<p>gone</p>"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList fullTexts, listTexts;
        store->LoadItems(c.source, c.deleted, c.from, c.to, 0, c.readList);
        const QStringList full = listed(&fullTexts);
        // This load fills the same store->items, so the result of the full load has to be copied
        // out before it.
        store->LoadListItems(c.source, c.deleted, c.from, c.to, c.readList);
        EXPECT_EQ(listed(&listTexts), full);
        // The deleted list keeps the page text whatever the source: article 4 belongs to a feed,
        // not a mailbox, and still has its text.
        for (int i = 0; i < store->items->Count(); ++i) // only a mail keeps its page text
            EXPECT_EQ(listTexts[i], store->items->GetItem(i)->sourcetype == 6 || c.deleted ? fullTexts[i] : QString());
        if (!c.pageTexts.isEmpty())
            EXPECT_EQ(listTexts, c.pageTexts);
        ASSERT_EQ(listTexts.size(), fullTexts.size());
        // The text left out of the list must still be reachable by id, for deleted articles as
        // well.
        for (int i = 0; i < store->items->Count(); ++i)
            EXPECT_EQ(store->HtmlDescription(store->items->GetItem(i)->id), fullTexts[i]);
    }
    EXPECT_EQ(store->HtmlDescription(99), "");
}

// A title is listed as the reader saved it, whatever characters it holds.
TEST_F(ListsTest, TitlesWithMarkupCharactersAreListedWhole)
{
    const QStringList titles{QStringLiteral("AT&T buys <em>everything</em>"), QStringLiteral("I <3 it & more"),
                             QStringLiteral("a < b > c"), QStringLiteral("Fish &amp; chips")};
    int n = 0;
    for (const QString &title : titles) {
        auto item = article(QStringLiteral("t%1").arg(++n));
        item->title = title;
        ASSERT_TRUE(store->SaveItem(item.get(), false));
    }
    store->LoadItems(1, false, 0, 0, 0, false);
    QStringList listed;
    for (int i = 0; i < store->items->Count(); ++i)
        listed << store->items->GetItem(i)->title;
    // Both lists are sorted because only the titles are compared here, not their order.
    listed.sort();
    QStringList expected = titles;
    expected.sort();
    EXPECT_EQ(listed, expected);
}

TEST_F(ListsTest, LoadItemsByWordsWantsEveryWordAnywhereInTheDescription)
{
    addItemRow(1, 1, {"description='alpha and beta'"});
    addItemRow(2, 1, {"description='Beta, then ALPHA'", "dateadded_daynum=39216"});
    addItemRow(3, 1, {"description='only alpha'"});
    // "alphabetical" contains "alpha" but not "beta", so this article fails the two-word search by
    // its text, not by its mark.
    addItemRow(4, 1, {"description='it''s alphabetical'", "markItem=3"});
    TStringList search;
    search.Add("alpha");
    search.Add("beta");
    store->LoadItemsByWords(search, 0, 0);
    // Case and order do not matter: "Beta, then ALPHA" matches as well.
    EXPECT_EQ(store->items->Count(), 2);
    store->LoadItemsByWords(search, 39216, 39216);
    ASSERT_EQ(store->items->Count(), 1);
    EXPECT_EQ(store->items->GetItem(0)->id, 2);

    TStringList quoted;
    // The apostrophe must reach the query as text; taken as the end of an SQL string it would
    // break the statement.
    quoted.Add("it's");
    store->LoadItemsByWords(quoted, 0, 0);
    ASSERT_EQ(store->items->Count(), 1); // no mark filter: the deleted article too
    EXPECT_EQ(store->items->GetItem(0)->id, 4);

    // Without words only the dates select; without dates as well, all four articles come, the
    // deleted one included.
    store->LoadItemsByWords(TStringList(), 39216, 39216);
    EXPECT_EQ(store->items->Count(), 1);
    store->LoadItemsByWords(TStringList(), 0, 0);
    EXPECT_EQ(store->items->Count(), 4);
}

TEST_F(ListsTest, LoadItemsByIdsAndProgress)
{
    addItemRow(1, 1);
    addItemRow(2, 1);
    addItemRow(3, 1);
    // A null list of ids loads nothing and leaves the list empty.
    store->LoadItemsByIds(nullptr);
    EXPECT_EQ(store->items->Count(), 0);
    TIntegerList wanted;
    wanted.Add(3);
    wanted.Add(1);
    QList<int> positions;
    store->OnProgress = [&](TCustomStorage *, const QString &text, int position, int total) {
        EXPECT_EQ(text, "loaditems");
        // The total is the 3 articles of the store, not the 2 wanted, so the last position
        // reported is 2 of 3.
        EXPECT_EQ(total, 3);
        positions << position;
    };
    store->LoadItemsByIds(&wanted);
    EXPECT_EQ(store->items->Count(), 2);
    EXPECT_EQ(positions, (QList<int>{1, 2}));
}

TEST_F(ListsTest, GetItemGivesTheCombinedScoreAbsoluteOrAgainstTheCap)
{
    addItemRow(1, 1, {"score=40"}); // 50
    addItemRow(2, 2, {"score=5"});  // 90
    EXPECT_EQ(store->GetItem(99, false), nullptr);

    // No list loaded yet: no cap, so the relative score stays the combined one.
    auto before = store->GetItem(1, true);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->score, 50);
    EXPECT_EQ(before->rowNumber, 1);

    store->LoadItems(0, false, 0, 0, 0, false);
    ASSERT_EQ(store->maxScore, 90);
    EXPECT_EQ(store->GetItem(1, false)->score, 50);
    // The cap comes from the list loaded last: 50 * 100 / 90 = 55.
    EXPECT_EQ(store->GetItem(1, true)->score, 55);
    EXPECT_EQ(store->GetItem(2, true)->userscore, 25);
    EXPECT_EQ(store->items->Count(), 2); // left alone
}

} // namespace
