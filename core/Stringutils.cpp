// Text cleanup and HTML operations of TStringutils.
#include "core/Stringutils.h"

#include "htmldoc/zpLookupLists.h"
#include "platform/rtl/PerlRegEx.h"
#include "platform/rtl/TextDecode.h"

#include <algorithm>

namespace {

// The text from 1-based position `pos` to the end ("Copy(s, pos, MaxInt)").
QString from(const QString &s, int pos) { return pos <= 1 ? s : s.mid(pos - 1); }

// 1-based position of the first occurrence, 0 when missing or when `find` is empty.
int pos(const QString &find, const QString &s)
{
    if (find.isEmpty())
        return 0;
    return int(s.indexOf(find)) + 1;
}

// Removes every section from `startMarker` to the next `endMarker` (both found without regard to
// case). A start marker without an end marker behind it ends the removal.
QString removeSections(const QString &startMarker, const QString &endMarker, QString text)
{
    int p1 = TStringutils::PosFrom(startMarker, text, 1);
    int p2 = p1 > 0 ? TStringutils::PosFrom(endMarker, text, p1) : 0;
    while (p1 > 0 && p2 >= p1) {
        text = text.left(p1 - 1) + from(text, p2 + int(endMarker.size()));
        p1 = TStringutils::PosFrom(startMarker, text, 1);
        p2 = p1 > 0 ? TStringutils::PosFrom(endMarker, text, p1) : 0;
    }
    return text;
}

// The same as StripSpaces, without touching the shared expression (for use while it is matching).
QString collapseBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != u' ' || out.isEmpty() || out.back() != u' ')
            out += c;
    return out;
}

} // namespace

TStringutils::TStringutils() = default;
TStringutils::~TStringutils() = default;

TPerlRegEx &TStringutils::regex()
{
    if (!m_regex)
        m_regex = std::make_unique<TPerlRegEx>();
    return *m_regex;
}

QString TStringutils::StripSpaces(const QString &text)
{
    // Nothing to collapse: the text as it is, without a pass of the expression.
    if (!text.contains(QLatin1String("  ")))
        return text;
    TPerlRegEx &re = regex();
    re.SetOptions(0);
    re.SetRegEx(QStringLiteral("[ ]{2,}"));
    re.SetSubject(text);
    re.Replacement = QStringLiteral(" ");
    re.ReplaceAll();
    return re.Subject();
}

QString TStringutils::LineBreaksToSpaces(const QString &text)
{
    QString out = text;
    out.replace(u'\n', u' ');
    out.remove(u'\r');
    return out;
}

QString TStringutils::LineBreaksToHtml(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    return out;
}

QString TStringutils::ReduceToWords(const QString &text, bool markSentenceEnds)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsAlphaNumeric(c) || c == u' ') {
            out += c;
        } else if (markSentenceEnds && (c == u'!' || c == u'.' || c == u'?')) {
            if (i + 1 < text.size() && text[i + 1] == u' ')
                out = out.trimmed() + QStringLiteral("^ ");
            else
                out += c;
        } else {
            out += u' ';
        }
    }
    return StripSpaces(out);
}

QString TStringutils::StripQuotes(const QString &text)
{
    QString out = text.trimmed();
    out.remove(u'"');
    out.remove(u'\'');
    return out;
}

int TStringutils::PosFrom(const QString &find, const QString &text, int start)
{
    const QString cut = from(text.toLower(), start);
    return start + pos(find.toLower(), cut) - 1;
}

