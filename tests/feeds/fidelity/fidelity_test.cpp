// What real feeds contain arrives intact in the store: text with its character references and
// stray "<", the article's own link resolved against xml:base and the feed's address, dates of
// every dialect as the right moment, full content, encodings, prefixed namespaces and HTML
// entities used without declaration. Each case is one small feed read through the same road as an
// update (reader, articles, SaveItem into a copy of clean.db). Hostile documents stay refused.
#include "../FeedsTestSupport.h"

#include "core/model/qxBaseSource.h"
#include "core/qxDateUtils.h"
#include "core/store/clsSQLite.h"
#include "feeds/FeedBytes.h"
#include "feeds/ReadInRSS.h"
#include "feeds/qxRDF.h"

#include <QDateTime>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <sqlite3.h>

using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// Reads a literal as UTF-8, which the accented and Cyrillic texts expected below need.
QString u(const char *text) { return QString::fromUtf8(text); }

// One feed and what its first article must look like once stored. The name also becomes part of
// the feed's address, so it has to be unique and fit in a URL path. The char pointers refer to
// string literals, while the body is held by value because it is often put together at run time.
struct Case {
    const char *name;
    const char *contentType;
    QByteArray body;
    // Expected first stored article. "$" at the start of a link stands for the server's address.
    const char *title;
    // An empty text is an expectation too: the article must be stored without a link, as for a
    // guid marked as no permalink.
    const char *link;
    const char *utc; // the moment of the published date in UTC, "yyyy-MM-dd HH:mm:ss"; "" for none
    const char *description;
    // Null means that the markup is not compared at all, which differs from "", which would demand
    // empty markup.
    const char *html = nullptr; // the stored markup, when the case is about it
};

// Wraps items in an RSS 2.0 document declared as UTF-8. The root attributes are pasted directly
// after the version, so they must begin with a blank, and a prefix used in the item has to be
// declared there.
QByteArray rss(const QByteArray &item, const QByteArray &rootAttributes = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"" + rootAttributes
           + "><channel><title>C</title><link>http://c.test/</link><description>D</description>" + item
           + "</channel></rss>";
}

// The Atom counterpart of rss, with the same rule of a leading blank for the root attributes. The
// feed's own updated element says midnight, while the entries use other times, so a date wrongly
// taken from the feed would show.
QByteArray atom(const QByteArray &entry, const QByteArray &rootAttributes = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\"" + rootAttributes
           + "><title>F</title><id>urn:f</id><updated>2007-05-14T00:00:00Z</updated>" + entry + "</feed>";
}

// The publication date for cases that are not about dates; they expect "2007-05-14 09:03:07". The
// table in cases() is built on its first call, when this constant already exists.
const QByteArray date = "<pubDate>Mon, 14 May 2007 09:03:07 GMT</pubDate>";

