// The article lists the user sees, with their computed values: reading time, word-class score,
// the combined score rescaled against the list's own cap, and the score level.
//
// Divisions that stand for "a / b × k, truncated" are done exactly in integers, so that no
// floating rounding moves a result across a whole number.
#include "core/Stringutils.h"
#include "core/sqlite/SQLite.h"
#include "core/store/StoreStatements.h"
#include "core/store/StoreValues.h"
#include "core/store/clsSQLite.h"

#include <algorithm>
#include <limits>

using namespace storevalues;

namespace {

constexpr int ScoreCapPercent = 95;
constexpr int DefaultReadSpeed = 100; // words per minute

// a × k / b truncated toward zero, without overflow.
int64_t scaled(int64_t a, int64_t k, int64_t b) { return a * k / b; }

int32_t clamped(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Article fields by column position; word-class counts go to counts (positions 18 to 24).
void readArticle(TqxRSSItem &item, const TSqlRow &row, std::array<int32_t, 7> &counts, TStringutils &)
{
    counts.fill(0);
    const int n = int(row.size());
    auto texts = [&row](int c) { return Column(row, c); };
    if (n > 0)
        // Titles are stored as plain text (SaveItem made them so): a "<" or "&" in one is part of
        // the title ("AT&T", "I <3 it") and is listed as it is.
        item.title = texts(0);
    if (n > 1)
        item.description = texts(1);
    if (n > 2)
        item.sourceID = IntOr(row[2], -1);
    if (n > 3)
        item.htmldescription = texts(3);
    if (n > 4)
        item.dateadded = texts(4);
    if (n > 5)
        SetInt(item.id, row[5]);
    if (n > 6)
        item.author = texts(6);
    if (n > 7)
        item.published = texts(7);
    if (n > 8)
        item.url = texts(8);
    if (n > 9)
        item.score = IntOr(row[9], -1);
    if (n > 10)
    {
        const QVariant &density = row[10];
        const bool empty = density.isNull() || (density.typeId() == QMetaType::QString && density.toString().isEmpty());
        item.density = empty ? 0 : ToDouble(density).value_or(item.density);
    }
    if (n > 11)
        SetInt(item.images, row[11]);
    if (n > 12)
        SetInt(item.words, row[12]);
    if (n > 13)
        SetInt(item.itemsize, row[13]);
    if (n > 14)
        SetInt(item.flesch, row[14]);
    if (n > 15)
        item.comment = texts(15);
    if (n > 16)
        SetInt(item.markItem, row[16]);
    if (n > 17)
        SetInt(item.flagID, row[17]);
    for (int c = 0; c < 7 && 18 + c < n; ++c)
        SetInt(counts[c], row[18 + c]);
    if (n > 25)
        item.media = texts(25);
    if (n > 26)
        SetInt(item.sourceScore, row[26]);
    if (n > 27)
        SetInt(item.userscore, row[27]);
    if (n > 28)
        SetInt(item.sourcetype, row[28]);
    if (n > 29)
        SetInt(item.categoryID, row[29]);
    if (n > 30)
        SetInt(item.readtime, row[30]);
}

QVariantList dayRange(TDateTime from, TDateTime to)
{
    return {TqxSQLite::DayNumber(from), TqxSQLite::DayNumber(to)};
}

} // namespace

// --- Queries ---

void TqxSQLite::LoadItems(int32_t sourceId, bool deletedOnly, TDateTime from, TDateTime to, int limit,
                          bool readList)
{
    const bool withDates = !deletedOnly && from > 0 && to > 0;
    QVariantList params;
    if (!deletedOnly && sourceId != 0)
        params << sourceId;
    if (withDates)
        params += dayRange(from, to);
    LoadArticleList(storesql::LoadItems(sourceId, deletedOnly, withDates, limit, readList), params);
}

void TqxSQLite::LoadListItems(int32_t sourceId, bool deletedOnly, TDateTime from, TDateTime to, bool readList)
{
    if (deletedOnly) {
        LoadItems(sourceId, true, from, to, 0, readList);
        return;
    }
    const bool withDates = from > 0 && to > 0;
    QVariantList params;
    if (sourceId != 0)
        params << sourceId;
    if (withDates)
        params += dayRange(from, to);
    StreamArticleList(storesql::LoadListItems(sourceId, withDates, readList), params);
}

QString TqxSQLite::HtmlDescription(int32_t itemId)
{
    const auto rows = query(storesql::GetHtmlDescription, {itemId});
    return rows.size() == 1 ? Column(rows[0], 0) : QString();
}

void TqxSQLite::LoadItemsByWords(const TStringList &searchWords, TDateTime from, TDateTime to)
{
    const bool withDates = from > 0 && to > 0;
    QVariantList params;
    for (const QString &w : searchWords)
        params << u'%' + w + u'%';
    if (withDates)
        params += dayRange(from, to);
    LoadArticleList(storesql::LoadItemsByWords(searchWords.Count(), withDates), params);
}

void TqxSQLite::LoadItemsByIds(const TIntegerList *ids)
{
    if (!ids)
        return;
    LoadArticleList(storesql::LoadItemsByIds(ids->Values()));
}

// --- The list load ---

void TqxSQLite::LoadArticleList(const QString &sql, const QVariantList &params)
{
    beginArticleList();
    int tableRows = 0;
    const auto rows = query(sql, params, &tableRows);
    ArticleListFill fill;
    for (int r = 0; r < rows.size(); ++r) {
        addListArticle(rows[r], fill);
        reportProgress(QStringLiteral("loaditems"), r + 1, tableRows);
    }
    endArticleList(fill);
}

void TqxSQLite::StreamArticleList(const QString &sql, const QVariantList &params)
{
    beginArticleList();
    absentGuidKnown = false; // as query() leaves it
    ArticleListFill fill;
    fill.keepScores = true;
    const bool read = connection->QueryEach(sql, params, [&](const TSqlRow &row) { addListArticle(row, fill); });
    if (!read && fill.rows > 0) {
        // Cut short after the first rows (a lock): read again whole, with the waits of a query.
        LoadArticleList(sql + QStringLiteral(" ORDER BY i.score DESC"), params);
        return;
    }
    // Highest stored score first, rows of one score in the order found: what SQLite's
    // "ORDER BY i.score DESC" gives.
    using Key = ArticleListFill::ScoreKey;
    std::vector<int> order(fill.scores.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&fill](int a, int b) {
        const Key &x = fill.scores[size_t(a)];
        const Key &y = fill.scores[size_t(b)];
        if (x.kind != y.kind)
            return x.kind > y.kind;
        if (x.kind == 1)
            return x.number > y.number;
        return x.kind == 2 && QString::compare(x.text, y.text) > 0;
    });
    items->Reorder(order);
    for (int i = 0; i < items->Count(); ++i)
        items->GetItem(i)->rowNumber = i + 1;
    endArticleList(fill);
}

