// Words (tblWord), the words of each article (tblItemWord), word totals per crawl (tblOverAll,
// tblCrawl) and the word statistics per source and category.
#include "core/sqlite/SQLite.h"
#include "core/store/StoreStatements.h"
#include "core/store/StoreValues.h"
#include "core/store/clsSQLite.h"

using namespace storevalues;

namespace {

constexpr int MaxWordLength = 450;
constexpr int WordLoadProgressStep = 10000;

// Word class code of a word type text (compared without regard to case).
int32_t wordClassOf(const QString &type)
{
    // The position of a name is its code, so the order must not change: "noun" is 0, "verb" is 6.
    // New names belong at the end.
    static const char *const names[] = {"noun",   "adjective", "preposition", "pronoun",    "unknown",
                                        "adverb", "verb",      "male",        "female",     "acronym",
                                        "definate", "indefinate", "auxiliary", "conjunction"};
    for (int code = 0; code < int(std::size(names)); ++code)
        if (type.compare(QLatin1String(names[code]), Qt::CaseInsensitive) == 0)
            return code;
    // The code of "unknown", also given to an empty or unlisted type.
    return 4;
}

QString spacedWord(QString word) { return word.replace(u'_', u' '); }

} // namespace

// --- Dictionary and crawls ---

const TWordCache &TqxSQLite::LoadWords()
{
    int tableRows = 0;
    const auto rows = query(storesql::LoadWords, {}, &tableRows);
    for (int r = 0; r < rows.size(); ++r) {
        const TSqlRow &row = rows[r];
        auto word = std::make_unique<TWord>();
        SetInt(word->id, Value(row, 0));
        word->word = Column(row, 1);
        word->wordtype = wordClassOf(Column(row, 2));
        wordCache.Add(std::move(word)); // the first, lowest id wins
        // Reports once per 10000 rows: a dictionary of 25000 words reports at 10000 and 20000.
        if ((r + 1) % WordLoadProgressStep == 0)
            reportProgress(QStringLiteral("Loading dictionary into memory"), r + 1, tableRows, this);
    }
    return wordCache;
}

// Returns 0 for a word not found. The cache knows only what LoadWords and AddWord have put into
// it; with fromDatabase the table itself is asked and the cache is neither read nor filled.
int32_t TqxSQLite::GetWordId(const QString &word, bool fromDatabase)
{
    if (fromDatabase) {
        const auto rows = query(storesql::GetWordId, {word});
        return rows.isEmpty() ? 0 : IntOr(Value(rows[0], 0), 0);
    }
    const TWord *cached = wordCache.Find(word);
    return cached ? cached->id : 0;
}

int32_t TqxSQLite::AddWord(const QString &word)
{
    // The cut text goes both into the table and into the cache, so the two hold the same word.
    const QString text = word.left(MaxWordLength);
    run(storesql::AddWord, {text});
    auto added = std::make_unique<TWord>();
    added->word = text;
    added->id = connection->LastInsertId();
    added->wordtype = 4;
    // Copied now, because the move into the cache leaves the pointer empty.
    const int32_t id = added->id;
    wordCache.Add(std::move(added));
    return id;
}

void TqxSQLite::ExcludeWord(const QString &word) { run(storesql::ExcludeWord, {word}); }

std::unique_ptr<TStringList> TqxSQLite::GetStopWords()
{
    auto stopWords = std::make_unique<TStringList>();
    // Set before the first word is added, since duplicates are ignored only in a sorted list. The
    // clean-up can make two stored words equal: "don't" and "dont" both end as "dont" and are held
    // once.
    stopWords->SetSorted(true);
    stopWords->SetDuplicates(TDuplicates::dupIgnore);
    for (const TSqlRow &row : query(storesql::GetStopWords))
        stopWords->Add(spacedWord(Column(row, 0)).remove(u'\''));
    return stopWords;
}

// The new row's id is the crawl's id. It is only returned; currentCrawlId, which AddOverallWord
// writes with its words, is not set here.
int32_t TqxSQLite::StartCrawl()
{
    run(storesql::StartCrawl, {NowAsIsoText(), DayNumber(plat::Now())});
    return connection->LastInsertId();
}

std::unique_ptr<TStringList> TqxSQLite::GetCrawlIdsInRange(TDateTime from, TDateTime to)
{
    auto ids = std::make_unique<TStringList>();
    for (const TSqlRow &row : query(storesql::GetCrawlIdsInRange, {DayNumber(from), DayNumber(to)}))
        ids->Add(Column(row, 0));
    return ids;
}

QList<int32_t> TqxSQLite::crawlIdsInRange(TDateTime from, TDateTime to)
{
    return IdsOf(*GetCrawlIdsInRange(from, to));
}

// --- Recording words ---

