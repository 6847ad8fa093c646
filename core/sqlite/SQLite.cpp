#include "core/sqlite/SQLite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <sqlite3.h>

const QString TSQLite::LogFileName = QStringLiteral("SQLITELOG.txt");

namespace {

// Every connection of the process appends to the one log file.
std::mutex logLock;

// Longest wait of a new connection for another one that switches the file to WAL.
constexpr int SwitchTimeoutMs = 1000;

const QString cannotStartTransaction =
    QStringLiteral("cannot start a transaction within a transaction");

QString errorMessage(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// COMMIT and END keep the transaction open when they meet a lock, so they can be tried again.
bool endsTransaction(sqlite3_stmt *stmt)
{
    const QString text = QString::fromUtf8(sqlite3_sql(stmt)).trimmed();
    return text.startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("END"), Qt::CaseInsensitive);
}

int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// Nothing but blanks and semicolons up to the end of the script.
bool onlySeparators(const char *p, const char *end)
{
    for (; p < end; ++p)
        if (*p != ';' && !std::isspace(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)) : QString();
}

} // namespace

QString SystemErrorText(int code)
{
    if (code == -1)
        code = errno;
    char buffer[256] = {};
    // GNU strerror_r: answers a pointer to the text, which may or may not be the buffer.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    if (!text || !*text)
        return QStringLiteral("ERROR");
    return QString::fromLocal8Bit(text);
}

TSQLite::TSQLite(const QString &databasePath)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE: a path that names no database must not silently become
    // an empty one.
    const int rc = sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                                   nullptr);
    if (rc == SQLITE_OK) {
        m_db = db;
        m_version = QString::fromUtf8(sqlite3_libversion());
        m_isOpen = true;
        m_lastResult = 0;
        // WAL: commits append to the "-wal" file and need no wait for the disk with synchronous
        // NORMAL; readers and the writer do not block each other. The mode stays with the file.
        // While another connection holds a lock the switch fails, and that connection's mode
        // (or the next opening) decides; synchronous NORMAL belongs to this connection alone.
        m_lastMessage = errorMessage(db); // of the opening, not of the switches below
        // The switch to WAL takes the file for a moment: connections opened at the same time wait
        // for each other here rather than meeting the lock in their first statement.
        sqlite3_busy_timeout(db, SwitchTimeoutMs);
        execQuietly("PRAGMA journal_mode=WAL;");
        execQuietly("PRAGMA synchronous=NORMAL;");
        sqlite3_busy_timeout(db, 0);
        return;
    }
    m_lastMessage = db ? errorMessage(db) : QStringLiteral("out of memory");
    if (!QFileInfo::exists(databasePath))
        m_lastMessage += QStringLiteral(": \"%1\" does not exist").arg(databasePath);
    sqlite3_close(db);
}

// A statement kept for the next run of the same text: prepared once per connection.
struct TSQLite::CachedStatement {
    QByteArray text;            // the exact script bytes it was prepared from, through its end
    sqlite3_stmt *stmt = nullptr;
    bool inUse = false;         // a run that raises rows into a handler may start another run
};

namespace {

// Statements are found by this many first bytes of their text; shorter ones are not kept.
constexpr int StatementKeyLength = 16;
// More kept statements than this (texts built with numbers in them): start over.
constexpr size_t MaxKeptStatements = 256;

} // namespace

TSQLite::~TSQLite()
{
    if (m_db) {
        sqlite3_interrupt(m_db);
        forgetStatements();
        sqlite3_close_v2(m_db);
    }
}

void TSQLite::forgetStatements()
{
    std::vector<std::unique_ptr<CachedStatement>> kept;
    for (auto &entry : m_statements) {
        if (entry->inUse) {
            kept.push_back(std::move(entry));
            continue;
        }
        sqlite3_finalize(entry->stmt);
    }
    m_statements = std::move(kept);
    m_statementIndex.clear();
    for (auto &entry : m_statements)
        m_statementIndex[entry->text.left(StatementKeyLength)].append(entry.get());
}

