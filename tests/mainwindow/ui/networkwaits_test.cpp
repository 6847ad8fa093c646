// The window's thread never waits on the network: in the program's own main window, each command
// that fetches an address the user gave (adding a feed, Properties "Get source", a feed address
// dropped on the tree, "Import feeds..." saving the ticked feeds) is pointed at a server that sends
// one byte a second. While it drips, a timer of the window's thread keeps beating; Cancel ends
// the fetch and nothing is stored.
#include "core/model/qxBaseSource.h"
#include "core/qxPreferences.h"
#include "feeds/qxTextAnalyser.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "reader/DiscoveredFeeds.h"
#include "reader/ui/formAddRssLink.h"
#include "reader/ui/formFindRSS.h"
#include "reader/ui/formProperties.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/DripServer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"
#include "ui_formFindRSS.h"
#include "ui_formProperties.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using mwtest::Find;

namespace {

// Each test opens the main window on a fixture store in a temporary home, starts one fetch from
// the drip server and hands expectBeatsWhile a check that the fetch is still running. That helper
// turns the event loop itself, so a blocked window thread shows up as missing beats and not merely
// as a slow test. Commands that open a modal dialog do not return until it closes, so whenModal
// must be armed before they are triggered. After Cancel the tests wait for the server to lose its
// client, and three of the four then count rows through countRows, which reads the store over its
// own connection.
int countRows(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    // Stays -1 when the query can't be prepared or gives no row, so a failed query can't pass for
    // a count of 0 in the tests.
    int value = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

class NetworkWaits : public ::testing::Test {
protected:
    // Everything the window reads at start (program folder, hyphen data, store path, preferences)
    // is in place before TForm1 is built. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        server.serve("/home.html", qbtest::HttpResponse::ok("<html><body>Harbour</body></html>", "text/html"));
        server.start();
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        // HyphenModule is static and outlives the fixture, so its old value is kept for TearDown
        // to put back.
        m_hyphens = TqxTextAnalyser::HyphenModule;
        TqxTextAnalyser::HyphenModule = QStringLiteral(QB_SOURCE_DIR "/tests/feeds/analyser/data/english_hyphens");
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/mine.db"));
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        // Makes the window open the fixture store at start; storedDrips later queries the same
        // path.
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
        m_form = std::make_unique<TForm1>();
        m_form->show();
        // The store is opened from the event loop after show(), so the loop has to be pumped until
        // it is there.
        ASSERT_TRUE(qbtest::PumpUntil([&] { return m_form->Store() != nullptr; }, 10000));
        // Drops whatever was asked during start, so that a test can claim its own command asked
        // nothing.
        m_prompter->asked.clear();
        QObject::connect(&m_heart, &QTimer::timeout, [this] { ++m_beats; });
        m_heart.start(20);
    }
    // Polls go first: one whose dialog never came still holds references to locals of the finished
    // test body. Those that did answer may already be deleted, in which case the QPointer is null
    // and the delete does nothing.
    void TearDown() override
    {
        for (const QPointer<QTimer> &poll : m_polls)
            delete poll.data();
        m_form.reset();
        TqxTextAnalyser::HyphenModule = m_hyphens;
    }
    TBlogTreeNode *node(const QString &path) const { return Find(*m_form->frmBlogTree1, nkSubscriptions, path); }
    // Counts stored feeds of the drip server whatever their path: arg() replaces only %1, and the
    // last % stays as the LIKE wildcard after the server's address.
    int storedDrips() const
    {
        return countRows(m_path, QStringLiteral("SELECT count(*) FROM tblSource WHERE url LIKE '%1%'").arg(drip.url(QString())));
    }
    // While the fetch drips: the window's timer beats on (a second's worth of beats at least).
    void expectBeatsWhile(const std::function<bool()> &fetching)
    {
        // Beats are counted from here, so those made during start or while the dialog opened don't
        // help.
        const int before = m_beats;
        // The heart ticks every 20 ms, so 50 beats take at least 1000 ms; the 15 s limit leaves
        // room for a slow machine. A failing ASSERT leaves only this helper, so the caller still
        // goes on to press Cancel.
        ASSERT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() == 1 && m_beats - before >= 50; }, 15000))
            << "beats " << m_beats - before << ", serving " << drip.Serving();
        // Asked after the beats, which proves that they fell within the fetch and not after an
        // early end.
        EXPECT_TRUE(fetching());
    }
    // Arms an answer for the next modal dialog of type D. The timer fires inside the dialog's own
    // event loop, while the code that opened the dialog is still waiting for it to close.
    template <class D>
    void whenModal(std::function<void(D &)> answer)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            // Another kind of modal window, or none, gives null here, and polling simply goes on.
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                // Stopped before the answer runs: the answer pumps events itself, and a live poll
                // would find the same dialog again and answer it twice.
                poll->stop();
                // Deletion is deferred because the lambda now running belongs to this timer's
                // connection.
                poll->deleteLater();
                answer(*dialog);
            }
        });
        poll->start(20);
        m_polls.append(poll);
    }

    qbtest::HttpTestServer server;
    qbtest::DripServer drip{600, std::chrono::milliseconds(1000), "application/rss+xml"};
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
    std::unique_ptr<TForm1> m_form;
    QList<QPointer<QTimer>> m_polls;
    QString m_hyphens;
    QTimer m_heart;
    int m_beats = 0;
};

