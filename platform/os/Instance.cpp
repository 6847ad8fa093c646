/*
 * Lets programs of one user find each other and pass short texts, through lock files and local
 * sockets in one private folder. Both sides derive the same socket path from hashes of title and
 * class, so looking for a window means trying to connect to its path. On the receiving side a
 * connection is checked for its user, its bytes are collected until one frame is complete, and the
 * request is then run from the event loop, answered and disconnected. The sending side blocks
 * against a deadline and tries candidate sockets in turn until one accepts the message as its own.
 */
#include "platform/os/Instance.h"

#include "platform/os/SpecialFolders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QtDebug>
#include <QtEndian>

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Leaves room for the longest request the sender builds: a UTF-16 unit takes at most 3 UTF-8
// bytes, so 65536 * 3 of text, 2 * 1024 * 3 of names and 22 fixed bytes make 202774, below 524288.
constexpr quint32 kMaxPayload = 512 * 1024;
constexpr int kMaxNameLength = 1024; // characters of a class or title
// Magic, status and result make 13 bytes. SendCopyData waits for exactly this many, so the size
// must change together with buildReply.
constexpr int kReplySize = 4 + 1 + 8;
constexpr int kIdleMs = 10000;       // a connection that sends nothing useful is dropped after this
constexpr int kProbeMs = 1000;
constexpr char kRequestMagic[] = "QBWM";
constexpr char kReplyMagic[] = "QBWA";
constexpr quint8 kVersion = 1;
constexpr quint8 kOpCopyData = 2;
// The sender moves on to its next candidate socket after NotThisWindow, while Refused ends the
// search with -1.
enum Status : quint8 { Handled = 0, NotThisWindow = 1, Refused = 2 };

// A folder of the current user only, not a link, mode without group/other bits when required.
bool ownFolder(const QString &path, bool mustBePrivate)
{
    struct stat st;
    // lstat describes a link itself instead of its target, so a symbolic link to a folder fails
    // the S_ISDIR test below.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // 077 covers the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and
    // fails.
    return !mustBePrivate || (st.st_mode & 077) == 0;
}

// Socket paths must stay within the 108-byte limit: the folder takes at most 60 of them.
bool shortEnough(const QString &folder) { return QFile::encodeName(folder).size() <= 60; }

// Prefers XDG_RUNTIME_DIR and falls back to the cache folder when that is unset, relative, owned
// by someone else or too long. An empty result means that no folder can be used. Nothing is
// remembered, so each call repeats the checks and recreates a folder that was deleted meanwhile.
QString runtimeFolder()
{
    const QString suffix = QStringLiteral("/quillbox-") + QString::number(::geteuid());
    QString folder;
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && ownFolder(xdg, false))
        folder = QDir::cleanPath(xdg) + suffix;
    if (folder.isEmpty() || !shortEnough(folder)) {
        // A shared folder such as /tmp would let another user create the folder first; the user's
        // own cache folder cannot be taken.
        const QString cache = ShellFolder(CSIDL_LOCAL_APPDATA);
        folder = QDir::cleanPath(cache) + suffix;
        if (!ownFolder(QDir::cleanPath(cache), false) || !shortEnough(folder)) {
            qWarning("No runtime folder: set XDG_RUNTIME_DIR to a short private folder of this user");
            return QString();
        }
    }
    // EEXIST is the normal case after the first run. mkdir leaves the mode and owner of an
    // existing folder alone, so the ownFolder check below has to decide for both cases.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    if (!ownFolder(folder, true)) {
        qWarning("Refusing the runtime folder %s: not a private folder of this user", qPrintable(folder));
        return QString();
    }
    return folder;
}

// The count is in hash bytes and the hex text is twice as long: 12 gives 24 characters. Hex digits
// also keep slashes and wildcard characters of a title out of the file name.
QByteArray nameHash(const QString &text, int bytes)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(bytes).toHex();
}

// The title is case-folded before hashing, so "ABC" and "abc" share a path. It stands before the
// class so that a search by prefix finds every class with that title.
QString titlePrefix(const QString &folder, const QString &title)
{
    return folder + QStringLiteral("/w-") + QString::fromLatin1(nameHash(title.toCaseFolded(), 12)) + u'-';
}

// The longest path is 60 for the folder, 3 for "/w-", 24 for the title, 1 for the dash and 16 for
// the class: 104 bytes, within the limit of 108. Longer hashes would need a lower limit in
// shortEnough.
QString socketPath(const QString &folder, const QString &className, const QString &title)
{
    return titlePrefix(folder, title) + QString::fromLatin1(nameHash(className.toCaseFolded(), 8));
}

