#pragma once
// The messaging client: one XMPP client-to-server connection (RFC 6120), roster and presence
// (RFC 6121), messages.
//
// Threads and ownership:
// - The client lives on the main thread. Login starts the reader thread (TReadResponse, owned by the
//   client), which connects, negotiates STARTTLS when the server offers it (certificate verified
//   for the host), authenticates with SASL CRAM-MD5, binds, starts the session and asks for the
//   roster. Those log-in steps run on the reader thread; nothing on the main thread waits for the
//   network.
// - Every event for the application (On...) runs on the main thread; the reader waits until the
//   handler has returned (TThread::Synchronize). A TRoster handed to OnRoster/OnRosterUpdate belongs
//   to the handler.
// - Writes come from both threads and are serialised by the connection. The bound JID, local part
//   and resource are written by the reader and read by the main thread under one lock.
// - Logout and the destructor stop the reader and wait for it (serving its pending hand-overs); the
//   reader hands over nothing more once told to stop, so neither waits on what a server still sends.
// - Nothing but the log-in exchange is routed before the server has accepted the log-in, and the
//   application writes nothing before the session is open.
// - Every wait has its bound (the limits below): one read, one stanza's size and depth, the log-in,
//   a write, the pause before an automatic re-login.
#include "platform/rtl/StringList.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QTimer;
class TReadResponse;
namespace plat {
class TlsSocket;
}

// Presence kinds as events report them. A presence without a type attribute (the available
// presence of XMPP) is pkAvailable.
enum TPresenceKind : uint8_t {
    pkUnavailable = 0,
    pkSubscribe = 1,
    pkSubscribed = 2,
    pkUnsubscribe = 3,
    pkUnsubscribed = 4,
    pkProbe = 5,
    pkError = 6,
    pkInitial = 7,
    pkAvailable = 8,
};

// Message kinds: 0 chat, 1 error, 2 groupchat, 3 headline, 4 normal.
QString MessageKindName(int kind);        // "" outside 0..4
int MessageKindOf(const QString &name);   // ignoring case; 4 for anything else

class TqxHelper {
public:
    // user: before the first "@" ("" without one); the rest trimmed; domain before its first "/",
    // resource after it (trimmed).
    static void SplitJid(const QString &jid, QString &user, QString &domain, QString &resource);
    static QString StripResource(const QString &jid); // text before the first "/"
    // "urn:" + MD5 hex of the JID + ":" + the current date-time number without its "."
    static QString NewMessageUuid(const QString &jid);
    // The documents folder + "Quillbox/messages/", created when missing.
    static QString GetArchiveFolder();
};

class TRosterItem {
public:
    QString Name;
    QString Jid;
    TStringList Groups;
    uint8_t Subscription = 0; // 0 "from" (and anything unknown), 1 "both", 2 "to", 3 "none"
};

class TRoster {
public:
    TRosterItem *Add();
    TRosterItem *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    int Count() const { return int(m_items.size()); }

private:
    std::vector<std::unique_ptr<TRosterItem>> m_items;
};

// A roster request waiting for its answer.
struct TCommand {
    QString Id;
    uint8_t Kind = 0; // 0 add or update, 1 remove, 2 roster request
    bool Handled = false;
    QString Jid;
};

// One received element with its subtree; names are local names, attributes keyed by their
// qualified name ("xml:lang"). A tree is freed without recursion, however deep it is.
struct TXmppElement {
    QString Name;
    QString Namespace;
    QList<QPair<QString, QString>> Attributes;
    QString Text; // the element's own character data
    std::vector<TXmppElement> Children;

    TXmppElement() = default;
    TXmppElement(const TXmppElement &) = default;
    TXmppElement(TXmppElement &&) noexcept = default;
    TXmppElement &operator=(const TXmppElement &) = default;
    TXmppElement &operator=(TXmppElement &&) noexcept = default;
    ~TXmppElement();

