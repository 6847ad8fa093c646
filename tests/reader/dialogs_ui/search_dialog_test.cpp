// The search window over a real database.
#include "core/model/BlogItem.h"
#include "core/model/qxBaseSource.h"
#include "core/model/qxCategoryCollection.h"
#include "core/model/qxRSSItem.h"
#include "core/store/clsSQLite.h"
#include "reader/SearchResults.h"
#include "reader/ui/formSearch.h"
#include "tests/support/PumpUntil.h"
#include "ui_formSearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The database is filled through the store classes first and then searched through the dialog
// alone. Three searches on the same dialog follow, each waited for with Searching(), and each
// starts from the boxes and words the one before left behind.
TEST(SearchDialog, FindsStoredArticlesInAThreadAndShowsOneOnDoubleClick)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quillbox.db");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path));
    // QFile::copy takes over the permissions of its source, so a read-only original would give a
    // copy that cannot be written to.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The store is destroyed at the end of this scope, before the dialog works on the same
        // file.
        TqxSQLite store(path);
        TqxCategory category;
        category.categoryName = "News";
        store.SaveCategory(&category);
        TqxBlogSource source;
        source.title = "Space";
        source.url = "http://127.0.0.1/space.xml";
        // The order of the saves counts: SaveCategory fills in categoryID, which the source needs,
        // and SaveSource fills in id, which the articles need.
        source.categoryID = category.categoryID;
        int32_t id = 0;
        store.SaveSource(&source, id);
        for (const char *title : {"Mars rover lands", "Moon base plans", "Garden tips"}) {
            TqxRSSItem item;
            item.title = title;
            item.description = QStringLiteral("About %1").arg(QString::fromLatin1(title));
            // Four letters are enough to tell the articles apart: Mars, Moon and Gard give three
            // addresses and three guids.
            item.url = QStringLiteral("http://127.0.0.1/%1").arg(QString::fromLatin1(title).left(4));
            item.guid = item.url;
            item.sourceID = id;
            ASSERT_TRUE(store.SaveItem(&item, false));
        }
    }

    TfrmSearch dialog;
    // Checked on the untouched dialog: by default the search covers a span of 30 days.
    EXPECT_EQ(dialog.ui->dateFrom->date().daysTo(dialog.ui->dateTo->date()), 30);
    dialog.DatabaseFile = path;
    QList<QString> shown;
    dialog.OnShowArticle = [&](const TBlogItem &item) { shown << item.title; };
    dialog.ui->edtSearch->setText("mars");
    QTest::mouseClick(dialog.ui->btnSearch, Qt::LeftButton);
    // The results page comes up with the click, without waiting for the search to end.
    EXPECT_EQ(dialog.ui->pgSearch->currentWidget(), dialog.ui->tabResults);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !dialog.Searching(); }));
    // The lower-case "mars" finds "Mars". The word is in both the title and the description of
    // that article, yet it gives one row.
    ASSERT_EQ(dialog.results->Count(), 1);
    EXPECT_EQ(dialog.results->Item(0).title, QStringLiteral("Mars rover lands"));
    // The signal is emitted directly, so no item position has to be worked out for a real double
    // click.
    emit dialog.ui->vrtlResults->doubleClicked(dialog.results->index(0, 1));
    EXPECT_EQ(shown, QList<QString>({"Mars rover lands"}));

    // Words, but neither titles nor descriptions searched: nothing.
    dialog.ui->chkSearchTitles->setChecked(false);
    dialog.ui->chkSearchDescription->setChecked(false);
    QTest::mouseClick(dialog.ui->btnSearch, Qt::LeftButton);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !dialog.Searching(); }));
    EXPECT_EQ(dialog.results->Count(), 0);

    // No words: every stored article.
    dialog.ui->edtSearch->clear();
    QTest::mouseClick(dialog.ui->btnSearch, Qt::LeftButton);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !dialog.Searching(); }));
    // Both boxes are still unticked from the search before, so they limit the search only when
    // there are words to look for.
    EXPECT_EQ(dialog.results->Count(), 3);
}
