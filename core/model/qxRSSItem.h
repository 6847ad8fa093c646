#pragma once
// Articles: one article with its texts, dates, statistics, score and marks, and the article
// list of one store or worker.
#include "core/model/IntegerList.h"
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TqxRSSItem {
public:
    TqxRSSItem();

    void SetTitle(const QString &text) { title = text; }
    void SetDescription(const QString &text) { description = text; }
    void SetHtmlDescription(const QString &text) { htmldescription = text; }

    // 1 for 50..1000, 2 for 20..49, 3 for 0..19, 0 otherwise.
    static uint8_t ScoreLevelOf(int32_t score);

    // The long texts (description and htmldescription) held compressed: an update run holds every
    // new article until the saving thread stores it. PackTexts moves them into one compressed
    // block and leaves both empty; UnpackTexts brings them back and keeps the block, so that
    // DropUnpackedTexts can empty them again at no cost (for a holder that did not change them).
    void PackTexts();
    void UnpackTexts();
    void DropUnpackedTexts();
    bool TextsPacked() const { return !packedTexts.isEmpty(); }

    QString url;
    QString title;
    QString description;
    int32_t sourceID = 0;
    QString htmldescription;
    int32_t crawlID = 0;
    QString dateadded;
    QString author;
    QString published;
    QString media;
    QString guid;
    QString comment;
    QString permalinksource;
    int32_t id = 0;
    int32_t score = -1;
    double density = 0;
    int32_t images = 0;
    int32_t itemsize = 0;
    int32_t words = 0;
    int32_t categoryID = 0;
    int32_t flesch = 0;
    int32_t male = 0;
    int32_t adverb = 0;
    int32_t verb = 0;
    int32_t unknown = 0;
    int32_t female = 0;
    int32_t adjective = 0;
    int32_t noun = 0;
    int32_t pronoun = 0;
    int32_t preposition = 0;
    int32_t counter = 0;
    uint8_t markItem = 0; // 0 read, 1 unread, 2 removed, 3 deleted
    int32_t flagID = 0;
    int32_t userscore = 0;
    int32_t sourceScore = 0;
    int32_t wordClassScore = 0;
    int32_t readingTime = 0;
    int32_t rowNumber = 0;
    uint8_t sourcetype = 0;
    uint8_t scoreLevel = 0;
    TStringList readLists; // sorted: the sourceid of every read list holding the article
    int32_t readtime = 0;

private:
    QByteArray packedTexts;
};

class TqxRSSCollection {
public:
    TqxRSSItem *Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    TqxRSSItem *GetItem(int index) const { return m_items.at(index).get(); }
    TqxRSSItem *First();
    TqxRSSItem *Next();
    TqxRSSItem *FindById(int32_t id) const;
    void DeleteById(int32_t id);
    // Ids of the matching articles in list order; the articles are taken out and freed.
    std::unique_ptr<TIntegerList> ExtractBySource(int32_t sourceId);
    std::unique_ptr<TIntegerList> ExtractByCategory(int32_t categoryId);
    void FreeItems() noexcept;
    // Puts the articles in the order of these indexes (each index once).
    void Reorder(const std::vector<int> &order);

private:
    template <class Pred> std::unique_ptr<TIntegerList> extract(Pred pred);

    std::vector<std::unique_ptr<TqxRSSItem>> m_items;
    int m_cursor = -1;
};
