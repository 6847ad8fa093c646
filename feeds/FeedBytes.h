#pragma once
// The bytes of a downloaded feed made ready for the XML parser, the way browsers read feeds:
// - the encoding comes from the byte-order mark, else the XML declaration, else the charset of
//   the HTTP Content-Type, else UTF-8;
// - UTF-8 with invalid bytes is read with those bytes replaced (U+FFFD) instead of refused;
// - ISO-8859-1 and US-ASCII are read as Windows-1252 (its curly quotes and dashes stay visible);
// - UTF-16 is read; UTF-32 is refused (no browser reads it either);
// - HTML's named character references ("&eacute;", "&nbsp;", "&mdash;") that the document uses
//   without declaring them become numeric references; nothing is loaded for them (no DTD).
// Other encodings are left to the parser.
#include <QByteArray>
#include <QString>

namespace plat {

struct FeedBytes {
    QByteArray bytes;    // for the parser
    QByteArray encoding; // the encoding to read them in, ignoring their declaration; empty: their own
    QString refusal;     // why the document cannot be read at all; empty when it can
};

FeedBytes PrepareFeedBytes(const QByteArray &body, const QString &contentType);

// The charset parameter of a Content-Type value, without quotes; empty when none.
QString ContentTypeCharset(const QString &contentType);

// The document with every undeclared HTML named reference written as a numeric one. The five
// references of XML, names the document declares, and text inside comments, CDATA sections and
// processing instructions are left alone. The bytes must be ASCII-compatible.
QByteArray ReplaceHtmlEntities(const QByteArray &xml);

} // namespace plat
