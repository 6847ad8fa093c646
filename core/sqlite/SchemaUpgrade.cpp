/*
 * Brings the schema of an opened database up to the template: a missing tblItem column is added
 * first, then the missing indexes. Each step compares what the schema holds with what is wanted
 * and runs a changing statement only for a difference, so a second run over an upgraded database
 * changes nothing. Failures are not raised; the steps read the connection's lastResult to tell a
 * lock from an SQL error.
 */
#include "core/sqlite/SchemaUpgrade.h"

#include "core/sqlite/SQLite.h"

#include <QRegularExpression>

namespace {

bool isIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

} // namespace

int GetDBVersion(TSQLite &connection)
{
    TStringList table;
    // Row 0 of the table is the header of column names, so a value needs at least two rows.
    if (!connection.RunStatement(QStringLiteral("SELECT DBVersion FROM tblVersion"), &table)
        || table.Count() < 2)
        return 0;
    TStringList row;
    row.SetCommaText(table[1]);
    bool ok = false;
    // A NULL or non-numeric value fails the conversion and answers 0, the same as a missing row.
    const int version = row.Count() > 0 ? row[0].trimmed().toInt(&ok) : 0;
    return ok ? version : 0;
}

void AddMissingColumn(TSQLite &connection, const QString &columnName, const QString &tableName)
{
    // The names become part of the statements: only plain identifiers are let through.
    if (!isIdentifier(columnName) || !isIdentifier(tableName))
        return;
    // False can also mean that the schema could not be read, so it does not yet prove the column
    // missing; the probe below decides.
    if (connection.HasColumn(tableName, columnName))
        return;
    // The probe's rows are not needed: only whether it runs.
    if (connection.RunStatement(QStringLiteral("SELECT %1 FROM %2").arg(columnName, tableName)))
        return;
    // 1 is SQLITE_ERROR, which an unknown column gives. After a lock (5 or 6) the column may well
    // exist, so nothing is altered.
    if (connection.lastResult() == 1)
        connection.RunStatement(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER DEFAULT 0")
                                    .arg(tableName, columnName));
}

const QList<QPair<QString, QString>> &TemplateIndexes()
{
    // As data/clean.sql writes them; the template test compares the two.
    static const QList<QPair<QString, QString>> indexes = {
        {QStringLiteral("ixItemGuid"), QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ixItemGuid ON tblItem (guid)")},
        {QStringLiteral("ixItemSource"), QStringLiteral("CREATE INDEX IF NOT EXISTS ixItemSource ON tblItem (sourceID)")},
        {QStringLiteral("ixItemDayNum"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS ixItemDayNum ON tblItem (dateadded_daynum)")},
        {QStringLiteral("ixItemUnscored"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS ixItemUnscored ON tblItem (ID) WHERE score = -1 OR score IS NULL")},
        {QStringLiteral("ixWordWord"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS ixWordWord ON tblWord (word COLLATE NOCASE)")},
        {QStringLiteral("ixItemWordItem"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS ixItemWordItem ON tblItemWord (itemID)")},
        {QStringLiteral("ixItemWordWord"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS ixItemWordWord ON tblItemWord (wordID)")},
        {QStringLiteral("ixOverAllCrawl"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS ixOverAllCrawl ON tblOverAll (crawlID)")},
        {QStringLiteral("ixLinkUrl"), QStringLiteral("CREATE INDEX IF NOT EXISTS ixLinkUrl ON tblLink (url)")},
        {QStringLiteral("ixLinkOnItem"),
         QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ixLinkOnItem ON tblLinkOnItem (itemID, linkID)")},
        {QStringLiteral("ixSmartFeedSource"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS ixSmartFeedSource ON tblSmartFeedItems (sourceID)")},
    };
    return indexes;
}

QStringList AddMissingIndexes(TSQLite &connection)
{
    QStringList created;
    // One look at the schema: an up-to-date store runs no other statement.
    TSqlRows rows;
    if (!connection.Query(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type IN ('index', 'table')"),
                          {}, rows))
        return created;
    // Table and index names share this one list: it answers both whether an index exists and
    // whether its table does.
    QStringList present;
    for (const TSqlRow &row : rows)
        present << row.value(0).toString();
    for (const auto &[name, statement] : TemplateIndexes()) {
        if (present.contains(name))
            continue;
        // Over a table the database does not have, the statement would only fail.
        const QString table = statement.section(QStringLiteral(" ON "), 1).section(u' ', 0, 0);
        // For "... ixItemGuid ON tblItem (guid)" the text after " ON " is "tblItem (guid)", and
        // its first word is tblItem. A template statement must keep this spacing.
        if (!present.contains(table))
            continue;
        if (connection.RunStatement(statement)) {
            created << name;
            continue;
        }
        // Read before another statement runs, as it holds the result of the last one only. Any
        // other failure, such as repeated keys under a unique index, moves on to the next index.
        const int result = connection.lastResult();
        if (result == 5 || result == 6) // busy or locked after the retries: try again at the next open
            break;
    }
    return created;
}

void UpgradeSchema(TSQLite &connection)
{
    AddMissingColumn(connection, QStringLiteral("interest"), QStringLiteral("tblItem"));
    AddMissingIndexes(connection);
}
