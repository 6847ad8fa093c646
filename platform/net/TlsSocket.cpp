/*
 * Gives a non-blocking TCP socket blocking calls with time limits, by pairing attempts to send,
 * receive or shake hands with a poll. Impl holds the shared state; its lock covers each step on
 * the connected descriptor and the TLS session and is let go before polling, so Write, Read and
 * StartTls check the state again once they have it back. Connect publishes the descriptor,
 * StartTls may then lay a TLS session over it, and Write and Read go through that session whenever
 * it exists. A connection that ends keeps its descriptor until the next Connect or the destructor
 * closes it.
 */
#include "platform/net/TlsSocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>

namespace plat {

namespace {

QString sslErrorText()
{
    // Takes the oldest entry of this thread's OpenSSL error queue, which is nearest to the cause,
    // and drops the rest so that they are not blamed on a later call. The queue can be empty, as
    // when a connection simply breaks off.
    const unsigned long e = ERR_get_error();
    if (e == 0)
        return QStringLiteral("unknown TLS error");
    char buffer[256];
    ERR_error_string_n(e, buffer, sizeof buffer);
    ERR_clear_error();
    return QString::fromLatin1(buffer);
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    // An error or hang-up on the descriptor also counts as ready, whatever events were asked for;
    // the caller's next socket or TLS call then finds out what happened. False means the time ran
    // out or poll itself failed.
    return r > 0;
}

} // namespace

struct TlsSocket::Impl {
    mutable std::mutex lock; // guards ssl, ctx and fd changes; the TLS session is not thread-safe
    std::timed_mutex writing; // one writer at a time; never taken by Close or Read
    // After Close the number stays here while open is false, so users of the descriptor test both.
    int fd = -1;
    SSL_CTX *ctx = nullptr;
    SSL *ssl = nullptr;
    bool handshaking = false; // ssl exists, its handshake is not done
    // Atomic, so that Connected can read it without the lock.
    std::atomic<bool> open{false};
    std::atomic<bool> closing{false}; // Close was called: a Connect under way gives up

