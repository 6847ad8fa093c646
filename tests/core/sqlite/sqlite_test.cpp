// TSQLite: opening, result tables, bound values, the statement log, the retry loop against a
// second connection that holds a lock, and scripts that fail halfway.
#include "SqliteTestSupport.h"

#include "core/sqlite/SQLite.h"

#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <thread>

using sqlitetest::RawDb;
using sqlitetest::ScratchTest;

namespace {

const QString tableScript = QStringLiteral("CREATE TABLE t (v INTEGER, s TEXT);");

QStringList column(RawDb &db, const QString &sql)
{
    QStringList values;
    for (const QStringList &row : db.rows(sql))
        values << row[0];
    return values;
}

// A log line: date and time, attempt, SQL text, message. The SQL text may hold ";" itself,
// so the message is taken as what follows the SQL text.
struct LogLine {
    QString dateTime, attempt, sql, message;
};

LogLine parseLogLine(const QString &line, const QString &sql)
{
    LogLine l;
    const int first = line.indexOf(u';');
    const int second = line.indexOf(u';', first + 1);
    l.dateTime = line.left(first);
    l.attempt = line.mid(first + 1, second - first - 1);
    const QString rest = line.mid(second + 1);
    if (rest.startsWith(sql + u';')) {
        l.sql = sql;
        l.message = rest.mid(sql.size() + 1);
    }
    return l;
}

class SQLiteTest : public ScratchTest {};

TEST_F(SQLiteTest, OpensAnExistingDatabase)
{
    TSQLite connection(newDatabase(tableScript));
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(connection.lastResult(), 0);
    EXPECT_EQ(connection.version(), QString::fromUtf8(sqlite3_libversion()));
    EXPECT_FALSE(connection.busy());
}

// A missing file is not turned into an empty database: the connection stays closed, says why,
// and every statement fails without a log line.
TEST_F(SQLiteTest, AMissingDatabaseIsNotCreated)
{
    const QString missing = path("missing.db");
    TSQLite connection(missing);
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(connection.lastMessage().contains("does not exist")) << connection.lastMessage().toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    EXPECT_FALSE(connection.RunStatement("SELECT 1"));
    EXPECT_EQ(connection.lastResult(), 1);
    EXPECT_EQ(connection.LastInsertId(), -1);
    EXPECT_FALSE(connection.InterruptConnection());
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(SQLiteTest, ResultTableHasAHeaderRowThenOneRowPerResultRow)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    TStringList table;
    table.Add("left over");
    ASSERT_TRUE(connection.RunStatement("SELECT v, s FROM t", &table));
    EXPECT_EQ(table.Count(), 0) << "no rows: no header either";

    ASSERT_TRUE(connection.RunStatement(
        "INSERT INTO t VALUES (1, 'plain'); INSERT INTO t VALUES (2, NULL);"
        "INSERT INTO t VALUES (3, 'a, \"quoted\" text' || char(10) || 'second line'); INSERT INTO t VALUES (4, '');"));
    ASSERT_TRUE(connection.RunStatement("SELECT v, s, 0.5 AS half FROM t ORDER BY v", &table));
    ASSERT_EQ(table.Count(), 5);
    // Rows are comma texts; splitting them gives the columns back exactly.
    const QList<QStringList> expected = {
        {"v", "s", "half"},
        {"1", "plain", "0.5"},
        {"2", "", "0.5"},
        {"3", "a, \"quoted\" text\nsecond line", "0.5"},
        {"4", "", "0.5"},
    };
    for (int r = 0; r < table.Count(); ++r) {
        TStringList fields;
        fields.SetCommaText(table[r]);
        EXPECT_EQ(fields.ToQStringList(), expected[r]) << table[r].toStdString();
    }
    EXPECT_EQ(connection.columnValues().ToQStringList(), expected.last());
    EXPECT_EQ(connection.columnNames().ToQStringList(), expected.first());
}

TEST_F(SQLiteTest, EventsSeeEveryRowAndEveryStatement)
{
    TSQLite connection(newDatabase(tableScript));
    QStringList seen;
    int done = 0;
    connection.OnRow = [&](TSQLite *sender, int columns, const QString &values, const QString &names) {
        EXPECT_EQ(sender, &connection);
        seen << QStringLiteral("%1|%2|%3").arg(columns).arg(values, names);
    };
    connection.OnStatementDone = [&](TSQLite *) { ++done; };
    ASSERT_TRUE(connection.RunStatement("INSERT INTO t VALUES (7, 'x y')"));
    ASSERT_TRUE(connection.RunStatement("SELECT v, s FROM t"));
    EXPECT_FALSE(connection.RunStatement("SELECT nothing FROM t"));
    EXPECT_EQ(seen, QStringList{"2|7,\"x y\"|v,s"});
    EXPECT_EQ(done, 3);
}

TEST_F(SQLiteTest, LastInsertIdAndChanges)
{
    TSQLite connection(newDatabase("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER);"));
    ASSERT_TRUE(connection.RunStatement("INSERT INTO t (id, v) VALUES (41, 1); INSERT INTO t (v) VALUES (1)"));
    EXPECT_EQ(connection.LastInsertId(), 42);
    ASSERT_TRUE(connection.RunStatement("UPDATE t SET v = 2"));
    EXPECT_EQ(connection.changes(), 2);
}

// Bound values are values, whatever they hold.
TEST_F(SQLiteTest, BoundValuesCannotChangeTheStatement)
{
    const QString file = newDatabase("CREATE TABLE t (v, s TEXT);");
    TSQLite connection(file);
    const QString hostile = QStringLiteral("x'); DROP TABLE t; -- \u00e4\u20ac");
    ASSERT_TRUE(connection.RunStatement("INSERT INTO t VALUES (?, ?); INSERT INTO t VALUES (?, ?);",
                                        {QVariant(1.25), hostile, QVariant(), qint64(1) << 40}));
    RawDb db(file);
    EXPECT_EQ(db.rows("SELECT v, typeof(v), s FROM t ORDER BY rowid"),
              (QList<QStringList>{{"1.25", "real", hostile}, {"<null>", "null", "1099511627776"}}));

    TStringList table;
    ASSERT_TRUE(connection.RunStatement("SELECT s FROM t WHERE s LIKE ?", {QStringLiteral("%DROP%")}, &table));
    ASSERT_EQ(table.Count(), 2);
    TStringList row;
    row.SetCommaText(table[1]);
    EXPECT_EQ(row[0], hostile);
}

TEST_F(SQLiteTest, AWrongNumberOfValuesFailsAndAppliesNothing)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    EXPECT_FALSE(connection.RunStatement("INSERT INTO t (v) VALUES (?)", {}));
    EXPECT_EQ(connection.lastResult(), SQLITE_RANGE);
    EXPECT_FALSE(connection.RunStatement("BEGIN TRANSACTION; INSERT INTO t (v) VALUES (?); END TRANSACTION;", {1, 2}));
    RawDb db(file);
    EXPECT_EQ(db.value("SELECT count(*) FROM t"), "0");
}

