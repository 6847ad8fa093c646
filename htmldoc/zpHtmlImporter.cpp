/*
 * Rewrites HTML from outside with its nesting repaired and script left out. Import cuts the input
 * into text runs and tags; textStep and tagStep decide what becomes of each, and missing tags are
 * supplied through handle. Three stacks hold what is open: structure tags, blocks and inline tags.
 * Inline tags are closed before a block opens or closes, and blocks before a structure tag does,
 * so closing tags come out innermost first. m_context follows the block stack and answers whether
 * a name is open at any depth.
 */
#include "htmldoc/zpHtmlImporter.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpSlotPool.h"
#include "htmldoc/zpStrings.h"
#include "htmldoc/zpStyleSheets.h"

#include <algorithm>

namespace {

const QString kHtml = QStringLiteral("html");
const QString kHead = QStringLiteral("head");
const QString kBody = QStringLiteral("body");
const QString kP = QStringLiteral("p");
const QString kLi = QStringLiteral("li");
const QString kTable = QStringLiteral("table");
const QString kTr = QStringLiteral("tr");
const QString kScript = QStringLiteral("script");
const QString kStyle = QStringLiteral("style");
const QString kSpan = QStringLiteral("span");

bool isStructureTag(const QString &name)
{
    return name == kHtml || name == kHead || name == kBody;
}

bool isHeading(const QString &name)
{
    return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
}

// Block tags that hold content: every block tag but title, script and style.
bool isContentBlock(const QString &name)
{
    static const QStringList names = {QStringLiteral("p"),          QStringLiteral("div"),
                                      QStringLiteral("blockquote"), QStringLiteral("ol"),
                                      QStringLiteral("ul"),         QStringLiteral("li"),
                                      QStringLiteral("table"),      QStringLiteral("tr"),
                                      QStringLiteral("td"),         QStringLiteral("th")};
    return isHeading(name) || names.contains(name);
}

// Title, script and style share the block stack but, holding no body content, do not make tagStep
// write an automatic body.
bool isBlockTag(const QString &name)
{
    return isContentBlock(name) || name == QLatin1String("title") || name == kScript ||
           name == kStyle;
}

bool isInlineTag(const QString &name)
{
    static const QStringList names = {QStringLiteral("b"),      QStringLiteral("i"),
                                      QStringLiteral("u"),      QStringLiteral("a"),
                                      QStringLiteral("span"),   QStringLiteral("s"),
                                      QStringLiteral("strike"), QStringLiteral("strong"),
                                      QStringLiteral("cite"),   QStringLiteral("em")};
    return names.contains(name);
}

// A no-break space is not blank here, so text made only of those counts as content and can get a
// paragraph.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool hasNonBlank(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !isBlank(c); });
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A "<" starts a tag (or a comment or declaration) only when a letter, "/", "!" or "?" follows,
// as browsers read it; any other "<" ("a < b", "<3") is text.
bool startsTag(const QString &html, int pos)
{
    if (pos + 1 >= html.size())
        return false;
    const QChar next = html[pos + 1];
    return isAsciiLetter(next) || next == u'/' || next == u'!' || next == u'?';
}

// A comment is written only when the parser is sure to read it as this same comment: it ends
// a comment at the first ">" after "--", so no ">" may stand inside.
bool isPlainComment(const QString &tagText)
{
    if (!tagText.startsWith(QLatin1String("<!--")))
        return true; // a declaration such as <!DOCTYPE ...> ends at its first ">" for both
    // The shortest comment that passes is the 7 characters of the two markers; the empty forms of
    // 5 and 6 characters fail and are dropped. In a comment of 8 characters, the part searched is
    // the one at index 4.
    return tagText.size() >= 7 && tagText.endsWith(QLatin1String("-->")) &&
           !QStringView(tagText).mid(4, tagText.size() - 7).contains(u'>');
}

// Maps font sizes 1 to 7 to CSS lengths: 3 gives 16px. Numbers outside are clamped, so 0 gives
// 10px and 9 gives 36pt; a value that is not a number is returned unchanged.
QString fontSizeToCss(const QString &size)
{
    static const char *const sizes[] = {"10px", "10pt", "16px", "0.19in", "18pt", "24pt", "36pt"};
    int32_t value = 0;
    if (!TryStrToIntValue(size, value))
        return size;
    value = std::clamp<int32_t>(value, 1, 7);
    return QString::fromLatin1(sizes[value - 1]);
}

// ---- script removal ----

// Character references decoded the way a browser decodes them in an attribute value: numeric
// ones with or without the closing ";", named ones that the entity table knows. Anything else
// is kept as written.
QString decodeReferences(const QString &value)
{
    QString out;
    const int n = value.size();
    for (int i = 0; i < n;) {
        const QChar c = value[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && value[i + 1] == u'#') {
            int j = i + 2;
            const bool hex = j < n && (value[j] == u'x' || value[j] == u'X');
            if (hex)
                ++j;
            const int digitsStart = j;
            uint32_t code = 0;
            while (j < n) {
                const char16_t u = value[j].unicode();
                int digit = -1;
                if (u >= u'0' && u <= u'9')
                    digit = u - u'0';
                else if (hex && u >= u'a' && u <= u'f')
                    digit = u - u'a' + 10;
                else if (hex && u >= u'A' && u <= u'F')
                    digit = u - u'A' + 10;
                if (digit < 0)
                    break;
                // Capped at 0x110000, one past the last code point, so that the next
                // multiplication by 16 cannot overflow 32 bits however many digits follow.
                code = std::min<uint32_t>(code * (hex ? 16 : 10) + uint32_t(digit), 0x110000);
                ++j;
            }
            if (j > digitsStart) {
                if (j < n && value[j] == u';')
                    ++j;
                if (code < 0x110000)
                    out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                else
                    out += QChar(0xFFFD);
                i = j;
                continue;
            }
        } else {
            int j = i + 1;
            // Takes at most 32 name characters. The name counts only with a closing semicolon, and
            // the entity table is asked with the whole reference, from the ampersand to the
            // semicolon.
            while (j < n && j - i <= 32 && (value[j].isLetterOrNumber()))
                ++j;
            int32_t code = -1;
            if (j < n && value[j] == u';' && j > i + 1 &&
                HtmlCodeTable().DecodeEntity(value.mid(i, j - i + 1), code) && code >= 0 &&
                code < 0x110000) {
                const char32_t ucs = char32_t(code);
                out += QString::fromUcs4(&ucs, 1);
                i = j + 1;
                continue;
            }
        }
        // No reference was recognised: only the ampersand is copied, and the characters after it
        // are read as plain text.
        out += c;
        ++i;
    }
    return out;
}

// The value as a browser resolves it: references decoded, blanks and control characters gone,
// lower case.
QString normalisedAddress(const QString &value)
{
    const QString decoded = decodeReferences(value);
    QString out;
    out.reserve(decoded.size());
    for (const QChar c : decoded) {
        // Drops these codes wherever they stand, not only at the ends, so a scheme name split by a
        // tab or line break is still read as one word.
        if (c.unicode() > 0x20 && c.unicode() != 0x7F)
            out += c.toLower();
    }
    return out;
}

bool isScriptScheme(const QString &scheme, bool allowData)
{
    if (scheme == QLatin1String("javascript") || scheme == QLatin1String("vbscript") ||
        scheme == QLatin1String("livescript"))
        return true;
    return scheme == QLatin1String("data") && !allowData;
}

bool isScriptAddress(const QString &value, bool allowData)
{
    const QString address = normalisedAddress(value);
    int end = address.size();
    // A scheme can only stand before the first slash, question mark or hash. For page?x=a:b the
    // head is just page, so the later colon is not taken for the end of a scheme.
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const int i = address.indexOf(stop);
        if (i >= 0)
            end = std::min(end, i);
    }
    const QString head = address.left(end);
    // A reference this table does not know may stand for a colon or a blank that a browser
    // would decode: such an address is not trusted.
    if (head.contains(u'&'))
        return true;
    const int colon = head.indexOf(u':');
    return colon >= 0 && isScriptScheme(head.left(colon), allowData);
}

