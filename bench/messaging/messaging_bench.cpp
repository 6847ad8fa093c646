// The message archive of one friend at 10,000 messages, Base64 texts as they travel.
//   LoadContactArchive  the friend's messages read for the message list and the tree's counts
//                       (LoadArchive of one contact); goal: within 200 ms.
//   ArchiveOneMore      one arriving message stored into that archive (the whole file is read and
//                       written again); 10,000 arrivals in a row cost about 10,000 times this.
//   MarkOneRead         one message marked read (found by its identity, the file written again).
// Run by hand: build/bench/messaging_bench.
#include "core/Base64.h"
#include "platform/rtl/DateTime.h"
#include "publishing/QuillboxJabber.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Messages = 10000;
const QString Friend = QStringLiteral("ann@quillbox.example");

class Archive {
public:
    Archive()
    {
        jabber.ArchiveEnabled = true;
        jabber.ArchiveFolder = dir.path() + QStringLiteral("/");
        xmpp::TqxMessages files;
        files.ArchiveFolder = jabber.ArchiveFolder;
        // Written as text in one go: adding 10,000 one by one rewrites the file each time.
        QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<messages>\r\n");
        const TDateTime first = plat::Now() - 300;
        for (int i = 0; i < Messages; ++i) {
            const bool in = i % 3 != 0;
            out += QStringLiteral("<message published=\"false\" uuid=\"m-%1\" status=\"%2\" to=\"%3\" from=\"%4\" "
                                  "added=\"%5\"><subject>%6</subject><body>%7</body></message>\r\n")
                       .arg(i)
                       .arg(i % 10 == 0 ? QStringLiteral("unread") : QStringLiteral("read"))
                       .arg(in ? QStringLiteral("me@quillbox.example") : Friend)
                       .arg(in ? Friend : QStringLiteral("me@quillbox.example"))
                       .arg(QString::number(first + i * 0.02, 'g', 15))
                       .arg(StrToBase64(QStringLiteral("Message %1").arg(i)))
                       .arg(StrToBase64(QStringLiteral("<p>About the ferry, the tickets and Sunday: note %1, "
                                                       "with a few more words to read.</p>")
                                            .arg(i)));
        }
        out += QStringLiteral("</messages>\r\n");
        QFile file(files.ArchiveFileOf(Friend));
        file.open(QIODevice::WriteOnly);
        file.write(out.toUtf8());
    }
    QTemporaryDir dir;
    TQuillboxJabber jabber;
};

Archive &archive()
{
    static Archive shared;
    return shared;
}

void LoadContactArchive(benchmark::State &state)
{
    const QStringList contact{Friend};
    for (auto _ : state) {
        const std::unique_ptr<xmpp::TqxMessages> messages = archive().jabber.LoadArchive(&contact);
        if (messages->Count() < Messages)
            state.SkipWithError("messages missing");
        benchmark::DoNotOptimize(messages.get());
    }
}
BENCHMARK(LoadContactArchive)->Unit(benchmark::kMillisecond);

void ArchiveOneMore(benchmark::State &state)
{
    for (auto _ : state)
        archive().jabber.ArchiveMessage(StrToBase64(QStringLiteral("<p>One more</p>")), StrToBase64(QStringLiteral("More")),
                                        Friend + QStringLiteral("/home"), QStringLiteral("me@quillbox.example"), 1);
}
BENCHMARK(ArchiveOneMore)->Unit(benchmark::kMillisecond)->Iterations(5);

void MarkOneRead(benchmark::State &state)
{
    xmpp::TqxMessages messages;
    messages.ArchiveFolder = archive().jabber.ArchiveFolder;
    xmpp::TqxMessage message;
    message.From = Friend;
    message.To = QStringLiteral("me@quillbox.example");
    message.Uuid = QStringLiteral("m-5000");
    message.Status = 0;
    for (auto _ : state)
        messages.SaveMessage(message);
}
BENCHMARK(MarkOneRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace


