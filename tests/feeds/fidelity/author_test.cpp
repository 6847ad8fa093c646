// The author of an article, as each kind of feed names it, is stored with the article: RSS
// "author" and "dc:creator", RSS 1.0 (RDF) "dc:creator", Atom "author/name". Read through the
// same road as an update, into a copy of clean.db.
#include "../FeedsTestSupport.h"

#include "core/model/qxBaseSource.h"
#include "core/store/clsSQLite.h"
#include "feeds/ReadInRSS.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// Reads the author of the article with the lowest id through a read-only connection of its own.
// "(none)" comes back when the database can't be opened, the query fails or there is no row, while
// a NULL author gives an empty string, so the two failures look different in the test output.
QString storedAuthor(const QString &path)
{
    sqlite3 *db = nullptr;
    QString author = QStringLiteral("(none)");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT author FROM tblItem ORDER BY id", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            author = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // The column text belongs to the statement, so it is copied into author before this call.
        // The statement must go before the connection, because sqlite3_close refuses to close
        // while one is open; finalizing a null statement does nothing.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return author;
}

} // namespace

// Each feed is served over HTTP, loaded by TReadInRSS into a fresh database and read back with
// storedAuthor.
TEST(ArticleAuthor, EachKindOfFeedStoresItsAuthor)
{
    const QByteArray dc = " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
    // Puts the given elements at the end of a single item. The dc prefix is declared on the root
    // even for the plain author case; without it "dc:creator" would have an unbound prefix.
    const auto rss = [&](const QByteArray &item) {
        return "<?xml version=\"1.0\"?><rss version=\"2.0\"" + dc + "><channel><title>C</title>"
               "<link>http://c.test/</link><description>D</description><item><title>T</title>"
               "<link>http://c.test/1</link><guid>g1</guid><description>Text</description>" + item
               + "</item></channel></rss>";
    };
    struct Case {
        const char *name;
        const char *contentType;
        QByteArray body;
        const char *author;
    };
    const Case cases[] = {
        {"rss_author", "application/rss+xml", rss("<author>ann@c.test (Ann Lee)</author>"), "ann@c.test (Ann Lee)"},
        {"rss_dc_creator", "application/rss+xml", rss("<dc:creator>Bob Ray</dc:creator>"), "Bob Ray"},
        {"rdf_dc_creator", "application/rdf+xml",
         "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\"" + dc + "><channel rdf:about=\"http://c.test/\"><title>C</title>"
         "<link>http://c.test/</link><description>D</description></channel>"
         "<item rdf:about=\"http://c.test/1\"><title>T</title><link>http://c.test/1</link>"
         "<description>Text</description><dc:creator>Cy Fox</dc:creator></item></rdf:RDF>",
         "Cy Fox"},
        {"atom_author_name", "application/atom+xml",
         "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>F</title><id>urn:f</id>"
         "<updated>2007-05-14T00:00:00Z</updated><entry><title>T</title><id>urn:e1</id>"
         "<link href=\"http://c.test/1\"/><updated>2007-05-14T00:00:00Z</updated><summary>Text</summary>"
         "<author><name>Di Moss</name><email>di@c.test</email></author></entry></feed>",
         "Di Moss"},
    };
    HttpTestServer server;
    for (const Case &c : cases)
        server.serve(QStringLiteral("/%1.xml").arg(QLatin1String(c.name)), HttpResponse::ok(c.body, c.contentType));
    server.start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, so the first row can't be an article left by the case
        // before.
        feedstest::ScratchDatabase scratch;
        {
            // The block ends the store and the reader before the file is read back. The reader is
            // declared after the store it points to, so it is destroyed first.
            TqxSQLite store(scratch.path());
            TReadInRSS reader;
            reader.SetStore(&store);
            TqxBlogSource source;
            source.ID = 1;
            source.url = server.url(QStringLiteral("/%1.xml").arg(QLatin1String(c.name)));
            EXPECT_EQ(reader.LoadFeed(&source, true), 0);
        }
        EXPECT_EQ(storedAuthor(scratch.path()), QString::fromUtf8(c.author));
    }
}
