// Every statement text of the store is compiled against the generated template: a missing
// table or column, or a typo in a statement, fails here.
#include "SqliteTestSupport.h"

#include <QFile>
#include <QRegularExpression>

using sqlitetest::RawDb;
using sqlitetest::ScratchTest;

namespace {

struct StoreStatement {
    QString name;
    QString sql;
};

// Paragraphs of data/statements.sql: a "-- name" line followed by the statement.
QList<StoreStatement> loadStatements()
{
    QFile file(QStringLiteral(QB_TEST_DATA "/statements.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<StoreStatement> result;
    StoreStatement current;
    auto flush = [&] {
        if (!current.name.isEmpty())
            result << current;
        current = {};
    };
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'#'))
            continue;
        if (line.trimmed().isEmpty()) {
            flush();
        } else if (line.startsWith(QLatin1String("-- ")) && current.name.isEmpty()) {
            current.name = line.mid(3).trimmed();
        } else {
            current.sql += (current.sql.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        }
    }
    flush();
    return result;
}

// The store binds its values: its placeholders become "?".
QString withParameters(QString sql)
{
    sql.replace(QLatin1String("'%s'"), QLatin1String("?"));
    sql.replace(QLatin1String("%d"), QLatin1String("?"));
    sql.replace(QLatin1String("%f"), QLatin1String("?"));
    return sql;
}

class StoreStatementsTest : public ScratchTest {};

TEST_F(StoreStatementsTest, EveryStatementCompilesAgainstTheTemplate)
{
    const QList<StoreStatement> statements = loadStatements();
    ASSERT_GE(statements.size(), 80) << "fixture not read";
    RawDb db(copyOfTemplate());
    for (const StoreStatement &s : statements) {
        const QByteArray sql = withParameters(s.sql).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &stmt, &tail);
        EXPECT_EQ(rc, SQLITE_OK) << s.name.toStdString() << ": " << sqlite3_errmsg(db.handle()) << "\n"
                                 << sql.constData();
        if (stmt) {
            // One statement each: nothing may be left over after it.
            EXPECT_TRUE(QByteArray(tail).trimmed().isEmpty()) << s.name.toStdString();
            // Nothing placed in the text stays a "%" placeholder outside a LIKE pattern.
            EXPECT_FALSE(QString::fromUtf8(sql).contains(QRegularExpression("%[sdf]\\b")))
                << s.name.toStdString();
        }
        sqlite3_finalize(stmt);
    }
}

} // namespace
