// The word dictionary, the words of articles and crawls, and the word statistics.
#include "StoreTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <cmath>

namespace {

using storetest::StoreTest;

// Tests the word tables of the store: the dictionary and its cache, the words recorded per article
// and crawl, and the sums read from them. Tests insert rows by plain SQL, call the store and
// compare the result with rows or with short texts. StatisticsTest builds on this fixture with a
// fixed set of words, crawls and counts. Its load methods share the list store->words, and some of
// them append to it, so tests clear the list where they need to see one load alone.
class WordsTest : public StoreTest {
protected:
    void addWord(int id, const QString &word, const QString &type = QStringLiteral("unknown"))
    {
        exec(QStringLiteral("INSERT INTO tblWord (ID, word, wordtype) VALUES (%1, '%2', '%3')").arg(id).arg(word, type));
    }
    // Renders each entry as word, count and density joined by colons, so one comparison covers
    // both the content and the order of a list.
    QStringList texts(const TWords &list)
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << QStringLiteral("%1:%2:%3").arg(list.GetWord(i)->word).arg(list.GetWord(i)->wordcount).arg(list.GetWord(i)->density);
        return out;
    }
};

TEST_F(WordsTest, LoadWordsKeepsTheLowestIdOfATextAndReadsTheWordClass)
{
    struct Case {
        const char *type;
        int wordClass;
    };
    // The expected class is the position of the type name, compared without regard to case, as
    // Adjective and VERB show. The names interjection and exclude have no class of their own and
    // fall back to 4, the class of unknown.
    const Case types[] = {{"noun", 0},        {"Adjective", 1},  {"preposition", 2}, {"pronoun", 3},
                          {"unknown", 4},     {"adverb", 5},     {"VERB", 6},        {"male", 7},
                          {"female", 8},      {"acronym", 9},    {"definate", 10},   {"indefinate", 11},
                          {"auxiliary", 12},  {"conjunction", 13}, {"interjection", 4}, {"exclude", 4}};
    int id = 0;
    for (const Case &c : types) {
        ++id;
        addWord(id, QStringLiteral("w%1").arg(id), QString::fromLatin1(c.type));
    }
    // The same text twice must keep the lower id, 100, while the capitalised Apple counts as
    // another word. The cache therefore holds the sixteen type words plus two, one entry fewer
    // than the table has rows.
    addWord(100, "apple");
    addWord(101, "apple");
    addWord(102, "Apple");

    int progress = 0;
    store->OnProgress = [&](TCustomStorage *, const QString &, int, int) { ++progress; };
    const TWordCache &cache = store->LoadWords();
    EXPECT_EQ(progress, 0); // only every 10,000th word reports
    EXPECT_EQ(cache.Count(), int(std::size(types)) + 2);
    id = 0;
    for (const Case &c : types) {
        ++id;
        const TWord *w = cache.Find(QStringLiteral("w%1").arg(id));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->wordtype, c.wordClass) << c.type;
        EXPECT_EQ(w->id, id);
    }
    // With false as second argument the case must match, and a word that is not found gives 0.
    EXPECT_EQ(store->GetWordId("apple", false), 100);
    EXPECT_EQ(store->GetWordId("Apple", false), 102);
    EXPECT_EQ(store->GetWordId("APPLE", false), 0);
    EXPECT_EQ(store->GetWordId("APPLE", true), 100); // the table compares without regard to case
}

TEST_F(WordsTest, LoadWordsReportsEveryTenThousandthWordWithTheStoreAsSender)
{
    // 20001 rows go one past the second report, which shows that the remainder after 20000 makes
    // no report of its own.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20001) "
         "INSERT INTO tblWord (ID, word, wordtype) SELECT i, 'w' || i, 'noun' FROM n");
    QList<int> positions;
    store->OnProgress = [&](TCustomStorage *sender, const QString &text, int position, int total) {
        EXPECT_EQ(sender, store.get());
        EXPECT_EQ(text, "Loading dictionary into memory");
        // The total handed to the callback is one above the number of rows, 20002 for 20001 words.
        EXPECT_EQ(total, 20002);
        positions << position;
    };
    EXPECT_EQ(store->LoadWords().Count(), 20001);
    EXPECT_EQ(positions, (QList<int>{10000, 20000}));
}

