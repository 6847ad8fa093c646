// Articles (tblItem): saving, marks, reading time, scores, and the loads of the analysis and the
// scoring runs.
#include "core/Stringutils.h"
#include "core/qxDateUtils.h"
#include "core/sqlite/SQLite.h"
#include "core/store/StoreStatements.h"
#include "core/store/StoreValues.h"
#include "core/store/clsSQLite.h"
#include "platform/rtl/Format.h"

#include <QDateTime>

#include <cstdlib>
#include <string>

using namespace storevalues;

namespace {

// Mark codes.
constexpr uint8_t MarkUnread = 1;
constexpr uint8_t MarkRemoved = 2;
constexpr uint8_t MarkDeleted = 3;

} // namespace

// --- Saving ---

namespace {

// The moment of a save and its ISO text, worked out once per second: the local-time conversion
// looks at the zone files on every call, which costs more than the insertion itself when
// thousands of articles are saved. (Both have whole seconds at most, so nothing changes.)
// The process's zone (TZ) is part of the key: it may change between two saves.
struct SaveMoment {
    qint64 second = -1;
    std::string zone;
    TDateTime now = 0;
    QString iso;
};

const SaveMoment &currentMoment()
{
    thread_local SaveMoment moment;
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    const char *zoneVariable = std::getenv("TZ");
    const std::string zone = zoneVariable ? std::string("=") + zoneVariable : std::string();
    if (second != moment.second || zone != moment.zone) {
        moment.now = plat::Now();
        moment.iso = TqxSQLite::DateToIsoText(moment.now);
        moment.second = QDateTime::currentSecsSinceEpoch() == second ? second : -1;
        moment.zone = zone;
    }
    return moment;
}

// The moment an article's published date names, if any reader understands it. The articles of
// one feed often carry the same date text, so the last answer of the date readers is kept (with
// the zone (TZ) it was read in: a zone-free text is a local time); a text only the locale's
// default form reads is read each time, as the locale may change.
std::optional<TDateTime> publishedMoment(const QString &text)
{
    struct Last {
        bool known = false;
        QString text;
        std::string zone;
        std::optional<TDateTime> moment;
    };
    thread_local Last last;
    const char *zoneVariable = std::getenv("TZ");
    const std::string zone = zoneVariable ? std::string("=") + zoneVariable : std::string();
    if (last.known && last.text == text && last.zone == zone)
        return last.moment;

    std::optional<TDateTime> found;
    bool keep = true;
    TqxDateUtils dates;
    // A date that names its zone is that moment, whatever its dialect; a zone name nobody
    // knows ("CEST") still leaves the date and time as written.
    // A date the readers understand is taken as the moment it names (its default text form
    // would read back as the same moment); any other text is read as the default form.
    for (const bool applyZone : {true, false}) {
        QString published;
        if (const std::optional<TDateTime> moment = dates.ReadDate(text, applyZone, &published)) {
            found = *moment;
            break;
        }
        if (published.isEmpty())
            break;
        keep = false;
        try {
            found = TqxDateUtils::TextToDateTime(published);
            break;
        } catch (const EConvertError &) {
        }
    }
    if (keep)
        last = Last{true, text, zone, found};
    return found;
}

} // namespace

