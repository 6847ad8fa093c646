// A UDP socket of another user, for tests of who may talk to whom on the loopback address.
//   qb_udp_peer UID GID send PORT TEXT...   sends each text from one socket to 127.0.0.1:PORT,
//                                           prints "sent", keeps the socket until stdin closes
//   qb_udp_peer UID GID listen PORT         binds 127.0.0.1:PORT, prints "bound", then prints
//                                           "got:" + text for each datagram until stdin closes
//   qb_udp_peer UID GID flood SOCKETS RATE PORT...
//                                           sends "SECURITY NOTICE <n>" from SOCKETS sockets in turn
//                                           to each PORT, about RATE datagrams a second in all;
//                                           prints "flooding" after the first round, stops when
//                                           stdin closes and prints "flooded <sent>"
// The process first becomes UID/GID (it must be started as root for another user).
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "qb_udp_peer: %s: %s\n", what, std::strerror(errno));
    return 2;
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool stdinClosed()
{
    pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0)
        return false;
    char c;
    return read(0, &c, 1) <= 0;
}

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int flood(int argc, char **argv)
{
    if (argc < 7)
        return 2;
    const int count = std::atoi(argv[4]);
    const double rate = std::atof(argv[5]);
    std::vector<sockaddr_in> targets;
    for (int i = 6; i < argc; ++i)
        targets.push_back(loopback(std::atoi(argv[i])));
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return fail("socket");
        const sockaddr_in any = loopback(0);
        if (bind(fd, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0)
            return fail("bind");
        sockets.push_back(fd);
    }
    const double start = now();
    long sent = 0;
    bool told = false;
    for (;;) {
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            for (const sockaddr_in &target : targets) {
                const std::string text = "SECURITY NOTICE " + std::to_string(sent);
                // A full buffer of the receiver drops it, as the kernel does: count it anyway.
                sendto(sockets[i], text.data(), text.size(), 0, reinterpret_cast<const sockaddr *>(&target),
                       sizeof target);
                ++sent;
            }
        }
        if (!told) {
            std::printf("flooding\n");
            std::fflush(stdout);
            told = true;
        }
        if (stdinClosed())
            break;
        // Keep to the rate: wait until the datagrams sent so far are due.
        const double due = start + double(sent) / rate;
        const double wait = due - now();
        if (wait > 0)
            usleep(useconds_t(wait * 1e6));
    }
    std::printf("flooded %ld\n", sent);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const uid_t uid = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
    const gid_t gid = static_cast<gid_t>(std::strtoul(argv[2], nullptr, 10));
    if (getgid() != gid && (setgroups(0, nullptr) != 0 || setgid(gid) != 0))
        return fail("setgid");
    if (getuid() != uid && setuid(uid) != 0)
        return fail("setuid");
    const std::string mode = argv[3];
    if (mode == "flood")
        return flood(argc, argv);
    const int port = std::atoi(argv[4]);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return fail("socket");
    const sockaddr_in target = loopback(port);
    if (mode == "send") {
        for (int i = 5; i < argc; ++i)
            if (sendto(fd, argv[i], std::strlen(argv[i]), 0, reinterpret_cast<const sockaddr *>(&target),
                       sizeof target) < 0)
                return fail("sendto");
        std::printf("sent\n");
        std::fflush(stdout);
        char c;
        while (read(0, &c, 1) > 0) {
        }
        return 0;
    }
    if (mode != "listen")
        return 2;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0)
        return fail("bind");
    std::printf("bound\n");
    std::fflush(stdout);
    pollfd fds[2] = {{0, POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            return fail("poll");
        if (fds[1].revents & POLLIN) {
            char buffer[9000];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n >= 0) {
                std::printf("got:%.*s\n", static_cast<int>(n), buffer);
                std::fflush(stdout);
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char c;
            if (read(0, &c, 1) <= 0)
                return 0;
        }
    }
}
