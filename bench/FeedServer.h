#pragma once
// The feeds the update benchmarks read: 300 feeds of 50 articles (descriptions of 1 to 2 KB, as
// real feeds carry) served from 127.0.0.1 by a server in a process of its own (its memory and its
// threads are not the update's), with Last-Modified and 304 to a matching If-Modified-Since.
//
//
// The server is set up like a real web server: a listen backlog of 511 and 100 requests per kept
// connection. The library's own defaults (a backlog of 5, a connection closed after 5 requests)
// make a dozen clients connecting at once lose connection attempts, each retried by the kernel a
// second later, which measures the server's queue rather than the clients.
#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace benchfeeds {

constexpr int Feeds = 300;
constexpr int ItemsPerFeed = 50;
inline const char *const LastModified = "Sat, 01 Jan 2005 10:00:00 GMT";

inline std::string paragraph(int feed, int item)
{
    static const char *const words[] = {"harbour", "master", "reported", "a", "change", "of", "wind", "boats",
                                        "stayed", "in", "the", "forecast", "speaks", "calmer", "seas", "tomorrow",
                                        "with", "fog", "morning", "and", "sun", "later", "on", "council", "met"};
    // 1 to 2 KB of text in paragraphs, some words marked up.
    const size_t target = 1000 + size_t((feed * 7919 + item * 104729) % 1000);
    std::string text = "&lt;p&gt;";
    unsigned seed = unsigned(feed * 131 + item);
    while (text.size() < target) {
        seed = seed * 1103515245u + 12345u;
        const char *word = words[(seed >> 16) % 25];
        if ((seed >> 8) % 17 == 0)
            text += std::string("&lt;b&gt;") + word + "&lt;/b&gt; ";
        else
            text += std::string(word) + ((seed >> 4) % 11 == 0 ? ". " : " ");
        if ((seed >> 12) % 97 == 0)
            text += "&lt;/p&gt;&lt;p&gt;";
    }
    return text + "&lt;/p&gt;";
}

inline std::string feedXml(int feed)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>";
    xml += "<title>Feed " + std::to_string(feed) + "</title><link>http://feed" + std::to_string(feed)
           + ".test/</link><description>Bench feed</description>";
    for (int n = 1; n <= ItemsPerFeed; ++n) {
        const std::string id = std::to_string(feed) + "-" + std::to_string(n);
        xml += "<item><title>Article " + id + " about weather &amp; ships</title>";
        xml += "<link>http://feed" + std::to_string(feed) + ".test/" + std::to_string(n) + "</link>";
        xml += "<guid>bench-" + id + "</guid><pubDate>Tue, 04 Jan 2005 09:15:00 GMT</pubDate>";
        xml += "<description>" + paragraph(feed, n) + "</description></item>";
    }
    return xml + "</channel></rss>\n";
}

// Runs in the forked child: answers every feed, 304 to a matching If-Modified-Since; each answer
// after latencyMs, as a distant server's would come.
[[noreturn]] inline void serveFeeds(int portPipe, int latencyMs)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<std::string> bodies;
    for (int feed = 1; feed <= Feeds; ++feed)
        bodies.push_back(feedXml(feed));
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100);
    int listening = -1;
    server.set_socket_options([&listening](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server.Get(R"(/feed/(\d+)\.xml)", [&bodies, latencyMs](const httplib::Request &request,
                                                             httplib::Response &response) {
        if (latencyMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
        const int feed = std::stoi(request.matches[1]);
        if (feed < 1 || feed > Feeds) {
            response.status = 404;
            return;
        }
        response.set_header("Last-Modified", LastModified);
        if (request.get_header_value("If-Modified-Since") == LastModified) {
            response.status = 304;
            return;
        }
        response.set_content(bodies[size_t(feed - 1)], "application/rss+xml");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // The library listens with its built-in backlog; listening again on the socket sets ours.
    if (listening >= 0)
        listen(listening, 511);
    if (write(portPipe, &port, sizeof port) != sizeof port)
        _exit(1);
    close(portPipe);
    server.listen_after_bind();
    _exit(0);
}

// Forks the server; call it before any thread exists (fork is only safe then). Answers the port,
// 0 when the server did not start; child receives the server's process.
inline int StartFeedServer(pid_t &child, int latencyMs = 0)
{
    int ports[2];
    if (pipe(ports) != 0)
        return 0;
    child = fork();
    if (child == 0) {
        close(ports[0]);
        serveFeeds(ports[1], latencyMs);
    }
    close(ports[1]);
    int port = 0;
    if (read(ports[0], &port, sizeof port) != sizeof port)
        port = 0;
    close(ports[0]);
    return port;
}

} // namespace benchfeeds
