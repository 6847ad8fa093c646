// Flags, links found in articles, read-list members, the word search, media enclosures and the
// reading-log export.
#include "core/Stringutils.h"
#include "core/qxDateUtils.h"
#include "core/sqlite/SQLite.h"
#include "core/store/StoreStatements.h"
#include "core/store/StoreValues.h"
#include "core/store/clsSQLite.h"
#include "platform/rtl/Color.h"

using namespace storevalues;

// --- Flags ---

std::unique_ptr<TqxFlags> TqxSQLite::LoadFlags()
{
    auto flags = std::make_unique<TqxFlags>();
    for (const TSqlRow &row : query(storesql::LoadFlags)) {
        // Set anew for each row, so a failed conversion leaves white and not the colour of the row
        // before.
        TColor colour = clWhite;
        try {
            colour = StringToColor(Column(row, 2));
        } catch (const EConvertError &) {
            // A colour text nobody can read shows white.
        }
        // The columns are id, name and colour; an id that is not a number becomes -1.
        flags->Add(Column(row, 1), colour, IntOr(Value(row, 0), -1));
    }
    return flags;
}

void TqxSQLite::SaveFlags(TqxFlags &flags)
{
    for (int i = 0; i < flags.Count(); ++i) {
        const TqxFlag *flag = flags.GetFlag(i);
        run(storesql::SaveFlag, {flag->flagName, ColorToString(flag->colour), flag->flagID});
    }
}

// The values are bound flag first and article second, the reverse of this method's arguments.
void TqxSQLite::SetFlag(int32_t itemId, int32_t flagNumber) { run(storesql::SetFlag, {flagNumber, itemId}); }

// --- Links ---

void TqxSQLite::AddLinkToItem(const QString &url, int32_t itemId)
{
    // Trimmed before the lookup, so an address with blanks around it finds the same link row as
    // one without.
    const QString address = url.trimmed();
    int32_t linkId = 0;
    const auto found = query(storesql::FindLink, {address});
    if (found.isEmpty()) {
        run(storesql::InsertLink, {address});
        // Read straight after the insert, because a later insert on this connection would change
        // the value.
        linkId = connection->LastInsertId();
    } else {
        linkId = IntOr(Value(found[0], 0), 0);
    }
    // The pair is looked up first, so adding the same address to an article a second time writes
    // no second row.
    if (query(storesql::FindLinkOnItem, {itemId, linkId}).isEmpty())
        run(storesql::InsertLinkOnItem, {itemId, linkId});
}

std::unique_ptr<TObjectStringList<TGraphData>> TqxSQLite::GetSharedLinks()
{
    auto links = std::make_unique<TObjectStringList<TGraphData>>();
    for (const TSqlRow &row : query(storesql::GetSharedLinks)) {
        auto record = std::make_unique<TGraphData>();
        record->linkID = Column(row, 0);
        record->sourceTitle = Column(row, 1);
        record->url = Column(row, 2);
        links->AddOwned(QString(), std::move(record));
    }
    return links;
}

// --- Read-list members ---

void TqxSQLite::LoadReadListMembership()
{
    // One load serves until RefreshReadList clears the flag; running the loop on every call would
    // add the same names to the articles again.
    if (readListsLoaded)
        return;
    for (const TSqlRow &row : query(storesql::LoadReadListMembership)) {
        const auto itemId = ToInt(Value(row, 0));
        if (!itemId)
            continue;
        // Only articles present in items receive names; rows for others are passed over.
        if (TqxRSSItem *item = items->FindById(*itemId))
            item->readLists.Add(Column(row, 1));
    }
    readListsLoaded = true;
}

// --- Read lists ---

