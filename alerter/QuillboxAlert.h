#pragma once
// The alerter's main form, never shown: it owns the UDP server on 127.0.0.1 and the alert runner.
// Every datagram is a text to show, except "__CLOSE__", which ends the program. Every local user can
// send to the port, so a datagram counts only when the socket it came from belongs to the user
// running the alerter (the kernel's socket tables tell); the others are dropped without a trace.

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

#include "alerter/Pacer.h"

class QUdpSocket;
class TShowAlert;

namespace plat {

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

    // port 0 picks a free port (tests); pacer null means the program's timer.
    explicit TQuillboxAlert(quint16 port = DefaultPort, std::unique_ptr<plat::Pacer> pacer = nullptr);
    ~TQuillboxAlert() override;

    bool Listening() const;
    QString ListenError() const { return FListenError; }
    TShowAlert *ShowAlert() const { return FShowAlert.get(); }
    // Datagrams dropped because the sending socket did not belong to the user running the alerter.
    int DroppedDatagrams() const { return FDropped; }

    QUdpSocket *AlertServer; // owned by the form

signals:
    // "__CLOSE__" arrived: the program is to end.
    void TerminateRequested();

private:
    void FormCreate(quint16 port, std::unique_ptr<plat::Pacer> pacer);
    void AlertServerUDPRead();

    std::unique_ptr<TShowAlert> FShowAlert;
    QString FListenError;
    int FDropped = 0;
};
