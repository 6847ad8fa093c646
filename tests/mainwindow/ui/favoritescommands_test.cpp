// The favorites commands of the program's main window: "Manage Favorites" lists the stored
// favorites and marks those already subscribed; "Add Link to Favorites" (Favorites menu) and the
// tool bar's star add the page the active tab shows.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "reader/FavoriteRows.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formAddFavorite.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formFavorites.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a temporary data folder with a store, a favorites file and saved settings, then shows a
// real main window on it and drives its favorites commands. The folder is filled before the window
// is made, because the window reads it while starting. The dialogs are modal, so a test arms
// whenModal first and then triggers the command; the timer it starts answers the dialog from the
// event loop and leaves the findings in the test's local variables.
class FavoritesCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        // QFile creates files but not folders, so this comes before favorites.xml is opened.
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/mine.db"));
        // "Scores" is a web-page subscription of the store: its favorite is marked as subscribed.
        QFile favorites(m_home.dataFolder() + QStringLiteral("favorites.xml"));
        EXPECT_TRUE(favorites.open(QIODevice::WriteOnly));
        favorites.write("<?xml version=\"1.0\"?><opml><head><title>Favorites</title></head><body>"
                        "<outline title=\"Sport\"><outline title=\"Scores\" type=\"favorite\" "
                        "url=\"http://sport.example/scores.html\"/><outline title=\"Tables\" type=\"favorite\" "
                        "url=\"http://sport.example/tables.html\"/></outline></body></opml>");
        favorites.close();
        // Loaded, changed and saved before the window exists, so that no wizard or update question
        // gets in the way of the dialogs under test.
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
        m_form = std::make_unique<TForm1>();
        m_form->show();
        // The store arrives from the event loop after show(). If it does not come, the fatal
        // assertion skips the test body, but TearDown still runs.
        ASSERT_TRUE(qbtest::PumpUntil([&] { return m_form->Store() != nullptr; }, 10000));
    }
    void TearDown() override
    {
        // Timers that found their dialog have deleted themselves and read as null here, which
        // delete accepts. One still polling must go now, as its answer refers to locals of the
        // finished test.
        for (const QPointer<QTimer> &poll : m_polls)
            delete poll.data();
        m_form.reset();
    }
    template <class D>
    void whenModal(std::function<void(D &)> answer)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            // With no modal widget, or one of another type, the cast gives null and the next tick
            // tries again.
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                // Stopped before answering, so an answer that runs the event loop is not called
                // twice. The timer is deleted later because this lambda belongs to it and is still
                // running.
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
            }
        });
        poll->start(20);
        m_polls.append(poll);
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
    std::unique_ptr<TForm1> m_form;
    QList<QPointer<QTimer>> m_polls;
};

TEST_F(FavoritesCommands, ManageFavoritesListsTheStoredOnesAndMarksTheSubscribed)
{
    QStringList listed;
    QStringList subscribed;
    whenModal<TfrmFavorites>([&](TfrmFavorites &dialog) {
        for (int i = 0; i < dialog.rows->Count(); ++i) {
            listed << dialog.rows->At(i).title;
            if (dialog.rows->At(i).subscribed)
                subscribed << dialog.rows->At(i).title;
        }
        dialog.reject();
    });
    QAction *manage = m_form->findChild<QAction *>(QStringLiteral("aManageFavorites"));
    ASSERT_NE(manage, nullptr);
    // The lists are compared right after this call without pumping, so it has to return only once
    // the dialog is closed.
    manage->trigger();
    EXPECT_EQ(listed, QStringList({"Scores", "Tables"}));
    EXPECT_EQ(subscribed, QStringList({"Scores"}));
}

TEST_F(FavoritesCommands, TheMenuAndTheStarAddThePageShown)
{
    TqxBrowser *frame = m_form->mainBrowser->brwsrMessage;
    frame->AddTab(QStringLiteral("http://harbour.example/pier.html"), false);
    ASSERT_GE(frame->ActiveIndex(), 1) << "the new tab is the one shown (the home page may lie behind it)";
    struct Way {
        const char *name;
        std::function<void()> run;
    };
    const Way ways[] = {
        {"Favorites menu", [&] { m_form->findChild<QAction *>(QStringLiteral("aAddFavorite"))->trigger(); }},
        {"tool bar star", [&] { m_form->frmMainToolBar->Button(15)->click(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // A marker no page address equals: an empty address from the dialog would end the wait and
        // then fail the comparison.
        QString offered = QStringLiteral("(not opened)");
        whenModal<TfrmAddFavorite>([&](TfrmAddFavorite &dialog) {
            offered = dialog.GetUrl();
            dialog.reject();
        });
        way.run();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return offered != QStringLiteral("(not opened)"); }, 5000));
        EXPECT_EQ(offered, QStringLiteral("http://harbour.example/pier.html"));
    }
}

// Double-clicking the Favorites top node leaves the article list where it is: nothing else takes
// its place.
TEST_F(FavoritesCommands, DoubleClickingTheFavoritesTopKeepsTheArticleList)
{
    ASSERT_TRUE(m_form->pnlGridContainer->isVisible());
    TfrmBlogTree *tree = m_form->frmBlogTree1;
    TBlogTreeNode *top = tree->TopNode(nkFavorites);
    ASSERT_NE(top, nullptr);
    tree->SetFocusedNode(top);
    emit tree->GetTree()->doubleClicked(tree->Model()->IndexOf(top));
    // Lets queued reactions to the double click run before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_form->pnlGridContainer->isVisible());
}

} // namespace
