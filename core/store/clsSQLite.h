#pragma once
// TqxSQLite: the store over one SQLite database file (TCustomStorage).
//
// Values rule: every value goes to SQLite as a bound parameter (texts, numbers, patterns); only
// integers are written into statement texts. Numbers never depend on the locale.
// Dates rule: texts are ISO 8601 with the local zone offset (DateToIsoText), day-number columns
// and every date-range condition use whole day numbers (DayNumber); only an article's last
// reading time is kept as a day number with fraction.
//
// Batch: BeginTransaction starts collecting statements, CommitTransaction runs them as one script
// inside one transaction, all or nothing. The word, statistics, score and read-list writers add
// through AddToBatch, which runs what it holds once it passes 10 statements (statements added
// while no batch was begun run as a plain script then); SaveItem and LogReading join a begun
// batch without that flush; every other writer runs at once.
#include "core/sqlite/SQLite.h"
#include "core/store/CustomStorage.h"

#include <QSet>
#include <QVariantList>
#include <array>
#include <map>
#include <memory>
#include <vector>

class TSQLite;
class TStringutils;
class TqxBlogSource;
class TqxLinkSource;
class TqxEmailSource;

class TqxSQLite : public TCustomStorage {
public:
    // Shows an error to the user (the owner puts up a message box).
    using TErrorEvent = std::function<void(const QString &message)>;

    // Opens the database file; a missing file is not created (the connection stays closed and
    // every query answers nothing).
    explicit TqxSQLite(const QString &databasePath);
    // The file "marlo.db" in the current folder.
    TqxSQLite();
    ~TqxSQLite() override;

    // --- TCustomStorage ---
    std::unique_ptr<TStringList> GetStopWords() override;
    void AddOverallWord(const QString &word, int32_t count, double density) override;
    void AddItemWord(const QString &word, int32_t itemId, int32_t count, double density) override;
    void UpdateItemStatistics(int32_t score, int32_t itemId, double density, int32_t images, int32_t words,
                              int32_t itemsize, int32_t flesch, const TWordClassCounts &counts) override;
    void SetScore(int32_t score, int32_t itemId) override;
    void LoadOverallWords() override;
    void LoadOverallWordsInRange(TDateTime from, TDateTime to) override;
    void LoadSourceWords(int32_t sourceId) override;
    void LoadSourceWordsInRange(int32_t sourceId, TDateTime from, TDateTime to) override;
    void LoadCategoryWords(int32_t categoryId) override;
    void LoadCategoryWordsInRange(int32_t categoryId, TDateTime from, TDateTime to) override;
    void LoadItemWords(int32_t itemId) override;
    std::unique_ptr<TWords> GetItemWords(int32_t itemId) override;
    std::unique_ptr<TObjectStringList<TWords>> GetAllItemWords() override;
    void ExcludeWord(const QString &word) override;
    int32_t SaveSource(TqxBaseSource *source, int32_t &id) override;
    void LoadSources() override;
    bool SaveItem(TqxRSSItem *item, bool usePublishedDate) override;
    bool SaveCurrentItem() override;
    void LoadItemsByWords(const TStringList &words, TDateTime from, TDateTime to) override;
    void LoadItems(int32_t sourceId, bool deletedOnly, TDateTime from, TDateTime to, int limit,
                   bool readList) override;
    void LoadItemsByIds(const TIntegerList *ids) override;
    // The article list: the rows, values and order of LoadItems, without the long page text
    // (htmldescription stays empty but for mailbox articles). Pages read it by HtmlDescription.
    void LoadListItems(int32_t sourceId, bool deletedOnly, TDateTime from, TDateTime to, bool readList);
    QString HtmlDescription(int32_t itemId);
    void LoadUnanalysedItems() override;
    void LoadUnanalysedItemsOf(int32_t id, int kind) override;
    void LoadUnscoredItems(int pastDays) override;
    // The articles LoadUnscoredItems(pastDays) would load now, to be read page by page: the first
    // day they are from (none below 0), how many they are, and the highest id among them.
    struct TUnscored {
        int sinceDay = -1;
        int count = 0;
        int32_t lastId = 0;
    };
    TUnscored CountUnscoredItems(int pastDays);
    // The next page of them into items: at most limit articles with ids above afterId, in the
    // order of their ids. Articles added later (ids above the counted ones) are not taken.
    void LoadUnscoredItemsPage(const TUnscored &unscored, int32_t afterId, int limit);
    void LoadCategories() override;
    void SaveCategory(TqxCategory *category) override;
    const TWordCache &LoadWords() override;
    void BeginTransaction() override;
    bool CommitTransaction() override;
    void DeleteSource(int32_t sourceId) override;
    void DeleteCategory(int32_t categoryId) override;
    void DeleteItem(int32_t itemId, bool forGood) override;
    void AddLinkToItem(const QString &url, int32_t itemId) override;
    std::unique_ptr<TObjectStringList<TGraphData>> GetSharedLinks() override;
    void SetMark(int32_t itemId, uint8_t mark) override;
    int GetDBVersion() override;
    std::unique_ptr<TqxRSSItem> GetItem(int32_t itemId, bool relative) override;
    std::unique_ptr<TqxFlags> LoadFlags() override;
    void SaveFlags(TqxFlags &flags) override;
    void SetFlag(int32_t itemId, int32_t flagNumber) override;
    void Search(const TStringList &words, bool inTitles, bool inDescriptions, TDateTime from,
                TDateTime to) override;
    std::unique_ptr<TStringList> GetUnreadCountsPerDay() override;
    // The number of unread articles of every subscription that has any, by source id.
    std::map<int32_t, int> GetUnreadCountsPerSource();
    // Per source, the articles (not deleted) added before the first or after the last day.
    std::map<int32_t, int> CountItemsOutsideDays(TDateTime from, TDateTime to);
    int GetMaxScore(TDateTime from, TDateTime to) override;
    void MarkItemsInRange(const QString &from, const QString &to, const TStringList &sourceIds,
                          uint8_t mark) override;
    bool ItemExists(const QString &guid) override;
    // Asks the table once for all these guids (at most PrefetchGuids of them) which ItemExists
    // will be asked for next, one by one: each is then answered from this answer, once, as long
    // as this store runs or commits nothing (its collected statements are not run yet).
    void PrefetchItemGuids(const QStringList &guids);
    static constexpr int PrefetchGuids = 50;
    std::unique_ptr<TObjectStringList<TqxMediaType>> GetMediaItems(const TStringList &sourceIds, TDateTime from,
                                                                   TDateTime to) override;
    void LogReading(int32_t itemId, int seconds, uint8_t interest) override;
    QList<int32_t> ExportReadItems(QString &text) override;
    void MarkItemsUploaded(const QList<int32_t> &itemIds) override;
    bool RefreshReadLists(IReadLists &readLists, uint8_t rebuild, bool all) override;
    void LoadReadListMembership() override;
    void PurgeOrphanItems() override;
    void AddMissingColumn(const QString &columnName, const QString &tableName) override;
    // The upgrade at open: the column tblItem.interest and the template's indexes an older
    // store lacks.
    void UpgradeSchema();
    void ResetScores(TDateTime from, TDateTime to) override;

