/*
 * Exercises finding out which user holds a UDP port from the text of the kernel's socket tables.
 * ParseUdpTable turns that text into UdpSocketEntry rows; UdpEndpointOwnedBy and UdpOwnerIndex
 * then judge an address, port and uid against such rows and must agree. These checks run on fixed
 * text and hand-made rows, so they need no network. The last test binds a real socket and asks
 * UdpEndpointIsOwn about it, before and after closing.
 */
#include "platform/os/UdpOwner.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

using plat::UdpSocketEntry;

// Lines as the kernel writes them on this (little-endian) machine.
const QByteArray kUdp4 =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
    "  120: 0100007F:26D9 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 41237 2 0000000000000000 0\n"
    "  300: 00000000:A1B2 0100007F:26D9 01 00000000:00000000 00:00000000 00000000     0        0 41300 2 0000000000000000 0\n"
    "  301: 0500000A:0035 00000000:0000 07 00000000:00000000 00:00000000 00000000   101        0 41301 2 0000000000000000 0\n"
    "  bad line\n";
// An IPv6 address is four 32-bit words, each with its bytes reversed on its own. In the second row
// FFFF0000 stands for 00 00 FF FF and 0100007F for 7F 00 00 01, which together give
// ::ffff:127.0.0.1.
const QByteArray kUdp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
    "   10: 00000000000000000000000000000000:1F40 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000    65534        0 5 2 0 0\n"
    "   11: 0000000000000000FFFF00000100007F:1F41 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 6 2 0 0\n"
    "   12: 00000000000000000000000001000000:1F42 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 7 2 0 0\n";

TEST(UdpOwner, ParsesBothTables)
{
    const QList<UdpSocketEntry> v4 = plat::ParseUdpTable(kUdp4, false);
    // The text has five lines; the header and the malformed last line are dropped without spoiling
    // the rows around them.
    ASSERT_EQ(v4.size(), 3);
    // The address 0100007F is read from its last byte to its first: 7F 00 00 01. The port is
    // ordinary hex, 0x26D9 = 9945.
    EXPECT_EQ(v4[0], (UdpSocketEntry{QHostAddress(QStringLiteral("127.0.0.1")), 9945, 1000}));
    // This row has a remote address and state 01 where the others have 07; connected sockets are
    // listed as well.
    EXPECT_EQ(v4[1], (UdpSocketEntry{QHostAddress(QHostAddress::AnyIPv4), 0xA1B2, 0}));
    EXPECT_EQ(v4[2], (UdpSocketEntry{QHostAddress(QStringLiteral("10.0.0.5")), 53, 101}));

    const QList<UdpSocketEntry> v6 = plat::ParseUdpTable(kUdp6, true);
    ASSERT_EQ(v6.size(), 3);
    EXPECT_EQ(v6[0], (UdpSocketEntry{QHostAddress(QHostAddress::AnyIPv6), 8000, 65534}));
    EXPECT_EQ(v6[1], (UdpSocketEntry{QHostAddress(QStringLiteral("::ffff:127.0.0.1")), 8001, 1000}));
    EXPECT_EQ(v6[2], (UdpSocketEntry{QHostAddress(QStringLiteral("::1")), 8002, 1000}));

    EXPECT_TRUE(plat::ParseUdpTable("", false).isEmpty());
    // A port that is not hex, or a negative uid in the next check, discards the row instead of
    // yielding a made-up number.
    EXPECT_TRUE(plat::ParseUdpTable("  1: 0100007F:XYZ0 00000000:0000 07 0:0 0:0 0 1000\n", false).isEmpty());
    EXPECT_TRUE(plat::ParseUdpTable("  1: 0100007F:26D9 00000000:0000 07 0:0 0:0 0 -5\n", false).isEmpty());
}

TEST(UdpOwner, AnEndpointIsOwnedOnlyWhenEverySocketThatCoversItIs)
{
    const QHostAddress loopback(QStringLiteral("127.0.0.1"));
    auto entry = [](const char *address, quint16 port, uid_t uid) {
        return UdpSocketEntry{QHostAddress(QString::fromLatin1(address)), port, uid};
    };
    struct Case { QList<UdpSocketEntry> table; bool owned; const char *why; } cases[] = {
        {{entry("127.0.0.1", 9945, 1000)}, true, "bound to loopback"},
        {{entry("0.0.0.0", 9945, 1000)}, true, "bound to the any-address"},
        {{entry("::", 9945, 1000)}, true, "dual-stack any-address"},
        {{entry("::ffff:127.0.0.1", 9945, 1000)}, true, "IPv4-mapped loopback"},
        {{}, false, "nobody there"},
        {{entry("127.0.0.1", 9946, 1000)}, false, "another port"},
        {{entry("10.0.0.5", 9945, 1000)}, false, "another address"},
        {{entry("127.0.0.1", 9945, 0)}, false, "another user"},
        {{entry("127.0.0.1", 9945, 1000), entry("0.0.0.0", 9945, 65534)}, false, "shared with another user"},
        {{entry("127.0.0.1", 9945, 1000), entry("::", 9945, 65534)}, false, "another user's IPv6 socket"},
        {{entry("127.0.0.1", 9945, 1000), entry("10.0.0.5", 9945, 65534)}, true, "other user elsewhere"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(plat::UdpEndpointOwnedBy(c.table, loopback, 9945, 1000), c.owned) << c.why;
        // The index of a burst answers the same, whatever else the table holds.
        QList<UdpSocketEntry> crowded = c.table;
        // A hundred foreign sockets on the same address but other ports, 20000 to 20099, must not
        // sway the answer for 9945.
        for (quint16 port = 20000; port < 20100; ++port)
            crowded.append(entry("127.0.0.1", port, 65534));
        EXPECT_EQ(plat::UdpOwnerIndex(crowded).OwnedBy(loopback, 9945, 1000), c.owned) << c.why;
        const bool another = std::any_of(c.table.begin(), c.table.end(), [&](const UdpSocketEntry &e) {
            return e.uid != 1000 && e.port == 9945 && e.address != QHostAddress(QStringLiteral("10.0.0.5"));
        });
        EXPECT_EQ(plat::UdpOwnerIndex(crowded).HeldByAnother(loopback, 9945, 1000), another) << c.why;
    }
}

TEST(UdpOwner, ASocketOfThisProcessIsOwn)
{
    QUdpSocket socket;
    plat::NoProxy(socket);
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(plat::UdpEndpointIsOwn(QHostAddress(QHostAddress::LocalHost), socket.localPort()));
    // The port is copied first because a closed socket no longer reports it.
    const quint16 port = socket.localPort();
    socket.close();
    EXPECT_FALSE(plat::UdpEndpointIsOwn(QHostAddress(QHostAddress::LocalHost), port));
}

} // namespace
