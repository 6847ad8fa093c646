/*
 * Receives alert datagrams on loopback, checks which user owns the sending port and shows the
 * accepted ones in a popup. They arrive through the optional public port or through a channel, a
 * socket connected to one client that said hello to the window endpoint. Both readers only queue
 * datagrams into the Checker, whose thread compares them with the UDP tables and posts those that
 * pass to Accepted on the main thread. Watched processes tie channels to their clients: when a
 * process ends, its channels are closed.
 */
#include "alerter/QuillboxAlert.h"

#include "alerter/OwnerWatch.h"
#include "alerter/ShowAlert.h"
#include "alerter/frmAlert.h"
#include "platform/os/AlerterChannel.h"
#include "platform/os/Instance.h"
#include "platform/os/UdpOwner.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QUdpSocket>

#include "platform/rtl/Thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

// Decodes as UTF-8 and falls back to Latin-1 for the whole datagram if any sequence is invalid.
// The tail is trimmed first because a character cut by the buffer would count as an error and turn
// the entire text into Latin-1.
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
            // If the bytes end in E2 82, lead stops at E2, which needs 3 bytes while 2 are there,
            // so both go. A complete E2 82 AC stays.
            const int need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
            if (bytes.size() - lead < need)
                bytes.truncate(lead);
        }
    }
    // Stateless makes an incomplete sequence at the end an error instead of state kept for a next
    // call.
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
        bool fromChannel = false; // came through a client's own channel
    };

    explicit Checker(TQuillboxAlert *form) : FForm(form) {}

    void Start()
    {
        // The thread holds a reference to the Checker, so the object outlives its own loop.
        // shared_from_this needs an owning shared_ptr, which is why the thread is not started in
        // the constructor.
        FThread = std::thread([self = shared_from_this()] { self->Run(); });
    }

    // Main thread. Ends the worker; datagrams still waiting are dropped with the program.
    void Stop()
    {
        // A call already queued for the main thread may run after the form is gone; it finds null
        // here and does nothing.
        FForm = nullptr;
        {
            // Setting the flag under the mutex keeps the wake-up from falling between the worker's
            // test of FStop and its wait.
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

    // Main thread. False when the datagram was dropped because too many wait already. The
    // channels' datagrams have a cap of their own: a flood of the public port never crowds them out.
    bool Offer(Datagram datagram)
    {
        {
            std::lock_guard lock(FMutex);
            if (datagram.fromChannel) {
                if (FFromChannels >= MaxQueuedFromChannels) {
                    ++FDropped;
                    return false;
                }
                ++FFromChannels;
            } else {
                // Senders are told apart by port alone, and the count covers only datagrams still
                // waiting. One port can therefore take no more than MaxQueuedPerSender of the
                // MaxQueued public places.
                int &fromSender = FPerSender[datagram.port];
                if (FPublic >= MaxQueued || fromSender >= MaxQueuedPerSender) {
                    ++FDropped;
                    return false;
                }
                ++fromSender;
                ++FPublic;
            }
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
            // A moved-from vector has no guaranteed content, hence the clear. The counters
            // describe what is in FQueue, so they must be reset under the same lock.
            FQueue.clear();
            FPerSender.clear();
            FPublic = 0;
            FFromChannels = 0;
            // The reader is copied and the lock released before the tables are read, so Offer on
            // the main thread does not wait for that read.
            const auto reader = FReader;
            lock.unlock();

            const plat::UdpOwnerIndex index(reader ? reader() : plat::ReadUdpTables());
            ++FReads;
            lastRead = std::chrono::steady_clock::now();
            // The two lists run in parallel: entry i of one belongs to entry i of the other, and
            // Accepted relies on it.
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
    int FPublic = 0;       // public datagrams in FQueue
    int FFromChannels = 0; // channel datagrams in FQueue
    std::function<QList<plat::UdpSocketEntry>()> FReader;
    bool FStop = false;
};

TQuillboxAlert::TQuillboxAlert(std::optional<quint16> publicPort, std::unique_ptr<plat::Pacer> pacer)
    : AlertServer(nullptr), FOwners(nullptr)
{
    setObjectName(QStringLiteral("QuillboxAlert"));
    setWindowTitle(QStringLiteral("QuillboxAlert"));
    setWindowFlag(Qt::Tool);
    resize(231, 160);
    FormCreate(publicPort, std::move(pacer));
}

TQuillboxAlert::~TQuillboxAlert()
{
    // The window goes first, so that no hello can open a channel while the channels are being
    // closed. The loop takes the first entry each time because CloseChannel erases it.
    FWindow.reset();
    while (!FChannels.empty())
        CloseChannel(FChannels.begin()->first);
    FChecker->Stop();
}

bool TQuillboxAlert::Listening() const
{
    // Without a public port there is no socket that could fail, so this counts as listening.
    return !AlertServer || AlertServer->state() == QAbstractSocket::BoundState;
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

void TQuillboxAlert::FormCreate(std::optional<quint16> publicPort, std::unique_ptr<plat::Pacer> pacer)
{
    FShowAlert = pacer ? std::make_unique<TShowAlert>(std::move(pacer)) : std::make_unique<TShowAlert>();
    FShowAlert->SetAlertHeight(TfrmAlert::DefaultFullHeight);
    FChecker = std::make_shared<Checker>(this);
    FChecker->Start();
    FOwners = new TOwnerWatch(this);
    connect(FOwners, &TOwnerWatch::Ended, this, &TQuillboxAlert::OwnerEnded);
    connect(FOwners, &TOwnerWatch::AllGone, this, &TQuillboxAlert::OwnersGone);

    if (!publicPort)
        return;
    AlertServer = new QUdpSocket(this);
    plat::NoProxy(*AlertServer);
    // Loopback only, and no second socket may share the port.
    if (!AlertServer->bind(QHostAddress::LocalHost, *publicPort, QAbstractSocket::DontShareAddress))
        FListenError = AlertServer->errorString();
    // After a failed bind the socket object stays; Listening then returns false and FListenError
    // holds the reason.
    connect(AlertServer, &QUdpSocket::readyRead, this, &TQuillboxAlert::AlertServerUDPRead);
}

bool TQuillboxAlert::ListenAsWindow()
{
    auto window = std::make_unique<plat::WindowEndpoint>();
    if (!window->Listen(plat::AlerterWindowClass(), plat::AlerterWindowTitle()))
        return false;
    // An answer of 0 means refused: another kind of message, a hello that does not parse, or a
    // channel that could not be opened.
    window->OnCopyData = [this](quint32 kind, const QString &text) -> qintptr {
        qint64 pid = 0;
        quint16 senderPort = 0;
        if (kind != plat::AlerterHelloKind || !plat::ParseAlerterHello(text, pid, senderPort))
            return 0;
        const quint16 port = OpenChannel(pid, senderPort);
        return port ? plat::AlerterHelloAnswer(port) : 0;
    };
    FWindow = std::move(window);
    return true;
}

bool TQuillboxAlert::WatchOwner(qint64 pid)
{
    return FOwners->Watch(pid);
}

// Returns the port the client is to send to, or 0. A repeated hello from the same process and
// sender port gets its existing channel back, so a client may ask again without using up another
// place.
quint16 TQuillboxAlert::OpenChannel(qint64 pid, quint16 senderPort)
{
    if (!WatchOwner(pid))
        return 0;
    if (const auto it = FChannels.find(senderPort); it != FChannels.end()) {
        if (it->second.pid == pid)
            return it->second.port;
        // The port went to another process of the user since: the old client is gone.
        CloseChannel(senderPort);
    }
    // Tested after the lookup, so a client that already has a channel gets its port even when all
    // places are taken.
    if (int(FChannels.size()) >= MaxChannels)
        return 0;

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    // The port left at 0 lets the kernel choose a free one, which getsockname reads back.
    // Connecting to the client's port makes the kernel deliver only datagrams from that address
    // and port.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in client = local;
    client.sin_port = htons(senderPort);
    socklen_t length = sizeof local;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<const sockaddr *>(&client), sizeof client) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
        ::close(fd);
        return 0;
    }
    // Whatever came between the bind and the connect came from someone else: the client does not
    // know the port yet.
    char discard[1];
    // An empty datagram returns 0 and must be discarded as well, hence >= 0. The socket does not
    // block, so the loop ends with -1 once nothing is left.
    while (::recv(fd, discard, sizeof discard, MSG_TRUNC) >= 0) {
    }

    Channel channel;
    channel.pid = pid;
    channel.socket = fd;
    channel.port = ntohs(local.sin_port);
    channel.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The handler keeps the key rather than an iterator, and ChannelRead looks it up again, so a
    // channel closed in the meantime is simply not found.
    connect(channel.notifier.get(), &QSocketNotifier::activated, this,
            [this, senderPort] { ChannelRead(senderPort); });
    const quint16 port = channel.port;
    FChannels.emplace(senderPort, std::move(channel));
    return port;
}

void TQuillboxAlert::CloseChannel(quint16 senderPort)
{
    const auto it = FChannels.find(senderPort);
    if (it == FChannels.end())
        return;
    // The notifier must go before the descriptor is closed; otherwise it would watch a number the
    // system may already have given to something else.
    it->second.notifier.reset();
    ::close(it->second.socket);
    FChannels.erase(it);
}

void TQuillboxAlert::OwnerEnded(qint64 pid)
{
    // CloseChannel erases from FChannels, which would invalidate the iterator of a running loop,
    // so the keys are collected first. One process may have several channels, one for each sender
    // port.
    std::vector<quint16> gone;
    for (const auto &[senderPort, channel] : FChannels)
        if (channel.pid == pid)
            gone.push_back(senderPort);
    for (quint16 senderPort : gone)
        CloseChannel(senderPort);
}

void TQuillboxAlert::ChannelRead(quint16 senderPort)
{
    const auto it = FChannels.find(senderPort);
    if (it == FChannels.end())
        return;
    const int fd = it->second.socket;
    QByteArray buffer(MaxDatagramSize, Qt::Uninitialized);
    // Datagrams left over after MaxReadsAtOnce make the notifier fire again, so they are read in a
    // later turn.
    for (int i = 0; i < MaxReadsAtOnce; ++i) {
        // MSG_TRUNC: the datagram's whole length, even when only the buffer's worth is kept.
        const ssize_t length = ::recv(fd, buffer.data(), size_t(buffer.size()), MSG_TRUNC);
        if (length < 0)
            break; // nothing left (or an error the next datagram clears)
        Checker::Datagram datagram;
        // If the buffer held 1000 bytes, a datagram of 1500 would give length 1500, keep 1000
        // bytes and be marked truncated.
        datagram.bytes = QByteArray(buffer.constData(), qMin<qsizetype>(length, buffer.size()));
        datagram.truncated = length > buffer.size();
        // The socket is connected, so the sender is known without asking recv. The datagram still
        // goes through the same owner check as a public one.
        datagram.sender = QHostAddress(QHostAddress::LocalHost);
        datagram.port = senderPort;
        datagram.fromChannel = true;
        FChecker->Offer(std::move(datagram));
    }
}

void TQuillboxAlert::AlertServerUDPRead()
{
    // Only reading here, a bounded number at a time so that the channels and the popup get their
    // turn: a flood then fills the socket's buffer, never the channels' own.
    QByteArray buffer(MaxDatagramSize, Qt::Uninitialized);
    for (int i = 0; i < MaxReadsAtOnce && AlertServer->hasPendingDatagrams(); ++i) {
        // The size has to be asked for before the read, because readDatagram discards whatever
        // does not fit the buffer.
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
        // Compared as raw bytes before decoding, so only an exact match closes. Datagrams behind
        // it in the same burst are not shown.
        if (datagrams[i] == "__CLOSE__") {
            emit TerminateRequested();
            return;
        }
        FShowAlert->SetText(plat::AlertDatagramText(datagrams[i], truncated[i]));
        FShowAlert->ShowAlert();
    }
}
