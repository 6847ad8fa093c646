#pragma once
// The feed reader: a conditional request for one feed address, then the document parsed into a
// channel record and item records. Reads RSS 0.9x and 2.0, RDF 1.0 and Atom 0.3 and 1.0, and
// recognises OPML without reading it.
//
// Elements are known by namespace and local name, whatever prefix a document gives them. The
// bytes are read as browsers read them (feeds/FeedBytes.h: the encoding from the byte-order mark,
// the declaration or the HTTP charset; bad UTF-8 bytes replaced; HTML entity names without a
// DTD). Every stored link is resolved against xml:base and the document's address. In an item or
// entry the first element of a single-valued field wins (a channel's later elements overwrite
// earlier ones); a title's plain text leaves out the content of script and style elements.
//
// TCustomRSSFeeds adds the HTTP client and the conditional load to the RSS document base; TqxRDF
// (this file) and TqxRSS (qxRSS.h) derive from it. A reader keeps no state between runs: the
// caller keeps the Last-Modified text and passes it in.
#include "core/CustomXML.h"
#include "feeds/BoundedGet.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TStringutils;
class TqxDateUtils;

// The enclosure a writer puts into an item (only the RSS writer uses it).
struct TRDFEnclosure {
    QString url;
    qint64 length = 0;
    QString type;
};

// One parsed feed item.
struct TRDFItem {
    QString title;           // plain text (tags stripped and entities decoded where the feed sends markup)
    // Absolute. Atom: the alternate (or rel-less) link, else the id when it is an http(s) address;
    // RSS: the first link, else the guid when it is the permalink. Empty when none of these.
    QString link;
    QString description;     // plain text of the body
    // The body as markup, exactly as the feed sent it (RSS content:encoded, else description; Atom
    // content, else summary). It is data: whatever shows it must not run it.
    QString htmlDescription;
    QString author;
    // Exactly as the feed gives it. The dialect's own date first (RSS pubDate, RDF dc:date, Atom
    // published/issued, then updated/modified, then created), then the other of pubDate and
    // dc:date, then dcterms issued, modified, created. Of two elements of one name, the first.
    QString date;
    QString guid;            // the link when the feed gives none
    QString comments;
    QString enclosure;       // address of an audio/mpeg enclosure (RSS)
    std::optional<TRDFEnclosure> mediaEnclosure;
};

using TRDFItemList = std::vector<std::unique_ptr<TRDFItem>>;

// Kind of a feed document.
enum TFeedKind : uint8_t { fkRSS = 0, fkAtom = 1, fkRDF = 2, fkOther = 3, fkOPML = 5 };

// One parsed channel.
struct TChannelInfo {
    QString title;
    QString description;   // RSS/RDF description, Atom 0.3 tagline, Atom 1.0 subtitle
    QString link;
    QString imageUrl;
    QString date;          // RSS pubDate, RDF dc:date
    QString lastBuildDate; // RSS lastBuildDate, Atom modified (0.3) / updated (1.0)
    QString language;
    QString version;
    uint8_t kind = fkOther;
    QString url;           // the address read
};

class TCustomRSSFeeds : public TCustomRSS {
public:
    static const QString UserAgent; // "Quillbox 0.99"
    static constexpr int ReadTimeoutMs = 10000;

    // With a client the reader uses that one (a worker's, so that its requests reuse connections;
    // cookies are cleared first, so nothing of an earlier feed goes along); else one of its own.
    explicit TCustomRSSFeeds(const plat::DownloadLimits &limits = plat::DownloadLimits(),
                             plat::HttpClient *client = nullptr);
    // With an empty document (AddXmlDeclaration and AddRssRoot make what the other one starts with).
    TCustomRSSFeeds(const plat::DownloadLimits &limits, plat::HttpClient *client, bool withRoot);
    ~TCustomRSSFeeds() override;

    // The conditional request: whether the document is to be loaded. lastModified goes in as the
    // stored Last-Modified text and comes out as the server's (on status 200). status is the
    // answer's code. Raises for error statuses (other than a refused HEAD) and network failures.
    bool Check(const QString &address, QString &lastModified, int &status);
    // Check, then the document; never raises. lastModified as in Check. Returns the loaded flag.
    bool Load(const QString &address, QString &lastModified);

    plat::HttpClient &http() { return *m_http; }

    plat::XmlNode channelNode; // the first "channel" element after the load
    QString lastModified;      // the caller's value, replaced by the server's after a successful load
    bool loaded = false;
    // Why the last Load gave no document, in words for the user ("The server answered 404 Not
    // Found", "The server could not be reached: ...", "The document is not well-formed XML: ...
    // (line 3)"); empty after a good or an unchanged load.
    QString LoadFailure;
    int HttpStatus = 0; // the status of the last answer, 0 when none came
    // The same as the number a source keeps of its last update (qxBaseSource.h: parseerror).
    int32_t FailureCode() const;

protected:
    QByteArray fetch(const QString &address);

    std::unique_ptr<plat::HttpClient> m_ownHttp;
    plat::HttpClient *m_http;
    plat::DownloadLimits m_limits;
    bool m_documentLoaded = false; // Load gave the document to the XML layer (loaded or not)
    // The address the document came from (the last one after redirects): relative links start there.
    QString m_documentAddress;
    // The body of a GET that stood in for a HEAD the server refused.
    std::optional<QByteArray> m_prefetched;
};

class TqxRDF : public TCustomRSSFeeds {
public:
    // Fetches conditionally and parses at once; never raises for network or parse failures
    // (loaded and ErrorCode tell).
    TqxRDF(const QString &address, const QString &lastModified = QString(),
           const plat::DownloadLimits &limits = plat::DownloadLimits(), plat::HttpClient *client = nullptr);
    ~TqxRDF() override;

    std::unique_ptr<TChannelInfo> GetChannelInfo();
    // The items in document order; null for documents of kinds other and OPML.
    std::unique_ptr<TRDFItemList> GetItems();

    const QString address;

    // Kind of the document by its element's name.
    uint8_t DocumentKind() const;

private:
    // An Atom text construct as markup and as plain text, by its type (and Atom 0.3's mode).
    struct TAtomText {
        QString markup;
        QString plain;
    };

    void readRssChannel(TChannelInfo &info) const;
    void readAtomChannel(TChannelInfo &info) const;
    std::unique_ptr<TRDFItemList> readRssItems(bool rdf);
    std::unique_ptr<TRDFItemList> readAtomEntries();
    QString plainText(const QString &html);
    // A title's plain text leaves out the content of script and style elements.
    TAtomText atomText(const plat::XmlNode &element, bool title = false) const;
    // The link an entry or feed is about: the first rel="alternate" or rel-less link; else its id
    // when that is a web address; else empty.
    QString alternateLink(const plat::XmlNode &parent, QString *language = nullptr) const;
    // The link text of an element resolved against its xml:base and the document's address.
    QString link(const plat::XmlNode &element, const QString &text) const;

    std::unique_ptr<TStringutils> m_strings;
};
