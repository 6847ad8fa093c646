#pragma once
// Who owns a local UDP socket: the kernel's socket tables (/proc/net/udp and /proc/net/udp6) give
// each socket's local address, port and owner uid. The alerter uses this to hear only its own
// user's senders, and the main program to send only to its own user's alerter.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>

#include <sys/types.h>

class QAbstractSocket;

namespace plat {

struct UdpSocketEntry {
    QHostAddress address; // the local address the socket is bound to (any address when unbound)
    quint16 port = 0;
    uid_t uid = 0;

    bool operator==(const UdpSocketEntry &) const = default;
};

// The entries of one socket table in the kernel's text form (the header line and lines that do
// not parse are skipped). ipv6 says which of the two tables the text is.
QList<UdpSocketEntry> ParseUdpTable(const QByteArray &text, bool ipv6);

// Both tables of this machine, read now; empty when they cannot be read.
QList<UdpSocketEntry> ReadUdpTables();

// True when at least one socket could send from or receive on address:port (bound to exactly that
// address, to the any-address, or to its IPv4-mapped IPv6 form) and every such socket belongs to
// uid. With no such socket, or one of another user, the answer is false.
bool UdpEndpointOwnedBy(const QList<UdpSocketEntry> &table, const QHostAddress &address, quint16 port,
                        uid_t uid);
// The tables of one moment, by port: answers UdpEndpointOwnedBy for many datagrams of a burst
// without going through the whole table for each (another user may hold thousands of sockets).
class UdpOwnerIndex {
public:
    UdpOwnerIndex() = default;
    explicit UdpOwnerIndex(const QList<UdpSocketEntry> &table);
    bool OwnedBy(const QHostAddress &address, quint16 port, uid_t uid) const;
    // True when a socket of a user other than uid could send from or receive on address:port.
    bool HeldByAnother(const QHostAddress &address, quint16 port, uid_t uid) const;
    qsizetype Size() const { return FSize; }

private:
    QHash<quint16, QList<UdpSocketEntry>> FByPort;
    qsizetype FSize = 0;
};

// The same against the tables read now and the current effective user.
bool UdpEndpointIsOwn(const QHostAddress &address, quint16 port);

// Local sockets never go through a proxy: makes the socket connect directly (and keeps Qt from
// starting its proxy lookup for it).
void NoProxy(QAbstractSocket &socket);

} // namespace plat
