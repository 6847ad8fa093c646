// The generated template database: tables, columns, keys, defaults, indexes and seed rows,
// the schema version and the one upgrade step run at open.
#include "SqliteTestSupport.h"

#include "core/sqlite/SQLite.h"
#include "core/sqlite/SchemaUpgrade.h"

#include <QMap>

using sqlitetest::RawDb;
using sqlitetest::ScratchTest;

namespace {

// Every table and column the store's statements use, spelled as the store spells them.
const QMap<QString, QStringList> &expectedSchema()
{
    // Built once and handed out by reference, so that begin() and end() taken from two separate
    // calls belong to the same map. The columns stand in table order, because the lists are
    // compared with their order.
    static const QMap<QString, QStringList> schema = {
        {"tblSource",
         {"ID", "title", "url", "domainName", "dateupdated", "categoryID", "parseError", "Score",
          "AutoUpdate", "Image", "CSSFile", "Language", "ShowPopUp", "userscore", "description",
          "sourcetype", "httpContentLength", "emailFilter", "private", "userid", "dateadded"}},
        {"tblSourceType", {"sourceTypeID", "typeName"}},
        {"tblSourceCategory", {"categoryID", "categoryName", "parentID", "DateAdded"}},
        {"tblItem",
         {"ID", "title", "url", "description", "sourceID", "htmldescription", "crawlID", "author",
          "published", "guid", "dateadded", "comment", "flesch", "words", "images", "itemsize",
          "preposition", "verb", "adverb", "adjective", "noun", "pronoun", "unknown", "male",
          "female", "markItem", "dateadded_daynum", "score", "density", "media", "permalinksource",
          "readtime", "flagID", "DateLastRead", "uploaded", "interest"}},
        {"tblWord", {"ID", "word", "wordtype"}},
        {"tblItemWord", {"id", "wordID", "itemID", "wordCount", "density"}},
        {"tblOverAll", {"wordID", "crawlID", "wordcount", "density"}},
        {"tblBlogWord", {"wordID", "sourceID", "crawlID", "wordcount", "density"}},
        {"tblCategoryWord", {"wordID", "categoryID", "crawlID", "wordcount", "density"}},
        {"tblCrawl", {"crawlID", "dateadded", "daynumDate"}},
        {"tblLink", {"linkID", "url"}},
        {"tblLinkOnItem", {"itemID", "linkID"}},
        {"tblFlags", {"flagID", "flagName", "colour"}},
        {"tblSmartFeedItems", {"itemID", "sourceID"}},
        {"tblVersion", {"DBVersion"}},
    };
    return schema;
}

// The name is the second field of a table_info row, after the column number. SQLite answers no
// rows for a table that does not exist, so a missing table gives an empty list and not an error.
QStringList columnsOf(RawDb &db, const QString &table)
{
    QStringList names;
    for (const QStringList &row : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        names << row[1];
    return names;
}

class TemplateTest : public ScratchTest {};

// Checks in both directions: a table or column that is missing fails, and so does one that the
// list above does not name.
TEST_F(TemplateTest, HoldsEveryTableAndColumnAndNothingElse)
{
    RawDb db(copyOfTemplate());
    QStringList tables;
    // Names starting with sqlite_ belong to the library, such as sqlite_sequence, which it creates
    // for AUTOINCREMENT keys, and are no part of the template's own schema.
    for (const QStringList &row :
         db.rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
        tables << row[0];
    QStringList expectedTables = expectedSchema().keys();
    // Both lists get the same order, since the query and the map sort by their own rules. Case is
    // ignored only for sorting; the comparison below still demands the exact spelling.
    std::sort(tables.begin(), tables.end(), [](auto &a, auto &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    std::sort(expectedTables.begin(), expectedTables.end(), [](auto &a, auto &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(tables, expectedTables);

    for (auto it = expectedSchema().begin(); it != expectedSchema().end(); ++it)
        EXPECT_EQ(columnsOf(db, it.key()), it.value()) << it.key().toStdString();
}

TEST_F(TemplateTest, RowIdKeysAreIntegerKeysThatAreNeverGivenTwice)
{
    RawDb db(copyOfTemplate());
    // The tables whose key the library hands out, each with the name of its key column.
    const QList<QPair<QString, QString>> keys = {
        {"tblSource", "ID"},     {"tblSourceCategory", "categoryID"}, {"tblItem", "ID"},
        {"tblWord", "ID"},       {"tblCrawl", "crawlID"},             {"tblLink", "linkID"},
        {"tblItemWord", "id"},
    };
    for (const auto &[table, key] : keys) {
        SCOPED_TRACE(table.toStdString());
        // An INTEGER PRIMARY KEY is the row id: the last-insert id of an insertion.
        ASSERT_EQ(db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)), SQLITE_OK);
        // If the named column is the row id, it holds exactly this number. A key column of any
        // other kind would stay NULL under DEFAULT VALUES.
        const qint64 first = sqlite3_last_insert_rowid(db.handle());
        EXPECT_EQ(db.value(QStringLiteral("SELECT %1 FROM %2").arg(key, table)).toLongLong(), first);
        // For this table only the row-id property is checked, not whether an id can come back
        // after a deletion.
        if (table == "tblItemWord")
            continue;
        // The table is empty again after this. A plain INTEGER PRIMARY KEY takes the largest
        // existing id plus one and would give 1 a second time; AUTOINCREMENT remembers the 1 and
        // gives 2. Rows elsewhere that still hold an old id can then not point to a new row.
        ASSERT_EQ(db.exec(QStringLiteral("DELETE FROM %1").arg(table)), SQLITE_OK);
        ASSERT_EQ(db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)), SQLITE_OK);
        EXPECT_GT(sqlite3_last_insert_rowid(db.handle()), first) << "an id was given twice";
    }
}

// The insertions of the store name only some columns; the others must come out as the reads
// expect them (the reading-log export selects private = 0 and uploaded = 0).
TEST_F(TemplateTest, InsertionsLeaveTheColumnsTheStoreReliesOnAtTheirDefaults)
{
    RawDb db(copyOfTemplate());
    // The first row of each table gets id 1, and the next two insertions rely on that: the source
    // names category 1 and the article names source 1. Without these parents the inner joins below
    // would find nothing.
    ASSERT_EQ(db.exec("INSERT INTO tblSourceCategory (categoryName,parentID,DateAdded) VALUES('News',0,'')"), SQLITE_OK);
    ASSERT_EQ(db.exec("INSERT INTO tblSource (title,url,categoryID,description,userid, dateadded,score,showpopup,"
                      "autoupdate,cssfile,image,language,parseerror,userscore,sourcetype,httpContentLength,"
                      "dateupdated,domainname) VALUES('Feed','http://a/',1,'',-1,'',0,0,1,'','','en',0,0,0,0,'','')"),
              SQLITE_OK);
    ASSERT_EQ(db.exec("INSERT INTO tblItem (title,url,description,sourceID,htmldescription,crawlID,author,published,"
                      "guid,dateadded,comment,flesch,words,images,itemsize,preposition ,verb ,adverb ,adjective ,"
                      "noun ,pronoun ,unknown ,male ,female,markItem,dateadded_daynum,score,media,permalinksource,"
                      "readtime)  VALUES('t','u','d',1,'h',-1,'a','p','g1','','c',0,0,0,0,0,0,0,0,0,0,0,0,0,1,"
                      "40000,-1,'','',0);"),
              SQLITE_OK);
    // The insertion did not name this column. A NULL here would not satisfy "private = 0", and the
    // source would silently drop out of the export.
    EXPECT_EQ(db.value("SELECT private FROM tblSource"), "0");
    // These four columns were not named either. The flag defaults to -1 and two others to 0, while
    // the date of the last reading has no default and stays NULL.
    EXPECT_EQ(db.rows("SELECT flagID, uploaded, interest, DateLastRead FROM tblItem"),
              (QList<QStringList>{{"-1", "0", "0", "<null>"}}));

    // Read, scored, not uploaded: the export finds it.
    ASSERT_EQ(db.exec("UPDATE tblItem SET readtime=30, score=5"), SQLITE_OK);
    // The article was inserted with readtime 0 and score -1, which this condition excludes, hence
    // the update before it. The join to tblSourceType also needs the seed row for type 0, as an
    // inner join drops a source whose type has no row.
    EXPECT_EQ(db.value("SELECT count(*) FROM tblItem i INNER JOIN tblSource s ON s.id = i.SourceID "
                       "INNER JOIN tblSourceCategory sc ON sc.categoryID = s.categoryID "
                       "INNER JOIN tblSourceType st ON s.sourceType = st.sourceTypeID "
                       "WHERE i.uploaded = 0 AND s.private = 0 AND (i.readtime > 0 AND i.score >= 0)"),
              "1");
}

TEST_F(TemplateTest, ContentLengthComesBackAsWritten)
{
    RawDb db(copyOfTemplate());
    // The two rows together pin a column that converts nothing. An INTEGER column would turn
    // '00123' into 123, and a TEXT column would turn 1234 into text.
    ASSERT_EQ(db.exec("INSERT INTO tblSource (ID, httpContentLength) VALUES (1, 1234)"), SQLITE_OK);
    ASSERT_EQ(db.exec("INSERT INTO tblSource (ID, httpContentLength) VALUES (2, '00123')"), SQLITE_OK);
    EXPECT_EQ(db.rows("SELECT httpContentLength, typeof(httpContentLength) FROM tblSource ORDER BY ID"),
              (QList<QStringList>{{"1234", "integer"}, {"00123", "text"}}));
}

TEST_F(TemplateTest, OneArticlePerGuidAndOneRowPerLinkAndArticle)
{
    RawDb db(copyOfTemplate());
    ASSERT_EQ(db.exec("INSERT INTO tblItem (guid) VALUES ('g')"), SQLITE_OK);
    // Only the exact guid repeats here. The library answers its basic result code unless extended
    // codes are switched on, so the comparison with SQLITE_CONSTRAINT holds for a unique index.
    EXPECT_EQ(db.exec("INSERT INTO tblItem (guid) VALUES ('g')"), SQLITE_CONSTRAINT);
    ASSERT_EQ(db.exec("INSERT INTO tblLinkOnItem (itemID,linkID) VALUES(1,2)"), SQLITE_OK);
    // It is the pair that must be unique: an article may have many links and a link may stand on
    // many articles.
    EXPECT_EQ(db.exec("INSERT INTO tblLinkOnItem (itemID,linkID) VALUES(1,2)"), SQLITE_CONSTRAINT);
    // The same word may be stored twice (the lowest id wins when the dictionary is loaded).
    ASSERT_EQ(db.exec("INSERT INTO tblWord(word,wordtype) VALUES('w','unknown')"), SQLITE_OK);
    EXPECT_EQ(db.exec("INSERT INTO tblWord (word,wordtype) VALUES('w','exclude')"), SQLITE_OK);
}

// What the statements search is indexed; the query plan shows whether an index is used.
TEST_F(TemplateTest, SearchedColumnsAreIndexed)
{
    RawDb db(copyOfTemplate());
    // One statement for each search that must not read a whole table. LIKE ignores case by
    // default, so SQLite can use an index for the word search only if that index ignores case as
    // well.
    const QStringList searches = {
        "SELECT id FROM tblItem WHERE guid='x'",
        "SELECT id FROM tblItem WHERE sourceID=1",
        "SELECT id FROM tblItem WHERE dateadded_daynum >= 1 AND dateadded_daynum <= 2",
        "SELECT id FROM tblItemWord WHERE itemID=1",
        "SELECT id FROM tblItemWord WHERE wordID=1",
        "SELECT ID FROM tblWord WHERE word LIKE 'house' ORDER BY ID LIMIT 1",
        "SELECT linkID FROM tblLink WHERE url='x'",
        "SELECT itemID FROM tblLinkOnItem WHERE itemID=1 AND linkID=2",
        "SELECT itemID FROM tblSmartFeedItems WHERE sourceID=1",
        "SELECT wordID FROM tblOverAll WHERE crawlID IN (1,2)",
    };
    for (const QString &sql : searches) {
        QString plan;
        // The readable description of a plan step is the last column of its row. A plan can have
        // several steps, so they are joined before the search.
        for (const QStringList &row : db.rows("EXPLAIN QUERY PLAN " + sql))
            plan += row.last() + "\n";
        // SQLite says COVERING when the index alone holds every column the query needs, so either
        // wording counts. The whole plan is printed on failure, as it shows which table was
        // scanned.
        EXPECT_TRUE(plan.contains("USING INDEX") || plan.contains("USING COVERING INDEX"))
            << sql.toStdString() << "\n" << plan.toStdString();
    }
}

TEST_F(TemplateTest, HoldsTheSeedRows)
{
    RawDb db(copyOfTemplate());
    // Comparing the whole result also proves that there is exactly one version row.
    EXPECT_EQ(db.rows("SELECT DBVersion FROM tblVersion"), (QList<QStringList>{{"1"}}));
    // The order is numeric, with 10 after 9, which shows that the ids are stored as numbers. Names
    // and colours are compared as exact text.
    EXPECT_EQ(db.rows("SELECT flagID,flagName,colour FROM tblFlags ORDER BY flagID"),
              (QList<QStringList>{{"1", "Flag 1", "clMoneyGreen"},
                                  {"2", "Flag 2", "clSkyBlue"},
                                  {"3", "Flag 3", "clCream"},
                                  {"4", "Flag 4", "$00D0CECE"},
                                  {"5", "Flag 5", "$00B0FFFF"},
                                  {"6", "Flag 6", "$00FFDCF4"},
                                  {"7", "Flag 7", "$00DCF4FF"},
                                  {"8", "Flag 8", "$00E9B4CC"},
                                  {"9", "Flag 9", "$00B7B6E9"},
                                  {"10", "Flag 10", "$00F9FCE2"}}));
    // Every source type code the store writes has a name for the reading log.
    QStringList codes;
    // Rows with an empty name are left out, so a code that exists but has no name counts as
    // missing below.
    for (const QStringList &row : db.rows("SELECT sourceTypeID FROM tblSourceType WHERE typeName <> '' ORDER BY sourceTypeID"))
        codes << row[0];
    // Only these codes are demanded. Further rows in the table do not fail the test.
    for (const char *code : {"0", "1", "2", "3", "4", "6", "7", "8"})
        EXPECT_TRUE(codes.contains(code)) << code;
    // Together with the three seeded tables these are all the tables of the template, so a row
    // left behind while generating it would be noticed.
    for (const char *table : {"tblSource", "tblSourceCategory", "tblItem", "tblWord", "tblItemWord", "tblOverAll",
                              "tblBlogWord", "tblCategoryWord", "tblCrawl", "tblLink", "tblLinkOnItem",
                              "tblSmartFeedItems"})
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM %1").arg(table)), "0") << table;
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
}

// Tests the functions that run on a store when it is opened. They work through a TSQLite
// connection, and the result is checked through a separate plain one.
class SchemaOperationsTest : public ScratchTest {};

TEST_F(SchemaOperationsTest, GetDBVersionReadsTheVersionRowOrAnswersZero)
{
    const QString file = copyOfTemplate();
    {
        // The inner block closes this connection before the version row is deleted, so the second
        // reading comes from a new connection.
        TSQLite connection(file);
        EXPECT_EQ(GetDBVersion(connection), 1);
    }
    RawDb(file).exec("DELETE FROM tblVersion");
    TSQLite connection(file);
    // An empty version table is not an error for the caller: zero stands for an unknown version.
    EXPECT_EQ(GetDBVersion(connection), 0);
}

TEST_F(SchemaOperationsTest, AddMissingColumnAddsInterestOnceWithZeroInEveryRow)
{
    const QString file = copyOfTemplate();
    {
        // Puts the file into the state of a store without the column but with two rows, since
        // adding a column must also serve existing rows. The block closes the connection before
        // the function under test opens its own.
        RawDb db(file);
        ASSERT_EQ(db.exec("INSERT INTO tblItem (guid) VALUES ('a'); INSERT INTO tblItem (guid) VALUES ('b');"
                          "ALTER TABLE tblItem DROP COLUMN interest"),
                  SQLITE_OK);
        ASSERT_FALSE(columnsOf(db, "tblItem").contains("interest"));
    }
    // Two rounds stand for two program starts: the first adds the column and the second must find
    // it and leave it alone.
    for (int open = 0; open < 2; ++open) {
        TSQLite connection(file);
        ASSERT_TRUE(connection.isOpen());
        AddMissingColumn(connection, "interest", "tblItem");
    }
    RawDb db(file);
    EXPECT_EQ(columnsOf(db, "tblItem").count("interest"), 1);
    // The rows existed before the column did. They read 0 and not NULL because the column is added
    // with a default.
    EXPECT_EQ(db.rows("SELECT interest FROM tblItem"), (QList<QStringList>{{"0"}, {"0"}}));
    // Joining with a NULL gives NULL in SQL, so a column without a default would fail here instead
    // of passing with half the text.
    EXPECT_EQ(db.value("SELECT type || ' ' || dflt_value FROM pragma_table_info('tblItem') WHERE name='interest'"),
              "INTEGER 0");
    // Only the first probe failed.
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(SchemaOperationsTest, AddMissingColumnAddsNothingWhenTheProbeMeetsALock)
{
    const QString file = copyOfTemplate();
    RawDb(file).exec("ALTER TABLE tblItem DROP COLUMN interest");
    RawDb holder(file);
    // The exclusive transaction keeps the other connection from reading until the COMMIT below.
    ASSERT_EQ(holder.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    {
        TSQLite connection(file);
        AddMissingColumn(connection, "interest", "tblItem");
        // The probe fails here as well, but because of the lock. Only the result code tells this
        // from a missing column, so a busy store must not lead to an attempt to add one.
        EXPECT_EQ(connection.lastResult(), SQLITE_BUSY);
    }
    // The lock has to go before the result is checked, and the missing column must still be
    // missing.
    holder.exec("COMMIT");
    EXPECT_FALSE(columnsOf(holder, "tblItem").contains("interest"));
    // Each attempt of the probe writes one line. A statement tried after it would have met the
    // same lock and added more.
    EXPECT_EQ(logLines().size(), TSQLite::MaxAttempts);
}

TEST_F(SchemaOperationsTest, AddMissingColumnRefusesNamesThatAreNotIdentifiers)
{
    const QString file = copyOfTemplate();
    TSQLite connection(file);
    // Names of tables and columns cannot be bound as parameters and have to be put into the
    // statement text. This name would end the statement early and start another, and the next call
    // does the same with the table name.
    AddMissingColumn(connection, "x INTEGER); DROP TABLE tblFlags; --", "tblItem");
    AddMissingColumn(connection, "x", "tblItem; DROP TABLE tblFlags");
    RawDb db(file);
    // All ten seeded flags are still there, so neither of the second statements was run.
    EXPECT_EQ(db.value("SELECT count(*) FROM tblFlags"), "10");
    EXPECT_FALSE(columnsOf(db, "tblItem").contains("x"));
}


// ---- The indexes an older store gains at open ----

// The template's indexes as SQLite keeps their statements, by name.
QMap<QString, QString> indexesOf(RawDb &db)
{
    QMap<QString, QString> indexes;
    // Indexes that SQLite makes itself for a UNIQUE or PRIMARY KEY constraint have no statement
    // text. They cannot be dropped or created by hand, so they are left out.
    for (const QStringList &row : db.rows("SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"))
        indexes.insert(row[0], row[1]);
    return indexes;
}

// A store as an older template made it: rows, but no index beyond the row-id keys and no
// interest column.
class IndexUpgradeTest : public ScratchTest {
protected:
    QString olderStore(const QString &rowsSql)
    {
        const QString file = copyOfTemplate();
        RawDb db(file);
        // The names come from a finished copy, so dropping indexes does not disturb the loop. The
        // indexes go before the column, because SQLite refuses to drop a column that an index
        // uses.
        for (const QString &name : indexesOf(db).keys())
            EXPECT_EQ(db.exec(QStringLiteral("DROP INDEX %1").arg(name)), SQLITE_OK) << name.toStdString();
        EXPECT_EQ(db.exec("ALTER TABLE tblItem DROP COLUMN interest"), SQLITE_OK);
        // The rows come in after the unique indexes are gone. This allows a test to store repeated
        // keys that the current template would reject.
        EXPECT_EQ(db.exec(rowsSql), SQLITE_OK) << rowsSql.toStdString();
        EXPECT_TRUE(indexesOf(db).isEmpty());
        return file;
    }
};

TEST_F(IndexUpgradeTest, TheUpgradeKnowsEveryIndexOfTheTemplate)
{
    RawDb db(copyOfTemplate());
    QMap<QString, QString> known;
    // SQLite keeps the statement without IF NOT EXISTS, so these words are removed before the
    // comparison. Apart from them the text has to match exactly.
    for (const auto &[name, statement] : TemplateIndexes())
        known.insert(name, QString(statement).remove(QStringLiteral("IF NOT EXISTS ")));
    // An index added to the template but not to the upgrade list fails here, and so does one that
    // has a different definition in the two places.
    EXPECT_EQ(known, indexesOf(db));
}

TEST_F(IndexUpgradeTest, AnOlderStoreGainsTheColumnAndEveryIndexOnceKeepingItsRows)
{
    // The guids 'a' and 'A' differ only in case. Both rows must survive, so the unique index over
    // the guid has to tell them apart.
    const QString file = olderStore("INSERT INTO tblItem (ID, guid, score) VALUES (1, 'a', -1);"
                                           "INSERT INTO tblItem (ID, guid, score) VALUES (2, 'A', 5);"
                                           "INSERT INTO tblWord (word) VALUES ('Harbour');");
    QStringList created;
    {
        TSQLite connection(file);
        // The full upgrade runs first, and the call after it on the same connection must find
        // nothing to do. Its answer is the list of names it created.
        UpgradeSchema(connection);
        // Opened again: nothing left to make, and no statement fails.
        created = AddMissingIndexes(connection);
    }
    EXPECT_TRUE(created.isEmpty()) << created.join(", ").toStdString();
    RawDb db(file);
    QMap<QString, QString> expected;
    {
        // The copy needs its own name: under the default name it would replace the upgraded store
        // before that is checked.
        RawDb fresh(copyOfTemplate(QStringLiteral("template.db")));
        expected = indexesOf(fresh);
    }
    // Comparing names and statements with a new template shows that an upgraded store and a new
    // one end up with the same indexes.
    EXPECT_EQ(indexesOf(db), expected);
    EXPECT_EQ(db.rows("SELECT ID, guid, interest FROM tblItem ORDER BY ID"),
              (QList<QStringList>{{"1", "a", "0"}, {"2", "A", "0"}}));
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    // The probe for the missing column is the one failed statement.
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(IndexUpgradeTest, AUniqueIndexOverRepeatedKeysIsLeftOutAndTheOthersAreMade)
{
    // With the same guid in two rows, the unique index over that column cannot be built.
    const QString file = olderStore("INSERT INTO tblItem (ID, guid) VALUES (1, 'same');"
                                           "INSERT INTO tblItem (ID, guid) VALUES (2, 'same');");
    QStringList created;
    {
        TSQLite connection(file);
        created = AddMissingIndexes(connection);
    }
    EXPECT_FALSE(created.contains("ixItemGuid"));
    // Exactly one index is left out, so one failure does not stop the work on the rest.
    EXPECT_EQ(created.size(), int(TemplateIndexes().size()) - 1);
    RawDb db(file);
    EXPECT_FALSE(indexesOf(db).contains("ixItemGuid"));
    EXPECT_TRUE(indexesOf(db).contains("ixItemUnscored"));
    // The upgrade does not delete repeated articles to make room for the index; the user's rows
    // come first.
    EXPECT_EQ(db.value("SELECT count(*) FROM tblItem WHERE guid='same'"), "2");
    // The failed creation leaves one line, not MaxAttempts lines, so a violated constraint is not
    // retried the way a lock is.
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(IndexUpgradeTest, AStoreThatIsLockedGainsNoIndexAndIsTriedOnce)
{
    // No rows are needed here, as the lock alone decides the outcome. An empty script counts as
    // success.
    const QString file = olderStore(QString());
    RawDb holder(file);
    ASSERT_EQ(holder.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    {
        TSQLite connection(file);
        // The list names only what was really created, so an empty one also stands for a store
        // that could not be changed this time. The indexes stay missing and can be made at a later
        // opening.
        EXPECT_TRUE(AddMissingIndexes(connection).isEmpty());
    }
    holder.exec("COMMIT");
    EXPECT_TRUE(indexesOf(holder).isEmpty());
    // One statement met the lock through its retries; no index was tried after it.
    EXPECT_EQ(logLines().size(), TSQLite::MaxAttempts);
}

} // namespace