TSQLite::CachedStatement *TSQLite::cachedAt(const char *next, const char *end)
{
    const qsizetype rest = end - next;
    if (rest < StatementKeyLength)
        return nullptr;
    const auto found = m_statementIndex.constFind(QByteArray::fromRawData(next, StatementKeyLength));
    if (found == m_statementIndex.constEnd())
        return nullptr;
    for (CachedStatement *entry : *found) {
        const qsizetype length = entry->text.size();
        if (entry->inUse || length > rest || std::memcmp(entry->text.constData(), next, size_t(length)) != 0)
            continue;
        // The same bytes up to a closing ";" parse into the same statement; without one the
        // statement must be all that is left.
        if (entry->text.endsWith(';') || length == rest)
            return entry;
    }
    return nullptr;
}

void TSQLite::keep(const char *text, const char *tail, sqlite3_stmt *stmt)
{
    if (m_statements.size() >= MaxKeptStatements)
        forgetStatements();
    auto entry = std::make_unique<CachedStatement>();
    entry->text = QByteArray(text, qsizetype(tail - text));
    entry->stmt = stmt;
    m_statementIndex[entry->text.left(StatementKeyLength)].append(entry.get());
    m_statements.push_back(std::move(entry));
}

bool TSQLite::RunStatement(const QString &sql, TStringList *table)
{
    const TSqlPiece script{sql.toUtf8(), QVariantList()};
    return runAll(&script, 1, table, nullptr);
}

bool TSQLite::RunStatement(const QString &sql, const QVariantList &params, TStringList *table)
{
    const TSqlPiece script{sql.toUtf8(), params};
    return runAll(&script, 1, table, nullptr);
}

bool TSQLite::RunPieces(const std::vector<TSqlPiece> &pieces)
{
    return runAll(pieces.data(), pieces.size(), nullptr, nullptr);
}

bool TSQLite::Query(const QString &sql, const QVariantList &params, TSqlRows &rows)
{
    rows.clear();
    const TSqlPiece script{sql.toUtf8(), params};
    return runAll(&script, 1, nullptr, &rows);
}

bool TSQLite::QueryEach(const QString &sql, const QVariantList &params,
                        const std::function<void(const TSqlRow &)> &each)
{
    m_each = &each;
    m_handedOver = 0;
    const TSqlPiece script{sql.toUtf8(), params};
    const bool done = runAll(&script, 1, nullptr, nullptr);
    m_each = nullptr;
    return done;
}

std::optional<bool> TSQLite::FindsRow(const QString &sql, const QString &value)
{
    if (!m_isOpen || value.isNull())
        return std::nullopt;
    const QByteArray text = sql.toUtf8();
    CachedStatement *kept = cachedAt(text.constData(), text.constData() + text.size());
    if (!kept || kept->inUse || kept->text.size() != text.size())
        return std::nullopt; // first use, or in use: the ordinary run prepares or waits
    sqlite3_stmt *const stmt = kept->stmt;
    if (sqlite3_bind_parameter_count(stmt) != 1)
        return std::nullopt;
    const QByteArray bytes = value.toUtf8();
    m_busy = true;
    m_busyCalls = 0;
    int rc = sqlite3_bind_text64(stmt, 1, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC,
                                 SQLITE_UTF8);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_busy = false;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return std::nullopt; // a lock or a failure: the ordinary run retries, logs and reports it
    // What an ordinary run leaves behind.
    m_lastResult = SQLITE_OK;
    m_changes = sqlite3_changes(m_db);
    if (OnStatementDone) {
        try {
            OnStatementDone(this);
        } catch (...) {
            return std::nullopt;
        }
    }
    m_lastMessage = errorMessage(m_db);
    return rc == SQLITE_ROW;
}

int TSQLite::collectedRows() const
{
    if (m_each)
        return m_handedOver;
    if (m_rows)
        return int(m_rows->size());
    return m_table ? m_table->Count() : 0;
}

void TSQLite::truncateRows(int count)
{
    if (m_rows && m_rows->size() > count)
        m_rows->resize(count);
    if (m_table)
        while (m_table->Count() > count)
            m_table->Delete(m_table->Count() - 1);
}

