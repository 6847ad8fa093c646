// Subscriptions (tblSource) and the categories of the subscription tree (tblSourceCategory).
#include "core/sqlite/SQLite.h"
#include "core/store/StoreStatements.h"
#include "core/store/StoreValues.h"
#include "core/store/clsSQLite.h"

#include <cxxabi.h>
#include <exception>
#include <cstdlib>
#include <typeinfo>

using namespace storevalues;

namespace {

// Source type codes of the rows (sourcetype column).
constexpr int WebPageType = 4;
constexpr int MailboxType = 6;
// What a feed is stored as when its document is of no feed kind: the loader keeps only the feed
// codes, so a feed saved as "other document" would never come back.
constexpr int GenericFeedType = 1;

// Codes 0, 1, 2 and 7 pass unchanged and every other becomes 1. A feed carrying 4 or 6 would
// otherwise be stored under the code of a web page or a mailbox.
int storedFeedType(int sourcetype)
{
    switch (sourcetype) {
    case 0: case 1: case 2: case 7:
        return sourcetype;
    default:
        return GenericFeedType;
    }
}

// Raises on text that is no integer instead of putting a default in its place, so the caller must
// convert before it writes anything.
int32_t contentLengthOf(const QString &text)
{
    const auto value = ToInt(text);
    if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}

// Since e is a reference to a polymorphic type, typeid gives the class really thrown, not the one
// named in the catch clause. If demangling fails, the raw type name is used.
QString className(const std::exception &e)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    const QString text = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(typeid(e).name());
    // The demangler allocates its result with malloc, so it is released with free, after the text
    // has been copied. Free accepts the null of a failed call.
    std::free(name);
    return text;
}

} // namespace

// The class of the object, not its sourcetype, picks the save. A null pointer or another class
// returns 0 and leaves id untouched; id is also untouched when the save raises, as it is set only
// afterwards.
int32_t TqxSQLite::SaveSource(TqxBaseSource *source, int32_t &id)
{
    if (auto *mailbox = dynamic_cast<TqxEmailSource *>(source))
        SaveMailboxSource(mailbox);
    else if (auto *feed = dynamic_cast<TqxBlogSource *>(source))
        SaveFeedSource(feed);
    else if (auto *page = dynamic_cast<TqxLinkSource *>(source))
        SaveWebPageSource(page);
    else
        return 0;
    id = source->ID;
    return source->ID;
}