void TqxSQLite::beginArticleList()
{
    items->FreeItems();
    items = std::make_unique<TqxRSSCollection>();
    maxScore = 0;
    connection->CancelRunning();
}

void TqxSQLite::addListArticle(const TSqlRow &row, ArticleListFill &fill)
{
    TqxRSSItem *item = items->Add();
    readArticle(*item, row, fill.counts, *stringUtils);
    item->rowNumber = ++fill.rows;
    if (fill.keepScores) {
        ArticleListFill::ScoreKey key;
        const QVariant &score = row.value(9);
        if (score.typeId() == QMetaType::LongLong || score.typeId() == QMetaType::Double) {
            key.kind = 1;
            key.number = score.toDouble();
        } else if (score.isValid()) {
            key.kind = 2;
            key.text = score.toString();
        }
        fill.scores.push_back(std::move(key));
    }
    item->readingTime = ReadingTime(item->description);
    item->wordClassScore = WordClassScore(fill.counts);
    fill.largestWordClassScore = std::max(fill.largestWordClassScore, item->wordClassScore);
}

void TqxSQLite::endArticleList(const ArticleListFill &fill)
{
    if (fill.largestWordClassScore > 0)
        for (int i = 0; i < items->Count(); ++i) {
            TqxRSSItem *item = items->GetItem(i);
            item->wordClassScore = clamped(scaled(item->wordClassScore, 100, fill.largestWordClassScore));
        }
    maxScore = ScoreCap(*items, ScoreCapPercent);
    if (maxScore > 0) {
        for (int i = 0; i < items->Count(); ++i) {
            TqxRSSItem *item = items->GetItem(i);
            item->score = clamped(scaled(item->score, 100, maxScore));
        }
        SetScoreLevels();
    }
    readListsLoaded = false;
}

