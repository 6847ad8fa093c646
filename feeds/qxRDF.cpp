#include "feeds/qxRDF.h"

#include "core/Stringutils.h"
#include "core/qxDateUtils.h"
#include "feeds/BoundedGet.h"
#include "feeds/FeedBytes.h"

#include <QUrl>

namespace {

bool sameName(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The vocabularies of feeds. Elements are known by namespace and local name, whatever prefix a
// document gives them (a prefixed root "a:feed" is as good as "feed").
enum class Ns : uint8_t { None, Rss, Atom, Dc, Content, Rdf, Xhtml, Other };

Ns namespaceOf(const QString &uri)
{
    static const struct {
        const char *uri;
        Ns ns;
    } known[] = {
        {"http://purl.org/rss/1.0/", Ns::Rss},
        {"http://my.netscape.com/rdf/simple/0.9/", Ns::Rss},
        {"http://backend.userland.com/rss2", Ns::Rss},
        {"http://backend.userland.com/rss", Ns::Rss},
        {"http://blogs.law.harvard.edu/tech/rss", Ns::Rss},
        {"http://www.w3.org/2005/Atom", Ns::Atom},
        {"http://purl.org/atom/ns#", Ns::Atom},
        {"http://purl.org/dc/elements/1.1/", Ns::Dc},
        {"http://purl.org/dc/terms/", Ns::Dc},
        {"http://purl.org/rss/1.0/modules/content/", Ns::Content},
        {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", Ns::Rdf},
        {"http://www.w3.org/1999/xhtml", Ns::Xhtml},
    };
    if (uri.isEmpty())
        return Ns::None;
    for (const auto &k : known)
        if (uri.compare(QLatin1String(k.uri), Qt::CaseInsensitive) == 0)
            return k.ns;
    return Ns::Other;
}

// A prefix used without a declaration ("dc:creator" in a feed that never declares "dc") stands
// for the namespace it stands for everywhere.
Ns namespaceOfPrefix(const QString &prefix)
{
    if (sameName(prefix, "dc") || sameName(prefix, "dcterms"))
        return Ns::Dc;
    if (sameName(prefix, "content"))
        return Ns::Content;
    if (sameName(prefix, "rdf"))
        return Ns::Rdf;
    if (sameName(prefix, "atom"))
        return Ns::Atom;
    return Ns::Other;
}

struct Name {
    Ns ns = Ns::None;
    QString local;

    bool is(Ns wanted, const char *name) const { return ns == wanted && sameName(local, name); }
    // An element of the RSS vocabulary: RSS 2.0 has no namespace, RSS 1.0 and 0.90 have theirs.
    bool rss(const char *name) const { return (ns == Ns::None || ns == Ns::Rss) && sameName(local, name); }
    // Atom 1.0 and 0.3; elements without a namespace are taken as Atom in an Atom document.
    bool atom(const char *name) const { return (ns == Ns::None || ns == Ns::Atom) && sameName(local, name); }
};

Name nameOf(const plat::XmlNode &node)
{
    Name name;
    name.local = node.baseName();
    name.ns = namespaceOf(node.namespaceURI());
    if (name.ns == Ns::None) {
        const qsizetype colon = name.local.indexOf(u':');
        if (colon > 0) {
            name.ns = namespaceOfPrefix(name.local.left(colon));
            name.local = name.local.mid(colon + 1);
        }
    }
    return name;
}

// Child elements only: comments, text and instructions between them are passed over.
template <class Fn> void forEachChildElement(const plat::XmlNode &node, Fn fn)
{
    for (plat::XmlNode child = node.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == plat::XmlNodeType::Element)
            fn(child, nameOf(child));
}

plat::XmlNode firstChildElement(const plat::XmlNode &node)
{
    for (plat::XmlNode child = node.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == plat::XmlNodeType::Element)
            return child;
    return {};
}

// Every element of that kind below the node, in document order; the search does not go into a
// found element (items do not nest).
template <class Match> void collect(const plat::XmlNode &node, Match match, std::vector<plat::XmlNode> &found)
{
    forEachChildElement(node, [&](const plat::XmlNode &child, const Name &name) {
        if (match(name))
            found.push_back(child);
        else
            collect(child, match, found);
    });
}

// The value of an attribute by local name in the given namespace (or without one).
QString attributeOf(const plat::XmlNode &element, Ns ns, const char *local)
{
    for (const plat::XmlNode attribute : element.attributes()) {
        const Name name = nameOf(attribute);
        if ((name.ns == ns || name.ns == Ns::None) && sameName(name.local, local))
            return attribute.nodeValue();
    }
    return QString();
}

// The value of the attribute whose local name is "lang" (xml:lang or a plain lang).
bool langAttribute(const plat::XmlNode &element, QString &value)
{
    for (const plat::XmlNode attribute : element.attributes()) {
        if (attribute.baseName().compare(QLatin1String("lang"), Qt::CaseInsensitive) == 0) {
            value = attribute.nodeValue();
            return true;
        }
    }
    return false;
}

// A link as written, resolved against a base address when it is relative. Absolute links stay
// exactly as the feed wrote them.
QString resolveAgainst(const QString &base, const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty() || base.isEmpty())
        return trimmed;
    const QUrl url(trimmed);
    if (!url.isRelative())
        return trimmed;
    const QUrl baseUrl(base);
    if (!baseUrl.isValid() || baseUrl.isRelative())
        return trimmed;
    return baseUrl.resolved(url).toString();
}

// The base address of an element: the document's address, changed by every xml:base from the
// root down to the element.
QString baseOf(const plat::XmlNode &element, const QString &documentBase)
{
    QStringList bases;
    for (plat::XmlNode n = element; n && n.nodeType() == plat::XmlNodeType::Element; n = n.parentNode()) {
        const QString base = n.getAttribute(QStringLiteral("xml:base"));
        if (!base.isEmpty())
            bases.prepend(base);
    }
    QString result = documentBase;
    for (const QString &base : bases)
        result = resolveAgainst(result, base);
    return result;
}

// A Last-Modified text as a point in time, the zone left as written. Empty when it cannot be read.
std::optional<TDateTime> httpDate(TqxDateUtils &dates, const QString &text)
{
    try {
        return TqxDateUtils::TextToDateTime(dates.ParseRfc822Date(text, false));
    } catch (const Exception &) {
        return std::nullopt;
    }
}

bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// Single-valued fields take the first element that gives them a value: a second <title> or
// <guid> in an item is a writer's slip, and the first is the one the item was written for.
void takeFirst(QString &field, const QString &value)
{
    if (isBlank(field))
        field = value;
}

bool isWebAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The dates an item or entry may carry, kept apart so that the dialect's own comes first whatever
// their order in the document; each is the first of its name.
struct ItemDates {
    QString own[3];  // RSS pubDate / RDF dc:date; Atom published or issued, updated or modified, created
    QString other;   // the other dialect's element: dc:date in RSS and Atom, pubDate in RDF
    QString issued, modified, created; // Dublin Core terms

    QString chosen() const
    {
        for (const QString *date : {&own[0], &own[1], &own[2], &other, &issued, &modified, &created})
            if (!isBlank(*date))
                return *date;
        return QString();
    }
    // The Dublin Core terms dates; answers whether the element was one.
    bool takeTerms(const Name &name, const plat::XmlNode &element);
};

bool ItemDates::takeTerms(const Name &name, const plat::XmlNode &element)
{
    QString *date = name.is(Ns::Dc, "issued")     ? &issued
                    : name.is(Ns::Dc, "modified") ? &modified
                    : name.is(Ns::Dc, "created")  ? &created
                                                  : nullptr;
    if (!date)
        return false;
    takeFirst(*date, element.text());
    return true;
}

// A channel title as a browser would show it: an HTML comment written into the text is not
// shown, and one that is never closed hides the rest of the title.
QString withoutComments(const QString &title)
{
    qsizetype open = title.indexOf(QLatin1String("<!--"));
    if (open < 0)
        return title;
    QString text = title;
    while (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1String("-->"), open + 4);
        text.remove(open, close < 0 ? text.size() - open : close + 3 - open);
        open = text.indexOf(QLatin1String("<!--"), open);
    }
    return text.simplified();
}

// Every CDATA section below the node becomes a text node of the same text.
void textForCData(plat::XmlNode node)
{
    for (plat::XmlNode child = node.firstChild(); child;) {
        const plat::XmlNode next = child.nextSibling();
        if (child.nodeType() == plat::XmlNodeType::CDataSection)
            node.replaceChild(node.ownerDocument().createTextNode(child.nodeValue()), child);
        else if (child.nodeType() == plat::XmlNodeType::Element)
            textForCData(child);
        child = next;
    }
}

// The parser's code for an encoding it does not read.
constexpr int UnsupportedEncoding = 32;

} // namespace

