#pragma once
// The alerter's main form, never shown: it owns the UDP server on 127.0.0.1 and the alert runner.
// Every datagram is a text to show, except "__CLOSE__", which ends the program. Every local user can
// send to the port, so a datagram counts only when the socket it came from belongs to the user
// running the alerter (the kernel's socket tables tell); the others are dropped without a trace.
//
// Another user can flood the port: the window's thread only reads datagrams and queues them, with a
// cap for each sending socket and for all together (more are dropped before any check). A worker reads
// the socket tables once for everything queued meanwhile, at most once every TableReadInterval, and
// hands the datagrams of the own user back to the window's thread in their order of arrival.

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "alerter/Pacer.h"

class QUdpSocket;
class TShowAlert;

namespace plat {
struct UdpSocketEntry;

// The text of a datagram: UTF-8 when the bytes are valid UTF-8, otherwise one character per byte
// (Latin-1). When the datagram was cut at the size limit, a multi-byte character cut in half is dropped.
QString AlertDatagramText(const QByteArray &datagram, bool truncated = false);
} // namespace plat

class TQuillboxAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 9945;
    // Longer datagrams are cut: the popup shows a few lines at most.
    static constexpr int MaxDatagramSize = 8192;
    // Datagrams waiting for the owner check: all together, and from any one sending socket.
    static constexpr int MaxQueued = 1024;
    static constexpr int MaxQueuedPerSender = 16;
    // The least time between two reads of the socket tables (each read costs a few milliseconds for
    // every thousand sockets on the machine).
    static constexpr int TableReadInterval = 50; // ms

    // port 0 picks a free port (tests); pacer null means the program's timer.
    explicit TQuillboxAlert(quint16 port = DefaultPort, std::unique_ptr<plat::Pacer> pacer = nullptr);
    ~TQuillboxAlert() override;

    bool Listening() const;
    QString ListenError() const { return FListenError; }
    TShowAlert *ShowAlert() const { return FShowAlert.get(); }
    // Datagrams dropped because the sending socket did not belong to the user running the alerter,
    // or because too many were waiting.
    int DroppedDatagrams() const;
    // How often the socket tables were read.
    int TableReads() const;
    // Where the worker reads the socket tables; the kernel's tables unless replaced (before the first
    // datagram arrives).
    void SetTableReader(std::function<QList<plat::UdpSocketEntry>()> reader);

    QUdpSocket *AlertServer; // owned by the form

signals:
    // "__CLOSE__" arrived: the program is to end.
    void TerminateRequested();

private:
    void FormCreate(quint16 port, std::unique_ptr<plat::Pacer> pacer);
    void AlertServerUDPRead();
    void Accepted(const QList<QByteArray> &datagrams, const QList<bool> &truncated);

    class Checker;
    std::unique_ptr<TShowAlert> FShowAlert;
    std::shared_ptr<Checker> FChecker;
    QString FListenError;
};
