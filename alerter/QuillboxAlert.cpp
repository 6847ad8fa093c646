#include "alerter/QuillboxAlert.h"

#include "alerter/ShowAlert.h"
#include "alerter/frmAlert.h"
#include "platform/os/UdpOwner.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QUdpSocket>

namespace plat {

QString AlertDatagramText(const QByteArray &datagram, bool truncated)
{
    QByteArray bytes = datagram;
    if (truncated) {
        // Drop a lead byte and its continuation bytes when the sequence was cut short.
        qsizetype lead = bytes.size() - 1;
        while (lead >= 0 && lead >= bytes.size() - 4 && (uchar(bytes[lead]) & 0xC0) == 0x80)
            --lead;
        if (lead >= 0) {
            const uchar b = uchar(bytes[lead]);
            const int need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
            if (bytes.size() - lead < need)
                bytes.truncate(lead);
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(datagram);
}

} // namespace plat

TQuillboxAlert::TQuillboxAlert(quint16 port, std::unique_ptr<plat::Pacer> pacer)
    : AlertServer(nullptr)
{
    setObjectName(QStringLiteral("QuillboxAlert"));
    setWindowTitle(QStringLiteral("QuillboxAlert"));
    setWindowFlag(Qt::Tool);
    resize(231, 160);
    FormCreate(port, std::move(pacer));
}

TQuillboxAlert::~TQuillboxAlert() = default;

bool TQuillboxAlert::Listening() const
{
    return AlertServer->state() == QAbstractSocket::BoundState;
}

void TQuillboxAlert::FormCreate(quint16 port, std::unique_ptr<plat::Pacer> pacer)
{
    FShowAlert = pacer ? std::make_unique<TShowAlert>(std::move(pacer)) : std::make_unique<TShowAlert>();
    FShowAlert->SetAlertHeight(TfrmAlert::DefaultFullHeight);

    AlertServer = new QUdpSocket(this);
    plat::NoProxy(*AlertServer);
    // Loopback only, and no second socket may share the port.
    if (!AlertServer->bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress))
        FListenError = AlertServer->errorString();
    connect(AlertServer, &QUdpSocket::readyRead, this, &TQuillboxAlert::AlertServerUDPRead);
}

void TQuillboxAlert::AlertServerUDPRead()
{
    while (AlertServer->hasPendingDatagrams()) {
        const qint64 pending = AlertServer->pendingDatagramSize();
        QByteArray datagram(MaxDatagramSize, Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 read = AlertServer->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (read < 0)
            break;
        // Every local user can reach the port: only the own user's alerts (and "__CLOSE__") count.
        if (!plat::UdpEndpointIsOwn(sender, senderPort)) {
            ++FDropped;
            continue;
        }
        datagram.truncate(read);
        if (datagram == "__CLOSE__") {
            emit TerminateRequested();
            return;
        }
        FShowAlert->SetText(plat::AlertDatagramText(datagram, pending > MaxDatagramSize));
        FShowAlert->ShowAlert();
    }
}