bool TqxSQLite::RefreshReadLists(IReadLists &readLists, uint8_t rebuild, bool all)
{
    for (int i = 0; i < readLists.ReadListCount(); ++i) {
        IReadList &readList = readLists.GetReadList(i);
        // Unless all is set, lists that are not dirty are skipped, and neither event fires for
        // them.
        if (!all && !readList.ReadListDirty())
            continue;
        if (OnReadListBegin)
            OnReadListBegin(nullptr, &readList);
        RefreshReadList(readList, rebuild != 0);
        if (OnReadListDone)
            OnReadListDone(nullptr, &readList);
    }
    // Saved once after the loop, when RefreshReadList has already set new source ids and cleared
    // the dirty marks; the result of this save is the method's result.
    return readLists.SaveReadLists();
}

void TqxSQLite::RefreshReadList(IReadList &readList, bool rebuild)
{
    // A read list is stored as a source of its own. One without a positive id gets its row here,
    // as the deletion and the insertions below both need that id.
    if (readList.ReadListSourceId() <= 0) {
        run(storesql::InsertReadListSource, {readList.ReadListName()});
        readList.SetReadListSourceId(connection->LastInsertId());
    }
    const int32_t sourceId = readList.ReadListSourceId();
    if (rebuild)
        run(storesql::DeleteReadListItems, {sourceId});

    const TStringList &andWords = readList.AndWords();
    const TStringList &orWords = readList.OrWords();
    const TStringList &notWords = readList.NotWords();
    // The statement is built from the word counts alone; the words themselves are bound as
    // parameters below.
    const QString sql = storesql::ReadListQuery(rebuild, andWords.Count(), orWords.Count(), notWords.Count());
    // A read list without any word finds nothing.
    if (!sql.isEmpty()) {
        QVariantList patterns;
        // The order and, or, not has to match the places in the statement. With the and-word "tea"
        // and the not-word "milk" the parameters are "%tea%" and "%milk%".
        for (const TStringList *list : {&andWords, &orWords, &notWords})
            for (const QString &word : *list)
                patterns << u'%' + word + u'%';
        for (const TSqlRow &row : query(sql, patterns)) {
            // An article that cannot be added to the batch is skipped and the rest go on.
            try {
                if (const auto itemId = ToInt(Value(row, 0)))
                    AddToBatch(storesql::InsertReadListItem, {*itemId, sourceId});
            } catch (...) {
            }
        }
    }
    // Ends the batch that AddToBatch filled, before the list is marked as up to date.
    CommitTransaction();
    readList.SetReadListDirty(false);
    // Makes the next LoadReadListMembership read the table again, since the members may have
    // changed.
    readListsLoaded = false;
}

// --- Search ---

namespace {

// A word as a LIKE pattern: found anywhere in the text.
QString anywhere(const QString &word) { return u'%' + word + u'%'; }

} // namespace

// Runs the word search and hands each article found to OnItem, one at a time; nothing is returned
// and items is not filled.
void TqxSQLite::Search(const TStringList &searchWords, bool inTitles, bool inDescriptions, TDateTime from,
                       TDateTime to)
{
    const int n = searchWords.Count();
    // Dates count only together with at least one word and with both ends set; otherwise the
    // search has no date limit.
    const bool withDates = n > 0 && from > 0 && to > 0;
    const QString sql = storesql::Search(n, inTitles, inDescriptions, withDates);
    if (sql.isEmpty())
        return; // words, but no part of the articles to look in
    // The parameters follow the places in the statement: description patterns, title patterns,
    // then the two days. Two words searched in both parts with dates give 2 + 2 + 2 = 6 values.
    QVariantList params;
    if (n > 0) {
        if (inDescriptions)
            for (const QString &w : searchWords)
                params << anywhere(w);
        if (inTitles)
            for (const QString &w : searchWords)
                params << anywhere(w);
        if (withDates)
            params << DayNumber(from) << DayNumber(to);
    }
    connection->CancelRunning();
    int tableRows = 0;
    const auto rows = query(sql, params, &tableRows);
    for (int r = 0; r < rows.size(); ++r) {
        const TSqlRow &row = rows[r];
        auto item = std::make_unique<TqxRSSItem>();
        item->title = Column(row, 0);
        item->description = Column(row, 1);
        SetInt(item->sourceID, Value(row, 2));
        item->htmldescription = Column(row, 3);
        item->dateadded = Column(row, 4);
        SetInt(item->id, Value(row, 5));
        item->author = Column(row, 6);
        item->published = Column(row, 7);
        item->url = Column(row, 8);
        SetInt(item->score, Value(row, 9));
        item->density = 0;
        SetDouble(item->density, Column(row, 10));
        SetInt(item->images, Value(row, 11));
        SetInt(item->words, Value(row, 12));
        SetInt(item->itemsize, Value(row, 13));
        SetInt(item->flesch, Value(row, 14));
        SetInt(item->markItem, Value(row, 15));
        reportProgress(QString(), r + 1, tableRows);
        // The handler becomes the owner of the article. Without a handler the article is freed at
        // the end of this turn of the loop.
        if (OnItem)
            OnItem(nullptr, std::move(item));
    }
}