// Writes the byte order mark FF FE first. The XML declaration of the case says only "UTF-16", so
// the mark is what tells the byte order.
QByteArray utf16le(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

// The table of feeds, used both to fill the server and to check the results. Escaped HTML is
// decoded twice: "Caf&amp;#233;" leaves the XML parser as "Caf&#233;" and becomes "Café" only when
// read as HTML. An Atom title or summary of type text is decoded once, so "&lt;blink&gt;" stays
// visible as "<blink>". In CDATA the XML step changes nothing, so "&eacute;" survives in the
// stored markup and turns into "é" in the plain description.
const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        // --- Text ---
        {"charref_in_escaped_html", "application/rss+xml",
         rss("<item><title>Caf&amp;#233; cr&amp;#232;me</title><link>http://x.test/1</link>" + date
             + "<description>&lt;p&gt;Caf&amp;#xE9; &amp;amp; cr&amp;#232;me &amp;copy;&lt;/p&gt;</description></item>"),
         "Café crème", "http://x.test/1", "2007-05-14 09:03:07", "Café & crème ©"},
        {"stray_less_than", "application/rss+xml",
         rss("<item><title>I &lt;3 feeds</title><link>http://x.test/2</link>" + date
             + "<description>x &lt; y and y &gt; z</description></item>"),
         "I <3 feeds", "http://x.test/2", "2007-05-14 09:03:07", "x < y and y > z"},
        {"compare_in_title", "application/rss+xml",
         rss("<item><title>x &lt; y and y &gt; z</title><link>http://x.test/3</link>" + date
             + "<description>Tom &amp;amp; Jerry; and more</description></item>"),
         "x < y and y > z", "http://x.test/3", "2007-05-14 09:03:07", "Tom & Jerry; and more"},
        {"atom03_escaped_title", "application/atom+xml",
         "<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><title>F</title><entry>"
         "<title mode=\"escaped\">&amp;#x26;</title><link rel=\"alternate\" type=\"text/html\" href=\"http://x.test/4\"/>"
         "<id>tag:x,2007:4</id><issued>2007-05-14T09:03:07Z</issued>"
         "<content type=\"text/html\" mode=\"escaped\">&lt;b&gt;bold&lt;/b&gt; text</content></entry></feed>",
         "&", "http://x.test/4", "2007-05-14 09:03:07", "bold text", "<b>bold</b> text"},
        {"atom_text_title_keeps_tags", "application/atom+xml",
         atom("<entry><title type=\"text\">History of the &lt;blink&gt; tag</title><link href=\"http://x.test/5\"/>"
              "<id>urn:5</id><updated>2007-05-14T09:03:07Z</updated>"
              "<summary>A &lt;marquee&gt; too &amp;amp; more</summary></entry>"),
         "History of the <blink> tag", "http://x.test/5", "2007-05-14 09:03:07", "A <marquee> too &amp; more",
         "A &lt;marquee&gt; too &amp;amp; more"},
        // --- Links ---
        {"atom_alternate_link_first", "application/atom+xml",
         atom("<entry><title>T</title><link rel=\"enclosure\" type=\"audio/mpeg\" href=\"http://x.test/show.mp3\"/>"
              "<link rel=\"alternate\" type=\"text/html\" href=\"http://x.test/post\"/>"
              "<link rel=\"replies\" href=\"http://x.test/post#comments\"/><id>urn:6</id>"
              "<updated>2007-05-14T09:03:07Z</updated></entry>"),
         "T", "http://x.test/post", "2007-05-14 09:03:07", ""},
        {"atom_link_without_rel", "application/atom+xml",
         atom("<entry><title>T</title><link rel=\"edit\" href=\"http://x.test/edit/7\"/><link href=\"http://x.test/7\"/>"
              "<link rel=\"self\" href=\"http://x.test/self/7\"/><id>urn:7</id><updated>2007-05-14T09:03:07Z</updated></entry>"),
         "T", "http://x.test/7", "2007-05-14 09:03:07", ""},
        {"xml_base", "application/atom+xml",
         atom("<entry xml:base=\"2007/\"><title>T</title><link href=\"post.html\"/><id>urn:8</id>"
              "<updated>2007-05-14T09:03:07Z</updated></entry>",
              " xml:base=\"http://base.test/blog/\""),
         "T", "http://base.test/blog/2007/post.html", "2007-05-14 09:03:07", ""},
        {"relative_to_feed_address", "application/rss+xml",
         rss("<item><title>T</title><link>/articles/9?id=1</link>" + date + "</item>"),
         "T", "$/articles/9?id=1", "2007-05-14 09:03:07", ""},
        {"guid_permalink_as_link", "application/rss+xml",
         rss("<item><title>T</title><guid>http://x.test/10</guid>" + date + "</item>"),
         "T", "http://x.test/10", "2007-05-14 09:03:07", ""},
        {"guid_not_permalink", "application/rss+xml",
         rss("<item><title>T</title><guid isPermaLink=\"false\">http://x.test/11</guid>" + date + "</item>"),
         "T", "", "2007-05-14 09:03:07", ""},
        // --- Dates ---
        {"atom_updated_only", "application/atom+xml",
         atom("<entry><title>T</title><link href=\"http://x.test/12\"/><id>urn:12</id>"
              "<updated>2007-05-14T23:30:00-05:00</updated></entry>"),
         "T", "http://x.test/12", "2007-05-15 04:30:00", ""},
        {"atom_published_before_updated", "application/atom+xml",
         atom("<entry><title>T</title><link href=\"http://x.test/13\"/><id>urn:13</id>"
              "<updated>2008-01-01T00:00:00Z</updated><published>2007-05-14T09:03:07+02:00</published></entry>"),
         "T", "http://x.test/13", "2007-05-14 07:03:07", ""},
        {"rfc822_numeric_zone", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/14</link><pubDate>Mon, 14 May 2007 23:30:00 -0500</pubDate></item>"),
         "T", "http://x.test/14", "2007-05-15 04:30:00", ""},
        {"rfc822_named_zone", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/15</link><pubDate>Mon, 14 May 2007 09:00:00 PDT</pubDate></item>"),
         "T", "http://x.test/15", "2007-05-14 16:00:00", ""},
        {"dc_date_in_rss", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/16</link><dc:date>2007-05-14T09:03:07+01:00</dc:date></item>",
             " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""),
         "T", "http://x.test/16", "2007-05-14 08:03:07", ""},
        // --- Full content ---
        {"content_encoded", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/17</link>" + date
                 + "<content:encoded><![CDATA[<p>Full <em>body</em> &amp; more</p>]]></content:encoded></item>",
             " xmlns:content=\"http://purl.org/rss/1.0/modules/content/\""),
         "T", "http://x.test/17", "2007-05-14 09:03:07", "Full body & more", "<p>Full <em>body</em> &amp; more</p>"},
        {"content_encoded_over_short_description", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/18</link>" + date + "<description>Teaser</description>"
                 + "<content:encoded>&lt;p&gt;The whole story&lt;/p&gt;</content:encoded></item>",
             " xmlns:content=\"http://purl.org/rss/1.0/modules/content/\""),
         "T", "http://x.test/18", "2007-05-14 09:03:07", "The whole story", "<p>The whole story</p>"},
        {"atom_content_cdata", "application/atom+xml",
         atom("<entry><title>T</title><link href=\"http://x.test/19\"/><id>urn:19</id><updated>2007-05-14T09:03:07Z</updated>"
              "<summary>Short</summary><content type=\"html\"><![CDATA[<p>Hi &amp; bye</p>]]></content></entry>"),
         "T", "http://x.test/19", "2007-05-14 09:03:07", "Hi & bye", "<p>Hi &amp; bye</p>"},
        {"atom_content_xhtml", "application/atom+xml",
         atom("<entry><title type=\"html\">&lt;b&gt;Bold&lt;/b&gt; news</title><link href=\"http://x.test/20\"/><id>urn:20</id>"
              "<updated>2007-05-14T09:03:07Z</updated><content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
              "<p>One &amp; <em>two</em></p></div></content></entry>"),
         "Bold news", "http://x.test/20", "2007-05-14 09:03:07", "One & two", "<p>One &amp; <em>two</em></p>"},
        // --- Encodings ---
        {"http_charset", "text/xml; charset=iso-8859-1",
         "<rss version=\"2.0\"><channel><title>C</title><item><title>Caf\xE9</title><link>http://x.test/21</link>"
         "<pubDate>Mon, 14 May 2007 09:03:07 GMT</pubDate><description>cr\xE8me</description></item></channel></rss>",
         "Café", "http://x.test/21", "2007-05-14 09:03:07", "crème"},
        {"http_charset_quoted", "text/xml; Charset=\"KOI8-R\"",
         "<rss version=\"2.0\"><channel><title>C</title><item><title>\xF0\xD2\xC9\xD7\xC5\xD4</title>"
         "<link>http://x.test/22</link><pubDate>Mon, 14 May 2007 09:03:07 GMT</pubDate></item></channel></rss>",
         "Привет", "http://x.test/22", "2007-05-14 09:03:07", ""},
        {"latin1_as_windows1252", "application/rss+xml",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss version=\"2.0\"><channel><title>C</title><item>"
         "<title>\x93Quoted\x94 \x97 it\x92s \x80 5</title><link>http://x.test/23</link>"
         "<pubDate>Mon, 14 May 2007 09:03:07 GMT</pubDate></item></channel></rss>",
         "“Quoted” — it’s € 5", "http://x.test/23", "2007-05-14 09:03:07", ""},
        {"declaration_over_http_charset", "text/xml; charset=iso-8859-1",
         rss("<item><title>Café</title><link>http://x.test/24</link>" + date + "</item>"),
         "Café", "http://x.test/24", "2007-05-14 09:03:07", ""},
        {"utf16", "application/rss+xml",
         utf16le(u("<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss version=\"2.0\"><channel><title>C</title><item>"
                   "<title>Ünïcode</title><link>http://x.test/25</link>"
                   "<pubDate>Mon, 14 May 2007 09:03:07 GMT</pubDate></item></channel></rss>")),
         "Ünïcode", "http://x.test/25", "2007-05-14 09:03:07", ""},
        {"invalid_utf8_byte", "application/rss+xml",
         rss("<item><title>Caf\xFF ok</title><link>http://x.test/26</link>" + date
             + "<description>a \xC3 b</description></item><item><title>Second</title><link>http://x.test/26b</link></item>"),
         "Caf\xEF\xBF\xBD ok", "http://x.test/26", "2007-05-14 09:03:07", "a \xEF\xBF\xBD b"},
        // --- Namespaces ---
        {"prefixed_atom_root", "application/atom+xml",
         "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:title>F</a:title><a:link rel=\"self\" href=\"http://x.test/self\"/>"
         "<a:entry><a:title>Prefixed</a:title><a:link href=\"http://x.test/27\"/><a:id>urn:27</a:id>"
         "<a:published>2007-05-14T09:03:07Z</a:published><a:content type=\"html\">&lt;i&gt;x&lt;/i&gt;</a:content>"
         "</a:entry></a:feed>",
         "Prefixed", "http://x.test/27", "2007-05-14 09:03:07", "x", "<i>x</i>"},
        {"prefixed_rss10_items", "application/rdf+xml",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:rss=\"http://purl.org/rss/1.0/\" "
         "xmlns:d=\"http://purl.org/dc/elements/1.1/\"><rss:channel rdf:about=\"http://x.test/\"><rss:title>C</rss:title>"
         "<rss:link>http://x.test/</rss:link></rss:channel><rss:item rdf:about=\"http://x.test/28\"><rss:title>Ten</rss:title>"
         "<rss:link>http://x.test/28</rss:link><d:date>2007-05-14T09:03:07Z</d:date><d:creator>Ann</d:creator>"
         "<rss:description>Body</rss:description></rss:item></rdf:RDF>",
         "Ten", "http://x.test/28", "2007-05-14 09:03:07", "Body"},
        {"atom_link_inside_rss_item", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/29</link><atom:link rel=\"self\" href=\"http://x.test/wrong\"/>"
                 + date + "</item>",
             " xmlns:atom=\"http://www.w3.org/2005/Atom\""),
         "T", "http://x.test/29", "2007-05-14 09:03:07", ""},
        // --- Entities ---
        {"undeclared_html_entities", "application/rss+xml",
         rss("<item><title>Caf&eacute; &mdash; menu</title><link>http://x.test/30?a=1&amp;b=2</link>" + date
             + "<description>one&nbsp;two &hellip; <![CDATA[&eacute; stays]]></description></item>"),
         "Café — menu", "http://x.test/30?a=1&b=2", "2007-05-14 09:03:07", "one\u00A0two … é stays",
         "one\u00A0two … &eacute; stays"},
        {"declared_entity_wins", "application/rss+xml",
         "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY eacute \"E\">]><rss version=\"2.0\"><channel><title>C</title>"
         "<item><title>Caf&eacute; &ouml;</title><link>http://x.test/31</link>"
         "<pubDate>Mon, 14 May 2007 09:03:07 GMT</pubDate></item></channel></rss>",
         "CafE ö", "http://x.test/31", "2007-05-14 09:03:07", ""},
        // --- Markup is data ---
        {"markup_stored_as_sent", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/32</link>" + date
             + "<description>&lt;script&gt;alert(1)&lt;/script&gt;&lt;p onclick=\"x()\"&gt;Hi&lt;/p&gt;</description></item>"),
         "T", "http://x.test/32", "2007-05-14 09:03:07", "alert(1) Hi", "<script>alert(1)</script><p onclick=\"x()\">Hi</p>"},
        // --- Dates, second pass ---
        {"iso_date_with_blank_and_zone", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/33</link><pubDate>2006-01-11 16:42:55 -0800</pubDate></item>"),
         "T", "http://x.test/33", "2006-01-12 00:42:55", ""},
        {"iso_date_with_blank_and_named_zone", "application/atom+xml",
         atom("<entry><title>T</title><link href=\"http://x.test/34\"/><id>urn:34</id>"
              "<updated>2006-01-11 16:42:55 PST</updated></entry>"),
         "T", "http://x.test/34", "2006-01-12 00:42:55", ""},
        {"dcterms_modified_only", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/35</link>"
             "<dcterms:modified>2007-05-14T09:03:07+02:00</dcterms:modified></item>",
             " xmlns:dcterms=\"http://purl.org/dc/terms/\""),
         "T", "http://x.test/35", "2007-05-14 07:03:07", ""},
        {"dcterms_issued_before_modified_and_created", "application/rdf+xml",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
         "xmlns:dcterms=\"http://purl.org/dc/terms/\"><channel rdf:about=\"http://x.test/\"><title>C</title></channel>"
         "<item rdf:about=\"http://x.test/36\"><title>T</title><link>http://x.test/36</link>"
         "<dcterms:created>2001-01-01T00:00:00Z</dcterms:created><dcterms:modified>2008-01-01T00:00:00Z</dcterms:modified>"
         "<dcterms:issued>2007-05-14T09:03:07Z</dcterms:issued></item></rdf:RDF>",
         "T", "http://x.test/36", "2007-05-14 09:03:07", ""},
        {"atom_dcterms_issued_only", "application/atom+xml",
         atom("<entry><title>T</title><link href=\"http://x.test/37\"/><id>urn:37</id>"
              "<dcterms:issued>2007-05-14T09:03:07-01:00</dcterms:issued></entry>",
              " xmlns:dcterms=\"http://purl.org/dc/terms/\""),
         "T", "http://x.test/37", "2007-05-14 10:03:07", ""},
        {"rss_pubdate_before_later_dc_date", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/38</link>" + date
                 + "<dc:date>2008-01-01T00:00:00Z</dc:date></item>",
             " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""),
         "T", "http://x.test/38", "2007-05-14 09:03:07", ""},
        {"rdf_dc_date_before_later_pubdate", "application/rdf+xml",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel rdf:about=\"http://x.test/\"><title>C</title></channel>"
         "<item rdf:about=\"http://x.test/39\"><title>T</title><link>http://x.test/39</link>"
         "<dc:date>2007-05-14T09:03:07Z</dc:date><pubDate>Tue, 01 Jan 2008 00:00:00 GMT</pubDate></item></rdf:RDF>",
         "T", "http://x.test/39", "2007-05-14 09:03:07", ""},
        // --- Plain titles leave scripts out ---
        {"script_in_escaped_title", "application/rss+xml",
         rss("<item><title>&lt;script&gt;location.href='http://evil.test/'&lt;/script&gt;Safe "
             "&lt;style&gt;b { color: red }&lt;/style&gt;&lt;b&gt;title&lt;/b&gt;</title><link>http://x.test/40</link>"
             + date + "<description>Body</description></item>"),
         "Safe title", "http://x.test/40", "2007-05-14 09:03:07", "Body"},
        {"script_in_atom_html_title", "application/atom+xml",
         atom("<entry><title type=\"html\">&lt;SCRIPT type=\"text/javascript\"&gt;go()&lt;/SCRIPT&gt;News</title>"
              "<link href=\"http://x.test/41\"/><id>urn:41</id><updated>2007-05-14T09:03:07Z</updated></entry>"),
         "News", "http://x.test/41", "2007-05-14 09:03:07", ""},
        // --- CDATA inside XHTML is text ---
        {"cdata_in_xhtml", "application/atom+xml",
         atom("<entry><title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><![CDATA[Tom & Jerry]]></div></title>"
              "<link href=\"http://x.test/42\"/><id>urn:42</id><updated>2007-05-14T09:03:07Z</updated>"
              "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p>One <![CDATA[x < y]]></p></div></content>"
              "</entry>"),
         "Tom & Jerry", "http://x.test/42", "2007-05-14 09:03:07", "One x < y", "<p>One x &lt; y</p>"},
        // --- The first of duplicated elements wins ---
        {"rss_duplicated_title_guid_link_description", "application/rss+xml",
         rss("<item><title>First</title><title>Second</title><guid>http://x.test/43a</guid><guid>http://x.test/43b</guid>"
             + date + "<description>One</description><description>Two</description></item>"),
         "First", "http://x.test/43a", "2007-05-14 09:03:07", "One"},
        {"rss_duplicated_link", "application/rss+xml",
         rss("<item><title>T</title><link>http://x.test/44a</link><link>http://x.test/44b</link>" + date + "</item>"),
         "T", "http://x.test/44a", "2007-05-14 09:03:07", ""},
        {"atom_duplicated_title_and_content", "application/atom+xml",
         atom("<entry><title>First</title><title>Second</title><link href=\"http://x.test/45\"/><id>urn:45</id>"
              "<published>2007-05-14T09:03:07Z</published><published>2008-01-01T00:00:00Z</published>"
              "<content>One</content><content>Two</content></entry>"),
         "First", "http://x.test/45", "2007-05-14 09:03:07", "One"},
        // --- Only an alternate link is the article's ---
        {"atom_licence_and_enclosure_links_id_is_address", "application/atom+xml",
         atom("<entry><title>T</title><link rel=\"license\" href=\"http://licence.test/by\"/>"
              "<link rel=\"enclosure\" type=\"audio/mpeg\" href=\"http://x.test/46.mp3\"/>"
              "<id>http://x.test/46</id><updated>2007-05-14T09:03:07Z</updated></entry>"),
         "T", "http://x.test/46", "2007-05-14 09:03:07", ""},
        {"atom_self_link_id_no_address", "application/atom+xml",
         atom("<entry><title>T</title><link rel=\"self\" href=\"http://x.test/self/47\"/><id>tag:x.test,2007:47</id>"
              "<updated>2007-05-14T09:03:07Z</updated></entry>"),
         "T", "", "2007-05-14 09:03:07", ""},
    };
    // The table is static, so references to its cases stay good for the whole run.
    return all;
}