// ---------------------------------------------------------------------------------------------

const QString TCustomRSSFeeds::UserAgent = QStringLiteral("Quillbox 0.99");

TCustomRSSFeeds::TCustomRSSFeeds(const plat::DownloadLimits &limits, plat::HttpClient *client)
    : TCustomRSSFeeds(limits, client, true)
{
}

TCustomRSSFeeds::TCustomRSSFeeds(const plat::DownloadLimits &limits, plat::HttpClient *client, bool withRoot)
    : TCustomRSS(withRoot), m_ownHttp(client ? nullptr : std::make_unique<plat::HttpClient>()),
      m_http(client ? client : m_ownHttp.get()), m_limits(limits)
{
    if (client)
        client->clearCookies();
    m_http->setReadTimeout(ReadTimeoutMs);
    m_http->setConnectTimeout(ReadTimeoutMs);
}

TCustomRSSFeeds::~TCustomRSSFeeds() = default;

bool TCustomRSSFeeds::Check(const QString &address, QString &lastModified, int &status)
{
    m_prefetched.reset();
    plat::HttpClient &client = *m_http;
    client.setUserAgent(UserAgent);
    client.setRequestHeader(QStringLiteral("If-Modified-Since"), lastModified); // empty: none sent
    client.setHandleRedirects(true);
    // One conditional GET rather than a HEAD and then a GET: an unchanged feed answers 304
    // without a body, a changed one brings its body along. The answer's status and Last-Modified
    // decide as a HEAD's would; a body that is not loaded is dropped.
    QByteArray body;
    bool bodyRefused = false; // too large or too slow: what a HEAD would not have fetched
    QString refusal;
    try {
        body = fetch(address);
    } catch (const plat::EHttpTooLarge &e) {
        bodyRefused = true;
        refusal = e.Message;
    } catch (const plat::EHttpTimeout &e) {
        // A stall before any answer is the same failure either way.
        if (client.responseCode() != 200)
            throw;
        bodyRefused = true;
        refusal = e.Message;
    }
    client.setRequestHeader(QStringLiteral("If-Modified-Since"), QString());
    status = client.responseCode();
    if (status == 304)
        return false;
    if (status != 200)
        return true;

    const QString received = client.lastModified();
    bool load = true;
    if (!received.isEmpty() && !lastModified.isEmpty()) {
        // A date that cannot be read decides nothing: the document is loaded. (Refusing it would
        // keep a feed whose server writes an odd date unread for ever, since the stored text
        // is the server's own.)
        TqxDateUtils dates;
        const std::optional<TDateTime> before = httpDate(dates, lastModified);
        const std::optional<TDateTime> now = httpDate(dates, received);
        if (before && now && *now < *before)
            load = false;
    }
    // A body beyond the limits fails the load, as its GET after a HEAD would have.
    if (load && bodyRefused)
        throw plat::EHttpError(refusal);
    lastModified = received;
    if (load)
        m_prefetched = std::move(body);
    return load;
}