bool TSQLite::runAll(const TSqlPiece *pieces, size_t count, TStringList *table, TSqlRows *rows)
{
    m_lastResult = 1;
    if (!m_isOpen)
        return false;

    bool raised = false;
    QString message;
    m_busy = true;
    m_table = table;
    m_rows = rows;
    if (table)
        table->Clear();
    m_busyCalls = 0;
    m_ownTransaction.offset = -1;
    try {
        Position resume;
        bool retry = true;
        for (int attempt = 0; retry && attempt < MaxAttempts; ++attempt) {
            if (m_each && m_handedOver > resume.tableRows)
                break; // rows handed over cannot be taken back
            truncateRows(resume.tableRows);
            Attempt a;
            for (size_t p = size_t(resume.piece); p < count; ++p) {
                const Position from = p == size_t(resume.piece) ? resume : Position{0, 0, collectedRows(), int(p)};
                runScript(pieces[p].script, pieces[p].params, from, a);
                if (a.result != SQLITE_OK)
                    break;
            }
            m_lastResult = a.result;
            message = a.message;
            if (a.result == SQLITE_OK)
                break;
            QByteArray script;
            for (size_t p = 0; p < count; ++p)
                script += pieces[p].script;
            appendToLog(attempt, QString::fromUtf8(script), a.message);

            const bool locked = a.result == SQLITE_BUSY || a.result == SQLITE_LOCKED;
            retry = locked;
            if (locked)
                QThread::msleep(RetryDelayMs);

            bool cannotStart = a.message.compare(cannotStartTransaction, Qt::CaseInsensitive) == 0;
            resume = a.failedAt;
            if (m_ownTransaction.offset >= 0 && !(locked && a.failedAtCommit && inTransaction())) {
                // The script's own transaction: undo it and, when trying again, start it anew,
                // so nothing is applied twice.
                if (inTransaction())
                    execQuietly("ROLLBACK;");
                resume = m_ownTransaction;
                m_ownTransaction.offset = -1;
                cannotStart = false;
            }
            if (cannotStart) {
                // A transaction left open by an earlier script: close it and try again.
                execQuietly(";END TRANSACTION;");
                retry = true;
            }
        }
    } catch (const Exception &e) {
        raised = true;
        message = e.Message;
    } catch (const std::exception &e) {
        raised = true;
        message = QString::fromLocal8Bit(e.what());
    }
    if (m_ownTransaction.offset >= 0 && (raised || m_lastResult != SQLITE_OK) && inTransaction())
        execQuietly("ROLLBACK;");
    m_ownTransaction.offset = -1;
    if (raised && m_lastResult == SQLITE_OK)
        m_lastResult = SQLITE_ERROR;

    m_changes = sqlite3_changes(m_db);
    m_table = nullptr;
    m_rows = nullptr;
    m_busy = false;
    if (OnStatementDone && !raised) {
        try {
            OnStatementDone(this);
        } catch (const Exception &e) {
            raised = true;
            message = e.Message;
        } catch (const std::exception &e) {
            raised = true;
            message = QString::fromLocal8Bit(e.what());
        }
    }
    m_lastMessage = (raised || m_lastResult != SQLITE_OK) ? message : errorMessage(m_db);
    return !raised && m_lastResult == SQLITE_OK;
}

namespace {

// Gives a statement back when its run ends, however it ends: a kept one is reset for its next
// run, any other one finalized.
struct StatementUse {
    sqlite3_stmt *stmt = nullptr;
    bool *inUse = nullptr; // set for a kept statement
    ~StatementUse()
    {
        if (!stmt)
            return;
        if (inUse) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            *inUse = false;
        } else {
            sqlite3_finalize(stmt);
        }
    }
};

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(columnText(stmt, column));
    }
}

} // namespace

