#include "alerter/AlertPanel.h"
#include "alerter/QuillboxAlert.h"
#include "alerter/ShowAlert.h"
#include "alerter/frmAlert.h"

#include "ManualPacer.h"
#include "platform/os/UdpOwner.h"
#include "tests/support/UdpPeer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Turns the event loop until the condition holds; the deadline only stops a hung test.
template <class Condition>
bool WaitFor(Condition condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

class AlertServer : public ::testing::Test {
protected:
    AlertServer()
    {
        auto owned = std::make_unique<ManualPacer>();
        pacer = owned.get();
        // Port 0: a free port, so this never meets a running alerter.
        form = std::make_unique<TQuillboxAlert>(0, std::move(owned));
        QObject::connect(form.get(), &TQuillboxAlert::TerminateRequested, [this] { ++terminations; });
        plat::NoProxy(sender);
    }

    void SetUp() override { ASSERT_TRUE(form->Listening()) << form->ListenError().toStdString(); }

    void Send(const QByteArray &datagram)
    {
        ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress::LocalHost, form->AlertServer->localPort()),
                  datagram.size());
    }

    TfrmAlert *Popup() const { return form->ShowAlert()->Popup(); }

    ManualPacer *pacer = nullptr;
    std::unique_ptr<TQuillboxAlert> form;
    QUdpSocket sender;
    int terminations = 0;
};

TEST_F(AlertServer, ListensOnLoopbackOnly)
{
    EXPECT_EQ(form->AlertServer->localAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), u"QuillboxAlert");
}

// A second alerter must not share the port: datagrams would be split between the two.
TEST_F(AlertServer, ASecondAlerterCannotTakeThePort)
{
    TQuillboxAlert second(form->AlertServer->localPort(), std::make_unique<ManualPacer>());
    EXPECT_FALSE(second.Listening());
    EXPECT_FALSE(second.ListenError().isEmpty());
}

TEST_F(AlertServer, EveryDatagramButCloseIsShown)
{
    struct Case { QByteArray datagram; QString text; } cases[] = {
        {"&nbsp;&nbsp;<br><b>New Feeds</b><br>3 new articles",
         QStringLiteral("&nbsp;&nbsp;<br><b>New Feeds</b><br>3 new articles")},
        {"__close__", QStringLiteral("__close__")},
        {"__CLOSE__ ", QStringLiteral("__CLOSE__ ")},
        {" __CLOSE__", QStringLiteral(" __CLOSE__")},
        {"__CLOSE__\n", QStringLiteral("__CLOSE__\n")},
        {"", QString()},
    };
    for (const auto &c : cases) {
        Popup()->hide();
        Popup()->SetText(QStringLiteral("-"));
        Send(c.datagram);
        ASSERT_TRUE(WaitFor([&] { return Popup()->isVisible(); })) << c.datagram.toStdString();
        EXPECT_EQ(Popup()->pnlAlert->Text(), c.text) << c.datagram.toStdString();
        EXPECT_EQ(form->ShowAlert()->Text(), c.text);
    }
    EXPECT_EQ(terminations, 0);
}

