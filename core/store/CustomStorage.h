#pragma once
// TCustomStorage: the store of subscriptions, articles, words, flags, links and read-list members.
// It keeps what its last queries loaded (sources, categories, articles, word statistics) and
// writes changes back. TqxSQLite (clsSQLite.h) is its implementation.
//
// A store object serves one thread at a time; several store objects may work on one file.
// Dates are day numbers with fraction (TDateTime) unless said otherwise.
#include "core/model/BlogItem.h"
#include "core/model/IntegerList.h"
#include "core/model/Words.h"
#include "core/model/qxCategoryCollection.h"
#include "core/model/qxFlags.h"
#include "core/model/qxRSSItem.h"
#include "core/model/qxSourceCollection.h"
#include "core/store/StoreServices.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Counts of an article's words per word class, indexed by the class code: 0 noun, 1 adjective,
// 2 preposition, 3 pronoun, 4 unknown, 5 adverb, 6 verb, 7 male, 8 female, 9 acronym.
using TWordClassCounts = std::array<int32_t, 10>;

// A string list that owns the objects of its entries (records handed to a caller).
template <class T> class TObjectStringList : public TStringList {
public:
    // Adds the entry; on a sorted list that ignores duplicates an equal entry keeps its object
    // and the new one is dropped. Answers the object now held under the text.
    T *AddOwned(const QString &text, std::unique_ptr<T> object)
    {
        const int before = Count();
        const int index = AddObject(text, object.get());
        if (Count() > before)
            m_owned.push_back(std::move(object));
        return ObjectAs<T>(index);
    }
    T *Item(int index) const { return ObjectAs<T>(index); }

private:
    std::vector<std::unique_ptr<T>> m_owned;
};

// The store's dictionary of words: word text -> TWord (text, class code, database id), compared
// with regard to case, one entry per text. Owns its words.
class TWordCache {
public:
    TWord *Find(const QString &text) const { return m_index.value(text, nullptr); }
    // False (and the word dropped) when the text is already held.
    bool Add(std::unique_ptr<TWord> word);
    int Count() const { return static_cast<int>(m_words.size()); }
    TWord *GetWord(int index) const { return m_words.at(index).get(); } // in the order added
    void Clear();

private:
    QHash<QString, TWord *> m_index;
    std::vector<std::unique_ptr<TWord>> m_words;
};

class TCustomStorage {
public:
    using TProgressEvent =
        std::function<void(TCustomStorage *sender, const QString &text, int position, int total)>;
    // The receiver owns the article.
    using TItemEvent = std::function<void(TCustomStorage *sender, std::unique_ptr<TqxRSSItem> item)>;
    using TReadListEvent = std::function<void(TCustomStorage *sender, IReadList *readList)>;

    TCustomStorage();
    virtual ~TCustomStorage();
    TCustomStorage(const TCustomStorage &) = delete;
    TCustomStorage &operator=(const TCustomStorage &) = delete;

