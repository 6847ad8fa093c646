#pragma once
// The schema operations of the store: the schema version of a database and the upgrade run
// when a database is opened (a missing INTEGER column is added, and the template's indexes that
// a store made from an older template lacks).
#include <QString>
#include <QStringList>

class TSQLite;

// "SELECT DBVersion FROM tblVersion": the first row's value; 0 when there is no row.
int GetDBVersion(TSQLite &connection);

// Probes "SELECT <column> FROM <table>"; when that fails with SQLite's generic SQL error (1),
// adds the column as "INTEGER DEFAULT 0". A probe that fails for another reason (a lock after
// the retries) adds nothing. Names that are not plain identifiers are refused.
// A column that is already there is found in the schema without the probe (which reads every
// row of the table).
void AddMissingColumn(TSQLite &connection, const QString &columnName, const QString &tableName);

// The indexes of the template (data/clean.sql), by name, each as its CREATE statement with
// IF NOT EXISTS.
const QList<QPair<QString, QString>> &TemplateIndexes();

// Creates each template index the database lacks, one statement each: an index that cannot be
// made (a unique one over rows that repeat the key) is left out and logged, the others are still
// made. When the schema cannot be read, or a creation meets a lock, nothing more is tried.
// Answers the names of the indexes created.
QStringList AddMissingIndexes(TSQLite &connection);

// The upgrade at open: the column tblItem.interest, then the missing template indexes.
void UpgradeSchema(TSQLite &connection);
