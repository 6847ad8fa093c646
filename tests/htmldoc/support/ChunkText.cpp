/*
 * Turns a line of test notation into a linked list of document elements and back, and supplies a
 * style sheet that resolves the styles of tags. Parse walks the text with one index, appends an
 * element for each construct and carries the selection state along. DumpElement does the reverse
 * for one element, and the list dumps, the search and the description build on it. Object names
 * and their addresses sit in one table for the whole process, so a name that was parsed can be
 * found again when dumping. A StyleOwner has to outlive the use of its callbacks, which are bound
 * to its address.
 */
#include "tests/htmldoc/support/ChunkText.h"

#include "htmldoc/zpLookupLists.h"

#include <map>
#include <stdexcept>

namespace chunktext {

namespace {

const QChar kSelectOn(0x00AB);  // «
const QChar kSelectOff(0x00BB); // »

// Asked from the library's own table, so that parsing and dumping agree with the character the
// library takes for a no-break space.
QChar nbsp()
{
    return HtmlCodeTable().GetNbspChar();
}

// The end of a tag text that starts at i: the ">" outside quotes; "-->" for a comment.
int tagEnd(const QString &text, int i)
{
    // Comments come first because quotes and ">" mean nothing inside them: "<!-- it's > -->" must
    // run to the final "-->".
    if (text.mid(i, 4) == QLatin1String("<!--")) {
        const int end = text.indexOf(QLatin1String("-->"), i + 4);
        // The index of the ">" itself, as in the other branch, so that the caller can treat both
        // alike.
        return end < 0 ? -1 : end + 2;
    }
    // Holds the quote character that is open, or null outside quotes. Only the same character
    // closes it, so the apostrophe in "it's" does not end a double-quoted value.
    QChar quote;
    for (int j = i + 1; j < text.size(); ++j) {
        const QChar c = text[j];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return j;
        }
    }
    // Also reached when a quote is never closed, since every later ">" then counts as part of the
    // value.
    return -1;
}

// Reads the entity at i and moves i past its semicolon. If the name is not known, only the "&" is
// consumed and returned as a plain character, so "a & b; c" stays as typed.
QChar readEntity(const QString &text, int &i)
{
    const int semi = text.indexOf(u';', i);
    if (semi > i) {
        const QString name = text.mid(i + 1, semi - i - 1);
        QChar c;
        if (name == QLatin1String("nbsp"))
            c = nbsp();
        else if (name == QLatin1String("amp"))
            c = u'&';
        else if (name == QLatin1String("lt"))
            c = u'<';
        else if (name == QLatin1String("gt"))
            c = u'>';
        else if (name.startsWith(u'#')) {
            bool ok = false;
            // Decimal digits only: "&#65;" gives "A", while a hexadecimal form fails to convert
            // and is left as literal text.
            const int code = name.mid(1).toInt(&ok);
            if (ok)
                c = QChar(char16_t(code));
        }
        // A null character normally means that nothing matched. "#0" is the exception, because
        // there null is the character asked for.
        if (!c.isNull() || name == QLatin1String("#0")) {
            i = semi + 1;
            return c;
        }
    }
    ++i;
    return u'&';
}

// Created on first use and kept until the program ends, so a name has the same address in every
// chunk a test builds. Each int is allocated on its own and does not move when names are added.
std::map<QString, std::unique_ptr<int>> &objects()
{
    static std::map<QString, std::unique_ptr<int>> table;
    return table;
}

} // namespace

