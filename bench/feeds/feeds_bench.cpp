// The feed update against what the network and the parser do on their own, for 300 feeds of 50
// articles each served from 127.0.0.1:
//   UpdateRun     the whole update: six workers (HEAD, GET, parse, articles) and the saving
//                 thread writing every new article into a fresh copy of clean.db;
//   NetworkFloor  the same bodies fetched with one plain libcurl handle in a loop;
//   ParseFloor    the same bodies parsed with libxml2 alone;
//   ReaderOnly    the feed reader alone in one thread (request, parse, item records).
// Each reports feeds per second (items_per_second). Run by hand: build/bench/feeds_bench.
#include "core/ThreadSafeStringList.h"
#include "core/store/clsSQLite.h"
#include "feeds/ReadInNewFeeds.h"
#include "feeds/SaveNewItemsThread.h"
#include "feeds/qxRDF.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <libxml/parser.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int Feeds = 300;
constexpr int ItemsPerFeed = 50;

QByteArray feedXml(int feed)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>";
    xml += "<title>Feed " + QByteArray::number(feed) + "</title><link>http://feed" + QByteArray::number(feed)
           + ".test/</link><description>Bench feed</description>";
    for (int n = 1; n <= ItemsPerFeed; ++n) {
        const QByteArray id = QByteArray::number(feed) + "-" + QByteArray::number(n);
        xml += "<item><title>Article " + id + " about weather &amp; ships</title>";
        xml += "<link>http://feed" + QByteArray::number(feed) + ".test/" + QByteArray::number(n) + "</link>";
        xml += "<guid>bench-" + id + "</guid><pubDate>Tue, 04 Jan 2005 09:15:00 GMT</pubDate>";
        xml += "<description>&lt;p&gt;The harbour master reported a change of wind on day " + id
               + ". Boats stayed in. The forecast speaks of calmer seas tomorrow, with fog in the "
                 "morning and sun later on.&lt;/p&gt;</description></item>";
    }
    return xml + "</channel></rss>\n";
}

// The local server: one fixed document per feed, Last-Modified on each answer. Small answers go
// out at once (no waiting for the client's acknowledgement of the headers).
class FeedServer {
public:
    FeedServer()
    {
        for (int feed = 1; feed <= Feeds; ++feed)
            bodies.push_back(feedXml(feed).toStdString());
        m_server.set_tcp_nodelay(true);
        m_server.Get(R"(/feed/(\d+)\.xml)", [this](const httplib::Request &request, httplib::Response &response) {
            const int feed = std::stoi(request.matches[1]);
            if (feed < 1 || feed > Feeds) {
                response.status = 404;
                return;
            }
            response.set_header("Last-Modified", "Sat, 01 Jan 2005 10:00:00 GMT");
            response.set_content(bodies[feed - 1], "application/rss+xml");
        });
        port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~FeedServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string url(int feed) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/feed/" + std::to_string(feed) + ".xml";
    }

    std::vector<std::string> bodies;
    int port = 0;

private:
    httplib::Server m_server;
    std::thread m_thread;
};

FeedServer &server()
{
    static FeedServer s;
    return s;
}

// Serves the workers' calls on the main thread as they come, until the condition holds.
void waitUntil(const std::function<bool()> &done) { plat::MainThreadDispatcher::instance().WaitUntil(done); }

void UpdateRun(benchmark::State &state)
{
    FeedServer &feeds = server();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.db"));
        QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        TqxSQLite store(path);
        TqxCategory category;
        category.categoryName = QStringLiteral("Bench");
        store.SaveCategory(&category);
        for (int feed = 1; feed <= Feeds; ++feed) {
            TqxBlogSource source;
            source.title = QStringLiteral("Feed %1").arg(feed);
            source.url = QString::fromStdString(feeds.url(feed));
            source.categoryID = category.categoryID;
            int32_t id = 0;
            store.SaveSource(&source, id);
        }
        store.LoadSources();
        state.ResumeTiming();

        TReadInNewFeeds run(&store, false, false, nullptr, nullptr, &store.sources, 6);
        bool done = false;
        run.OnDone = [&done](TReadInNewFeeds *) { done = true; };
        run.Start();
        waitUntil([&done] { return done; });

        TSaveNewItemsThread saver(path, 100, nullptr, run.newItems.get());
        saver.Start();
        saver.WaitFor();

        state.PauseTiming();
        if (run.newItems->Count() != Feeds * ItemsPerFeed)
            state.SkipWithError("not every article was read");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Feeds);
}

size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

void NetworkFloor(benchmark::State &state)
{
    FeedServer &feeds = server();
    CURL *curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    size_t bytes = 0;
    for (auto _ : state) {
        for (int feed = 1; feed <= Feeds; ++feed) {
            body.clear();
            curl_easy_setopt(curl, CURLOPT_URL, feeds.url(feed).c_str());
            curl_easy_perform(curl);
            bytes += body.size();
        }
    }
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations() * Feeds);
    state.SetBytesProcessed(int64_t(bytes));
}

void ParseFloor(benchmark::State &state)
{
    FeedServer &feeds = server();
    for (auto _ : state) {
        for (const std::string &body : feeds.bodies) {
            xmlDocPtr doc = xmlReadMemory(body.data(), int(body.size()), nullptr, nullptr, XML_PARSE_NONET);
            benchmark::DoNotOptimize(doc);
            xmlFreeDoc(doc);
        }
    }
    state.SetItemsProcessed(state.iterations() * Feeds);
}

void ReaderOnly(benchmark::State &state)
{
    FeedServer &feeds = server();
    for (auto _ : state)
        for (int feed = 1; feed <= Feeds; ++feed) {
            TqxRDF rdf(QString::fromStdString(feeds.url(feed)));
            auto items = rdf.GetItems();
            benchmark::DoNotOptimize(items);
        }
    state.SetItemsProcessed(state.iterations() * Feeds);
}
BENCHMARK(UpdateRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(NetworkFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ParseFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReaderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The run's threads need the main loop of an application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