// Saves all sources in one transaction where it can. A source that raises does not stop the ones
// after it: the first exception is kept, the rest are saved and committed, and only then is it
// raised again.
void TqxSQLite::SaveSources(const std::vector<TqxBaseSource *> &sources)
{
    if (sources.empty())
        return;
    // IMMEDIATE: the write lock from the start, so no statement inside meets another writer.
    // Inside a begun batch (or a transaction of the caller's) the saves simply join it.
    const bool own = !inBatch && run(QStringLiteral("BEGIN IMMEDIATE TRANSACTION;"));
    std::exception_ptr first;
    for (TqxBaseSource *source : sources) {
        try {
            int32_t id = source->ID;
            SaveSource(source, id);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    // Only the call that began the transaction ends it; a joined one is left to its owner. A
    // COMMIT that fails can leave the transaction open, and the next BEGIN would then be refused,
    // hence the rollback.
    if (own && !run(QStringLiteral("COMMIT TRANSACTION;")))
        run(QStringLiteral("ROLLBACK TRANSACTION;"));
    if (first)
        std::rethrow_exception(first);
}

// A feed without an id is first looked up by its url, so that subscribing again to a known address
// updates its row instead of adding a second one. Only when the lookup gives 0 is a row inserted.
void TqxSQLite::SaveFeedSource(TqxBlogSource *feed)
{
    if (feed->httpContentLength.isEmpty())
        feed->httpContentLength = QStringLiteral("0");
    if (feed->ID < 1)
        feed->ID = FindSourceIdByUrl(feed->url);
    // Converted before either statement runs: a length that is no integer raises here and no row
    // is touched. An id found by the lookup stays in the feed even then.
    const int32_t contentLength = contentLengthOf(feed->httpContentLength);
    const int type = storedFeedType(feed->sourcetype);
    if (feed->ID > 0) {
        // Values are bound by position, so their order must follow the statement's placeholders.
        // The update and the insert take them in different orders; a new field has to be placed in
        // each separately.
        run(storesql::SaveFeedSourceUpdate,
            {feed->title, feed->url, feed->dateupdated, feed->parseerror, feed->categoryID, feed->description,
             feed->score, feed->showpopup ? 1 : 0, feed->autoupdate, feed->cssfile, feed->image, feed->language,
             feed->userscore, type, contentLength, feed->isPrivate ? 1 : 0, feed->domainname, feed->ID});
    } else {
        run(storesql::SaveFeedSourceInsert,
            {feed->title, feed->url, feed->categoryID, feed->description, -1, NowAsIsoText(), feed->score,
             feed->showpopup ? 1 : 0, feed->autoupdate, feed->cssfile, feed->image, feed->language,
             feed->userscore, type, contentLength, feed->dateupdated, feed->domainname});
        // Read straight after the insert: another insert on this connection would replace the
        // value. From here on, saving the same object takes the update branch.
        feed->ID = connection->LastInsertId();
    }
}

// Finds an existing row by url as SaveFeedSource does, but the content length is passed on as
// text, so no length can make this save raise a conversion error.
void TqxSQLite::SaveWebPageSource(TqxLinkSource *page)
{
    if (page->ID < 1)
        page->ID = FindSourceIdByUrl(page->url);
    if (page->ID > 0) {
        run(storesql::SaveWebPageSourceUpdate,
            {page->title, page->url, NowAsIsoText(), page->categoryID, page->description, page->score,
             page->showpopup ? 1 : 0, page->autoupdate, page->cssfile, page->image, page->httpContentLength,
             page->ID});
    } else {
        run(storesql::SaveWebPageSourceInsert,
            {page->title, page->url, page->categoryID, page->description, -1, NowAsIsoText(), page->score,
             page->showpopup ? 1 : 0, page->autoupdate, page->cssfile, page->image, QStringLiteral("NA"), -1,
             WebPageType, -1});
        page->ID = connection->LastInsertId();
    }
}

// Unlike feeds and web pages, a mailbox is not looked up by url: its id alone decides, and an id
// of 0 or less always inserts a new row.
void TqxSQLite::SaveMailboxSource(TqxEmailSource *mailbox)
{
    // The rules text; without a rule set (or without the rules' services) the stored text stays.
    QVariant rules;
    const auto services = Services();
    if (mailbox->emailfilter && services)
        rules = services->EmailFiltersText(*mailbox->emailfilter);
    if (mailbox->ID > 0) {
        run(storesql::SaveMailboxSourceUpdate,
            {mailbox->title, NowAsIsoText(), mailbox->categoryID, mailbox->description, mailbox->score,
             mailbox->showpopup ? 1 : 0, mailbox->autoupdate, mailbox->cssfile, mailbox->image, rules,
             mailbox->ID});
    } else {
        run(storesql::SaveMailboxSourceInsert,
            {mailbox->title, QStringLiteral("NA"), mailbox->categoryID, mailbox->description, -1, NowAsIsoText(),
             mailbox->score, mailbox->showpopup ? 1 : 0, mailbox->autoupdate, mailbox->cssfile, mailbox->image,
             QStringLiteral("NA"), -1, MailboxType, -1, rules});
        mailbox->ID = connection->LastInsertId();
    }
}

// Returns 0 when no row has the url, which the callers read as "insert". Should several rows
// match, the first one counts.
int32_t TqxSQLite::FindSourceIdByUrl(const QString &url)
{
    const auto rows = query(storesql::FindSourceIdByUrl, {url});
    return rows.isEmpty() ? 0 : IntOr(Value(rows[0], 0), 0);
}

// Column 16 decides which class is made. The switch fills the fields of that class, and the fields
// shared by all kinds follow after it. The column numbers must match the order in which the
// LoadSources statement selects them. Numbers that can't be read become -1.
std::unique_ptr<TqxSubscription> TqxSQLite::sourceOfRow(const TSqlRow &row)
{
    std::unique_ptr<TqxSubscription> source;
    switch (SourceKindOfRow(Column(row, 16))) {
    case TSourceRowKind::Feed: {
        auto feed = std::make_unique<TqxBlogSource>();
        feed->url = Column(row, 2);
        feed->domainname = Column(row, 3);
        feed->dateupdated = Column(row, 4);
        feed->parseerror = IntOr(Value(row, 7), -1);
        feed->language = Column(row, 12);
        feed->userscore = IntOr(Value(row, 14), -1);
        feed->httpContentLength = Column(row, 17);
        feed->counter = IntOr(Value(row, 18), -1);
        // Compared as text: only "1" makes the feed private, and an empty or other value leaves it
        // public.
        feed->isPrivate = Column(row, 21) == QLatin1String("1");
        source = std::move(feed);
        break;
    }
    case TSourceRowKind::WebPage: {
        auto page = std::make_unique<TqxLinkSource>();
        page->url = Column(row, 2);
        page->dateupdated = Column(row, 4);
        page->httpContentLength = Column(row, 17);
        source = std::move(page);
        break;
    }
    case TSourceRowKind::Mailbox: {
        auto mailbox = std::make_unique<TqxEmailSource>();
        // Without services the stored rules can't be parsed, and the filter stays as the
        // constructor left it.
        if (const auto services = Services())
            mailbox->emailfilter = services->EmailFiltersFromText(Column(row, 19));
        source = std::move(mailbox);
        break;
    }
    // A row of no known kind gives null, which both passes of LoadSources skip.
    case TSourceRowKind::None:
        return nullptr;
    }
    source->ID = IntOr(Value(row, 0), -1);
    source->title = Column(row, 1);
    source->categoryID = IntOr(Value(row, 5), -1);
    source->count = IntOr(Value(row, 6), -1);
    source->score = IntOr(Value(row, 8), -1);
    source->autoupdate = IntOr(Value(row, 9), -1);
    source->image = Column(row, 10);
    source->cssfile = Column(row, 11);
    source->showpopup = IntOr(Value(row, 13), -1) == 1;
    source->description = Column(row, 15);
    source->categoryname = Column(row, 20);
    return source;
}

// The rows are first collected in a local list and enter the collection only when the whole read
// has succeeded. A read broken off halfway can thus be repeated without leaving half its sources
// behind.
void TqxSQLite::LoadSources()
{
    sources.Clear();
    // Each row made into its source as it is read (no table of the rows first); the rows' count,
    // which the progress reports, is known at the end.
    std::vector<std::pair<int, std::unique_ptr<TqxSubscription>>> read; // with the row's number
    int rows = 0;
    bool failed = false;
    absentGuidKnown = false; // as query() leaves them
    prefetchedGuids.clear();
    const bool whole = connection->QueryEach(storesql::LoadSources, {}, [&](const TSqlRow &row) {
        // After a failure the remaining rows are passed over. The exception is held back here so
        // that it does not travel through the running read; the second pass meets the same row and
        // raises it to the caller.
        if (failed)
            return;
        try {
            if (std::unique_ptr<TqxSubscription> source = sourceOfRow(row))
                read.emplace_back(rows, std::move(source));
            // Rows of no known kind are counted too, so the number kept with each source is its
            // place in the result.
            ++rows;
        } catch (...) {
            failed = true;
        }
    });
    if (failed || (!whole && rows > 0)) {
        // A row that raises, or a lock after the first rows: read again as a table, with the
        // waits of a query, each row added as it is made (and what a row raises raised).
        read.clear();
        int tableRows = 0;
        const TSqlRows table = query(storesql::LoadSources, {}, &tableRows);
        // Here sources enter the collection at once: if the fifth row raises, those of the first
        // four are already in it.
        for (int r = 0; r < table.size(); ++r) {
            std::unique_ptr<TqxSubscription> source = sourceOfRow(table[r]);
            if (!source)
                continue;
            reportProgress(QString(), r + 1, tableRows);
            if (sources.AddSource(source.get()))
                source.release();
        }
        return;
    }
    // Three rows give a total of 4 and no rows give 0, so that the progress shows the same total
    // on both paths.
    const int tableRows = rows == 0 ? 0 : rows + 1; // as a result table counts them
    for (auto &[r, source] : read) {
        reportProgress(QString(), r + 1, tableRows);
        // A second row with an id already held is dropped (the collection refuses it).
        if (sources.AddSource(source.get()))
            source.release();
    }
}

// Takes ownership of a source that has left the collection and keeps it instead of destroying it,
// so pointers to it held elsewhere stay valid while it is in retiredSources. Null is ignored,
// which lets DeleteSource pass on a failed lookup.
void TqxSQLite::retire(TqxBaseSource *source)
{
    if (source && dynamic_cast<TqxSubscription *>(source))
        retiredSources.emplace_back(source);
}

void TqxSQLite::DeleteSource(int32_t sourceId)
{
    // Looked up before the removal, as afterwards the id no longer leads to the object and it
    // could not be retired.
    TqxBaseSource *source = sources.FindById(sourceId);
    sources.RemoveSource(sourceId);
    retire(source);
    run(storesql::DeleteSource, {sourceId});
    run(storesql::DeleteSourceItems, {sourceId});
    items->ExtractBySource(sourceId);
}

void TqxSQLite::DeleteCategory(int32_t categoryId)
{
    run(storesql::DeleteCategory, {categoryId});
    run(storesql::DeleteCategorySources, {categoryId});
    items->ExtractByCategory(categoryId);
    // The sources are gathered before the collection drops them. First and Next keep their
    // position in the collection, so nothing is removed during the walk.
    std::vector<TqxBaseSource *> removed;
    for (TqxBaseSource *s = sources.First(); s; s = sources.Next())
        if (s->categoryID == categoryId)
            removed.push_back(s);
    sources.RemoveCategorySources(categoryId);
    for (TqxBaseSource *s : removed)
        retire(s);
}

void TqxSQLite::LoadCategories()
{
    categories.Clear();
    for (const TSqlRow &row : query(storesql::LoadCategories)) {
        auto category = std::make_unique<TqxCategory>();
        category->categoryID = IntOr(Value(row, 0), -1);
        category->categoryName = Column(row, 1);
        category->parentID = IntOr(Value(row, 2), -1);
        categories.Add(category.release());
    }
    BuildCategoryPaths();
}

// A path is the parent's path, the name and a backslash. "News" without a listed parent gives
// "Subscriptions\News\", and "Tech" under it gives "Subscriptions\News\Tech\". There is one pass
// in list order, so parents must come before their children.
void TqxSQLite::BuildCategoryPaths()
{
    for (int i = 0; i < categories.Count(); ++i) {
        TqxCategory *category = categories.GetCategory(i);
        QString path = QStringLiteral("Subscriptions\\");
        for (int p = 0; p < categories.Count(); ++p) {
            TqxCategory *parent = categories.GetCategory(p);
            if (parent->categoryID == category->parentID) {
                // A parent later in the list has no path yet.
                path = parent->path;
                break;
            }
        }
        category->path = path + category->categoryName + u'\\';
    }
}

// An id of 0 means a new category, which gets its id from the insert. Errors go to OnError and not
// to the caller; after a failed insert the id is still 0.
void TqxSQLite::SaveCategory(TqxCategory *category)
{
    try {
        if (category->categoryID != 0) {
            run(storesql::SaveCategoryUpdate, {category->categoryName, category->parentID, category->categoryID});
        } else {
            run(storesql::SaveCategoryInsert, {category->categoryName, category->parentID, NowAsIsoText()});
            category->categoryID = connection->LastInsertId();
        }
    } catch (const Exception &e) {
        if (OnError)
            OnError(e.Message + u' ' + className(e));
    } catch (const std::exception &e) {
        if (OnError)
            OnError(QString::fromLocal8Bit(e.what()) + u' ' + className(e));
    }
}
