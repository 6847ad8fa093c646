#pragma once
// The main program's side of the alerter link: it starts the alerter program when no window
// titled "quillboxalerter" exists and sends each alert as one UDP datagram to 127.0.0.1 port 9945.
// Nothing comes back; a datagram nobody receives is lost. Alerts are sent only while the socket on
// that port belongs to the same user (another user may have bound it first); otherwise they are
// dropped, and the user is told once through OnAlertsBlocked.
//
// The owner check reads the kernel's socket tables, which can be long: a worker does it and the
// sending, once for all alerts queued meanwhile, never the window's thread.
//
// Alerts go out from one socket bound to 127.0.0.1 when the client is made and kept open until the
// client ends: the alerter finds its owner in the socket tables while it checks the datagram.
//
// Alerts are sent as UTF-8 text, without terminator or header. The main form owns one of these
// (its AlertClient) and sends through it.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class TAlertClient {
public:
    static constexpr quint16 DefaultPort = 9945;
    // FAlerterStart: 0 before any attempt, at most 32 after a failed start, above 32 once the
    // alerter runs (33 when its window was already there).
    static constexpr int AlerterStartFailed = 2; // the "file not found" code of a start
    static constexpr int AlerterFound = 33;
    static constexpr int AlerterStarted = 42;

    static QString AlerterTitle() { return QStringLiteral("quillboxalerter"); }
    static QString CloseText() { return QStringLiteral("__CLOSE__"); }
    // The alerter program beside the own executable.
    static QString DefaultAlerterProgram();
    // What the user is told when another user holds the alerter's port.
    static QString BlockedText(quint16 port);

    // The program to start and the port to send to; the defaults are the installed alerter.
    explicit TAlertClient(QString alerterProgram = DefaultAlerterProgram(), quint16 port = DefaultPort);
    // Alerts still queued (the closing "__CLOSE__" among them) are sent first.
    ~TAlertClient();

    // Starts the alerter unless it runs or was started already; swallows every error. Also has the
    // worker look whether another user holds the port.
    void EnsureAlerterRunning();
    // Queues one alert. Every text but "__CLOSE__" first makes sure the alerter runs; nothing is
    // sent while it could not be started.
    void SendAlert(const QString &text);

    int AlerterStart() const { return FAlerterStart; }
    // The local port every alert goes out from (0 when no socket could be made).
    quint16 SenderPort() const;

    // Main thread, at most once in the client's life: another user holds the alerter's port, so
    // alerts cannot be shown; the text says why.
    std::function<void(const QString &why)> OnAlertsBlocked;

private:
    class Sender;
    void Queue(const QString &text, bool probe);

    QString FAlerterProgram;
    quint16 FPort;
    int FAlerterStart = 0;
    std::shared_ptr<Sender> FSender;
};
