/*
 * Runs a chat session with an XMPP server over one socket, with a reader thread beside the thread
 * that owns the client. Opening the stream starts the reader, and the log-in then goes step by
 * step: authentication, a fresh stream, binding of a resource, an optional session request, and
 * the roster when a handler wants it. Until the session has started, sending is refused to every
 * thread but the reader. The name, password and address are shared by both threads under one lock,
 * and a loss of the connection is reported after a pause that grows when log-ins keep failing.
 */
#include "publishing/JabberClient.h"

#include "core/Base64.h"
#include "core/Md5.h"
#include "core/Stringutils.h"
#include "platform/net/TlsSocket.h"
#include "platform/rtl/DateTime.h"
#include "publishing/JabberReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// The position is the kind number used throughout, so MessageKindName and MessageKindOf both
// depend on this order.
const char *const kindNames[] = {"chat", "error", "groupchat", "headline", "normal"};

QString esc(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // Several stanzas below put values in single quotes, where a bare apostrophe would end the
    // attribute: O'Hara becomes O&apos;Hara.
    out.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return out;
}

} // namespace

QString MessageKindName(int kind)
{
    return kind >= 0 && kind <= 4 ? QString::fromLatin1(kindNames[kind]) : QString();
}

int MessageKindOf(const QString &name)
{
    // The loop leaves out entry 4, because 4 ("normal") is also the answer for an empty or unknown
    // name.
    for (int k = 0; k < 4; ++k)
        if (name.compare(QLatin1String(kindNames[k]), Qt::CaseInsensitive) == 0)
            return k;
    return 4;
}

// --- TqxHelper ---

void TqxHelper::SplitJid(const QString &jid, QString &user, QString &domain, QString &resource)
{
    const int at = int(jid.indexOf(QLatin1Char('@')));
    user = at >= 0 ? jid.left(at) : QString();
    const QString rest = (at >= 0 ? jid.mid(at + 1) : jid).trimmed();
    const int slash = int(rest.indexOf(QLatin1Char('/')));
    if (slash >= 0) {
        domain = rest.left(slash);
        resource = rest.mid(slash + 1).trimmed();
    } else {
        domain = rest;
        resource.clear();
    }
}

QString TqxHelper::StripResource(const QString &jid)
{
    const int slash = int(jid.indexOf(QLatin1Char('/')));
    return slash >= 0 ? jid.left(slash) : jid;
}

QString TqxHelper::NewMessageUuid(const QString &jid)
{
    // The time's 15 digits tell apart only moments some microseconds apart: messages archived in a
    // row would share their identity (and marking one would mark the other), so a time already
    // given out is moved on to the next one that reads differently.
    static std::mutex lock;
    static double last = 0;
    std::lock_guard<std::mutex> g(lock);
    // Never goes below the last time given out, so a clock that is set back does not bring an old
    // identity again.
    double moment = std::max(plat::Now(), last);
    QString now = QString::number(moment, 'g', 15);
    while (last != 0 && now == QString::number(last, 'g', 15)) {
        // Near 45000 the 15 digits change in steps of 0.0000000001 and each round adds about
        // 0.000000000045, so a few rounds are enough. nextafter makes sure the value moves even if
        // the addition were lost in rounding.
        moment = std::nextafter(moment + moment * 1e-15, std::numeric_limits<double>::max());
        now = QString::number(moment, 'g', 15);
    }
    last = moment;
    now.remove(QLatin1Char('.'));
    return QStringLiteral("urn:") + Md5DigestToHex(Md5OfString(jid)) + QLatin1Char(':') + now;
}

QString TqxHelper::GetArchiveFolder()
{
    const QString folder = TStringutils::GetSpecialFolder(5) + QStringLiteral("Quillbox/messages/");
    QDir().mkpath(folder);
    return folder;
}

// --- roster and elements ---

TRosterItem *TRoster::Add()
{
    m_items.push_back(std::make_unique<TRosterItem>());
    // The roster keeps ownership. The item lives on the heap by itself, so the pointer stays good
    // when more items are added.
    return m_items.back().get();
}

