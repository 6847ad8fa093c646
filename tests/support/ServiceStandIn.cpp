/*
 * Imitates a group of web services in memory on top of HttpTestServer: accounts and profiles,
 * messages, uploads, blog creation and an Atom blog for each user. The constructors register the
 * handlers, and start() adds a catch-all before the server listens. A request first meets the
 * check for a forced answer, then on the blog paths the Digest check, and then reads or changes
 * the shared State, which tests fill and inspect through the accessors. One non-recursive mutex
 * guards State, so a handler must call accessors such as user() or setUser() before taking the
 * lock itself.
 */
#include "tests/support/ServiceStandIn.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>

#include <stdexcept>

namespace qbtest {

namespace {

// Declared on the feed element; the entries inside inherit it.
const QString kAtomNs = QStringLiteral("http://www.w3.org/2005/Atom");

// Covers quotation marks as well as ampersands and angle brackets, so the result fits element text
// and double-quoted attributes alike.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Plus signs are replaced before the percent decoding, so an encoded plus survives: "a+b%2Bc"
// becomes "a b+c".
QString percentDecode(const QString &text, bool plusIsBlank)
{
    QByteArray bytes = text.toUtf8();
    if (plusIsBlank)
        bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// Encodes separators too: an ampersand in a blog title becomes %26 and cannot be taken for the one
// between two fields.
QString percentEncode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The parameters of an Authorization: Digest line; quoted values may hold escaped characters.
QMap<QString, QString> digestParams(const QString &header)
{
    QMap<QString, QString> out;
    // Another scheme, or no header at all, gives an empty map, which checkDigest() takes as not
    // logged in.
    if (!header.startsWith(QLatin1String("Digest "), Qt::CaseInsensitive))
        return out;
    const QString s = header.mid(7);
    int i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == u' ' || s[i] == u','))
            ++i;
        int eq = s.indexOf(u'=', i);
        if (eq < 0)
            break;
        // Names are stored in lower case, so look-ups must use lower-case names.
        const QString name = s.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QString value;
        // A quoted value may contain commas, an unquoted one ends at the first comma. From
        // username="a,b", nc=00000001 come the values a,b and 00000001.
        if (i < s.size() && s[i] == u'"') {
            ++i;
            while (i < s.size() && s[i] != u'"') {
                // The backslash is skipped and the character after it taken as it is, so an
                // escaped quotation mark does not end the value.
                if (s[i] == u'\\' && i + 1 < s.size())
                    ++i;
                value += s[i++];
            }
            // Steps over the closing quotation mark. If it is missing, i ends up past the end and
            // the outer loop stops.
            ++i;
        } else {
            while (i < s.size() && s[i] != u',')
                value += s[i++];
            value = value.trimmed();
        }
        out.insert(name, value);
    }
    return out;
}

// Gives the first match still percent-encoded, since the callers differ in how they decode plus
// signs. Parts without an equals sign are passed over.
QString queryValue(const QString &query, const QString &name)
{
    for (const QString &pair : query.split(u'&')) {
        const int eq = pair.indexOf(u'=');
        if (eq > 0 && pair.left(eq) == name)
            return pair.mid(eq + 1);
    }
    return QString();
}

// Title, content and author of an Atom entry document (with or without the Atom namespace).
bool fillFromEntry(const QByteArray &body, StandInPost &post)
{
    // False when the root is not an entry or the XML is broken. Fields may have been changed by
    // then, so callers pass a copy and discard it on failure. Elements that do not occur leave
    // their fields alone, which is how an edit keeps old values.
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("entry"))
        return false;
    QString author;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The local name without prefix or namespace, which is why both kinds of document are
        // accepted.
        const QString name = xml.name().toString();
        if (name == QLatin1String("title")) {
            post.title = xml.readElementText();
        } else if (name == QLatin1String("content")) {
            post.contentType = xml.attributes().value(QStringLiteral("type")).toString();
            // readElementText() raises an error on child elements, so content has to arrive as
            // escaped text; inline markup makes the whole entry fail.
            post.content = xml.readElementText();
        } else if (name == QLatin1String("name")) {
            post.authorName = xml.readElementText();
        } else if (name == QLatin1String("email")) {
            post.authorEmail = xml.readElementText();
        } else if (name == QLatin1String("updated")) {
            post.updated = xml.readElementText();
        }
    }
    // Also catches a document that breaks off after the wanted elements were read.
    return !xml.hasError();
}

} // namespace

// The data behind all endpoints. Handlers and test accessors share it and must hold mutex while
// they touch it.
struct ServiceStandIn::State {
    mutable std::mutex mutex;
    QMap<QString, StandInUser> users; // by lower-case name
    // Posts and comments are kept under the lower-case user name, like users, so "Ann" and "ann"
    // reach the same lists.
    QMap<QString, QList<StandInPost>> posts;
    QMap<QString, QList<StandInComment>> comments;
    QList<QMap<QString, QString>> messages;
    QList<StandInFile> uploads, blogFiles, media;
    QSet<QString> nonces; // issued and not used yet
    // Withdrawn by the method of the same name and kept from then on: a request that still uses
    // one is told that its nonce is stale, not that its login is wrong.
    QSet<QString> staleNonces;
    struct Forced {
        HttpResponse answer;
        // A positive number counts down with each use, 0 means used up, a negative number has no
        // limit.
        int times;
    };
    // Looked up by the path without query and regardless of the method.
    QMap<QString, Forced> forced;
    // Shared by posts and comments and never set back, so a deleted post's number is not given out
    // again. A post followed by a comment gets "1" and "c2".
    int nextId = 1;
    bool tls = false;
};

