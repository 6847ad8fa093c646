#include "mainwindow/AlertClient.h"

#include "core/Stringutils.h"
#include "platform/os/UdpOwner.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>
#include <QtDebug>

#include <exception>

QString TAlertClient::DefaultAlerterProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QuillboxAlerter");
}

TAlertClient::TAlertClient(QString alerterProgram, quint16 port)
    : FAlerterProgram(std::move(alerterProgram)), FPort(port)
{
    Connect();
}

TAlertClient::~TAlertClient() = default;

void TAlertClient::Connect()
{
    // Datagrams go out with an explicit address rather than over a connected socket: a connected
    // one would fail its next send after an alert that nobody received.
    if (!FSocket) {
        FSocket = std::make_unique<QUdpSocket>();
        plat::NoProxy(*FSocket);
    }
}

void TAlertClient::EnsureAlerterRunning()
{
    try {
        if (FAlerterStart < 32) {
            if (TStringutils::WindowExists(AlerterTitle()))
                FAlerterStart = AlerterFound;
            else
                FAlerterStart = QProcess::startDetached(FAlerterProgram, {}) ? AlerterStarted : AlerterStartFailed;
        }
        Connect();
    } catch (const std::exception &e) {
        qWarning("Starting the alerter failed: %s", e.what());
    } catch (...) {
        qWarning("Starting the alerter failed");
    }
}

void TAlertClient::SendAlert(const QString &text)
{
    if (text != CloseText())
        EnsureAlerterRunning();
    if (FAlerterStart <= 32)
        return;
    Connect();
    // Any local user can bind the port first: alerts go only to a listener of this user.
    const QHostAddress alerter(QHostAddress::LocalHost);
    if (!plat::UdpEndpointIsOwn(alerter, FPort))
        return;
    FSocket->writeDatagram(text.toUtf8(), alerter, FPort);
}
