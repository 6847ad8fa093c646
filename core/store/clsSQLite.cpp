// The store object itself: connection, batch, value rules and the schema operations.
#include "core/store/clsSQLite.h"

#include "core/Stringutils.h"
#include "core/sqlite/SQLite.h"
#include "core/sqlite/SchemaUpgrade.h"
#include "core/store/StoreValues.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

// Busy callbacks of one lock before the statement gives up and the retry loop takes over.
constexpr int MaxBusyCalls = 100;
constexpr int BusyTimeoutMs = 1000;
// AddToBatch runs what it holds once it holds more than this many statements.
constexpr int BatchFlushCount = 10;

const QByteArray BeginText = QByteArrayLiteral("BEGIN TRANSACTION;");
const QByteArray EndText = QByteArrayLiteral("END TRANSACTION;");

std::mutex servicesLock;
std::shared_ptr<IStoreServices> installedServices;

} // namespace

void TqxSQLite::SetServices(std::shared_ptr<IStoreServices> services)
{
    std::lock_guard<std::mutex> guard(servicesLock);
    installedServices = std::move(services);
}

std::shared_ptr<IStoreServices> TqxSQLite::Services()
{
    std::lock_guard<std::mutex> guard(servicesLock);
    return installedServices;
}

TqxSQLite::TqxSQLite(const QString &databasePath)
    : connection(std::make_unique<TSQLite>(databasePath)), stringUtils(std::make_unique<TStringutils>())
{
    connection->SetBusyTimeout(BusyTimeoutMs);
    connection->OnBusyWait = [](TSQLite *, const QString &, int busyCount, bool &cancel) {
        cancel = busyCount > MaxBusyCalls;
    };
    DatabasePath = databasePath;
}

TqxSQLite::TqxSQLite() : TqxSQLite(QStringLiteral("marlo.db")) {}

TqxSQLite::~TqxSQLite()
{
    connection->CancelRunning();
    connection.reset();
    categories.Clear();
    items->FreeItems();
}

// --- Running statements ---

bool TqxSQLite::run(const QString &sql, const QVariantList &params, TStringList *table)
{
    absentGuidKnown = false; // any statement may store it
    prefetchedGuids.clear();
    return connection->RunStatement(sql, params, table);
}

TSqlRows TqxSQLite::query(const QString &sql, const QVariantList &params, int *tableRows)
{
    absentGuidKnown = false;
    prefetchedGuids.clear();
    TSqlRows rows;
    connection->Query(sql, params, rows);
    if (tableRows) // as a result table counts them: a header row above the data rows
        *tableRows = rows.isEmpty() ? 0 : int(rows.size()) + 1;
    return rows;
}

void TqxSQLite::reportProgress(const QString &text, int position, int total, TCustomStorage *sender)
{
    if (OnProgress)
        OnProgress(sender, text, position, total);
}

// --- Batch ---

void TqxSQLite::BeginTransaction()
{
    // Statements already collected (by AddToBatch outside a batch) join the new transaction
    // rather than being dropped.
    if (batch.empty() || batch.front().script != BeginText)
        batch.insert(batch.begin(), TSqlPiece{BeginText, QVariantList()});
    inBatch = true;
}

bool TqxSQLite::CommitTransaction()
{
    bool applied = true;
    if (batchCount > 0) {
        connection->CancelRunning();
        if (batch.front().script == BeginText)
            batch.push_back(TSqlPiece{EndText, QVariantList()});
        absentGuidKnown = false; // any statement may store it
        applied = connection->RunPieces(batch);
    }
    prefetchedGuids.clear();
    batch.clear();
    batchGuids.clear();
    batchCount = 0;
    inBatch = false;
    return applied;
}

const QByteArray &TqxSQLite::utf8Statement(const QString &statement)
{
    // The statements come from a handful of texts: each converted once. A kept text holds its
    // characters, so no other text can take their place (and address) while it is kept.
    for (const auto &[text, utf8] : statementTexts)
        if (text.constData() == statement.constData() && text.size() == statement.size())
            return utf8;
    if (statementTexts.size() >= 16)
        statementTexts.erase(statementTexts.begin());
    statementTexts.emplace_back(statement, statement.toUtf8());
    return statementTexts.back().second;
}

void TqxSQLite::appendToBatch(const QString &statement, QVariantList &&params)
{
    absentGuidKnown = false;
    // Each statement keeps its own values: a batch of many thousand articles is run as it was
    // collected, never joined into one text or one list of values.
    batch.push_back(TSqlPiece{utf8Statement(statement), std::move(params)});
    ++batchCount;
}

void TqxSQLite::AddToBatch(const QString &statement, const QVariantList &params)
{
    appendToBatch(statement, QVariantList(params));
    if (batchCount > BatchFlushCount) {
        CommitTransaction();
        BeginTransaction();
    }
}

bool TqxSQLite::runOrCollect(const QString &sql, QVariantList &&params)
{
    connection->CancelRunning();
    if (inBatch) {
        appendToBatch(sql, std::move(params));
        return false;
    }
    return run(sql, params);
}

// --- Value rules ---

QString TqxSQLite::DateToIsoText(TDateTime date)
{
    if (date <= 0)
        return QString();
    const QDateTime local = plat::QDateTimeFromDateTime(date, Qt::LocalTime);
    const int offsetMinutes = local.offsetFromUtc() / 60;
    const int absolute = std::abs(offsetMinutes);
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1-%2-%3T%4:%5:%6%7%8:%9")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absolute / 60, 2, 10, QLatin1Char('0'))
        .arg(absolute % 60, 2, 10, QLatin1Char('0'));
}

QString TqxSQLite::NowAsIsoText() { return DateToIsoText(plat::Now()); }

int32_t TqxSQLite::DayNumber(TDateTime date) { return static_cast<int32_t>(std::trunc(date)); }

// --- Schema ---

int TqxSQLite::GetDBVersion() { return ::GetDBVersion(*connection); }

void TqxSQLite::AddMissingColumn(const QString &columnName, const QString &tableName)
{
    ::AddMissingColumn(*connection, columnName, tableName);
}

void TqxSQLite::UpgradeSchema() { ::UpgradeSchema(*connection); }