// Every socket of a window with that title, whatever its class.
QStringList socketsWithTitle(const QString &folder, const QString &title)
{
    const QString prefix = titlePrefix(folder, title);
    // entryList matches bare file names, so the folder and its slash are cut off: "/run/x/w-ab-"
    // becomes "w-ab-".
    const QString namePrefix = prefix.mid(folder.size() + 1);
    QStringList result;
    const QDir dir(folder);
    // QDir::System is what brings sockets into the list; with QDir::Files alone they would be left
    // out.
    const QStringList names = dir.entryList({namePrefix + u'*'}, QDir::System | QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        result << folder + u'/' + name;
    return result;
}

int remaining(const QDeadlineTimer &deadline)
{
    // Qt's blocking waits take a negative time as no limit, so a negative value becomes 1 ms. The
    // upper bound keeps the number within an int; an expired deadline gives 0.
    const qint64 ms = deadline.remainingTime();
    return ms < 0 ? 1 : static_cast<int>(qMin<qint64>(ms, 1 << 30));
}

// A listener accepts connections into its backlog even while its thread is busy, so a successful
// connect is proof enough of a live window.
bool connectable(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    // Only the connection counts. No request is sent, so a probe never reaches the handler of the
    // window.
    const bool ok = socket.waitForConnected(kProbeMs);
    socket.abort();
    return ok;
}

void appendU32(QByteArray &out, quint32 v)
{
    char buf[4];
    qToLittleEndian(v, buf);
    out.append(buf, 4);
}

void appendString(QByteArray &out, const QString &s)
{
    // The length counts UTF-8 bytes, not characters: "é" is written as length 2 and two bytes.
    const QByteArray utf8 = s.toUtf8();
    appendU32(out, static_cast<quint32>(utf8.size()));
    out.append(utf8);
}

// The leading length does not count its own 4 bytes. With class "A", title "B" and text "hi" the
// payload is 10 + 5 + 5 + 6 = 26 bytes and the frame 30.
QByteArray buildRequest(const QString &className, const QString &title, quint32 kind, const QString &text)
{
    QByteArray payload(kRequestMagic, 4);
    payload.append(static_cast<char>(kVersion));
    payload.append(static_cast<char>(kOpCopyData));
    appendU32(payload, kind);
    appendString(payload, className);
    appendString(payload, title);
    appendString(payload, text);
    QByteArray frame;
    appendU32(frame, static_cast<quint32>(payload.size()));
    return frame + payload;
}

QByteArray buildReply(Status status, qint64 result)
{
    QByteArray reply(kReplyMagic, 4);
    reply.append(static_cast<char>(status));
    char buf[8];
    qToLittleEndian(result, buf);
    reply.append(buf, 8);
    return reply;
}

// Reads the request payload; false on any inconsistency.
struct Request {
    quint32 kind = 0;
    QString className, title, text;
};

// Reads one length-prefixed string at pos and moves pos behind it. pos never passes the end of the
// payload, which keeps the subtractions here from going negative.
bool readString(const QByteArray &payload, int &pos, QString &out)
{
    if (payload.size() - pos < 4)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(payload.constData() + pos);
    pos += 4;
    // The comparison is unsigned, so a length such as 0xFFFFFFFF is refused here instead of
    // turning into a negative int below.
    if (length > static_cast<quint32>(payload.size() - pos))
        return false;
    // Stateless makes a character cut off at the end count as an error instead of being kept for a
    // next call. Decoding happens in the assignment to out, so hasError has a meaning only after
    // it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder(QByteArrayView(payload.constData() + pos, length));
    pos += static_cast<int>(length);
    return !decoder.hasError();
}

bool parseRequest(const QByteArray &payload, Request &request)
{
    // The fixed part takes 10 bytes: 4 magic, 1 version, 1 operation and 4 kind. This check makes
    // the fixed offsets 4, 5 and 6 valid below.
    if (payload.size() < 10 || !payload.startsWith(kRequestMagic))
        return false;
    if (static_cast<quint8>(payload[4]) != kVersion || static_cast<quint8>(payload[5]) != kOpCopyData)
        return false;
    request.kind = qFromLittleEndian<quint32>(payload.constData() + 6);
    int pos = 10;
    if (!readString(payload, pos, request.className) || !readString(payload, pos, request.title)
        || !readString(payload, pos, request.text))
        return false;
    // The three strings must use up the payload exactly; one byte left over makes the request
    // invalid.
    return pos == payload.size() && request.className.size() <= kMaxNameLength
        && request.title.size() <= kMaxNameLength;
}

// Asks the kernel who is at the other end, so the answer does not depend on anything the peer
// sends. If the query fails, the peer counts as a stranger.
bool peerIsThisUser(qintptr descriptor)
{
    struct ucred cred;
    socklen_t length = sizeof cred;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == ::geteuid();
}

} // namespace

