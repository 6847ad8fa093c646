/*
 * Prepares the bytes of a downloaded feed for the XML parser. PrepareFeedBytes settles the
 * encoding from the byte-order mark, the first characters, the XML declaration and the content
 * type, in that order. UTF-8, UTF-16 and the Windows-1252 family come out as UTF-8, other
 * encodings the parser knows keep their bytes, and UTF-32 is refused. ReplaceHtmlEntities comes
 * last because it looks for single ASCII bytes, which UTF-16 text does not offer before
 * conversion. Nothing is kept between calls.
 */
#include "feeds/FeedBytes.h"

#include "htmldoc/zpLookupLists.h"
#include "platform/rtl/TextDecode.h"
#include "platform/xml/XmlDocument.h"

#include <QSet>
#include <QStringDecoder>
#include <QUtf8StringView>

#include <cstring>

namespace plat {

namespace {

enum class Family { Utf8, Windows1252, Utf16LE, Utf16BE, Utf32, Other };

Family familyOf(const QByteArray &name)
{
    const QByteArray n = name.trimmed().toLower();
    if (n == "utf-8" || n == "utf8")
        return Family::Utf8;
    // Latin-1 and ASCII are read as Windows-1252, which agrees with them on all printable
    // characters and also gives printable ones to most of the bytes 0x80 to 0x9F, where Latin-1
    // has only control codes.
    if (n == "iso-8859-1" || n == "iso8859-1" || n == "iso_8859-1" || n == "latin1" || n == "latin-1" || n == "l1"
        || n == "us-ascii" || n == "ascii" || n == "windows-1252" || n == "cp1252" || n == "x-cp1252")
        return Family::Windows1252;
    if (n == "utf-16le")
        return Family::Utf16LE;
    if (n == "utf-16" || n == "utf-16be" || n == "ucs-2")
        return Family::Utf16BE;
    if (n.startsWith("utf-32") || n.startsWith("ucs-4") || n == "ucs4")
        return Family::Utf32;
    return Family::Other;
}

bool startsWith(const QByteArray &bytes, const char *prefix, int length)
{
    // The length is passed in because some prefixes hold zero bytes, where a string comparison
    // would stop. The size test comes first so that a short body is not read past its end.
    return bytes.size() >= length && std::memcmp(bytes.constData(), prefix, size_t(length)) == 0;
}

// The encoding named in the XML declaration at the start of ASCII-compatible bytes; empty when none.
QByteArray declaredEncoding(const QByteArray &bytes, qsizetype from)
{
    // The declaration must start exactly at this position; a blank line before it means none is
    // found.
    if (bytes.mid(from, 5) != "<?xml")
        return QByteArray();
    const qsizetype end = bytes.indexOf("?>", from);
    if (end < 0)
        return QByteArray();
    const QByteArray declaration = bytes.mid(from, end - from);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return QByteArray();
    // 8 is the length of "encoding". Blanks may stand on both sides of the equals sign, so
    // encoding = 'koi8-r' gives koi8-r.
    qsizetype i = at + 8;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' || declaration[i] == '\r' || declaration[i] == '\n'))
        ++i;
    if (i >= declaration.size() || declaration[i] != '=')
        return QByteArray();
    ++i;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' || declaration[i] == '\r' || declaration[i] == '\n'))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return QByteArray();
    const char quote = declaration[i];
    // Only the same kind of quote closes the value; if it is missing, the declaration counts as
    // naming no encoding.
    const qsizetype close = declaration.indexOf(quote, i + 1);
    return close < 0 ? QByteArray() : declaration.mid(i + 1, close - i - 1).trimmed();
}

QByteArray utf8OfUtf16(const QByteArray &bytes, qsizetype from, bool littleEndian)
{
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString text = decoder(QByteArrayView(bytes.constData() + from, bytes.size() - from));
    return text.toUtf8();
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isXmlEntity(const char *name, qsizetype length)
{
    auto is = [name, length](const char *known) { return qsizetype(std::strlen(known)) == length && std::memcmp(name, known, size_t(length)) == 0; };
    return is("amp") || is("lt") || is("gt") || is("quot") || is("apos");
}

// The name of the reference "&name;" that starts at `at`; its length is 0 when none starts there.
qsizetype referenceName(const QByteArray &xml, qsizetype at)
{
    // Bounds the search behind a stray ampersand. With 10 letters the scan can still stop on the
    // semicolon; with 11 it stops on a letter and the result is 0.
    constexpr qsizetype longest = 10;
    const qsizetype n = xml.size();
    qsizetype i = at + 1;
    // A digit or "#" fails here, so numeric references are never taken for names.
    if (i >= n || !isNameStart(xml[i]))
        return 0;
    while (i < n && i - at <= longest && isNameChar(xml[i]))
        ++i;
    // For "&nbsp;" at position 0 the scan stops at 5, and 5 - 0 - 1 gives the name length 4.
    return i < n && xml[i] == ';' ? i - at - 1 : 0;
}

// The HTML character of the reference at `at`, when it is one the parser would not know.
char32_t htmlCharacterAt(const QByteArray &xml, qsizetype at, qsizetype &nameLength)
{
    nameLength = referenceName(xml, at);
    // The five names XML itself defines are left for the parser to resolve.
    if (nameLength == 0 || isXmlEntity(xml.constData() + at + 1, nameLength))
        return 0;
    return HtmlNamedCharacter(QString::fromLatin1(xml.constData() + at + 1, nameLength));
}

// Past the end marker searched from `from`; the end of the text when it is missing.
qsizetype skipPast(const QByteArray &xml, qsizetype from, const char *marker)
{
    const qsizetype end = xml.indexOf(marker, from);
    return end < 0 ? xml.size() : end + qsizetype(std::strlen(marker));
}

// Past a document type declaration starting at `at`, collecting the general entities its
// internal subset declares.
qsizetype skipDoctype(const QByteArray &xml, qsizetype at, QSet<QByteArray> &declared)
{
    const qsizetype n = xml.size();
    // 9 is the length of "<!DOCTYPE". Inside quotes, ">" and "[" are plain text and must not end
    // the declaration or open the subset.
    qsizetype i = at + 9;
    char quote = 0;
    while (i < n) {
        const char c = xml[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            ++i;
        } else if (c == '"' || c == '\'') {
            quote = c;
            ++i;
        } else if (c == '>') {
            return i + 1;
        } else if (c == '[') {
            ++i;
            // The internal subset: declarations, comments and instructions up to "]".
            while (i < n && xml[i] != ']') {
                // Comments and instructions are skipped whole, since a "]" or a lone quote in them
                // would otherwise mislead the scan.
                if (xml.mid(i, 4) == "<!--") {
                    i = skipPast(xml, i + 4, "-->");
                } else if (xml[i] == '<' && i + 1 < n && xml[i + 1] == '?') {
                    i = skipPast(xml, i + 2, "?>");
                } else if (xml.mid(i, 8) == "<!ENTITY") {
                    qsizetype k = i + 8;
                    while (k < n && (xml[k] == ' ' || xml[k] == '\t' || xml[k] == '\r' || xml[k] == '\n'))
                        ++k;
                    // A parameter entity is used as "%name;", not "&name;", so it cannot clash
                    // with an HTML name and is not collected.
                    const bool parameter = k < n && xml[k] == '%';
                    const qsizetype nameStart = k;
                    while (k < n && xml[k] != ' ' && xml[k] != '\t' && xml[k] != '\r' && xml[k] != '\n' && xml[k] != '>')
                        ++k;
                    if (!parameter)
                        declared.insert(xml.mid(nameStart, k - nameStart));
                    // Goes on right after the name; the quoted value is then skipped by the branch
                    // below, so a "]" inside it does not end the subset.
                    i = k;
                } else if (xml[i] == '"' || xml[i] == '\'') {
                    i = skipPast(xml, i + 1, xml[i] == '"' ? "\"" : "'");
                } else {
                    ++i;
                }
            }
            ++i;
        } else {
            ++i;
        }
    }
    // An unfinished declaration takes in the rest of the text, which the caller then copies
    // unchanged.
    return n;
}

} // namespace

QString ContentTypeCharset(const QString &contentType)
{
    const qsizetype at = contentType.indexOf(QLatin1String("charset"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // 7 is the length of "charset". From text/xml; Charset="utf-8"; x=1 the value is cut at the
    // next semicolon and freed of its quotes, giving utf-8.
    qsizetype i = at + 7;
    while (i < contentType.size() && contentType[i].isSpace())
        ++i;
    if (i >= contentType.size() || contentType[i] != u'=')
        return QString();
    QString value = contentType.mid(i + 1);
    const qsizetype semi = value.indexOf(u';');
    if (semi >= 0)
        value.truncate(semi);
    value = value.trimmed();
    // Quotes are removed only as a matching pair; the size test keeps a single quote character
    // from counting as both ends.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

QByteArray ReplaceHtmlEntities(const QByteArray &xml)
{
    // Most documents use none: find out cheaply before reading their structure.
    qsizetype nameLength = 0;
    // This pass ignores the structure, so a reference inside a comment or CDATA also sets it. That
    // only costs the full pass below, which decides properly.
    bool any = false;
    for (qsizetype amp = xml.indexOf('&'); amp >= 0 && !any; amp = xml.indexOf('&', amp + 1))
        any = htmlCharacterAt(xml, amp, nameLength) != 0;
    if (!any)
        return xml;

    // Names the document declares itself keep their own meaning. The document type comes before
    // the root element, so the set is filled before the first reference in the content is met.
    QSet<QByteArray> declared;
    QByteArray out;
    out.reserve(xml.size() + 64);
    const qsizetype n = xml.size();
    // Everything before this position is already in the output; the text from here to i is copied
    // only when a replacement is made, or at the end.
    qsizetype done = 0;
    qsizetype i = 0;
    while (i < n) {
        const char c = xml[i];
        // In comments, CDATA sections and instructions an ampersand is plain text, so they are
        // passed over whole. Ordinary tags are walked byte by byte, which covers references in
        // attribute values too.
        if (c == '<' && i + 1 < n && (xml[i + 1] == '!' || xml[i + 1] == '?')) {
            if (xml.mid(i, 4) == "<!--")
                i = skipPast(xml, i + 4, "-->");
            else if (xml.mid(i, 9) == "<![CDATA[")
                i = skipPast(xml, i + 9, "]]>");
            else if (xml.mid(i, 9) == "<!DOCTYPE")
                i = skipDoctype(xml, i, declared);
            else if (xml[i + 1] == '?')
                i = skipPast(xml, i + 2, "?>");
            else
                ++i;
        } else if (c == '&') {
            const char32_t code = htmlCharacterAt(xml, i, nameLength);
            if (code && !declared.contains(xml.mid(i + 1, nameLength))) {
                out.append(xml.constData() + done, i - done);
                // A numeric reference is pure ASCII, so it also fits bytes left in another
                // ASCII-compatible encoding. In "a&nbsp;b" the "a" is copied, "&#160;" follows,
                // and i moves from 1 to 7, onto the "b".
                out.append("&#" + QByteArray::number(uint(code)) + ';');
                i += nameLength + 2;
                done = i;
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
    out.append(xml.constData() + done, n - done);
    return out;
}

FeedBytes PrepareFeedBytes(const QByteArray &body, const QString &contentType)
{
    FeedBytes result;
    auto refuseUtf32 = [&result] {
        result.refusal = QStringLiteral("The document is written in UTF-32, which is not read");
        return result;
    };
    // The byte-order mark, or the first characters' pattern, decides first.
    if (startsWith(body, "\xFF\xFE\x00\x00", 4) || startsWith(body, "\x00\x00\xFE\xFF", 4)
        || startsWith(body, "<\x00\x00\x00", 4) || startsWith(body, "\x00\x00\x00<", 4))
        return refuseUtf32();
    qsizetype start = 0;
    Family family = Family::Other;
    QByteArray name;
    // The UTF-32 little-endian mark begins with FF FE, the UTF-16 mark, so UTF-32 had to be ruled
    // out before this chain.
    if (startsWith(body, "\xEF\xBB\xBF", 3)) {
        family = Family::Utf8;
        start = 3;
    } else if (startsWith(body, "\xFF\xFE", 2)) {
        family = Family::Utf16LE;
        start = 2;
    } else if (startsWith(body, "\xFE\xFF", 2)) {
        family = Family::Utf16BE;
        start = 2;
    } else if (startsWith(body, "<\x00?\x00", 4)) {
        // Recognised by its first two characters without a mark, so start stays 0 and nothing is
        // cut off.
        family = Family::Utf16LE;
    } else if (startsWith(body, "\x00<\x00?", 4)) {
        family = Family::Utf16BE;
    } else {
        // The document's own declaration outranks the content type, which is consulted only when
        // the declaration names nothing.
        name = declaredEncoding(body, 0);
        const bool declared = !name.isEmpty();
        if (!declared)
            name = ContentTypeCharset(contentType).toLatin1();
        family = name.isEmpty() ? Family::Utf8 : familyOf(name);
        // Real UTF-16 would have been caught above, and a declaration readable as single bytes
        // proves the text is not UTF-16.
        if (family == Family::Utf16LE || family == Family::Utf16BE || family == Family::Utf32)
            family = Family::Utf8; // named so, but without the marks of those encodings: the bytes say otherwise
        if (family == Family::Other) {
            if (!XmlDocument::knownEncoding(name)) {
                family = Family::Utf8; // a name nobody knows: read as UTF-8, as browsers do
            } else {
                result.bytes = ReplaceHtmlEntities(body);
                // Passed on only when the name came from the content type, since the parser cannot
                // find it in the document; a declared name is there for it to read.
                if (!declared)
                    result.encoding = name;
                return result;
            }
        }
    }

    QByteArray utf8;
    switch (family) {
    case Family::Utf32: return refuseUtf32();
    case Family::Utf16LE:
    case Family::Utf16BE: utf8 = utf8OfUtf16(body, start, family == Family::Utf16LE); break;
    case Family::Windows1252: utf8 = DecodeWindows1252(body).toUtf8(); break;
    default:
        // Without a mark the body is used as it is, with no bytes cut off.
        utf8 = start ? body.mid(start) : body;
        if (!QUtf8StringView(utf8).isValidUtf8())
            utf8 = QString::fromUtf8(utf8).toUtf8(); // each invalid sequence becomes U+FFFD
        break;
    }
    result.bytes = ReplaceHtmlEntities(utf8);
    // The XML declaration is not rewritten and may still name the old encoding, so the encoding
    // the bytes now have must travel with them.
    result.encoding = "UTF-8";
    return result;
}

} // namespace plat