QByteArray TCustomRSSFeeds::fetch(const QString &address) { return plat::BoundedGet(*m_http, address, m_limits); }

namespace {
// "HTTP/1.1 404 Not Found" -> "404 Not Found".
QString statusOf(const QString &statusLine, int code)
{
    const QString line = statusLine.trimmed();
    if (line.startsWith(QStringLiteral("HTTP/"), Qt::CaseInsensitive) && line.indexOf(u' ') > 0)
        return line.mid(line.indexOf(u' ') + 1).trimmed();
    return line.isEmpty() ? QString::number(code) : line;
}
} // namespace

bool TCustomRSSFeeds::Load(const QString &address, QString &lastModifiedInOut)
{
    loaded = false;
    ErrorCode = 0;
    LoadFailure.clear();
    HttpStatus = 0;
    try {
        lastModified = lastModifiedInOut;
        int status = 0;
        const bool changed = Check(address, lastModifiedInOut, status);
        HttpStatus = status;
        if (changed && status != 200 && status != 304) {
            // An answer without a document (204, a redirect not followed, ...) is no feed.
            ErrorCode = -1;
            LoadFailure = QStringLiteral("The server answered %1").arg(statusOf(m_http->responseText(), status));
        } else if (changed && status == 200) {
            QByteArray body;
            if (m_prefetched)
                body = std::move(*m_prefetched);
            else
                body = fetch(address);
            m_prefetched.reset();
            m_documentAddress = m_http->url().isEmpty() ? address : m_http->url();
            const plat::FeedBytes prepared = plat::PrepareFeedBytes(body, m_http->contentType());
            m_documentLoaded = true;
            if (!prepared.refusal.isEmpty()) {
                Document.loadXML(QString());
                ErrorReason = prepared.refusal;
                ErrorSourceText.clear();
                ErrorLine = 0;
                ErrorCode = UnsupportedEncoding;
                LoadFailure = QStringLiteral("The document cannot be read: ") + prepared.refusal;
            } else if (prepared.encoding.isEmpty() ? Document.loadBytes(prepared.bytes, address)
                                                   : Document.loadBytes(prepared.bytes, address, prepared.encoding)) {
                loaded = true;
                ErrorCode = 0;
                lastModified = lastModifiedInOut;
            } else {
                const plat::XmlParseError &e = Document.parseError();
                ErrorReason = e.reason;
                ErrorSourceText = e.srcText;
                ErrorLine = e.line;
                ErrorCode = e.errorCode != 0 ? e.errorCode : -1;
                LoadFailure = QStringLiteral("The document is not well-formed XML: ") + e.reason.trimmed();
                if (e.line > 0)
                    LoadFailure += QStringLiteral(" (line %1)").arg(e.line);
            }
        }
    } catch (const plat::EHttpProtocolError &e) {
        ErrorCode = -1;
        HttpStatus = e.ErrorCode;
        LoadFailure = QStringLiteral("The server answered %1").arg(statusOf(e.Message, e.ErrorCode));
    } catch (const plat::EHttpSocketError &e) {
        ErrorCode = -1;
        LoadFailure = QStringLiteral("The server could not be reached: ") + e.Message;
    } catch (const Exception &e) {
        ErrorCode = -1;
        LoadFailure = QStringLiteral("The feed could not be fetched: ") + e.Message;
    } catch (...) {
        ErrorCode = -1;
        LoadFailure = QStringLiteral("The feed could not be fetched.");
    }
    if (ErrorCode != 0)
        loaded = false;
    channelNode = Document.getElementsByTagName(QStringLiteral("channel")).item(0);
    Channel = channelNode;
    return loaded;
}