std::unique_ptr<TzpDataChunk> Parse(const QString &text, const TzpHtmlTagCallbacks &callbacks)
{
    auto chunk = std::make_unique<TzpDataChunk>();
    uint8_t selected = 0;
    int i = 0;
    // Stamps the current selection state on the element before it joins the list. Everything but
    // the caret goes through here.
    const auto add = [&](TzpChunkElement *e) {
        e->Selected = selected;
        chunk->AppendElement(e);
    };
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'<') {
            const int end = tagEnd(text, i);
            if (end < 0)
                throw std::invalid_argument("unterminated tag in: " + text.toStdString());
            // The end index includes the ">", hence the + 1: for "<b>" at 0 the end is 2 and three
            // characters are taken.
            const QString tagText = text.mid(i, end - i + 1);
            auto tag = TzpHtmlTag::CreateFromText(callbacks, tagText);
            // The tag parser keeps no comment body, so the whole text, delimiters included, is
            // stored for Dump to give back.
            if (tag->GetTagId() == zpTag::Comment)
                tag->CommentText = tagText;
            add(NewTagElement(std::move(tag)));
            i = end + 1;
        } else if (c == u'|') {
            // Bypassing add means that a caret splits a selection when dumped: "«a|b»" comes back
            // as "«a»|«b»".
            chunk->AppendElement(NewCaretElement()); // never selected, as in the editor
            ++i;
        } else if (c == u'[' || c == u'{') {
            // The first closing character ends the item; there is no nesting. An empty "{}" is an
            // object with an empty name, but an empty "[]" is refused because it holds no number.
            const int end = text.indexOf(c == u'[' ? u']' : u'}', i);
            if (end < 0)
                throw std::invalid_argument("unterminated marker or object in: " +
                                            text.toStdString());
            const QString inner = text.mid(i + 1, end - i - 1);
            if (c == u'[') {
                bool ok = false;
                const int id = inner.toInt(&ok);
                if (!ok)
                    throw std::invalid_argument("bad marker id in: " + text.toStdString());
                add(NewMarkerElement(id));
            } else {
                TzpChunkElement *e = NewChunkElement();
                e->Kind = zpElementObject;
                e->Object = ObjectNamed(inner);
                add(e);
            }
            i = end + 1;
        } else if (c == kSelectOn) {
            // The marks only switch the state and add no element. A selection that is never closed
            // runs to the end of the text.
            selected = 1;
            ++i;
        } else if (c == kSelectOff) {
            selected = 0;
            ++i;
        } else if (c == u'&') {
            // readEntity moves i itself, so this branch must not advance it again.
            add(NewCharElement(readEntity(text, i)));
        } else {
            add(NewCharElement(c));
            ++i;
        }
    }
    return chunk;
}

QString DumpElement(const TzpChunkElement *e)
{
    if (!e)
        return QStringLiteral("nil");
    switch (e->Kind) {
    case zpElementTag:
        if (!e->Tag)
            return QStringLiteral("<?>");
        // The rendered tag text of a comment would lack its body, so the stored text wins when
        // there is one.
        if (e->Tag->GetTagId() == zpTag::Comment && !e->Tag->CommentText.isEmpty())
            return e->Tag->CommentText;
        return e->Tag->GetTagText();
    case zpElementChar: {
        const QChar c = e->Char;
        if (c == nbsp())
            return QStringLiteral("&nbsp;");
        if (c == u'&')
            return QStringLiteral("&amp;");
        // ">" needs no escape, as Parse gives it a meaning only after a "<".
        if (c == u'<')
            return QStringLiteral("&lt;");
        // The numeric form reads back as the same character: "|" becomes "&#124;" and a line feed
        // "&#10;", which also keeps the dump on one line.
        if (c == u'|' || c == u'[' || c == u'{' || c == kSelectOn || c == kSelectOff ||
            c.unicode() < 32)
            return QStringLiteral("&#%1;").arg(int(c.unicode()));
        return QString(c);
    }
    case zpElementCaret:
        return QStringLiteral("|");
    case zpElementObject:
        return u'{' + ObjectName(e->Object) + u'}';
    case zpElementMarker:
        return QStringLiteral("[%1]").arg(e->MarkerId);
    default:
        return QStringLiteral("<kind %1>").arg(e->Kind);
    }
}

QString DumpList(const TzpChunkElement *first)
{
    QString out;
    bool selected = false;
    const TzpChunkElement *prev = nullptr;
    long steps = 0;
    for (const TzpChunkElement *e = first; e; prev = e, e = e->Next) {
        // The Prev of the first element is not looked at, so a range may start in the middle of a
        // longer list. Dump makes that check for whole chunks.
        if (prev && e->Prev != prev)
            throw std::logic_error("broken Prev link after: " + out.toStdString());
        // A circle whose Prev links also agree would never end; the limit turns it into an
        // exception.
        if (++steps > 10000000)
            throw std::logic_error("the list runs in a circle");
        // A mark is written only where the state changes, so a run of selected elements gets one
        // pair around it.
        if (bool(e->Selected) != selected) {
            selected = e->Selected;
            out += selected ? kSelectOn : kSelectOff;
        }
        out += DumpElement(e);
    }
    if (selected)
        out += kSelectOff;
    return out;
}

QString Dump(const TzpDataChunk &chunk)
{
    if (chunk.First && chunk.First->Prev)
        throw std::logic_error("the first element has a predecessor");
    // Must come before the walk below: DumpList throws on a circle, on which that loop would never
    // stop.
    const QString text = DumpList(chunk.First);
    const TzpChunkElement *last = chunk.First;
    while (last && last->Next)
        last = last->Next;
    // For an empty chunk both sides have to be null.
    if (last != chunk.Last)
        throw std::logic_error("Last is not the end of the list: " + text.toStdString());
    return text;
}

