// TSQLite's kept statements, rows handed over as values, WAL mode, checkpoints and the backup
// copy: the fast paths must give exactly what the plain paths give.
#include "SqliteTestSupport.h"

#include "core/sqlite/SQLite.h"

#include <QFileInfo>

using sqlitetest::RawDb;
using sqlitetest::ScratchTest;

namespace {

const QString tableScript = QStringLiteral("CREATE TABLE t (v INTEGER, s TEXT, r REAL);");

class SpeedPathsTest : public ScratchTest {};

// Statement texts that begin alike, repeat inside scripts, or end a script without ";": each
// run must execute the statement its own text says, with its own values.
TEST_F(SpeedPathsTest, KeptStatementsRunExactlyTheirOwnText)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    const QString insert = QStringLiteral("INSERT INTO t (v, s) VALUES (?, ?);");
    const QString insertTwice = insert + insert;
    struct Step {
        QString sql;
        QVariantList params;
    };
    const QList<Step> steps = {
        {insert, {1, "one"}},
        {insert, {2, "two"}},                                  // the kept statement again
        {insertTwice, {3, "three", 4, "four"}},                // twice in one script
        {QStringLiteral("INSERT INTO t (v, s) VALUES (?, ?)"), {5, "five"}}, // no ";": the rest of the script
        {QStringLiteral("INSERT INTO t (v, s) VALUES (?, ? || 'x');"), {6, "six"}}, // same beginning, longer
        {QStringLiteral("BEGIN TRANSACTION;") + insert + QStringLiteral("UPDATE t SET s = ? WHERE v = ?;")
             + QStringLiteral("END TRANSACTION;"),
         {7, "seven", "TWO", 2}},
        {insert, {8, "eight"}},
    };
    for (const Step &step : steps)
        ASSERT_TRUE(connection.RunStatement(step.sql, step.params)) << step.sql.toStdString() << ": "
                                                                    << connection.lastMessage().toStdString();
    RawDb check(file);
    EXPECT_EQ(check.rows("SELECT v, s FROM t ORDER BY v"),
              (QList<QStringList>{{"1", "one"}, {"2", "TWO"}, {"3", "three"}, {"4", "four"}, {"5", "five"},
                                  {"6", "sixx"}, {"7", "seven"}, {"8", "eight"}}));

    // A kept statement that fails leaves nothing bound or open behind it.
    EXPECT_FALSE(connection.RunStatement(insert, {9}));
    EXPECT_TRUE(connection.RunStatement(insert, {9, "nine"}));
    EXPECT_EQ(check.value("SELECT s FROM t WHERE v = 9"), "nine");
}

// A statement kept by the connection must follow a change of the table it reads.
TEST_F(SpeedPathsTest, KeptStatementsFollowSchemaChanges)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    const QString select = QStringLiteral("SELECT * FROM t ORDER BY v;");
    ASSERT_TRUE(connection.RunStatement("INSERT INTO t (v, s) VALUES (1, 'a');"));
    TSqlRows rows;
    ASSERT_TRUE(connection.Query(select, {}, rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].size(), 3);
    ASSERT_TRUE(connection.RunStatement("ALTER TABLE t ADD COLUMN extra INTEGER DEFAULT 7;"));
    ASSERT_TRUE(connection.Query(select, {}, rows));
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].size(), 4);
    EXPECT_EQ(rows[0][3], QVariant(qint64(7)));
}

TEST_F(SpeedPathsTest, QueryHandsRowsOverAsTypedValues)
{
    const QString file = newDatabase(tableScript);
    RawDb(file).exec("INSERT INTO t VALUES (42, 'text, with \"quotes\"', 0.25);"
                     "INSERT INTO t VALUES (NULL, NULL, NULL);"
                     "INSERT INTO t VALUES (-7, '', 5.0);");
    TSQLite connection(file);
    TSqlRows rows{{QVariant(1)}}; // cleared first
    ASSERT_TRUE(connection.Query("SELECT v, s, r FROM t ORDER BY rowid", {}, rows));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (TSqlRow{qint64(42), QStringLiteral("text, with \"quotes\""), 0.25}));
    EXPECT_FALSE(rows[1][0].isValid());
    EXPECT_FALSE(rows[1][1].isValid());
    EXPECT_FALSE(rows[1][2].isValid());
    EXPECT_EQ(rows[2], (TSqlRow{qint64(-7), QString(), 5.0}));
    EXPECT_EQ(rows[2][1].typeId(), QMetaType::QString);

    // No rows: an empty list; a failed statement: false and no rows.
    ASSERT_TRUE(connection.Query("SELECT v FROM t WHERE v > 100", {}, rows));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(connection.Query("SELECT nothing FROM t", {}, rows));
    EXPECT_TRUE(rows.isEmpty());
}

