/*
 * Receives one XMPP stream on the reader thread, turns its bytes into element trees and acts on
 * each finished stanza. Bytes go from Execute through Feed to feedElements, which builds the tree
 * on the stack m_open and passes a completed stanza to Route. Route answers the log-in steps
 * directly on this thread, hands application events to the main thread through ToMain, and queues
 * chat messages for flushMessages to deliver in batches. Message order is kept by flushing that
 * queue before another event is handed over. After refuse or a parse error m_failed is set and
 * further input is ignored; a closed socket is what ends the loop in Execute.
 */
#include "publishing/JabberReader.h"

#include "platform/net/TlsSocket.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// Namespaces as the parser resolves them, so comparisons hold whatever prefix the server chose.
const QLatin1String nsStanzas("urn:ietf:params:xml:ns:xmpp-stanzas");
const QLatin1String nsStreams("urn:ietf:params:xml:ns:xmpp-streams");
const QLatin1String nsSasl("urn:ietf:params:xml:ns:xmpp-sasl");
const QLatin1String nsTls("urn:ietf:params:xml:ns:xmpp-tls");

// Condition and text of an error element whose children are in the given namespace.
void readCondition(const TXmppElement &error, const QString &ns, QString &condition, QString &text)
{
    // Any child in the namespace other than "text" is taken as the condition, with hyphens turned
    // into blanks: "not-authorized" becomes "not authorized". With several candidates the last one
    // wins, and with none the caller's strings stay as they were, so callers pass them in empty.
    for (const TXmppElement &c : error.Children) {
        if (c.Namespace.compare(ns, Qt::CaseInsensitive) != 0)
            continue;
        if (c.Name == QLatin1String("text"))
            text = c.Text;
        else
            condition = QString(c.Name).replace(QLatin1Char('-'), QLatin1Char(' '));
    }
}

} // namespace

// Takes its own copy of the host, which later completes roster JIDs that come without a domain.
// The client is kept as a plain pointer and has to outlive the reader.
TReadResponse::TReadResponse(TqxJabberClient *client)
    : TThread(true), m_client(client), m_serverHost(client->Host)
{
    // The routing compares local names and namespace URIs separately, which needs the parser to
    // resolve prefixes.
    m_xml.setNamespaceProcessing(true);
}

// Waits for a running thread to leave Execute, since that thread uses the members destroyed next.
// A reader that was never started, or has already finished, is not waited for.
TReadResponse::~TReadResponse()
{
    Terminate();
    if (Started() && !Finished())
        WaitFor();
}

// Runs fn on the main thread and returns after it has run. Callers rely on that wait: their
// lambdas capture locals by reference. Once the reader is told to stop, fn is skipped altogether,
// so nothing the conversation itself depends on may be placed in it.
void TReadResponse::ToMain(const std::function<void()> &fn)
{
    if (stopping())
        return; // Logout or the destructor: nobody waits for news any more
    flushMessages(); // what came before goes first
    try {
        TThread::Synchronize(fn);
    } catch (...) {
        // A failing handler of the application does not end the conversation.
    }
}

bool TReadResponse::stopping() const
{
    // Logout and the destructor: nothing more is handed over, whatever the server still sends.
    return Terminated();
}

// Ends the connection from this side and reports why. Both Route and the parsing loop call it
// while a stanza is still being worked on, so they must return right afterwards: the parser and
// m_open are empty by then.
void TReadResponse::refuse(const QString &condition, const QString &text, bool tellServer)
{
    // Set before anything else, because feedElements looks at it after Route returns and must not
    // go on reading from the cleared parser.
    m_failed = true;
    if (tellServer)
        m_client->Send(QStringLiteral("<stream:error><policy-violation xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
                                      "</stream:error></stream:stream>"));
    // Closed before the handler is called, so the connection does not stay open for as long as the
    // application takes over the error. The policy notice has to be sent ahead of this.
    m_client->m_socket->Close();
    // What was taken in of the refused stanza goes now.
    m_xml.clear();
    m_open.clear();
    ToMain([&] {
        m_client->m_loggingOut = true; // the same server would be refused again
        if (m_client->OnError)
            m_client->OnError(0, condition, text);
    });
}