TzpChunkElement *Find(const TzpDataChunk &chunk, const QString &notation, int occurrence)
{
    int seen = 0;
    // The count rises only on a match, so occurrence 2 of "a" in "aba" is the third element. Tags
    // are compared as rendered, so "<br/>" has to be asked for as "<br />".
    for (TzpChunkElement *e = chunk.First; e; e = e->Next)
        if (DumpElement(e) == notation && ++seen == occurrence)
            return e;
    throw std::out_of_range("no element " + notation.toStdString() + " #" +
                            std::to_string(occurrence) + " in " + Dump(chunk).toStdString());
}

QString Describe(const TzpDataChunk &chunk, const TzpChunkElement *element)
{
    if (!element)
        return QStringLiteral("nil");
    int index = 0;
    // Compares addresses, not notation, so equal characters stay distinct: the second "a" in "aba"
    // is "a@2".
    for (const TzpChunkElement *e = chunk.First; e; e = e->Next, ++index)
        if (e == element)
            return DumpElement(element) + u'@' + QString::number(index);
    return DumpElement(element) + QStringLiteral("@?");
}

void *ObjectNamed(const QString &name)
{
    auto &table = objects();
    auto it = table.find(name);
    if (it == table.end())
        it = table.emplace(name, std::make_unique<int>(0)).first;
    return it->second.get();
}

QString ObjectName(const void *object)
{
    for (const auto &[name, address] : objects())
        if (address.get() == object)
            return name;
    return QStringLiteral("?");
}

// ---- StyleOwner ----

StyleOwner::StyleOwner()
{
    // The classes include both float directions and one without any float.
    sheet.AddStyle(QStringLiteral("body"), false, true, QString());
    sheet.AddStyle(QStringLiteral("img"), false, true, QStringLiteral("border-width:0"));
    sheet.AddStyle(QStringLiteral("left"), true, true, QStringLiteral("float:left"));
    sheet.AddStyle(QStringLiteral("right"), true, true, QStringLiteral("float:right"));
    sheet.AddStyle(QStringLiteral("plain"), true, true, QStringLiteral("color:red"));
}

TzpHtmlTagCallbacks StyleOwner::Callbacks()
{
    TzpHtmlTagCallbacks c;
    c.ResolveInlineStyle = TzpResolveInlineStyleEvent::Of<&StyleOwner::resolveInline>(this);
    c.ResolveSelector = TzpResolveSelectorEvent::Of<&StyleOwner::resolveSelector>(this);
    c.GetInlineStyleText = TzpGetInlineStyleTextEvent::Of<&StyleOwner::inlineText>(this);
    c.GetClassNameOfStyle = TzpGetClassNameOfStyleEvent::Of<&StyleOwner::className>(this);
    return c;
}

TzpResolveInlineStyleEvent StyleOwner::Resolver()
{
    return TzpResolveInlineStyleEvent::Of<&StyleOwner::resolveInline>(this);
}

void StyleOwner::resolveInline(TzpHtmlTag *, const QString &declarations, int32_t &id)
{
    if (declarations.trimmed().isEmpty()) {
        id = -1;
        return;
    }
    // The probe reads the declarations and writes them back in the library's form, so different
    // spellings of the same declarations lead to one key and share one style.
    TzpStyle probe(0, declarations);
    // The prefix keeps inline styles apart from selectors such as "left" in the same sheet.
    const QString key = QStringLiteral("@inline ") + probe.GetCssText();
    id = sheet.IndexOfStyle(key);
    if (id < 0)
        id = sheet.AddStyle(key, false, false, declarations);
}

void StyleOwner::resolveSelector(TzpHtmlTag *, const QString &selector, int32_t &id)
{
    id = sheet.IndexOfStyle(selector);
}

void StyleOwner::inlineText(TzpHtmlTag *, int32_t id, QString &text)
{
    // An id with no style behind it, such as the -1 given for empty declarations, yields an empty
    // text.
    text = sheet.GetStyle(id) ? sheet.GetStyle(id)->GetCssText() : QString();
}

void StyleOwner::className(TzpHtmlTag *, int32_t id, QString &name)
{
    name = sheet.GetStyle(id) ? sheet.GetStyle(id)->Name : QString();
}

} // namespace chunktext