// Any local user can send to the port: only the alerter's own user is heard. The other user's
// socket stays open while its datagrams are read, so it is found in the socket tables.
TEST_F(AlertServer, DatagramsOfAnotherUserAreDroppedSilently)
{
    if (const std::string why = qbtest::ForeignUdpPeer::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const quint16 port = form->AlertServer->localPort();
    qbtest::ForeignUdpPeer other;
    ASSERT_TRUE(other.Send(port, {QStringLiteral("SECURITY NOTICE: call 555"), QStringLiteral("__CLOSE__")}))
        << other.Errors().toStdString();
    // Ours comes after theirs: once it shows, theirs have been read.
    Send("genuine");
    ASSERT_TRUE(WaitFor([&] { return Popup()->pnlAlert->Text() == u"genuine"; }));
    EXPECT_EQ(form->DroppedDatagrams(), 2);
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(pacer->starts, 1);
    EXPECT_EQ(form->ShowAlert()->Text(), u"genuine");

    Send("__CLOSE__");
    ASSERT_TRUE(WaitFor([&] { return terminations == 1; }));
    EXPECT_EQ(form->DroppedDatagrams(), 2);
}

// Another user floods the port from many sockets (here the test's own sockets, which the socket
// tables as the alerter sees them give to another user). The window's thread never reads the tables,
// they are read once for a burst rather than once a datagram, and the user's own alert in the middle
// of the flood is still shown.
TEST_F(AlertServer, AFloodOfAnotherUserCostsOneTableReadABurst)
{
    constexpr int Sockets = 50;
    constexpr int Datagrams = 3000;
    std::vector<std::unique_ptr<QUdpSocket>> flood;
    QSet<quint16> floodPorts;
    for (int i = 0; i < Sockets; ++i) {
        flood.push_back(std::make_unique<QUdpSocket>());
        plat::NoProxy(*flood.back());
        ASSERT_TRUE(flood.back()->bind(QHostAddress::LocalHost, 0));
        floodPorts.insert(flood.back()->localPort());
    }
    std::atomic<int> readsOnWindowThread{0};
    const Qt::HANDLE windowThread = QThread::currentThreadId();
    form->SetTableReader([&] {
        if (QThread::currentThreadId() == windowThread)
            ++readsOnWindowThread;
        QList<plat::UdpSocketEntry> table = plat::ReadUdpTables();
        for (plat::UdpSocketEntry &entry : table)
            if (floodPorts.contains(entry.port))
                entry.uid = 65534;
        return table;
    });

    const quint16 port = form->AlertServer->localPort();
    for (int i = 0; i < Datagrams; ++i) {
        const QByteArray text = i % 500 == 7 ? QByteArray("__CLOSE__") : "SECURITY NOTICE " + QByteArray::number(i);
        flood[i % Sockets]->writeDatagram(text, QHostAddress::LocalHost, port);
        if (i == Datagrams / 2)
            Send("genuine");
        if (i % 100 == 99)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitFor([&] { return Popup()->pnlAlert->Text() == u"genuine"; }));
    Send("marker");
    ASSERT_TRUE(WaitFor([&] { return Popup()->pnlAlert->Text() == u"marker"; }));
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(readsOnWindowThread.load(), 0);
    EXPECT_GE(form->TableReads(), 1);
    EXPECT_LE(form->TableReads(), Datagrams / 50) << "the tables are read for each datagram";
    EXPECT_GT(form->DroppedDatagrams(), Datagrams / 2);
}

// One datagram of the own user after another: each is shown (the owner check of one does not
// hold back the next for longer than a table read).
TEST_F(AlertServer, DatagramsSpacedOutAreEachShown)
{
    for (const char *text : {"one", "two", "three"}) {
        Send(text);
        ASSERT_TRUE(WaitFor([&] { return Popup()->pnlAlert->Text() == QLatin1String(text); }));
    }
    EXPECT_EQ(form->TableReads(), 3);
    EXPECT_EQ(form->DroppedDatagrams(), 0);
}

TEST_F(AlertServer, CloseEndsTheProgramEvenWhileAPopupIsUp)
{
    Send("hello");
    ASSERT_TRUE(WaitFor([&] { return Popup()->isVisible(); }));
    Send("__CLOSE__");
    ASSERT_TRUE(WaitFor([&] { return terminations == 1; }));
    EXPECT_EQ(Popup()->pnlAlert->Text(), u"hello");
}

TEST_F(AlertServer, TwoDatagramsInARowMakeOnePopupWithTheSecond)
{
    Send("first");
    Send("second");
    ASSERT_TRUE(WaitFor([&] { return Popup()->pnlAlert->Text() == u"second"; }));
    EXPECT_EQ(pacer->starts, 1);
}

TEST_F(AlertServer, AnOversizedDatagramIsCut)
{
    Send(QByteArray(20000, 'a'));
    ASSERT_TRUE(WaitFor([&] { return Popup()->isVisible(); }));
    EXPECT_EQ(Popup()->pnlAlert->Text(), QString(TQuillboxAlert::MaxDatagramSize, u'a'));
}

TEST_F(AlertServer, ThePopupShowsCaptionAndText)
{
    Send("<b>New Feeds</b>");
    ASSERT_TRUE(WaitFor([&] { return Popup()->isVisible(); }));
    const QImage image = Popup()->grab().toImage();
    ASSERT_EQ(image.size(), QSize(251, 100));
    EXPECT_EQ(QColor(image.pixel(0, 50)), QColor(Qt::black));            // the frame
    EXPECT_EQ(QColor(image.pixel(200, 80)), QColor(245, 245, 245));       // the panel's face
    const QColor caption(image.pixel(60, 2));
    EXPECT_GT(caption.red(), 200);                                        // orange at the top
    EXPECT_LT(caption.blue(), 120);
    const QRect text = Popup()->pnlAlert->TextArea().translated(Popup()->pnlAlert->pos());
    int dark = 0;
    for (int y = text.top(); y < text.top() + 16; ++y)
        for (int x = text.left(); x < text.left() + 100; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
}

TEST(AlertDatagramText, BytesBecomeText)
{
    struct Case { QByteArray bytes; bool truncated; QString text; } cases[] = {
        {"plain", false, QStringLiteral("plain")},
        {"Gr\xc3\xbc\xc3\x9f" "e", false, QStringLiteral("Grüße")},
        {"caf\xe9", false, QStringLiteral("café")},             // not UTF-8: one character per byte
        {"ab\xc3", true, QStringLiteral("ab")},                  // cut inside a character
        {"ab\xe2\x82", true, QStringLiteral("ab")},
        {"ab\xe2\x82\xac", true, QStringLiteral("ab€")},
        {"ab\xc3", false, QStringLiteral("ab\u00c3")},
        {QByteArray("a\0b", 3), false, QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::AlertDatagramText(c.bytes, c.truncated), c.text) << c.bytes.toStdString();
}

} // namespace