    // The caller holds the lock. SSL_free leaves the descriptor open, since SSL_set_fd does not
    // hand over its ownership; closeLocked closes it separately.
    void freeTls()
    {
        handshaking = false;
        if (ssl) {
            SSL_free(ssl);
            ssl = nullptr;
        }
        if (ctx) {
            SSL_CTX_free(ctx);
            ctx = nullptr;
        }
    }
    void closeLocked()
    {
        open = false;
        freeTls();
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // Ends the conversation but keeps the descriptor (see Close).
    void shutLocked()
    {
        open = false;
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
};

namespace {

int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    // The cast cuts fractions off: 2.9 ms left gives 2, and 0.9 ms gives 0, which callers take as
    // time run out. A deadline already past is raised to 0, because poll would take a negative
    // time as waiting without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
}

} // namespace

TlsSocket::TlsSocket() : d(std::make_unique<Impl>()) {}

TlsSocket::~TlsSocket()
{
    // No other thread may still be inside a method here, since both mutexes are destroyed along
    // with Impl.
    std::lock_guard<std::mutex> guard(d->lock);
    d->closeLocked();
}

// Resolving and connecting work on a local descriptor without the lock, so Close can get in
// meanwhile and set closing. The members are filled in only at the end, with a descriptor that is
// connected.
void TlsSocket::Connect(const QString &host, int port, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->closeLocked();
        d->closing = false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int rc = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (rc != 0 || !found)
        throw ESocketError(QStringLiteral("Can not resolve %1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(rc))));
    QString reason;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        // Non-blocking mode stays on for the life of the socket: send, recv and the TLS calls run
        // under the lock and must return at once instead of waiting there. SOCK_CLOEXEC keeps the
        // descriptor out of programs started with exec.
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r < 0 && errno == EINPROGRESS) {
            // Waited for in short steps, so that a Close meanwhile (the user logging out) ends it.
            bool ready = false;
            // With timeoutMs 250 the waits are 100, 100 and 50 ms, and closing is looked at before
            // each one.
            for (int left = timeoutMs; left > 0 && !ready && !d->closing; left -= 100)
                ready = waitFor(fd, POLLOUT, std::min(left, 100));
            if (ready) {
                // Writable only means that the attempt has ended. SO_ERROR tells how: 0 for
                // connected, otherwise the error, which is put into errno so that the code below
                // reports it like an immediate failure.
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                r = err == 0 ? 0 : -1;
                errno = err;
            } else {
                errno = ETIMEDOUT;
            }
        }
        if (r < 0) {
            // The text is taken before close can change errno. The loop then tries the next
            // address, and the last reason noted is the one reported if none works.
            reason = QString::fromLocal8Bit(strerror(errno));
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        throw ESocketError(QStringLiteral("Can not connect to %1:%2: %3").arg(host).arg(port).arg(reason));
    // Small messages go out at once instead of being held back to be joined with later ones.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard<std::mutex> guard(d->lock);
    d->fd = fd;
    d->open = true;
}

void TlsSocket::Close()
{
    std::lock_guard<std::mutex> guard(d->lock);
    // The descriptor stays until the next Connect or the destructor, so that a reader polling it in
    // another thread never polls a number the system has given to someone else. Shutting it down
    // wakes every wait on it (reading, writing, the handshake).
    d->closing = true;
    d->shutLocked();
}

bool TlsSocket::Connected() const
{
    return d->open.load();
}

bool TlsSocket::IsTls() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    // A session exists from the start of the handshake, so the pointer alone would say yes too
    // early.
    return d->ssl != nullptr && !d->handshaking;
}

void TlsSocket::Write(const QByteArray &bytes, int timeoutMs)
{
    // One deadline covers both the wait for an earlier writer and the writing itself. A negative
    // timeout counts as 0, which still allows one attempt.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    std::unique_lock<std::timed_mutex> writing(d->writing, deadline);
    if (!writing.owns_lock())
        throw ESocketError(QStringLiteral("Write failed: another write is waiting for the peer"));
    qsizetype done = 0;
    // Each round takes the lock, tries one piece and lets the lock go, so a Read gets its turns
    // during a long write. Empty input skips the loop and does not look at the connection at all.
    while (done < bytes.size()) {
        int fd = -1;
        short wait = POLLOUT;
        {
            std::lock_guard<std::mutex> guard(d->lock);
            if (!d->open || d->fd < 0)
                throw ESocketError(QStringLiteral("Not connected"));
            if (d->handshaking)
                throw ESocketError(QStringLiteral("Write refused: the connection is being encrypted"));
            fd = d->fd;
            const char *p = bytes.constData() + done;
            // SSL_write takes an int length, so pieces are at most 1 MiB: 2.5 MiB is offered as 1,
            // 1 and 0.5. After a "try again", done is unchanged and the same pointer and length
            // are offered, as OpenSSL requires of a repeated write; the writing mutex keeps
            // another writer from coming between.
            const int n = int(qMin<qsizetype>(bytes.size() - done, 1 << 20));
            if (d->ssl) {
                // SSL_get_error also looks at this thread's error queue, so an old entry left
                // there could turn a plain "try again" into a failure.
                ERR_clear_error();
                const int w = SSL_write(d->ssl, p, n);
                if (w > 0) {
                    done += w;
                    continue;
                }
                const int e = SSL_get_error(d->ssl, w);
                if (e != SSL_ERROR_WANT_WRITE && e != SSL_ERROR_WANT_READ) {
                    const QString why = sslErrorText();
                    d->shutLocked();
                    throw ESocketError(QStringLiteral("Write failed: ") + why);
                }
                // A TLS write may first need something from the peer, so the direction to wait for
                // comes from the session and not from the fact that this is a write.
                wait = e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
            } else {
                // MSG_NOSIGNAL makes a write to a closed connection return an error instead of
                // raising SIGPIPE, which would end the process by default.
                const ssize_t w = ::send(d->fd, p, size_t(n), MSG_NOSIGNAL);
                if (w > 0) {
                    done += w;
                    continue;
                }
                if (!(w < 0 && (errno == EAGAIN || errno == EINTR))) {
                    // Read errno before shutdown can overwrite it.
                    const QString why = QString::fromLocal8Bit(strerror(errno));
                    d->shutLocked();
                    throw ESocketError(QStringLiteral("Write failed: ") + why);
                }
            }
        }
        // The peer is not taking what is written: wait outside the lock, so that Close (and Read)
        // go on meanwhile, and only until the deadline.
        const int left = remainingMs(deadline);
        if (left == 0) {
            std::lock_guard<std::mutex> guard(d->lock);
            d->shutLocked();
            throw ESocketError(QStringLiteral("Write failed: the peer took nothing for %1 ms").arg(timeoutMs));
        }
        // Waits at most a second at a time and then tries again whatever the poll said, because a
        // Read in another thread may have taken the very bytes this wait was for.
        waitFor(fd, wait, std::min(left, 1000));
    }
}

QByteArray TlsSocket::Read(int timeoutMs, qsizetype maxBytes)
{
    int fd;
    bool pending = false;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        if (!d->open || d->fd < 0)
            return QByteArray();
        fd = d->fd;
        if (d->handshaking)
            return QByteArray(); // the handshake reads for itself
        // Bytes the session has already decrypted no longer show on the descriptor, so polling
        // could wait for the full time although data is at hand.
        pending = d->ssl && SSL_pending(d->ssl) > 0;
    }
    if (!pending && !waitFor(fd, POLLIN, timeoutMs))
        return QByteArray();
    std::lock_guard<std::mutex> guard(d->lock);
    // The lock was free during the wait: Close, a new Connect or the start of a handshake may have
    // come between, and then the readiness just seen no longer counts.
    if (!d->open || d->fd != fd || d->handshaking)
        return QByteArray();
    QByteArray out;
    char buffer[16384];
    // A peer that sends faster than the reader takes it in is read in bounded pieces: what one
    // Read returns never grows without end.
    while (out.size() < maxBytes) {
        // With maxBytes 20000 the first call asks for 16384 bytes and, if it gets them all, the
        // second for 3616.
        const int want = int(qMin<qsizetype>(qsizetype(sizeof buffer), maxBytes - out.size()));
        if (d->ssl) {
            ERR_clear_error();
            const int r = SSL_read(d->ssl, buffer, want);
            if (r > 0) {
                out.append(buffer, r);
                continue;
            }
            const int e = SSL_get_error(d->ssl, r);
            // Nothing more for now. A TLS record that is still incomplete also ends here, possibly
            // with an empty result although the descriptor was readable.
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
                return out;
            d->open = false; // closed by the peer, or broken
            return out;
        }
        const ssize_t r = ::recv(d->fd, buffer, size_t(want), 0);
        if (r > 0) {
            out.append(buffer, int(r));
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
            return out;
        // Reached on 0, the peer's orderly end, and on real errors. What was gathered before is
        // still returned; the next Read sees open false and returns empty.
        d->open = false;
        return out;
    }
    return out;
}

void TlsSocket::StartTls(const QString &hostName, const QString &caFile, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    std::unique_lock<std::mutex> guard(d->lock);
    if (!d->open || d->fd < 0)
        throw ESocketError(QStringLiteral("Not connected"));
    // Always throws, so the code after a call to it does not run. Freeing the session also resets
    // handshaking, and the socket is shut down so that the conversation can not go on unencrypted.
    auto fail = [&](const QString &why) {
        if (!guard.owns_lock())
            guard.lock();
        d->freeTls();
        d->shutLocked();
        throw ESocketError(QStringLiteral("TLS with %1 failed: %2").arg(hostName, why));
    };
    d->ctx = SSL_CTX_new(TLS_client_method());
    if (!d->ctx)
        fail(sslErrorText());
    SSL_CTX_set_min_proto_version(d->ctx, TLS1_2_VERSION);
    // With SSL_VERIFY_PEER a certificate that does not verify makes SSL_connect fail, so no
    // separate check is needed after success.
    SSL_CTX_set_verify(d->ctx, SSL_VERIFY_PEER, nullptr);
    const int loaded = caFile.isEmpty() ? SSL_CTX_set_default_verify_paths(d->ctx)
                                        : SSL_CTX_load_verify_locations(d->ctx, caFile.toLocal8Bit().constData(), nullptr);
    if (loaded != 1)
        fail(QStringLiteral("no trusted certificates: ") + sslErrorText());
    d->ssl = SSL_new(d->ctx);
    // Set before the lock is first released: from here on Write refuses and Read returns empty, so
    // neither touches the session or takes handshake bytes off the socket.
    d->handshaking = true;
    const QByteArray name = hostName.toUtf8();
    // The first call tells the server which name is wanted, so that it can pick its certificate;
    // the second makes verification compare the certificate with that name. Neither replaces the
    // other.
    SSL_set_tlsext_host_name(d->ssl, name.constData());
    SSL_set1_host(d->ssl, name.constData());
    SSL_set_fd(d->ssl, d->fd);
    const int fd = d->fd;
    for (;;) {
        // Close may have run while the lock was free below; it leaves the session in place, so
        // only open tells.
        if (!d->open)
            fail(QStringLiteral("the connection was closed"));
        ERR_clear_error();
        const int r = SSL_connect(d->ssl);
        if (r == 1)
            break;
        const int e = SSL_get_error(d->ssl, r);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            // The peer's turn: waited for outside the lock (Close wakes the wait), within the
            // handshake's deadline however slowly the peer trickles.
            const int left = remainingMs(deadline);
            if (left == 0)
                fail(QStringLiteral("no answer within %1 ms").arg(timeoutMs));
            guard.unlock();
            waitFor(fd, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, left);
            guard.lock();
            continue;
        }
        // A failed verification has a more exact text than the error queue, so it is asked for
        // first.
        const long verify = SSL_get_verify_result(d->ssl);
        fail(verify != X509_V_OK ? QString::fromLatin1(X509_verify_cert_error_string(verify)) : sslErrorText());
    }
    d->handshaking = false;
}

} // namespace plat
