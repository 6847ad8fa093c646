// Reads a mailbox from a hostile POP3 server as the update does (TEmailSourceReader over
// plat::Pop3Client): the server of this target listens on 127.0.0.1 and answers from the input.
//
// The input is split on "@@@" into the server's successive answers: the first is the greeting,
// each later one answers the next command line the client sends (CAPA, USER, PASS, APOP, AUTH,
// NOOP, STAT, TOP, RETR, DELE, QUIT, whatever libcurl asks), sent byte for byte, so an answer may
// be a status line, a multi-line answer with or without its terminating dot, cut off mid-line, or
// anything at all. When the answers run out the server closes the connection. It takes one
// connection per input and then stops listening, so a client that reconnects is refused at once.
//
// No input waits long: the server gives up on a client silent for 30 ms (one waiting for the rest
// of an answer that will not come, or starting TLS after STLS), and a closed connection ends
// every wait of the client.
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "feeds/EmailSourceReader.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int SilenceMs = 30;
constexpr qsizetype MaxCommandLine = 64 * 1024;

bool SendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Waits for one command line of the client; false when it closes, falls silent or sends no line.
bool ReadCommand(int fd, QByteArray &pending)
{
    for (;;) {
        const qsizetype end = pending.indexOf('\n');
        if (end >= 0) {
            pending.remove(0, end + 1);
            return true;
        }
        if (pending.size() > MaxCommandLine)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, SilenceMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        pending.append(buffer, qsizetype(n));
    }
}

void Serve(int listener, QList<QByteArray> answers)
{
    pollfd p{listener, POLLIN, 0};
    const int ready = ::poll(&p, 1, 2000);
    const int fd = ready > 0 ? ::accept(listener, nullptr, nullptr) : -1;
    ::close(listener);
    if (fd < 0)
        return;
    QByteArray pending;
    // The greeting, then one answer per command line.
    for (qsizetype next = 0; next < answers.size(); ++next) {
        if (next > 0 && !ReadCommand(fd, pending))
            break;
        if (!SendAll(fd, answers[next]))
            break;
    }
    // End of the answers: the client reads what was sent up to the end (a close with unread
    // commands would reset the connection and could drop the last answer on its way).
    ::shutdown(fd, SHUT_WR);
    for (pending.clear(); ReadCommand(fd, pending);) {
    }
    ::close(fd);
}

// A listening socket on an ephemeral port of 127.0.0.1, or -1.
int Listen(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> answers;
    qsizetype from = 0;
    for (qsizetype at; (at = input.indexOf("@@@", from)) >= 0; from = at + 3)
        answers.append(input.mid(from, at - from));
    answers.append(input.mid(from));

    int port = 0;
    const int listener = Listen(port);
    if (listener < 0)
        return 0;
    std::thread server(Serve, listener, answers);

    TqxEmailSource source;
    source.ID = 7;
    source.title = QStringLiteral("Mail");
    TEmailSourceReader reader;
    std::vector<std::unique_ptr<TqxRSSItem>> items;
    reader.OnItem = [&items](std::unique_ptr<TqxRSSItem> item) { items.push_back(std::move(item)); };
    // Every message with a sender address is read in full; the other rules are tried on the rest.
    const std::vector<TMailRule> rules{{QStringLiteral("@"), 0, 0},
                                       {QStringLiteral("re:"), 2, 1},
                                       {QStringLiteral(".org"), 1, 2}};
    try {
        reader.ReadMailbox(source, {{QStringLiteral("127.0.0.1:") + QString::number(port),
                                     QStringLiteral("reader"), QStringLiteral("s3cret word")}},
                           rules, false);
    } catch (...) {
        // Refused logins, -ERR answers and broken connections end the reading, as in an update.
    }
    server.join();
    for (const auto &item : items)
        (void)(item->title.size() + item->description.size() + item->htmldescription.size());
    return 0;
}
