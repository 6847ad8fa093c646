// Pictures of the tool bar customisation dialog, the snippet list and the navigation window.
#include "platform/ui/IconTable.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/formCustomizeToolBars.h"
#include "mainwindow/ui/formRSSNavigation.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "tests/support/Screens.h"

#include <QAction>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pictures four tool widgets, each built directly by its test without a main window. The suite's
// set-up names the icon folder before the first widget is made, so that icons can be found from
// the start. The tests then feed each widget fixed data through its public members and save one or
// more pictures; where several are taken of one widget, each starts from the state left by the one
// before, so the order of the calls matters.
class ToolScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qbtest::PrepareScreens();
        plat::SetIconFolder(QStringLiteral(QB_DIST_DIR "/desktop client/icons/"));
    }
};

TEST_F(ToolScreens, CustomizeToolBars)
{
    TfrmCustomizeToolBars dialog;
    dialog.SetSkinFolder(QStringLiteral(QB_SOURCE_DIR "/data/skins/black"));
    // Rows count from zero, so this selects the third one.
    dialog.chkListBox->setCurrentRow(2);
    EXPECT_FALSE(qbtest::SaveScreen(&dialog, QStringLiteral("frmCustomizeToolBars")).isEmpty());
}

TEST_F(ToolScreens, SnippetList)
{
    QTemporaryDir dir;
    // The path lies in a new temporary folder, so the list starts without a snippet file and
    // leaves nothing behind.
    TfrmGrabInfo frame(dir.filePath("snippets.xml"));
    TGrabInfo &grabs = frame.Grabs();
    // A long, a very short and a longer text, to show how rows of unequal length are laid out.
    const char *texts[] = {
        "The committee agreed that the new bridge will open in spring, two months later than planned.",
        "Short quote.",
        "Prices of solar panels fell again this year; installers report record demand in rural areas "
        "and longer waiting lists than ever before, while grid operators ask for more storage.",
    };
    int id = 1;
    for (const char *text : texts) {
        TGrabData snippet;
        snippet.text = QString::fromUtf8(text);
        snippet.html = snippet.text;
        snippet.title = QStringLiteral("Article");
        snippet.date = plat::EncodeDate(2026, 11, 20);
        // The ids run 1, 2, 3 in the order of the texts, so no two snippets share one.
        snippet.id = id++;
        grabs.AddSnippetRecord(snippet, false);
    }
    // Refreshes the list with no filter text after the records were added; the model must have its
    // rows before one is picked below.
    frame.FilterSnippets(QString());
    // Row 1 is the second row, so the picture shows a selected row with an unselected one on
    // either side.
    frame.info->setCurrentIndex(frame.info->model()->index(1, 0));
    EXPECT_FALSE(qbtest::SaveScreen(&frame, QStringLiteral("frmGrabInfo"), QSize(260, 300)).isEmpty());
}

TEST_F(ToolScreens, NavigationWindow)
{
    QAction next("Next"), previous("Previous"), nextUnread("Next unread"), previousUnread("Previous unread");
    TfrmRSSNavigation window(&next, &previous, &nextUnread, &previousUnread);
    // The window asks for its figures through these functions, so fixed answers stand in for a
    // store and keep the picture the same on each run.
    window.GetUnreadTotal = [] { return 12; };
    window.GetFeedCount = [] { return 3; };
    window.GetSourceCountTotal = [] { return 345; };
    window.NormalReadTime = QStringLiteral("01:20");
    window.SpeedReadTime = QStringLiteral("00:40");
    window.SkimTime = QStringLiteral("00:10");
    // Called by hand after the figures and times are set, so the test needs no wait for a timer.
    window.tmrReadStatsTimer();
    EXPECT_FALSE(qbtest::SaveScreen(&window, QStringLiteral("frmRSSNavigation-small")).isEmpty());
    // The click goes through the button itself, so the second picture also covers the wiring from
    // the button to the statistics.
    window.tlbtnShowStats->click();
    EXPECT_FALSE(qbtest::SaveScreen(&window, QStringLiteral("frmRSSNavigation-stats")).isEmpty());
}

TEST_F(ToolScreens, MainToolBarStates)
{
    TfrmMainToolBar bar;
    bar.SetSkinFolder(QStringLiteral(QB_SOURCE_DIR "/data/skins/black"));
    bar.SetAddress(QStringLiteral("https://news.example.org/today"));
    bar.SetViewKind(2);
    EXPECT_FALSE(qbtest::SaveScreen(&bar, QStringLiteral("frmMainToolBar-page"), QSize(960, TfrmMainToolBar::FrameHeight)).isEmpty());
    // The address and view kind stay as set above; only the feed and download states differ from
    // the first picture.
    bar.SetFeedAvailable(true);
    bar.SetDownloading(true);
    EXPECT_FALSE(qbtest::SaveScreen(&bar, QStringLiteral("frmMainToolBar-feed-updating"), QSize(960, TfrmMainToolBar::FrameHeight)).isEmpty());
    // Both states are undone first, or they would carry over into the posts picture.
    bar.SetFeedAvailable(false);
    bar.SetDownloading(false);
    bar.ClearAddress();
    bar.SetViewKind(3);
    EXPECT_FALSE(qbtest::SaveScreen(&bar, QStringLiteral("frmMainToolBar-posts"), QSize(960, TfrmMainToolBar::FrameHeight)).isEmpty());
}

} // namespace
