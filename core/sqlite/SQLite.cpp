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
        m_lastMessage = errorMessage(db);
        return;
    }
    m_lastMessage = db ? errorMessage(db) : QStringLiteral("out of memory");
    if (!QFileInfo::exists(databasePath))
        m_lastMessage += QStringLiteral(": \"%1\" does not exist").arg(databasePath);
    sqlite3_close(db);
}

TSQLite::~TSQLite()
{
    if (m_db) {
        sqlite3_interrupt(m_db);
        sqlite3_close_v2(m_db);
    }
}

bool TSQLite::RunStatement(const QString &sql, TStringList *table)
{
    return RunStatement(sql, QVariantList(), table);
}

bool TSQLite::RunStatement(const QString &sql, const QVariantList &params, TStringList *table)
{
    m_lastResult = 1;
    if (!m_isOpen)
        return false;

    bool raised = false;
    QString message;
    m_busy = true;
    m_table = table;
    if (table)
        table->Clear();
    m_busyCalls = 0;
    m_ownTransaction.offset = -1;
    try {
        const QByteArray script = sql.toUtf8();
        Position resume;
        bool retry = true;
        for (int attempt = 0; retry && attempt < MaxAttempts; ++attempt) {
            if (m_table)
                while (m_table->Count() > resume.tableRows)
                    m_table->Delete(m_table->Count() - 1);
            Attempt a;
            runScript(script, params, resume, a);
            m_lastResult = a.result;
            message = a.message;
            if (a.result == SQLITE_OK)
                break;
            appendToLog(attempt, sql, a.message);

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
        const Position here{int(next - base), pos.param, m_table ? m_table->Count() : 0};
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        const int prepared = sqlite3_prepare_v2(m_db, next, int(end - next), &raw, &tail);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, &sqlite3_finalize);
        if (prepared != SQLITE_OK)
            return fail(prepared, errorMessage(m_db), here);
        next = tail;
        if (!stmt)
            continue; // blanks or a comment

        const int needed = sqlite3_bind_parameter_count(stmt.get());
        if (pos.param + needed > params.size())
            return fail(SQLITE_RANGE, QStringLiteral("too few values for the parameters of the statement"),
                        here);
        for (int i = 0; i < needed; ++i) {
            const int bound = bindValue(stmt.get(), i + 1, params[pos.param + i]);
            if (bound != SQLITE_OK)
                return fail(bound, errorMessage(m_db), here);
        }
        pos.param += needed;
        // Values left over for no statement: refuse before the last statement runs.
        if (onlySeparators(next, end) && pos.param != params.size())
            return fail(SQLITE_RANGE, QStringLiteral("more values than parameters of the statement"), here);

        const bool wasInTransaction = inTransaction();
        const int columns = sqlite3_column_count(stmt.get());
        QStringList names;
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            if (!m_table && !OnRow)
                continue;
            if (names.isEmpty())
                for (int c = 0; c < columns; ++c)
                    names << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
            QStringList values;
            values.reserve(columns);
            for (int c = 0; c < columns; ++c)
                values << columnText(stmt.get(), c);
            CollectRow(values, names);
        }
        if (rc != SQLITE_DONE) {
            a.failedAtCommit = wasInTransaction && endsTransaction(stmt.get());
            return fail(rc, errorMessage(m_db), here);
        }
        if (!wasInTransaction && inTransaction())
            m_ownTransaction = here;
        else if (!inTransaction())
            m_ownTransaction.offset = -1;
    }
    if (pos.param != params.size())
        fail(SQLITE_RANGE, QStringLiteral("more values than parameters of the statement"),
             Position{int(script.size()), pos.param, m_table ? m_table->Count() : 0});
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
