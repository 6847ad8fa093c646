#pragma once
// TSQLite: one connection to an SQLite database file. It runs SQL text (one statement or a
// script of several), collects result rows as text, retries statements that meet a locked
// database and appends every failed attempt to "SQLITELOG.txt" in the current folder.
//
// Text is handed to SQLite as UTF-8. Values can be bound to "?" placeholders, so that no
// value can change what a statement does.
//
// Speed: a connection keeps its prepared statements (one per statement text) and walks a script
// statement by statement, reusing them; Query hands rows over as typed values. Every connection
// runs in WAL journal mode with synchronous NORMAL: a commit appends to the "-wal" file without
// waiting for the disk, and a crash of the program loses nothing committed. A database file is
// copied, moved or replaced only after Checkpoint, or copied with BackupDatabase, so no committed
// page stays behind in a "-wal" file.
#include "platform/rtl/StringList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The system's message text for an error number; -1 stands for the calling thread's errno.
// "ERROR" when the system has no text for it.
QString SystemErrorText(int code = -1);

// One result row: a value per column in statement order; integers as qint64, floating values
// as double, texts (and blobs) as QString, NULL as an invalid QVariant.
using TSqlRow = QVariantList;
using TSqlRows = QList<TSqlRow>;

// A part of a script in UTF-8 with the values of its "?" placeholders.
struct TSqlPiece {
    QByteArray script;
    QVariantList params;
};

// Copies a database file through SQLite's backup API: a consistent copy that includes what is
// committed but still waits in the source's "-wal" file. The destination is replaced. Answers
// false (with the reason in error) when it cannot.
bool BackupDatabase(const QString &from, const QString &to, QString *error = nullptr);

class TSQLite {
public:
    // (sender, column count, values as comma text, names as comma text)
    using TRowEvent = std::function<void(TSQLite *sender, int columnCount, const QString &values,
                                         const QString &names)>;
    // (sender, object name, busy count, cancel): set cancel to stop waiting on the lock.
    using TBusyWaitEvent =
        std::function<void(TSQLite *sender, const QString &objectName, int busyCount, bool &cancel)>;
    using TNotifyEvent = std::function<void(TSQLite *sender)>;

    static constexpr int MaxAttempts = 20;     // tries of one statement that meets a lock
    static constexpr int RetryDelayMs = 100;   // sleep between two such tries
    static const QString LogFileName;          // "SQLITELOG.txt", in the current folder

    // Opens an existing database file; a missing file is not created: the connection then
    // stays closed and lastMessage says why. New databases are copies of the template.
    explicit TSQLite(const QString &databasePath);
    ~TSQLite();
    TSQLite(const TSQLite &) = delete;
    TSQLite &operator=(const TSQLite &) = delete;

    // Runs the SQL text (one or several statements). With a table, it is cleared and receives
    // a header row of column names followed by one row per result row, each row as the comma
    // text of its column values (NULL as empty text); no rows means no header either.
    // Answers true when the last attempt succeeded.
    //
    // A statement that meets a lock (SQLITE_BUSY/LOCKED) is tried up to MaxAttempts times,
    // RetryDelayMs apart; a retry never repeats work that is already committed: it resumes at
    // the failing statement, or at the start of the transaction the script opened (which is
    // rolled back first). A script that opened a transaction and fails for good rolls that
    // transaction back, so a failed batch leaves nothing half-applied.
    bool RunStatement(const QString &sql, TStringList *table = nullptr);
    // The same with values bound to the "?" placeholders of the script, in order across its
    // statements. Supported values: null, bool, integers, floating point, QString, QByteArray.
    bool RunStatement(const QString &sql, const QVariantList &params, TStringList *table = nullptr);
    // The pieces run as one script (UTF-8), without a table: the statements of each piece take
    // that piece's values. A long batch is thus neither joined nor converted again.
    bool RunPieces(const std::vector<TSqlPiece> &pieces);
    // The same, handing the result rows over as values (no header row): rows is cleared and
    // receives one row per result row of the script's statements.
    bool Query(const QString &sql, const QVariantList &params, TSqlRows &rows);
    // The same, handing each row to each as it is read, in one reused row (copy what you keep):
    // a long list is never held twice. A lock met before the first row is waited out as above;
    // one met after rows were handed over ends the run with the failure.
    bool QueryEach(const QString &sql, const QVariantList &params, const std::function<void(const TSqlRow &)> &each);