bool isAddressAttribute(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("href"),       QStringLiteral("src"),      QStringLiteral("lowsrc"),
        QStringLiteral("dynsrc"),     QStringLiteral("action"),   QStringLiteral("formaction"),
        QStringLiteral("background"), QStringLiteral("cite"),     QStringLiteral("longdesc"),
        QStringLiteral("usemap"),     QStringLiteral("codebase"), QStringLiteral("data"),
        QStringLiteral("poster"),     QStringLiteral("profile"),  QStringLiteral("xlink:href"),
        QStringLiteral("srcset"),     QStringLiteral("archive"),  QStringLiteral("classid")};
    return names.contains(name);
}

// Attribute names of letters, digits and "-", "_", ":", ".". A browser cuts other names
// apart ("x/onclick" holds the attribute onclick), so they cannot be judged whole.
bool isPlainAttributeName(const QString &name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' ||
               c == u':' || c == u'.';
    });
}

// Imported HTML ends up in published posts and in the browser preview, so nothing that runs
// script is kept: event attributes, script addresses, and a refresh that leads to one.
void removeScriptFromTag(TzpMarkupTag &tag)
{
    const bool isImage = tag.GetTagName() == QLatin1String("img");
    const bool isRefresh = tag.GetTagName() == QLatin1String("meta") &&
                           tag.GetAttribute(QStringLiteral("http-equiv"))
                                   .trimmed()
                                   .compare(QLatin1String("refresh"), Qt::CaseInsensitive) == 0;
    // Runs from the last attribute to the first, so that removing one does not shift the indexes
    // still to be visited.
    for (int i = tag.GetAttributeCount() - 1; i >= 0; --i) {
        const QString name = tag.GetAttributeNameAt(i);
        const QString value = tag.GetAttributeValueAt(i);
        bool drop = !isPlainAttributeName(name) || name.startsWith(QLatin1String("on"));
        // The data scheme is let through only for the src of an img, where it can hold the picture
        // itself.
        if (!drop && isAddressAttribute(name))
            drop = isScriptAddress(value, isImage && name == QLatin1String("src"));
        if (!drop && isRefresh && name == QLatin1String("content")) {
            const QString target = normalisedAddress(value);
            // The value holds a delay and an address together, so it is searched as a whole. An
            // ampersand left after decoding also drops it, as in 0;url=page?a=1&b=2.
            drop = target.contains(QLatin1String("script:")) ||
                   target.contains(QLatin1String("data:")) || target.contains(u'&');
        }
        if (drop)
            tag.RemoveAttribute(name);
    }
}

} // namespace