// A missing attribute and an empty one both read as empty here; HasAttribute tells them apart.
QString TXmppElement::Attribute(const QString &name) const
{
    for (const auto &a : Attributes)
        if (a.first == name)
            return a.second;
    return QString();
}

bool TXmppElement::HasAttribute(const QString &name) const
{
    for (const auto &a : Attributes)
        if (a.first == name)
            return true;
    return false;
}

TXmppElement::~TXmppElement()
{
    // Freed level by level from a list on the heap: a recursive free of a deep tree would need a
    // stack frame per level.
    if (Children.empty())
        return;
    std::vector<TXmppElement> pending = std::move(Children);
    while (!pending.empty()) {
        // Moved out before its children are pushed, because a push may move the list's storage and
        // leave a reference into it dangling.
        TXmppElement last = std::move(pending.back());
        pending.pop_back();
        for (TXmppElement &c : last.Children)
            pending.push_back(std::move(c));
        last.Children.clear(); // emptied elements: freeing them goes no deeper
    }
}

// Looks at direct children only and gives the first of that name. The pointer belongs to this
// element and must not outlive it or a change of its Children.
const TXmppElement *TXmppElement::Child(const QString &name) const
{
    for (const TXmppElement &c : Children)
        if (c.Name == name)
            return &c;
    return nullptr;
}

// --- the client ---

TqxJabberClient::TqxJabberClient()
    : m_socket(std::make_unique<plat::TlsSocket>()), m_keepAliveTimer(std::make_unique<QTimer>())
{
    m_keepAliveTimer->setInterval(60000);
    QObject::connect(m_keepAliveTimer.get(), &QTimer::timeout, [this] { KeepAliveTimer(); });
}

TqxJabberClient::~TqxJabberClient()
{
    m_keepAliveTimer->stop();
    // The flag is set and the handlers are cleared before the wait below, since a hand-over from
    // the reader may still be served during it and must not call into an owner that is letting the
    // client go.
    m_loggingOut = true;
    OnParseFailure = nullptr;
    OnLoggedIn = nullptr;
    OnRoster = nullptr;
    OnStreamEnd = nullptr;
    OnRosterUpdate = nullptr;
    OnCommandResult = nullptr;
    OnMessage = nullptr;
    OnError = nullptr;
    OnPresence = nullptr;
    OnDisconnected = nullptr;
    m_socket->Close();
    if (m_reader) {
        m_reader->Terminate();
        if (m_reader->Started())
            m_reader->WaitFor();
        m_reader.reset();
    }
}

// Returns a copy made under the lock, because HandleBound replaces the value on the reader thread.
QString TqxJabberClient::GetJid() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_jid;
}

QString TqxJabberClient::GetLocalPart() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_localPart;
}

QString TqxJabberClient::GetResource() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_resource;
}

QString TqxJabberClient::GetUserName() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_userName;
}

void TqxJabberClient::SetResource(const QString &resource)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_resource = resource;
}

void TqxJabberClient::SetKeepAlive(bool on)
{
    // Kept as a wish apart from the timer's state: HandleDisconnected stops the timer, and
    // HandleSessionStarted reads this to start it again after a new log-in.
    m_keepAlive = on;
    if (on)
        m_keepAliveTimer->start();
    else
        m_keepAliveTimer->stop();
}

bool TqxJabberClient::Connected() const
{
    return m_socket->Connected();
}

bool TqxJabberClient::Encrypted() const
{
    return m_socket->IsTls();
}

void TqxJabberClient::Login(const QString &userName, const QString &password)
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_userName = userName;
        m_password = password;
        // A provisional address, so Host must be set before Login; HandleBound replaces it with
        // the one the server assigns. The lock ends with this block, before the reader that needs
        // it is started.
        m_jid = userName + QLatin1Char('@') + Host;
        m_localPart = userName;
    }
    OpenStream(Host);
    SetKeepAlive(true);
}