bool TqxSQLite::SaveItem(TqxRSSItem *item, bool usePublishedDate)
{
    // The title is stored as the reader made it: readers hand over plain text already, and
    // stripping plain text again loses what looks like a tag ("the <blink> tag", "I <3 feeds").
    // Any save may change the word-class counts the averages are made of.
    averagesValid = false;

    // The day the article counts as added: its published date when asked and readable, else now.
    // A date text no reader understands must not cost the article itself.
    const SaveMoment &moment = currentMoment();
    const TDateTime now = moment.now;
    TDateTime added = now;
    if (usePublishedDate)
        if (const std::optional<TDateTime> published = publishedMoment(item->published))
            added = *published;

    QString sql;
    QVariantList params{item->title,      item->url,         item->description, item->sourceID,
                        item->htmldescription, item->crawlID, item->author,     item->published,
                        item->guid,       moment.iso,        item->comment,    item->flesch,
                        item->words,      item->images,      item->itemsize,    item->preposition,
                        item->verb,       item->adverb,      item->adjective,   item->noun,
                        item->pronoun,    item->unknown,     item->male,        item->female};
    // A guid collected in the running batch counts as stored: the batch will insert it. One that
    // ItemExists has just found missing, with nothing written since, is not asked for again.
    const bool knownAbsent = absentGuidKnown && absentGuid == item->guid;
    absentGuidKnown = false;
    if ((inBatch && batchGuids.contains(item->guid)) || (!knownAbsent && ItemExists(item->guid))) {
        // The stored article is rewritten by the object's own id; an object without one (a fresh
        // copy of an article already stored) rewrites nothing.
        if (item->id <= 0)
            return false;
        sql = storesql::SaveItemUpdate;
        params << item->score << item->media << item->permalinksource << item->id;
    } else if (item->id == 0) {
        sql = storesql::SaveItemInsert;
        params << MarkUnread << DayNumber(added) << item->score << item->media << item->permalinksource;
        if (inBatch)
            batchGuids.insert(item->guid);
    } else {
        return false; // a new guid on an object that has an id: nothing to write
    }

    const bool collected = inBatch;
    const bool done = runOrCollect(sql, std::move(params));
    if (!collected && !done)
        throw Exception(connection->lastMessage());
    return done;
}

bool TqxSQLite::SaveCurrentItem() { return currentItem && SaveItem(currentItem, true); }

void TqxSQLite::PrefetchItemGuids(const QStringList &guids)
{
    prefetchedGuids.clear();
    if (guids.isEmpty() || guids.size() > PrefetchGuids)
        return;
    // One statement text whatever the count: the places left over hold NULL, which no guid equals.
    static const QString sql = [] {
        QString text = QStringLiteral("SELECT guid FROM tblItem WHERE guid IN (?");
        for (int n = 1; n < PrefetchGuids; ++n)
            text += QStringLiteral(",?");
        return text + QLatin1Char(')');
    }();
    QVariantList params;
    params.reserve(PrefetchGuids);
    for (const QString &guid : guids)
        params << guid;
    while (params.size() < PrefetchGuids)
        params << QVariant();
    connection->CancelRunning();
    TSqlRows rows;
    if (!connection->Query(sql, params, rows))
        return; // each is asked on its own then
    for (const TSqlRow &row : rows)
        if (row.isEmpty() || row[0].typeId() != QMetaType::QString)
            return; // a guid stored as another type: the table answers each
    for (const QString &guid : guids)
        prefetchedGuids.insert(guid.toUtf8(), false);
    for (const TSqlRow &row : rows)
        prefetchedGuids.insert(row[0].toString().toUtf8(), true);
}

bool TqxSQLite::ItemExists(const QString &guid)
{
    if (const auto known = prefetchedGuids.constFind(guid.toUtf8()); known != prefetchedGuids.constEnd()) {
        const bool exists = known.value();
        prefetchedGuids.erase(known);
        absentGuidKnown = !exists;
        if (absentGuidKnown)
            absentGuid = guid;
        return exists;
    }
    connection->CancelRunning();
    // Asked once per new article: the kept statement straight away where it can answer.
    absentGuidKnown = false;
    const std::optional<bool> found = connection->FindsRow(storesql::ItemExists, guid);
    const bool exists = found ? *found : !query(storesql::ItemExists, {guid}).isEmpty();
    absentGuidKnown = !exists && connection->lastResult() == 0;
    if (absentGuidKnown)
        absentGuid = guid;
    return exists;
}

// --- Marks and reading ---

void TqxSQLite::SetMark(int32_t itemId, uint8_t mark)
{
    run(storesql::SetMark, {mark, itemId});
    if (TqxRSSItem *item = items->FindById(itemId))
        item->markItem = mark;
}

