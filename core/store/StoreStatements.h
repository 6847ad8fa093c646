/*
 * Names every SQL text the store can run and declares the functions that build the variable ones.
 * A single macro list carries each fixed text; handing it another macro turns the same entries
 * into declarations here, and into definitions and catalogue rows in the source file. Callers take
 * a constant or a built text, prepare it and bind values from left to right, so the order of the
 * "?" marks is part of each statement's contract. Result columns are likewise fixed by position,
 * and reordering a SELECT list means changing the code that reads it.
 */
#pragma once
// The SQL texts of the store. Every value goes to SQLite as a bound "?" parameter, so no text
// of an article, a source, a word or a search can change what a statement does; only integers
// (ids, mark codes) are ever written into a text, and only by the builders below.
//
// Fixed texts are listed once in QB_STORE_STATEMENTS, which gives both the constants and the
// catalogue the tests prepare against the template database. Texts that depend on the number of
// ids or words are made by the builder functions.
#include <QList>
#include <QString>
#include <cstdint>

// (name, text)
#define QB_STORE_STATEMENTS(X)                                                                              \
    /* sources and categories */                                                                            \
    X(SaveFeedSourceUpdate,                                                                                 \
      "UPDATE tblSource SET title=?,url=?,dateupdated=?, parseerror=?,categoryID=?,description=?,score=?,"  \
      "showpopup=?,autoupdate=?,cssfile=?,image=?,language=?,userscore=?, sourcetype=?,"                    \
      "httpContentLength=?,private=?,domainname=? WHERE ID=?")                                              \
    X(SaveFeedSourceInsert,                                                                                 \
      "INSERT INTO tblSource (title,url,categoryID,description,userid, dateadded,score,showpopup,"          \
      "autoupdate,cssfile,image,language,parseerror,userscore,sourcetype,httpContentLength,dateupdated,"    \
      "domainname) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?)")                                            \
    X(SaveWebPageSourceUpdate,                                                                              \
      "UPDATE tblSource SET title=?,url=?, dateupdated=?, categoryID=?,description=?,score=?,showpopup=?,"  \
      "autoupdate=?,cssfile=?,image=?,httpContentLength=? WHERE ID=?")                                      \
    X(SaveWebPageSourceInsert,                                                                              \
      "INSERT INTO tblSource (title,url,categoryID,description,userid, dateadded,score,showpopup,"          \
      "autoupdate,cssfile,image,language,parseerror,userscore,sourcetype,httpContentLength) "               \
      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?)")                                                            \
    /* A mailbox saved without its rule set keeps the rules text of its row. */                            \
    X(SaveMailboxSourceUpdate,                                                                              \
      "UPDATE tblSource SET title=?,dateupdated=?, categoryID=?,description=?,score=?,showpopup=?,"         \
      "autoupdate=?,cssfile=?,image=?,EmailFilter=COALESCE(?,EmailFilter) WHERE ID=?")                      \
    X(SaveMailboxSourceInsert,                                                                              \
      "INSERT INTO tblSource (title,url,categoryID,description,userid, dateadded,score,showpopup,"          \
      "autoupdate,cssfile,image,language,parseerror,userscore,sourcetype,httpContentLength,EmailFilter) "   \
      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?)")                                                          \
    /* An exact match: a pattern would let "%", "_" or letter case pick another subscription. */           \
    X(FindSourceIdByUrl, "SELECT ID FROM tblSource WHERE url = ?")                                          \
    X(LoadSources,                                                                                          \
      "SELECT s.ID,s.title,s.url,s.domainName,s.dateupdated,s.categoryID,0,s.parseError, s.Score ,"         \
      "s.AutoUpdate ,s.Image ,s.CSSFile,s.Language,s.ShowPopUp,s.userscore,s.description,s.sourcetype,"     \
      "s.httpContentLength,0,s.emailFilter, sc.categoryname,s.private FROM tblSource s "                    \
      /* A subscription without a category (id 0) is listed too: it stands under Subscriptions. */         \
      "LEFT JOIN tblSourceCategory sc ON sc.categoryID = s.categoryID")                                     \
    X(DeleteSource, "DELETE FROM tblSource WHERE ID=?")                                                     \
    X(DeleteSourceItems, "DELETE FROM tblItem WHERE sourceID=?")                                            \
    X(DeleteCategory, "DELETE FROM tblSourceCategory WHERE categoryID=?")                                   \
    X(DeleteCategorySources, "DELETE FROM tblSource WHERE categoryID=?")                                    \
    X(LoadCategories,                                                                                       \
      "SELECT categoryID,categoryName,parentID FROM tblSourceCategory ORDER BY categoryID")                 \
    X(SaveCategoryUpdate, "UPDATE tblSourceCategory SET categoryName=?, parentID=? WHERE categoryID=?")     \
    X(SaveCategoryInsert, "INSERT INTO tblSourceCategory (categoryName,parentID,DateAdded) VALUES(?,?,?)")  \
    /* articles */                                                                                          \
    X(SaveItemUpdate,                                                                                       \
      "UPDATE tblItem SET title=?,url=?,description=?,sourceID=?,htmldescription=?,crawlID=?,author=?,"     \
      "published=?,guid=?,dateadded=?,comment=?,flesch=?,words=?,images=?,itemsize=?,preposition=? ,"       \
      "verb=? ,adverb=? ,adjective=? ,noun=? ,pronoun=? ,unknown=? ,male=? ,female=?,score=?,media=?,"      \
      "permalinksource=? WHERE ID=?;")                                                                      \
    X(SaveItemInsert,                                                                                       \
      "INSERT INTO tblItem (title,url,description,sourceID,htmldescription,crawlID,author,published,guid,"  \
      "dateadded,comment,flesch,words,images,itemsize,preposition ,verb ,adverb ,adjective ,noun ,pronoun " \
      ",unknown ,male ,female,markItem,dateadded_daynum,score,media,permalinksource,readtime)  "            \
      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0);")                               \
    X(ItemExists, "SELECT id FROM tblItem WHERE guid=?")                                                    \
    X(SetMark, "UPDATE tblItem SET markItem=? WHERE ID=?")                                                  \
    X(LogReadingInterest, "UPDATE tblItem SET uploaded=0, interest=? WHERE ID=?;")                          \
    X(LogReadingTime,                                                                                       \
      "UPDATE tblItem SET DateLastRead=?,uploaded=0,readtime=readtime+?, interest=? WHERE ID=?;")           \
    X(UpdateItemStatistics,                                                                                 \
      "UPDATE tblItem SET score=?,density=?,images=?,words=?,itemsize=?,flesch=?,preposition=?,verb=?,"     \
      "adverb=?,adjective=?,noun=?,pronoun=?,unknown=?,male=?,female=?  WHERE id=?;")                       \
    X(SetScore, "UPDATE tblItem SET score=? WHERE id=?;")                                                   \
    X(ResetScores,                                                                                          \
      "UPDATE tblItem SET score=-1 WHERE dateadded_daynum >=? AND dateadded_daynum <= ?")                   \
    X(GetMaxScore, "SELECT MAX(score) FROM tblItem")                                                        \
    X(GetMaxScoreInRange,                                                                                   \
      "SELECT MAX(score) FROM tblItem WHERE dateadded_daynum >= ? AND dateadded_daynum <= ?")               \
    X(LoadUnanalysedItems,                                                                                  \
      "SELECT i.title,i.[description],sourceid,htmlDescription,i.dateAdded,i.id,author,published,i.url,"    \
      "s.categoryID FROM tblItem i LEFT JOIN tblItemWord iw ON i.id = iw.itemid INNER JOIN tblSource s "    \
      "ON s.[id] = i.sourceID WHERE iw.id IS null ORDER BY i.ID DESC")                                      \
    X(LoadUnanalysedItemsOfSource,                                                                          \
      "SELECT title,description,sourceid,htmlDescription,i.dateAdded,i.id,author,published,url FROM "       \
      "tblItem i LEFT JOIN tblItemWord iw ON i.id = iw.itemid WHERE iw.id IS null AND sourceID=?")          \
    X(LoadUnanalysedItemsOfCategory,                                                                        \
      "SELECT i.title,i.[description],sourceid,htmlDescription,i.dateAdded,i.[id],author,published,i.url,"  \
      "s.categoryID FROM tblItem i LEFT JOIN tblItemWord iw ON i.[id] = iw.itemid INNER JOIN tblSource s "  \
      "ON s.[id] = i.sourceID WHERE iw.[id] IS null AND s.categoryID=?")                                    \
    X(LoadUnscoredItems,                                                                                    \
      "SELECT title,description,id,htmldescription,sourceID,permalinkSource FROM tblItem i "                \
      "WHERE score = -1 or score IS NULL ORDER BY ID")                                                      \
    X(LoadUnscoredItemsSince,                                                                               \
      "SELECT title,description,id,htmldescription,sourceID,permalinkSource FROM tblItem i "                \
      "WHERE (score = -1 or score IS NULL) AND dateadded_daynum >= ? ORDER BY ID")                          \
    X(CountUnscoredItems,                                                                                   \
      "SELECT count(*), max(ID) FROM tblItem i WHERE score = -1 or score IS NULL")                          \
    X(CountUnscoredItemsSince,                                                                              \
      "SELECT count(*), max(ID) FROM tblItem i WHERE (score = -1 or score IS NULL) AND dateadded_daynum >= ?") \
    X(LoadUnscoredItemsPage,                                                                                \
      "SELECT title,description,id,htmldescription,sourceID,permalinkSource FROM tblItem i "                \
      "WHERE (score = -1 or score IS NULL) AND ID > ? AND ID <= ? ORDER BY ID LIMIT ?")                     \
    X(LoadUnscoredItemsSincePage,                                                                           \
      "SELECT title,description,id,htmldescription,sourceID,permalinkSource FROM tblItem i "                \
      "WHERE (score = -1 or score IS NULL) AND dateadded_daynum >= ? AND ID > ? AND ID <= ? ORDER BY ID "   \
      "LIMIT ?")                                                                                            \
    X(GetUnreadCountsPerDay,                                                                                \
      "SELECT dateAdded_daynum, count(*) as total FROM tblItem i INNER JOIN tblSource s on "                \
      "s.ID = i.sourceID WHERE i.markItem in (1) GROUP BY i.dateAdded_daynum")                              \
    X(GetUnreadCountsPerSource,                                                                             \
      "SELECT sourceID, count(*) FROM tblItem WHERE markItem = 1 GROUP BY sourceID")                        \
    X(CountItemsOutsideDays,                                                                                \
      "SELECT i.sourceID, count(*) FROM tblItem i WHERE i.markItem NOT IN (3,2) AND "                       \
      "(i.dateadded_daynum < ? OR i.dateadded_daynum > ?) GROUP BY i.sourceID")                             \
    X(PurgeOrphanItems,                                                                                     \
      "DELETE FROM tblItem WHERE ID IN (SELECT i.id FROM tblItem i LEFT JOIN tblSource s ON "               \
      "i.sourceID = s.id WHERE s.id IS NULL);")                                                             \
    /* words and statistics */                                                                              \
    X(LoadWords, "SELECT ID,word,wordType FROM tblWord ORDER BY ID ASC")                                    \
    X(GetWordId, "SELECT ID FROM tblWord WHERE word LIKE ? ORDER BY ID LIMIT 1")                            \
    X(AddWord, "INSERT INTO tblWord(word,wordtype) VALUES(?,'unknown')")                                    \
    X(ExcludeWord, "INSERT INTO tblWord (word,wordtype) VALUES(?,'exclude')")                               \
    X(GetStopWords,                                                                                         \
      "SELECT word FROM tblWord WHERE wordtype in ('preposition','interjection','exclude','adverb',"         \
      "'definate','indefinate','auxiliary','conjunction','pronoun')")                                       \
    X(StartCrawl, "INSERT INTO tblCrawl (dateadded,daynumDate) VALUES(?,?)")                                \
    X(GetCrawlIdsInRange, "SELECT crawlID FROM tblcrawl WHERE daynumDate >= ? AND daynumDate <= ?")         \
    X(AddItemWord, "INSERT INTO tblItemWord(wordID, itemID,wordCount,density) VALUES (?,?,?,?);")           \
    X(AddOverallWord, "INSERT INTO tblOverAll(wordID,crawlID,wordcount,density) VALUES (?,?,?,?);")         \
    X(LoadOverallWords,                                                                                     \
      "SELECT * FROM (SELECT w.word,sum(a.wordcount) AS wordcount, AVG(a.density) AS density, wordID "      \
      "FROM tblOverAll a INNER JOIN tblWord w ON w.id = a.wordID group by w.word) as something  "           \
      "ORDER BY wordcount DESC LIMIT 2000")                                                                 \
    X(LoadSourceWords,                                                                                      \
      "SELECT word,wordcount,density FROM (SELECT w.word,SUM(a.wordcount) AS wordcount,AVG(a.density) AS "  \
      "density FROM tblBlogWord a INNER JOIN tblWord w ON w.id = a.wordID WHERE a.sourceID=? GROUP BY "     \
      "w.word) AS something ORDER BY wordcount DESC LIMIT 100")                                             \
    X(LoadCategoryWords,                                                                                    \
      "SELECT word,wordcount,density FROM (SELECT w.word,SUM(a.wordcount) AS wordcount,AVG(a.density) AS "  \
      "density FROM tblCategoryWord a INNER JOIN tblWord w ON w.id = a.wordID WHERE a.categoryID=? GROUP "  \
      "BY w.word) AS something ORDER BY wordcount DESC LIMIT 100")                                          \
    X(LoadItemWords,                                                                                        \
      "SELECT w.word,a.wordcount,a.density,a.wordID FROM tblItemWord a INNER JOIN tblWord w ON "            \
      "w.id = a.wordID WHERE a.itemID=? ORDER BY a.wordcount DESC LIMIT 20")                                \
    X(GetItemWords,                                                                                         \
      "SELECT wordcount,density,wordID FROM tblItemWord WHERE itemID=? ORDER BY wordcount DESC LIMIT 20")   \
    X(GetAllItemWords, "SELECT wordcount,density,wordID,itemID FROM tblItemWord ORDER BY itemID")           \
    /* flags, links, read lists, export */                                                                  \
    X(LoadFlags, "SELECT flagID,flagName,colour FROM tblFlags")                                             \
    X(SaveFlag, "UPDATE tblFlags SET flagName=?, colour=? WHERE flagID=?")                                  \
    X(SetFlag, "UPDATE tblItem SET flagID=? WHERE ID=?")                                                    \
    X(FindLink, "SELECT linkID FROM tblLink WHERE url=?")                                                   \
    X(InsertLink, "INSERT INTO tblLink (url) VALUES(?)")                                                    \
    X(FindLinkOnItem, "SELECT itemID FROM tblLinkOnItem WHERE itemID=? AND linkID=?")                       \
    X(InsertLinkOnItem, "INSERT INTO tblLinkOnItem (itemID,linkID) VALUES(?,?)")                            \
    X(GetSharedLinks,                                                                                       \
      "select distinct l.linkid,s.title,l.url from tblLInkOnItem lon  inner join tblLink l on "             \
      "lon.linkid = l.linkid  inner join tblItem i on i.ID = lon.itemID  inner join tblSource s on "        \
      "s.ID = i.sourceID where l.linkID in (  select linkID from(  select linkID,url,title,count(*) as "    \
      "total from (  select distinct l.linkid as linkID,l.url as url,s.title as title from "                \
      "tblLInkOnItem lon  inner join tblLink l on lon.linkid = l.linkid    inner join tblItem i on "        \
      "i.ID = lon.itemID  inner join tblSource s on s.ID = i.sourceID order by l.linkid   )   group by "    \
      "url  )  where total > 1  )")                                                                         \
    X(InsertReadListSource, "INSERT INTO tblSource (title, sourcetype) VALUES(?, 8)")                       \
    X(DeleteReadListItems, "DELETE FROM tblSmartFeedItems WHERE sourceID=?")                                \
    X(InsertReadListItem, "INSERT INTO tblSmartFeedItems(itemID, sourceID) VALUES(?, ?);")                  \
    X(LoadReadListMembership, "SELECT itemID, sourceID FROM tblSmartFeedItems")                             \
    /* The article id comes last, so that exactly the exported articles are marked uploaded. */            \
    X(ExportReadItems,                                                                                      \
      "SELECT i.url,i.title,i.description,i.htmldescription,i.author,i.published,i.score,s.url AS "         \
      "feedUrl,s.title AS blogtitle, sc.categoryname,s.language,s.domainname as blogUrl,s.image,"           \
      "st.typeName,i.readtime,i.datelastread,i.images,i.ID FROM tblItem i INNER JOIN tblSource s ON "       \
      "s.id = i.SourceID INNER JOIN tblSourceCategory sc ON sc.categoryID = s.categoryID INNER JOIN "       \
      "tblSourceType st ON s.sourceType = st.sourceTypeID WHERE i.uploaded = 0 AND s.private = 0 AND "      \
      "(i.readtime > 0 AND i.score >= 0)ORDER BY i.score DESC, i.readtime DESC LIMIT 100")                  \
    /* article lists */                                                                                     \
    X(GetItem,                                                                                              \
      "SELECT i.title,i.description,i.sourceid,i.htmlDescription,i.dateAdded,i.id,i.author, i.published,"   \
      "i.url,i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.comment,i.markItem,i.flagID, "        \
      "i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media,s.score,"         \
      "s.userscore FROM tblItem i INNER JOIN tblSource s ON s.ID = i.sourceID WHERE i.id = ?")               \
    X(GetHtmlDescription, "SELECT htmlDescription FROM tblItem WHERE ID = ?")                               \
    X(GetWordClassAverages,                                                                                 \
      "select avg(preposition),avg(verb),avg(adverb),avg(adjective),avg(noun),avg(pronoun),avg(unknown),"   \
      "avg(male),avg(female) from tblItem where readtime > 10 order by dateadded_daynum desc")

