#pragma once
// The main program's side of the alerter link: it starts the alerter program when no window
// titled "quillboxalerter" exists (naming itself with --owner-pid, so that the alerter ends with
// it) and sends each alert as one UDP datagram of text to 127.0.0.1. Nothing comes back; a
// datagram nobody receives is lost.
//
// Where to: before sending, the client says hello through the alerter's window in the user's
// private runtime folder and is given a port kept for it alone (platform/os/AlerterChannel.h), so
// two users of one computer each reach their own alerter and other users' datagrams never share
// the way. Only when no alerter window answers do alerts go to the public port of QB_ALERTER_PORT,
// when it is set. Alerts are sent only while the socket on the port they go to belongs to the same
// user (another user may have bound it first); otherwise they are dropped, and the user is told once
// through OnAlertsBlocked.
//
// The hello and the owner check (which reads the kernel's socket tables, which can be long) are
// done by a worker, with the sending, once for all alerts queued meanwhile, never the window's
// thread. Right after it started the alerter the worker waits a few seconds for its window.
//
// Alerts go out from one socket bound to 127.0.0.1 when the client is made and kept open until the
// client ends: the alerter's channel is connected to it.
//
// Alerts are sent as UTF-8 text, without terminator or header. The main form owns one of these
// (its AlertClient) and sends through it.
#include "platform/os/AlerterChannel.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class TAlertClient {
public:
    // How long the worker waits for the window of an alerter it has just started.
    static constexpr int AlerterWindowWait = 10000; // ms
    // How long one hello may take.
    static constexpr int HelloTimeout = 2000; // ms
    // FAlerterStart: 0 before any attempt, at most 32 after a failed start, above 32 once the
    // alerter runs (33 when its window was already there).
    static constexpr int AlerterStartFailed = 2; // the "file not found" code of a start
    static constexpr int AlerterFound = 33;
    static constexpr int AlerterStarted = 42;

    static QString AlerterTitle() { return plat::AlerterWindowTitle(); }
    static QString CloseText() { return QStringLiteral("__CLOSE__"); }
    // The alerter program beside the own executable.
    static QString DefaultAlerterProgram();
    // What the user is told when another user holds the alerter's port.
    static QString BlockedText(quint16 port);

    // The program to start, and the public port to send to when no alerter window answers the hello
    // (0: none); the defaults are the installed alerter and QB_ALERTER_PORT.
    explicit TAlertClient(QString alerterProgram = DefaultAlerterProgram(),
                          quint16 publicPort = plat::ConfiguredAlerterPort());
    // Alerts still queued (the closing "__CLOSE__" among them) are sent first.
    ~TAlertClient();

    // Starts the alerter unless it runs or was started already; swallows every error. Also has the
    // worker look whether another user holds the port.
    void EnsureAlerterRunning();
    // Queues one alert. Every text but "__CLOSE__" first makes sure the alerter runs; nothing is
    // sent while it could not be started.
    void SendAlert(const QString &text);

    int AlerterStart() const { return FAlerterStart; }
    // The process id of the alerter this client started, 0 when it started none.
    qint64 AlerterPid() const { return FAlerterPid; }
    // The local port every alert goes out from (0 when no socket could be made).
    quint16 SenderPort() const;

    // Main thread, at most once in the client's life: another user holds the alerter's port, so
    // alerts cannot be shown; the text says why.
    std::function<void(const QString &why)> OnAlertsBlocked;

private:
    class Sender;
    void Queue(const QString &text, bool probe);

    QString FAlerterProgram;
    int FAlerterStart = 0;
    qint64 FAlerterPid = 0;
    std::shared_ptr<Sender> FSender;
};