// Runs a query on a read-only connection and returns each row as texts in the order of the
// selected columns. A database that can't be opened or a query that can't be prepared gives an
// empty list, the same as no rows, so callers must check for emptiness before they take a row.
QList<QStringList> rows(const QString &path, const char *sql)
{
    QList<QStringList> out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList row;
                // A NULL column gives a null pointer, which fromUtf8 turns into an empty string,
                // so NULL and "" can't be told apart in the result.
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                    row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
                out << row;
            }
        }
        // Done on the failure path too, where the statement is still null and the call has no
        // effect. It has to come before sqlite3_close, which refuses to close a connection with
        // open statements.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return out;
}

// The moment a stored date text stands for, in UTC ("" when it names none).
QString utcOf(const QString &published)
{
    // An empty text must not reach the parser: a missing date is a valid expectation and not an
    // unreadable one.
    if (published.trimmed().isEmpty())
        return QString();
    TqxDateUtils dates;
    try {
        // The stored text is parsed to a date value, moved to UTC and written in the very format
        // of Case::utc, so the test can compare plain strings.
        const TDateTime local = TqxDateUtils::TextToDateTime(dates.ParseIsoDate(published, true));
        return plat::QDateTimeFromDateTime(local).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } catch (const Exception &) {
        // The exception becomes a text that matches no expected date, so the case fails with the
        // offending value in its message and the loop goes on to the next case.
        return QStringLiteral("(unreadable: %1)").arg(published);
    }
}

