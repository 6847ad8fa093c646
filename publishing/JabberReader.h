#pragma once
// The reader thread of the messaging client. It connects, opens the stream, then reads what
// arrives and feeds it to one incremental XML parser, so that a stanza split over two reads and
// several stanzas in one read are each handled whole, once, in order. Each top-level element of the
// stream is routed when its end tag arrives: the log-in steps to the client's handlers on this
// thread, everything for the application to the main thread (Synchronize: the reader waits).
// Messages that arrive together (one read) are handed over together, up to 100 at a time, in
// their order and before anything that follows them: one wait for the main thread per batch, not
// per message.
//
// Bounds against a hostile or broken server: a read takes at most the client's MaxReadBytes; a
// stanza deeper than MaxStanzaDepth or longer than MaxStanzaChars (finished or not) ends the stream
// with an error; before the server accepts the log-in only the log-in exchange is routed; the
// log-in must be done within LoginTimeoutMs. Once told to stop it hands nothing more over.
//
// Owned by the client; stopped and waited for by Logout and the client's destructor.
#include "platform/rtl/Thread.h"
#include "publishing/JabberClient.h"

#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <vector>

class TReadResponse : public TThread {
public:
    explicit TReadResponse(TqxJabberClient *client);
    ~TReadResponse() override;

    // Reader thread: the parser starts afresh (a new stream after STARTTLS or SASL success).
    void RestartParser() { m_restart = true; }

    // Reads one stanza error (an "error" element): kind 0 cancel, 1 continue, 2 modify, 3 auth,
    // 4 wait (1 for anything else); condition (dashes as blanks) and text from its children in the
    // stanzas namespace.
    static void ReadError(const TXmppElement &error, int &kind, QString &condition, QString &text);
    static std::unique_ptr<TRoster> ReadRoster(const TXmppElement &query, const QString &serverHost);
    static int PresenceKindOf(const TXmppElement &presence);

    // Feeds received bytes to the parser and routes each complete top-level element. Public for the
    // tests that hand it bytes split and joined at will.
    void Feed(const QByteArray &bytes);

protected:
    void Execute() override;

private:
    void Route(const TXmppElement &element);
    void RouteIq(const TXmppElement &iq);
    void ReadMessage(const TXmppElement &message);
    void ToMain(const std::function<void()> &fn);
    // Ends the stream for a stanza beyond the limits or a log-in refused here: the server is told,
    // the connection closed, the user shown why; no automatic re-login follows.
    void refuse(const QString &condition, const QString &text, bool tellServer);
    bool stopping() const;
    void feedElements(const QByteArray &bytes);
    // Hands the messages read so far to the main thread (IncomingMessage each) and waits.
    void flushMessages();

    struct PendingMessage {
        QString body, subject, from, to, language;
        int kind = 4;
    };
    std::vector<PendingMessage> m_messages;

    TqxJabberClient *m_client;
    QString m_serverHost;
    QXmlStreamReader m_xml;
    std::vector<TXmppElement> m_open; // elements below the stream root still open
    int m_depth = 0;
    QElapsedTimer m_since;        // since the reader began: the log-in's deadline
    qint64 m_stanzaStart = 0;    // the parser's character offset where the open stanza began
    bool m_authenticated = false; // the server accepted the log-in (SASL success)
    bool m_failed = false;        // the stream was ended here: nothing more is read
    bool m_restart = false;
    bool m_streamEnded = false;
};
