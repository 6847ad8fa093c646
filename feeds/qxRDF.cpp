#include "feeds/qxRDF.h"

#include "core/Stringutils.h"
#include "core/qxDateUtils.h"

namespace {

bool sameName(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

plat::XmlNode firstChildElement(const plat::XmlNode &node)
{
    for (plat::XmlNode child = node.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == plat::XmlNodeType::Element)
            return child;
    return {};
}

// Child elements only: comments, text and instructions between them are passed over.
template <class Fn> void forEachChildElement(const plat::XmlNode &node, Fn fn)
{
    for (plat::XmlNode child = node.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == plat::XmlNodeType::Element)
            fn(child, child.nodeName());
}

// The text of the first child element of that name (without regard to case); "" when none.
QString childText(const plat::XmlNode &node, const char *name)
{
    for (plat::XmlNode child = node.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == plat::XmlNodeType::Element && sameName(child.nodeName(), name))
            return child.text();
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

// A Last-Modified text as a point in time, the zone left as written. Empty when it cannot be read.
std::optional<TDateTime> httpDate(TqxDateUtils &dates, const QString &text)
{
    try {
        return TqxDateUtils::TextToDateTime(dates.ParseRfc822Date(text, false));
    } catch (const Exception &) {
        return std::nullopt;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

const QString TCustomRSSFeeds::UserAgent = QStringLiteral("Quillbox 0.99");

TCustomRSSFeeds::TCustomRSSFeeds(const plat::DownloadLimits &limits, plat::HttpClient *client)
    : m_ownHttp(client ? nullptr : std::make_unique<plat::HttpClient>()),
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
    try {
        client.Head(address);
    } catch (const plat::EHttpProtocolError &e) {
        // A server that does not answer HEAD would otherwise never be read: ask with a
        // conditional GET instead and keep its body for the load.
        if (e.ErrorCode != 405 && e.ErrorCode != 501)
            throw;
        QByteArray body = fetch(address);
        if (client.responseCode() == 200)
            m_prefetched = std::move(body);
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
    lastModified = received;
    return load;
}

QByteArray TCustomRSSFeeds::fetch(const QString &address) { return plat::BoundedGet(*m_http, address, m_limits); }

bool TCustomRSSFeeds::Load(const QString &address, QString &lastModifiedInOut)
{
    loaded = false;
    try {
        lastModified = lastModifiedInOut;
        int status = 0;
        if (Check(address, lastModifiedInOut, status) && status == 200) {
            QByteArray body;
            if (m_prefetched)
                body = std::move(*m_prefetched);
            else
                body = fetch(address);
            m_prefetched.reset();
            if (Document.loadBytes(body, address)) {
                loaded = true;
                ErrorCode = 0;
                lastModified = lastModifiedInOut;
            } else {
                const plat::XmlParseError &e = Document.parseError();
                ErrorReason = e.reason;
                ErrorSourceText = e.srcText;
                ErrorLine = e.line;
                ErrorCode = e.errorCode != 0 ? e.errorCode : -1;
            }
        }
    } catch (...) {
        ErrorCode = -1;
        loaded = false;
    }
    channelNode = Document.getElementsByTagName(QStringLiteral("channel")).item(0);
    Channel = channelNode;
    return loaded;
}

// ---------------------------------------------------------------------------------------------

TqxRDF::TqxRDF(const QString &address, const QString &lastModifiedText, const plat::DownloadLimits &limits,
               plat::HttpClient *client)
    : TCustomRSSFeeds(limits, client), address(address), m_strings(std::make_unique<TStringutils>())
{
    QString modified = lastModifiedText;
    Load(address, modified);
}

TqxRDF::~TqxRDF() = default;

QString TqxRDF::plainText(const QString &html) { return m_strings->StripHtmlTags(html); }

uint8_t TqxRDF::DocumentKind() const
{
    const plat::XmlNode root = Document.documentElement();
    if (!root)
        return fkOther;
    const QString name = root.nodeName();
    if (sameName(name, "rss"))
        return fkRSS;
    if (sameName(name, "feed"))
        return fkAtom;
    if (sameName(name, "rdf:RDF"))
        return fkRDF;
    if (sameName(name, "opml"))
        return fkOPML;
    return fkOther;
}

std::unique_ptr<TChannelInfo> TqxRDF::GetChannelInfo()
{
    auto info = std::make_unique<TChannelInfo>();
    info->kind = DocumentKind();
    info->url = address;
    switch (info->kind) {
    case fkRSS: readRssChannel(*info); break;
    case fkRDF: readRdfChannel(*info); break;
    case fkAtom: readAtomChannel(*info); break;
    default: break;
    }
    return info;
}

void TqxRDF::readRssChannel(TChannelInfo &info) const
{
    for (const plat::XmlNode rss : Document.getElementsByTagName(QStringLiteral("rss"))) {
        info.version = rss.getAttribute(QStringLiteral("version"));
        forEachChildElement(firstChildElement(rss), [&info](const plat::XmlNode &child, const QString &name) {
            if (sameName(name, "description"))
                info.description = child.text();
            else if (sameName(name, "title"))
                info.title = child.text();
            else if (sameName(name, "link"))
                info.link = child.text();
            else if (sameName(name, "pubDate"))
                info.date = child.text();
            else if (sameName(name, "lastBuildDate"))
                info.lastBuildDate = child.text();
            else if (sameName(name, "language"))
                info.language = child.text();
            else if (sameName(name, "image"))
                info.imageUrl = childText(child, "url");
        });
    }
}

void TqxRDF::readRdfChannel(TChannelInfo &info) const
{
    for (const plat::XmlNode rdf : Document.getElementsByTagName(Document.documentElement().nodeName())) {
        info.version = QStringLiteral("1");
        forEachChildElement(firstChildElement(rdf), [&info](const plat::XmlNode &child, const QString &name) {
            if (sameName(name, "description"))
                info.description = child.text();
            else if (sameName(name, "title"))
                info.title = child.text();
            else if (sameName(name, "link"))
                info.link = child.text();
            else if (sameName(name, "dc:date"))
                info.date = child.text();
            else if (sameName(name, "dc:language"))
                info.language = child.text();
            else if (sameName(name, "image"))
                info.imageUrl = child.getAttribute(QStringLiteral("rdf:resource"));
        });
    }
}

void TqxRDF::readAtomChannel(TChannelInfo &info) const
{
    for (const plat::XmlNode feed : Document.getElementsByTagName(Document.documentElement().nodeName())) {
        info.version = feed.hasAttribute(QStringLiteral("version")) ? feed.getAttribute(QStringLiteral("version"))
                                                                    : QStringLiteral("1.0");
        langAttribute(feed, info.language);
        const QString version = info.version;
        forEachChildElement(feed, [&info, &version](const plat::XmlNode &child, const QString &name) {
            if (sameName(name, "link")) {
                info.link = child.hasAttribute(QStringLiteral("href")) ? child.getAttribute(QStringLiteral("href"))
                                                                       : QStringLiteral("N/A");
                langAttribute(child, info.language);
            } else if (sameName(name, "title")) {
                info.title = child.text();
            } else if (version == QLatin1String("0.3")) {
                if (sameName(name, "tagline"))
                    info.description = child.text();
                else if (sameName(name, "modified"))
                    info.lastBuildDate = child.text();
            } else if (version == QLatin1String("1.0")) {
                if (sameName(name, "subtitle"))
                    info.description = child.text();
                else if (sameName(name, "updated"))
                    info.lastBuildDate = child.text();
            }
        });
    }
}

std::unique_ptr<TRDFItemList> TqxRDF::GetItems()
{
    switch (GetChannelInfo()->kind) {
    case fkAtom: return readAtomEntries();
    case fkRSS:
    case fkRDF: return readRssItems();
    default: return nullptr;
    }
}

std::unique_ptr<TRDFItemList> TqxRDF::readRssItems()
{
    auto items = std::make_unique<TRDFItemList>();
    for (const plat::XmlNode element : Document.getElementsByTagName(QStringLiteral("item"))) {
        auto item = std::make_unique<TRDFItem>();
        forEachChildElement(element, [this, &item](const plat::XmlNode &child, const QString &name) {
            if (sameName(name, "description")) {
                item->htmlDescription = child.text();
                item->description = plainText(item->htmlDescription);
            } else if (sameName(name, "title")) {
                item->title = plainText(child.text());
            } else if (sameName(name, "link")) {
                item->link = child.text();
            } else if (sameName(name, "guid")) {
                item->guid = child.text();
            } else if (sameName(name, "dc:creator")) {
                item->author = child.text();
            } else if (sameName(name, "comments")) {
                item->comments = child.text();
            } else if (sameName(name, "dc:date") || sameName(name, "pubdate")) {
                item->date = child.text();
            } else if (sameName(name, "enclosure")) {
                if (child.getAttribute(QStringLiteral("type")).trimmed().toLower() == QLatin1String("audio/mpeg"))
                    item->enclosure = child.getAttribute(QStringLiteral("url"));
            }
        });
        if (item->guid.isEmpty())
            item->guid = item->link;
        items->push_back(std::move(item));
    }
    return items;
}

std::unique_ptr<TRDFItemList> TqxRDF::readAtomEntries()
{
    auto items = std::make_unique<TRDFItemList>();
    for (const plat::XmlNode entry : Document.getElementsByTagName(QStringLiteral("entry"))) {
        auto item = std::make_unique<TRDFItem>();
        forEachChildElement(entry, [this, &item](const plat::XmlNode &child, const QString &name) {
            if (sameName(name, "content")) {
                const QString type = child.hasAttribute(QStringLiteral("type")) ? child.getAttribute(QStringLiteral("type"))
                                                                                 : QStringLiteral("text");
                if (const plat::XmlNode first = child.firstChild())
                    item->htmlDescription = first.xml();
                if (type == QLatin1String("html") || type == QLatin1String("xhtml")) {
                    item->htmlDescription = m_strings->HtmlDecode(item->htmlDescription);
                    item->description = plainText(child.text());
                } else {
                    item->description = child.text();
                }
            } else if (sameName(name, "summary")) {
                if (item->description.trimmed().isEmpty()) {
                    item->htmlDescription = child.text();
                    item->description = item->htmlDescription;
                }
            } else if (sameName(name, "title")) {
                item->title = plainText(child.text());
            } else if (sameName(name, "link")) {
                item->link = child.getAttribute(QStringLiteral("href"));
            } else if (sameName(name, "id")) {
                item->guid = child.text();
            } else if (sameName(name, "author")) {
                item->author = childText(child, "name");
            } else if (sameName(name, "published") || sameName(name, "modified") || sameName(name, "issued")) {
                item->date = child.text();
            }
        });
        if (item->guid.isEmpty())
            item->guid = item->link;
        items->push_back(std::move(item));
    }
    return items;
}
