#include "alerter/QuillboxAlert.h"

#include "alerter/ShowAlert.h"
#include "alerter/frmAlert.h"
#include "platform/os/UdpOwner.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QUdpSocket>

#include "platform/rtl/Thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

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

// The owner check off the window's thread. The form hands datagrams in (Offer) and takes the
// checked ones back through the main thread's queue; FForm is read and cleared on the main thread only.
class TQuillboxAlert::Checker : public std::enable_shared_from_this<Checker> {
public:
    struct Datagram {
        QByteArray bytes;
        QHostAddress sender;
        quint16 port = 0;
        bool truncated = false;
    };

    explicit Checker(TQuillboxAlert *form) : FForm(form) {}

    void Start()
    {
        FThread = std::thread([self = shared_from_this()] { self->Run(); });
    }

    // Main thread. Ends the worker; datagrams still waiting are dropped with the program.
    void Stop()
    {
        FForm = nullptr;
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

    // Main thread. False when the datagram was dropped because too many wait already.
    bool Offer(Datagram datagram)
    {
        {
            std::lock_guard lock(FMutex);
            int &fromSender = FPerSender[datagram.port];
            if (FQueue.size() >= MaxQueued || fromSender >= MaxQueuedPerSender) {
                ++FDropped;
                return false;
            }
            ++fromSender;
            FQueue.push_back(std::move(datagram));
        }
        FWake.notify_one();
        return true;
    }

    void SetReader(std::function<QList<plat::UdpSocketEntry>()> reader)
    {
        std::lock_guard lock(FMutex);
        FReader = std::move(reader);
    }

    TQuillboxAlert *FForm;
    std::atomic<int> FDropped{0};
    std::atomic<int> FReads{0};

private:
    void Run()
    {
        const uid_t own = ::geteuid();
        std::optional<std::chrono::steady_clock::time_point> lastRead;
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
            // What arrives while the worker waits for its next turn joins this burst.
            if (lastRead && !FStop)
                FWake.wait_until(lock, *lastRead + std::chrono::milliseconds(TableReadInterval),
                                 [this] { return FStop; });
            if (FStop)
                return;
            std::vector<Datagram> burst = std::move(FQueue);
            FQueue.clear();
            FPerSender.clear();
            const auto reader = FReader;
            lock.unlock();

            const plat::UdpOwnerIndex index(reader ? reader() : plat::ReadUdpTables());
            ++FReads;
            lastRead = std::chrono::steady_clock::now();
            QList<QByteArray> accepted;
            QList<bool> truncated;
            for (Datagram &datagram : burst) {
                if (index.OwnedBy(datagram.sender, datagram.port, own)) {
                    accepted.append(std::move(datagram.bytes));
                    truncated.append(datagram.truncated);
                } else {
                    ++FDropped;
                }
            }
            if (!accepted.isEmpty()) {
                TThread::Queue([self = shared_from_this(), accepted, truncated] {
                    if (self->FForm)
                        self->FForm->Accepted(accepted, truncated);
                });
            }
            lock.lock();
        }
    }

    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::vector<Datagram> FQueue;
    QHash<quint16, int> FPerSender;
    std::function<QList<plat::UdpSocketEntry>()> FReader;
    bool FStop = false;
};

TQuillboxAlert::TQuillboxAlert(quint16 port, std::unique_ptr<plat::Pacer> pacer)
    : AlertServer(nullptr)
{
    setObjectName(QStringLiteral("QuillboxAlert"));
    setWindowTitle(QStringLiteral("QuillboxAlert"));
    setWindowFlag(Qt::Tool);
    resize(231, 160);
    FormCreate(port, std::move(pacer));
}

TQuillboxAlert::~TQuillboxAlert()
{
    FChecker->Stop();
}

bool TQuillboxAlert::Listening() const
{
    return AlertServer->state() == QAbstractSocket::BoundState;
}

int TQuillboxAlert::DroppedDatagrams() const
{
    return FChecker->FDropped.load();
}

int TQuillboxAlert::TableReads() const
{
    return FChecker->FReads.load();
}

void TQuillboxAlert::SetTableReader(std::function<QList<plat::UdpSocketEntry>()> reader)
{
    FChecker->SetReader(std::move(reader));
}

void TQuillboxAlert::FormCreate(quint16 port, std::unique_ptr<plat::Pacer> pacer)
{
    FShowAlert = pacer ? std::make_unique<TShowAlert>(std::move(pacer)) : std::make_unique<TShowAlert>();
    FShowAlert->SetAlertHeight(TfrmAlert::DefaultFullHeight);
    FChecker = std::make_shared<Checker>(this);
    FChecker->Start();

    AlertServer = new QUdpSocket(this);
    plat::NoProxy(*AlertServer);
    // Loopback only, and no second socket may share the port.
    if (!AlertServer->bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress))
        FListenError = AlertServer->errorString();
    connect(AlertServer, &QUdpSocket::readyRead, this, &TQuillboxAlert::AlertServerUDPRead);
}

void TQuillboxAlert::AlertServerUDPRead()
{
    // Only reading here: every datagram is taken off the socket at once, so that a flood does not
    // fill the socket's buffer and push out the user's own alert.
    QByteArray buffer(MaxDatagramSize, Qt::Uninitialized);
    while (AlertServer->hasPendingDatagrams()) {
        const qint64 pending = AlertServer->pendingDatagramSize();
        Checker::Datagram datagram;
        const qint64 read = AlertServer->readDatagram(buffer.data(), buffer.size(), &datagram.sender, &datagram.port);
        if (read < 0)
            break;
        datagram.bytes = QByteArray(buffer.constData(), read);
        datagram.truncated = pending > MaxDatagramSize;
        FChecker->Offer(std::move(datagram));
    }
}

void TQuillboxAlert::Accepted(const QList<QByteArray> &datagrams, const QList<bool> &truncated)
{
    for (qsizetype i = 0; i < datagrams.size(); ++i) {
        if (datagrams[i] == "__CLOSE__") {
            emit TerminateRequested();
            return;
        }
        FShowAlert->SetText(plat::AlertDatagramText(datagrams[i], truncated[i]));
        FShowAlert->ShowAlert();
    }
}