int32_t TCustomRSSFeeds::FailureCode() const
{
    if (ErrorCode == 0)
        return 0;
    if (HttpStatus >= 100 && HttpStatus <= 599 && HttpStatus != 200)
        return -HttpStatus;
    if (!m_documentLoaded)
        return -1;
    return ErrorLine > 0 ? ErrorLine : -3;
}

// ---------------------------------------------------------------------------------------------

TqxRDF::TqxRDF(const QString &address, const QString &lastModifiedText, const plat::DownloadLimits &limits,
               plat::HttpClient *client)
    : TCustomRSSFeeds(limits, client, false), address(address), m_strings(std::make_unique<TStringutils>())
{
    QString modified = lastModifiedText;
    Load(address, modified);
    // A feed that was not loaded (unchanged, or not there) reads as the empty RSS document a
    // reader starts with: made only then, since a load replaces it.
    if (!m_documentLoaded) {
        AddXmlDeclaration(Document);
        AddRssRoot();
    }
}

TqxRDF::~TqxRDF() = default;

QString TqxRDF::plainText(const QString &html) { return m_strings->StripHtmlTags(html); }

QString TqxRDF::link(const plat::XmlNode &element, const QString &text) const
{
    return resolveAgainst(baseOf(element, m_documentAddress.isEmpty() ? address : m_documentAddress), text);
}

uint8_t TqxRDF::DocumentKind() const
{
    const plat::XmlNode root = Document.documentElement();
    if (!root)
        return fkOther;
    const Name name = nameOf(root);
    if (name.rss("rss"))
        return fkRSS;
    if (name.atom("feed"))
        return fkAtom;
    if (name.is(Ns::Rdf, "RDF"))
        return fkRDF;
    if (sameName(name.local, "opml"))
        return fkOPML;
    return fkOther;
}

