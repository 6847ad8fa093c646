#pragma once
// A hostile line-protocol server on 127.0.0.1 (a free port) for POP3 and FTP clients: each
// connection gets a greeting, then every line it sends goes to the test's reply function, which
// answers with text, with nothing, or by running something of its own on the connection (a drip,
// a flood, a data port). Every line received is kept, so a test can check what went on the wire.
// It runs on threads of its own and stops (cutting off whatever runs) when destroyed.
//
//   qbtest::LineServer pop("+OK ready\r\n", [](qbtest::LineServer::Session &s, const QByteArray &line) {
//       if (line.startsWith("CAPA")) s.send("+OK\r\nSTLS\r\n.\r\n");
//       else s.send("-ERR no\r\n");
//   });
//   client.setHost("127.0.0.1", pop.port());
#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qbtest {

class LineServer {
public:
    class Session {
    public:
        Session(LineServer &server, int fd) : m_server(server), m_fd(fd) {}
        bool send(const QByteArray &bytes) const
        {
            qsizetype done = 0;
            while (done < bytes.size() && !m_server.stopping()) {
                pollfd p{m_fd, POLLOUT, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                done += n;
            }
            return done == bytes.size();
        }
        // Sends a byte, waits, again, until count bytes went, the peer left or the server stops.
        void drip(qint64 count, std::chrono::milliseconds pause, char byte = 'x') const
        {
            for (qint64 i = 0; i < count && !m_server.stopping(); ++i) {
                if (!send(QByteArray(1, byte)))
                    return;
                std::this_thread::sleep_for(pause);
            }
        }
        // Sends the block again and again until the peer stops reading, or bytes went.
        qint64 flood(const QByteArray &block, qint64 bytes) const
        {
            qint64 sent = 0;
            while (sent < bytes && !m_server.stopping() && send(block))
                sent += block.size();
            return sent;
        }
        LineServer &server() const { return m_server; }
        int fd() const { return m_fd; }

    private:
        LineServer &m_server;
        int m_fd;
    };
    using Reply = std::function<void(Session &session, const QByteArray &line)>;

    LineServer(QByteArray greeting, Reply reply) : m_greeting(std::move(greeting)), m_reply(std::move(reply))
    {
        m_listener = Listen(m_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~LineServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        for (std::thread &t : m_connections)
            t.join();
        ::close(m_listener);
    }
    LineServer(const LineServer &) = delete;
    LineServer &operator=(const LineServer &) = delete;

    int port() const { return m_port; }
    bool stopping() const { return m_stop.load(); }
    // Every line received so far, without its line end.
    QList<QByteArray> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool received(const QByteArray &start) const
    {
        for (const QByteArray &l : lines())
            if (l.startsWith(start))
                return true;
        return false;
    }

    // A listening socket on 127.0.0.1 with a free port.
    static int Listen(int &port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("the line server cannot listen");
        port = ntohs(address.sin_port);
        return fd;
    }
    // Waits for one connection on a listener of Listen (or until the server stops); -1 when none.
    int AcceptOne(int listener, int timeoutMs = 5000) const
    {
        for (int waited = 0; waited < timeoutMs && !stopping(); waited += 50) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        return -1;
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            const int fd = AcceptOne(m_listener, 1000);
            if (fd >= 0)
                m_connections.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd)
    {
        Session session(*this, fd);
        session.send(m_greeting);
        QByteArray buffer;
        char chunk[4096];
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, int(n));
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                QByteArray line = buffer.left(end);
                buffer.remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                {
                    std::lock_guard lock(m_mutex);
                    m_lines << line;
                }
                m_reply(session, line);
            }
        }
        ::close(fd);
    }

    QByteArray m_greeting;
    Reply m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_lines;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

} // namespace qbtest