// ---- TzpHtmlContext ----

void TzpHtmlContext::Add(const QString &name)
{
    m_names.append(name);
    ++m_counts[name];
}

void TzpHtmlContext::Remove(const QString &name)
{
    // The last entry of that name goes, as nested blocks of one name close innermost first. A name
    // that is not there changes nothing.
    const int i = m_names.lastIndexOf(name);
    if (i < 0)
        return;
    m_names.removeAt(i);
    if (--m_counts[name] <= 0)
        m_counts.remove(name);
}

void TzpHtmlContext::Clear()
{
    m_names.clear();
    m_counts.clear();
}

// ---- TzpHtmlImporter ----

TzpHtmlImporter::TzpHtmlImporter() : m_headTags({QStringLiteral("meta"), QStringLiteral("link")}) {}

// Clears what the previous import left, so the object can be used again. The head tag names and
// the custom tag handler stay.
void TzpHtmlImporter::reset()
{
    m_blockWritten = false;
    m_bodyOpenedAutomatically = false;
    m_skippingStyle = false;
    m_context.Clear();
    m_inlineStack.clear();
    m_blockStack.clear();
    m_structureStack.clear();
    m_output.clear();
}

QString TzpHtmlImporter::Import(const QString &html, bool ensureParagraph)
{
    // The output and the document the parser then makes of it.
    zpSlots::ReserveHeap(size_t(html.size()) * zpSlots::HeapBytesPerCharacter);
    reset();
    m_output.reserve(html.size() + 2048);
    const int n = html.size();
    QString text;
    // Text is collected until a real tag or comment comes, so a run with a loose "<" in it, such
    // as a < b, reaches textStep in one piece.
    const auto flushText = [&] {
        if (!text.isEmpty()) {
            textStep(text);
            text.clear();
        }
    };
    int pos = 0;
    while (pos < n) {
        const int lt = html.indexOf(u'<', pos);
        if (lt < 0) {
            text += QStringView(html).mid(pos);
            break;
        }
        text += QStringView(html).mid(pos, lt - pos);
        pos = lt;
        if (QStringView(html).mid(pos, 4) == QLatin1String("<!--")) {
            flushText();
            // "<!-->" and "<!--->" are whole (empty) comments, for browsers and the parser.
            const int end = html.indexOf(QLatin1String("-->"), pos + 2);
            if (end >= 0) {
                tagStep(html.mid(pos, end + 3 - pos));
                pos = end + 3;
                continue;
            }
            // A comment that is never closed ends at the next ">", so that the text after it
            // survives; such a comment is not kept.
            const int gt = html.indexOf(u'>', pos + 4);
            if (gt < 0)
                break;
            pos = gt + 1;
            continue;
        }
        if (!startsTag(html, pos)) {
            text += u'<';
            ++pos;
            continue;
        }
        const int gt = html.indexOf(u'>', pos + 1);
        if (gt < 0)
            break; // a tag cut off by the end of the input is dropped
        flushText();
        tagStep(html.mid(pos, gt + 1 - pos));
        pos = gt + 1;
    }
    flushText();

    // No block was opened outside the head. An open head is closed first, so that the added
    // paragraph does not land inside it.
    if (!m_blockWritten) {
        if (isHeadOpen())
            handle(QStringLiteral("</head>"));
        if (ensureParagraph) {
            handle(QStringLiteral("<p>"));
            handle(QStringLiteral("</p>"));
        }
    }
    // Inline tags lie inside blocks and blocks inside structure tags, so closing must run in this
    // order.
    closeAllInline();
    closeAllBlocks();
    while (!m_structureStack.empty())
        popStructure();
    m_output.squeeze();
    return m_output;
}

