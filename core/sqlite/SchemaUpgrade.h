#pragma once
// The two schema operations of the store: the schema version of a database and the one
// upgrade step run when a database is opened (a missing INTEGER column is added).
#include <QString>

class TSQLite;

// "SELECT DBVersion FROM tblVersion": the first row's value; 0 when there is no row.
int GetDBVersion(TSQLite &connection);

// Probes "SELECT <column> FROM <table>"; when that fails with SQLite's generic SQL error (1),
// adds the column as "INTEGER DEFAULT 0". A probe that fails for another reason (a lock after
// the retries) adds nothing. Names that are not plain identifiers are refused.
void AddMissingColumn(TSQLite &connection, const QString &columnName, const QString &tableName);