QString TStringutils::ColorToHtml(int color)
{
    const unsigned rgb = static_cast<unsigned>(color);
    return QString::asprintf("#%.2X%.2X%.2X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TStringList TStringutils::ExtractSentences(const QString &text)
{
    TStringList out;
    try {
        TPerlRegEx &re = regex();
        re.SetOptions(0);
        re.SetRegEx(QStringLiteral(R"((([():A-Za-z0-9"',-]+)[ ]){2,}[():A-Za-z0-9"']+[.!?])"));
        re.SetSubject(text);
        if (re.Match())
            out.Add(re.MatchedText().trimmed());
        else
            out.Add(QString());
        for (int n = 0; n < 1000 && re.MatchAgain(); ++n)
            out.Add(collapseBlanks(re.MatchedText()));
    } catch (...) {
        m_regex.reset(); // a fresh expression object for the next caller
    }
    return out;
}

// --- HTML ---

void TStringutils::BuildTagNameList()
{
    if (m_tagNames)
        return;
    static const char *const withEndTag[] = {
        "a", "abbr", "acronym", "address", "applet", "area", "b", "base", "basefont", "bdo", "big",
        "blockquote", "body", "button", "caption", "center", "cite", "code", "col", "colgroup", "dd",
        "del", "dfn", "dir", "div", "dl", "dt", "em", "embed", "fieldset", "font", "form", "frame",
        "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "html", "i", "iframe", "ins",
        "isindex", "kbd", "label", "legend", "li", "link", "map", "menu", "meta", "noframes",
        "noscript", "object", "ol", "optgroup", "option", "p", "param", "pre", "q", "s", "samp",
        "script", "select", "small", "span", "strike", "strong", "style", "sub", "sup", "table",
        "tbody", "td", "textarea", "tfoot", "th", "thead", "title", "tr", "tt", "u", "ul", "var"};
    static const char *const withoutEndTag[] = {"br", "!DOCTYPE", "img", "input"};
    static int endTagFlag = 1; // the object of a line with an end tag points here
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->SetCaseSensitive(false);
    for (const char *name : withEndTag)
        list->AddObject(QLatin1String(name), &endTagFlag);
    for (const char *name : withoutEndTag)
        list->AddObject(QLatin1String(name), nullptr);
    m_tagNames = std::move(list);
}

bool TStringutils::HasEndTag(const QString &tagName)
{
    BuildTagNameList();
    int index;
    return m_tagNames->Find(tagName, index) && m_tagNames->Objects(index) != nullptr;
}

void TStringutils::BuildEntityTable()
{
    if (m_entities)
        return;
    static const char16_t *const lines[] = {
        u"amp=&",     u"lt=<",       u"gt=>",     u"nbsp= ",    u"quot=\"",   u"apos='",
        u"#8216='",   u"#8217='",    u"#8230=...", u"hellip=...", u"#8220=\"", u"#8221=\"",
        u"#34=\"",    u"#39='",      u"#38=&",    u"#60=<",     u"#62=>",     u"lsaquo=<",
        u"#8249=<",   u"#8250=>",    u"rsaquo=>", u"#146='"};
    auto table = std::make_unique<TStringList>();
    for (const char16_t *line : lines)
        table->Add(QString::fromUtf16(line));
    m_entities = std::move(table);
}

QString TStringutils::HtmlDecode(const QString &text)
{
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text;
    // Character references and the names of HTML 4, in one pass over the text. What is no
    // reference ("Tom & Jerry;", an unknown name) stays as written: plain text keeps every
    // character the writer meant.
    constexpr qsizetype longestReference = 12; // "&#x10FFFF;" and "&thetasym;" fit
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    qsizetype done = 0;
    while (amp >= 0) {
        out.append(QStringView(text).mid(done, amp - done));
        done = amp;
        const qsizetype limit = std::min(n, amp + longestReference);
        qsizetype semi = amp + 1;
        while (semi < limit && text[semi] != u';' && text[semi] != u'&')
            ++semi;
        char32_t code = 0;
        if (semi < limit && text[semi] == u';' && semi > amp + 1) {
            const QStringView name = QStringView(text).mid(amp + 1, semi - amp - 1);
            if (name.front() == u'#') {
                bool ok = false;
                const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
                const uint value = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                if (ok && name.mid(hex ? 2 : 1).front().isLetterOrNumber())
                    code = value >= 0x80 && value < 0xA0 ? plat::Windows1252Char(uchar(value)) : value;
                if (code >= 0xD800 && code <= 0xDFFF)
                    code = 0;
                if (code > 0x10FFFF)
                    code = 0;
            } else if (name == u"nbsp" || name == u"NBSP") {
                code = u' '; // plain text: a no-break space is a blank
            } else {
                code = HtmlNamedCharacter(name);
                if (!code)
                    code = HtmlNamedCharacter(name.toString().toLower()); // "&LT;", "&AMP;"
            }
        }
        if (code) {
            out.append(QString::fromUcs4(&code, 1));
            done = semi + 1;
            amp = text.indexOf(u'&', done);
        } else {
            amp = text.indexOf(u'&', amp + 1);
        }
    }
    out.append(QStringView(text).mid(done));
    return out;
}

QString TStringutils::HtmlEncode(const QString &text)
{
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'\'', QStringLiteral("&apos;"));
    out.replace(u' ', QStringLiteral("&nbsp;"));
    return out;
}

bool TStringutils::IsHtml(const QString &text)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("<?xml ")))
        return false;
    return lower.contains(QLatin1String("<html")) || lower.contains(QLatin1String("<body")) ||
           lower.contains(QLatin1String("<br"));
}