void TqxJabberClient::OpenStream(const QString &host)
{
    if (!host.isEmpty())
        Host = host;
    // Makes the next roster raise OnLoggedIn again, also when the running stream is kept.
    m_firstRosterPending = true;
    if (m_reader && !m_reader->Finished() && m_socket->Connected()) {
        m_loggingOut = false;
        return; // the running reader goes on with this stream
    }
    if (m_reader) {
        // A reader whose connection has ended is on its way out: wait for it (its last hand-over
        // to this thread is served meanwhile) and start a new one.
        m_loggingOut = true; // its end is no loss to report
        m_reader->Terminate();
        if (m_reader->Started())
            m_reader->WaitFor();
        m_reader.reset();
    }
    // Cleared only after the old reader has ended; earlier, HandleDisconnected would take that
    // reader's end for a loss and report it.
    m_loggingOut = false;
    // Must be false before the new reader starts, so that Send is closed to the application until
    // this log-in is done.
    m_sessionStarted = false;
    m_reader = std::make_unique<TReadResponse>(this);
    m_reader->Priority = TThreadPriority::tpLowest;
    m_reader->Start();
}

void TqxJabberClient::SendStreamHeader()
{
    Send(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>"));
    // The stream element is left open on purpose: the whole session is one XML document, and
    // Logout sends its end tag.
    Send(QStringLiteral("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
                        "to='%1' version='1.0'>")
             .arg(esc(Host)));
}

void TqxJabberClient::Logout()
{
    // Set before the socket is closed, so that the end of the connection is not reported through
    // OnDisconnected.
    m_loggingOut = true;
    // The good-bye is not worth a long wait for a server that takes nothing.
    if (m_sessionStarted && m_socket->Connected()) {
        try {
            m_socket->Write("<presence type=\"unavailable\" />\r\n</stream:stream>\r\n", std::min(WriteTimeoutMs, 2000));
        } catch (const plat::ESocketError &) {
        }
    }
    m_socket->Close();
    if (m_reader) {
        m_reader->Terminate();
        if (m_reader->Started())
            m_reader->WaitFor();
        m_reader.reset();
    }
    m_firstRosterPending = true;
    SetKeepAlive(false);
}

// True means that the bytes were handed to the socket, not that the server took the stanza. False
// covers no connection, a log-in still under way and a failed write.
bool TqxJabberClient::Send(const QString &text)
{
    if (!m_socket->Connected())
        return false;
    // Until the log-in is done only the reader speaks (the log-in steps): nothing of the
    // application goes out before the stream is encrypted and authenticated.
    if (!m_sessionStarted && std::this_thread::get_id() != m_readerThread.load())
        return false;
    try {
        m_socket->Write(text.toUtf8() + "\r\n", WriteTimeoutMs);
        return true;
    } catch (const plat::ESocketError &) {
        // The connection is closed now; the reader finds it so and reports the loss.
        return false;
    }
}

void TqxJabberClient::KeepAliveTimer()
{
    // An empty headline (kind 3) to the user's own address. When it comes back, IncomingMessage
    // drops it, having neither body nor subject.
    if (Connected())
        SendMessage(GetLocalPart() + QLatin1Char('@') + Host, QString(), QString(), QStringLiteral("en"), 3);
}

// --- log-in steps (reader thread) ---

void TqxJabberClient::HandleMechanisms(const QStringList &)
{
    // The offered list is not consulted: CRAM-MD5 is the one mechanism HandleChallenge can answer.
    Send(QStringLiteral("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='%1'/>").arg(QStringLiteral("CRAM-MD5")));
}

QString TqxJabberClient::HmacMd5Hex(const QByteArray &keyIn, const QByteArray &data)
{
    QByteArray key = keyIn;
    // HMAC works on a key of exactly 64 bytes. A key of 70 bytes is replaced by its 16-byte digest
    // and then filled up with 48 zeros; a key of 10 bytes just gets 54 zeros.
    if (key.size() > 64)
        key = QCryptographicHash::hash(key, QCryptographicHash::Md5);
    key = key.leftJustified(64, '\0');
    QByteArray inner(64, '\0'), outer(64, '\0');
    for (int i = 0; i < 64; ++i) {
        inner[i] = char(key[i] ^ 0x36);
        outer[i] = char(key[i] ^ 0x5C);
    }
    // The inner digest goes into the outer hash as 16 raw bytes; only the final digest is turned
    // into hex.
    const QByteArray innerDigest = QCryptographicHash::hash(inner + data, QCryptographicHash::Md5);
    return QString::fromLatin1(QCryptographicHash::hash(outer + innerDigest, QCryptographicHash::Md5).toHex());
}

QString TqxJabberClient::CramMd5Response(const QString &userName, const QString &password,
                                         const QString &challengeBase64)
{
    const QByteArray challenge = Base64ToBytes(challengeBase64);
    // Before the Base64 step the answer is the user name, one blank and 32 hexadecimal digits.
    return BytesToBase64(userName.toUtf8() + ' ' + HmacMd5Hex(password.toUtf8(), challenge).toLatin1());
}

void TqxJabberClient::HandleChallenge(const QString &challenge)
{
    QString user, password;
    {
        // Held for the copy only, so that no other thread waits on the lock while the answer is
        // being written to the socket.
        std::lock_guard<std::mutex> g(m_lock);
        user = m_userName;
        password = m_password;
    }
    QString response;
    try {
        response = CramMd5Response(user, password, challenge);
    } catch (const Exception &) {
        // A challenge that is no Base64: answered with an abort, which the server fails.
        Send(QStringLiteral("<abort xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>"));
        return;
    }
    Send(QStringLiteral("<response xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>") + response + QStringLiteral("</response>"));
}

void TqxJabberClient::HandleSuccess()
{
    // After a successful authentication XMPP starts a new stream, which is a new XML document. The
    // parser is restarted before the header goes out, so that the server's reply meets a fresh
    // one.
    if (m_reader)
        m_reader->RestartParser();
    SendStreamHeader();
}

void TqxJabberClient::HandleFeatures(bool session)
{
    // Kept for HandleBound, which decides by it whether a session has to be requested. With no
    // resource set, the bind request names none and the server picks one.
    m_sessionAnnounced = session;
    const QString resource = GetResource();
    if (resource.isEmpty())
        Send(QStringLiteral("<iq type='set' id='bind_1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></iq>"));
    else
        Send(QStringLiteral("<iq type='set' id='bind_1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind' ><resource>") +
             esc(resource) + QStringLiteral("</resource></bind></iq>"));
}

void TqxJabberClient::HandleBound(const QString &jid)
{
    QString user, domain, resource;
    TqxHelper::SplitJid(jid, user, domain, resource);
    {
        // The server's address wins over the one Login put together, and its parts change together
        // under the lock. The lock must be released before the steps below, as they end in GetJid,
        // which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> g(m_lock);
        m_jid = jid;
        m_localPart = user;
        m_resource = resource;
    }
    if (m_sessionAnnounced)
        Send(QStringLiteral("<iq to=\"%1\" type=\"set\" id=\"sess_1\"><session xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/></iq>")
                 .arg(esc(Host)));
    else
        HandleSessionStarted(); // servers of RFC 6120 need no session: the roster comes next
}

void TqxJabberClient::HandleSessionStarted()
{
    bool wantRoster = false;
    // From here on Send accepts stanzas from other threads too.
    m_sessionStarted = true;
    // The timer has to be started and stopped on the thread it belongs to, hence the hand-over.
    // Synchronize returns after the block has run, so capturing the local wantRoster by reference
    // is sound.
    TThread::Synchronize([&] {
        m_lostInARow = 0;
        wantRoster = bool(OnRoster);
        if (m_keepAlive)
            m_keepAliveTimer->start();
        else
            m_keepAliveTimer->stop();
    });
    if (wantRoster)
        RequestRoster();
}

void TqxJabberClient::HandleRoster(std::unique_ptr<TRoster> roster)
{
    // The log-in is reported with the first roster, not with the session. HandleSessionStarted
    // asks for a roster only when OnRoster is set; without that handler OnLoggedIn waits until
    // someone calls RequestRoster.
    if (m_firstRosterPending) {
        m_firstRosterPending = false;
        if (OnLoggedIn)
            OnLoggedIn(this);
    }
    if (OnRoster)
        OnRoster(std::move(roster));
}

void TqxJabberClient::HandleCommandResult(const QString &id)
{
    const auto it = m_commands.find(id);
    // Answers with an unknown id, and repeated answers to one command, are ignored. The command
    // stays owned by m_commands, and the handler gets just a pointer.
    if (it == m_commands.end() || it->second->Handled)
        return;
    if (OnCommandResult)
        OnCommandResult(it->second.get());
    it->second->Handled = true;
}

void TqxJabberClient::HandleDisconnected()
{
    m_keepAliveTimer->stop();
    m_firstRosterPending = true;
    // A server that drops every connection before the session would be asked again and again:
    // each such loss in a row doubles the pause before the automatic re-login.
    int delay = 0;
    // Reads and clears the flag in one step. A session that had started resets the count and is
    // reported without a pause.
    if (m_sessionStarted.exchange(false)) {
        m_lostInARow = 0;
    } else if (!m_loggingOut) {
        // With a ReconnectDelayMs of 1000, losses in a row wait 1000, 2000, 4000 ms and so on up
        // to MaxReconnectDelayMs. The shift stops at 20 and is done in 64 bits, so a long run of
        // losses cannot overflow.
        delay = int(std::min<qint64>(qint64(ReconnectDelayMs) << std::min(m_lostInARow, 20), MaxReconnectDelayMs));
        ++m_lostInARow;
    }
    // Raised once the reader's hand-over has returned: a handler that logs in again may then wait
    // for the old reader to end.
    if (!m_loggingOut)
        QTimer::singleShot(delay, m_keepAliveTimer.get(), [this] {
            // Tested again because a Logout may have come during the pause. The timer serves as
            // the context object, so the call is dropped when the client is destroyed first.
            if (OnDisconnected && !m_loggingOut)
                OnDisconnected();
        });
}

// --- roster ---

QString TqxJabberClient::NewCommandId(int kind)
{
    // Gives 0 to 9999, so an id reads like add_ann_123, del_ann_123 or, for every other kind,
    // roster_123.
    const int n = int(QRandomGenerator::global()->bounded(10000));
    if (kind == 0)
        return QStringLiteral("add_%1_%2").arg(GetLocalPart()).arg(n);
    if (kind == 1)
        return QStringLiteral("del_%1_%2").arg(GetLocalPart()).arg(n);
    return QStringLiteral("roster_%1").arg(n);
}

QString TqxJabberClient::RegisterCommand(const QString &jid, int kind)
{
    auto command = std::make_unique<TCommand>();
    command->Id = NewCommandId(kind);
    command->Kind = uint8_t(kind);
    command->Jid = jid;
    // Copied before the command is moved into the map, since the pointer is empty afterwards.
    const QString id = command->Id;
    // Taken only now: NewCommandId calls GetLocalPart, which locks the same mutex and would block
    // for good.
    std::lock_guard<std::mutex> g(m_lock);
    m_commands.emplace(id, std::move(command)); // a second command under the same id is not filed
    return id;
}

void TqxJabberClient::RequestRoster()
{
    // Filed before the request is sent, here and in the calls below, so that even a very quick
    // answer finds its command.
    const QString id = RegisterCommand(GetJid(), 2);
    Send(QStringLiteral("<iq from='%1' type='get' id=\"%2\"><query xmlns='jabber:iq:roster'/></iq>").arg(esc(GetJid()), esc(id)));
}

void TqxJabberClient::AddRosterItem(const QString &jid, const QString &group, const QString &name)
{
    TStringList groups;
    groups.Add(group);
    const QString id = RegisterCommand(jid, 0);
    // All five values go into one arg call: with chained calls a "%5" inside a contact's name
    // would be taken for a place to fill.
    Send(QStringLiteral("<iq from=\"%1\" type=\"set\" id=\"%2\"><query xmlns=\"jabber:iq:roster\"><item jid=\"%3\" name=\"%4\">"
                        "<group>%5</group></item></query></iq>")
             .arg(esc(GetJid()), esc(id), esc(jid), esc(name), esc(group)));
}

void TqxJabberClient::UpdateRosterItem(const QString &jid, const TStringList &groups, const QString &name)
{
    const QString id = RegisterCommand(jid, 0);
    QString text = QStringLiteral("<iq from=\"%1\" type=\"set\" id=\"%2\"><query xmlns=\"jabber:iq:roster\"><item jid=\"%3\" name=\"%4\">")
                       .arg(esc(GetJid()), esc(id), esc(jid), esc(name));
    // A roster set replaces the contact's whole entry on the server, so groups must hold every
    // group the contact is to keep, not just the new ones.
    for (int i = 0; i < groups.Count(); ++i)
        text += QStringLiteral("<group>") + esc(groups.Strings(i)) + QStringLiteral("</group>");
    text += QStringLiteral("</item></query></iq>");
    Send(text);
}

void TqxJabberClient::RemoveRosterItem(const QString &jid)
{
    const QString id = RegisterCommand(jid, 1);
    // XMPP has no delete request of its own for contacts; a roster set with the subscription
    // "remove" does it.
    Send(QStringLiteral("<iq type=\"set\" id=\"%1\"><query xmlns=\"jabber:iq:roster\"><item jid=\"%2\" subscription=\"remove\" />"
                        "</query></iq>")
             .arg(esc(id), esc(jid)));
}

// --- presence ---

void TqxJabberClient::SetShow(int kind)
{
    static const char *const shows[] = {"away", "chat", "dnd", "xa"};
    // Kinds 0 to 3 name a state and 4 is plain availability, sent without a show element. Other
    // numbers send nothing.
    if (kind >= 0 && kind <= 3)
        Send(QStringLiteral("<presence><show>%1</show><priority>5</priority></presence>").arg(QLatin1String(shows[kind])));
    else if (kind == 4)
        Send(QStringLiteral("<presence><priority>5</priority></presence>"));
}

void TqxJabberClient::SendPresence(int kind)
{
    // Only 0 (going offline) and 7 (available) lead to a stanza; the other kinds are passed over
    // silently.
    if (kind == 0)
        Send(QStringLiteral("<presence type=\"unavailable\" />"));
    else if (kind == 7)
        Send(QStringLiteral("<presence/>"));
}

void TqxJabberClient::SendSubscription(const QString &jid, int kind)
{
    // The empty first entry makes kinds 1 to 4 index the table directly; the test below keeps 0
    // from being sent.
    static const char *const types[] = {"", "subscribe", "subscribed", "unsubscribe", "unsubscribed"};
    if (kind < 1 || kind > 4)
        return;
    QString user, domain, resource;
    TqxHelper::SplitJid(jid, user, domain, resource);
    Send(QStringLiteral("<presence to='%1@%2' type='%3' />").arg(esc(user), esc(domain), QLatin1String(types[kind])));
}

void TqxJabberClient::SendSubscribe(const QString &jid) { SendSubscription(jid, 1); }
void TqxJabberClient::SendSubscribed(const QString &jid) { SendSubscription(jid, 2); }
void TqxJabberClient::SendUnsubscribe(const QString &jid) { SendSubscription(jid, 3); }
void TqxJabberClient::SendUnsubscribed(const QString &jid) { SendSubscription(jid, 4); }

// --- messages ---

bool TqxJabberClient::SendMessage(const QString &to, const QString &body, const QString &subject,
                                  const QString &language, int kind)
{
    // Raised before anything is sent. An empty language passes, as does a one-letter one.
    if (language.length() > 2)
        throw Exception(QStringLiteral("Language needs to be max 2 characters."));
    return Send(QStringLiteral("<message to=\"%1\" from=\"%2\" type=\"%3\" xml:lang=\"%4\"><subject>%5</subject><body>%6</body></message>")
             .arg(esc(to), esc(GetJid()), MessageKindName(kind), esc(language), esc(subject), esc(body)));
}

void TqxJabberClient::IncomingMessage(const QString &body, const QString &subject, const QString &from,
                                      const QString &to, const QString &language, int kind)
{
    // A message with a subject but no body is still passed on; one with neither is dropped, which
    // also swallows the keep-alive messages.
    if ((!body.isEmpty() || !subject.isEmpty()) && OnMessage)
        OnMessage(body, subject, from, to, language, kind);
}