void TSQLite::runScript(const QByteArray &script, const QVariantList &params, Position pos,
                        Attempt &a)
{
    const char *const base = script.constData();
    const char *const end = base + script.size();
    const char *next = base + pos.offset;
    auto fail = [&](int result, const QString &message, const Position &at) {
        a.result = result;
        a.message = message;
        a.failedAt = at;
    };

    while (next < end) {
        const Position here{int(next - base), pos.param, collectedRows(), pos.piece};
        StatementUse use;
        if (CachedStatement *kept = cachedAt(next, end)) {
            kept->inUse = true;
            use.stmt = kept->stmt;
            use.inUse = &kept->inUse;
            next += kept->text.size();
        } else {
            sqlite3_stmt *raw = nullptr;
            const char *tail = nullptr;
            const int prepared = sqlite3_prepare_v3(m_db, next, int(end - next), SQLITE_PREPARE_PERSISTENT,
                                                    &raw, &tail);
            if (prepared != SQLITE_OK)
                return fail(prepared, errorMessage(m_db), here);
            const char *const text = next;
            next = tail;
            if (!raw)
                continue; // blanks or a comment
            use.stmt = raw;
            if (tail - text >= StatementKeyLength) {
                keep(text, tail, raw);
                CachedStatement *kept = m_statements.back().get();
                kept->inUse = true;
                use.inUse = &kept->inUse;
            }
        }
        sqlite3_stmt *const stmt = use.stmt;

        const int needed = sqlite3_bind_parameter_count(stmt);
        if (pos.param + needed > params.size())
            return fail(SQLITE_RANGE, QStringLiteral("too few values for the parameters of the statement"),
                        here);
        for (int i = 0; i < needed; ++i) {
            const int bound = bindValue(stmt, i + 1, params[pos.param + i]);
            if (bound != SQLITE_OK)
                return fail(bound, errorMessage(m_db), here);
        }
        pos.param += needed;
        // Values left over for no statement: refuse before the last statement runs.
        if (onlySeparators(next, end) && pos.param != params.size())
            return fail(SQLITE_RANGE, QStringLiteral("more values than parameters of the statement"), here);

        const bool wasInTransaction = inTransaction();
        int columns = -1;
        QStringList names;
        TSqlRow reused;
        // Every column call takes the connection's (recursive) mutex: held here for the whole row,
        // those are the owner's cheap re-entries. Not while a handler runs.
        sqlite3_mutex *const rowLock = sqlite3_db_mutex(m_db);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Counted once it runs: a kept statement is prepared again inside its first step when
            // the schema changed, and may then have other columns.
            if (columns < 0) {
                columns = sqlite3_column_count(stmt);
                reused.resize(columns);
            }
            if (m_each) {
                sqlite3_mutex_enter(rowLock);
                for (int c = 0; c < columns; ++c)
                    reused[c] = columnValue(stmt, c);
                sqlite3_mutex_leave(rowLock);
                ++m_handedOver;
                (*m_each)(reused);
                continue;
            }
            if (m_rows) {
                TSqlRow row;
                row.reserve(columns);
                sqlite3_mutex_enter(rowLock);
                for (int c = 0; c < columns; ++c)
                    row.append(columnValue(stmt, c));
                sqlite3_mutex_leave(rowLock);
                m_rows->append(std::move(row));
                continue;
            }
            if (!m_table && !OnRow)
                continue;
            if (names.isEmpty())
                for (int c = 0; c < columns; ++c)
                    names << QString::fromUtf8(sqlite3_column_name(stmt, c));
            QStringList values;
            values.reserve(columns);
            sqlite3_mutex_enter(rowLock);
            for (int c = 0; c < columns; ++c)
                values << columnText(stmt, c);
            sqlite3_mutex_leave(rowLock);
            CollectRow(values, names);
        }
        if (rc != SQLITE_DONE) {
            a.failedAtCommit = wasInTransaction && endsTransaction(stmt);
            return fail(rc, errorMessage(m_db), here);
        }
        if (!wasInTransaction && inTransaction())
            m_ownTransaction = here;
        else if (!inTransaction())
            m_ownTransaction.offset = -1;
    }
    if (pos.param != params.size())
        fail(SQLITE_RANGE, QStringLiteral("more values than parameters of the statement"),
             Position{int(script.size()), pos.param, collectedRows(), pos.piece});
}

void TSQLite::CollectRow(const QStringList &values, const QStringList &names)
{
    if (!m_table && !OnRow)
        return;
    m_columnNames.Clear();
    m_columnNames.AddStrings(names);
    m_columnValues.Clear();
    m_columnValues.AddStrings(values);
    const QString valuesText = m_columnValues.CommaText();
    const QString namesText = m_columnNames.CommaText();
    if (OnRow)
        OnRow(this, values.size(), valuesText, namesText);
    if (m_table) {
        if (m_table->Count() == 0)
            m_table->Add(namesText);
        m_table->Add(valuesText);
    }
}

