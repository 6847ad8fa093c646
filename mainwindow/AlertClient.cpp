#include "mainwindow/AlertClient.h"

#include "core/Stringutils.h"
#include "platform/os/Instance.h"
#include "platform/os/UdpOwner.h"
#include "platform/rtl/Thread.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QThread>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The worker: owns the sending socket, asks the alerter for the client's channel, checks the port's
// owner and sends. FClient is read and cleared on the main thread only.
class TAlertClient::Sender : public std::enable_shared_from_this<Sender> {
public:
    struct Item {
        QByteArray text;
        bool probe = false; // only say hello and look at the port's owner
    };

    Sender(TAlertClient *client, quint16 publicPort) : FClient(client), FPublicPort(publicPort)
    {
        FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (FSocket < 0)
            return;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        if (::bind(FSocket, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
            || ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
            ::close(FSocket);
            FSocket = -1;
            return;
        }
        FLocalPort = ntohs(local.sin_port);
    }

    ~Sender()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }

    void Start()
    {
        // A thread of Qt's: the hello's local socket needs the thread's event dispatcher. Stop joins
        // it before the sender can go.
        FThread.reset(QThread::create([this] { Run(); }));
        FThread->start();
    }

    // Main thread: sends what waits, then ends the worker.
    void Stop()
    {
        FClient = nullptr;
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread)
            FThread->wait();
    }

    void Add(Item item)
    {
        {
            std::lock_guard lock(FMutex);
            FQueue.push_back(std::move(item));
        }
        FWake.notify_one();
    }

    quint16 LocalPort() const { return FLocalPort; }

    // Main thread: an alerter was just started; its window comes a moment later.
    void AlerterStarted() { FStartedAt = Clock::now().time_since_epoch().count(); }

    TAlertClient *FClient;

private:
    void Run()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
            if (FQueue.empty())
                return; // stopped with nothing left
            std::vector<Item> burst = std::move(FQueue);
            FQueue.clear();
            lock.unlock();
            Handle(burst);
            lock.lock();
        }
    }

    using Clock = std::chrono::steady_clock;

    // The port of the client's own channel, from the alerter's answer to the hello; 0 when no
    // alerter window answers. Right after a start the window is waited for (unless the alerter is
    // there on the public port already).
    quint16 AskForChannel()
    {
        if (FSocket < 0)
            return 0;
        const QString hello = plat::AlerterHelloText(QCoreApplication::applicationPid(), FLocalPort);
        const auto startedAt = Clock::time_point(Clock::duration(FStartedAt.load()));
        const auto deadline = startedAt + std::chrono::milliseconds(AlerterWindowWait);
        for (;;) {
            const quint16 port = plat::AlerterChannelPort(plat::SendCopyData(
                plat::AlerterWindowClass(), plat::AlerterWindowTitle(), plat::AlerterHelloKind, hello, HelloTimeout));
            if (port)
                return port;
            // An alerter of the user that listens on the public port is there already.
            if (Clock::now() >= deadline
                || (FPublicPort && plat::UdpEndpointIsOwn(QHostAddress(QHostAddress::LocalHost), FPublicPort)))
                return 0;
            std::unique_lock lock(FMutex);
            if (FStop)
                return 0;
            FWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return FStop; });
        }
    }

    void Handle(const std::vector<Item> &burst)
    {
        quint16 port = AskForChannel();
        if (!port)
            port = FPublicPort;
        // No alerter to send to: the datagrams are lost, as they would be anyway.
        if (!port)
            return;
        const QHostAddress alerter(QHostAddress::LocalHost);
        const plat::UdpOwnerIndex index(plat::ReadUdpTables());
        const uid_t own = ::geteuid();
        if (index.HeldByAnother(alerter, port, own)) {
            if (!FToldBlocked) {
                FToldBlocked = true;
                TThread::Queue([self = shared_from_this(), why = BlockedText(port)] {
                    if (self->FClient && self->FClient->OnAlertsBlocked)
                        self->FClient->OnAlertsBlocked(why);
                });
            }
            return;
        }
        // Nobody listening: the datagrams are lost, as they would be anyway.
        if (FSocket < 0 || !index.OwnedBy(alerter, port, own))
            return;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        for (const Item &item : burst) {
            if (item.probe)
                continue;
            if (::sendto(FSocket, item.text.constData(), size_t(item.text.size()), 0,
                         reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0)
                qWarning("Sending an alert failed: %s", std::strerror(errno));
        }
    }

    const quint16 FPublicPort;
    std::atomic<Clock::rep> FStartedAt{0}; // when the client last started an alerter
    int FSocket = -1;
    quint16 FLocalPort = 0;
    bool FToldBlocked = false; // worker only
    std::unique_ptr<QThread> FThread;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::vector<Item> FQueue;
    bool FStop = false;
};

QString TAlertClient::DefaultAlerterProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QuillboxAlerter");
}

QString TAlertClient::BlockedText(quint16 port)
{
    return QStringLiteral("Alerts cannot be shown: another user of this computer holds the alerter's port "
                          "(127.0.0.1 port %1).")
        .arg(port);
}

TAlertClient::TAlertClient(QString alerterProgram, quint16 publicPort)
    : FAlerterProgram(std::move(alerterProgram))
{
    FSender = std::make_shared<Sender>(this, publicPort);
    FSender->Start();
}

TAlertClient::~TAlertClient()
{
    FSender->Stop();
}

quint16 TAlertClient::SenderPort() const
{
    return FSender->LocalPort();
}

void TAlertClient::Queue(const QString &text, bool probe)
{
    FSender->Add(Sender::Item{text.toUtf8(), probe});
}

void TAlertClient::EnsureAlerterRunning()
{
    try {
        if (FAlerterStart < 32) {
            if (TStringutils::WindowExists(AlerterTitle())) {
                FAlerterStart = AlerterFound;
            } else {
                // The alerter ends with this program, even when the close text never reaches it.
                const QStringList arguments{plat::AlerterOwnerOption(),
                                            QString::number(QCoreApplication::applicationPid())};
                qint64 pid = 0;
                FAlerterStart = !FAlerterProgram.isEmpty()
                        && QProcess::startDetached(FAlerterProgram, arguments, QString(), &pid)
                    ? AlerterStarted
                    : AlerterStartFailed;
                if (FAlerterStart == AlerterStarted) {
                    FAlerterPid = pid;
                    FSender->AlerterStarted();
                }
            }
        }
        Queue(QString(), true);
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
    Queue(text, false);
}