void TzpHtmlImporter::textStep(const QString &text)
{
    // The tags around this text are not written, so the text must go too, or style rules and
    // script would show up as content.
    if (m_skippingStyle || m_context.Contains(kScript))
        return;
    // Blank text between blocks must not open a paragraph of its own.
    if (isBodyOpen() && hasNonBlank(text))
        ensureTextContainer();
    // Asked after ensureTextContainer, which may have opened a paragraph. Text directly in a table
    // or row has no cell to stand in and is dropped, line breaks between rows included.
    const QString inner = innermostBlock();
    if (inner == kTable || inner == kTr)
        return;
    // A "<" that starts no tag stays text, written so that no reader takes it for one.
    if (text.contains(u'<')) {
        QString escaped = text;
        escaped.replace(u'<', QLatin1String("&lt;"));
        m_output += escaped;
    } else {
        m_output += text;
    }
}

void TzpHtmlImporter::tagStep(const QString &tagText)
{
    // Comments and declarations are kept only inside a block, and not directly in a table, so a
    // doctype before the first block is dropped.
    if (tagText.size() >= 3 && tagText[1] == u'!') {
        if (!m_blockStack.isEmpty() && innermostBlock() != kTable && isPlainComment(tagText))
            m_output += tagText;
        return;
    }

    TzpMarkupTag tag(tagText, false, true, false);
    const QString name = tag.GetTagName();
    const uint8_t kind = tag.GetTagKind();

    // Each form of these two, even a closing one, becomes an empty tag, and a paragraph is opened
    // when no open block can hold it.
    if (name == QLatin1String("br") || name == QLatin1String("img")) {
        tag.SetTagKind(zpTagEmpty);
        ensureTextContainer();
    }
    if (name == QLatin1String("meta") && isBodyOpen())
        return;
    // Anything in a script that looks like a tag is skipped until the closing script tag takes the
    // name out of m_context.
    if (m_context.Contains(kScript) && name != kScript)
        return;
    // Outside the head a style is dropped whole: its tags end here, and the flag makes textStep
    // skip the rules between them. Inside the head it goes on as a block and is kept.
    if (name == kStyle && !isHeadOpen()) {
        m_skippingStyle = kind == zpTagOpening;
        return;
    }
    if (isStructureTag(name)) {
        if (kind == zpTagOpening)
            openStructure(name, tag);
        else
            closeStructure(name);
        return;
    }
    if (isBlockTag(name)) {
        // Content inside html but outside a body gets one, at most once per import. Input without
        // an html tag is a fragment and gets none.
        if (isContentBlock(name) && isStructureOpen(kHtml) && !isBodyOpen() &&
            !m_bodyOpenedAutomatically)
            writeAutomaticBody();
        if (kind == zpTagOpening)
            openBlock(name, tag);
        else
            closeBlock(name);
        return;
    }
    if (isInlineTag(name)) {
        if (kind == zpTagOpening)
            openInline(name, tag);
        else
            closeInline(name);
        return;
    }
    if (name == QLatin1String("img") || name == QLatin1String("br") || m_headTags.contains(name)) {
        // Where the parser checks nesting (outside html and head) these are written empty:
        // an open one there would wait for a closing tag that never comes.
        if (isCheckedLevel())
            tag.SetTagKind(zpTagEmpty);
        writeTag(tag);
        return;
    }
    if (name == QLatin1String("font")) {
        convertFont(tag);
        return;
    }
    bool supported = false;
    // Other tags are dropped unless the handler claims them; the text between them is still
    // processed. A claimed tag goes on no stack, so nothing here closes it automatically.
    if (OnSupportedCustomTag)
        OnSupportedCustomTag(this, tag, supported);
    if (supported)
        writeTag(tag);
}