QString TStringutils::RemoveCDataSections(const QString &text)
{
    return removeSections(QStringLiteral("<![CDATA["), QStringLiteral("]]>"), text);
}

QString TStringutils::StripCDataMarkers(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("<![CDATA["), QLatin1String(" "), Qt::CaseInsensitive);
    out.replace(QLatin1String("]]>"), QLatin1String(" "), Qt::CaseInsensitive);
    return out.trimmed();
}

QString TStringutils::RemoveElement(const QString &tagName, const QString &html)
{
    QString startMarker;
    QString endMarker;
    if (tagName.compare(QLatin1String("--"), Qt::CaseInsensitive) == 0) {
        startMarker = QStringLiteral("<!--");
        endMarker = QStringLiteral("-->");
    } else if (HasEndTag(tagName)) {
        startMarker = u'<' + tagName;
        endMarker = QStringLiteral("</") + tagName + u'>';
    } else {
        startMarker = u'<' + tagName;
        endMarker = QStringLiteral(">");
    }
    return removeSections(startMarker, endMarker, html);
}

QString TStringutils::RemoveElements(const QStringList &tagNames, const QString &html)
{
    QString out = html;
    for (const QString &name : tagNames)
        out = RemoveElement(name, out);
    return out;
}

QString TStringutils::StripHtml(const QString &html, const QStringList &tagNames)
{
    return StripHtmlTags(RemoveElements(tagNames, html));
}

TStringList TStringutils::GetElementContents(const QString &tagName, const QString &html)
{
    TStringList out;
    const QString startMarker = u'<' + tagName;
    const QString endMarker = QStringLiteral("</") + tagName + u'>';
    QString rest = html;
    int p = PosFrom(startMarker, rest, 1);
    if (p == 0) {
        out.Add(html);
        return out;
    }
    while (p > 0) {
        rest = from(rest, p + int(startMarker.size()));  // past "<name"
        rest = from(rest, pos(QStringLiteral(">"), rest) + 1); // past the rest of the start tag
        const int e = PosFrom(endMarker, rest, 1);
        if (e > 0) {
            out.Add(rest.left(e - 1));
            rest = from(rest, e + int(endMarker.size()));
        } else {
            out.Add(QString());
            rest = from(rest, int(tagName.size()) + 3);
        }
        p = PosFrom(startMarker, rest, 1);
    }
    return out;
}

