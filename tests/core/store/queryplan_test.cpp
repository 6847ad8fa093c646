// The queries that run over many articles use the table's indexes: EXPLAIN QUERY PLAN shows no
// full scan of the article table for them (a store of 100,000 articles would read them all).
#include "StoreTestSupport.h"

#include "core/store/StoreStatements.h"

namespace {

using storetest::StoreTest;

class QueryPlanTest : public StoreTest {
protected:
    // The plan's lines; the statement's "?" get values so that it prepares.
    QStringList plan(const QString &sql)
    {
        QStringList lines;
        for (const QStringList &row : rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            lines << row.value(3);
        return lines;
    }
    // Each article query's plan: a full scan of the article table is a failure.
    void expectNoFullScan()
    {
        struct Case {
            const char *name;
            QString sql;
        };
        const QList<Case> cases = {
            {"one source's list", storesql::LoadItems(7, false, false, 0, false)},
            {"one source's list of some days", storesql::LoadItems(7, false, true, 0, false)},
            {"a read list", storesql::LoadItems(7, false, false, 0, true)},
            {"all articles of some days", storesql::LoadItems(0, false, true, 0, false)},
            {"an article", storesql::GetItem},
            {"a guid", storesql::ItemExists},
            {"articles by id", storesql::LoadItemsByIds({1, 2, 3})},
            {"the articles of a source to delete", storesql::DeleteSourceItems},
            {"the largest score of some days", storesql::GetMaxScoreInRange},
            {"the unscored articles", storesql::LoadUnscoredItems},
            {"the unscored articles of some days", storesql::LoadUnscoredItemsSince},
        };
        // A partial index holds only the rows its condition picks: scanning it visits no other.
        QStringList partialIndexes;
        for (const QStringList &row : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' "
                                                          "AND tbl_name='tblItem' AND sql LIKE '% WHERE %'")))
            partialIndexes << row.value(0);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const QString sql = QString(c.sql).replace(u'?', u'1');
            const QStringList lines = plan(sql);
            ASSERT_FALSE(lines.isEmpty()) << sql.toStdString();
            for (const QString &line : lines) {
                // "SCAN i" or "SCAN tblItem", also through an index: every row is visited.
                const QString table = line.section(u' ', 1, 1);
                const QString index = line.section(QLatin1String(" INDEX "), 1).section(u' ', 0, 0);
                const bool fullScan = line.startsWith(QLatin1String("SCAN "))
                                      && (table == QLatin1String("i") || table == QLatin1String("tblItem"))
                                      && !partialIndexes.contains(index);
                EXPECT_FALSE(fullScan) << line.toStdString() << "\n  in " << sql.toStdString();
            }
        }
    }
};

TEST_F(QueryPlanTest, ArticleQueriesFindTheirRowsThroughIndexes) { expectNoFullScan(); }

// A store made from an older template has no index beyond the row-id keys: the upgrade at open
// gives it the template's, so its queries run as a new store's do.
TEST_F(QueryPlanTest, AnOlderStoreUpgradedAtOpenFindsItsRowsThroughIndexes)
{
    store.reset();
    for (const QStringList &row : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' "
                                                      "AND sql IS NOT NULL")))
        exec(QStringLiteral("DROP INDEX %1").arg(row.value(0)));
    addFeedRow(7, "Feed");
    addItemRow(1, 7);
    addItemRow(2, 7, {"score=40"});
    ASSERT_EQ(plan(storesql::LoadUnscoredItems).join(u' ').contains(QLatin1String("ixItemUnscored")), false);

    store = anotherStore();
    store->UpgradeSchema();
    // An explained statement runs nothing, so it would not notice the new schema by itself.
    EXPECT_EQ(count("sqlite_master", "WHERE name='ixItemUnscored'"), 1);
    EXPECT_TRUE(plan(storesql::LoadUnscoredItems).join(u' ').contains(QLatin1String("ixItemUnscored")))
        << plan(storesql::LoadUnscoredItems).join(u'\n').toStdString();
    expectNoFullScan();
    // What the index picks is what the scan found.
    store->LoadUnscoredItems(-1);
    ASSERT_EQ(store->items->Count(), 1);
    EXPECT_EQ(store->items->GetItem(0)->id, 1);
}

} // namespace
