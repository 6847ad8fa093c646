// The main tool bar offscreen: the address box and its list, the history menus, the skin's
// button arrangement and the view states.
#include "mainwindow/CustomizeToolbars.h"
#include "mainwindow/browser/frameToolBar.h"
#include "platform/net/HttpClient.h"
#include "reader/TabInformation.h"
#include "reader/clsSearchEngines.h"
#include "tests/support/HttpTestServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the tool bar with key presses, menu entries and direct calls, and reads the result from
// its widgets. The fixture shows one bar per test and collects the addresses it asks to open. Two
// tests go further: one builds a second bar that is given only the skin folder written before, the
// other loads engines from a file and sends the search to a local HTTP server to see what arrives.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_bar.resize(900, TfrmMainToolBar::FrameHeight);
        m_bar.show();
        m_bar.OnNavigate = [this](const QString &address) { m_navigated << address; };
    }
    // A closed popup and an open one without rows both give an empty list. The rows come from the
    // popup's own model, so they are the filtered ones, not the whole address history.
    QStringList visibleList() const
    {
        QStringList rows;
        QAbstractItemView *popup = m_bar.cmbxAddress1->popup();
        if (!popup->isVisible())
            return rows;
        for (int i = 0; i < popup->model()->rowCount(); ++i)
            rows << popup->model()->index(i, 0).data().toString();
        return rows;
    }
    TfrmMainToolBar m_bar;
    QStringList m_navigated;
};

TEST_F(ToolBarTest, TypingFiltersTheHistoryAndEnterNavigates)
{
    m_bar.SetAddress("http://www.example.org/");
    m_bar.SetAddress("https://example.net/a");
    m_bar.SetAddress("http://other.com/");
    m_bar.SetAddress("http://other.com/"); // shown twice, listed once
    EXPECT_EQ(m_bar.AddressList().size(), 3);
    EXPECT_EQ(m_bar.IndexOfAddress("http://other.com/"), 2);
    EXPECT_EQ(m_bar.IndexOfAddress("http://missing/"), -1);

    m_bar.edtAddress->setFocus();
    m_bar.edtAddress->clear();
    // Matching ignores letter case and may start inside the address: EXA finds both example hosts
    // but not other.com.
    QTest::keyClicks(m_bar.edtAddress, "EXA");
    EXPECT_EQ(visibleList(), QStringList({"http://www.example.org/", "https://example.net/a"}));
    QTest::keyClicks(m_bar.edtAddress, "mple.n");
    EXPECT_EQ(visibleList(), QStringList({"https://example.net/a"}));
    QTest::keyClicks(m_bar.edtAddress, "q");
    EXPECT_TRUE(visibleList().isEmpty()) << "no address left closes the list";

    m_bar.edtAddress->setText("Ünïcode.example/页");
    QTest::keyClick(m_bar.edtAddress, Qt::Key_Return);
    // The typed text is passed on unchanged, with no scheme added and no letters escaped.
    EXPECT_EQ(m_navigated, QStringList({"Ünïcode.example/页"}));
    EXPECT_EQ(m_bar.LastTypedAddress(), "Ünïcode.example/页");
}

TEST_F(ToolBarTest, DownArrowOpensTheWholeListAndWraps)
{
    for (const char *address : {"http://a.example/", "http://b.example/", "http://c.example/"})
        m_bar.SetAddress(address);
    m_bar.edtAddress->setFocus();
    m_bar.edtAddress->clear();
    // In an empty box the key lists everything and selects row 0, so three more presses go to 1, 2
    // and back to 0.
    QTest::keyClick(m_bar.edtAddress, Qt::Key_Down);
    ASSERT_EQ(visibleList().size(), 3);
    QAbstractItemView *popup = m_bar.cmbxAddress1->popup();
    EXPECT_EQ(popup->currentIndex().row(), 0);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(popup->currentIndex().row(), 0) << "down on the last row wraps to the first";
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(m_navigated, QStringList({"http://a.example/"}));
}