namespace {

// Whether "<" followed by this character opens a tag, a closing tag, a comment or a declaration;
// anything else ("I <3 feeds", "x < y") is text.
bool opensTag(QChar next)
{
    return (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || next == u'/' || next == u'!' || next == u'?';
}

// The position after the tag that starts at `start` ("<" there), or -1 when it never ends.
// Quoted attribute values may hold ">".
qsizetype tagEnd(const QString &html, qsizetype start)
{
    const qsizetype n = html.size();
    if (html.mid(start, 4) == QLatin1String("<!--")) {
        const qsizetype end = html.indexOf(QLatin1String("-->"), start + 4);
        return end < 0 ? -1 : end + 3;
    }
    QChar quote;
    for (qsizetype i = start + 1; i < n; ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'>') {
            return i + 1;
        } else if ((c == u'"' || c == u'\'') && i > start && html[i - 1] == u'=') {
            quote = c;
        }
    }
    // An unterminated quote: the tag ends at the first ">" after all.
    if (!quote.isNull()) {
        const qsizetype end = html.indexOf(u'>', start + 1);
        return end < 0 ? -1 : end + 1;
    }
    return -1;
}

// When the tag at `start` opens a script or style element ("<script", "<STYLE type=...>", not
// "<scripts>" nor an empty "<script/>"), the position after its end tag, or the end of the text
// when it has none (the rest is then the element's content, as browsers read it); else -1.
// `end` is the position after the start tag.
qsizetype afterScriptElement(const QString &html, qsizetype start, qsizetype end)
{
    static const QLatin1String names[] = {QLatin1String("script"), QLatin1String("style")};
    for (const QLatin1String &name : names) {
        const qsizetype after = start + 1 + name.size();
        if (after >= end || !QStringView(html).mid(start + 1, name.size()).startsWith(name, Qt::CaseInsensitive))
            continue;
        const QChar next = html[after];
        if (next != u'>' && next != u'/' && !next.isSpace())
            continue;
        if (html[end - 2] == u'/')
            return -1; // written empty
        const qsizetype close = html.indexOf(QLatin1String("</") + name, end, Qt::CaseInsensitive);
        if (close < 0)
            return html.size();
        const qsizetype closeEnd = html.indexOf(u'>', close);
        return closeEnd < 0 ? html.size() : closeEnd + 1;
    }
    return -1;
}

} // namespace

QString TStringutils::StripHtmlTags(const QString &html) { return stripTags(html, false); }

QString TStringutils::StripHtmlTagsAndScripts(const QString &html) { return stripTags(html, true); }

QString TStringutils::stripTags(const QString &html, bool dropScripts)
{
    // One pass over the text. The pieces between tags are joined by one blank, each trimmed;
    // the text after the last tag follows it as it stands ("Text in <i>CDATA</i>." gives
    // "Text in CDATA."). A "<" that opens no tag, or a tag that never ends, is text. Entities
    // are decoded last, so an escaped "&lt;b&gt;" stays visible as "<b>".
    const qsizetype n = html.size();
    QString out;
    out.reserve(n);
    bool afterTag = false;
    qsizetype pieceStart = 0;
    qsizetype i = 0;
    auto appendPiece = [&](qsizetype end, bool last) {
        const QStringView piece = QStringView(html).mid(pieceStart, end - pieceStart);
        if (!afterTag || last) {
            out.append(piece);
        } else {
            out.append(u' ');
            out.append(piece.trimmed());
        }
    };
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        if (lt < 0 || lt + 1 >= n)
            break;
        const qsizetype end = opensTag(html[lt + 1]) ? tagEnd(html, lt) : -1;
        if (end < 0) {
            i = lt + 1; // text, part of the piece
            continue;
        }
        appendPiece(lt, false);
        afterTag = true;
        pieceStart = i = end;
        if (dropScripts && end - lt > 6) {
            const qsizetype skipped = afterScriptElement(html, lt, end);
            if (skipped >= 0)
                pieceStart = i = skipped;
        }
    }
    appendPiece(n, true);
    return HtmlDecode(collapseBlanks(out).trimmed());
}
