#pragma once
// A hostile HTTP server on 127.0.0.1: it answers every request with a 200 header that promises a
// large body, then sends that body one byte at a time, a pause between bytes, until it has sent
// `bytes` of them (then it closes) or it is stopped. It runs on threads of its own, so it keeps
// dripping whatever the test's main thread does.
//
//   qbtest::DripServer drip;            // listening from construction
//   client.Get(drip.url("/favicon.ico"));
//   drip.Serving();                     // connections being dripped to right now
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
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

class DripServer {
public:
    explicit DripServer(int bytes = 40, std::chrono::milliseconds pause = std::chrono::milliseconds(100),
                        QByteArray contentType = "application/octet-stream")
        : m_bytes(bytes), m_pause(pause), m_contentType(std::move(contentType))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("the drip server cannot listen");
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~DripServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        for (std::thread &t : m_connections)
            t.join();
        ::close(m_listener);
    }

    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    int Serving() const { return m_serving.load(); }
    int Accepted() const { return m_accepted.load(); }
    QStringList Paths() const
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_accepted;
            m_connections.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        ++m_serving;
        QByteArray request;
        char buffer[4096];
        while (!m_stop && !request.contains("\r\n\r\n")) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        {
            const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
            std::lock_guard lock(m_mutex);
            m_paths << (words.size() > 1 ? QString::fromLatin1(words[1]) : QString());
        }
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType
                                + "\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n";
        bool ok = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
        for (int i = 0; ok && i < m_bytes && !m_stop; ++i) {
            std::this_thread::sleep_for(m_pause);
            ok = ::send(fd, "<", 1, MSG_NOSIGNAL) == 1;
        }
        --m_serving;
        ::close(fd);
    }

    const int m_bytes;
    const std::chrono::milliseconds m_pause;
    const QByteArray m_contentType;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_serving{0};
    std::atomic<int> m_accepted{0};
    mutable std::mutex m_mutex;
    QStringList m_paths;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections; // acceptor thread only, then the destructor
};

} // namespace qbtest