TEST_F(SQLiteTest, AFailedStatementIsTriedOnceAndLogsOneLine)
{
    TSQLite connection(newDatabase(tableScript));
    const QString sql = QStringLiteral("SELEC v FROM t");
    EXPECT_FALSE(connection.RunStatement(sql));
    EXPECT_EQ(connection.lastResult(), SQLITE_ERROR);
    EXPECT_TRUE(connection.lastMessage().contains("syntax error"));

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    const LogLine line = parseLogLine(lines[0], sql);
    EXPECT_TRUE(QDateTime::fromString(line.dateTime, "yyyy-MM-dd hh:mm:ss").isValid()) << lines[0].toStdString();
    EXPECT_EQ(line.attempt, "0");
    EXPECT_EQ(line.sql, sql);
    EXPECT_EQ(line.message, connection.lastMessage());
}

TEST_F(SQLiteTest, ConnectionsOfSeveralThreadsLoseNoLogLine)
{
    const QString file = newDatabase(tableScript);
    constexpr int perThread = 50;
    auto work = [&](int n) {
        TSQLite connection(file);
        for (int i = 0; i < perThread; ++i)
            connection.RunStatement(QStringLiteral("SELECT broken%1 FROM t").arg(n));
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2 * perThread);
    for (const QString &line : lines)
        EXPECT_TRUE(line.contains(QRegularExpression("^[-0-9]+ [:0-9]+;0;SELECT broken[12] FROM t;no such column: broken[12]$")))
            << line.toStdString();
}