// One HTTP server for all tests of the suite, offering each case at "/f/<name>.xml". The tests
// only read from it, so they do not depend on their order.
class Fidelity : public ::testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test, not before each one.
    static void SetUpTestSuite()
    {
        server = new HttpTestServer;
        // All addresses are registered before the server starts, so no request can meet a
        // half-filled table.
        for (const Case &c : cases())
            server->serve(QStringLiteral("/f/%1.xml").arg(QLatin1String(c.name)), HttpResponse::ok(c.body, c.contentType));
        server->start();
    }
    static void TearDownTestSuite()
    {
        delete server;
        // Cleared so that no dangling pointer is left; when the suite is repeated in one process,
        // SetUpTestSuite makes a new server.
        server = nullptr;
    }

    // Static because the suite's set-up and tear-down are static functions and have no fixture
    // object to keep it in.
    static HttpTestServer *server;
};
HttpTestServer *Fidelity::server = nullptr;

} // namespace

// Takes each case down the whole road, from the HTTP response through TReadInRSS and the store to
// the row in tblItem. SCOPED_TRACE puts the case's name into each failure message.
TEST_F(Fidelity, EachFeedArrivesIntactInTheStore)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // A fresh database for each case: "first stored article" then means the first one of this
        // feed, and articles of earlier cases can't be mistaken for it.
        feedstest::ScratchDatabase scratch;
        TqxSQLite store(scratch.path());
        TReadInRSS reader;
        reader.SetStore(&store);
        TqxBlogSource source;
        source.ID = 1;
        source.url = server->url(QStringLiteral("/f/%1.xml").arg(QLatin1String(c.name)));
        // Zero is the result expected of a successful load. The check does not stop the case, so
        // what was stored is still compared and helps to explain a failure.
        EXPECT_EQ(reader.LoadFeed(&source, true), 0);

        // The indexes used below follow this column order, from 0 for the title to 5 for the day
        // number. The store is still open here, and the second connection sees only what has been
        // committed, so this also shows that LoadFeed leaves no pending transaction.
        const auto stored = rows(scratch.path(), "SELECT title, url, description, htmldescription, published, "
                                                 "dateadded_daynum FROM tblItem ORDER BY id");
        // An ASSERT, since front() on an empty list is undefined. It leaves the whole test, so the
        // cases after the failing one are not run.
        ASSERT_FALSE(stored.isEmpty());
        // Feeds with two items are judged by the first alone; the second item of invalid_utf8_byte
        // has a test of its own below.
        const QStringList &row = stored.front();
        QString link = u(c.link);
        // The table can't hold the server's address, so it is filled in here: "$/articles/9?id=1"
        // loses its first character and server->url puts the address in front of
        // "/articles/9?id=1".
        if (link.startsWith(u'$'))
            link = server->url(link.mid(1));
        EXPECT_EQ(row[0], u(c.title));
        EXPECT_EQ(row[1], link);
        EXPECT_EQ(row[2], u(c.description));
        if (c.html)
            EXPECT_EQ(row[3], u(c.html));
        // Converted once and used twice, for the moment itself and for the day number. For 23:30
        // on 14 May at -05:00 the article must count for 15 May, the day in UTC.
        const QString utc = utcOf(row[4]);
        EXPECT_EQ(utc, u(c.utc)) << row[4].toStdString();
        // The day the article counts as added is the day of that moment (the tests run in UTC).
        if (!utc.isEmpty())
            EXPECT_EQ(row[5].toInt(), int(plat::DateTimeFromQDateTime(
                                         QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date().startOfDay())));
    }
}

