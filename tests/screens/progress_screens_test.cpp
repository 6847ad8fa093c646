// Pictures of the two progress windows in the middle of an update: the update window reading
// feeds over six workers, the same window saving, and the small "please wait" window.
#include "mainwindow/UpdateCycle.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formProgress.h"
#include "tests/support/Screens.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ProgressScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qbtest::PrepareScreens();
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/")); // its pictures
    }
};

TEST_F(ProgressScreens, UpdateWindowReadingFeeds)
{
    TfrmProgress window;
    window.show();
    window.Settle();
    window.SetStatus(QStringLiteral("About to update"));
    const char *const feeds[][2] = {
        {"http://news.harbour-town.example.org/feeds/world/latest/rss.xml", "Harbour Town News"},
        {"http://weather.example.com/coast/forecast.xml", "Coastal forecast"},
        {"http://blog.example.net/atom.xml", "A sailor's notebook"},
        {"http://council.example.org/minutes/2026/december/all-meetings-of-the-harbour-council.rdf",
         "Minutes of the harbour council, every meeting of the year with the votes"},
        {"http://ships.example.com/rss", "Ships in port"},
        {"http://fog.example.org/index.xml", "Fog reports"},
    };
    for (int worker = 1; worker <= 6; ++worker)
        window.ShowSourceRow(QString::fromLatin1(feeds[worker - 1][0]), QString::fromLatin1(feeds[worker - 1][1]), worker);
    window.SetStatus(plat::SynchronizedText(7, 25, 31));
    window.SetMaximum(25);
    window.SetPosition(7);
    const QString file = qbtest::SaveScreen(&window, QStringLiteral("TfrmProgress-reading"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QImage(file).size(), QSize(478, 345));
    // Long addresses are shortened to fit their row.
    EXPECT_TRUE(window.rows[3]->lblUrl->text().contains("council.example.org/.../all-meetings"))
        << window.rows[3]->lblUrl->text().toStdString();
    EXPECT_EQ(window.rows[1]->lblUrl->text(), "http://weather.example.com/coast/forecast.xml");
    // Every row carries its worker's label, the first one too.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(window.rows[row]->lblThread->text(), QStringLiteral("Thread %1").arg(row + 1));
    EXPECT_TRUE(window.rows[0]->lblThread->isVisible());
    EXPECT_TRUE(window.rows[1]->lblThread->isVisible());
}

TEST_F(ProgressScreens, UpdateWindowSavingWhileAborting)
{
    TfrmProgress window;
    int aborts = 0;
    window.OnAbort = [&aborts] { ++aborts; };
    window.show();
    window.Settle();
    window.ShowSourceRow(QStringLiteral("http://ships.example.com/rss"), QStringLiteral("Ships in port"), 7);
    EXPECT_TRUE(window.rows[0]->isVisible()); // worker 7 reports in the first row
    window.SetStatus(QStringLiteral("About to save"));
    window.SetStatus(QStringLiteral("Saving... (120 of 300)"));
    window.SetMaximum(300);
    window.SetPosition(120);
    for (auto *row : window.rows)
        EXPECT_FALSE(row->isVisible());
    // No empty box where the rows were.
    EXPECT_FALSE(window.findChild<QGroupBox *>(QStringLiteral("grpUpdating"))->isVisible());
    EXPECT_EQ(window.lblHeader->text(), "2/3 Saving and analysing");
    // Abort asks once; while the update winds down the button is off.
    window.btnAbort->click();
    window.btnAbort->click();
    EXPECT_EQ(aborts, 1);
    EXPECT_FALSE(window.btnAbort->isEnabled());
    EXPECT_TRUE(window.lblAbort->isVisible());
    const QString file = qbtest::SaveScreen(&window, QStringLiteral("TfrmProgress-saving"));
    ASSERT_FALSE(file.isEmpty());
}

TEST_F(ProgressScreens, SmallProgressWindowAndItsCloseBox)
{
    TfrmSmallProgress window;
    window.SetText(QStringLiteral("Please wait while loading..."));
    window.SetProgress(10, 4);
    const QString file = qbtest::SaveScreen(&window, QStringLiteral("TfrmSmallProgress"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QImage(file).size(), QSize(225, 48));
    // Closing hides it; it shows again on the next use.
    window.close();
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_TRUE(window.isVisible());
}

} // namespace