// --- Media ---

std::unique_ptr<TObjectStringList<TqxMediaType>> TqxSQLite::GetMediaItems(const TStringList &sourceIds,
                                                                          TDateTime from, TDateTime to)
{
    // Both ends must be set; with only one of them the period is ignored. The same flag shapes the
    // statement and fills the parameters, so the two always agree.
    const bool withDates = from > 0 && to > 0;
    QVariantList params;
    if (withDates)
        params << DayNumber(from) << DayNumber(to);
    auto media = std::make_unique<TObjectStringList<TqxMediaType>>();
    for (const TSqlRow &row : query(storesql::GetMediaItems(IdsOf(sourceIds), withDates), params)) {
        auto record = std::make_unique<TqxMediaType>();
        record->title = Column(row, 0);
        record->media = Column(row, 1);
        SetInt(record->id, Value(row, 2));
        // The id is also the key text of the entry, and the list takes over the record.
        media->AddOwned(Column(row, 2), std::move(record));
    }
    return media;
}

// --- Reading-log export ---

namespace {

// Lines of the export end in a carriage return alone, without a line feed.
const QChar LineEnd = u'\r';

// Text inside a CDATA section: a "]]>" of the value is split over two sections.
QString cdata(const QString &value)
{
    QString text = value;
    // The value "a]]>b" ends up as one section holding "a]]" and a second holding ">b", so a
    // parser that joins them gets the original text back.
    text.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + text + QStringLiteral("]]>");
}

// For short values written outside CDATA, where markup characters must become entities.
QString escaped(const QString &value) { return value.toHtmlEscaped(); }

// Plain form: curly double quotes straight, no-break spaces plain blanks, CDATA sections gone.
QString plainForm(const QString &value)
{
    QString text = value;
    text.replace(QChar(0x201C), u'"').replace(QChar(0x201D), u'"').replace(QChar(0x00A0), u' ');
    return TStringutils::RemoveCDataSections(text);
}

// HTML form: the same characters as entities.
QString htmlForm(const QString &value)
{
    // The result is later wrapped by cdata, so an XML parser leaves these entities as they are and
    // they are resolved only when the text is read as HTML.
    QString text = value;
    text.replace(QChar(0x201C), QLatin1String("&#8220;"))
        .replace(QChar(0x201D), QLatin1String("&#8221;"))
        .replace(QChar(0x00A0), QLatin1String("&nbsp;"));
    return TStringutils::RemoveCDataSections(text);
}

// The content is inserted as it stands, so callers pass it through cdata or escaped first; the
// name is not escaped either.
QString element(const QString &name, const QString &content)
{
    return u'<' + name + u'>' + content + QStringLiteral("</") + name + u'>' + LineEnd;
}

} // namespace