// The feed has the byte FF in its first title and a lone C3 before a blank in its description.
// Each is replaced by U+FFFD, as the table expects; here the point is that the item after them is
// still read.
TEST_F(Fidelity, OneBadByteCostsOneCharacterNotTheFeed)
{
    // The constructor fetches and parses the document, so loaded can be checked at once. No store
    // is involved.
    TqxRDF reader(server->url(QStringLiteral("/f/invalid_utf8_byte.xml")));
    ASSERT_TRUE(reader.loaded);
    const auto items = reader.GetItems();
    ASSERT_TRUE(items);
    // An ASSERT, because the next line reaches for the second item.
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[1]->title, u("Second"));
}

// --- Documents that stay refused ----------------------------------------------------------------

TEST(FidelityRefusals, BrokenAndHostileDocumentsLoadNothingAndFetchNothing)
{
    // Serves the documents to be refused and also the two targets they point at, so that a
    // forbidden fetch would succeed and be seen in the list of requests instead of failing
    // quietly.
    HttpTestServer server;
    server.serve("/secret", HttpResponse::ok("SECRET", "text/plain"));
    // Gives eacute a value unlike the HTML one: if this DTD were loaded, the title further down
    // would read "cafX" and not "café".
    server.serve("/rss.dtd", HttpResponse::ok("<!ENTITY eacute \"X\">", "application/xml-dtd"));
    // Documents that name the server's own address are made when asked for.
    struct Refused {
        const char *name;
        // A function and not fixed bytes, because two documents must contain the server's port.
        // Those that don't need it ignore the argument.
        std::function<QByteArray(const QByteArray &port)> body;
    };
    // Nested entities that grow tenfold at each step. The entity a is 10 characters long, b is
    // 100, and k, the eleventh, would be 10^11 characters, from a document of well under a
    // thousand bytes. The reader must give up rather than expand it.
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'k'; ++c) {
        // The reference to the entity one letter before: for 'b' it is "&a;", repeated ten times
        // in the declaration of b.
        const QByteArray previous = QByteArray("&") + char(c - 1) + ";";
        bomb += QByteArray("<!ENTITY ") + c + " \"" + previous.repeated(10) + "\">";
    }
    bomb += "]><rss version=\"2.0\"><channel><title>&k;</title></channel></rss>";
    // Two documents are simply not well-formed: an entity name that neither the document nor HTML
    // knows, and an end tag that doesn't match. The others ask for something the reader must not
    // do, namely fetch, expand without limit or read UTF-32.
    const std::vector<Refused> refused = {
        {"undeclared_unknown_entity", [](const QByteArray &) { return rss("<item><title>a &notanentity; b</title></item>"); }},
        {"mismatched_tag", [](const QByteArray &) { return rss("<item><title>a</titel></item>"); }},
        {"external_entity",
         [](const QByteArray &port) {
             return "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"http://127.0.0.1:" + port
                    + "/secret\">]><rss version=\"2.0\"><channel><title>&x;</title></channel></rss>";
         }},
        {"external_parameter_entity",
         [](const QByteArray &port) {
             // A parameter entity is used inside the DTD itself, so it would be fetched even
             // though the document's text never refers to it.
             return "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY % p SYSTEM \"http://127.0.0.1:" + port
                    + "/secret\"> %p;]><rss version=\"2.0\"><channel><title>t</title></channel></rss>";
         }},
        {"entity_bomb", [bomb](const QByteArray &) { return bomb; }},
        {"utf32",
         [](const QByteArray &) {
             // FF FE 00 00 is the UTF-32 mark for lowest byte first, and its first two bytes equal
             // the UTF-16 mark, so the longer one has to be recognised before the shorter. The
             // text is "<rss/>", 6 characters of 4 bytes, 24 in all; the sizes are given because
             // the literals contain zero bytes.
             return QByteArray("\xFF\xFE\x00\x00", 4) + QByteArray("<\0\0\0r\0\0\0s\0\0\0s\0\0\0/\0\0\0>\0\0\0", 24);
         }},
    };
    // The handlers keep this pointer, so the server must stay where it is while they can be
    // called; it lives to the end of the test.
    HttpTestServer *self = &server;
    for (const Refused &r : refused) {
        // The handler gets its own copy of the function and so doesn't hold a reference to the
        // loop variable.
        const auto make = r.body;
        // Registered with on instead of serve, so that the body is made when the request arrives.
        // By then the server is running and its port is known.
        server.on(QStringLiteral("/r/%1.xml").arg(QLatin1String(r.name)), [self, make](const qbtest::HttpRequest &) {
            return HttpResponse::ok(make(QByteArray::number(self->port())), "application/rss+xml");
        });
    }
    // An outside DTD is never loaded: the HTML names it might declare are read from our own table.
    server.on("/r/outside_dtd.xml", [self](const qbtest::HttpRequest &) {
        // Unlike the documents above this one must load: naming an outside DTD is no reason to
        // refuse a feed, as long as the DTD is left alone and eacute gets its HTML meaning.
        return HttpResponse::ok("<?xml version=\"1.0\"?><!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS "
                                "0.91//EN\" \"http://127.0.0.1:" + QByteArray::number(self->port())
                                    + "/rss.dtd\"><rss version=\"0.91\"><channel><title>C</title><item>"
                                      "<title>caf&eacute;</title></item></channel></rss>",
                                "application/rss+xml");
    });
    server.start();

    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        TqxRDF reader(server.url(QStringLiteral("/r/%1.xml").arg(QLatin1String(r.name))));
        EXPECT_FALSE(reader.loaded);
        // A refusal has to be reported as well, with a positive code and a reason in words, so
        // that it can't pass for an empty feed.
        EXPECT_GT(reader.ErrorCode, 0);
        EXPECT_FALSE(reader.ErrorReason.isEmpty());
        // This document must be refused for its encoding by name. A general complaint from the XML
        // parser would mean that the bytes had been taken for something else.
        if (QByteArray(r.name) == "utf32")
            EXPECT_TRUE(reader.ErrorReason.contains(QLatin1String("UTF-32"))) << reader.ErrorReason.toStdString();
    }
    TqxRDF outside(server.url(QStringLiteral("/r/outside_dtd.xml")));
    ASSERT_TRUE(outside.loaded);
    const auto items = outside.GetItems();
    // Tests the pointer before the size, and stops here because the next line needs the item.
    ASSERT_TRUE(items && items->size() == 1u);
    EXPECT_EQ((*items)[0]->title, u("café"));

    // The readers above have finished, so the list is complete. A fetched entity would show as
    // "/secret" and a fetched DTD as "/rss.dtd"; neither begins with "/r/".
    for (const auto &request : server.requests())
        EXPECT_TRUE(request.path.startsWith(QLatin1String("/r/"))) << request.path.toStdString();
}

