/*
 * Reads the kernel's UDP socket tables and answers which user holds a local address and port.
 * ReadUdpTables loads the text of both tables and ParseUdpTable turns it into entries.
 * UdpEndpointOwnedBy then decides over a list of entries, with covers as the address test.
 * UdpOwnerIndex groups the entries by port first and hands only the matching group to the same
 * function, so both ways give the same answer. An index is a snapshot and does not see sockets
 * opened after its table was read.
 */
#include "platform/os/UdpOwner.h"

#include <QAbstractSocket>
#include <QNetworkProxy>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

// The kernel prints each 32-bit word of an address as the hexadecimal of the word in memory
// order of this machine: copying the parsed word back to memory restores the address bytes.
bool parseWords(const QByteArray &hex, quint8 *bytes, int words)
{
    if (hex.size() != words * 8)
        return false;
    for (int i = 0; i < words; ++i) {
        bool ok = false;
        const quint32 word = hex.mid(i * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(bytes + i * 4, &word, 4);
    }
    return true;
}

bool parseEndpoint(const QByteArray &text, bool ipv6, QHostAddress &address, quint16 &port)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return false;
    bool ok = false;
    // Unlike the address, the port is printed as an ordinary number: "0035" is port 53, with no
    // byte swapping.
    const uint p = text.mid(colon + 1).toUInt(&ok, 16);
    if (!ok || p > 0xFFFF)
        return false;
    port = quint16(p);
    if (ipv6) {
        Q_IPV6ADDR bytes;
        if (!parseWords(text.left(colon), bytes.c, 4))
            return false;
        address = QHostAddress(bytes);
    } else {
        quint8 bytes[4];
        if (!parseWords(text.left(colon), bytes, 1))
            return false;
        // QHostAddress takes an IPv4 address as a number with the first byte highest, so the bytes
        // are put together by shifts and the result does not depend on the machine's byte order.
        address = QHostAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3]);
    }
    return true;
}

QByteArray readProcFile(const char *path)
{
    QByteArray data;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return data;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file. A read error also ends the loop, and what was read up to
        // then is returned.
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

// Whether a socket bound to `bound` sends from or receives on `address`.
bool covers(const QHostAddress &bound, const QHostAddress &address)
{
    if (bound.isEqual(address, QHostAddress::TolerantConversion))
        return true;
    // The any-address of either family (a dual-stack IPv6 socket hears IPv4 too).
    return bound == QHostAddress(QHostAddress::AnyIPv4) || bound == QHostAddress(QHostAddress::AnyIPv6);
}

} // namespace

QList<UdpSocketEntry> ParseUdpTable(const QByteArray &text, bool ipv6)
{
    QList<UdpSocketEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        // "sl local rem st tx:rx tr:when retrnsmt uid ..."
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Socket lines start with a slot number such as "12:", which the header line lacks. Eight
        // fields are needed because the uid is at index 7.
        if (fields.size() < 8 || !fields[0].endsWith(':'))
            continue;
        UdpSocketEntry entry;
        if (!parseEndpoint(fields[1], ipv6, entry.address, entry.port))
            continue;
        bool ok = false;
        const qulonglong uid = fields[7].toULongLong(&ok);
        if (!ok || uid > 0xFFFFFFFFull)
            continue;
        entry.uid = uid_t(uid);
        entries.append(entry);
    }
    return entries;
}

QList<UdpSocketEntry> ReadUdpTables()
{
    QList<UdpSocketEntry> all = ParseUdpTable(readProcFile("/proc/net/udp"), false);
    all += ParseUdpTable(readProcFile("/proc/net/udp6"), true);
    return all;
}

bool UdpEndpointOwnedBy(const QList<UdpSocketEntry> &table, const QHostAddress &address, quint16 port,
                        uid_t uid)
{
    bool found = false;
    for (const UdpSocketEntry &entry : table) {
        if (entry.port != port || !covers(entry.address, address))
            continue;
        // One matching socket of another user decides the answer, even after own sockets were
        // found, since a port can be shared.
        if (entry.uid != uid)
            return false;
        found = true;
    }
    return found;
}

UdpOwnerIndex::UdpOwnerIndex(const QList<UdpSocketEntry> &table) : FSize(table.size())
{
    for (const UdpSocketEntry &entry : table)
        FByPort[entry.port].append(entry);
}

bool UdpOwnerIndex::OwnedBy(const QHostAddress &address, quint16 port, uid_t uid) const
{
    const auto it = FByPort.constFind(port);
    return it != FByPort.constEnd() && UdpEndpointOwnedBy(*it, address, port, uid);
}

bool UdpOwnerIndex::HeldByAnother(const QHostAddress &address, quint16 port, uid_t uid) const
{
    const auto it = FByPort.constFind(port);
    if (it == FByPort.constEnd())
        return false;
    // Not the opposite of OwnedBy: when no socket covers the endpoint, both answer false.
    for (const UdpSocketEntry &entry : *it)
        if (entry.uid != uid && covers(entry.address, address))
            return true;
    return false;
}

bool UdpEndpointIsOwn(const QHostAddress &address, quint16 port)
{
    return UdpEndpointOwnedBy(ReadUdpTables(), address, port, ::geteuid());
}

void NoProxy(QAbstractSocket &socket)
{
    socket.setProxy(QNetworkProxy::NoProxy);
}

} // namespace plat