// Row by row, as long lists are read: the same typed values in the same order as Query, each
// statement of a script with its own columns.
TEST_F(SpeedPathsTest, QueryEachHandsOverWhatQueryGives)
{
    const QString file = newDatabase(tableScript);
    RawDb(file).exec("INSERT INTO t VALUES (42, 'text, with \"quotes\"', 0.25);"
                     "INSERT INTO t VALUES (NULL, NULL, NULL);"
                     "INSERT INTO t VALUES (-7, '', 5.0);"
                     "INSERT INTO t VALUES (8, 'last', NULL);");
    TSQLite connection(file);
    const struct {
        const char *sql;
        QVariantList params;
    } cases[] = {
        {"SELECT v, s, r FROM t ORDER BY rowid", {}},
        {"SELECT s, v FROM t WHERE v > ? ORDER BY v DESC", {0}},
        {"SELECT v FROM t WHERE v > 100", {}},
        {"SELECT v, s FROM t WHERE v = ?; SELECT r FROM t ORDER BY rowid;", {42}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        TSqlRows expected;
        ASSERT_TRUE(connection.Query(QString::fromUtf8(c.sql), c.params, expected));
        TSqlRows handed;
        ASSERT_TRUE(connection.QueryEach(QString::fromUtf8(c.sql), c.params,
                                         [&](const TSqlRow &row) { handed.append(row); }));
        EXPECT_EQ(handed, expected);
        for (int i = 0; i < handed.size(); ++i)
            for (int column = 0; column < handed[i].size(); ++column)
                EXPECT_EQ(handed[i][column].typeId(), expected[i][column].typeId()) << i << ", " << column;
    }
    int calls = 0;
    EXPECT_FALSE(connection.QueryEach("SELECT nothing FROM t", {}, [&](const TSqlRow &) { ++calls; }));
    EXPECT_EQ(calls, 0);
    // A handler that throws ends the run; the connection goes on working.
    EXPECT_FALSE(connection.QueryEach("SELECT v FROM t", {}, [&](const TSqlRow &) {
        ++calls;
        throw std::runtime_error("stop");
    }));
    EXPECT_EQ(calls, 1);
    TSqlRows rows;
    ASSERT_TRUE(connection.Query("SELECT count(*) FROM t", {}, rows));
    EXPECT_EQ(rows.value(0).value(0), QVariant(qint64(4)));
}

// Every connection switches the file to WAL with synchronous NORMAL; a checkpoint leaves nothing
// in the "-wal" file, and the backup copy holds what is committed but not yet checkpointed.
TEST_F(SpeedPathsTest, WalModeCheckpointAndBackup)
{
    const QString file = copyOfTemplate();
    TSQLite connection(file);
    EXPECT_EQ(connection.JournalMode(), "wal");
    TSqlRows rows;
    ASSERT_TRUE(connection.Query("PRAGMA synchronous;", {}, rows));
    EXPECT_EQ(rows.value(0).value(0), QVariant(qint64(1))); // NORMAL

    ASSERT_TRUE(connection.RunStatement("INSERT INTO tblSourceCategory (categoryName, parentID) VALUES (?, 0);",
                                        {QStringLiteral("Kept in the log")}));
    const QString wal = file + QStringLiteral("-wal");
    EXPECT_GT(QFileInfo(wal).size(), 0);

    const QString copy = path(QStringLiteral("copy.db"));
    QString error;
    ASSERT_TRUE(BackupDatabase(file, copy, &error)) << error.toStdString();
    EXPECT_EQ(RawDb(copy).value("SELECT count(*) FROM tblSourceCategory WHERE categoryName = 'Kept in the log'"), "1");
    EXPECT_EQ(RawDb(copy).value("PRAGMA integrity_check"), "ok");

    EXPECT_TRUE(connection.Checkpoint());
    EXPECT_EQ(QFileInfo(wal).size(), 0);
    // The database file alone now holds the row.
    const QString plainCopy = path(QStringLiteral("plain.db"));
    ASSERT_TRUE(QFile::copy(file, plainCopy));
    EXPECT_EQ(RawDb(plainCopy).value("SELECT count(*) FROM tblSourceCategory WHERE categoryName = 'Kept in the log'"),
              "1");

    EXPECT_FALSE(BackupDatabase(path(QStringLiteral("missing.db")), path(QStringLiteral("none.db")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// How many "-wal" pages a commit may leave before it checkpoints, and the checkpoint that waits for
// nobody: what the database file alone holds tells which pages were moved into it.
TEST_F(SpeedPathsTest, AutoCheckpointThresholdAndThePassiveCheckpoint)
{
    const QString file = copyOfTemplate();
    int copies = 0;
    auto inFileAlone = [&] {
        const QString plainCopy = path(QStringLiteral("plain%1.db").arg(++copies));
        EXPECT_TRUE(QFile::copy(file, plainCopy));
        return RawDb(plainCopy).value("SELECT count(*) FROM tblSourceCategory WHERE categoryName LIKE 'Row %'");
    };
    TSQLite connection(file);
    const QString insert = QStringLiteral("INSERT INTO tblSourceCategory (categoryName, parentID) VALUES (?, 0);");
    auto commitRows = [&](int from) {
        QString script = QStringLiteral("BEGIN TRANSACTION;");
        QVariantList params;
        for (int n = from; n < from + 200; ++n) {
            script += insert;
            params << QStringLiteral("Row %1 ").arg(n) + QString(200, u'x');
        }
        ASSERT_TRUE(connection.RunStatement(script + QStringLiteral("END TRANSACTION;"), params));
    };

    connection.SetAutoCheckpoint(0); // never: the rows stay in the "-wal" file
    commitRows(0);
    EXPECT_EQ(inFileAlone(), "0");
    EXPECT_TRUE(connection.CheckpointPassive());
    EXPECT_EQ(inFileAlone(), "200");

    connection.SetAutoCheckpoint(2); // the commit of more pages than that checkpoints on its own
    commitRows(200);
    EXPECT_EQ(inFileAlone(), "400");
    EXPECT_EQ(RawDb(file).value("PRAGMA integrity_check"), "ok");
}

} // namespace

// Pieces run as one script, each statement with its own values: what the joined text with all
// values in order gives, and all or nothing when one of them fails.
TEST_F(SpeedPathsTest, PiecesRunAsTheirJoinedScript)
{
    const QString file = newDatabase(tableScript);
    TSQLite connection(file);
    const QByteArray insert = "INSERT INTO t (v, s) VALUES (?, ?);";
    const std::vector<TSqlPiece> pieces = {
        {"BEGIN TRANSACTION;", {}},
        {insert, {1, QStringLiteral("one")}},
        {insert + "UPDATE t SET s = ? WHERE v = ?;", {2, QStringLiteral("two"), QStringLiteral("ONE"), 1}},
        {insert, {3, QVariant()}},
        {"END TRANSACTION;", {}},
    };
    ASSERT_TRUE(connection.RunPieces(pieces)) << connection.lastMessage().toStdString();
    RawDb check(file);
    EXPECT_EQ(check.rows("SELECT v, ifnull(s, 'null') FROM t ORDER BY v"),
              (QList<QStringList>{{"1", "ONE"}, {"2", "two"}, {"3", "null"}}));

    // A piece with a value too few, and one with a value too many: nothing of the batch stays.
    for (const QVariantList &wrong : {QVariantList{4}, QVariantList{4, QStringLiteral("four"), 5}}) {
        const std::vector<TSqlPiece> failing = {
            {"BEGIN TRANSACTION;", {}},
            {insert, {5, QStringLiteral("five")}},
            {insert, wrong},
            {insert, {6, QStringLiteral("six")}},
            {"END TRANSACTION;", {}},
        };
        EXPECT_FALSE(connection.RunPieces(failing));
        EXPECT_EQ(check.value("SELECT count(*) FROM t"), "3");
    }
    // Nothing left open: the next batch commits by itself.
    ASSERT_TRUE(connection.RunPieces({{"BEGIN TRANSACTION;", {}}, {insert, {7, "seven"}}, {"END TRANSACTION;", {}}}));
    EXPECT_EQ(check.value("SELECT s FROM t WHERE v = 7"), "seven");
}

// FindsRow answers as Query would, or not at all (a first run, a null text, a failure), so that
// the caller runs Query.
TEST_F(SpeedPathsTest, FindsRowAnswersAsQueryOrNotAtAll)
{
    const QString file = newDatabase(tableScript);
    RawDb(file).exec("INSERT INTO t (v, s) VALUES (1, 'guid-1'), (2, ''), (3, 'Gr\xc3\xbc\xc3\x9f""e');");
    TSQLite connection(file);
    const QString select = QStringLiteral("SELECT v FROM t WHERE s=?");
    EXPECT_FALSE(connection.FindsRow(select, QStringLiteral("guid-1")).has_value()); // not run before
    TSqlRows rows;
    ASSERT_TRUE(connection.Query(select, {QStringLiteral("nothing")}, rows));
    for (const QString &value : {QStringLiteral("guid-1"), QStringLiteral("GUID-1"), QStringLiteral("guid-1 "),
                                 QStringLiteral(""), QStringLiteral("Gr\u00fc\u00dfe"), QStringLiteral("absent")}) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(connection.Query(select, {value}, rows));
        const std::optional<bool> found = connection.FindsRow(select, value);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, !rows.isEmpty());
        EXPECT_EQ(connection.lastResult(), SQLITE_OK);
    }
    EXPECT_FALSE(connection.FindsRow(select, QString()).has_value()); // a null text binds NULL there

    // The table is gone: no answer, and nothing logged (Query, run next, reports the failure).
    RawDb(file).exec("ALTER TABLE t RENAME TO gone;");
    EXPECT_FALSE(connection.FindsRow(select, QStringLiteral("guid-1")).has_value());
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_FALSE(connection.Query(select, {QStringLiteral("guid-1")}, rows));
}