// ----- named mutex ---------------------------------------------------------------------------

bool InstanceMutex::IsAlreadyRunning(const QString &name)
{
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<QLockFile>> held; // released when the process ends
    std::lock_guard<std::mutex> lock(guard);
    // A name that this process holds is answered from the map, without touching the folder or the
    // lock file.
    if (held.count(name))
        return true;
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return false;
    auto file = std::make_unique<QLockFile>(folder + QStringLiteral("/m-") + QString::fromLatin1(nameHash(name, 12))
                                            + QStringLiteral(".lock"));
    // Only a dead holder makes a lock stale, never its age: the holder keeps it for its whole life.
    file->setStaleLockTime(0);
    // Zero means no waiting: the lock is either free now or held by somebody else.
    if (file->tryLock(0)) {
        // The map has to own the lock file object, because its destructor releases the lock.
        held.emplace(name, std::move(file));
        return false;
    }
    // Only a lock held elsewhere means "running". Other errors, such as a missing write
    // permission, give false, and the caller goes on as the first instance.
    return file->error() == QLockFile::LockFailedError;
}

// ----- receiving side ------------------------------------------------------------------------

WindowEndpoint::WindowEndpoint(QObject *parent) : QObject(parent) {}

WindowEndpoint::~WindowEndpoint() { Close(); }

bool WindowEndpoint::Listen(const QString &className, const QString &title)
{
    // The old socket goes first, so an endpoint whose new Listen fails is no longer listening
    // under its former name either.
    Close();
    if (className.size() > kMaxNameLength || title.size() > kMaxNameLength)
        return false;
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return false;
    const QString path = socketPath(folder, className, title);
    if (QFileInfo::exists(path)) {
        if (connectable(path))
            return false; // a live window of that class and title
        QLocalServer::removeServer(path); // left behind by a program that crashed
    }
    auto server = std::make_unique<QLocalServer>();
    // The access option takes effect when the socket is created, so it must be set before listen.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("Cannot listen on %s: %s", qPrintable(path), qPrintable(server->errorString()));
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &WindowEndpoint::acceptConnections);
    // The server is stored only once it listens; on the failing paths the local pointer destroys
    // it and m_server stays empty.
    m_server = std::move(server);
    m_className = className;
    m_title = title;
    return true;
}

// Accepted sockets are children of the server and are deleted with it, so a request still waiting
// for its answer loses its connection. This is why the request code holds sockets through
// QPointer. Calling it twice does no harm.
void WindowEndpoint::Close()
{
    if (m_server) {
        m_server->close(); // removes the socket file
        m_server.reset();
    }
}

bool WindowEndpoint::IsListening() const { return m_server && m_server->isListening(); }

QString WindowEndpoint::ServerPath() const { return IsListening() ? m_server->fullServerName() : QString(); }

void WindowEndpoint::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The timer is a child of the socket and dies with it. Arriving bytes do not restart it,
        // so the whole request must be complete within 10 seconds of the connection being
        // accepted.
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(kIdleMs);

        // The lambda needs state that outlives this loop pass and belongs to one connection; it is
        // freed when the connection's lambda goes.
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, answered, idle] {
            if (*answered) {
                socket->readAll(); // one request per connection; the rest is ignored
                return;
            }
            buffer->append(socket->readAll());
            if (buffer->size() < 4)
                return;
            const quint32 length = qFromLittleEndian<quint32>(buffer->constData());
            // The length is tested first, so 4 + length is at most 524292 and cannot wrap around.
            if (length > kMaxPayload || static_cast<quint32>(buffer->size()) > 4 + length) {
                socket->abort(); // oversized or trailing bytes: not our protocol
                socket->deleteLater();
                return;
            }
            // A frame may come in pieces: with length 26, a first piece of 20 bytes stays in the
            // buffer until readyRead has brought 30.
            if (static_cast<quint32>(buffer->size()) < 4 + length)
                return;
            *answered = true;
            // From here on the handler may take as long as it likes without its connection being
            // dropped.
            idle->stop();
            const QByteArray payload = buffer->mid(4);
            buffer->clear();
            // From the event loop, not from inside the socket's own signal: the handler may run a
            // nested event loop in which the socket goes away.
            QPointer<QLocalSocket> guarded(socket);
            // With this as context object, Qt discards the queued call when the endpoint is
            // deleted before it runs.
            QMetaObject::invokeMethod(
                this,
                [this, guarded, payload] {
                    if (guarded)
                        handleRequest(guarded, payload);
                },
                Qt::QueuedConnection);
        });
    }
}