TEST_F(NetworkWaits, AddFeedValidation)
{
    bool answered = false;
    whenModal<TfrmAddRSSLink>([&](TfrmAddRSSLink &dialog) {
        dialog.edtUrl->setText(drip.url("/slow.xml"));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        expectBeatsWhile([&] { return dialog.Checking(); });
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        answered = true;
    });
    // Returns once the dialog is closed; by then the lambda above has run, which the check of
    // answered confirms.
    m_form->findChild<QAction *>(QStringLiteral("Addfeed1"))->trigger();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() == 0; }, 5000)); // the fetch was cut
    EXPECT_EQ(storedDrips(), 0);
}

TEST_F(NetworkWaits, PropertiesGetSource)
{
    m_form->frmBlogTree1->SetFocusedNode(node("Sport/Loose"));
    bool answered = false;
    whenModal<TfrmProperties>([&](TfrmProperties &dialog) {
        dialog.ui->edtRssFeed->setText(drip.url("/slow.xml"));
        QTest::mouseClick(dialog.ui->btnRead, Qt::LeftButton);
        expectBeatsWhile([&] { return dialog.Fetching(); });
        QTest::mouseClick(dialog.ui->btnCancel, Qt::LeftButton);
        answered = true;
    });
    // The popup's handler runs before its action is triggered, the order in which a user reaches
    // the command.
    m_form->pmnBlogPopup();
    m_form->BlogMenuAction(miProperties)->trigger();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() == 0; }, 5000));
}

TEST_F(NetworkWaits, FeedAddressDroppedOnTheTree)
{
    TfrmBlogTree *tree = m_form->frmBlogTree1;
    // No modal dialog here: the call returns while the address is still being read, so the test
    // goes on directly without whenModal.
    tree->AddFeedAddress(node("Sport"), drip.url("/slow.xml"));
    expectBeatsWhile([&] { return tree->ReadingDroppedAddress(); });
    ASSERT_NE(tree->DropProgress(), nullptr);
    auto *cancel = tree->DropProgress()->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Checked without pumping events: Cancel must end the reading within the click itself. Only
    // the server needs time to notice the closed connection.
    EXPECT_FALSE(tree->ReadingDroppedAddress());
    EXPECT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() == 0; }, 5000));
    EXPECT_EQ(storedDrips(), 0);
    // A cancelled drop is not reported to the user as a failed one.
    EXPECT_TRUE(m_prompter->asked.empty());
}

TEST_F(NetworkWaits, ImportFeedsSave)
{
    QFile favorites(m_home.dataFolder() + QStringLiteral("favorites.xml"));
    ASSERT_TRUE(favorites.open(QIODevice::WriteOnly));
    // One favourite whose page lies on the quick local server and names no feed, so the only feed
    // to save is the one added below.
    favorites.write(QStringLiteral("<?xml version=\"1.0\"?><opml><head><title>Favorites</title></head><body>"
                                   "<outline title=\"Sea\"><outline title=\"Harbour\" type=\"favorite\" url=\"%1\"/>"
                                   "</outline></body></opml>")
                        .arg(server.url("/home.html"))
                        .toUtf8());
    // Closing flushes the file, which the import command reads from the data folder.
    favorites.close();
    m_form->frmBlogTree1->SetFocusedNode(node("Sport"));
    m_form->findChild<QAction *>(QStringLiteral("aImportFeeds"))->trigger();
    TfrmFindRSS *finder = m_form->FindRSSWindow();
    ASSERT_NE(finder, nullptr);
    // A feed as the crawl lists it, on the slow server.
    finder->rows->AddFeeds({drip.url("/slow.xml")}, QString());
    // Row 0 is the feed just added; an unticked row would leave Save nothing to fetch.
    finder->rows->SetTicked(0, true);
    QTest::mouseClick(finder->ui->btnSave, Qt::LeftButton);
    expectBeatsWhile([&] { return finder->Saving(); });
    QTest::mouseClick(finder->ui->btnAbort, Qt::LeftButton);
    EXPECT_FALSE(finder->Saving());
    EXPECT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() == 0; }, 5000));
    EXPECT_EQ(storedDrips(), 0);
}

} // namespace
