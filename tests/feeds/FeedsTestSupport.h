#pragma once
// Helpers of the feed tests: generated feeds, a scratch copy of the database template, and a
// wait that keeps the main thread's loop turning while workers call into it.
#include "platform/rtl/Thread.h"
#include "tests/support/HttpTestServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace feedstest {

// An RSS 2.0 feed of `items` articles whose guids are "<prefix>-<n>" (n from 1), unless one is
// given for the first article.
inline QByteArray rssFeed(const QString &title, const QString &prefix, int items, const QString &firstGuid = QString())
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>";
    xml += "<title>" + title.toUtf8() + "</title><link>http://" + prefix.toUtf8() + ".test/</link>";
    xml += "<description>About " + title.toUtf8() + "</description><language>en</language>";
    for (int n = 1; n <= items; ++n) {
        const QString guid = n == 1 && !firstGuid.isEmpty() ? firstGuid : QStringLiteral("%1-%2").arg(prefix).arg(n);
        xml += "<item><title>" + title.toUtf8() + " article " + QByteArray::number(n) + "</title>";
        xml += "<link>http://" + prefix.toUtf8() + ".test/" + QByteArray::number(n) + "</link>";
        xml += "<guid>" + guid.toUtf8() + "</guid>";
        xml += "<pubDate>Tue, 04 Jan 2005 09:15:00 GMT</pubDate>";
        xml += "<description>&lt;p&gt;Text of article " + QByteArray::number(n) + " in " + title.toUtf8()
               + ". It has a sentence or two.&lt;/p&gt;</description></item>";
    }
    xml += "</channel></rss>\n";
    return xml;
}

// Serves a fixed document the way feed servers do: Last-Modified, and 304 when the request's
// If-Modified-Since is that date.
inline void serveFeed(qbtest::HttpTestServer &server, const QString &path, const QByteArray &xml,
                      const QByteArray &lastModified, int delayMs = 0)
{
    server.on(path, [xml, lastModified, delayMs](const qbtest::HttpRequest &request) {
        qbtest::HttpResponse response = request.header(QStringLiteral("If-Modified-Since")) == QString::fromLatin1(lastModified)
                                            ? qbtest::HttpResponse::withStatus(304)
                                            : qbtest::HttpResponse::ok(xml, "application/rss+xml");
        response.withHeader("Last-Modified", lastModified);
        response.delayMs = delayMs;
        return response;
    });
}

// Serves the calls workers make on the main thread, as they come, until the condition holds
// (checked after each call; change it only inside such calls or before waiting). The calls are
// taken straight from the dispatcher, not through Qt's event queue.
inline void waitUntil(const std::function<bool()> &done) { plat::MainThreadDispatcher::instance().WaitUntil(done); }

// Runs the calls that wait for the main thread now, without waiting for more.
inline void runPendingCalls() { plat::MainThreadDispatcher::instance().ProcessPending(); }

// The first column of the first row of a query on the database file; -1 when it fails.
inline int queryInt(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// A scratch folder that is the current folder for the test's life, with a copy of clean.db.
class ScratchDatabase {
public:
    ScratchDatabase() : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        m_path = m_dir.filePath(QStringLiteral("quillbox.db"));
        const QString source = QStringLiteral(QB_DIST_DIR "/clean.db");
        EXPECT_TRUE(QFile::copy(source, m_path)) << "missing " << source.toStdString();
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    ~ScratchDatabase() { QDir::setCurrent(m_previous); }
    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_path;
};

} // namespace feedstest