// A malformed request is cut off without an answer; the other cases send a status. The sender
// turns a missing answer into -1.
void WindowEndpoint::handleRequest(QLocalSocket *socket, const QByteArray &payload)
{
    Request request;
    if (!parseRequest(payload, request)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QPointer<QLocalSocket> guardedSocket(socket);
    // Captures the guarded socket only and no member, so it still works after the handler has
    // deleted this endpoint.
    auto answer = [&guardedSocket](Status status, qint64 result) {
        if (!guardedSocket)
            return;
        guardedSocket->write(buildReply(status, result));
        guardedSocket->flush(); // now: the program may end right after its handler
        guardedSocket->disconnectFromServer();
    };
    // A sender without a class tries each socket of the title, so an empty class matches here. The
    // title is compared in full, since the path carries only a shortened hash of it.
    if (request.title.compare(m_title, Qt::CaseInsensitive) != 0
        || (!request.className.isEmpty() && request.className.compare(m_className, Qt::CaseInsensitive) != 0)) {
        answer(NotThisWindow, 0);
        return;
    }
    if (request.text.size() > MaxTextLength) {
        answer(Refused, 0);
        return;
    }
    qint64 result = 0;
    // A copy: the handler may close or delete this endpoint (it may run a nested event loop).
    const auto handler = OnCopyData;
    if (handler) {
        try {
            result = handler(request.kind, request.text);
        } catch (const std::exception &e) {
            qWarning("Exception in a copy-data handler: %s", e.what());
            result = 0;
        } catch (...) {
            qWarning("Unknown exception in a copy-data handler");
            result = 0;
        }
    }
    // Members must not be used after the handler has run, since this object may be gone.
    answer(Handled, result);
}

// ----- sending side --------------------------------------------------------------------------

bool FindWindow(const QString &className, const QString &title)
{
    // The class is part of the hashed path, so without one there is no single path to try and the
    // sockets of the title are searched.
    if (className.isEmpty())
        return WindowExists(title);
    const QString folder = runtimeFolder();
    return !folder.isEmpty() && connectable(socketPath(folder, className, title));
}

bool WindowExists(const QString &title)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return false;
    const QStringList paths = socketsWithTitle(folder, title);
    // A file alone proves nothing, because a crashed program leaves its socket behind; each
    // candidate must accept a connection.
    for (const QString &path : paths)
        if (connectable(path))
            return true;
    return false;
}

qintptr SendCopyData(const QString &className, const QString &title, quint32 kind, const QString &text,
                     int timeoutMs)
{
    if (text.size() > WindowEndpoint::MaxTextLength || className.size() > kMaxNameLength
        || title.size() > kMaxNameLength)
        return -1;
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return -1;
    const QStringList paths = className.isEmpty() ? socketsWithTitle(folder, title)
                                                  : QStringList{socketPath(folder, className, title)};
    const QByteArray request = buildRequest(className, title, kind, text);
    // One deadline covers all candidates and all steps: of 5000 ms, a connection that took 1000
    // leaves 4000 for the rest.
    const QDeadlineTimer deadline(timeoutMs);
    for (const QString &path : paths) {
        if (deadline.hasExpired())
            break;
        QLocalSocket socket;
        socket.connectToServer(path);
        // A stale or closed socket is passed over and the next one tried.
        if (!socket.waitForConnected(remaining(deadline)))
            continue;
        socket.write(request);
        while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
            if (!socket.waitForBytesWritten(remaining(deadline)))
                break;
        if (socket.bytesToWrite() > 0)
            return -1;
        QByteArray reply;
        while (reply.size() < kReplySize) {
            // waitForReadyRead waits for new data, so bytes that have already arrived are taken
            // first; otherwise a complete answer could sit unread until the deadline.
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remaining(deadline)))
                break;
            reply += socket.read(kReplySize - reply.size());
        }
        socket.abort();
        // Once the request is written, a bad or missing answer ends the search. Trying another
        // window could deliver the message twice.
        if (reply.size() < kReplySize || !reply.startsWith(kReplyMagic))
            return -1;
        const auto status = static_cast<quint8>(reply[4]);
        if (status == NotThisWindow)
            continue;
        if (status != Handled)
            return -1;
        // The result starts behind 4 magic bytes and the status. A handler that returns -1 itself
        // looks the same to the caller as a failure.
        return static_cast<qintptr>(qFromLittleEndian<qint64>(reply.constData() + 5));
    }
    return -1;
}

} // namespace plat