TEST_F(WordsTest, ItemAndOverallWordsGoThroughTheBatchAndTheCache)
{
    addWord(5, "known");
    // Without a loaded dictionary every word is new to the store, the stored one too.
    store->LoadUnanalysedItems(); // keeps a new crawl as the current one
    const int crawl = store->CurrentCrawlId();
    store->BeginTransaction();
    store->AddItemWord("known", 1, 3, 0.25);
    store->AddItemWord("known", 2, 1, 0.5); // now in the cache: no second word row
    store->AddOverallWord("fresh", 4, 1.0 / 3);
    store->CommitTransaction();

    EXPECT_EQ(rows("SELECT word, wordtype FROM tblWord ORDER BY ID"),
              (QList<QStringList>{{"known", "unknown"}, {"known", "unknown"}, {"fresh", "unknown"}}));
    // The new row has a higher id than the 5 inserted by hand, so max(ID) picks it. Both item
    // words must point at it, which shows that the second call took the id from the cache.
    const QString newKnown = value("SELECT max(ID) FROM tblWord WHERE word='known'");
    EXPECT_EQ(rows("SELECT wordID, itemID, wordCount, density FROM tblItemWord ORDER BY itemID"),
              (QList<QStringList>{{newKnown, "1", "3", "0.25"}, {newKnown, "2", "1", "0.5"}}));
    // The overall word is filed under the current crawl, and one third comes back with six
    // significant digits.
    EXPECT_EQ(rows("SELECT crawlID, wordcount, density FROM tblOverAll"),
              (QList<QStringList>{{QString::number(crawl), "4", "0.333333"}}));
}

TEST_F(WordsTest, AddWordCutsLongWordsAndExcludeWordMarksThem)
{
    // The word is cut from 500 to 450 characters, and the lookup below finds it by the cut text. A
    // caller that keeps the long form would not hold the text that was stored.
    const QString longWord(500, u'x');
    const int id = store->AddWord(longWord);
    EXPECT_EQ(value(QStringLiteral("SELECT length(word) FROM tblWord WHERE ID=%1").arg(id)), "450");
    EXPECT_EQ(store->GetWordId(longWord.left(450), false), id);
    // An apostrophe ends a string literal in SQL, so this word shows that the text reaches the
    // table whole.
    store->ExcludeWord("it's");
    EXPECT_EQ(rows("SELECT word, wordtype FROM tblWord WHERE wordtype='exclude'"),
              (QList<QStringList>{{"it's", "exclude"}}));
}

TEST_F(WordsTest, StopWordsAreTheFunctionWordsWithBlanksForUnderscoresAndNoApostrophes)
{
    addWord(1, "of", "preposition");
    addWord(2, "the", "definate");
    addWord(3, "in_spite_of", "preposition");
    // addWord pastes the text into the statement as it stands, so the doubled apostrophe is SQL
    // quoting and the table holds just one.
    addWord(4, "o''clock", "exclude");
    addWord(5, "house", "noun");
    addWord(6, "Of", "preposition");
    const auto stopWords = store->GetStopWords();
    // The noun is left out, Of and of become one entry, and the list comes back in alphabetical
    // order.
    EXPECT_EQ(stopWords->ToQStringList(), (QStringList{"in spite of", "oclock", "of", "the"}));
}

TEST_F(WordsTest, CrawlIdsOfADateRangeByWholeDays)
{
    exec("INSERT INTO tblCrawl (crawlID, daynumDate) VALUES (1, 39215), (2, 39216), (3, 39217), (4, 39218)");
    // Both ends are cut to whole days and included: 39216.7 becomes 39216 and 39217.2 becomes
    // 39217, which selects crawls 2 and 3. Compared uncut, crawl 2 would fall before the start and
    // be lost.
    EXPECT_EQ(store->GetCrawlIdsInRange(39216.7, 39217.2)->ToQStringList(), (QStringList{"2", "3"}));
}

class StatisticsTest : public WordsTest {
protected:
    void SetUp() override
    {
        WordsTest::SetUp();
        addWord(1, "new_york");
        addWord(2, "apple");
        addWord(3, "pear");
        // Crawls 1 and 2 lie on neighbouring days and crawl 3 far behind them, so a range can take
        // one, two or none of them.
        exec("INSERT INTO tblCrawl (crawlID, daynumDate) VALUES (1, 39216), (2, 39217), (3, 39300)");
        exec("INSERT INTO tblOverAll (wordID, crawlID, wordcount, density) VALUES "
             "(1, 1, 5, 0.5), (1, 2, 3, 0.25), (2, 1, 7, 1.0), (3, 3, 1, 0.125)");
        exec("INSERT INTO tblBlogWord (wordID, sourceID, crawlID, wordcount, density) VALUES "
             "(1, 8, 1, 2, 0.5), (1, 8, 2, 2, 0.25), (2, 8, 1, 9, 1.0), (3, 9, 1, 4, 0.5)");
        exec("INSERT INTO tblCategoryWord (wordID, categoryID, crawlID, wordcount, density) VALUES "
             "(2, 4, 1, 6, 0.5), (3, 4, 2, 1, 0.5)");
    }
};

