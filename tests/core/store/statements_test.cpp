// Every statement text of the store, fixed or built, is compiled against the generated template:
// a missing table or column or a typo fails here, before any operation runs it.
#include "StoreTestSupport.h"

#include "core/store/StoreStatements.h"

namespace {

using sqlitetest::RawDb;

struct Built {
    QString name;
    QString sql;
    int parameters; // what the store binds to it
};

// The built statements in every shape the store makes them.
QList<Built> builtStatements()
{
    using namespace storesql;
    const QList<int32_t> ids{3, 1, 2};
    return {
        {"MarkItemsInRange", MarkItemsInRange(ids), 2},
        {"MarkItemsInRange no ids", MarkItemsInRange({}), 2},
        {"LoadOverallWordsInRange", LoadOverallWordsInRange(ids), 0},
        {"LoadSourceWordsInRange", LoadSourceWordsInRange(ids), 1},
        {"LoadCategoryWordsInRange", LoadCategoryWordsInRange(ids), 1},
        {"GetMediaItems", GetMediaItems(ids, false), 0},
        {"GetMediaItems dates", GetMediaItems(ids, true), 2},
        {"MarkExportedUploaded", MarkExportedUploaded(ids), 0},
        {"ReadListQuery rebuild and/or/not", ReadListQuery(true, 2, 2, 1), 5},
        {"ReadListQuery new and", ReadListQuery(false, 1, 0, 0), 1},
        {"ReadListQuery new or", ReadListQuery(false, 0, 2, 0), 2},
        {"ReadListQuery not only", ReadListQuery(true, 0, 0, 2), 2},
        {"ReadListQuery new not only", ReadListQuery(false, 0, 0, 1), 1},
        {"ReadListQuery and not", ReadListQuery(false, 1, 0, 1), 2},
        {"Search all", Search(0, true, true, false), 0},
        {"Search one word descriptions", Search(1, false, true, false), 1},
        {"Search one word titles", Search(1, true, false, false), 1},
        {"Search words both dates", Search(2, true, true, true), 6},
        {"LoadItems deleted", LoadItems(0, true, false, 0, false), 0},
        {"LoadItems deleted limit", LoadItems(0, true, false, 10, false), 0},
        {"LoadItems source", LoadItems(5, false, false, 0, false), 1},
        {"LoadItems source dates limit", LoadItems(5, false, true, 50, false), 3},
        {"LoadItems read list", LoadItems(5, false, true, 0, true), 3},
        {"LoadItems all", LoadItems(0, false, false, 0, false), 0},
        {"LoadItems all dates", LoadItems(0, false, true, 100, false), 2},
        {"LoadListItems source", LoadListItems(5, false, false), 1},
        {"LoadListItems read list dates", LoadListItems(5, true, true), 3},
        {"LoadListItems all dates", LoadListItems(0, true, false), 2},
        {"LoadItemsByWords none", LoadItemsByWords(0, false), 0},
        {"LoadItemsByWords dates only", LoadItemsByWords(0, true), 2},
        {"LoadItemsByWords words", LoadItemsByWords(2, false), 2},
        {"LoadItemsByWords words dates", LoadItemsByWords(3, true), 5},
        {"LoadItemsByIds", LoadItemsByIds(ids), 0},
    };
}

class StoreStatementsTest : public sqlitetest::ScratchTest {
protected:
    // Compiles one statement; answers its parameter count, -1 when it does not compile.
    static int prepare(RawDb &db, const QString &name, const QString &text)
    {
        const QByteArray sql = text.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &stmt, &tail);
        EXPECT_EQ(rc, SQLITE_OK) << name.toStdString() << ": " << sqlite3_errmsg(db.handle()) << "\n"
                                 << sql.constData();
        if (!stmt)
            return -1;
        // One statement each: nothing may follow it.
        EXPECT_TRUE(QByteArray(tail).trimmed().isEmpty()) << name.toStdString();
        const int parameters = sqlite3_bind_parameter_count(stmt);
        sqlite3_finalize(stmt);
        return parameters;
    }
};

TEST_F(StoreStatementsTest, EveryFixedStatementCompiles)
{
    const auto &catalogue = storesql::Catalogue();
    ASSERT_GE(catalogue.size(), 60);
    RawDb db(copyOfTemplate());
    for (const auto &s : catalogue) {
        prepare(db, s.name, s.text);
        // Values are bound: no quoted placeholder of a formatting routine may remain.
        EXPECT_FALSE(s.text.contains(QLatin1String("%s")) || s.text.contains(QLatin1String("%d"))
                     || s.text.contains(QLatin1String("%f")))
            << s.name.toStdString();
    }
}

TEST_F(StoreStatementsTest, EveryBuiltStatementCompilesWithTheValuesTheStoreBinds)
{
    RawDb db(copyOfTemplate());
    for (const Built &b : builtStatements())
        EXPECT_EQ(prepare(db, b.name, b.sql), b.parameters) << b.name.toStdString() << "\n" << b.sql.toStdString();
}

TEST_F(StoreStatementsTest, StatementsWithoutAnyConditionAreNotBuilt)
{
    // A read list without words and a search with words but no part to look in find nothing:
    // the store runs no statement for them.
    EXPECT_TRUE(storesql::ReadListQuery(true, 0, 0, 0).isEmpty());
    EXPECT_TRUE(storesql::Search(2, false, false, true).isEmpty());
}

} // namespace