// install() runs in the body, when server and state both exist: it registers on the one, and its
// handlers use the other.
ServiceStandIn::ServiceStandIn() : m_server(std::make_unique<HttpTestServer>()), d(std::make_unique<State>())
{
    install();
}

ServiceStandIn::ServiceStandIn(const QString &certFile, const QString &keyFile)
    : m_server(std::make_unique<HttpTestServer>(certFile, keyFile)), d(std::make_unique<State>())
{
    d->tls = true;
    install();
}

ServiceStandIn::~ServiceStandIn() = default;

void ServiceStandIn::start()
{
    // Comes before listening, so the first request already meets the full set of handlers.
    installLast();
    m_server->start();
}

void ServiceStandIn::stop()
{
    m_server->stop();
}

QString ServiceStandIn::base() const
{
    return m_server->url(QString());
}

// Lower-case hex of the UTF-8 bytes. Digest needs this form, and the profile and blog handlers
// compare it as text.
QString ServiceStandIn::md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// times is the number of decoding passes, for fields that clients encode more than once. Just the
// first pass turns plus signs into blanks: "a%252Bb+c" gives "a%2Bb c" after one pass and "a+b c"
// after two. The first field of the name wins. A missing field and an empty one both come back
// empty; hasFormField() tells them apart.
QString ServiceStandIn::formValue(const QByteArray &body, const QString &name, int times)
{
    for (const QByteArray &pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        // The field name is compared as sent, without decoding.
        const QString key = QString::fromUtf8(eq < 0 ? pair : pair.left(eq));
        if (key != name)
            continue;
        QString value = QString::fromUtf8(eq < 0 ? QByteArray() : pair.mid(eq + 1));
        for (int i = 0; i < times; ++i)
            value = percentDecode(value, i == 0);
        return value;
    }
    return QString();
}

// True for "city=" as well, so the profile handler can tell a cleared field from one that was not
// sent.
bool ServiceStandIn::hasFormField(const QByteArray &body, const QString &name)
{
    for (const QByteArray &pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        if (QString::fromUtf8(eq < 0 ? pair : pair.left(eq)) == name)
            return true;
    }
    return false;
}

// Replaces an account whose name differs in case at most, including its profile and blog data,
// because a new record is stored.
void ServiceStandIn::addUser(const QString &name, const QString &password, const QString &email)
{
    StandInUser u;
    u.name = name;
    u.password = password;
    u.email = email;
    setUser(u);
}

void ServiceStandIn::setUser(const StandInUser &user)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    StandInUser u = user;
    // 0 stands for not yet numbered. The first user gets 100, the second 101; a record read with
    // user() and stored again keeps its number.
    if (u.profileId == 0)
        u.profileId = 100 + int(d->users.size());
    d->users.insert(u.name.toLower(), u);
}

// Hands out a copy, so changes count after setUser(). For an unknown name the record has an empty
// name, which the handlers use as their test.
StandInUser ServiceStandIn::user(const QString &name) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->users.value(name.toLower());
}

bool ServiceStandIn::hasUser(const QString &name) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->users.contains(name.toLower());
}

// An id that is already set is kept; otherwise the next number is used. The id returned is the one
// in the post's address. The user need not exist as an account.
QString ServiceStandIn::addPost(const QString &user, const StandInPost &post)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    StandInPost p = post;
    if (p.id.isEmpty())
        p.id = QString::number(d->nextId++);
    d->posts[user.toLower()].append(p);
    return p.id;
}

// The prefix keeps made-up comment ids apart from the plain numbers of posts. Whether postId names
// a stored post is not checked.
QString ServiceStandIn::addComment(const QString &user, const StandInComment &comment)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    StandInComment c = comment;
    if (c.id.isEmpty())
        c.id = QStringLiteral("c") + QString::number(d->nextId++);
    d->comments[user.toLower()].append(c);
    return c.id;
}

// A snapshot taken under the lock; later requests do not change it. The other list accessors work
// the same way.
QList<StandInPost> ServiceStandIn::posts(const QString &user) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->posts.value(user.toLower());
}

QList<StandInComment> ServiceStandIn::comments(const QString &user) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->comments.value(user.toLower());
}

QList<QMap<QString, QString>> ServiceStandIn::messages() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->messages;
}

QList<StandInFile> ServiceStandIn::uploads() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->uploads;
}

QList<StandInFile> ServiceStandIn::blogFiles() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->blogFiles;
}

QList<StandInFile> ServiceStandIn::media() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->media;
}

// Replaces an earlier forced answer for the path. With times at 2 the next two requests get it and
// the third reaches the normal handler; a negative number holds until the next call, and 0
// switches it off.
void ServiceStandIn::force(const QString &path, const HttpResponse &answer, int times)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->forced.insert(path, {answer, times});
}