TEST_F(StatisticsTest, OverallWordsAreSummedPerWordWithBlanksForUnderscores)
{
    store->LoadOverallWords();
    // Counts are added and densities averaged over the crawls: new york has 5 + 3 = 8 and (0.5 +
    // 0.25) / 2 = 0.375. The order is by falling count.
    EXPECT_EQ(texts(store->words), (QStringList{"new york:8:0.375", "apple:7:1", "pear:1:0.125"}));
    EXPECT_EQ(store->words.GetWord(0)->id, 1);
    EXPECT_EQ(store->words.GetWord(1)->id, 2);
}

TEST_F(StatisticsTest, RangeLoadsUseTheCrawlsOfTheRangeOnly)
{
    store->LoadOverallWordsInRange(39216, 39217);
    // Unlike the load without a range, this one does not sum: new york keeps one entry for each of
    // its two crawls. The word pear belongs to crawl 3 and is missing.
    EXPECT_EQ(texts(store->words), (QStringList{"apple:7:1", "new york:5:0.5", "new york:3:0.25"}));

    store->words.Clear();
    store->LoadSourceWordsInRange(8, 39217, 39217);
    // Day 39217 is crawl 2 alone, so the count is 2 with density 0.25 and not the sum over both
    // crawls of source 8.
    EXPECT_EQ(texts(store->words), (QStringList{"new york:2:0.25"}));

    store->words.Clear();
    store->LoadSourceWordsInRange(8, 50000, 50001); // no crawl in the range
    EXPECT_EQ(store->words.Count(), 0);

    store->LoadCategoryWordsInRange(4, 39217, 39217);
    EXPECT_EQ(texts(store->words), (QStringList{"pear:1:0.5"}));
}

TEST_F(StatisticsTest, SourceAndCategoryLoadsAddToTheListWhileItemWordsReplaceIt)
{
    store->LoadSourceWords(8);
    store->LoadSourceWords(8);
    // Within one load a word is summed over its crawls, 2 + 2 = 4 for new york, but a second load
    // does not merge with the first and appends its entries again.
    EXPECT_EQ(texts(store->words),
              (QStringList{"apple:9:1", "new york:4:0.375", "apple:9:1", "new york:4:0.375"}));
    store->LoadCategoryWords(4);
    // The category brings apple and pear, which makes 4 + 2 = 6 entries.
    EXPECT_EQ(store->words.Count(), 6);

    exec("INSERT INTO tblItemWord (wordID, itemID, wordCount, density) VALUES (2, 5, 3, 0.5), (3, 5, 4, 0.25), "
         "(1, 9, 1, 1)");
    // The six entries from before are gone after this load, so a caller cannot collect the words
    // of several items this way.
    store->LoadItemWords(5);
    EXPECT_EQ(texts(store->words), (QStringList{"pear:4:0.25", "apple:3:0.5"}));
    EXPECT_EQ(store->words.GetWord(0)->id, 3);
}

TEST_F(StatisticsTest, ItemWordListsForTheCaller)
{
    exec("INSERT INTO tblItemWord (wordID, itemID, wordCount, density) VALUES (2, 5, 3, 0.5), (3, 5, 4, 0.25), "
         "(1, 9, 1, 1)");
    const auto five = store->GetItemWords(5);
    // Here the word field holds the word's id as text, 3 where LoadItemWords gives pear, so a
    // caller has to look up the text itself.
    EXPECT_EQ(texts(*five), (QStringList{"3:4:0.25", "2:3:0.5"}));
    EXPECT_EQ(five->GetWord(0)->id, 3);

    const auto all = store->GetAllItemWords();
    ASSERT_EQ(all->Count(), 2);
    // The outer list has one entry per item, with the item id as its text and that item's own word
    // list beside it.
    EXPECT_EQ((*all)[0], "5");
    EXPECT_EQ(all->Item(0)->Count(), 2);
    EXPECT_EQ((*all)[1], "9");
    EXPECT_EQ(texts(*all->Item(1)), (QStringList{"1:1:1"}));
}

TEST_F(StatisticsTest, ACountThatIsNoNumberStopsTheOverallLoadButNotTheSourceLoad)
{
    exec("INSERT INTO tblWord (ID, word) VALUES (4, 'odd')");
    // The NULL count cannot be converted to a number. The overall load throws on it, while the
    // source load further down puts -1 in its place and goes on.
    exec("INSERT INTO tblOverAll (wordID, crawlID, wordcount, density) VALUES (4, 1, NULL, 0)");
    EXPECT_THROW(store->LoadOverallWords(), EConvertError);
    exec("INSERT INTO tblBlogWord (wordID, sourceID, crawlID, wordcount, density) VALUES (4, 7, 1, NULL, 0)");
    // Entries that the failed load may have added before it threw must not mix with the result of
    // the next one.
    store->words.Clear();
    EXPECT_NO_THROW(store->LoadSourceWords(7));
    EXPECT_EQ(texts(store->words), (QStringList{"odd:-1:0"}));
}

} // namespace