    // --- Sources ---
    // SaveSource for each source, all in one transaction (the main form's saves of a batch of
    // sources an update run has read). A source whose save raises is left out; the first such
    // error is raised again once the others are committed.
    void SaveSources(const std::vector<TqxBaseSource *> &sources);
    void SaveFeedSource(TqxBlogSource *feed);
    void SaveWebPageSource(TqxLinkSource *page);
    void SaveMailboxSource(TqxEmailSource *mailbox);
    int32_t FindSourceIdByUrl(const QString &url);
    void BuildCategoryPaths();
    // Deletes the subscriptions and the categories (with the subscriptions they hold) and every
    // article left without a subscription, as one transaction: all of it or, on failure, nothing.
    // Answers whether it was applied.
    bool DeleteSourcesAndCategories(const QList<int32_t> &sourceIds, const QList<int32_t> &categoryIds);
    // The number of flagged articles of the subscriptions.
    int CountFlaggedItems(const QList<int32_t> &sourceIds);

    // --- Words ---
    int32_t GetWordId(const QString &word, bool fromDatabase);
    int32_t AddWord(const QString &word);
    int32_t StartCrawl();
    std::unique_ptr<TStringList> GetCrawlIdsInRange(TDateTime from, TDateTime to);

    // --- Read lists ---
    void RefreshReadList(IReadList &readList, bool rebuild);