int TSQLite::AskBusy(void *context, int busyCount)
{
    auto *self = static_cast<TSQLite *>(context);
    ++self->m_busyCalls;
    if (!self->OnBusyWait)
        return 1;
    bool cancel = false;
    try {
        self->OnBusyWait(self, QString(), busyCount, cancel);
    } catch (...) {
        return 0; // nothing may unwind through the library
    }
    return cancel ? 0 : 1;
}

bool TSQLite::HasColumn(const QString &table, const QString &column)
{
    if (!m_isOpen)
        return false;
    return sqlite3_table_column_metadata(m_db, nullptr, table.toUtf8().constData(), column.toUtf8().constData(),
                                         nullptr, nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

bool TSQLite::CancelRunning()
{
    if (!m_busy || !m_isOpen)
        return false;
    sqlite3_interrupt(m_db);
    m_busy = false;
    return true;
}

bool TSQLite::InterruptConnection()
{
    if (!m_isOpen)
        return false;
    sqlite3_interrupt(m_db);
    m_busy = false;
    return true;
}

void TSQLite::SetBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    if (!m_isOpen)
        return;
    sqlite3_busy_timeout(m_db, milliseconds);
    // One busy handler per connection: ours takes the place of the library's timed wait.
    if (milliseconds > 0)
        sqlite3_busy_handler(m_db, &TSQLite::AskBusy, this);
    else
        sqlite3_busy_handler(m_db, nullptr, nullptr);
}

int TSQLite::LastInsertId() const
{
    if (!m_isOpen)
        return -1;
    return static_cast<int>(sqlite3_last_insert_rowid(m_db));
}

bool TSQLite::Checkpoint()
{
    if (!m_isOpen)
        return false;
    int logFrames = -1, checkpointed = -1;
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed);
    m_lastMessage = errorMessage(m_db);
    return rc == SQLITE_OK && logFrames == checkpointed;
}

void TSQLite::SetAutoCheckpoint(int pages)
{
    if (m_isOpen)
        sqlite3_wal_autocheckpoint(m_db, pages);
}

bool TSQLite::CheckpointPassive()
{
    if (!m_isOpen)
        return false;
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    m_lastMessage = errorMessage(m_db);
    return rc == SQLITE_OK;
}

QString TSQLite::JournalMode()
{
    TSqlRows rows;
    if (!Query(QStringLiteral("PRAGMA journal_mode;"), {}, rows) || rows.isEmpty() || rows[0].isEmpty())
        return QString();
    return rows[0][0].toString();
}

bool BackupDatabase(const QString &from, const QString &to, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    sqlite3 *source = nullptr;
    if (sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = source ? errorMessage(source) : QStringLiteral("out of memory");
        sqlite3_close(source);
        return failed(why);
    }
    sqlite3 *target = nullptr;
    if (sqlite3_open_v2(to.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const QString why = target ? errorMessage(target) : QStringLiteral("out of memory");
        sqlite3_close(target);
        sqlite3_close(source);
        return failed(why);
    }
    sqlite3_busy_timeout(source, 5000);
    sqlite3_busy_timeout(target, 5000);
    QString why;
    if (sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main")) {
        const int stepped = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE)
            why = errorMessage(target);
    } else {
        why = errorMessage(target);
    }
    sqlite3_close(target);
    sqlite3_close(source);
    return why.isEmpty() ? true : failed(why);
}

bool TSQLite::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

void TSQLite::execQuietly(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

void TSQLite::appendToLog(int attempt, const QString &sql, const QString &message)
{
    std::lock_guard<std::mutex> guard(logLock);
    // The clock is read under the lock too, so that the time-zone look-ups of several
    // connections never overlap.
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        + u';' + QString::number(attempt) + u';' + sql + u';' + message + u'\n';
    const QByteArray bytes = line.toUtf8();
    QFile log(LogFileName);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(LogFileName, log.errorString()));
    if (log.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(LogFileName, log.errorString()));
}