void TzpHtmlImporter::openStructure(const QString &name, TzpMarkupTag &tag)
{
    if (name == kBody && isHeadOpen())
        handle(QStringLiteral("</head>"));
    // Blocks never span a structure tag: the parser checks html, head and body in different
    // states, so a block left open across one could not be closed there.
    closeAllInline();
    closeAllBlocks();
    m_structureStack.push_back({name, false});
    writeTag(tag);
}

void TzpHtmlImporter::closeStructure(const QString &name)
{
    closeAllInline();
    closeAllBlocks();
    // A body that closes before any block was written gets an empty paragraph.
    if (name == kBody && !m_blockWritten) {
        handle(QStringLiteral("<p>"));
        handle(QStringLiteral("</p>"));
    }
    int i = int(m_structureStack.size()) - 1;
    // Automatic entries are passed over: a closing body from the input does not match a body that
    // writeAutomaticBody added, which stays open until an outer structure tag closes or the import
    // ends.
    while (i >= 0 && (m_structureStack[i].Name != name || m_structureStack[i].Automatic))
        --i;
    if (i < 0)
        return;
    while (int(m_structureStack.size()) > i + 1)
        popStructure();
    popStructure();
}

void TzpHtmlImporter::writeAutomaticBody()
{
    closeAllInline();
    closeAllBlocks();
    m_output += QLatin1String("<body>");
    m_structureStack.push_back({kBody, true});
    m_bodyOpenedAutomatically = true;
}