    // A statement with one "?" run for one text, as Query would run it once it has run before
    // (its prepared statement is kept): whether it gives a row. Nothing when it cannot say at
    // once (a first run, a lock, a failure): Query then runs it, with its retries and its log.
    std::optional<bool> FindsRow(const QString &sql, const QString &value);
    // Moves every committed page from the "-wal" file into the database file and empties the
    // "-wal" file (wal_checkpoint(TRUNCATE)). False when another connection's reading or writing
    // kept some pages back, or when not open.
    bool Checkpoint();
    // The journal mode in use ("wal", or "delete" etc. where WAL could not be switched on).
    QString JournalMode();
    // A commit that leaves the "-wal" file longer than this many pages checkpoints it (what no
    // reader holds back, without waiting); 0: never. SQLite's default is 1000.
    void SetAutoCheckpoint(int pages);
    // Moves the committed pages no reader holds back into the database file, without waiting for
    // other connections (the kind of checkpoint a commit makes). False when not open or failed.
    bool CheckpointPassive();

    // The table has the column, as the schema says without running a statement; false also when
    // the schema cannot be read (a lock) or the connection is not open.
    bool HasColumn(const QString &table, const QString &column);

    bool CancelRunning();          // interrupts a running statement; false when none runs
    bool InterruptConnection();    // interrupts the connection; false when not open
    void SetBusyTimeout(int milliseconds);
    int LastInsertId() const;      // row id of the last insertion (32 bits); -1 when not open

    const QString &lastMessage() const { return m_lastMessage; }
    bool isOpen() const { return m_isOpen; }
    bool busy() const { return m_busy.load(); }
    int lastResult() const { return m_lastResult; }
    const QString &version() const { return m_version; }
    int busyTimeout() const { return m_busyTimeout; }
    int changes() const { return m_changes; }
    int busyCalls() const { return m_busyCalls; }
    const TStringList &columnNames() const { return m_columnNames; }
    const TStringList &columnValues() const { return m_columnValues; }

    TRowEvent OnRow;
    TBusyWaitEvent OnBusyWait;
    TNotifyEvent OnStatementDone;

private:
    struct Position {
        int offset = 0;      // byte offset of a statement in the UTF-8 script
        int param = 0;       // index of its first parameter
        int tableRows = 0;   // rows the table held before it ran
        int piece = 0;       // the piece of the script it is in
    };
    struct Attempt {
        int result = 0;
        QString message;
        Position failedAt;
        bool failedAtCommit = false;
    };

    struct CachedStatement;
    bool runAll(const TSqlPiece *pieces, size_t count, TStringList *table, TSqlRows *rows);
    void runScript(const QByteArray &script, const QVariantList &params, Position from, Attempt &a);
    int collectedRows() const;
    void truncateRows(int count);
    // The kept statement whose text the script continues with at next, or null.
    CachedStatement *cachedAt(const char *next, const char *end);
    void keep(const char *text, const char *tail, sqlite3_stmt *stmt);
    void forgetStatements();
    void CollectRow(const QStringList &values, const QStringList &names);
    static int AskBusy(void *context, int busyCount);
    void appendToLog(int attempt, const QString &sql, const QString &message);
    bool inTransaction() const;
    void execQuietly(const char *sql);

    sqlite3 *m_db = nullptr;
    QString m_lastMessage;
    bool m_isOpen = false;
    std::atomic<bool> m_busy{false};
    int m_lastResult = 1;
    QString m_version;
    TStringList *m_table = nullptr;
    TSqlRows *m_rows = nullptr;
    const std::function<void(const TSqlRow &)> *m_each = nullptr;
    int m_handedOver = 0; // rows given to m_each in this run
    // Prepared statements of this connection by the first bytes of their text.
    std::vector<std::unique_ptr<CachedStatement>> m_statements;
    QHash<QByteArray, QList<CachedStatement *>> m_statementIndex;
    TStringList m_columnNames;
    TStringList m_columnValues;
    int m_busyTimeout = 0;
    int m_changes = 0;
    int m_busyCalls = 0;
    // Start of the transaction this run opened, while it is open; offset -1 when none.
    Position m_ownTransaction{-1, 0, 0, 0};
};