    QString Attribute(const QString &name) const; // "" when missing
    bool HasAttribute(const QString &name) const;
    const TXmppElement *Child(const QString &name) const; // first child element of that name
};

class TqxJabberClient {
public:
    TqxJabberClient();
    virtual ~TqxJabberClient();
    TqxJabberClient(const TqxJabberClient &) = delete;
    TqxJabberClient &operator=(const TqxJabberClient &) = delete;

    // --- connection settings (set before Login) ---
    QString Host;      // the XMPP domain; the TCP connection goes to ConnectHost, or to Host when empty
    QString ConnectHost;
    int Port = 5222;
    QString CaFile;    // certificates trusted for STARTTLS; "" = the system's
    // A server that offers no STARTTLS is refused (OnError "encryption required"). Unset: refused
    // when a CA file is set, else the session runs unencrypted and Encrypted() says so.
    std::optional<bool> RequireTls;
    bool TlsRequired() const { return RequireTls.value_or(!CaFile.isEmpty()); }

    // --- limits (settings; tests lower them) ---
    int MaxStanzaDepth = 64;            // elements nested in one stanza
    qsizetype MaxStanzaChars = 1 << 20; // characters of one stanza, tags and texts together
    qsizetype MaxReadBytes = 64 * 1024; // taken from the connection at a time
    int LoginTimeoutMs = 30000;         // from connecting to the session started
    int WriteTimeoutMs = 30000;         // for one stanza to be taken by the server
    // Pause before the automatic re-login (OnDisconnected) after a connection lost before the
    // session started again; doubled for each such loss in a row, up to MaxReconnectDelayMs. A
    // loss after a working session is reported at once.
    int ReconnectDelayMs = 2000;
    int MaxReconnectDelayMs = 300000;

    // What the client took in at most, for the bounds above to be checked.
    struct TCounters {
        std::atomic<qint64> LargestRead{0};      // bytes of one read
        std::atomic<qint64> LargestStanza{0};    // characters of one stanza, finished or not
        std::atomic<int> Connections{0};         // connections opened
    };
    TCounters Counters;

    // --- session ---
    // Stores user name and password, sets the JID to user@host, switches the keep-alive on and
    // opens the stream (the reader connects and logs in; failures come back as OnError).
    void Login(const QString &userName, const QString &password);
    // Unavailable presence, the stream's end, the connection closed, the reader stopped; first
    // roster pending again; keep-alive off.
    void Logout();
    // One stanza + CR LF; dropped when not connected. Writes are serialised. True once the text
    // was written to the connection.
    bool Send(const QString &text);
    void SetResource(const QString &resource);
    void SetKeepAlive(bool on);
    void OpenStream(const QString &host);
    virtual bool Connected() const;
    bool Encrypted() const; // the connection runs over TLS
    // Set by the main window on log-out, cleared on log-in: stops automatic re-login.
    bool Stop = false;

    QString GetJid() const;
    QString GetLocalPart() const;
    QString GetResource() const;
    QString GetUserName() const;

    // --- roster and presence ---
    void RequestRoster();
    virtual void AddRosterItem(const QString &jid, const QString &group, const QString &name);
    virtual void UpdateRosterItem(const QString &jid, const TStringList &groups, const QString &name);
    void RemoveRosterItem(const QString &jid);
    void SetShow(int kind);      // 0 away, 1 chat, 2 dnd, 3 xa, 4 available
    void SendPresence(int kind); // 0 unavailable, 7 "<presence/>"
    void SendSubscribe(const QString &jid);
    void SendSubscribed(const QString &jid);
    void SendUnsubscribe(const QString &jid);
    void SendUnsubscribed(const QString &jid);
    void SendSubscription(const QString &jid, int kind);