// --- The preparation of the bytes alone ---------------------------------------------------------

TEST(FeedBytes, CharsetOfContentType)
{
    // The parameter's name is matched in whatever case, blanks around "=" and either kind of
    // quotes are dropped, and a parameter that follows, such as "q=1", is not taken along. The
    // value keeps its own case: "UTF-8" stays in capitals. Without a charset the result is empty.
    const struct {
        const char *contentType, *charset;
    } cases[] = {
        {"text/xml; charset=iso-8859-1", "iso-8859-1"},
        {"text/xml;charset=\"UTF-8\"", "UTF-8"},
        {"application/rss+xml; CHARSET = 'koi8-r' ; q=1", "koi8-r"},
        {"text/xml", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::ContentTypeCharset(u(c.contentType)), u(c.charset)) << c.contentType;
}

// An XML parser knows only five names by itself, so HTML names have to become numbers before
// parsing. The replacement works on bytes and must know where it is in the document, since in
// comments, CDATA and processing instructions "&eacute;" is plain text.
TEST(FeedBytes, UndeclaredHtmlNamesBecomeNumericReferencesOutsideCommentsAndCdata)
{
    // The five XML names stay as they are, while "&nbsp;" is replaced in an attribute value too. A
    // name declared in the document is left to the parser, but the declaration of mdash stands in
    // a comment and doesn't count, so mdash becomes 8212. Unknown names, a lone "&" and a name
    // without its semicolon pass unchanged. Case matters: eacute is 233 and Eacute 201.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"<a>&eacute;&amp;&lt;&gt;&quot;&apos;</a>", "<a>&#233;&amp;&lt;&gt;&quot;&apos;</a>"},
        {"<a t=\"&nbsp;\">&mdash;<!-- &eacute; --><![CDATA[&eacute;]]><?pi &eacute;?></a>",
         "<a t=\"&#160;\">&#8212;<!-- &eacute; --><![CDATA[&eacute;]]><?pi &eacute;?></a>"},
        {"<!DOCTYPE a [<!ENTITY eacute \"e\"><!-- <!ENTITY mdash \"-\"> -->]><a>&eacute;&mdash;</a>",
         "<!DOCTYPE a [<!ENTITY eacute \"e\"><!-- <!ENTITY mdash \"-\"> -->]><a>&eacute;&#8212;</a>"},
        {"<a>&unknown; & &eacute &#233; &Eacute;</a>", "<a>&unknown; & &eacute &#233; &#201;</a>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::ReplaceHtmlEntities(c.in), QByteArray(c.out)) << c.in;
}