    // --- Article lists and computed scores ---
    // Runs the article query (its values bound in order) and fills a new article collection.
    void LoadArticleList(const QString &sql, const QVariantList &params = {});
    // The same, each row made an article as it is read (no progress reports: the count is not
    // known before the end).
    void StreamArticleList(const QString &sql, const QVariantList &params);
    int ReadingTime(const QString &text);
    void GetWordClassAverages();
    // Counts of preposition, verb, adverb, adjective, noun, pronoun and "unknown" words.
    int WordClassScore(const std::array<int32_t, 7> &counts);
    int CombinedScore(const TqxRSSItem &item) const;
    int ScoreCap(TqxRSSCollection &collection, int percent);
    void SetScoreLevels();

    // --- Batch ---
    void AddToBatch(const QString &statement, const QVariantList &params);

    // --- Value rules ---
    // "yyyy-mm-ddThh:nn:ss+hh:mm" with the local zone offset of that moment; empty for dates <= 0.
    static QString DateToIsoText(TDateTime date);
    static QString NowAsIsoText();
    static int32_t DayNumber(TDateTime date); // truncated toward zero

    // The settings and e-mail filter rules of the program, for every store of the process; set
    // once at start-up, before any worker makes a store. Without them the reading speed is the
    // default (100 words a minute) and a mailbox loads without its rule set, which then stays
    // stored as it is.
    static void SetServices(std::shared_ptr<IStoreServices> services);
    static std::shared_ptr<IStoreServices> Services();

    TSQLite &Connection() { return *connection; }
    bool InBatch() const { return inBatch; }
    int BatchCount() const { return batchCount; }
    int32_t CurrentCrawlId() const { return currentCrawlId; }

    TErrorEvent OnError;

private:
    // Runs one statement at once; table receives the rows when given.
    bool run(const QString &sql, const QVariantList &params = {}, TStringList *table = nullptr);
    // Runs a statement into a table and answers its data rows, each split into its columns.
    TSqlRows query(const QString &sql, const QVariantList &params = {}, int *tableRows = nullptr);
    // A statement of SaveItem or LogReading: joins a begun batch, else runs at once.
    bool runOrCollect(const QString &sql, QVariantList &&params);
    void appendToBatch(const QString &statement, QVariantList &&params);
    const QByteArray &utf8Statement(const QString &statement);
    void fillWords(const TSqlRows &rows, bool countMustBeNumber);
    // The subscription a row of the sources' query describes; null for a row of no such kind.
    std::unique_ptr<TqxSubscription> sourceOfRow(const TSqlRow &row);
    // One article list's load: its rows read in turn, then the scores rescaled.
    struct ArticleListFill {
        std::array<int32_t, 7> counts{};
        int largestWordClassScore = 0;
        int rows = 0;
        // Each row's stored score as SQL orders it, when the rows come unordered.
        struct ScoreKey {
            int kind = 0; // 0 NULL, 1 number, 2 text: SQL's order of kinds
            double number = 0;
            QString text;
        };
        bool keepScores = false;
        std::vector<ScoreKey> scores;
    };
    void beginArticleList();
    void addListArticle(const TSqlRow &row, ArticleListFill &fill);
    void endArticleList(const ArticleListFill &fill);
    QList<int32_t> crawlIdsInRange(TDateTime from, TDateTime to);
    void retire(TqxBaseSource *source);
    void reportProgress(const QString &text, int position, int total, TCustomStorage *sender = nullptr);

    std::unique_ptr<TSQLite> connection;
    std::unique_ptr<TStringutils> stringUtils;
    int32_t currentCrawlId = 0;
    TWordCache wordCache;
    std::vector<TSqlPiece> batch;
    // Statement texts and their UTF-8 form, the latest last.
    std::vector<std::pair<QString, QByteArray>> statementTexts;
    int batchCount = 0;
    bool inBatch = false;
    // Guids inserted by the collected statements: a second article with one of them in the same
    // batch is not inserted again (the guid is unique in the table).
    QSet<QString> batchGuids;
    // The guid ItemExists last found missing, while nothing has been written since: SaveItem of
    // that article right after the check (the saving thread's order) asks the table only once.
    QString absentGuid;
    bool absentGuidKnown = false;
    // PrefetchItemGuids' answers not yet used, by the guid's UTF-8 (SQLite compares the bytes).
    QHash<QByteArray, bool> prefetchedGuids;
    int readSpeedNormal = 0;    // words per minute, read from the settings on first need
    bool readSpeedKnown = false;
    std::array<int32_t, 7> wordClassAverages{};
    bool averagesValid = false;
    bool readListsLoaded = false;
    // Sources taken out of the collection (deleted subscriptions): tree nodes may still show
    // them, so they live as long as the store.
    std::vector<std::unique_ptr<TqxBaseSource>> retiredSources;
};
