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
    if (!connection.RunStatement(QStringLiteral("SELECT DBVersion FROM tblVersion"), &table)
        || table.Count() < 2)
        return 0;
    TStringList row;
    row.SetCommaText(table[1]);
    bool ok = false;
    const int version = row.Count() > 0 ? row[0].trimmed().toInt(&ok) : 0;
    return ok ? version : 0;
}

void AddMissingColumn(TSQLite &connection, const QString &columnName, const QString &tableName)
{
    // The names become part of the statements: only plain identifiers are let through.
    if (!isIdentifier(columnName) || !isIdentifier(tableName))
        return;
    // The probe's rows are not needed: only whether it runs.
    if (connection.RunStatement(QStringLiteral("SELECT %1 FROM %2").arg(columnName, tableName)))
        return;
    if (connection.lastResult() == 1)
        connection.RunStatement(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER DEFAULT 0")
                                    .arg(tableName, columnName));
}