    // The operations, in their fixed order.
    virtual std::unique_ptr<TStringList> GetStopWords() = 0;
    virtual void AddOverallWord(const QString &word, int32_t count, double density) = 0;
    virtual void AddItemWord(const QString &word, int32_t itemId, int32_t count, double density) = 0;
    virtual void UpdateItemStatistics(int32_t score, int32_t itemId, double density, int32_t images,
                                      int32_t words, int32_t itemsize, int32_t flesch,
                                      const TWordClassCounts &counts) = 0;
    virtual void SetScore(int32_t score, int32_t itemId) = 0;
    virtual void LoadOverallWords() = 0;
    virtual void LoadOverallWordsInRange(TDateTime from, TDateTime to) = 0;
    virtual void LoadSourceWords(int32_t sourceId) = 0;
    virtual void LoadSourceWordsInRange(int32_t sourceId, TDateTime from, TDateTime to) = 0;
    virtual void LoadCategoryWords(int32_t categoryId) = 0;
    virtual void LoadCategoryWordsInRange(int32_t categoryId, TDateTime from, TDateTime to) = 0;
    virtual void LoadItemWords(int32_t itemId) = 0;
    virtual std::unique_ptr<TWords> GetItemWords(int32_t itemId) = 0;
    // Article id text -> that article's TWords (owned by the list).
    virtual std::unique_ptr<TObjectStringList<TWords>> GetAllItemWords() = 0;
    virtual void ExcludeWord(const QString &word) = 0;
    virtual int32_t SaveSource(TqxBaseSource *source, int32_t &id) = 0;
    virtual void LoadSources() = 0;
    virtual bool SaveItem(TqxRSSItem *item, bool usePublishedDate) = 0;
    virtual bool SaveCurrentItem() = 0;
    virtual void LoadItemsByWords(const TStringList &words, TDateTime from, TDateTime to) = 0;
    virtual void LoadItems(int32_t sourceId, bool deletedOnly, TDateTime from, TDateTime to, int limit,
                           bool readList) = 0;
    virtual void LoadItemsByIds(const TIntegerList *ids) = 0;
    virtual void LoadUnanalysedItems() = 0;
    virtual void LoadUnanalysedItemsOf(int32_t id, int kind) = 0; // kind 1: a source; else a category
    virtual void LoadUnscoredItems(int pastDays) = 0;
    virtual void LoadCategories() = 0;
    virtual void SaveCategory(TqxCategory *category) = 0;
    virtual const TWordCache &LoadWords() = 0;
    virtual void BeginTransaction() = 0;
    // Answers whether the collected statements were applied (true when there were none).
    virtual bool CommitTransaction() = 0;
    virtual void DeleteSource(int32_t sourceId) = 0;
    virtual void DeleteCategory(int32_t categoryId) = 0;
    virtual void DeleteItem(int32_t itemId, bool forGood) = 0;
    virtual void AddLinkToItem(const QString &url, int32_t itemId) = 0;
    // Entries with empty text, each owning its TGraphData.
    virtual std::unique_ptr<TObjectStringList<TGraphData>> GetSharedLinks() = 0;
    virtual void SetMark(int32_t itemId, uint8_t mark) = 0;
    virtual int GetDBVersion() = 0;
    virtual std::unique_ptr<TqxRSSItem> GetItem(int32_t itemId, bool relative) = 0;
    virtual std::unique_ptr<TqxFlags> LoadFlags() = 0;
    virtual void SaveFlags(TqxFlags &flags) = 0;
    virtual void SetFlag(int32_t itemId, int32_t flagNumber) = 0;
    virtual void Search(const TStringList &words, bool inTitles, bool inDescriptions, TDateTime from,
                        TDateTime to) = 0;
    // Day number text -> unread count (the entry's object holds the count as an integer).
    virtual std::unique_ptr<TStringList> GetUnreadCountsPerDay() = 0;
    virtual int GetMaxScore(TDateTime from, TDateTime to) = 0;
    virtual void MarkItemsInRange(const QString &from, const QString &to, const TStringList &sourceIds,
                                  uint8_t mark) = 0;
    virtual bool ItemExists(const QString &guid) = 0;
    // Article id text -> its media record.
    virtual std::unique_ptr<TObjectStringList<TqxMediaType>> GetMediaItems(const TStringList &sourceIds,
                                                                           TDateTime from, TDateTime to) = 0;
    virtual void LogReading(int32_t itemId, int seconds, uint8_t interest) = 0;
    // The reading-log export of the articles read and not yet uploaded; answers their ids, which
    // are marked uploaded (MarkItemsUploaded) only once the service has accepted the log.
    virtual QList<int32_t> ExportReadItems(QString &text) = 0;
    virtual void MarkItemsUploaded(const QList<int32_t> &itemIds) = 0;
    // Answers whether the read lists were saved to their file afterwards.
    virtual bool RefreshReadLists(IReadLists &readLists, uint8_t rebuild, bool all) = 0;
    virtual void LoadReadListMembership() = 0;
    virtual void PurgeOrphanItems() = 0;
    virtual void AddMissingColumn(const QString &columnName, const QString &tableName) = 0;
    virtual void ResetScores(TDateTime from, TDateTime to) = 0;

    TqxSourceCollection sources;
    TqxCategoryCollection categories;
    TProgressEvent OnProgress;
    TWords words;
    QString DatabasePath;
    TItemEvent OnItem;
    TqxRSSItem *currentItem = nullptr; // not owned
    int maxScore = 0;
    TReadListEvent OnReadListDone;
    TReadListEvent OnReadListBegin;
    // An article-list load replaces the collection object itself: keep no article across a load.
    std::unique_ptr<TqxRSSCollection> items;
};