TEST_F(SQLiteTest, CancelRunningInterruptsTheRunningStatementOnly)
{
    TSQLite connection(newDatabase(tableScript));
    EXPECT_FALSE(connection.CancelRunning()) << "nothing runs";
    bool cancelled = false;
    connection.OnRow = [&](TSQLite *sender, int, const QString &, const QString &) {
        EXPECT_TRUE(sender->busy());
        cancelled = sender->CancelRunning();
    };
    // An endless row source: only the interruption ends it.
    EXPECT_FALSE(connection.RunStatement(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n"));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(connection.lastResult(), SQLITE_INTERRUPT);
    EXPECT_EQ(logLines().size(), 1) << "an interruption is not retried";
    connection.OnRow = nullptr;
    EXPECT_TRUE(connection.RunStatement("SELECT 1")) << "the next statement runs normally";
}

TEST_F(SQLiteTest, SystemErrorTextGivesTheSystemsMessage)
{
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    errno = EACCES;
    EXPECT_EQ(SystemErrorText(), "Permission denied");
}

// ---- Locks held by a second connection ------------------------------------------------------

class LockTest : public ScratchTest {};

TEST_F(LockTest, AStatementThatStaysLockedIsTriedTwentyTimes)
{
    const QString file = newDatabase(tableScript);
    RawDb holder(file);
    ASSERT_EQ(holder.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    TSQLite connection(file);
    const QString sql = QStringLiteral("INSERT INTO t (v) VALUES (1)");
    EXPECT_FALSE(connection.RunStatement(sql));
    EXPECT_EQ(connection.lastResult(), SQLITE_BUSY);

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), TSQLite::MaxAttempts);
    for (int i = 0; i < lines.size(); ++i) {
        const LogLine line = parseLogLine(lines[i], sql);
        EXPECT_EQ(line.attempt, QString::number(i));
        EXPECT_EQ(line.sql, sql);
        EXPECT_EQ(line.message, "database is locked");
    }
    holder.exec("COMMIT");
    EXPECT_EQ(holder.value("SELECT count(*) FROM t"), "0");
}

// With a busy timeout the connection asks its busy handler; the store's handler gives up
// after more than 100 calls, and the retry loop takes over.
TEST_F(LockTest, TheBusyHandlerDecidesHowLongToWait)
{
    const QString file = newDatabase(tableScript);
    RawDb holder(file);
    ASSERT_EQ(holder.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    TSQLite connection(file);
    connection.SetBusyTimeout(1000);
    EXPECT_EQ(connection.busyTimeout(), 1000);
    int highest = -1;
    connection.OnBusyWait = [&](TSQLite *, const QString &, int busyCount, bool &cancel) {
        highest = std::max(highest, busyCount);
        cancel = busyCount > 100;
    };
    EXPECT_FALSE(connection.RunStatement("INSERT INTO t (v) VALUES (1)"));
    EXPECT_EQ(highest, 101);
    EXPECT_GE(connection.busyCalls(), TSQLite::MaxAttempts * 102);
    EXPECT_EQ(logLines().size(), TSQLite::MaxAttempts);

    // Once the lock goes away while the handler is asked, the statement goes through.
    connection.OnBusyWait = [&](TSQLite *, const QString &, int busyCount, bool &) {
        if (busyCount == 3)
            holder.exec("COMMIT");
    };
    EXPECT_TRUE(connection.RunStatement("INSERT INTO t (v) VALUES (2)"));
    EXPECT_EQ(connection.busyCalls(), 4);
    EXPECT_EQ(column(holder, "SELECT v FROM t"), QStringList{"2"});
}

// A script meets a lock after some of its statements ran. The first attempt fails (the busy
// handler gives up once), the second succeeds (the lock goes away while it waits). Every row
// must be there exactly once, with one log line for the failed attempt.
struct LockedScriptCase {
    const char *name;
    const char *script;
    // When the second connection takes its lock: "before" the script, or "on row" when the
    // script's "SELECT 'lock'" hands over its row.
    const char *when;
    // "exclusive" (writers and readers wait) or "shared" (a reader: a commit waits).
    const char *lock;
};

void PrintTo(const LockedScriptCase &c, std::ostream *os) { *os << c.name; }

class LockedScriptTest : public ScratchTest, public ::testing::WithParamInterface<LockedScriptCase> {};

// The script as pieces, each statement one piece (as the store's batch runs): the same retry.
std::vector<TSqlPiece> piecesOf(const QString &script)
{
    std::vector<TSqlPiece> pieces;
    for (const QString &statement : script.split(u';', Qt::SkipEmptyParts))
        pieces.push_back(TSqlPiece{(statement + u';').toUtf8(), QVariantList()});
    return pieces;
}

TEST_P(LockedScriptTest, ARetryAppliesEveryStatementOnce)
{
  for (const bool asPieces : {false, true}) {
    SCOPED_TRACE(asPieces ? "as pieces" : "as one text");
    QFile::remove(TSQLite::LogFileName);
    const LockedScriptCase &c = GetParam();
    const QString file = newDatabase(tableScript, asPieces ? QStringLiteral("pieces.db") : QStringLiteral("test.db"));
    RawDb holder(file);
    auto takeLock = [&] {
        if (QByteArray(c.lock) == "exclusive")
            ASSERT_EQ(holder.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        else
            ASSERT_EQ(holder.exec("BEGIN; SELECT count(*) FROM t;"), SQLITE_OK);
    };
    if (QByteArray(c.when) == "before")
        takeLock();

    TSQLite connection(file);
    connection.SetBusyTimeout(1000);
    bool locked = false;
    connection.OnRow = [&](TSQLite *, int, const QString &values, const QString &) {
        if (values == "lock" && !locked && QByteArray(c.when) == "on row")
            takeLock();
        locked = true;
    };
    int calls = 0;
    connection.OnBusyWait = [&](TSQLite *, const QString &, int, bool &cancel) {
        ++calls;
        if (calls == 1)
            cancel = true;          // the first attempt fails
        else
            holder.exec("COMMIT");  // the second one gets through
    };

    const QString script = QString::fromUtf8(c.script);
    if (asPieces) {
        const std::vector<TSqlPiece> pieces = piecesOf(script);
        EXPECT_TRUE(connection.RunPieces(pieces)) << connection.lastMessage().toStdString();
    } else {
        EXPECT_TRUE(connection.RunStatement(script)) << connection.lastMessage().toStdString();
    }
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join("\n").toStdString();
    const LogLine line = parseLogLine(lines[0], script);
    EXPECT_EQ(line.attempt, "0");
    EXPECT_EQ(line.message, "database is locked");

    RawDb check(file);
    EXPECT_EQ(column(check, "SELECT v FROM t ORDER BY v"), (QStringList{"1", "2", "3"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LockedScriptTest,
    ::testing::Values(
        // Without a transaction each statement commits by itself: the retry goes on from the
        // statement that met the lock.
        LockedScriptCase{"Autocommit",
                         "INSERT INTO t (v) VALUES (1); SELECT 'lock'; INSERT INTO t (v) VALUES (2);"
                         "INSERT INTO t (v) VALUES (3);",
                         "on row", "exclusive"},
        // The commit meets a reader: the transaction stays open and only the commit is retried.
        LockedScriptCase{"AtCommit",
                         "BEGIN TRANSACTION;INSERT INTO t (v) VALUES (1);INSERT INTO t (v) VALUES (2);"
                         "INSERT INTO t (v) VALUES (3);END TRANSACTION;",
                         "before", "shared"},
        // A write inside the transaction meets the lock: the transaction is rolled back and
        // the script starts again from its BEGIN.
        LockedScriptCase{"InsideTransaction",
                         "BEGIN TRANSACTION;SELECT 'lock';INSERT INTO t (v) VALUES (1);INSERT INTO t (v) VALUES (2);"
                         "INSERT INTO t (v) VALUES (3);END TRANSACTION;",
                         "on row", "exclusive"}),
    [](const ::testing::TestParamInfo<LockedScriptCase> &info) { return std::string(info.param.name); });

// ---- Scripts that fail halfway ---------------------------------------------------------------

class ScriptTest : public ScratchTest {};

// A batch that opened its own transaction is all or nothing: a failure rolls it back and is
// reported, and the next batch does not commit its remains.
TEST_F(ScriptTest, ABatchThatFailsHalfwayAppliesNothing)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    EXPECT_FALSE(connection.RunStatement("BEGIN TRANSACTION;INSERT INTO t (v) VALUES (1);"
                                         "INSERT INTO nosuchtable VALUES (1);INSERT INTO t (v) VALUES (2);END TRANSACTION;"));
    EXPECT_EQ(connection.lastResult(), SQLITE_ERROR);
    EXPECT_TRUE(connection.lastMessage().contains("nosuchtable"));
    {
        RawDb db(file);
        EXPECT_EQ(db.value("SELECT count(*) FROM t"), "0");
    }
    EXPECT_TRUE(connection.RunStatement("BEGIN TRANSACTION;INSERT INTO t (v) VALUES (3);END TRANSACTION;"));
    EXPECT_EQ(logLines().size(), 1) << "the next batch starts without a left-over transaction";
    RawDb db(file);
    EXPECT_EQ(column(db, "SELECT v FROM t"), QStringList{"3"});
}

TEST_F(ScriptTest, AScriptWithoutTransactionKeepsWhatRanBeforeTheFailure)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    EXPECT_FALSE(connection.RunStatement("INSERT INTO t (v) VALUES (1); INSERT INTO nosuchtable VALUES (1);"
                                         "INSERT INTO t (v) VALUES (2);"));
    RawDb db(file);
    EXPECT_EQ(column(db, "SELECT v FROM t"), QStringList{"1"});
}

// A transaction that an earlier script opened and left open is closed by the next script that
// begins one: it fails once with "cannot start a transaction within a transaction", the open
// transaction is committed and the script runs again.
TEST_F(ScriptTest, ATransactionLeftOpenIsClosedByTheNextBegin)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    ASSERT_TRUE(connection.RunStatement("BEGIN TRANSACTION;INSERT INTO t (v) VALUES (1);"));
    const QString script = QStringLiteral("BEGIN TRANSACTION;INSERT INTO t (v) VALUES (2);END TRANSACTION;");
    EXPECT_TRUE(connection.RunStatement(script));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    const LogLine line = parseLogLine(lines[0], script);
    EXPECT_EQ(line.attempt, "0");
    EXPECT_EQ(line.message, "cannot start a transaction within a transaction");
    RawDb db(file);
    EXPECT_EQ(column(db, "SELECT v FROM t ORDER BY v"), (QStringList{"1", "2"}));
}

TEST_F(ScriptTest, AFailingRowHandlerEndsTheRunAndRollsBackItsTransaction)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    connection.OnRow = [](TSQLite *, int, const QString &, const QString &) { throw Exception("row handler failed"); };
    EXPECT_FALSE(connection.RunStatement("BEGIN TRANSACTION;INSERT INTO t (v) VALUES (1);SELECT 1;END TRANSACTION;"));
    EXPECT_EQ(connection.lastMessage(), "row handler failed");
    EXPECT_FALSE(connection.busy());
    connection.OnRow = nullptr;
    EXPECT_TRUE(connection.RunStatement("BEGIN TRANSACTION;INSERT INTO t (v) VALUES (2);END TRANSACTION;"));
    RawDb db(file);
    EXPECT_EQ(column(db, "SELECT v FROM t"), QStringList{"2"});
    EXPECT_TRUE(logLines().isEmpty());
}

} // namespace