namespace storesql {

// Turns one list entry into a declaration; the text argument goes unused here and is expanded in
// the source file, where the constant is defined. Both sides come from the same list, so a new
// X(...) entry is enough to get the declaration, the definition and the catalogue row together.
// Inside the list, each line but the last must end in a backslash, and notes must be block
// comments: lines are joined before comments are removed, so a "//" there would swallow all the
// entries after it.
#define QB_DECLARE_STATEMENT(name, text) extern const QString name;
// Literals inside a text shift the binding: SaveFeedSourceInsert names 18 columns but writes 0 for
// parseerror, the 13th, so the 13th "?" is userscore. The page statements continue by id, not by
// offset: with 250 as the last id read, 900 as the highest and pages of 100, bind 250, 900, 100.
// Articles scored meanwhile leave the filter without shifting the next page. GetSharedLinks counts
// distinct source titles for each url: a link in three articles of one source counts 1 and is left
// out, while sources with two different titles make it 2.
QB_STORE_STATEMENTS(QB_DECLARE_STATEMENT)
#undef QB_DECLARE_STATEMENT

struct Statement {
    // The identifier of the constant as text, for example "SaveFlag" for SaveFlag. It is unique
    // within the catalogue, since a second entry of the same name would define the same constant
    // twice and fail to compile. Renaming an entry in the list changes this text as well, so code
    // that looks a statement up by name has to follow.
    QString name;
    // The same SQL as the constant, with its "?" marks still unbound. Preparing it checks the
    // syntax and the table and column names against a database without running anything. Some
    // texts end in ";" and others do not; SQLite prepares both forms. The column lists and the
    // results of the builder functions are not in the catalogue, so a check that walks it does not
    // cover them, and each builder needs its own check for the flags and counts it takes.
    QString text;
};

// Every fixed text above, by name.
const QList<Statement> &Catalogue();

// Column lists of the article queries: positions 0 to 17, and 0 to 30 with the word classes and
// the source's columns.
extern const QString C18;
// Past the 18 shared columns come the word classes at 18 to 24, media at 25, the source's score
// and userscore at 26 and 27, its sourceType at 28, its categoryID at 29 and the article's
// readtime at 30. Position 9 is the article's score and 26 the source's, so the two are easily
// confused. The list needs tblItem under the alias i and tblSource under s. GetItem spells out the
// same columns but stops at 27, so 28 to 30 must not be read from its rows.
extern const QString C31;

// Ids written into a statement: decimal integers joined by ",".
QString JoinIds(const QList<int32_t> &ids);

// Bind the lower and then the upper bound; the source ids are already in the text. The bounds are
// compared with dateadded itself, not with dateadded_daynum as in the other range queries, and an
// article that lies exactly on a bound is left out: with 10 and 20 bound, 10.5 is in and 20 is
// not. To cover whole days, the bounds must therefore lie just outside them. Each row is a single
// article id, in no promised order.
QString MarkItemsInRange(const QList<int32_t> &sourceIds);
// Takes crawl ids, such as those GetCrawlIdsInRange gives for two days, and has nothing to bind.
// The rows are not grouped: a word counted 3 times in one crawl and 5 times in another comes back
// twice, with its own count and density each time, so a caller that wants one total must add them
// up. The limit of 2000 counts rows, not distinct words. LoadOverallWords, which covers all
// crawls, does group, and has the word id as a fourth column.
QString LoadOverallWordsInRange(const QList<int32_t> &crawlIds);
// Bind the source id to the single "?"; the crawl ids are in the text. Here the rows are grouped
// by word: counts 3 and 5 with densities 0.2 and 0.4 become one row with count 8 and density 0.3.
// That density is a plain average over the rows found, not weighted by their counts, and crawls
// without the word do not lower it. The grouping comes before the limit, so the 100 rows are the
// words with the highest totals.
QString LoadSourceWordsInRange(const QList<int32_t> &crawlIds);
// Works like the query for one source, but reads tblCategoryWord and binds a category id. It
// matches that id alone: words stored under a nested category are not added to its parent, so a
// total over a branch of the tree takes one query for each category and a sum afterwards. The
// columns are word, wordcount and density, in the same order as in LoadCategoryWords, so the same
// reading code fits both.
QString LoadCategoryWordsInRange(const QList<int32_t> &crawlIds);
// Returns title, media and id at positions 0, 1 and 2. With withDates bind the first and the last
// day number, both included: 100 and 102 cover three days. Without it there is nothing to bind.
// Neither the mark nor the media column is tested, so deleted articles and articles without media
// are among the rows, and the caller has to sort them out. The order of the rows is not fixed.
QString GetMediaItems(const QList<int32_t> &sourceIds, bool withDates);
// Closes one round of the export. ExportReadItems gives at most 100 read articles that have
// uploaded = 0, with the article id in the last column; those ids belong here once the articles
// have gone out, or the next round returns the same ones. LogReadingTime and LogReadingInterest
// set uploaded back to 0, so an article read again after its export can come up for another.
// Passing only the ids of that round keeps articles beyond the 100 waiting for their turn.
QString MarkExportedUploaded(const QList<int32_t> &itemIds);

// The article query of a read list; one "?" per word (a LIKE pattern), AND-words first, then
// OR-words, then NOT-words. Empty when the read list has no word at all.
QString ReadListQuery(bool rebuild, int andWords, int orWords, int notWords);

// The word search; one "?" per word for the descriptions, then one per word for the titles, then
// the two day numbers when withDates. Empty when words are given but neither part is searched.
QString Search(int words, bool inTitles, bool inDescriptions, bool withDates);

// Article lists. LoadItems: the source id (when not deletedOnly and sourceId != 0), then the two
// day numbers (when withDates and not deletedOnly).
QString LoadItems(int32_t sourceId, bool deletedOnly, bool withDates, int limit, bool readList);
// The same rows and columns as LoadItems (not deletedOnly) for the article list, in the order
// the rows are found: the caller orders them by score (SQLite's sort of a long list goes through
// temporary files). The htmlDescription column is NULL except for mailbox articles (the list's
// text of a mail is made from it); a page reads it by GetHtmlDescription when it shows the article.
QString LoadListItems(int32_t sourceId, bool withDates, bool readList);
// One "?" per word, then the two day numbers when withDates.
QString LoadItemsByWords(int words, bool withDates);
// Gives the columns of C31 for the ids named, with nothing to bind. There is no condition on the
// mark, so a deleted article is returned when its id is asked for. An id that is unknown gives no
// row, and one that is listed twice gives a single row, so the result can be shorter than the
// list: match rows to ids by column 5 and not by their position.
QString LoadItemsByIds(const QList<int32_t> &ids);

} // namespace storesql