// Thread body: connect if needed, open the stream, then alternate between reading and checking for
// stop, a lost connection and the log-in deadline. The clock starts before connecting, so
// connection, TLS and authentication share one time budget.
void TReadResponse::Execute()
{
    m_client->m_readerThread = std::this_thread::get_id();
    QElapsedTimer &since = m_since;
    since.start();
    // A negative setting counts as 0, which gives the log-in no time beyond the first pass through
    // the loop.
    const int loginMs = std::max(0, m_client->LoginTimeoutMs);
    plat::TlsSocket &socket = *m_client->m_socket;
    if (!socket.Connected()) {
        try {
            const QString host = m_client->ConnectHost.isEmpty() ? m_client->Host : m_client->ConnectHost;
            ++m_client->Counters.Connections;
            // Connecting gets at most 15 seconds of the log-in time: with the default 30000 ms the
            // bound is 15000, with 5000 ms it is 5000.
            socket.Connect(host, m_client->Port, std::min(15000, loginMs));
        } catch (const Exception &e) {
            const QString reason = e.Message;
            ToMain([&] {
                m_client->m_loggingOut = true; // nothing was lost: no automatic re-login
                if (m_client->OnError)
                    m_client->OnError(0, QStringLiteral("remote server not found"), reason);
            });
            // Leaves without HandleDisconnected, as no connection existed that could have been
            // lost.
            return;
        }
    }
    m_client->SendStreamHeader();
    try {
        while (!Terminated()) {
            // At least one byte is asked for, even when MaxReadBytes is set to 0 or less. Input
            // beyond the bound waits for the next pass, so stop and deadline are looked at in
            // between.
            const QByteArray data = socket.Read(100, std::max<qsizetype>(1, m_client->MaxReadBytes));
            if (data.size() > m_client->Counters.LargestRead)
                m_client->Counters.LargestRead = data.size();
            if (!data.isEmpty())
                Feed(data);
            // Checked after Feed, so bytes that arrived just before the connection closed are
            // still processed. Feed may also have closed the socket itself, and this is where the
            // loop notices.
            if (!socket.Connected())
                break;
            // The deadline applies until the session has started; a quiet connection afterwards is
            // left alone. The message shows seconds with up to three digits: 30000 ms gives "30",
            // 2500 ms gives "2.5".
            if (!m_client->m_sessionStarted && since.elapsed() > loginMs && !stopping()) {
                refuse(QStringLiteral("remote server timeout"),
                       QStringLiteral("The messaging server did not complete the log-in within %1 seconds.")
                           .arg(loginMs / 1000.0, 0, 'g', 3),
                       false);
                break;
            }
        }
    } catch (const std::exception &) {
        socket.Close();
    }
    socket.Close();
    // Reached after a lost connection, a refusal and the stream's end alike; m_loggingOut, set
    // earlier by the failure paths, tells the cases apart. On a requested stop ToMain skips the
    // call.
    ToMain([&] { m_client->HandleDisconnected(); });
}

// Delivers the queued messages in one hand-over to the main thread, in order of arrival. An
// exception from one message's handler is caught inside the loop, so the rest of the batch is
// still delivered.
void TReadResponse::flushMessages()
{
    if (m_messages.empty())
        return;
    if (stopping()) {
        m_messages.clear(); // the user logged out: nothing more is delivered
        return;
    }
    std::vector<PendingMessage> batch;
    // The queue is emptied before the hand-over, so a batch whose hand-over fails is dropped and
    // not delivered a second time.
    batch.swap(m_messages);
    try {
        TThread::Synchronize([&] {
            for (const PendingMessage &m : batch) {
                try {
                    m_client->IncomingMessage(m.body, m.subject, m.from, m.to, m.language, m.kind);
                } catch (...) {
                    // A failing handler of the application does not end the conversation.
                }
            }
        });
    } catch (...) {
    }
}

// Flushing after every read means a message waits no longer than the processing of the bytes it
// came with, even when the queue is far from full.
void TReadResponse::Feed(const QByteArray &bytes)
{
    feedElements(bytes);
    flushMessages();
}

