// Reading a mailbox of 2,000 messages from a local dovecot: mails per second, for a rule that
// selects every message (header, then the whole message) and for one that selects none (headers
// only). Run by hand: build/bench/mail_bench
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "feeds/EmailSourceReader.h"
#include "tests/support/Pop3TestServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fills a POP3 test server with generated mails and times how long a reader takes to go through
// them all under one rule. The server and the application object are built once, on first use, and
// shared by both benchmarks, which differ only in the rule's pattern. Each benchmark makes one
// untimed pass, then the timed ones, and counts the items handed to its callback.
constexpr int kMails = 2000;

QByteArray mail(int n)
{
    const QByteArray id = QByteArray::number(n);
    const QByteArray head = "From: Sender " + id + " <sender" + id + "@example.org>\r\n"
                            "To: Reader <reader@example.net>\r\n"
                            "Subject: Message number " + id + "\r\n"
                            "Date: Wed, 01 May 2024 08:00:00 +0200\r\n"
                            "Message-ID: <" + id + "@example.org>\r\n"
                            "MIME-Version: 1.0\r\n";
    const QByteArray text = QByteArray("A paragraph of ordinary mail text that goes on for a while. ").repeated(20);
    // Three body forms in rotation, so that decoding is measured too: mail 1 is base64, mail 2
    // multipart, mail 3 plain.
    switch (n % 3) {
    case 0:
        return head + "Content-Type: text/plain; charset=utf-8\r\n\r\n" + text + "\r\n";
    case 1:
        return head + "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
               + text.toBase64() + "\r\n";
    default:
        return head + "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\n"
                      "Content-Type: text/plain; charset=utf-8\r\n\r\n" + text + "\r\n--b\r\n"
                      "Content-Type: text/html; charset=utf-8\r\n\r\n<p>" + text + "</p>\r\n--b--\r\n";
    }
}

struct Mailbox {
    Mailbox()
    {
        server.addUser("reader", "secret");
        for (int n = 1; n <= kMails; ++n)
            server.addMessage("reader", mail(n));
        server.start();
    }
    qbtest::Pop3TestServer server;
};

Mailbox &mailbox()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // The box is built after the application and therefore destroyed before it.
    static int argc = 1;
    static char name[] = "mail_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Mailbox box;
    return box;
}

void readMailbox(benchmark::State &state, const QString &pattern)
{
    Mailbox &box = mailbox();
    const std::vector<TMailAccount> accounts{{box.server.server(), "reader", "secret"}};
    const std::vector<TMailRule> rules{{pattern, 0, 0}};
    TqxEmailSource source;
    TEmailSourceReader reader;
    int articles = 0;
    reader.OnItem = [&](std::unique_ptr<TqxRSSItem>) { ++articles; };
    reader.ReadMailbox(source, accounts, rules, false); // the server indexes the new mailbox first
    for (auto _ : state) {
        // Reset for each pass, so the counter shows the articles of one pass and not their sum.
        articles = 0;
        reader.ReadMailbox(source, accounts, rules, false);
    }
    state.counters["articles"] = articles;
    // The rate multiplies by the passes: 4 passes in 2 seconds give 2,000 * 4 / 2 = 4,000 mails/s.
    state.counters["mails/s"] = benchmark::Counter(double(kMails), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadMailboxAllSelected(benchmark::State &state)
{
    readMailbox(state, "@example.org");
}

void BM_ReadMailboxNoneSelected(benchmark::State &state)
{
    // No generated sender or recipient contains this text.
    readMailbox(state, "nobody@nowhere");
}

BENCHMARK(BM_ReadMailboxAllSelected)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_ReadMailboxNoneSelected)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

} // namespace
