/*
 * Holds the store's SQL as ready strings and assembles those whose shape varies. One list is
 * expanded twice, into the constants and into the catalogue. The builders write a "?" for each
 * word or day number and put integer ids in through JoinIds, so a caller must bind in the order of
 * the marks, with the same counts and flags it passed. The article lists by source share one
 * private builder, loadItems, and differ in columns, order and limit.
 */
#include "core/store/StoreStatements.h"

#include <QStringList>

namespace storesql {

#define QB_DEFINE_STATEMENT(name, text) const QString name = QStringLiteral(text);
QB_STORE_STATEMENTS(QB_DEFINE_STATEMENT)
#undef QB_DEFINE_STATEMENT

const QList<Statement> &Catalogue()
{
#define QB_LIST_STATEMENT(name, text) {QStringLiteral(#name), name},
    // Built on the first call, and once even when several threads call together. It copies the
    // constants, so a static initialiser in another source file must not call it: the constants
    // may not be built yet.
    static const QList<Statement> catalogue = {QB_STORE_STATEMENTS(QB_LIST_STATEMENT)};
#undef QB_LIST_STATEMENT
    return catalogue;
}

const QString C18 = QStringLiteral(
    "title,description,sourceid,htmlDescription,dateAdded,id,author, published,url,score,density,"
    "images,words,itemsize,flesch,comment,markItem,flagID");

// The first 18 columns keep the order of C18. The prefixes are needed because both joined tables
// have a score. C31List is made by replacing the exact text "i.htmlDescription,", so another
// spelling here would leave the long page text in the list query.
const QString C31 = QStringLiteral(
    "i.title,i.description,i.sourceid,i.htmlDescription,i.dateAdded,i.id,i.author, i.published,i.url,"
    "i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.comment,i.markItem,i.flagID, "
    "i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media,s.score,"
    "s.userscore,s.sourceType,s.categoryID,i.readtime");

// C31 with the long page text left out, but for mails.
const QString C31List = QString(C31).replace(
    QStringLiteral("i.htmlDescription,"), QStringLiteral("CASE WHEN s.sourceType = 6 THEN i.htmlDescription END,"));

namespace {

// Opens with AND, so it fits only behind an existing WHERE condition; both end days are included.
const QString dayRange = QStringLiteral(" AND i.dateadded_daynum >= ? AND i.dateadded_daynum <= ?");
// Mark codes: 3 deleted, 2 removed for good.
const QString notDeleted = QStringLiteral(" AND i.markItem NOT IN (3,2)");

// n copies of the condition joined by the separator.
QString repeated(const QString &condition, int n, const QString &separator)
{
    // The condition "c" with n = 3 and " AND " gives "c AND c AND c"; n = 0 gives an empty text.
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << condition;
    return parts.join(separator);
}

} // namespace

QString JoinIds(const QList<int32_t> &ids)
{
    // The ids 4, 7 and 12 give "4,7,12". No ids give an empty text, and the "IN ()" built from it
    // is accepted by SQLite and matches no row.
    QStringList texts;
    texts.reserve(ids.size());
    for (int32_t id : ids)
        texts << QString::number(id);
    return texts.join(u',');
}

QString MarkItemsInRange(const QList<int32_t> &sourceIds)
{
    // Marks 3 deleted, 2 removed and 0 read are left alone; both bounds are excluded.
    return QStringLiteral("SELECT id FROM tblItem WHERE markItem NOT IN (3,2,0) AND dateadded > ? AND "
                          "dateadded < ? AND sourceID IN (")
        + JoinIds(sourceIds) + u')';
}

QString LoadOverallWordsInRange(const QList<int32_t> &crawlIds)
{
    return QStringLiteral("SELECT w.word,a.wordcount,a.density FROM tblOverAll a INNER JOIN tblWord w ON "
                          "w.id = a.wordID WHERE crawlID IN (")
        + JoinIds(crawlIds) + QStringLiteral(") ORDER BY a.wordcount DESC LIMIT 2000");
}

QString LoadSourceWordsInRange(const QList<int32_t> &crawlIds)
{
    return QStringLiteral("SELECT word,wordcount,density FROM (SELECT w.word,SUM(a.wordcount) AS "
                          "wordcount,AVG(a.density) AS density FROM tblBlogWord a INNER JOIN tblWord w ON "
                          "w.id = a.wordID WHERE a.sourceID=? AND crawlID IN (")
        + JoinIds(crawlIds)
        + QStringLiteral(") GROUP BY w.word) AS something ORDER BY wordcount DESC LIMIT 100");
}

QString LoadCategoryWordsInRange(const QList<int32_t> &crawlIds)
{
    return QStringLiteral("SELECT word,wordcount,density FROM (SELECT w.word,SUM(a.wordcount) AS "
                          "wordcount,AVG(a.density) AS density FROM tblCategoryWord a INNER JOIN tblWord w "
                          "ON w.id = a.wordID WHERE a.categoryID=? AND crawlID IN (")
        + JoinIds(crawlIds)
        + QStringLiteral(") GROUP BY w.word) AS something ORDER BY wordcount DESC LIMIT 100");
}

QString GetMediaItems(const QList<int32_t> &sourceIds, bool withDates)
{
    QString sql = QStringLiteral("SELECT title,media,id FROM tblItem WHERE sourceID IN (") + JoinIds(sourceIds)
        + u')';
    if (withDates)
        sql += QStringLiteral(" AND dateadded_daynum >= ? AND dateadded_daynum <= ?");
    return sql;
}

QString MarkExportedUploaded(const QList<int32_t> &itemIds)
{
    return QStringLiteral("UPDATE tblItem SET uploaded=1 WHERE uploaded=0 AND ID IN (") + JoinIds(itemIds)
        + QStringLiteral(");");
}

QString ReadListQuery(bool rebuild, int andWords, int orWords, int notWords)
{
    const QString like = QStringLiteral("description LIKE ?");
    // With 2 AND-words, 1 OR-word and 1 NOT-word the condition grows to "description LIKE ? AND
    // description LIKE ?", then " AND (description LIKE ?)", then " AND NOT (description LIKE ?)":
    // four patterns to bind.
    QString condition = repeated(like, andWords, QStringLiteral(" AND "));
    // The brackets are needed because AND binds tighter than OR: without them the last OR-word
    // alone could satisfy the query.
    if (orWords > 0)
        condition += (andWords > 0 ? QStringLiteral(" AND (") : QStringLiteral(" ( "))
            + repeated(like, orWords, QStringLiteral(" OR ")) + u')';
    if (notWords > 0)
        condition += (condition.isEmpty() ? QStringLiteral(" NOT (") : QStringLiteral(" AND NOT ("))
            + repeated(like, notWords, QStringLiteral(" OR ")) + u')';
    // Without a condition the text would end in WHERE or AND, which SQLite rejects.
    if (condition.isEmpty())
        return QString();
    // Without rebuild only articles that have no score yet are searched, so an article is no
    // longer found here once it is scored.
    return (rebuild ? QStringLiteral("SELECT ID FROM tblItem WHERE ")
                    : QStringLiteral("SELECT ID FROM tblItem WHERE (score = -1 OR score IS NULL) AND "))
        + condition;
}

QString Search(int words, bool inTitles, bool inDescriptions, bool withDates)
{
    // The comment column is not selected, so markItem stands at position 15 here but at 16 in C18.
    QString sql = QStringLiteral(
        "SELECT title,[description],sourceid,htmlDescription,i.dateAdded,i.[id], author,published,url,"
        "i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.markItem FROM tblItem i ");
    if (words <= 0)
        return sql; // every article, whatever its mark or date
    if (!inTitles && !inDescriptions)
        return QString();
    // The outer brackets make the day range hold for both halves of the OR. Two words searched in
    // both parts bind four patterns, then the two days.
    sql += QStringLiteral("WHERE (");
    if (inDescriptions)
        sql += u'(' + repeated(QStringLiteral("i.description LIKE ?"), words, QStringLiteral(" AND ")) + u')';
    if (inTitles) {
        if (inDescriptions)
            sql += QStringLiteral(" OR ");
        sql += u'(' + repeated(QStringLiteral("i.title LIKE ?"), words, QStringLiteral(" AND ")) + u')';
    }
    sql += u')';
    if (withDates)
        sql += dayRange;
    return sql;
}

namespace {

QString loadItems(const QString &columns, int32_t sourceId, bool deletedOnly, bool withDates, int limit,
                  bool readList, bool ordered = true)
{
    QString sql;
    if (deletedOnly) {
        // Reads tblItem alone, so the unprefixed names of C18 are unambiguous. The source id, the
        // day range, the read list flag and the columns passed in have no effect on this branch;
        // order and limit do.
        sql = QStringLiteral("SELECT ") + C18 + QStringLiteral(" FROM tblItem i WHERE markItem in (3)");
    } else {
        if (sourceId != 0) {
            // A read list finds its articles through tblSmartFeedItems under the list's own source
            // id, while s stays the source each article came from.
            sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM tblItem i ")
                + (readList ? QStringLiteral("INNER JOIN tblSmartFeedItems sfi ON sfi.itemID = i.ID INNER JOIN "
                                             "tblSource s ON i.sourceID = s.ID WHERE sfi.sourceID = ?")
                            : QStringLiteral("INNER JOIN tblSource s ON i.sourceID = s.ID WHERE i.sourceID=?"));
        } else {
            sql = QStringLiteral("SELECT ") + columns
                + QStringLiteral(" FROM tblItem i INNER JOIN tblSource s ON s.ID = i.sourceID WHERE "
                                 "i.markItem NOT IN (3,2)");
        }
        sql += notDeleted;
        if (withDates)
            sql += dayRange;
    }
    if (ordered)
        sql += QStringLiteral(" ORDER BY i.score DESC");
    if (limit > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return sql;
}

} // namespace

QString LoadItems(int32_t sourceId, bool deletedOnly, bool withDates, int limit, bool readList)
{
    return loadItems(C31, sourceId, deletedOnly, withDates, limit, readList);
}

QString LoadListItems(int32_t sourceId, bool withDates, bool readList)
{
    // The limit 0 leaves LIMIT out, so the whole list is returned.
    return loadItems(C31List, sourceId, false, withDates, 0, readList, false);
}

QString LoadItemsByWords(int words, bool withDates)
{
    // Positions 0 to 25 match C31, ending with media; the source's columns are absent because
    // tblSource is not joined. No mark is filtered out, so deleted articles come back too.
    QString sql = QStringLiteral(
        "SELECT title,[description],sourceid,htmlDescription,i.dateAdded,i.[id], author,published,url,"
        "i.score,i.density,i.images,i.words,i.itemsize,i.flesch, i.comment,i.markItem,i.flagID, "
        "i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media FROM tblItem i ");
    if (words > 0) {
        sql += QStringLiteral("WHERE (") + repeated(QStringLiteral("i.description LIKE ?"), words,
                                                    QStringLiteral(" AND "))
            + u')';
        if (withDates)
            sql += dayRange;
    } else if (withDates) {
        sql += QStringLiteral(" WHERE i.dateadded_daynum >= ? AND i.dateadded_daynum <= ?");
    }
    return sql;
}

QString LoadItemsByIds(const QList<int32_t> &ids)
{
    // The inner join drops an article whose source row is gone, and the rows need not come in the
    // order of the ids.
    return QStringLiteral("SELECT ") + C31
        + QStringLiteral(" FROM tblItem i INNER JOIN tblSource s ON s.ID = i.sourceID WHERE i.id IN (")
        + JoinIds(ids) + u')';
}

} // namespace storesql
