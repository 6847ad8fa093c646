#include "mainwindow/AlertClient.h"

#include "core/Stringutils.h"
#include "platform/os/UdpOwner.h"
#include "platform/rtl/Thread.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QtDebug>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The worker: owns the sending socket, checks the port's owner and sends. FClient is read and
// cleared on the main thread only.
class TAlertClient::Sender : public std::enable_shared_from_this<Sender> {
public:
    struct Item {
        QByteArray text;
        bool probe = false; // only look at the port's owner
    };

    Sender(TAlertClient *client, quint16 port) : FClient(client), FPort(port)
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
        FThread = std::thread([self = shared_from_this()] { self->Run(); });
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
        if (FThread.joinable())
            FThread.join();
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

    void Handle(const std::vector<Item> &burst)
    {
        const QHostAddress alerter(QHostAddress::LocalHost);
        const plat::UdpOwnerIndex index(plat::ReadUdpTables());
        const uid_t own = ::geteuid();
        if (index.HeldByAnother(alerter, FPort, own)) {
            if (!FToldBlocked) {
                FToldBlocked = true;
                TThread::Queue([self = shared_from_this(), why = BlockedText(FPort)] {
                    if (self->FClient && self->FClient->OnAlertsBlocked)
                        self->FClient->OnAlertsBlocked(why);
                });
            }
            return;
        }
        // Nobody listening: the datagrams are lost, as they would be anyway.
        if (FSocket < 0 || !index.OwnedBy(alerter, FPort, own))
            return;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(FPort);
        for (const Item &item : burst) {
            if (item.probe)
                continue;
            if (::sendto(FSocket, item.text.constData(), size_t(item.text.size()), 0,
                         reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0)
                qWarning("Sending an alert failed: %s", std::strerror(errno));
        }
    }

    const quint16 FPort;
    int FSocket = -1;
    quint16 FLocalPort = 0;
    bool FToldBlocked = false; // worker only
    std::thread FThread;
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

TAlertClient::TAlertClient(QString alerterProgram, quint16 port)
    : FAlerterProgram(std::move(alerterProgram)), FPort(port)
{
    FSender = std::make_shared<Sender>(this, port);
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
            if (TStringutils::WindowExists(AlerterTitle()))
                FAlerterStart = AlerterFound;
            else
                FAlerterStart = QProcess::startDetached(FAlerterProgram, {}) ? AlerterStarted : AlerterStartFailed;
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
