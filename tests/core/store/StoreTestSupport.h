#pragma once
// Helpers of the store tests: each test works on a fresh copy of the generated template in a
// scratch folder that is also the current folder (the statement log lands there), through a
// store object and, for setting up and checking rows, a second plain connection.
#include "tests/core/sqlite/SqliteTestSupport.h"

#include "core/store/clsSQLite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>
#include <QVariant>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <memory>

namespace storetest {

using sqlitetest::RawDb;

// Pins the process's time zone (TZ) for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) : m_previous(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_had;
};

// Sets the process locale and Qt's default locale to German (decimal comma) for the life of the
// object. A system without a compiled German locale gets one built by localedef into the build
// tree, once for all runs.
class ScopedGermanLocale {
public:
    ScopedGermanLocale()
    {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            const QString base = QStringLiteral(QB_DIST_DIR "/../locales");
            if (!QFileInfo::exists(base + QStringLiteral("/de_DE.UTF-8/LC_NUMERIC"))) {
                QDir().mkpath(base);
                QTemporaryDir work(base + QStringLiteral("/build-XXXXXX"));
                const QString built = work.path() + QStringLiteral("/de_DE.UTF-8");
                QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"),
                                                                QStringLiteral("-f"), QStringLiteral("UTF-8"), built});
                QDir().rename(built, base + QStringLiteral("/de_DE.UTF-8")); // a parallel run may win
            }
            qputenv("LOCPATH", QFile::encodeName(base));
            m_ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        }
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~ScopedGermanLocale()
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
    // The C library and Qt both really write a decimal comma.
    bool active() const
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        return m_ok && QByteArray(buf) == "1,5" && QLocale().toString(1.5) == QLatin1String("1,5");
    }

private:
    bool m_ok = true;
};

// The services of the program as the tests give them: a reading speed, and mailbox rule sets that
// are opaque handles standing for their rules text.
class TestServices : public IStoreServices {
public:
    struct Rules {
        QString xml;
    };
    int ReadSpeedNormal() override { return readSpeed; }
    std::shared_ptr<TqxEmailFilters> EmailFiltersFromText(const QString &xml) override
    {
        auto rules = std::make_shared<Rules>(Rules{xml});
        return std::shared_ptr<TqxEmailFilters>(rules, reinterpret_cast<TqxEmailFilters *>(rules.get()));
    }
    QString EmailFiltersText(const TqxEmailFilters &rules) override
    {
        return reinterpret_cast<const Rules &>(rules).xml;
    }
    static std::shared_ptr<TqxEmailFilters> RulesOf(const QString &xml)
    {
        return TestServices().EmailFiltersFromText(xml);
    }
    static QString TextOf(const std::shared_ptr<TqxEmailFilters> &rules)
    {
        return rules ? reinterpret_cast<const Rules *>(rules.get())->xml : QStringLiteral("<no rule set>");
    }

    int readSpeed = 100;
};

class StoreTest : public sqlitetest::ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        services = std::make_shared<TestServices>();
        TqxSQLite::SetServices(services);
        m_path = copyOfTemplate();
        store = std::make_unique<TqxSQLite>(m_path);
        db = std::make_unique<RawDb>(m_path);
    }
    void TearDown() override
    {
        store.reset();
        db.reset();
        TqxSQLite::SetServices(nullptr);
        ScratchTest::TearDown();
    }

    // A second store on the same file, as another thread or the next start would make it.
    std::unique_ptr<TqxSQLite> anotherStore() const { return std::make_unique<TqxSQLite>(m_path); }

    const QString &dbPath() const { return m_path; }

    // Runs SQL on the plain connection; the test fails when it does not run.
    void exec(const QString &sql)
    {
        ASSERT_EQ(db->exec(sql), SQLITE_OK) << sql.toStdString() << ": " << sqlite3_errmsg(db->handle());
    }
    QList<QStringList> rows(const QString &sql) { return db->rows(sql); }
    QString value(const QString &sql) { return db->value(sql); }
    int count(const QString &table, const QString &where = QString())
    {
        return value(QStringLiteral("SELECT count(*) FROM %1%2").arg(table, where.isEmpty() ? QString() : u' ' + where))
            .toInt();
    }

    // A category and a feed in it, straight into the tables; answers the feed's id.
    int addFeedRow(int id, const QString &title, int categoryId = 1, int sourceType = 0)
    {
        if (value(QStringLiteral("SELECT count(*) FROM tblSourceCategory WHERE categoryID=%1").arg(categoryId)) == "0")
            exec(QStringLiteral("INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) "
                                "VALUES (%1, 'Category %1', 0)")
                     .arg(categoryId));
        exec(QStringLiteral("INSERT INTO tblSource (ID, title, url, categoryID, sourcetype, private, Score, "
                            "userscore) VALUES (%1, '%2', 'http://feed%1.example/rss', %3, %4, 0, 0, 0)")
                 .arg(id)
                 .arg(title)
                 .arg(categoryId)
                 .arg(sourceType));
        return id;
    }

    // An article row as a save leaves it (unread, never read, unscored), with the columns given
    // as "name=value" SQL pieces on top.
    void addItemRow(int id, int sourceId, const QStringList &columns = {})
    {
        QStringList names{QStringLiteral("ID"), QStringLiteral("sourceID"), QStringLiteral("guid"),
                          QStringLiteral("markItem"), QStringLiteral("readtime"), QStringLiteral("score")};
        QStringList values{QString::number(id), QString::number(sourceId), QStringLiteral("'guid-%1'").arg(id),
                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1")};
        for (const QString &c : columns) {
            const int eq = c.indexOf(u'=');
            const int at = names.indexOf(c.left(eq));
            if (at >= 0) {
                values[at] = c.mid(eq + 1);
            } else {
                names << c.left(eq);
                values << c.mid(eq + 1);
            }
        }
        exec(QStringLiteral("INSERT INTO tblItem (%1) VALUES (%2)").arg(names.join(u','), values.join(u',')));
    }

    // A fresh article as a feed reader makes it.
    static std::unique_ptr<TqxRSSItem> article(const QString &guid, int sourceId = 1)
    {
        auto item = std::make_unique<TqxRSSItem>();
        item->guid = guid;
        item->title = QStringLiteral("Title of ") + guid;
        item->url = QStringLiteral("http://example.org/") + guid;
        item->description = QStringLiteral("Description of ") + guid;
        item->htmldescription = QStringLiteral("<p>Description of ") + guid + QStringLiteral("</p>");
        item->sourceID = sourceId;
        item->crawlID = -1;
        return item;
    }

    static QStringList LogLines() { return logLines(); }

    std::shared_ptr<TestServices> services;
    std::unique_ptr<TqxSQLite> store;
    std::unique_ptr<RawDb> db;

private:
    QString m_path;
};

} // namespace storetest