// Moves all open nonces over, so a client that still holds one fails its next request and is told
// to repeat it with a new nonce. Tests can thus force the stale case at a chosen moment.
void ServiceStandIn::staleNonces()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->staleNonces.unite(d->nonces);
    d->nonces.clear();
}

// Compares the path alone, so requests with different queries are all included, in the order of
// the server's own list.
QList<HttpRequest> ServiceStandIn::requestsTo(const QString &path) const
{
    QList<HttpRequest> out;
    for (const HttpRequest &r : m_server->requests())
        if (r.path == path)
            out << r;
    return out;
}

// Each challenge brings a new nonce of 32 hex digits, entered in the state before the answer
// leaves so that the client's next request finds it.
HttpResponse ServiceStandIn::challenge(bool stale)
{
    QString nonce = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->nonces.insert(nonce);
    }
    QString line = QStringLiteral("Digest realm=\"%1\", qop=\"auth,auth-int\", nonce=\"%2\", opaque=\"%3\", algorithm=MD5")
                       .arg(realm, nonce, opaque);
    // Tells the client that its credentials may be right and that a new nonce is enough.
    if (stale)
        line += QStringLiteral(", stale=true");
    HttpResponse r = HttpResponse::withStatus(401, "Unauthorized");
    // A Basic challenge for another realm stands before the Digest one, so a client has to look
    // through both headers and choose, rather than take the first.
    r.withHeader("WWW-Authenticate", "Basic realm=\"other realm\"");
    r.headers.append({"WWW-Authenticate", line.toUtf8()});
    return r;
}

// Checks a Digest login and gives the name through who on success. An empty account admits the
// blog user and any known user, a filled one just that name. Once name and nonce are recognised
// the nonce is spent, even if a later check fails, so each further attempt needs a new challenge.
bool ServiceStandIn::checkDigest(const HttpRequest &request, const QString &account, QString *who)
{
    const QMap<QString, QString> p = digestParams(request.header(QStringLiteral("Authorization")));
    if (p.isEmpty())
        return false;
    const QString name = p.value(QStringLiteral("username"));
    QString password;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!account.isEmpty() && name != account)
            return false;
        // The blog user comes first and would win over an account of the same name. Accounts are
        // found regardless of case, but the spelling must then match exactly, as the name goes
        // into the hash.
        if (name == blogUser)
            password = blogPassword;
        else if (d->users.contains(name.toLower()) && d->users.value(name.toLower()).name == name)
            password = d->users.value(name.toLower()).password;
        else
            return false;
        const QString nonce = p.value(QStringLiteral("nonce"));
        if (!d->nonces.contains(nonce))
            return false; // unknown, used already or stale
        // One nonce serves one request; a second request with a raised nc is refused and
        // challenged again.
        d->nonces.remove(nonce);
    }
    // The server library percent-decodes header values: the header's uri is compared decoded, and
    // the digest is taken over the request's own target, as the client wrote it.
    const QString uri = request.query.isEmpty() ? request.path : request.path + u'?' + request.query;
    // The challenge also offers auth-int, but just auth passes here. nc must be 8 characters long,
    // as in 00000001; its value is not compared with earlier ones.
    if (p.value(QStringLiteral("uri")) != QUrl::fromPercentEncoding(uri.toUtf8()) || p.value(QStringLiteral("realm")) != realm
        || p.value(QStringLiteral("opaque")) != opaque || p.value(QStringLiteral("qop")) != QLatin1String("auth")
        || p.value(QStringLiteral("nc")).size() != 8 || p.value(QStringLiteral("cnonce")).isEmpty())
        return false;
    const QString ha1 = md5(name + u':' + realm + u':' + password);
    // The method is part of the hash, so a response computed for GET does not hold for DELETE on
    // the same address.
    const QString ha2 = md5(request.method + u':' + uri);
    // Uses the client's own nc and cnonce, so both sides hash the same parts: first hash, nonce,
    // nc, cnonce, qop and second hash, joined by colons.
    const QString expected = md5(ha1 + u':' + p.value(QStringLiteral("nonce")) + u':' + p.value(QStringLiteral("nc")) + u':'
                                 + p.value(QStringLiteral("cnonce")) + QStringLiteral(":auth:") + ha2);
    if (p.value(QStringLiteral("response")) != expected)
        return false;
    // Callers that do not need the name may pass null.
    if (who)
        *who = name;
    return true;
}

