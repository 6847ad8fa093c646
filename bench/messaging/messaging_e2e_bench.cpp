// 10,000 messages from a friend through a real XMPP server (prosody, tests/support) to the
// program's messaging client with its archive on, as the main window runs it: the friend (slixmpp)
// sends them in one burst; each arrives on the main thread, is archived and delivered.
//   total_ms       from the burst's start to the last message delivered and archived; goal: 2 s.
//   delivered_ms   from the burst's start to the last message delivered.
//   first_ms       from the burst's start to the first message delivered.
//   queued_ms      the friend's time to hand its 10,000 messages to its own send queue.
//   max_stall_ms   the longest time the main thread's event loop did not come round (a 5 ms timer
//                  notes every gap); goal: never more than 50 ms.
//   archive_load_ms  the friend's archive of 10,000 messages read back afterwards.
// Needs prosody and python3-slixmpp (scripts/install-deps.sh). Run by hand:
// build/bench/messaging_e2e_bench.
#include "bench/BenchMain.h"
#include "bench/StallMeter.h"
#include "publishing/QuillboxJabber.h"
#include "tests/support/ProsodyTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int Messages = 10000;

bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void ReceiveTenThousandMessages(benchmark::State &state)
{
    qbtest::ProsodyTestServer server;
    server.addUser("me", "secret");
    server.addUser("friend", "friendpw");
    try {
        server.start();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    double total = 0, deliveredMs = 0, maxStall = 0, loadMs = 0, firstMs = 0, queuedMs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        qbtest::XmppFriend peer(server, "friend", "friendpw");
        try {
            peer.start();
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            return;
        }
        TQuillboxJabber jabber;
        jabber.Host = server.domain();
        jabber.ConnectHost = "127.0.0.1";
        jabber.Port = server.port();
        jabber.CaFile = server.caFile();
        jabber.ArchiveEnabled = true;
        jabber.ArchiveFolder = dir.path();
        bool loggedIn = false;
        int received = 0;
        jabber.OnLoggedIn = [&](TqxJabberClient *client) {
            client->SetShow(4);
            loggedIn = true;
        };
        jabber.OnRoster = [](std::unique_ptr<TRoster>) {};
        QElapsedTimer clock;
        jabber.OnMessage = [&](const QString &, const QString &, const QString &, const QString &, const QString &,
                               int) {
            if (++received == 1)
                firstMs = double(clock.nsecsElapsed()) / 1e6;
        };
        jabber.Login("me", "secret");
        if (!pumpUntil([&] { return loggedIn; }, 20000)) {
            state.SkipWithError("the client did not log in");
            return;
        }

        StallMeter stalls;
        stalls.start();
        clock.start();
        peer.command({{"cmd", "burst"}, {"to", "me@localhost/quillbox"}, {"count", Messages}, {"body", "Message"}});
        const bool all = pumpUntil(
            [&] {
                if (queuedMs == 0)
                    for (const QJsonObject &e : peer.events())
                        if (e.value("event").toString() == "done" && e.value("cmd").toString() == "burst")
                            queuedMs = double(clock.nsecsElapsed()) / 1e6;
                return received >= Messages;
            },
            120000);
        deliveredMs = double(clock.nsecsElapsed()) / 1e6;
        stalls.stop(); // the wait below is the bench's own
        maxStall = std::max(maxStall, stalls.longestMs());
        TQuillboxJabber::FlushArchive();
        total = double(clock.nsecsElapsed()) / 1e6;
        if (!all) {
            state.SkipWithError(QString("only %1 messages arrived").arg(received).toUtf8().constData());
            return;
        }
        QElapsedTimer load;
        load.start();
        const auto archived = jabber.LoadContactMessages("friend@localhost", false);
        loadMs = double(load.nsecsElapsed()) / 1e6;
        if (archived->Count() != Messages)
            state.SkipWithError("the archive does not hold every message");
        jabber.Logout();
    }
    state.counters["total_ms"] = total;
    state.counters["delivered_ms"] = deliveredMs;
    state.counters["max_stall_ms"] = maxStall;
    state.counters["archive_load_ms"] = loadMs;
    state.counters["first_ms"] = firstMs;
    state.counters["queued_ms"] = queuedMs;
    state.counters["messages"] = Messages;
}
BENCHMARK(ReceiveTenThousandMessages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

const qbbench::Register benchSetup({.app = qbbench::App::Core});