void TzpHtmlImporter::openBlock(const QString &name, TzpMarkupTag &tag)
{
    // Blocks in the head, such as a title, do not count, so a paragraph can still be added when
    // the body has no block.
    if (!isHeadOpen() || isBodyOpen())
        m_blockWritten = true;
    // A list item needs a list around it, or the parser rejects it.
    if (name == kLi && !m_context.Contains(QStringLiteral("ul")) &&
        !m_context.Contains(QStringLiteral("ol")))
        handle(QStringLiteral("<ul>"));
    // A paragraph ends the paragraph it would stand in. Anything but a row directly in a table
    // gets a row first, so a td right after the table tag comes out as table, tr, td.
    const QString inner = innermostBlock();
    if (name == kP && inner == kP)
        handle(QStringLiteral("</p>"));
    else if (name != kTr && inner == kTable)
        handle(QStringLiteral("<tr>"));
    closeAllInline();
    // The innermost block is asked for again because the steps above can change it. Only a direct
    // neighbour is closed: a second li ends the first, but an li in a nested list stays inside the
    // outer item.
    if ((name == kLi || name == QLatin1String("td") || name == QLatin1String("th")) &&
        innermostBlock() == name)
        handle(QStringLiteral("</") + name + u'>');
    m_blockStack.append(name);
    // A script is not written but is still tracked on the stack and in m_context, so that its
    // content can be recognised and skipped.
    if (name != kScript)
        writeTag(tag);
    m_context.Add(name);
}

void TzpHtmlImporter::closeBlock(const QString &name)
{
    closeAllInline();
    // Blocks opened inside this one close with it: with table, tr and td open, a closing table
    // writes closing tags for td, tr and table. A name that is not open closes no block, though
    // the inline tags are already closed by then.
    const int i = m_blockStack.lastIndexOf(name);
    if (i < 0)
        return;
    while (m_blockStack.size() > i + 1)
        popBlock();
    popBlock();
}

void TzpHtmlImporter::openInline(const QString &name, TzpMarkupTag &tag)
{
    // Outside the head the parser wants every inline tag inside a text container; a table or
    // a row alone is none.
    if (m_blockStack.isEmpty() || (isCheckedLevel() && !hasTextContainer()))
        handle(QStringLiteral("<p>"));
    m_inlineStack.append(name);
    writeTag(tag);
}

void TzpHtmlImporter::closeInline(const QString &name)
{
    if (m_blockStack.isEmpty())
        return;
    // Tags opened later close along with it and are not reopened: with a, b and i open, closing b
    // finds index 1, writes closing tags for i and b, and leaves a.
    const int i = m_inlineStack.lastIndexOf(name);
    if (i < 0)
        return;
    while (m_inlineStack.size() > i) {
        writeClosing(m_inlineStack.last());
        m_inlineStack.removeLast();
    }
}

// An open container at any depth is enough. Table and tr are on neither list, so content in a
// table with no cell or other container around it leads to a new paragraph.
void TzpHtmlImporter::ensureTextContainer()
{
    static const QStringList holders = {
        QStringLiteral("p"),  QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("div")};
    static const QStringList others = {QStringLiteral("td"),         QStringLiteral("th"),
                                       QStringLiteral("blockquote"), QStringLiteral("ul"),
                                       QStringLiteral("ol"),         QStringLiteral("li")};
    for (const QString &h : holders)
        if (m_context.Contains(h))
            return;
    for (const QString &o : others)
        if (m_context.Contains(o))
            return;
    handle(QStringLiteral("<p>"));
}