std::unique_ptr<TChannelInfo> TqxRDF::GetChannelInfo()
{
    auto info = std::make_unique<TChannelInfo>();
    info->kind = DocumentKind();
    info->url = address;
    switch (info->kind) {
    case fkRSS:
    case fkRDF: readRssChannel(*info); break;
    case fkAtom: readAtomChannel(*info); break;
    default: break;
    }
    return info;
}

void TqxRDF::readRssChannel(TChannelInfo &info) const
{
    const plat::XmlNode root = Document.documentElement();
    const bool rdf = info.kind == fkRDF;
    info.version = rdf ? QStringLiteral("1") : root.getAttribute(QStringLiteral("version"));
    // The channel is the root's "channel" child wherever it stands: elements of other vocabularies
    // may come before it. A document without one has its first child element read as the channel.
    plat::XmlNode channel;
    forEachChildElement(root, [&channel](const plat::XmlNode &child, const Name &name) {
        if (!channel && name.rss("channel"))
            channel = child;
    });
    if (!channel)
        channel = firstChildElement(root);
    forEachChildElement(channel, [this, &info, rdf](const plat::XmlNode &child, const Name &name) {
        if (name.rss("description"))
            info.description = child.text();
        else if (name.rss("title"))
            info.title = withoutComments(child.text());
        else if (name.rss("link"))
            info.link = link(child, child.text());
        else if (name.rss("pubDate") || name.is(Ns::Dc, "date"))
            info.date = child.text();
        else if (name.rss("lastBuildDate"))
            info.lastBuildDate = child.text();
        else if (name.rss("language") || name.is(Ns::Dc, "language"))
            info.language = child.text();
        else if (name.rss("image")) {
            if (rdf) {
                info.imageUrl = link(child, attributeOf(child, Ns::Rdf, "resource"));
            } else {
                forEachChildElement(child, [this, &info](const plat::XmlNode &part, const Name &partName) {
                    if (partName.rss("url") && info.imageUrl.isEmpty())
                        info.imageUrl = link(part, part.text());
                });
            }
        }
    });
}

QString TqxRDF::alternateLink(const plat::XmlNode &parent, QString *language) const
{
    // Links of other relations (self, edit, enclosure, license, replies...) are never the
    // article's address.
    plat::XmlNode alternate;
    plat::XmlNode id;
    forEachChildElement(parent, [&alternate, &id](const plat::XmlNode &child, const Name &name) {
        if (name.atom("id")) {
            if (!id)
                id = child;
            return;
        }
        if (!name.atom("link") || alternate)
            return;
        const QString rel = child.getAttribute(QStringLiteral("rel")).trimmed();
        // The relation may be written as its registered address.
        if (rel.isEmpty() || rel.compare(QLatin1String("alternate"), Qt::CaseInsensitive) == 0
            || rel.compare(QLatin1String("http://www.iana.org/assignments/relation/alternate"), Qt::CaseInsensitive) == 0)
            alternate = child;
    });
    if (alternate) {
        if (language)
            langAttribute(alternate, *language);
        // Some writers give the address as the element's text and no href.
        QString href = alternate.getAttribute(QStringLiteral("href"));
        if (isBlank(href))
            href = alternate.text();
        return link(alternate, href);
    }
    if (id) {
        const QString address = id.text().trimmed();
        if (isWebAddress(address))
            return address;
    }
    return QString();
}

void TqxRDF::readAtomChannel(TChannelInfo &info) const
{
    const plat::XmlNode feed = Document.documentElement();
    info.version = feed.hasAttribute(QStringLiteral("version")) ? feed.getAttribute(QStringLiteral("version"))
                                                                : QStringLiteral("1.0");
    langAttribute(feed, info.language);
    info.link = alternateLink(feed, &info.language);
    const QString version = info.version;
    forEachChildElement(feed, [this, &info, &version](const plat::XmlNode &child, const Name &name) {
        if (name.atom("title"))
            info.title = atomText(child, true).plain;
        else if (version == QLatin1String("0.3") && name.atom("tagline"))
            info.description = child.text();
        else if (version == QLatin1String("0.3") && name.atom("modified"))
            info.lastBuildDate = child.text();
        else if (version == QLatin1String("1.0") && name.atom("subtitle"))
            info.description = child.text();
        else if (version == QLatin1String("1.0") && name.atom("updated"))
            info.lastBuildDate = child.text();
    });
}