    // --- messages ---
    // Raises Exception("Language needs to be max 2 characters.") for a longer language. True once
    // the stanza was written to the server; false when it was not (not connected, write failed).
    virtual bool SendMessage(const QString &to, const QString &body, const QString &subject, const QString &language,
                             int kind);
    // Main thread: raises OnMessage unless body and subject are both empty.
    virtual void IncomingMessage(const QString &body, const QString &subject, const QString &from, const QString &to,
                                 const QString &language, int kind);

    // --- CRAM-MD5 (RFC 2195) ---
    // HMAC-MD5 (RFC 2104) of the data under the key, as 32 lower-case hexadecimal digits.
    static QString HmacMd5Hex(const QByteArray &key, const QByteArray &data);
    // The Base64 response to a Base64 challenge: user + " " + HmacMd5Hex(password, challenge).
    static QString CramMd5Response(const QString &userName, const QString &password, const QString &challengeBase64);

    // --- events (main thread; an unassigned event is skipped) ---
    std::function<void(TReadResponse *reader, const QString &reason, int code)> OnParseFailure;
    std::function<void(TqxJabberClient *client)> OnLoggedIn;
    std::function<void(std::unique_ptr<TRoster> roster)> OnRoster;
    std::function<void()> OnStreamEnd;
    std::function<void(std::unique_ptr<TRoster> roster)> OnRosterUpdate;
    std::function<void(TCommand *command)> OnCommandResult;
    std::function<void(const QString &body, const QString &subject, const QString &from, const QString &to,
                       const QString &language, int kind)>
        OnMessage;
    // Stanza errors, and a log-in that failed (SASL failure: kind 3, the condition; no connection:
    // kind 0, "remote server not found" and the reason; no answer within LoginTimeoutMs: kind 0,
    // "remote server timeout"; no STARTTLS offered while TLS is required: kind 0, "encryption
    // required"; a stanza beyond the limits: kind 0, "policy violation", the stream closed).
    std::function<void(int kind, const QString &condition, const QString &text)> OnError;
    std::function<void(const QString &from, const QString &to, int kind)> OnPresence;
    // The connection was lost (the server went away or closed the stream) while the user had not
    // logged out. Raised from the main loop after the reader has let go, so its handler may log in
    // again.
    std::function<void()> OnDisconnected;

    // --- handlers the reader calls (reader thread unless said otherwise) ---
    void HandleMechanisms(const QStringList &mechanisms);
    void HandleChallenge(const QString &challenge);
    void HandleSuccess();
    void HandleFeatures(bool session);
    void HandleBound(const QString &jid);
    void HandleSessionStarted();
    void HandleRoster(std::unique_ptr<TRoster> roster); // main thread
    void HandleCommandResult(const QString &id);        // main thread
    void HandleDisconnected();                          // main thread

    const std::map<QString, std::unique_ptr<TCommand>> &Commands() const { return m_commands; }
    TReadResponse *Reader() const { return m_reader.get(); }

protected:
    QString NewCommandId(int kind);
    QString RegisterCommand(const QString &jid, int kind);
    void SendStreamHeader();
    void KeepAliveTimer();

private:
    friend class TReadResponse;
    std::unique_ptr<plat::TlsSocket> m_socket;
    std::unique_ptr<TReadResponse> m_reader;
    std::unique_ptr<QTimer> m_keepAliveTimer;
    std::atomic<std::thread::id> m_readerThread{};
    std::atomic<bool> m_sessionStarted{false}; // the log-in is done: the application may write
    int m_lostInARow = 0;                      // connections lost before a session, in a row
    mutable std::mutex m_lock; // guards the strings below
    QString m_resource = QStringLiteral("JabberClient");
    QString m_userName;
    QString m_password;
    QString m_jid;
    QString m_localPart;
    bool m_sessionAnnounced = false;
    bool m_firstRosterPending = true;
    bool m_keepAlive = true;
    std::atomic<bool> m_loggingOut{false};
    std::map<QString, std::unique_ptr<TCommand>> m_commands;
};
