/*
 * Talks to a blog service over HTTP: it reads feeds and entries into objects, writes entries as
 * XML, and uploads files and form fields. Both classes send through digestExchange, giving it a
 * factory for clients and a policy for when credentials may leave. TqxAtomPP picks the policy per
 * address, while TqxQuillbox insists on a 401 first. Failed reads raise EAtomError, whereas writes
 * hand back a status number. ProgressLabel and ProgressTotal must be set before a request, because
 * the progress callback reads them while it runs.
 */
#include "publishing/AtomPP.h"

#include "core/Md5.h"
#include "core/Stringutils.h"
#include "platform/xml/XmlDocument.h"
#include "publishing/Blogs.h"
#include "publishing/HttpDigest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamWriter>

namespace {

const QString kAtomNs = QStringLiteral("http://www.w3.org/2005/Atom");
// The "type=entry" parameter tells the server that the body is a single entry and not a feed,
// which shares the same base type.
const QString kEntryType = QStringLiteral("application/atom+xml;type=entry");

// "/feed/entry/link" with every step matched by its local name, so that answers with and without
// the Atom namespace are read alike.
QString anyNs(const QString &path)
{
    // Empty parts are dropped, so "author/name" and "/author/name" give the same steps. The result
    // starts with a slash and so searches from the document root; GetEntry cuts that slash off to
    // search below a node. Step names go in unescaped and must hold no apostrophe.
    QString out;
    for (const QString &step : path.split(u'/', Qt::SkipEmptyParts))
        out += QStringLiteral("/*[local-name()='%1']").arg(step);
    return out;
}

// The hex form in which TqxQuillbox puts the blog's user name and salted password into request
// headers.
QString H(const QString &text)
{
    return Md5DigestToHex(Md5OfString(text));
}

// An empty rel counts as well, because Atom reads a link without one as "alternate".
bool isOwnLink(const QString &rel)
{
    // "alternative" is what older servers of the service wrote.
    return rel.isEmpty() || rel == QLatin1String("alternate") || rel == QLatin1String("alternative");
}

// Scheme, host and port of an address (the port filled in from the scheme), for comparing origins.
QString originOf(const QString &address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    // Anything but an http or https address with a host gives an empty text. Callers must treat
    // that as "no origin" and not compare it, since two unusable addresses would look equal.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    // An https address without a port and the same one with ":443" both end in ":443" and compare
    // equal; any other port makes a different origin.
    return scheme + QStringLiteral("://") + url.host().toLower() + u':'
           + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

svc::TAnswer notSent()
{
    svc::TAnswer a;
    a.Error = QStringLiteral("The address is not on the service's host: nothing was sent");
    return a;
}

// How far digestExchange may go with the user's credentials. The caller chooses for each request;
// digestExchange itself compares no addresses.
enum class Answering {
    Never,          // credentials stay home: reads go without them, writes are not sent
    WhenRefused,    // the Atom collection: see the header
    OnlyWhenRefused // a request that carries a secret of its own: sent only after a 401 probe
};

// One probe, then the real request with a Digest answer; see the header.
svc::TAnswer digestExchange(const std::function<std::unique_ptr<plat::HttpClient>()> &newClient,
                            const QString &user, const QString &password, const QString &method, const QString &url,
                            const QByteArray &body, const QString &contentType,
                            const QList<QPair<QString, QString>> &headers, Answering answering)
{
    // Tested before the probe, so a write under Never causes no traffic at all.
    if (answering == Answering::Never && method != QLatin1String("GET"))
        return notSent();
    // Each attempt takes a fresh client, so headers set for one do not linger into the next. The
    // body is passed again in full, which lets the request be repeated after a refusal.
    const auto send = [&](const QString &authorization) {
        std::unique_ptr<plat::HttpClient> client = newClient();
        if (!authorization.isEmpty())
            svc::AddHeaderLine(*client, authorization);
        for (const auto &h : headers)
            client->setRequestHeader(h.first, h.second);
        return svc::Send(*client, method, url, body, contentType);
    };
    // The real request with the answer to a refusal; a challenge that cannot be answered safely
    // leaves the refusal as it is.
    const auto answer = [&](const svc::TAnswer &refused) {
        // A Digest answer covers the method and the request URI, so it is built for the real
        // method even when the refusal came from the GET probe. The result of send is returned
        // whatever its status: a second 401, say after a wrong password, ends the exchange instead
        // of looping.
        const QString line = TqxHttpDigest().AnswerChallenge(method, user, password, refused.RequestUri, refused.Challenge());
        return line.isEmpty() ? refused : send(line);
    };
    std::unique_ptr<plat::HttpClient> probeClient = newClient();
    probeClient->setRequestHeader(QStringLiteral("Accept"), QString());
    const svc::TAnswer probe = svc::Send(*probeClient, QStringLiteral("GET"), url);
    if (method == QLatin1String("GET")) {
        // For a GET the probe is already the whole request, so a 200, a 404 or a failed connection
        // is final. Under Never even a 401 is handed back, which read then raises as an error.
        if (probe.Status != 401 || answering == Answering::Never)
            return probe;
        return answer(probe);
    }
    if (probe.Status == 401)
        return answer(probe);
    if (probe.Status == 0)
        return probe; // no connection: nothing more is tried
    if (answering == Answering::OnlyWhenRefused) {
        // A probe that is not refused: the secret is not sent to a server that asked for none.
        svc::TAnswer a;
        // A probe answered with 200 gives status 0 and an error text, one answered with 404 gives
        // 404 and no text. The probe's success is thus not mistaken for that of the real request.
        a.Status = probe.Ok() ? 0 : probe.Status;
        a.Error = probe.Ok() ? QStringLiteral("The service asked for no authentication: nothing was sent") : QString();
        return a;
    }
    // Reached only under WhenRefused, when the probe got an answer other than 401, for instance
    // where reading is open and writing is guarded. The body travels twice if the server asks for
    // credentials only now.
    const svc::TAnswer direct = send(QString());
    if (direct.Status == 401 && !direct.Challenge().isEmpty())
        return answer(direct);
    return direct;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TqxAtomPP::TqxAtomPP(const QString &userName, const QString &password) : UserName(userName), Password(password) {}

bool TqxAtomPP::onServiceHost(const QString &url) const
{
    // Both sides go through originOf, so letter case and default ports do not matter. The setting
    // is also tested for emptiness itself, so the outcome does not depend on what BaseOf makes of
    // an empty text.
    const QString own = originOf(TServiceSettings::BaseOf(ServiceHost));
    return !ServiceHost.trimmed().isEmpty() && !own.isEmpty() && originOf(url) == own;
}

std::unique_ptr<plat::HttpClient> TqxAtomPP::newClient(bool withProgress)
{
    // A copy, so that CaFile replaces the certificate setting for this client only and Limits
    // stays as the caller set it.
    TServiceSettings s = Limits;
    s.CaFile = CaFile;
    std::unique_ptr<plat::HttpClient> client = svc::NewClient(s);
    client->setStopFlag(Stop);
    if (withProgress && OnProgress) {
        // Bytes become whole KB rounded down: 5000 bytes are reported as 4. The callback holds a
        // pointer to this object, which must therefore outlive the request.
        client->OnProgress = [this](qint64 done, qint64, bool) { OnProgress(this, int(done / 1024), ProgressLabel, ProgressTotal); };
    }
    return client;
}

svc::TAnswer TqxAtomPP::exchange(const QString &method, const QString &url, const QByteArray &body,
                                 const QString &contentType, const QList<QPair<QString, QString>> &headers,
                                 bool withProgress)
{
    // digestExchange may call the factory up to three times: for the probe, the plain attempt and
    // the answered one. Each client gets the same stop flag, so raising it reaches whichever
    // request is running.
    return digestExchange([this, withProgress] { return newClient(withProgress); }, UserName, Password, method, url,
                          body, contentType, headers, onServiceHost(url) ? Answering::WhenRefused : Answering::Never);
}

svc::TAnswer TqxAtomPP::read(const QString &url)
{
    // Callers get only answers for which Ok() holds. Status 0 raises with the transport's own
    // error text, any other failure with the HTTP status.
    const svc::TAnswer a = exchange(QStringLiteral("GET"), url, QByteArray(), QString(), {}, false);
    if (a.Status == 0)
        throw EAtomError(a.Error, 0);
    if (!a.Ok())
        throw EAtomError(QStringLiteral("The server refused the request (%1)").arg(a.Status), a.Status);
    return a;
}

TqxAtomEntries TqxAtomPP::GetEntries(const QString &feedAddress)
{
    const svc::TAnswer a = read(feedAddress);
    TqxAtomEntries entries;
    // A body that is not XML gives an empty list here, while GetEntry raises for it.
    plat::XmlDocument doc;
    if (!doc.loadBytes(a.Body))
        return entries;
    // One address per entry: a second link of an entry (its comments, an edit link) is no entry.
    QStringList addresses;
    // An entry without a usable link is left out, so the result can be shorter than the feed.
    for (const plat::XmlNode &entry : doc.documentElement().selectNodes(anyNs(QStringLiteral("/feed/entry")))) {
        for (const plat::XmlNode &link : entry.selectNodes(QStringLiteral("*[local-name()='link']"))) {
            if (isOwnLink(link.getAttribute(QStringLiteral("rel"))) && !link.getAttribute(QStringLiteral("href")).isEmpty()) {
                addresses << link.getAttribute(QStringLiteral("href"));
                break;
            }
        }
    }
    // A feed with 10 entries takes 11 reads, each of two requests if the server demands Digest.
    // When one entry fails, EAtomError leaves this method and the entries read so far are dropped.
    for (const QString &address : addresses)
        entries.push_back(GetEntry(address));
    return entries;
}

std::unique_ptr<TqxAtomEntry> TqxAtomPP::GetEntry(const QString &entryAddress)
{
    const svc::TAnswer a = read(entryAddress);
    plat::XmlDocument doc;
    if (!doc.loadBytes(a.Body))
        throw EAtomError(QStringLiteral("The entry is no XML document"), a.Status);
    // A feed holding the entry, or the entry itself.
    plat::XmlNode e = doc.documentElement().selectSingleNode(anyNs(QStringLiteral("/feed/entry")));
    // Both paths start at the document root, so a bare entry document is found only by this second
    // one.
    if (e.isNull())
        e = doc.documentElement().selectSingleNode(anyNs(QStringLiteral("/entry")));
    if (e.isNull())
        throw EAtomError(QStringLiteral("The answer holds no entry"), a.Status);
    // Without its leading slash the path is relative, so "author/name" is looked up below this
    // entry. With the slash the search would start at the root and miss it.
    const auto child = [&e](const QString &path) { return e.selectSingleNode(anyNs(path).mid(1)); };

    auto entry = std::make_unique<TqxAtomEntry>();
    if (plat::XmlNode n = child(QStringLiteral("title")))
        entry->Title.Text = n.text();
    if (plat::XmlNode n = child(QStringLiteral("content"))) {
        entry->Content.Text = n.text();
        // An absent type is stored as "html", and BuildEntryXml then writes it out explicitly if
        // the entry is sent back.
        entry->Content.Type = n.hasAttribute(QStringLiteral("type")) ? n.getAttribute(QStringLiteral("type")) : QStringLiteral("html");
    }
    // One author is stored even when the entry names none; its fields are then empty. After
    // GetEntry, Authors holds exactly one element.
    TqxAtomPerson author;
    if (plat::XmlNode n = child(QStringLiteral("author/name")))
        author.Name = n.text();
    if (plat::XmlNode n = child(QStringLiteral("author/email")))
        author.Email = n.text();
    entry->Authors.push_back(author);
    // The scan goes on after a hit, so the last link that qualifies sets the address. Other
    // relations, such as "edit", are passed over.
    for (const plat::XmlNode &link : e.selectNodes(QStringLiteral("*[local-name()='link']"))) {
        const QString rel = link.getAttribute(QStringLiteral("rel"));
        if (isOwnLink(rel))
            entry->Link.Href = link.getAttribute(QStringLiteral("href"));
        else if (rel == QLatin1String("comments") || rel == QLatin1String("replies"))
            entry->CommentsHref = link.getAttribute(QStringLiteral("href"));
    }
    // "created" is the older Atom 0.3 name and wins when both are present. With neither, Created
    // stays empty.
    if (plat::XmlNode n = child(QStringLiteral("created")))
        entry->Created = n.text();
    else if (plat::XmlNode p = child(QStringLiteral("published")))
        entry->Created = p.text();
    // The time and the id are kept as the server wrote them, so an entry that is read, changed and
    // put back still names the same post.
    if (plat::XmlNode n = child(QStringLiteral("updated")))
        entry->Updated = n.text();
    if (plat::XmlNode n = child(QStringLiteral("id")))
        entry->Id = n.text();
    return entry;
}

QString TqxAtomPP::BuildEntryXml(const TqxAtomEntry &entry)
{
    QString text;
    // The writer escapes markup characters, so titles and HTML content may hold "<" or "&". No
    // document start is written, which is why the result has no XML declaration.
    QXmlStreamWriter w(&text);
    const auto textElement = [&w](const QString &name, const TqxAtomText &t) {
        // The attribute has to come before the text: the writer takes attributes only directly
        // after a start tag.
        w.writeStartElement(name);
        w.writeAttribute(QStringLiteral("type"), t.Type);
        w.writeCharacters(t.Text);
        w.writeEndElement();
    };
    // The name is written even when empty, because Atom requires one in each person; the other two
    // are optional.
    const auto person = [&w](const QString &name, const TqxAtomPerson &p) {
        w.writeStartElement(name);
        w.writeTextElement(QStringLiteral("name"), p.Name);
        if (!p.Email.isEmpty())
            w.writeTextElement(QStringLiteral("email"), p.Email);
        if (!p.Uri.isEmpty())
            w.writeTextElement(QStringLiteral("uri"), p.Uri);
        w.writeEndElement();
    };
    w.writeStartElement(QStringLiteral("entry"));
    // Declared on the root, so the unprefixed children belong to the Atom namespace too.
    w.writeDefaultNamespace(kAtomNs);
    textElement(QStringLiteral("title"), entry.Title);
    // An entry needs an id and an update time: new posts get fresh ones.
    w.writeTextElement(QStringLiteral("id"), entry.Id.isEmpty()
                                                 ? QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                 : entry.Id);
    // A filled Updated goes out as it stands, so a caller who wants a new time must empty the
    // field first. The generated time is UTC in ISO form, ending in "Z".
    w.writeTextElement(QStringLiteral("updated"), entry.Updated.isEmpty()
                                                      ? QDateTime::currentDateTimeUtc().toString(Qt::ISODate)
                                                      : entry.Updated);
    textElement(QStringLiteral("content"), entry.Content);
    for (const TqxAtomPerson &p : entry.Authors)
        person(QStringLiteral("author"), p);
    for (const TqxAtomPerson &p : entry.Contributors)
        person(QStringLiteral("contributor"), p);
    textElement(QStringLiteral("summary"), entry.Summary);
    if (!entry.Link.Href.isEmpty()) {
        w.writeStartElement(QStringLiteral("link"));
        w.writeAttribute(QStringLiteral("rel"), entry.Link.Rel.isEmpty() ? QStringLiteral("alternate") : entry.Link.Rel);
        w.writeAttribute(QStringLiteral("href"), entry.Link.Href);
        if (!entry.Link.HrefLang.isEmpty())
            w.writeAttribute(QStringLiteral("hreflang"), entry.Link.HrefLang);
        w.writeEndElement();
    }
    textElement(QStringLiteral("rights"), entry.Rights);
    w.writeEndElement();
    return text.trimmed();
}

QString TqxAtomPP::ownLocation(const svc::TAnswer &a, const QString &requestAddress) const
{
    const QString location = a.Header(QStringLiteral("Location")).trimmed();
    if (location.isEmpty())
        return QString();
    // A relative Location is on the host that answered; one elsewhere would get the next PUT.
    const QString absolute = QUrl(requestAddress).resolved(QUrl(location)).toString();
    // A Location of "7" after a POST to the path /atom/blog/ resolves to /atom/blog/7 on the same
    // host. An address on another origin comes back empty, just like a missing header.
    return onServiceHost(absolute) ? absolute : QString();
}

int TqxAtomPP::PostEntry(const QString &collectionAddress, const TqxAtomEntry &entry, QString &location)
{
    location.clear();
    const QString xml = BuildEntryXml(entry);
    ProgressLabel = entry.Title.Text;
    ProgressTotal = int(xml.count(u'\n') + 1) / 1024;
    // XML without a declaration is read as UTF-8, so the text must be encoded that way.
    const svc::TAnswer a = exchange(QStringLiteral("POST"), collectionAddress, xml.toUtf8(), kEntryType, {}, true);
    location = ownLocation(a, collectionAddress);
    return a.Status;
}

int TqxAtomPP::PutEntry(const QString &entryAddress, const TqxAtomEntry &entry)
{
    const QString xml = BuildEntryXml(entry);
    return exchange(QStringLiteral("PUT"), entryAddress, xml.toUtf8(), kEntryType, {}, false).Status;
}

int TqxAtomPP::PostMedia(const QString &title, const QString &address, const QString &fileName, QString &location)
{
    // Cleared before the early return below, so a file that cannot be opened leaves no earlier
    // address in the caller's variable.
    location.clear();
    const QString suffix = QFileInfo(fileName).suffix();
    // Only the last extension counts: "photo.png" is looked up as ".png", and a name without one
    // gives "text/plain".
    const QString type = MimeTypeOf(suffix.isEmpty() ? QString() : u'.' + suffix);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0; // nothing sent
    // The whole file is held in memory, as digestExchange may have to send it more than once.
    const QByteArray bytes = file.readAll();
    ProgressLabel = title;
    ProgressTotal = int(bytes.size() / 1024);
    const svc::TAnswer a = exchange(QStringLiteral("POST"), address, bytes, type, {{QStringLiteral("Title"), title}}, true);
    location = ownLocation(a, address);
    return a.Status;
}

int TqxAtomPP::DeleteEntry(const QString &entryAddress)
{
    if (entryAddress.trimmed().isEmpty())
        return 400;
    return exchange(QStringLiteral("DELETE"), entryAddress, QByteArray(), QString(), {}, false).Status;
}

QString TqxAtomPP::MimeTypeOf(const QString &extension)
{
    if (extension.size() < 2)
        return QStringLiteral("text/plain");
    // The database matches names by pattern, so the made-up name "x.png" stands in for the
    // extension and no file is opened.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x") + extension);
    return types.isEmpty() ? QStringLiteral("text/plain") : types.first().name();
}

// ---------------------------------------------------------------------------------------------

TqxQuillbox::TqxQuillbox(const TServiceSettings &settings) : m_settings(settings) {}

svc::TAnswer TqxQuillbox::post(const QString &path, const QList<QPair<QString, QString>> &headers, const QByteArray &body,
                               const QString &contentType)
{
    const auto newClient = [this] {
        std::unique_ptr<plat::HttpClient> client = svc::NewClient(m_settings);
        client->setStopFlag(Stop);
        if (OnProgress)
            client->OnProgress = [this](qint64 done, qint64, bool) { OnProgress(this, int(done / 1024), ProgressLabel, ProgressTotal); };
        return client;
    };
    // Under OnlyWhenRefused the headers and body leave only together with a Digest answer. If the
    // challenge cannot be answered, the bare 401 comes back.
    return digestExchange(newClient, m_settings.BlogUser, m_settings.BlogPassword, QStringLiteral("POST"),
                          m_settings.SecretAddress(path), body, contentType, headers, Answering::OnlyWhenRefused);
}

int TqxQuillbox::UpdateBlog(const TQuillboxBlog &blog)
{
    if (!m_settings.Configured())
        return 0;
    ProgressLabel = QStringLiteral("Updating blog");
    ProgressTotal = 0;
    // The template goes by its bare file name, without the local folder; its contents are sent by
    // UploadTemplates.
    const std::vector<std::pair<QString, QString>> fields = {
        {QStringLiteral("u"), blog.UserName},      {QStringLiteral("p"), blog.Password},
        {QStringLiteral("t"), blog.Name},          {QStringLiteral("e"), blog.AuthorEmail},
        {QStringLiteral("n"), blog.AuthorName},    {QStringLiteral("c"), blog.Copyright},
        {QStringLiteral("l"), blog.Language},      {QStringLiteral("te"), QFileInfo(blog.Template).fileName()},
    };
    QByteArray form;
    for (const auto &f : fields) {
        if (!form.isEmpty())
            form += '&';
        // Values must come out of svc::U encoded, since a "&" or "=" inside a password would
        // otherwise split the form.
        form += f.first.toUtf8() + '=' + svc::U(f.second).toLatin1();
    }
    return post(QStringLiteral("/atom/updateblog/"), {}, form, QStringLiteral("application/x-www-form-urlencoded"))
        .Status;
}

int TqxQuillbox::UploadHeaderImage(const QString &fileName, const QString &userName, const QString &password)
{
    // Tested before the configuration, so a missing file gives 404 even when no service is set up.
    if (!fileName.isEmpty() && !QFileInfo::exists(fileName))
        return 404;
    if (!m_settings.Configured())
        return 0;
    QByteArray bytes;
    if (!fileName.isEmpty()) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return 404;
        bytes = file.readAll();
    }
    ProgressLabel = QStringLiteral("header image");
    ProgressTotal = int(bytes.size() / 1024);
    // The salt is appended to the password before hashing, and another order would give a
    // different digest. The user name is hashed without it.
    const QList<QPair<QString, QString>> headers = {
        {QStringLiteral("user"), H(userName)},
        {QStringLiteral("pwd"), H(password + m_settings.Salt)},
        {QStringLiteral("title"), fileName.isEmpty() ? QStringLiteral("__NO_TITLE__") : QFileInfo(fileName).fileName()},
    };
    return post(QStringLiteral("/atom/updateblog/image.php"), headers, bytes, QString()).Status;
}

int TqxQuillbox::UploadTemplates(const QList<TTemplateFile> &templates, const QString &userName, const QString &password)
{
    if (!m_settings.Configured())
        return 0;
    // The probe, once for all templates.
    std::unique_ptr<plat::HttpClient> probeClient = svc::NewClient(m_settings);
    probeClient->setStopFlag(Stop);
    const QString url = m_settings.SecretAddress(QStringLiteral("/atom/updateblog/xslt.php"));
    // This probe only decides whether the loop runs. post makes one of its own for each file, so
    // three templates, each refused once and then answered, take 1 + 3 * 2 = 7 requests.
    const svc::TAnswer probe = svc::Send(*probeClient, QStringLiteral("GET"), url);
    if (probe.Status != 401) // not refused: the password hashes are not sent to a server that asked for none
        return probe.Ok() ? 0 : probe.Status;
    for (const TTemplateFile &t : templates) {
        QFile file(t.Path);
        // A file that cannot be opened is skipped and the others still go out; the result is 0
        // either way.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        QString title = QFileInfo(t.Path).fileName();
        // ".templ" is 6 characters long, the count replaced below: "blue.TEMPL" is sent as
        // "blue.xsl".
        const int templ = int(title.indexOf(QLatin1String(".templ"), 0, Qt::CaseInsensitive));
        if (templ >= 0)
            title.replace(templ, 6, QStringLiteral(".xsl"));
        ProgressLabel = t.Title;
        ProgressTotal = int(bytes.size() / 1024);
        // Each template carries its own Digest answer: a header is used once.
        post(QStringLiteral("/atom/updateblog/xslt.php"),
             {{QStringLiteral("user"), H(userName)}, {QStringLiteral("pwd"), H(password + m_settings.Salt)},
              {QStringLiteral("title"), title}},
             bytes, QString());
    }
    return 0;
}
