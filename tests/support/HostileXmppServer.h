#pragma once
// A hostile or broken XMPP server on 127.0.0.1 (free port), for tests of what the messaging client
// holds against: each connection runs the test's script on a thread of its own, which reads what
// the client sends and writes whatever it likes. Login() plays the usual log-in of a server that
// offers no STARTTLS (CRAM-MD5 accepted whatever the answer, bind, session, roster).
//
//   qbtest::HostileXmppServer server([](qbtest::HostileXmppServer::Conn &c) {
//       if (!qbtest::HostileXmppServer::Login(c)) return;
//       c.send("<message ...");                      // false once the client has closed
//   });
//   client.ConnectHost = "127.0.0.1"; client.Port = server.port();
#include <QByteArray>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qbtest {

class HostileXmppServer {
public:
    class Conn {
    public:
        Conn(int fd, HostileXmppServer &server) : m_fd(fd), m_server(server) {}
        // Reads until the needle has arrived and drops what came before it and the needle; false
        // when the client closed, the server stops or ms passed first.
        bool expect(const QByteArray &needle, int ms = 5000)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            for (;;) {
                const qsizetype at = m_in.indexOf(needle);
                if (at >= 0) {
                    m_in.remove(0, at + needle.size());
                    return true;
                }
                if (stopping() || std::chrono::steady_clock::now() > deadline || !readSome(50))
                    return false;
            }
        }
        // Writes all of it; false once the client has closed the connection or the server stops.
        bool send(const QByteArray &bytes)
        {
            qsizetype done = 0;
            while (done < bytes.size()) {
                if (stopping())
                    return false;
                pollfd p{m_fd, POLLOUT | POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                if (p.revents & (POLLERR | POLLHUP))
                    return false;
                // A client that closed its side takes nothing more (its buffer may still have room).
                if ((p.revents & POLLIN) && !readSome(0))
                    return false;
                if (!(p.revents & POLLOUT))
                    continue;
                const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (n <= 0)
                    return false;
                done += n;
                m_server.m_sent += n;
            }
            return true;
        }
        // Reads and drops what comes until the client closes or the server stops.
        void hold()
        {
            while (!stopping() && readSome(50))
                m_in.clear();
        }
        bool stopping() const { return m_server.m_stop.load(); }

    private:
        // false when the client closed the connection
        bool readSome(int ms)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return true;
            char buffer[16384];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return true;
            if (n <= 0)
                return false;
            m_in.append(buffer, n);
            return true;
        }
        int m_fd;
        HostileXmppServer &m_server;
        QByteArray m_in;
    };
    using Script = std::function<void(Conn &)>;

    static constexpr const char *Header = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                          "xmlns:stream='http://etherx.jabber.org/streams' from='localhost' "
                                          "id='s1' version='1.0'>";

    explicit HostileXmppServer(Script script) : m_script(std::move(script))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 64) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("the hostile XMPP server cannot listen");
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~HostileXmppServer() { stop(); }
    HostileXmppServer(const HostileXmppServer &) = delete;
    HostileXmppServer &operator=(const HostileXmppServer &) = delete;

    void stop()
    {
        if (m_stop.exchange(true))
            return;
        m_acceptor.join();
        for (std::thread &t : m_connections)
            t.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }
    qint64 sent() const { return m_sent.load(); }

    // The log-in of a server without STARTTLS, as far as the client goes; false when it stopped
    // on the way. With roster, the client's roster request is answered too (it asks only when the
    // application listens for the roster).
    static bool Login(Conn &c, bool roster = false)
    {
        if (!c.expect("version='1.0'>") ||
            !c.send(QByteArray(Header) + "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                         "<mechanism>CRAM-MD5</mechanism></mechanisms></stream:features>") ||
            !c.expect("mechanism='CRAM-MD5'/>") ||
            !c.send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + QByteArray("<1.2@localhost>").toBase64() +
                    "</challenge>") ||
            !c.expect("</response>") || !c.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>") ||
            !c.expect("version='1.0'>") ||
            !c.send(QByteArray(Header) + "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                                         "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/></stream:features>") ||
            !c.expect("</bind></iq>") ||
            !c.send("<iq type='result' id='bind_1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                    "<jid>me@localhost/quillbox</jid></bind></iq>") ||
            !c.expect("id=\"sess_1\"") || !c.send("<iq type='result' id='sess_1'/>"))
            return false;
        if (roster && (!c.expect("jabber:iq:roster'/></iq>") ||
                       !c.send("<iq type='result' id='roster_1'><query xmlns='jabber:iq:roster'/></iq>")))
            return false;
        return true;
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_accepted;
            m_connections.emplace_back([this, fd] {
                Conn c(fd, *this);
                m_script(c);
                ::close(fd);
            });
        }
    }

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::atomic<qint64> m_sent{0};
    std::thread m_acceptor;
    std::list<std::thread> m_connections; // acceptor thread only, until stop
};

} // namespace qbtest