void TqxSQLite::AddItemWord(const QString &word, int32_t itemId, int32_t count, double density)
{
    // Asks the cache only, which spares a query for each word of an article. A word the cache
    // lacks goes to AddWord, so LoadWords should have run before words are recorded.
    int32_t wordId = GetWordId(word, false);
    if (wordId == 0)
        wordId = AddWord(word);
    // AddWord has already run its insert, so the entry put in the batch carries the word's final
    // id.
    AddToBatch(storesql::AddItemWord, {wordId, itemId, count, SixDecimals(density)});
}

void TqxSQLite::AddOverallWord(const QString &word, int32_t count, double density)
{
    int32_t wordId = GetWordId(word, false);
    if (wordId == 0)
        wordId = AddWord(word);
    AddToBatch(storesql::AddOverallWord, {wordId, currentCrawlId, count, SixDecimals(density)});
}

// --- Statistics loads ---

void TqxSQLite::fillWords(const TSqlRows &rows, bool countMustBeNumber)
{
    // Adds to the words already held and clears nothing, so a caller wanting a fresh list must
    // clear it first, as LoadItemWords does.
    for (const TSqlRow &row : rows) {
        const auto count = ToInt(Value(row, 1));
        // With countMustBeNumber an unreadable count ends the load, with the earlier rows already
        // added; without it the count becomes -1.
        if (!count && countMustBeNumber)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Column(row, 1)));
        TWord *word = words.AddWord(spacedWord(Column(row, 0)));
        word->wordcount = count.value_or(-1);
        word->density = ToDouble(Value(row, 2)).value_or(0);
        // Only some statements select the word's id as a fourth column; for the others the id is
        // left alone.
        if (row.size() > 3)
            SetInt(word->id, Value(row, 3));
    }
}

void TqxSQLite::LoadOverallWords() { fillWords(query(storesql::LoadOverallWords), true); }

void TqxSQLite::LoadOverallWordsInRange(TDateTime from, TDateTime to)
{
    // Two steps: the crawls of the period are found first, then the statement is built for their
    // ids.
    fillWords(query(storesql::LoadOverallWordsInRange(crawlIdsInRange(from, to))), true);
}

void TqxSQLite::LoadSourceWords(int32_t sourceId)
{
    fillWords(query(storesql::LoadSourceWords, {sourceId}), false);
}

void TqxSQLite::LoadSourceWordsInRange(int32_t sourceId, TDateTime from, TDateTime to)
{
    fillWords(query(storesql::LoadSourceWordsInRange(crawlIdsInRange(from, to)), {sourceId}), false);
}

void TqxSQLite::LoadCategoryWords(int32_t categoryId)
{
    fillWords(query(storesql::LoadCategoryWords, {categoryId}), true);
}

void TqxSQLite::LoadCategoryWordsInRange(int32_t categoryId, TDateTime from, TDateTime to)
{
    fillWords(query(storesql::LoadCategoryWordsInRange(crawlIdsInRange(from, to)), {categoryId}), true);
}

void TqxSQLite::LoadItemWords(int32_t itemId)
{
    words.Clear();
    fillWords(query(storesql::LoadItemWords, {itemId}), false);
}

namespace {

// Rows of (wordcount, density, wordID): a word named by its id.
void addIdWord(TWords &list, const TSqlRow &row)
{
    // The id also serves as the word's text: word 57 is listed as "57", which spares the lookup in
    // the dictionary.
    TWord *word = list.AddWord(Column(row, 2));
    word->wordcount = IntOr(Value(row, 0), -1);
    word->density = ToDouble(Value(row, 1)).value_or(0);
    SetInt(word->id, Value(row, 2));
}

} // namespace

std::unique_ptr<TWords> TqxSQLite::GetItemWords(int32_t itemId)
{
    auto list = std::make_unique<TWords>();
    for (const TSqlRow &row : query(storesql::GetItemWords, {itemId}))
        addIdWord(*list, row);
    return list;
}

// Gathers the rows into one word list per article, keyed by the article's id as text. This relies
// on the rows of an article standing together: if they came in two runs, the second list would
// meet an existing key and be ignored.
std::unique_ptr<TObjectStringList<TWords>> TqxSQLite::GetAllItemWords()
{
    auto all = std::make_unique<TObjectStringList<TWords>>();
    all->SetSorted(true);
    all->SetDuplicates(TDuplicates::dupIgnore);
    QString groupItem;
    std::unique_ptr<TWords> group;
    for (const TSqlRow &row : query(storesql::GetAllItemWords)) {
        const QString itemId = Column(row, 3);
        // Handing the group over empties the pointer, which makes the next test start a new one.
        // With rows of articles 3, 3 and 5, the third row stores the list of 3 and opens that of
        // 5.
        if (group && itemId != groupItem)
            all->AddOwned(groupItem, std::move(group));
        if (!group) {
            group = std::make_unique<TWords>();
            groupItem = itemId;
        }
        addIdWord(*group, row);
    }
    // The last article has no following row to close it, so its list is stored here. Without any
    // rows there is no group and the result is empty.
    if (group)
        all->AddOwned(groupItem, std::move(group));
    return all;
}