TEST_F(ToolBarTest, GoBackMovesEntriesToTheForwardMenu)
{
    TTabInformation info;
    const TDateTime now = plat::Now();
    const char *titles[] = {"First", "Second page with a title that is far too long to show", "Third"};
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_shared<TTabHistoryItem>();
        item->title = QString::fromUtf8(titles[i]);
        item->url = QStringLiteral("http://h.example/%1").arg(i);
        // Dates count in days and a day has 1440 minutes, so 10.0 / 1440 is ten minutes.
        item->visitTime = now - (3 - i) * (10.0 / 1440); // 30, 20, 10 minutes ago
        info.AddHistoryItem(item);
    }
    info.canGoBack = true;
    m_bar.SetTabInformation(&info);
    EXPECT_TRUE(m_bar.tbBack->isEnabled());
    EXPECT_FALSE(m_bar.tbForward->isEnabled());

    // One fixed time serves both the visits and the menus, so the ages do not depend on how long
    // the test runs.
    const QDateTime at = plat::QDateTimeFromDateTime(now);
    auto back = m_bar.HistoryMenuEntries(false, at);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].first, "\"Third\",\"(10 mins)\"");
    // The long title keeps 37 characters and gets three dots, 40 in all.
    EXPECT_EQ(back[1].first, "\"Second page with a title that is far ...\",\"(20 mins)\"");

    // Entry 0 counts as the current page. One step back moves Third to the forward list and
    // returns the address of Second, now the newest entry.
    EXPECT_EQ(m_bar.GoBack(1), "http://h.example/1");
    // Two entries are left, so five steps move both and find no page to return. That is why the
    // forward list then holds three.
    EXPECT_EQ(m_bar.GoBack(5), "");
    auto forward = m_bar.HistoryMenuEntries(true, at);
    ASSERT_EQ(forward.size(), 3);
    // The page left first stands first, while GoForward takes from the other end: /0, then /1.
    EXPECT_EQ(forward[0].second, "http://h.example/2");
    EXPECT_EQ(m_bar.GoBack(1), "") << "an empty history gives no address";

    // Forward takes the pages back in the order the back steps left them.
    EXPECT_EQ(m_bar.GoForward(1), "http://h.example/0");
    EXPECT_EQ(m_bar.GoForward(1), "http://h.example/1");
    EXPECT_EQ(m_bar.HistoryMenuEntries(true, at).size(), 1);
    EXPECT_EQ(m_bar.GoBack(1), "http://h.example/0") << "a page stepped forward to is back in the tab's history";
    // The step back above moved /1, so the forward list holds /2 and /1. Two steps pass /1 and end
    // at /2, leaving the list empty.
    EXPECT_EQ(m_bar.GoForward(2), "http://h.example/2");
    EXPECT_EQ(m_bar.GoForward(1), "") << "nothing left to step forward to";
    EXPECT_EQ(m_bar.HistoryMenuEntries(false, at).size(), 3);
}

TEST_F(ToolBarTest, SkinSettingsArrangeTheButtonsAndSurviveARestart)
{
    QTemporaryDir dir;
    TclsCustomizeToolbars settings;
    settings.SkinFolder = dir.path();
    const struct {
        int id;
        bool visible;
    } rows[] = {{9, true}, {1, true}, {4, false}, {15, true}};
    for (const auto &row : rows) {
        auto button = std::make_unique<TQuillboxToolButton>();
        button->Id = row.id;
        button->Visible = row.visible;
        button->Title = QString::number(row.id);
        settings.Buttons().AddButton(std::move(button));
    }
    // Has to come before the second bar gets the folder, as the saved arrangement is the only link
    // between the two.
    settings.SaveButtons();

    TfrmMainToolBar restarted;
    restarted.resize(900, TfrmMainToolBar::FrameHeight);
    restarted.SetSkinFolder(dir.path());
    restarted.show();
    // Lets pending show and layout events run before visibility and positions are read.
    QApplication::processEvents();
    EXPECT_TRUE(restarted.Button(9)->isVisible());
    EXPECT_TRUE(restarted.Button(1)->isVisible());
    EXPECT_FALSE(restarted.Button(4)->isVisible());
    EXPECT_FALSE(restarted.Button(2)->isVisible()) << "a button the file lacks is hidden";
    EXPECT_EQ(restarted.Button(9)->x(), 0);
    // Visible buttons stand 36 pixels apart in saved order. Button 4 is hidden and takes no room,
    // so 15 follows at 72.
    EXPECT_EQ(restarted.Button(1)->x(), 36);
    EXPECT_EQ(restarted.Button(15)->x(), 72) << "placed right after the previous visible button";

    restarted.SetViewKind(2);
    EXPECT_TRUE(restarted.Button(15)->isEnabled());
    // Buttons 7 and 14 are not in the saved arrangement, yet they exist and carry an enabled state
    // that can be checked.
    EXPECT_FALSE(restarted.Button(7)->isEnabled());
    restarted.SetViewKind(3);
    EXPECT_FALSE(restarted.Button(15)->isEnabled());
    EXPECT_TRUE(restarted.Button(7)->isEnabled());
    EXPECT_TRUE(restarted.Button(14)->isEnabled());
}