// Tests the same names as ensureTextContainer but opens nothing.
bool TzpHtmlImporter::hasTextContainer() const
{
    static const QStringList containers = {
        QStringLiteral("p"),  QStringLiteral("h1"),  QStringLiteral("h2"),
        QStringLiteral("h3"), QStringLiteral("h4"),  QStringLiteral("h5"),
        QStringLiteral("h6"), QStringLiteral("div"), QStringLiteral("blockquote"),
        QStringLiteral("ul"), QStringLiteral("ol"),  QStringLiteral("li"),
        QStringLiteral("td"), QStringLiteral("th")};
    return std::any_of(containers.begin(), containers.end(),
                       [this](const QString &c) { return m_context.Contains(c); });
}

// Turns a font tag into a span. Its own style comes first, then face, size and colour, joined by
// semicolons: face Arial with size 4 gives font-family:Arial;font-size:0.19in. A colour that
// IsCssColor rejects is left out, and other attributes are not carried over.
void TzpHtmlImporter::convertFont(TzpMarkupTag &tag)
{
    if (tag.GetTagKind() == zpTagClosing) {
        closeInline(kSpan);
        return;
    }
    if (tag.GetTagKind() != zpTagOpening)
        return;
    TzpMarkupTag span(QStringLiteral("<span>"), false, true, true);
    QString style = tag.GetAttribute(QStringLiteral("style"));
    const auto append = [&style](const QString &declaration) {
        if (!style.isEmpty())
            style += u';';
        style += declaration;
    };
    if (tag.HasAttribute(QStringLiteral("face")))
        append(QLatin1String("font-family:") + tag.GetAttribute(QStringLiteral("face")));
    if (tag.HasAttribute(QStringLiteral("size")))
        append(QLatin1String("font-size:") +
               fontSizeToCss(tag.GetAttribute(QStringLiteral("size"))));
    const QString color = tag.GetAttribute(QStringLiteral("color"));
    if (!color.isEmpty() && IsCssColor(color))
        append(QLatin1String("color:") + color);
    if (!style.isEmpty())
        span.SetAttribute(QStringLiteral("style"), style);
    // Opened even without a style, so that the closing font tag finds this span and does not end
    // an outer one.
    openInline(kSpan, span);
}

void TzpHtmlImporter::closeAllInline()
{
    while (!m_inlineStack.isEmpty()) {
        writeClosing(m_inlineStack.last());
        m_inlineStack.removeLast();
    }
}

void TzpHtmlImporter::closeAllBlocks()
{
    while (!m_blockStack.isEmpty())
        popBlock();
}

void TzpHtmlImporter::popBlock()
{
    // The stack and m_context must change together, or ensureTextContainer would go on seeing a
    // container that is already closed.
    const QString name = m_blockStack.takeLast();
    if (name != kScript)
        writeClosing(name);
    m_context.Remove(name);
}

void TzpHtmlImporter::popStructure()
{
    writeClosing(m_structureStack.back().Name);
    m_structureStack.pop_back();
}

void TzpHtmlImporter::writeTag(TzpMarkupTag &tag)
{
    // Tags that carry attributes reach the output through here, so script is taken out just before
    // writing.
    removeScriptFromTag(tag);
    tag.AppendTagText(m_output);
}

void TzpHtmlImporter::writeClosing(const QString &name)
{
    m_output += QLatin1String("</");
    m_output += name;
    m_output += u'>';
}

bool TzpHtmlImporter::isStructureOpen(const QString &name) const
{
    return std::any_of(m_structureStack.begin(), m_structureStack.end(),
                       [&name](const StructureEntry &e) { return e.Name == name; });
}

bool TzpHtmlImporter::isBodyOpen() const
{
    return isStructureOpen(kBody);
}

// True directly in a body, or in a fragment with no structure tag open; false directly in html or
// head.
bool TzpHtmlImporter::isCheckedLevel() const
{
    return m_structureStack.empty() || m_structureStack.back().Name == kBody;
}

QString TzpHtmlImporter::innermostBlock() const
{
    // With no block open the result is empty and equals none of the tag names that callers compare
    // it with.
    return m_blockStack.isEmpty() ? QString() : m_blockStack.last();
}