std::unique_ptr<TRDFItemList> TqxRDF::GetItems()
{
    const uint8_t channelKind = GetChannelInfo()->kind;
    switch (channelKind) {
    case fkAtom: return readAtomEntries();
    case fkRSS:
    case fkRDF: return readRssItems(channelKind == fkRDF);
    default: return nullptr;
    }
}

std::unique_ptr<TRDFItemList> TqxRDF::readRssItems(bool rdf)
{
    auto items = std::make_unique<TRDFItemList>();
    std::vector<plat::XmlNode> elements;
    // The element name of items is matched exactly ("ITEM" is no item).
    collect(Document.documentElement(), [](const Name &name) { return (name.ns == Ns::None || name.ns == Ns::Rss) && name.local == QLatin1String("item"); }, elements);
    items->reserve(elements.size());
    for (const plat::XmlNode &element : elements) {
        auto item = std::make_unique<TRDFItem>();
        QString description, content;
        bool guidIsPermaLink = true;
        plat::XmlNode guidNode;
        ItemDates dates;
        // RSS 2.0 dates its items with pubDate, RSS 1.0 with dc:date.
        QString &pubDate = rdf ? dates.other : dates.own[0];
        QString &dcDate = rdf ? dates.own[0] : dates.other;
        forEachChildElement(element, [&](const plat::XmlNode &child, const Name &name) {
            if (name.rss("description")) {
                takeFirst(description, child.text());
            } else if (name.is(Ns::Content, "encoded")) {
                takeFirst(content, child.text());
            } else if (name.rss("title")) {
                if (item->title.isEmpty())
                    item->title = m_strings->StripHtmlTagsAndScripts(child.text());
            } else if (name.rss("link")) {
                if (item->link.isEmpty())
                    item->link = link(child, child.text());
            } else if (name.rss("guid")) {
                if (isBlank(item->guid)) {
                    item->guid = child.text();
                    guidNode = child;
                    guidIsPermaLink = child.getAttribute(QStringLiteral("isPermaLink")).trimmed().compare(
                                          QLatin1String("false"), Qt::CaseInsensitive) != 0;
                }
            } else if (name.is(Ns::Dc, "creator") || name.rss("author")) {
                takeFirst(item->author, child.text());
            } else if (name.rss("comments")) {
                if (item->comments.isEmpty())
                    item->comments = link(child, child.text());
            } else if (name.rss("pubdate")) {
                takeFirst(pubDate, child.text());
            } else if (name.is(Ns::Dc, "date")) {
                takeFirst(dcDate, child.text());
            } else if (dates.takeTerms(name, child)) {
            } else if (name.rss("enclosure")) {
                if (item->enclosure.isEmpty()
                    && child.getAttribute(QStringLiteral("type")).trimmed().toLower() == QLatin1String("audio/mpeg"))
                    item->enclosure = link(child, child.getAttribute(QStringLiteral("url")));
            }
        });
        item->date = dates.chosen();
        // The full body when the item carries one, else its description: both as the feed sent them.
        item->htmlDescription = isBlank(content) ? description : content;
        item->description = plainText(item->htmlDescription);
        // A guid that is the article's permanent address stands in for a missing link.
        if (item->link.isEmpty() && guidIsPermaLink && guidNode) {
            const QString guid = item->guid.trimmed();
            if (isWebAddress(guid))
                item->link = link(guidNode, guid);
        }
        if (item->guid.isEmpty())
            item->guid = item->link;
        items->push_back(std::move(item));
    }
    return items;
}

