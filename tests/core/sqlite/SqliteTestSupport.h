#pragma once
// Helpers of the SQLite tests: a scratch folder that is also the current folder (the log file
// lands there), copies of the generated template, and a second connection over the plain
// library for locks and checks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <ostream>
#include <string>

// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(" | ").toStdString() << ']'; }

namespace sqlitetest {

inline QString templatePath() { return QStringLiteral(QB_DIST_DIR "/clean.db"); }

// A second connection on the same file, through the library itself.
class RawDb {
public:
    explicit RawDb(const QString &path, bool create = false)
    {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(m_db);
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Runs SQL; answers the library's result code.
    int exec(const QString &sql)
    {
        char *error = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        sqlite3_free(error);
        return rc;
    }

    // Every row of a query, each as its column texts (NULL as "<null>").
    QList<QStringList> rows(const QString &sql)
    {
        QList<QStringList> result;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
            return result;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                row << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
            }
            result << row;
        }
        sqlite3_finalize(stmt);
        return result;
    }

    QString value(const QString &sql)
    {
        const auto r = rows(sql);
        return r.isEmpty() || r[0].isEmpty() ? QString() : r[0][0];
    }

private:
    sqlite3 *m_db = nullptr;
};

// Each test works in a folder of its own, which is also the current folder, so that parallel
// test processes never share a log file.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A fresh copy of the generated template.
    QString copyOfTemplate(const QString &name = QStringLiteral("test.db")) const
    {
        const QString target = path(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(templatePath(), target)) << "missing " << templatePath().toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // A new database holding what the script creates.
    QString newDatabase(const QString &script, const QString &name = QStringLiteral("test.db")) const
    {
        const QString target = path(name);
        QFile::remove(target);
        RawDb db(target, true);
        EXPECT_EQ(db.exec(script), SQLITE_OK) << script.toStdString();
        return target;
    }

    // The lines of the statement log in the current folder.
    static QStringList logLines()
    {
        QFile log(QStringLiteral("SQLITELOG.txt"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace sqlitetest
