// Writes any bytes into the main window's hand-over socket, as a second Quillbox or
// AddFeedToQuillbox would (a valid request: u32 length, "QBWM", version, operation, kind, class,
// title and text), and hands the text that comes through to what the window does with it: the
// address up to a NUL, a feed link turned into its web address, a command line's start address.
#include "mainwindow/StartUp.h"
#include "platform/os/Instance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QThread>
#include <cstddef>
#include <cstdint>

namespace {

plat::WindowEndpoint &Endpoint()
{
    static int argc = 1;
    static char name[] = "fuzz_mainwindow_handover";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static plat::WindowEndpoint endpoint;
    static const bool listening = [] {
        endpoint.OnCopyData = [](quint32 kind, const QString &text) -> qintptr {
            const qsizetype zero = text.indexOf(QChar(0));
            const QString address = zero < 0 ? text : text.left(zero);
            if (static_cast<quint8>(kind & 0xFF) == plat::StartKindFeed)
                (void)plat::FeedLinkToAddress(address);
            (void)plat::ParseStartAddress({address});
            return 1;
        };
        return endpoint.Listen(plat::MainWindowClass(), plat::MainWindowTitle());
    }();
    if (!listening)
        qFatal("the hand-over endpoint does not listen");
    return endpoint;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    plat::WindowEndpoint &endpoint = Endpoint();
    QLocalSocket client;
    client.connectToServer(endpoint.ServerPath());
    if (!client.waitForConnected(1000))
        return 0;
    client.write(reinterpret_cast<const char *>(data), qint64(size));
    client.flush();
    // The window answers a whole request and drops anything else; a request cut short waits for
    // the rest, so a few rounds of the event loop without an answer end the exchange.
    for (int round = 0; round < 40 && client.state() == QLocalSocket::ConnectedState; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (client.bytesAvailable() >= 13)
            break;
        if (round > 4)
            QThread::usleep(200);
        client.waitForReadyRead(0);
    }
    (void)client.readAll();
    client.abort();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
