// The schema operations of the store: the version and the one upgrade step run at open, and a
// store on a file that is not there.
#include "StoreTestSupport.h"

#include <QFileInfo>

namespace {

using storetest::StoreTest;

TEST_F(StoreTest, AMissingInterestColumnIsAddedOnceWithZeroInEveryRow)
{
    addFeedRow(1, "Feed");
    addItemRow(1, 1);
    addItemRow(2, 1);
    store.reset();
    exec("ALTER TABLE tblItem DROP COLUMN interest");

    store = anotherStore();
    store->AddMissingColumn("interest", "tblItem");
    EXPECT_EQ(rows("SELECT interest FROM tblItem ORDER BY ID"), (QList<QStringList>{{"0"}, {"0"}}));
    EXPECT_EQ(rows("SELECT type, dflt_value FROM pragma_table_info('tblItem') WHERE name='interest'"),
              (QList<QStringList>{{"INTEGER", "0"}}));
    // The probe's failure is the one logged statement.
    EXPECT_EQ(LogLines().size(), 1);

    // Opened again: the column is there, nothing is added or logged.
    store = anotherStore();
    store->AddMissingColumn("interest", "tblItem");
    EXPECT_EQ(LogLines().size(), 1);
    EXPECT_EQ(count("pragma_table_info('tblItem')", "WHERE name='interest'"), 1);
    // Reading an article's interest works as before.
    store->LogReading(1, 0, 3);
    EXPECT_EQ(value("SELECT interest FROM tblItem WHERE ID=1"), "3");
}

TEST_F(StoreTest, TheSchemaVersionIsTheFirstRowOfItsTableOrZero)
{
    EXPECT_EQ(store->GetDBVersion(), 1);
    exec("DELETE FROM tblVersion");
    EXPECT_EQ(store->GetDBVersion(), 0);
}

TEST_F(StoreTest, AStoreOnAMissingFileCreatesNothingAndFindsNothing)
{
    const QString missing = path("missing.db");
    TqxSQLite nowhere(missing);
    EXPECT_EQ(nowhere.DatabasePath, missing);
    nowhere.LoadSources();
    nowhere.LoadItems(0, false, 0, 0, 0, false);
    EXPECT_EQ(nowhere.sources.Count(), 0);
    EXPECT_EQ(nowhere.items->Count(), 0);
    EXPECT_EQ(nowhere.GetDBVersion(), 0);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