TqxRDF::TAtomText TqxRDF::atomText(const plat::XmlNode &element, bool title) const
{
    enum class Kind { Text, Html, Xhtml };
    const QString type = element.getAttribute(QStringLiteral("type")).trimmed().toLower();
    const QString mode = element.getAttribute(QStringLiteral("mode")).trimmed().toLower();
    bool hasElements = false;
    for (plat::XmlNode child = element.firstChild(); child && !hasElements; child = child.nextSibling())
        hasElements = child.nodeType() == plat::XmlNodeType::Element;

    Kind kind = Kind::Text;
    if (mode == QLatin1String("escaped"))
        kind = type == QLatin1String("text/plain") ? Kind::Text : Kind::Html; // Atom 0.3
    else if (type == QLatin1String("html") || type == QLatin1String("text/html"))
        kind = hasElements ? Kind::Xhtml : Kind::Html; // markup written inline (Atom 0.3 "xml" mode)
    else if (type == QLatin1String("xhtml") || type == QLatin1String("application/xhtml+xml"))
        kind = Kind::Xhtml;

    TAtomText result;
    if (mode == QLatin1String("base64")) {
        result.plain = QString::fromUtf8(QByteArray::fromBase64(element.text().toLatin1()));
        result.markup = result.plain.toHtmlEscaped();
        return result;
    }
    switch (kind) {
    case Kind::Text:
        result.plain = element.text();
        result.markup = result.plain.toHtmlEscaped();
        break;
    case Kind::Html:
        result.markup = element.text(); // the markup as sent; CDATA sections are plain text
        result.plain = title ? m_strings->StripHtmlTagsAndScripts(result.markup) : m_strings->StripHtmlTags(result.markup);
        break;
    case Kind::Xhtml: {
        // The markup inside the wrapping div (or inside the element when there is none).
        plat::XmlNode container = element;
        const plat::XmlNode first = firstChildElement(element);
        if (first && sameName(first.baseName(), "div") && !first.nextSibling()
            && (!first.previousSibling() || first.previousSibling().nodeType() != plat::XmlNodeType::Element))
            container = first;
        for (plat::XmlNode child = container.firstChild(); child; child = child.nextSibling())
            result.markup += child.xml();
        // A CDATA section in XHTML is character data like any text: its text, escaped, is the
        // markup (the serialiser would keep the section's own brackets).
        if (result.markup.contains(QLatin1String("<![CDATA["))) {
            const plat::XmlNode copy = container.cloneNode(true);
            textForCData(copy);
            result.markup.clear();
            for (plat::XmlNode child = copy.firstChild(); child; child = child.nextSibling())
                result.markup += child.xml();
        }
        result.markup = result.markup.trimmed();
        result.plain = title ? m_strings->StripHtmlTagsAndScripts(result.markup) : m_strings->StripHtmlTags(result.markup);
        break;
    }
    }
    return result;
}

std::unique_ptr<TRDFItemList> TqxRDF::readAtomEntries()
{
    auto items = std::make_unique<TRDFItemList>();
    std::vector<plat::XmlNode> entries;
    collect(Document.documentElement(), [](const Name &name) { return (name.ns == Ns::None || name.ns == Ns::Atom) && name.local == QLatin1String("entry"); }, entries);
    items->reserve(entries.size());
    auto empty = [](const TAtomText &text) { return isBlank(text.markup) && isBlank(text.plain); };
    for (const plat::XmlNode &entry : entries) {
        auto item = std::make_unique<TRDFItem>();
        TAtomText content, summary;
        ItemDates dates; // own: published (or 0.3's issued), updated (or modified), created
        forEachChildElement(entry, [&](const plat::XmlNode &child, const Name &name) {
            if (name.atom("content")) {
                if (empty(content))
                    content = atomText(child);
            } else if (name.atom("summary")) {
                if (empty(summary))
                    summary = atomText(child);
            } else if (name.atom("title")) {
                if (item->title.isEmpty())
                    item->title = atomText(child, true).plain;
            } else if (name.atom("id")) {
                takeFirst(item->guid, child.text());
            } else if (name.atom("author")) {
                forEachChildElement(child, [&item](const plat::XmlNode &part, const Name &partName) {
                    if (partName.atom("name") && item->author.isEmpty())
                        item->author = part.text();
                });
            } else if (name.atom("published") || name.atom("issued")) {
                takeFirst(dates.own[0], child.text());
            } else if (name.atom("updated") || name.atom("modified")) {
                takeFirst(dates.own[1], child.text());
            } else if (name.atom("created")) {
                takeFirst(dates.own[2], child.text());
            } else if (name.is(Ns::Dc, "date")) {
                takeFirst(dates.other, child.text());
            } else {
                dates.takeTerms(name, child);
            }
        });
        const TAtomText &body = content.plain.trimmed().isEmpty() && !summary.plain.trimmed().isEmpty() ? summary : content;
        item->htmlDescription = body.markup;
        item->description = body.plain;
        item->link = alternateLink(entry);
        // The date an article was first published, else its last change, else its making.
        item->date = dates.chosen();
        if (item->guid.isEmpty())
            item->guid = item->link;
        items->push_back(std::move(item));
    }
    return items;
}