std::unique_ptr<TqxRSSItem> TqxSQLite::GetItem(int32_t itemId, bool relative)
{
    const auto rows = query(storesql::GetItem, {itemId});
    if (rows.size() != 1)
        return nullptr;
    auto item = std::make_unique<TqxRSSItem>();
    std::array<int32_t, 7> counts{};
    readArticle(*item, rows[0], counts, *stringUtils);
    item->rowNumber = 1;
    item->readingTime = ReadingTime(item->description);
    item->wordClassScore = WordClassScore(counts);
    item->score = CombinedScore(*item);
    // Without a cap (no list loaded, or a list whose scores are all 0 or less) the score stays as
    // combined, as the list load leaves it.
    if (relative && maxScore > 0)
        item->score = clamped(scaled(item->score, 100, maxScore));
    return item;
}

// --- Computed values ---

int TqxSQLite::ReadingTime(const QString &text)
{
    if (!readSpeedKnown) {
        const auto services = Services();
        readSpeedNormal = services ? services->ReadSpeedNormal() : DefaultReadSpeed;
        readSpeedKnown = true;
    }
    // The non-empty pieces between blanks, line breaks counting as blanks: counted in one pass.
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool separator = c == u' ' || c == u'\r' || c == u'\n';
        if (!separator && !inWord)
            ++words;
        inWord = !separator;
    }
    // A speed of 0 or less would divide by zero: such a setting reads at the default speed.
    const int speed = readSpeedNormal > 0 ? readSpeedNormal : DefaultReadSpeed;
    return clamped(scaled(words, 60, speed));
}

void TqxSQLite::GetWordClassAverages()
{
    const auto rows = query(storesql::GetWordClassAverages);
    std::array<int32_t, 9> values{};
    int32_t largest = 0;
    for (int c = 0; c < 9; ++c) {
        const auto value = rows.isEmpty() ? std::nullopt : ToDouble(Value(rows[0], c));
        values[c] = value ? clamped(static_cast<int64_t>(*value)) : 0;
        largest = std::max(largest, values[c]);
    }
    for (int c = 0; c < 7; ++c)
        wordClassAverages[c] = largest > 0 ? clamped(scaled(values[c], 10, largest)) : values[c];
    averagesValid = true;
}

int TqxSQLite::WordClassScore(const std::array<int32_t, 7> &counts)
{
    if (!averagesValid)
        GetWordClassAverages();
    int64_t weighted = 0;
    int64_t divisor = 0;
    for (int c = 0; c < 7; ++c) {
        weighted += int64_t(counts[c]) * wordClassAverages[c];
        if (c != 6) // the "unknown" words weigh in but do not divide
            divisor += counts[c];
    }
    if (divisor <= 0)
        return 0;
    return clamped(weighted / divisor);
}

int TqxSQLite::CombinedScore(const TqxRSSItem &item) const
{
    // Wide arithmetic, held within 32 bits at the end: large scores must not wrap round.
    int64_t t = int64_t(item.score) + item.sourceScore;
    t *= 1 + item.wordClassScore / 100;
    t += item.userscore;
    t *= 1 + item.userscore / 10;
    return clamped(t);
}

int TqxSQLite::ScoreCap(TqxRSSCollection &collection, int percent)
{
    std::vector<int32_t> scores;
    scores.reserve(collection.Count());
    for (int i = 0; i < collection.Count(); ++i) {
        TqxRSSItem *item = collection.GetItem(i);
        item->score = CombinedScore(*item);
        scores.push_back(item->score);
    }
    std::sort(scores.begin(), scores.end(), std::greater<>());
    const int64_t dropped = int64_t(scores.size()) * (100 - percent) / 100;
    if (dropped >= int64_t(scores.size()))
        return 0;
    // A list whose scores are all 0 or less has no cap.
    return std::max(0, scores[size_t(dropped)]);
}

void TqxSQLite::SetScoreLevels()
{
    for (int i = 0; i < items->Count(); ++i) {
        TqxRSSItem *item = items->GetItem(i);
        item->scoreLevel = TqxRSSItem::ScoreLevelOf(item->score);
    }
}
