// Feeds what a hostile XMPP server sends to the messaging client's stream reader, as the reader
// thread hands it over: stanzas assembled across reads, routed, refused beyond the limits.
//
// The first byte chooses: bit 0, the stream is already authenticated (a stream header and a SASL
// success come first, so messages, presences and iqs are routed); bit 1, low limits (depth 8,
// 2,000 characters) so that the refusals are reached. The rest is split on "@@@" into successive
// reads. The client has no connection: what it would write is dropped.
#include "publishing/JabberReader.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_publishing_xmppreader";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    TqxJabberClient client;
    client.Host = QStringLiteral("localhost");
    if (options & 2) {
        client.MaxStanzaDepth = 8;
        client.MaxStanzaChars = 2000;
    }
    int events = 0;
    client.OnMessage = [&](const QString &, const QString &, const QString &, const QString &, const QString &, int) { ++events; };
    client.OnPresence = [&](const QString &, const QString &, int) { ++events; };
    client.OnError = [&](int, const QString &, const QString &) { ++events; };
    client.OnRosterUpdate = [&](std::unique_ptr<TRoster> roster) { events += roster->Count(); };
    client.OnStreamEnd = [&] { ++events; };
    client.OnParseFailure = [&](TReadResponse *, const QString &, int) { ++events; };
    TReadResponse reader(&client);
    if (options & 1)
        reader.Feed("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
                    "version='1.0'><success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    qsizetype from = 0;
    while (from <= input.size()) {
        qsizetype cut = input.indexOf("@@@", from);
        if (cut < 0)
            cut = input.size();
        reader.Feed(input.mid(from, cut - from));
        from = cut + 3;
    }
    return 0;
}