void TqxSQLite::DeleteItem(int32_t itemId, bool forGood)
{
    items->DeleteById(itemId);
    run(storesql::SetMark, {forGood ? MarkRemoved : MarkDeleted, itemId});
}

void TqxSQLite::MarkItemsInRange(const QString &from, const QString &to, const TStringList &sourceIds,
                                 uint8_t mark)
{
    const auto rows = query(storesql::MarkItemsInRange(IdsOf(sourceIds)), {from, to});
    for (const TSqlRow &row : rows)
        if (const auto id = ToInt(Value(row, 0)))
            SetMark(*id, mark);
}

void TqxSQLite::LogReading(int32_t itemId, int seconds, uint8_t interest)
{
    if (seconds <= 0) {
        runOrCollect(storesql::LogReadingInterest, {interest, itemId});
        return;
    }
    // The moment as a day number with fraction, in the locale-free decimal form.
    runOrCollect(storesql::LogReadingTime, {plat::FloatToStr(plat::Now()), seconds, interest, itemId});
    if (TqxRSSItem *item = items->FindById(itemId))
        item->readtime += seconds;
}

// --- Scores and statistics ---

void TqxSQLite::UpdateItemStatistics(int32_t score, int32_t itemId, double density, int32_t images,
                                     int32_t words, int32_t itemsize, int32_t flesch,
                                     const TWordClassCounts &counts)
{
    try {
        // Codes: 0 noun, 1 adjective, 2 preposition, 3 pronoun, 4 unknown, 5 adverb, 6 verb,
        // 7 male, 8 female.
        AddToBatch(storesql::UpdateItemStatistics,
                   {score, storevalues::SixDecimals(density), images, words, itemsize, flesch, counts[2],
                    counts[6], counts[5], counts[1], counts[0], counts[3], counts[4], counts[7], counts[8],
                    itemId});
    } catch (...) {
        // Scoring goes on with the next article.
    }
}

void TqxSQLite::SetScore(int32_t score, int32_t itemId)
{
    try {
        AddToBatch(storesql::SetScore, {score, itemId});
    } catch (...) {
    }
}

void TqxSQLite::ResetScores(TDateTime from, TDateTime to)
{
    run(storesql::ResetScores, {DayNumber(from), DayNumber(to)});
}

int TqxSQLite::GetMaxScore(TDateTime from, TDateTime to)
{
    const auto rows = from > 0 ? query(storesql::GetMaxScoreInRange, {DayNumber(from), DayNumber(to)})
                               : query(storesql::GetMaxScore);
    return rows.isEmpty() ? 0 : IntOr(Value(rows[0], 0), 0);
}

// --- Loads for the analysis and the scoring ---

namespace {

// Columns: title, description, source id, HTML description, date added, id, author, published,
// link and, when present, category id.
void readUnanalysed(TqxRSSItem &item, const TSqlRow &row)
{
    item.title = Column(row, 0);
    item.description = Column(row, 1);
    SetInt(item.sourceID, Value(row, 2));
    item.htmldescription = Column(row, 3);
    item.dateadded = Column(row, 4);
    SetInt(item.id, Value(row, 5));
    item.author = Column(row, 6);
    item.published = Column(row, 7);
    item.url = Column(row, 8);
    if (row.size() > 9)
        SetInt(item.categoryID, Value(row, 9));
}

} // namespace

void TqxSQLite::LoadUnanalysedItems()
{
    items->FreeItems();
    currentCrawlId = StartCrawl();
    int tableRows = 0;
    const auto rows = query(storesql::LoadUnanalysedItems, {}, &tableRows);
    for (int r = 0; r < rows.size(); ++r) {
        readUnanalysed(*items->Add(), rows[r]);
        reportProgress(QString(), r + 1, tableRows);
    }
}

void TqxSQLite::LoadUnanalysedItemsOf(int32_t id, int kind)
{
    items->FreeItems();
    currentCrawlId = StartCrawl();
    int tableRows = 0;
    const auto rows = query(kind == 1 ? storesql::LoadUnanalysedItemsOfSource : storesql::LoadUnanalysedItemsOfCategory,
                            {id}, &tableRows);
    for (int r = 0; r < rows.size(); ++r) {
        readUnanalysed(*items->Add(), rows[r]);
        reportProgress(QString(), r + 1, tableRows);
    }
}