// Registers the endpoints, each wrapped in the check for a forced answer. That wrapper lies
// outside the Digest one, so a forced answer is given without a login and uses up no nonce.
void ServiceStandIn::install()
{

    // Every handler first looks for a forced answer of its path.
    const auto forced = [this](HttpTestServer::Handler h) {
        // The handler is captured by value because the wrapper lives on in the server after
        // install() has returned.
        return [this, h](const HttpRequest &req) -> HttpResponse {
            {
                // The inner block frees the lock before h runs. Most handlers take it themselves,
                // and a std::mutex must not be locked twice by one thread.
                std::lock_guard<std::mutex> lock(d->mutex);
                auto it = d->forced.find(req.path);
                if (it != d->forced.end() && it->times != 0) {
                    if (it->times > 0)
                        --it->times;
                    return it->answer;
                }
            }
            return h(req);
        };
    };
    // Has the same registration calls as the server but wraps each handler on the way, so an
    // endpoint added through r cannot miss the forced-answer check.
    struct Registrar {
        HttpTestServer &s;
        std::function<HttpTestServer::Handler(HttpTestServer::Handler)> wrap;
        void on(const QString &method, const QString &path, HttpTestServer::Handler h) { s.on(method, path, wrap(std::move(h))); }
        void on(const QString &path, HttpTestServer::Handler h) { s.on(path, wrap(std::move(h))); }
        void onPrefix(const QString &prefix, HttpTestServer::Handler h) { s.onPrefix(prefix, wrap(std::move(h))); }
    } r{*m_server, forced};

    // A Digest-protected handler: 401 with a challenge until the Digest holds.
    auto digest = [this](const QString &account, std::function<HttpResponse(const HttpRequest &, const QString &)> h) {
        return [this, account, h](const HttpRequest &req) -> HttpResponse {
            QString who;
            // On failure the nonce is looked up once more: a withdrawn one is no longer among the
            // valid nonces, so checkDigest() refuses it, and here it decides between a stale and
            // an ordinary challenge.
            if (!checkDigest(req, account, &who)) {
                bool stale = false;
                const QMap<QString, QString> p = digestParams(req.header(QStringLiteral("Authorization")));
                {
                    std::lock_guard<std::mutex> lock(d->mutex);
                    stale = d->staleNonces.contains(p.value(QStringLiteral("nonce")));
                }
                return challenge(stale);
            }
            return h(req, who);
        };
    };

    r.on(QStringLiteral("POST"), QStringLiteral("/comments/newuser/newuser.php"), [this](const HttpRequest &req) {
        const QString expected = QStringLiteral("Basic ")
                                 + QString::fromLatin1((commentUser + u':' + commentPassword).toUtf8().toBase64());
        if (req.header(QStringLiteral("Authorization")) != expected) {
            HttpResponse r = HttpResponse::withStatus(401, "Unauthorized");
            r.withHeader("WWW-Authenticate", "Basic realm=\"comments\"");
            return r;
        }
        // The name is decoded twice, password and email once, so a client has to encode the name
        // one time more than the other two.
        const QString name = formValue(req.body, QStringLiteral("username"), 2);
        if (name.isEmpty())
            return HttpResponse::withStatus(400, "no user name");
        // Ignores case: after "ann", a request for "Ann" is answered with 409.
        if (hasUser(name))
            return HttpResponse::withStatus(409, "taken");
        addUser(name, formValue(req.body, QStringLiteral("password"), 1), formValue(req.body, QStringLiteral("email"), 1));
        return HttpResponse::withStatus(201, "created");
    });

    // The list is built anew for each request, with no login asked.
    r.on(QStringLiteral("GET"), QStringLiteral("/sdk/occupations.php"), [this](const HttpRequest &) {
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><occupations>");
        for (const auto &o : occupations)
            xml += QStringLiteral("<occupation id=\"%1\">%2</occupation>").arg(o.first).arg(esc(o.second));
        xml += QStringLiteral("</occupations>");
        return HttpResponse::ok(xml.toUtf8(), "text/xml");
    });

    r.on(QStringLiteral("POST"), QStringLiteral("/sdk/getusername.php"), [this](const HttpRequest &req) {
        const QString email = formValue(req.body, QStringLiteral("email"), 2);
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><quillbox>");
        // Taken after the form has been read and held over the whole loop, which walks the stored
        // users directly.
        std::lock_guard<std::mutex> lock(d->mutex);
        // All accounts with the address are listed, compared without case. No match gives an empty
        // document rather than an error, and an empty address matches nobody, not even users
        // without an email.
        for (const StandInUser &u : d->users)
            if (!email.isEmpty() && u.email.compare(email, Qt::CaseInsensitive) == 0)
                xml += QStringLiteral("<username>%1</username>").arg(esc(u.name));
        xml += QStringLiteral("</quillbox>");
        return HttpResponse::ok(xml.toUtf8(), "text/xml");
    });

    // Fields that were not sent are stored as empty texts, so each message has the same six keys.
    r.on(QStringLiteral("POST"), QStringLiteral("/sendmessage.php"), [this](const HttpRequest &req) {
        QMap<QString, QString> m;
        for (const char *f : {"messageusername", "messageto", "messagefrom", "messagebodyhtml", "messagebodyplain",
                              "messagesubject"})
            m.insert(QString::fromLatin1(f), formValue(req.body, QString::fromLatin1(f), 2));
        std::lock_guard<std::mutex> lock(d->mutex);
        d->messages << m;
        return HttpResponse::ok("ok");
    });

    r.on(QStringLiteral("/sdk/profile.php"), [this](const HttpRequest &req) {
        // GET reads the profile with name and password hash in the query; other methods save it
        // with the same two in the form.
        if (req.method == QLatin1String("GET")) {
            const QString name = percentDecode(queryValue(req.query, QStringLiteral("pusername")), true);
            const QString digest = percentDecode(queryValue(req.query, QStringLiteral("ppwd")), true);
            const StandInUser u = user(name);
            // ppwd carries the MD5 of the password in hex, never the password itself. An unknown
            // user and a wrong password give the same answer.
            if (u.name.isEmpty() || md5(u.password) != digest)
                return HttpResponse::withStatus(401, "wrong user or password");
            // Each arg() call takes the lowest markers left: the number goes to %1, the seven
            // texts to %2 to %8, the occupation to %9 and the interests to %10.
            QString xml = QStringLiteral("<?xml version=\"1.0\"?><profile id=\"%1\"><username>%2</username><email>%3</email>"
                                         "<country>%4</country><city>%5</city><postalcode>%6</postalcode><state>%7</state>"
                                         "<timezone>%8</timezone><occupation>%9</occupation><interests>%10</interests>")
                              .arg(u.profileId)
                              .arg(esc(u.name), esc(u.email), esc(u.country), esc(u.city), esc(u.postalCode),
                                   esc(u.state), esc(u.timeZone))
                              .arg(u.occupation)
                              .arg(esc(u.interests));
            // Position and birth date are left out when not set, so clients meet profiles with and
            // without these elements. The longitude decides for both coordinates.
            if (!u.gpsLong.isEmpty())
                xml += QStringLiteral("<gpslong>%1</gpslong><gpslat>%2</gpslat>").arg(u.gpsLong, u.gpsLat);
            if (!u.dob.isEmpty())
                xml += QStringLiteral("<dob>%1</dob>").arg(esc(u.dob));
            xml += QStringLiteral("</profile>");
            return HttpResponse::ok(xml.toUtf8(), "text/xml");
        }
        const QString name = formValue(req.body, QStringLiteral("pusername"), 2);
        // A copy: nothing is changed in the store until setUser() at the end.
        StandInUser u = user(name);
        if (u.name.isEmpty() || md5(u.password) != formValue(req.body, QStringLiteral("ppwd"), 2))
            return HttpResponse::withStatus(401, "wrong user or password");
        // Overwrites when the field was sent, even empty: "city=" clears the city, while a form
        // without city leaves it as it was.
        const auto take = [&req](const char *field, QString &target) {
            if (hasFormField(req.body, QString::fromLatin1(field)))
                target = formValue(req.body, QString::fromLatin1(field), 2);
        };
        take("email", u.email);
        take("city", u.city);
        take("country", u.country);
        take("timezone", u.timeZone);
        take("postalcode", u.postalCode);
        take("state", u.state);
        take("interests", u.interests);
        take("dob", u.dob);
        take("longitude", u.gpsLong);
        take("latitude", u.gpsLat);
        // Text that is not a number becomes 0.
        if (hasFormField(req.body, QStringLiteral("occupationid")))
            u.occupation = formValue(req.body, QStringLiteral("occupationid"), 2).toInt();
        // An empty new password means no change. Otherwise the following requests have to use the
        // hash of the new one.
        const QString newPassword = formValue(req.body, QStringLiteral("npwd"), 2);
        if (!newPassword.isEmpty())
            u.password = newPassword;
        // Locks by itself, so the lock must not be held at this point.
        setUser(u);
        return HttpResponse::ok("saved");
    });

    // Keeps the body as it came, with any multipart framing, so tests can check the exact bytes.
    r.on(QStringLiteral("POST"), QStringLiteral("/sdk/upload.php"), [this](const HttpRequest &req) {
        StandInFile f;
        f.contentType = req.header(QStringLiteral("Content-Type"));
        f.body = req.body;
        // The searched text is 10 characters long. For filename="a.png" found at 50, the name
        // starts at 60, the closing quotation mark is at 65, and 65 - 50 - 10 gives its 5
        // characters.
        const int at = int(req.body.indexOf("filename=\""));
        if (at >= 0) {
            const int end = int(req.body.indexOf('"', at + 10));
            f.title = QString::fromUtf8(req.body.mid(at + 10, end - at - 10));
        }
        std::lock_guard<std::mutex> lock(d->mutex);
        d->uploads << f;
        return HttpResponse::ok("uploaded");
    });

    // --- blog creation ---
    r.on(QStringLiteral("/atom/newblog/domains.php"), digest(blogUser, [this](const HttpRequest &, const QString &) {
             // The name handed to digest() is copied when the handler is registered, while
             // checkDigest() reads the members at each request. This holds for the other endpoints
             // reserved for the blog user too.
             QString xml = QStringLiteral("<?xml version=\"1.0\"?><domains>");
             for (const QString &dom : domains)
                 xml += dom == defaultDomain ? QStringLiteral("<domain default=\"true\">%1</domain>").arg(esc(dom))
                                             : QStringLiteral("<domain>%1</domain>").arg(esc(dom));
             xml += QStringLiteral("</domains>");
             return HttpResponse::ok(xml.toUtf8(), "text/xml");
         }));
    r.on(QStringLiteral("/atom/newblog/getDetails.php"), digest(blogUser, [this](const HttpRequest &req, const QString &) {
             // One decoding pass with plus signs left alone, unlike the form fields: a plus in the
             // password stays a plus.
             const StandInUser u = user(percentDecode(queryValue(req.query, QStringLiteral("u")), false));
             if (!u.hasBlog || u.password != percentDecode(queryValue(req.query, QStringLiteral("p")), false))
                 return HttpResponse::withStatus(404, "no such blog");
             // The reply is one line of four encoded fields in fixed order: title, feed address,
             // domain and email. The encoding keeps an ampersand inside a field from splitting it.
             const QString text = percentEncode(u.blogTitle) + u'&' + percentEncode(blogFeed(u.name)) + u'&'
                                  + percentEncode(u.blogDomain) + u'&' + percentEncode(u.blogEmail);
             return HttpResponse::ok(text.toUtf8());
         }));
    r.on(QStringLiteral("/atom/newblog/"), digest(blogUser, [this](const HttpRequest &req, const QString &) {
             // Other methods pass the login and get a plain 200 without changing anything. The
             // blog settings, image and template endpoints do the same.
             if (req.method != QLatin1String("POST"))
                 return HttpResponse::ok("blog creation");
             const QString name = formValue(req.body, QStringLiteral("u"), 2);
             const QString password = formValue(req.body, QStringLiteral("p"), 2);
             if (name.isEmpty() || password.isEmpty())
                 return HttpResponse::withStatus(400, "missing fields");
             // Four cases follow. An existing blog answers 200 for the same password and 409 for
             // another. An account without a blog gets one if the password fits, else 409. An
             // unknown name gets account and blog together.
             StandInUser u = user(name);
             if (u.hasBlog)
                 return u.password == password ? HttpResponse::ok("exists") : HttpResponse::withStatus(409, "taken");
             if (u.name.isEmpty()) {
                 u.name = name;
                 u.password = password;
             } else if (u.password != password) {
                 return HttpResponse::withStatus(409, "taken");
             }
             u.hasBlog = true;
             u.blogTitle = formValue(req.body, QStringLiteral("t"), 2);
             u.blogDomain = formValue(req.body, QStringLiteral("d"), 2);
             u.blogEmail = formValue(req.body, QStringLiteral("e"), 2);
             // An address given at registration is kept; the blog's address just fills a gap.
             if (u.email.isEmpty())
                 u.email = u.blogEmail;
             setUser(u);
             HttpResponse r = HttpResponse::withStatus(201, "created");
             // The client learns the address of its new feed from this header.
             r.headers.append({"Location", blogFeed(name).toUtf8()});
             return r;
         }));

    // --- blog settings, header image, templates ---
    auto hashedUser = [this](const HttpRequest &req, QString *name) {
        const QString userHash = req.header(QStringLiteral("user"));
        const QString pwdHash = req.header(QStringLiteral("pwd"));
        std::lock_guard<std::mutex> lock(d->mutex);
        for (const StandInUser &u : d->users)
            if (md5(u.name) == userHash && md5(u.password + salt) == pwdHash) {
                *name = u.name;
                return true;
            }
        return false;
    };
    r.on(QStringLiteral("/atom/updateblog/image.php"), digest(blogUser, [this, hashedUser](const HttpRequest &req, const QString &) {
             if (req.method != QLatin1String("POST"))
                 return HttpResponse::ok("image");
             StandInFile f;
             // The Digest login before this belongs to the blog service as a whole; this second
             // check says whose blog the file is for.
             if (!hashedUser(req, &f.user))
                 return HttpResponse::withStatus(403, "unknown user");
             f.title = req.header(QStringLiteral("title"));
             f.contentType = req.header(QStringLiteral("Content-Type"));
             f.body = req.body;
             std::lock_guard<std::mutex> lock(d->mutex);
             d->blogFiles << f;
             return HttpResponse::ok("stored");
         }));
    // Templates go into the same list as header images, in order of arrival, but without a content
    // type.
    r.on(QStringLiteral("/atom/updateblog/xslt.php"), digest(blogUser, [this, hashedUser](const HttpRequest &req, const QString &) {
             if (req.method != QLatin1String("POST"))
                 return HttpResponse::ok("templates");
             StandInFile f;
             if (!hashedUser(req, &f.user))
                 return HttpResponse::withStatus(403, "unknown user");
             f.title = req.header(QStringLiteral("title"));
             f.body = req.body;
             std::lock_guard<std::mutex> lock(d->mutex);
             d->blogFiles << f;
             return HttpResponse::ok("stored");
         }));
    r.on(QStringLiteral("/atom/updateblog/"), digest(blogUser, [this](const HttpRequest &req, const QString &) {
             if (req.method != QLatin1String("POST"))
                 return HttpResponse::ok("update");
             // Form values here are decoded once, against twice when a blog is created.
             StandInUser u = user(formValue(req.body, QStringLiteral("u"), 1));
             if (u.name.isEmpty() || u.password != formValue(req.body, QStringLiteral("p"), 1))
                 return HttpResponse::withStatus(403, "wrong user or password");
             // Emptied first, so the map describes this request alone; fields that were not sent
             // appear as empty texts.
             u.blogSettings.clear();
             for (const char *f : {"u", "t", "e", "n", "c", "l", "te"})
                 u.blogSettings.insert(QString::fromLatin1(f), formValue(req.body, QString::fromLatin1(f), 1));
             setUser(u);
             return HttpResponse::ok("updated");
         }));

    // --- the Atom collection of each user's blog ---
    r.onPrefix(QStringLiteral("/atom/blog/"), digest(QString(), [this](const HttpRequest &req, const QString &who) {
             // For /atom/blog/ann/entry/7/comments/c9 the parts are ann, entry, 7, comments and
             // c9. value() gives an empty text for parts that do not exist, so short addresses
             // need no length checks.
             const QStringList parts = req.path.mid(int(qstrlen("/atom/blog/"))).split(u'/');
             const QString owner = parts.value(0);
             // The Digest proves who is asking, but any known user can pass it, so the owner in
             // the path is compared as well.
             if (owner.compare(who, Qt::CaseInsensitive) != 0)
                 return HttpResponse::withStatus(403, "not your blog");
             const QString kind = parts.value(1);
             const QString id = QUrl::fromPercentEncoding(parts.value(2).toUtf8());
             const QString feedBase = blogFeed(owner);
             // One arg() call takes nine texts at most, hence the second one for %10. Both links
             // are built from the post's id and lead back to addresses handled below.
             const auto entryXml = [&](const StandInPost &p) {
                 return QStringLiteral("<entry><title type=\"text\">%1</title><id>urn:quillbox-standin:%2</id>"
                                       "<updated>%3</updated><created>%4</created><author><name>%5</name><email>%6</email>"
                                       "</author><content type=\"%7\">%8</content>"
                                       "<link rel=\"alternate\" href=\"%9\"/><link rel=\"comments\" href=\"%10\"/></entry>")
                     .arg(esc(p.title), esc(p.id), esc(p.updated), esc(p.created), esc(p.authorName), esc(p.authorEmail),
                          esc(p.contentType), esc(p.content), esc(feedBase + QStringLiteral("entry/") + p.id))
                     .arg(esc(feedBase + QStringLiteral("comments/") + p.id));
             };
             // Creation time fills both date elements. Without an address the link goes to
             // comment/ plus the id; the list below a post passes its own, so that a client can
             // fetch or delete the comment there.
             const auto commentXml = [&](const StandInComment &c, const QString &address = QString()) {
                 return QStringLiteral("<entry><title type=\"text\">Comment</title><id>urn:quillbox-standin:%1</id>"
                                       "<updated>%2</updated><created>%2</created><author><name>%3</name><email>%4</email>"
                                       "<uri>%5</uri></author><content type=\"text\">%6</content>"
                                       "<link rel=\"alternate\" href=\"%7\"/></entry>")
                     .arg(esc(c.id), esc(c.created), esc(c.authorName), esc(c.authorEmail), esc(c.authorUri), esc(c.body),
                          esc(address.isEmpty() ? feedBase + QStringLiteral("comment/") + c.id : address));
             };
             // Single entries are wrapped in a feed as well, so clients meet one document shape.
             // The fixed time keeps answers the same from run to run.
             const auto feed = [&](const QString &entries) {
                 return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"%1\"><title>%2</title>"
                                        "<id>%3</id><updated>2024-05-06T07:08:09Z</updated>")
                             .arg(kAtomNs, esc(owner), esc(feedBase))
                         + entries + QStringLiteral("</feed>"))
                     .toUtf8();
             };
             // Held to the end of the request, so finding a post and changing it are one step.
             // Nothing below may call an accessor that locks.
             std::lock_guard<std::mutex> lock(d->mutex);
             // A reference into the state, so changes take effect directly. A user without posts
             // gets an empty list here.
             QList<StandInPost> &posts = d->posts[owner.toLower()];
             const auto findPost = [&posts](const QString &postId) {
                 for (int i = 0; i < posts.size(); ++i)
                     if (posts[i].id == postId)
                         return i;
                 return -1;
             };
             if (kind.isEmpty()) { // the collection
                 if (req.method == QLatin1String("GET")) {
                     QString entries;
                     for (const StandInPost &p : posts)
                         entries += entryXml(p);
                     return HttpResponse::ok(feed(entries), "application/atom+xml");
                 }
                 if (req.method != QLatin1String("POST"))
                     return HttpResponse::withStatus(405, "not here");
                 StandInPost p;
                 // Parsing comes before the id is drawn, so a refused entry uses up no number and
                 // is not stored.
                 if (!fillFromEntry(req.body, p))
                     return HttpResponse::withStatus(400, "no Atom entry");
                 p.id = QString::number(d->nextId++);
                 // The bytes as sent, for tests that check what the client wrote and not just what
                 // was understood.
                 p.lastBody = req.body;
                 posts.append(p);
                 HttpResponse r = HttpResponse::withStatus(201, feed(entryXml(p)));
                 r.contentType = "application/atom+xml";
                 r.headers.append({"Location", (feedBase + QStringLiteral("entry/") + p.id).toUtf8()});
                 return r;
             }
             if (kind == QLatin1String("entry")) {
                 const int i = findPost(id);
                 // Applies to the comment addresses too: below a deleted post they answer 404.
                 if (i < 0)
                     return HttpResponse::withStatus(404, "no such entry");
                 if (parts.value(3) == QLatin1String("comments")) {
                     // The post's comments below its address: the feed, one comment, deleting one.
                     const QString commentsBase = feedBase + QStringLiteral("entry/") + id + QStringLiteral("/comments/");
                     // Holds the owner's comments on all posts, which is why the code below
                     // filters by postId.
                     QList<StandInComment> &all = d->comments[owner.toLower()];
                     const QString commentId = parts.value(4);
                     if (commentId.isEmpty()) {
                         if (req.method != QLatin1String("GET"))
                             return HttpResponse::withStatus(405, "not here");
                         QString entries;
                         for (const StandInComment &c : all)
                             if (c.postId == id)
                                 entries += commentXml(c, commentsBase + c.id);
                         return HttpResponse::ok(feed(entries), "application/atom+xml");
                     }
                     for (int k = 0; k < all.size(); ++k) {
                         // Post and comment must both fit, so a comment asked for below another
                         // post is not found.
                         if (all[k].postId != id || all[k].id != commentId)
                             continue;
                         if (req.method == QLatin1String("GET"))
                             return HttpResponse::ok(feed(commentXml(all[k], commentsBase + all[k].id)), "application/atom+xml");
                         if (req.method == QLatin1String("DELETE")) {
                             // Removing inside the loop is fine because the handler returns
                             // straight away.
                             all.removeAt(k);
                             return HttpResponse::ok("deleted");
                         }
                         return HttpResponse::withStatus(405, "not here");
                     }
                     return HttpResponse::withStatus(404, "no such comment");
                 }
                 if (req.method == QLatin1String("GET"))
                     return HttpResponse::ok(feed(entryXml(posts[i])), "application/atom+xml");
                 if (req.method == QLatin1String("DELETE")) {
                     // Removes the post alone. Its comments stay stored and can still be read at
                     // comments/ plus the post's id.
                     posts.removeAt(i);
                     return HttpResponse::ok("deleted");
                 }
                 if (req.method == QLatin1String("PUT")) {
                     // Works on a copy: elements not sent keep their old values, id and creation
                     // time stay, and a document that cannot be read leaves the stored post
                     // untouched.
                     StandInPost p = posts[i];
                     if (!fillFromEntry(req.body, p))
                         return HttpResponse::withStatus(400, "no Atom entry");
                     p.lastBody = req.body;
                     posts[i] = p;
                     return HttpResponse::ok(feed(entryXml(p)), "application/atom+xml");
                 }
                 return HttpResponse::withStatus(405, "not here");
             }
             if (kind == QLatin1String("media")) {
                 if (req.method == QLatin1String("GET"))
                     return HttpResponse::ok("media");
                 // Any method but GET stores a file. Its bytes are kept for media() and are not
                 // served again, as GET answers a fixed text.
                 StandInFile f;
                 f.user = owner;
                 f.title = req.header(QStringLiteral("Title"));
                 f.contentType = req.header(QStringLiteral("Content-Type"));
                 f.body = req.body;
                 d->media << f;
                 HttpResponse r = HttpResponse::withStatus(201, "stored");
                 // The number is the length of the list after the file was added, counted over all
                 // users: the first file gets 1. The encoded title cannot break the address.
                 r.headers.append({"Location", (feedBase + QStringLiteral("media/") + QString::number(d->media.size()) + u'/'
                                                + QString::fromLatin1(QUrl::toPercentEncoding(f.title)))
                                                   .toUtf8()});
                 return r;
             }
             if (kind == QLatin1String("comments") || kind == QLatin1String("comment")) {
                 QString entries;
                 // comments/ is followed by a post's id and lists all that belong to it, comment/
                 // by the id of one comment. The method is not looked at.
                 for (const StandInComment &c : d->comments.value(owner.toLower()))
                     if ((kind == QLatin1String("comments") && c.postId == id) || (kind == QLatin1String("comment") && c.id == id))
                         entries += commentXml(c);
                 // A post without comments gives an empty feed with 200, but an unknown single
                 // comment is an error.
                 if (kind == QLatin1String("comment") && entries.isEmpty())
                     return HttpResponse::withStatus(404, "no such comment");
                 return HttpResponse::ok(feed(entries), "application/atom+xml");
             }
             return HttpResponse::withStatus(404, "Not Found");
         }));
}

void ServiceStandIn::installLast()
{
    // Paths of nobody: only a forced answer, else 404. Registered at start, after the endpoints a
    // test added through server(), which would never be reached behind it.
    m_server->onPrefix(QStringLiteral("/"), [this](const HttpRequest &req) -> HttpResponse {
        {
            // The forced-answer check is repeated here because this handler goes straight to the
            // server and not through the registrar, which is local to install(). It lets tests
            // force answers for paths that have no endpoint.
            std::lock_guard<std::mutex> lock(d->mutex);
            auto it = d->forced.find(req.path);
            if (it != d->forced.end() && it->times != 0) {
                if (it->times > 0)
                    --it->times;
                return it->answer;
            }
        }
        return HttpResponse::withStatus(404, "Not Found");
    });
}

} // namespace qbtest