// Writes the log into text, replacing what was there, and returns the ids of the articles in it.
// Nothing is marked here: the caller can hand the ids to MarkItemsUploaded later.
QList<int32_t> TqxSQLite::ExportReadItems(QString &text)
{
    maxScore = 0;
    connection->CancelRunning();
    const auto rows = query(storesql::ExportReadItems);

    TqxDateUtils dates;
    QList<int32_t> exported;
    text = QStringLiteral("<items>") + LineEnd;
    for (int r = 0; r < rows.size(); ++r) {
        const TSqlRow &row = rows[r];
        // The id in the export is a running number from 1, not the id of the article in the table.
        text += QStringLiteral("<item id=\"%1\">").arg(r + 1) + LineEnd;
        // One element each; an element that cannot be written is left out.
        const std::function<QString()> parts[] = {
            [&] { return element(QStringLiteral("permalink"), cdata(Column(row, 0))); },
            [&] { return element(QStringLiteral("title"), cdata(plainForm(Column(row, 1)))); },
            [&] { return element(QStringLiteral("description"), cdata(plainForm(Column(row, 2)))); },
            [&] { return element(QStringLiteral("htmldescription"), cdata(htmlForm(Column(row, 3)))); },
            [&] { return element(QStringLiteral("author"), cdata(Column(row, 4))); },
            [&] {
                // Stays empty when no date is stored or the stored one cannot be converted; the
                // element is then still written, without content.
                QString published;
                const QString stored = Column(row, 5);
                if (!stored.isEmpty()) {
                    try {
                        published = TqxDateUtils::DateTimeToIso(
                            TqxDateUtils::TextToDateTime(dates.ParseIsoDate(stored, true)));
                    } catch (const EConvertError &) {
                        published.clear();
                    }
                }
                return element(QStringLiteral("published"), escaped(published));
            },
            [&] { return element(QStringLiteral("score"), escaped(Column(row, 6))); },
            [&] { return element(QStringLiteral("feedurl"), cdata(Column(row, 7))); },
            [&] { return element(QStringLiteral("blogtitle"), cdata(Column(row, 8))); },
            [&] { return element(QStringLiteral("categoryname"), cdata(Column(row, 9))); },
            [&] { return element(QStringLiteral("language"), escaped(Column(row, 10))); },
            [&] { return element(QStringLiteral("blogurl"), cdata(Column(row, 11))); },
            [&] { return element(QStringLiteral("blogimage"), cdata(Column(row, 12))); },
            [&] { return element(QStringLiteral("sourcetype"), escaped(Column(row, 13))); },
            [&] { return element(QStringLiteral("readtime"), escaped(Column(row, 14))); },
            [&] {
                const auto read = ToDouble(Value(row, 15));
                // An article without a readable reading moment is given the time of the export.
                return element(QStringLiteral("datelastread"),
                               TqxDateUtils::DateTimeToIso(read ? *read : plat::Now()));
            },
            [&] {
                // The stored image count decides: at 0 the HTML is not searched and an empty
                // element is written.
                if (IntOr(Value(row, 16), 0) == 0)
                    return QStringLiteral("<images/>") + LineEnd;
                QString images = QStringLiteral("<images>") + LineEnd;
                // Addresses are taken from the HTML as stored, not from its htmlForm version.
                for (const QString &address : TStringutils::ExtractImageUrls(Column(row, 3)))
                    images += element(QStringLiteral("image"), cdata(address));
                return images + QStringLiteral("</images>") + LineEnd;
            },
        };
        for (const auto &part : parts) {
            try {
                // The text grows only once a part has returned its whole element, so a part that
                // throws leaves no half-written element behind.
                text += part();
            } catch (...) {
            }
        }
        text += QStringLiteral("</item>") + LineEnd;
        // An article without a numeric id is in the text but not in the returned list, so it will
        // not be marked as uploaded through that list.
        if (const auto id = ToInt(Value(row, 17)))
            exported << *id;
    }
    text += QStringLiteral("</items>") + LineEnd;
    return exported;
}

void TqxSQLite::MarkItemsUploaded(const QList<int32_t> &itemIds)
{
    // An export without articles runs no statement.
    if (!itemIds.isEmpty())
        run(storesql::MarkExportedUploaded(itemIds));
}
