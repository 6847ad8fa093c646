#pragma once
// The alerter's main form, never shown: it owns the alert runner and the sockets alerts come in on.
// Every datagram is a text to show, except "__CLOSE__", which ends the program.
//
// Each client (a main program of the same user) says hello through the alerter's window in the
// user's private runtime folder and gets a channel of its own: a UDP socket on 127.0.0.1 connected
// to the client's sending port, so that the kernel hands it only that client's datagrams; other
// users can neither reach the window nor send into the channel. A public port (QB_ALERTER_PORT,
// and the tests) hears any sender; there a datagram counts only when the socket it came from
// belongs to the user running the alerter (the kernel's socket tables tell).
//
// Another user can flood the public port: the window's thread only reads datagrams, a bounded
// number at a time, and queues them, with a cap for each sending socket and for all together (more
// are dropped before any check). The channels' datagrams queue apart, beyond the reach of those
// caps, so the user's own alerts get through any flood. A worker reads the socket tables once for
// everything queued meanwhile, at most once every TableReadInterval, and hands the datagrams of the
// own user back to the window's thread in their order of arrival. A channel's datagrams are checked
// too: once its client closed its socket, another user could take the client's port.
//
// The alerter watches the processes it works for (TOwnerWatch) and says so once all are gone.

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "alerter/Pacer.h"

class QSocketNotifier;
class QUdpSocket;
class TOwnerWatch;
class TShowAlert;

namespace plat {
struct UdpSocketEntry;
class WindowEndpoint;

// The text of a datagram: UTF-8 when the bytes are valid UTF-8, otherwise one character per byte
// (Latin-1). When the datagram was cut at the size limit, a multi-byte character cut in half is dropped.
QString AlertDatagramText(const QByteArray &datagram, bool truncated = false);
} // namespace plat

class TQuillboxAlert : public QWidget {
    Q_OBJECT
public:
    // Longer datagrams are cut: the popup shows a few lines at most.
    static constexpr int MaxDatagramSize = 8192;
    // Datagrams of the public port waiting for the owner check: all together, and from any one
    // sending socket.
    static constexpr int MaxQueued = 1024;
    static constexpr int MaxQueuedPerSender = 16;
    // Datagrams of the clients' channels waiting for the owner check.
    static constexpr int MaxQueuedFromChannels = 256;
    // Channels open at once.
    static constexpr int MaxChannels = 64;
    // Datagrams taken off one socket before the window's thread turns to anything else.
    static constexpr int MaxReadsAtOnce = 64;
    // The least time between two reads of the socket tables (each read costs a few milliseconds for
    // every thousand sockets on the machine).
    static constexpr int TableReadInterval = 50; // ms

    // publicPort: none (the program without QB_ALERTER_PORT: channels only), 0 for a free port
    // (tests), else that port. pacer null means the program's timer.
    explicit TQuillboxAlert(std::optional<quint16> publicPort = std::nullopt,
                            std::unique_ptr<plat::Pacer> pacer = nullptr);
    ~TQuillboxAlert() override;

    // False when the public port that was asked for could not be bound.
    bool Listening() const;
    QString ListenError() const { return FListenError; }
    TShowAlert *ShowAlert() const { return FShowAlert.get(); }

    // Makes the alerter's window in the user's runtime folder, where clients say hello. False when
    // a live alerter window is there already or the folder cannot be used.
    bool ListenAsWindow();
    // A client's hello: watches the client's process and opens its channel (or finds the one it
    // has); the channel's port, 0 when the process is no live process of this user or no channel
    // could be made.
    quint16 OpenChannel(qint64 pid, quint16 senderPort);
    int Channels() const { return int(FChannels.size()); }
    // Watches a process this alerter works for; false when it is no live process of this user.
    bool WatchOwner(qint64 pid);
    TOwnerWatch *Owners() const { return FOwners; }

    // Datagrams dropped because the sending socket did not belong to the user running the alerter,
    // or because too many were waiting.
    int DroppedDatagrams() const;
    // How often the socket tables were read.
    int TableReads() const;
    // Where the worker reads the socket tables; the kernel's tables unless replaced (before the first
    // datagram arrives).
    void SetTableReader(std::function<QList<plat::UdpSocketEntry>()> reader);

    QUdpSocket *AlertServer; // owned by the form; null without a public port

signals:
    // "__CLOSE__" arrived: the program is to end.
    void TerminateRequested();
    // Every process the alerter worked for has ended: the program is to end.
    void OwnersGone();

private:
    struct Channel {
        qint64 pid = 0;
        int socket = -1;
        quint16 port = 0;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    void FormCreate(std::optional<quint16> publicPort, std::unique_ptr<plat::Pacer> pacer);
    void AlertServerUDPRead();
    void ChannelRead(quint16 senderPort);
    void CloseChannel(quint16 senderPort);
    void OwnerEnded(qint64 pid);
    void Accepted(const QList<QByteArray> &datagrams, const QList<bool> &truncated);

    class Checker;
    std::unique_ptr<TShowAlert> FShowAlert;
    std::shared_ptr<Checker> FChecker;
    std::map<quint16, Channel> FChannels; // by the client's sending port
    TOwnerWatch *FOwners; // owned by the form
    std::unique_ptr<plat::WindowEndpoint> FWindow;
    QString FListenError;
};