// Parses as far as the bytes reach and keeps its place for the next call. While the stream is
// open, m_open holds m_depth - 1 elements: the root counts in m_depth but is not stored. Inside a
// body within a message m_depth is 3 and m_open holds 2.
void TReadResponse::feedElements(const QByteArray &bytes)
{
    if (m_failed)
        return;
    m_xml.addData(bytes);
    for (;;) {
        if (stopping())
            return; // what a server still sends is not worth a wait of the one who stops
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        // The stanza open now, with what the parser holds of it unfinished, against the limit.
        if (m_depth >= 1) {
            // Measured after every token, including the one that reports missing input, so an
            // endless tag or text is caught before it completes. With the default limit of 1048576
            // and a stanza starting at offset 500, offset 1049076 still passes and 1049077 is
            // refused.
            const qint64 size = m_xml.characterOffset() - m_stanzaStart;
            if (size > m_client->Counters.LargestStanza)
                m_client->Counters.LargestStanza = size;
            if (size > m_client->MaxStanzaChars) {
                refuse(QStringLiteral("policy violation"),
                       QStringLiteral("The messaging server sent a stanza of more than %1 characters; the connection was closed.")
                           .arg(m_client->MaxStanzaChars),
                       true);
                return;
            }
        }
        switch (token) {
        case QXmlStreamReader::Invalid: {
            // Not a failure: a read may end in the middle of a tag. The parser resumes once
            // addData brings more, and m_depth and m_open stay as they are until then.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return; // the rest comes with the next read
            m_failed = true;
            const QString reason = m_xml.errorString();
            const int code = int(m_xml.error());
            ToMain([&] {
                if (m_client->OnParseFailure)
                    m_client->OnParseFailure(this, reason, code);
            });
            // A stream that is no XML cannot be read on: the connection ends.
            m_client->m_socket->Close();
            return;
        }
        case QXmlStreamReader::StartElement: {
            ++m_depth;
            if (m_depth == 1) {
                m_stanzaStart = m_xml.characterOffset();
                break; // the stream's root
            }
            // The root is not counted. With a limit of 64 the stanza's own element has m_depth 2
            // and counts as 1; the 64th level has m_depth 65 and passes, m_depth 66 is refused.
            if (m_depth - 1 > m_client->MaxStanzaDepth) {
                refuse(QStringLiteral("policy violation"),
                       QStringLiteral("The messaging server sent a stanza nested more than %1 elements deep; the connection was closed.")
                           .arg(m_client->MaxStanzaDepth),
                       true);
                return;
            }
            TXmppElement e;
            e.Name = m_xml.name().toString();
            e.Namespace = m_xml.namespaceUri().toString();
            for (const QXmlStreamAttribute &a : m_xml.attributes())
                e.Attributes.append({a.qualifiedName().toString(), a.value().toString()});
            m_open.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::Characters:
            // One text can arrive as several tokens, for instance when it spans two reads, so it
            // is appended. Text outside a stanza is dropped and moves the start forward, which
            // keeps blanks sent between stanzas from adding up against the size limit.
            if (!m_open.empty())
                m_open.back().Text += m_xml.text();
            else
                m_stanzaStart = m_xml.characterOffset(); // blanks between stanzas
            break;
        case QXmlStreamReader::EndElement: {
            // The root's end tag closes the stream. It needs its own branch because the root has
            // no entry in m_open to pop.
            if (m_depth == 1) {
                m_depth = 0;
                m_streamEnded = true;
                ToMain([&] {
                    if (m_client->OnStreamEnd)
                        m_client->OnStreamEnd();
                });
                m_client->m_socket->Close();
                return;
            }
            // The finished element leaves the stack first, so that back() is its parent. With a
            // parent it moves into that parent's children; without one it is a complete stanza and
            // goes to Route.
            --m_depth;
            TXmppElement done = std::move(m_open.back());
            m_open.pop_back();
            if (!m_open.empty()) {
                m_open.back().Children.push_back(std::move(done));
                break;
            }
            m_stanzaStart = m_xml.characterOffset();
            Route(done);
            if (m_failed)
                return;
            if (m_restart) {
                // A new stream follows (after STARTTLS or SASL success): the parser starts afresh.
                m_restart = false;
                // Done here and not inside Route, which runs while this loop is using the parser.
                // Clearing also drops what followed in the same read, such as plain text sent
                // behind the answer to STARTTLS. The reply to the new stream header cannot be
                // among it, as this same thread reads it later.
                m_xml.clear();
                m_xml.setNamespaceProcessing(true);
                m_depth = 0;
                m_stanzaStart = 0;
                m_open.clear();
                return;
            }
            break;
        }
        case QXmlStreamReader::EndDocument:
            return;
        default:
            break;
        }
    }
}

// Decides by element name what a complete stanza means. The log-in handlers are called directly on
// the reader thread, while application events go through ToMain. Unknown elements fall through
// without effect.
void TReadResponse::Route(const TXmppElement &e)
{
    if (e.Name != QLatin1String("message"))
        flushMessages(); // the log-in steps run here and now: messages before them go first
    const bool streamError = e.Name == QLatin1String("error") && e.Namespace == QLatin1String("http://etherx.jabber.org/streams");
    if (!m_authenticated && !streamError && e.Name != QLatin1String("features") && e.Name != QLatin1String("proceed") &&
        e.Name != QLatin1String("failure") && e.Name != QLatin1String("challenge") && e.Name != QLatin1String("success"))
        return; // before the server accepted the log-in nobody speaks through it
    if (e.Name == QLatin1String("features")) {
        const TXmppElement *starttls = e.Child(QStringLiteral("starttls"));
        // Returns without looking at the mechanisms, so authentication starts with the features
        // sent again inside TLS. The IsTls test keeps an encrypted stream that still lists
        // starttls from asking twice.
        if (starttls && !m_client->m_socket->IsTls()) {
            // Messages are private: TLS before anything else is said.
            m_client->Send(QStringLiteral("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"));
            return;
        }
        // Comes before the mechanisms are read, so with TLS required no authentication is begun on
        // a plain connection.
        if (!m_client->m_socket->IsTls() && !m_authenticated && m_client->TlsRequired()) {
            refuse(QStringLiteral("encryption required"),
                   QStringLiteral("The messaging server offers no encryption (STARTTLS) and the account requires it; "
                                  "nothing was sent."),
                   false);
            return;
        }
        if (const TXmppElement *mechanisms = e.Child(QStringLiteral("mechanisms"))) {
            QStringList names;
            for (const TXmppElement &m : mechanisms->Children)
                names << m.Text;
            if (!names.isEmpty())
                m_client->HandleMechanisms(names);
        }
        bool bind = false, session = false;
        for (const TXmppElement &f : e.Children) {
            bind = bind || f.Name.compare(QLatin1String("bind"), Qt::CaseInsensitive) == 0;
            session = session || f.Name.compare(QLatin1String("session"), Qt::CaseInsensitive) == 0;
        }
        // Features are sent more than once in a log-in: those offering mechanisms lead to
        // authentication, those offering bind continue to the resource and session.
        if (bind)
            m_client->HandleFeatures(session);
        return;
    }
    if (e.Name == QLatin1String("proceed") && e.Namespace == nsTls) {
        try {
            // The handshake is part of the log-in: what is left of its time.
            const qint64 left = m_since.isValid() ? m_client->LoginTimeoutMs - m_since.elapsed() : m_client->LoginTimeoutMs;
            m_client->m_socket->StartTls(m_client->Host, m_client->CaFile, int(std::max<qint64>(1000, left)));
        } catch (const Exception &x) {
            const QString reason = x.Message;
            ToMain([&] {
                m_client->m_loggingOut = true;
                if (m_client->OnError)
                    m_client->OnError(0, QStringLiteral("tls failed"), reason);
            });
            m_client->m_socket->Close();
            return;
        }
        // The server begins a new XML document after the handshake, so the old parser state must
        // go before its answer is read.
        RestartParser();
        m_client->SendStreamHeader();
        return;
    }
    if (e.Name == QLatin1String("failure")) {
        QString condition, text;
        // The failure's own namespace is passed on, so one call reads the condition of SASL and
        // TLS failures alike. A missing text is replaced by the condition when reported.
        readCondition(e, e.Namespace, condition, text);
        const int kind = e.Namespace == nsSasl ? 3 : 0;
        if (e.Namespace == nsTls)
            condition = QStringLiteral("tls failed");
        ToMain([&] {
            m_client->m_loggingOut = true; // a refused log-in is not retried by itself
            if (m_client->OnError)
                m_client->OnError(kind, condition, text.isEmpty() ? condition : text);
        });
        m_client->Send(QStringLiteral("</stream:stream>"));
        m_client->m_socket->Close();
        return;
    }
    if (e.Name == QLatin1String("challenge")) {
        m_client->HandleChallenge(e.Text.trimmed());
        return;
    }
    if (e.Name == QLatin1String("success")) {
        // The namespace is checked because m_authenticated opens the gate at the top of Route to
        // every kind of stanza.
        if (e.Namespace != nsSasl)
            return;
        m_authenticated = true;
        m_client->HandleSuccess();
        return;
    }
    if (e.Name == QLatin1String("iq")) {
        RouteIq(e);
        return;
    }
    if (e.Name == QLatin1String("message")) {
        ReadMessage(e);
        return;
    }
    if (e.Name == QLatin1String("presence")) {
        const QString from = e.Attribute(QStringLiteral("from"));
        const QString to = e.Attribute(QStringLiteral("to"));
        const int kind = PresenceKindOf(e);
        ToMain([&] {
            if (m_client->OnPresence)
                m_client->OnPresence(from, to, kind);
        });
        return;
    }
    if (streamError) {
        QString condition, text;
        readCondition(e, nsStreams, condition, text);
        ToMain([&] {
            if (m_client->OnError)
                m_client->OnError(0, condition, text);
        });
    }
}

// Results are recognised by their content, not by matching ids: bind, session and query children
// each lead to their own step. An empty result is matched by id, with "sess_1" standing for the
// session request and others passed on as command results.
void TReadResponse::RouteIq(const TXmppElement &iq)
{
    const QString type = iq.Attribute(QStringLiteral("type"));
    const QString id = iq.Attribute(QStringLiteral("id"));
    if (type == QLatin1String("result")) {
        if (const TXmppElement *bind = iq.Child(QStringLiteral("bind"))) {
            QString jid;
            for (const TXmppElement &c : bind->Children)
                if (c.Name == QLatin1String("jid"))
                    jid = c.Text.trimmed();
            if (!jid.isEmpty())
                m_client->HandleBound(jid);
        }
        if (iq.Child(QStringLiteral("session")))
            m_client->HandleSessionStarted();
        if (const TXmppElement *query = iq.Child(QStringLiteral("query"))) {
            // The roster's contents are moved into a new object the handler owns. If the hand-over
            // is skipped, the shared pointer frees them here.
            std::shared_ptr<TRoster> roster(ReadRoster(*query, m_serverHost).release());
            ToMain([&] { m_client->HandleRoster(std::unique_ptr<TRoster>(new TRoster(std::move(*roster)))); });
        }
        if (iq.Children.empty()) {
            if (id == QLatin1String("sess_1")) {
                m_client->HandleSessionStarted(); // servers answer the session with an empty result
                return;
            }
            ToMain([&] { m_client->HandleCommandResult(id); });
        }
        return;
    }
    if (type == QLatin1String("set")) {
        const TXmppElement *query = iq.Child(QStringLiteral("query"));
        if (!query)
            return;
        // A roster push comes from the user's own account only; any other sender is ignored.
        const QString from = iq.Attribute(QStringLiteral("from"));
        const QString ownBare = TqxHelper::StripResource(m_client->GetJid());
        if (!from.isEmpty() && from.compare(ownBare, Qt::CaseInsensitive) != 0)
            return;
        std::shared_ptr<TRoster> roster(ReadRoster(*query, m_serverHost).release());
        ToMain([&] {
            if (m_client->OnRosterUpdate)
                m_client->OnRosterUpdate(std::unique_ptr<TRoster>(new TRoster(std::move(*roster))));
        });
        // The id is the server's text and goes into a single-quoted attribute. toHtmlEscaped
        // leaves apostrophes alone, so they are replaced separately, and afterwards, so that the
        // ampersand this adds is not escaped again.
        m_client->Send(QStringLiteral("<iq type='result' id='%1'/>").arg(id.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;"))));
        return;
    }
    if (type == QLatin1String("error")) {
        const TXmppElement *error = iq.Child(QStringLiteral("error"));
        if (!error)
            return;
        int kind;
        QString condition, text;
        ReadError(*error, kind, condition, text);
        ToMain([&] {
            if (m_client->OnError)
                m_client->OnError(kind, condition, text);
        });
    }
}

// Error messages are reported at once through OnError, others are queued for IncomingMessage. A
// missing type counts as 4 (normal) and a missing language as "en". Of several subjects or bodies
// the first is used.
void TReadResponse::ReadMessage(const TXmppElement &m)
{
    const int kind = m.HasAttribute(QStringLiteral("type")) ? MessageKindOf(m.Attribute(QStringLiteral("type"))) : 4;
    const QString from = m.Attribute(QStringLiteral("from"));
    const QString to = m.Attribute(QStringLiteral("to"));
    const QString language = m.HasAttribute(QStringLiteral("xml:lang")) ? m.Attribute(QStringLiteral("xml:lang")) : QStringLiteral("en");
    if (kind == 1) {
        int errorKind = 0;
        QString condition, text;
        if (const TXmppElement *error = m.Child(QStringLiteral("error")))
            ReadError(*error, errorKind, condition, text);
        ToMain([&] {
            if (m_client->OnError)
                m_client->OnError(errorKind, condition, text);
        });
        return;
    }
    const TXmppElement *s = m.Child(QStringLiteral("subject"));
    const TXmppElement *b = m.Child(QStringLiteral("body"));
    const QString subject = s ? s->Text : QString();
    const QString body = b ? b->Text : QString();
    m_messages.push_back({body, subject, from, to, language, kind});
    // Bounds the queue and the time one hand-over takes: 250 messages in a row within one read are
    // delivered as 100, 100 and 50, the last by Feed.
    if (m_messages.size() >= 100)
        flushMessages();
}

// The kind is the position in the table, so "auth" gives 3, the number Route also uses for SASL
// failures. A missing or unknown type gives 1. The order of the table is therefore part of what
// OnError reports.
void TReadResponse::ReadError(const TXmppElement &error, int &kind, QString &condition, QString &text)
{
    static const char *const kinds[] = {"cancel", "continue", "modify", "auth", "wait"};
    const QString type = error.Attribute(QStringLiteral("type"));
    kind = 1;
    for (int k = 0; k < 5; ++k)
        if (type.compare(QLatin1String(kinds[k]), Qt::CaseInsensitive) == 0)
            kind = k;
    condition.clear();
    text.clear();
    readCondition(error, nsStanzas, condition, text);
}

std::unique_ptr<TRoster> TReadResponse::ReadRoster(const TXmppElement &query, const QString &serverHost)
{
    auto roster = std::make_unique<TRoster>();
    for (const TXmppElement &e : query.Children) {
        TRosterItem *item = roster->Add();
        for (const auto &a : e.Attributes) {
            if (a.first == QLatin1String("jid")) {
                item->Jid = a.second;
                if (!item->Jid.contains(QLatin1Char('@')))
                    item->Jid += QLatin1Char('@') + serverHost;
            } else if (a.first == QLatin1String("name")) {
                item->Name = a.second;
            } else if (a.first == QLatin1String("subscription")) {
                const QString s = a.second;
                item->Subscription = s == QLatin1String("both") ? 1 : s == QLatin1String("to") ? 2 : s == QLatin1String("none") ? 3 : 0;
            }
        }
        if (item->Name.isEmpty())
            item->Name = item->Jid.left(item->Jid.indexOf(QLatin1Char('@')));
        for (const TXmppElement &g : e.Children)
            item->Groups.Add(g.Text);
    }
    return roster;
}

int TReadResponse::PresenceKindOf(const TXmppElement &presence)
{
    // The order has to match TPresenceKind, since the index is returned as the kind: "subscribed"
    // is at 2, which is pkSubscribed.
    static const char *const types[] = {"unavailable", "subscribe", "subscribed", "unsubscribe",
                                        "unsubscribed", "probe", "error", "initial"};
    if (!presence.HasAttribute(QStringLiteral("type")))
        return pkAvailable;
    const QString type = presence.Attribute(QStringLiteral("type"));
    for (int k = 0; k < 8; ++k)
        if (type.compare(QLatin1String(types[k]), Qt::CaseInsensitive) == 0)
            return k;
    // A type that is present but unknown counts as unavailable, unlike a missing one, which means
    // available.
    return pkUnavailable;
}