TEST_F(ToolBarTest, SearchWithAChosenEngineReachesTheServerEncoded)
{
    qbtest::HttpTestServer server;
    server.serve("/find", qbtest::HttpResponse{});
    server.start();
    QTemporaryDir dir;
    QFile file(dir.filePath("engines.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A single arg() call fills both %1 places with the server's address. CDATA lets the '&' of
    // the second engine stand unescaped in the XML.
    file.write(QStringLiteral(R"(<?xml version="1.0"?><engines>
<engine name="First"><startquery><![CDATA[%1?a=]]></startquery><endquery></endquery><icon>none.ico</icon>
<position>1</position><visible>true</visible><default>true</default></engine>
<engine name="Second"><startquery><![CDATA[%1?q=]]></startquery><endquery><![CDATA[&x=1]]></endquery><icon></icon>
<position>2</position><visible>true</visible><default>false</default></engine></engines>)")
                   .arg(server.url("/find"))
                   .toUtf8());
    file.close();
    TSearchEngines engines;
    engines.SetFolder(dir.path() + "/");
    engines.LoadEngines();
    ASSERT_EQ(engines.Count(), 2);

    m_bar.SetSearchEngines(&engines);
    EXPECT_EQ(m_bar.GetSearchEngine()->Name, "First");
    EXPECT_EQ(m_bar.cmbxSearch->text(), "First") << "the engine's name stands in the empty box";
    const QList<QAction *> items = m_bar.pmnSearchEngines->actions();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "First");
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[3]->text(), "Change defaults...");
    items[1]->trigger();
    EXPECT_EQ(m_bar.GetSearchEngine()->Name, "Second");
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_EQ(m_bar.cmbxSearch->text(), "Second");

    QString searched;
    m_bar.OnSearch = [&](const QString &text) { searched = text; };
    m_bar.cmbxSearch->setFocus();
    // Delivers the pending focus change, so the name is gone before typing starts.
    QApplication::processEvents();
    EXPECT_EQ(m_bar.cmbxSearch->text(), "") << "entering the box removes the engine's name";
    QTest::keyClicks(m_bar.cmbxSearch, "fish & chips/");
    // The character travels as the event's text without a known key code, so the test does not
    // depend on a keyboard layout.
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ü"));
    QApplication::sendEvent(m_bar.cmbxSearch, &umlaut);
    QTest::keyClick(m_bar.cmbxSearch, Qt::Key_Return);
    ASSERT_EQ(searched, "fish & chips/ü");

    plat::HttpClient client;
    client.Get(TSearchEngines::QueryAddress(*m_bar.GetSearchEngine(), searched));
    const qbtest::HttpRequest request = server.lastRequest();
    EXPECT_EQ(request.path, "/find");
    // The handler got the raw text; the escaping happens in QueryAddress. A blank becomes %20, '&'
    // %26 and '/' %2F, so only the '&' of the engine's own ending separates parameters.
    EXPECT_EQ(request.query, "q=fish%20%26%20chips%2F%C3%BC&x=1");
}

} // namespace