namespace {

void readUnscored(TqxRSSItem &item, const TSqlRow &row)
{
    item.title = Column(row, 0);
    item.description = Column(row, 1);
    SetInt(item.id, Value(row, 2));
    item.htmldescription = Column(row, 3);
    SetInt(item.sourceID, Value(row, 4));
    item.permalinksource = Column(row, 5);
}

} // namespace

void TqxSQLite::LoadUnscoredItems(int pastDays)
{
    items->FreeItems();
    int tableRows = 0;
    const auto rows = pastDays < 0
        ? query(storesql::LoadUnscoredItems, {}, &tableRows)
        : query(storesql::LoadUnscoredItemsSince, {DayNumber(plat::Now()) - pastDays}, &tableRows);
    for (int r = 0; r < rows.size(); ++r) {
        readUnscored(*items->Add(), rows[r]);
        reportProgress(QString(), r + 1, tableRows);
    }
}

TqxSQLite::TUnscored TqxSQLite::CountUnscoredItems(int pastDays)
{
    TUnscored unscored;
    unscored.sinceDay = pastDays < 0 ? -1 : DayNumber(plat::Now()) - pastDays;
    const auto rows = pastDays < 0 ? query(storesql::CountUnscoredItems)
                                   : query(storesql::CountUnscoredItemsSince, {unscored.sinceDay});
    if (!rows.isEmpty()) {
        unscored.count = IntOr(Value(rows.first(), 0), 0);
        unscored.lastId = IntOr(Value(rows.first(), 1), 0);
    }
    return unscored;
}

void TqxSQLite::LoadUnscoredItemsPage(const TUnscored &unscored, int32_t afterId, int limit)
{
    items->FreeItems();
    const auto rows = unscored.sinceDay < 0
        ? query(storesql::LoadUnscoredItemsPage, {afterId, unscored.lastId, limit})
        : query(storesql::LoadUnscoredItemsSincePage, {unscored.sinceDay, afterId, unscored.lastId, limit});
    for (const TSqlRow &row : rows)
        readUnscored(*items->Add(), row);
}

// --- Other reads and upkeep ---

std::unique_ptr<TStringList> TqxSQLite::GetUnreadCountsPerDay()
{
    auto days = std::make_unique<TStringList>();
    days->SetSorted(true);
    for (const TSqlRow &row : query(storesql::GetUnreadCountsPerDay)) {
        const auto day = ToInt(Value(row, 0));
        const auto count = ToInt(Value(row, 1));
        if (!day || !count)
            continue;
        days->AddObject(QString::number(*day), reinterpret_cast<void *>(static_cast<intptr_t>(*count)));
    }
    return days;
}

std::map<int32_t, int> TqxSQLite::GetUnreadCountsPerSource()
{
    std::map<int32_t, int> counts;
    for (const TSqlRow &row : query(storesql::GetUnreadCountsPerSource)) {
        const auto source = ToInt(Value(row, 0));
        const auto count = ToInt(Value(row, 1));
        if (source && count)
            counts[static_cast<int32_t>(*source)] = static_cast<int>(*count);
    }
    return counts;
}

std::map<int32_t, int> TqxSQLite::CountItemsOutsideDays(TDateTime from, TDateTime to)
{
    std::map<int32_t, int> counts;
    for (const TSqlRow &row : query(storesql::CountItemsOutsideDays, {DayNumber(from), DayNumber(to)})) {
        const auto source = ToInt(Value(row, 0));
        const auto count = ToInt(Value(row, 1));
        if (source && count)
            counts[static_cast<int32_t>(*source)] = static_cast<int>(*count);
    }
    return counts;
}

void TqxSQLite::PurgeOrphanItems() { run(storesql::PurgeOrphanItems); }
