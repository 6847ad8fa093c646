// The document content back as text: HTML, plain text with and without tags or line structure,
// the selected text, the text inside one tag pair, and the fingerprint of the characters.
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpCrc32.h"
#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

namespace {

// Text built in a buffer reserved ahead and grown in steps, cut to length at the end, so that
// long documents are not built by repeated concatenation.
class TextBuffer {
public:
    // The text is filled to its initial size at once, so the size of m_text acts as the capacity
    // and only m_length tells how much of it is real text.
    TextBuffer(int initial, int step) : m_step(step) { m_text.resize(initial); }
    void Append(const QString &s)
    {
        reserve(int(s.size()));
        for (QChar c : s)
            m_text[m_length++] = c;
    }
    void Append(QChar c)
    {
        reserve(1);
        m_text[m_length++] = c;
    }
    int Length() const { return m_length; }
    QChar At(int i) const { return m_text[i]; }
    // Only moves the end back; n must not exceed the current length, which the caller has to
    // check.
    void Chop(int n) { m_length -= n; }
    // The last call on a buffer: the text is moved out while m_length keeps its old value, so a
    // later Append or At would index text that is gone.
    QString Take()
    {
        m_text.truncate(m_length);
        return std::move(m_text);
    }

private:
    // Has to run before a write by index, which does not grow the text. With a step of 64, 250
    // characters held and 10 more needed, 260 exceeds 256 and the size becomes 314; with a step of
    // 0 it becomes 250 + 10 + 32 = 292.
    void reserve(int needed)
    {
        if (m_length + needed > m_text.size())
            m_text.resize(m_length + (m_step > 0 ? std::max(m_step, needed) : needed + 32));
    }
    QString m_text;
    int m_length = 0;
    int m_step;
};

} // namespace

QString TzpDataChunk::ElementToHtml(const TzpChunkElement *element, const TzpStyleSheet *,
                                    const QString &caretText, bool numeric)
{
    switch (element->Kind) {
    case zpElementTag: {
        if (!element->Tag)
            return QString();
        const uint8_t id = element->Tag->GetTagId();
        if (id == zpTag::Cust)
            return element->Tag->CustomTagText;
        if (id == zpTag::Comment)
            return element->Tag->CommentText;
        return element->Tag->GetTagText();
    }
    case zpElementChar:
        return EncodeEntities(QString(element->Char), numeric);
    case zpElementCaret:
        return caretText;
    default:
        return QString();
    }
}

// Both ends are included. A null from starts at the first element and a null to runs to the last
// one.
QString TzpDataChunk::GetHtml(TzpChunkElement *from, TzpChunkElement *to,
                              const TzpStyleSheet *sheet, const QString &caretText,
                              bool numeric) const
{
    TextBuffer html(256, 0);
    const TzpHtmlCodeTable &table = HtmlCodeTable();
    QString entity;
    for (const TzpChunkElement *e = from ? from : First; e; e = e->Next) {
        if (e->Kind == zpElementChar) {
            // ElementToHtml's encoding of one character, without a text per character: below
            // 128 only the four markup characters have entities.
            const char16_t u = e->Char.unicode();
            // The numeric form is used only where the table knows an entity: an ampersand is
            // written by its number 38, while a character unknown to the table goes out unchanged
            // in either mode.
            if (u < 128 && u != u'"' && u != u'&' && u != u'<' && u != u'>')
                html.Append(e->Char);
            else if (!table.CharToEntity(u, entity))
                html.Append(e->Char);
            else if (numeric)
                html.Append(QStringLiteral("&#%1;").arg(int(u)));
            else
                html.Append(entity);
        } else {
            html.Append(ElementToHtml(e, sheet, caretText, numeric));
        }
        if (e == to)
            break;
    }
    return html.Take();
}

// Gives exactly one character per character element, so positions in the result count character
// elements; block ends and line break tags leave no trace.
QString TzpDataChunk::GetText() const
{
    const QChar nbsp = HtmlCodeTable().GetNbspChar();
    TextBuffer text(256, 0);
    for (const TzpChunkElement *e = First; e; e = e->Next)
        if (e->Kind == zpElementChar)
            text.Append(e->Char == nbsp ? QChar(u' ') : e->Char);
    return text.Take();
}

// Characters are not encoded here, so a less-than sign in the text looks the same as the start of
// a tag.
QString TzpDataChunk::GetTextWithTags() const
{
    const QChar nbsp = HtmlCodeTable().GetNbspChar();
    TextBuffer text(256, 0);
    for (const TzpChunkElement *e = First; e; e = e->Next) {
        if (e->Kind == zpElementChar)
            text.Append(e->Char == nbsp ? QChar(u' ') : e->Char);
        else if (e->Kind == zpElementTag && e->Tag)
            text.Append(e->Tag->GetTagText());
    }
    return text.Take();
}

// Two blocks holding "ab" and "cd" give "ab", a line break and "cd": the first closing tag ends
// the line, the second opening tag finds it already ended, and the final break is cut off. Nested
// blocks are indented by two spaces per level.
QString TzpDataChunk::GetFormattedText() const
{
    TextBuffer text(256, 64);
    int level = 0;
    bool lineEnded = false;
    bool started = false;
    // Reset by opening tags only, so an outer block that closes after its inner block's text adds
    // no second break.
    bool content = false;
    const auto endLine = [&] {
        if (!lineEnded) {
            text.Append(QStringLiteral("\r\n"));
            lineEnded = true;
        }
    };
    for (const TzpChunkElement *e = First; e; e = e->Next) {
        if (IsBlockOpenTag(e)) {
            if (started)
                endLine();
            started = true;
            for (int i = 0; i < level; ++i)
                text.Append(QStringLiteral("  ")); // the indent leaves the line-ended state
            ++level;
            content = false;
        } else if (IsBlockCloseTag(e)) {
            if (level > 0)
                --level;
            if (!content)
                lineEnded = false; // an empty block still makes its line
            endLine();
        } else if (TagIdOf(e) == zpTag::Br) {
            endLine();
            // Clearing the state lets the next break be written too, so two line break tags in a
            // row leave an empty line.
            lineEnded = false;
        } else if (e->Kind == zpElementChar) {
            text.Append(e->Char);
            content = true;
            lineEnded = false;
        }
    }
    // Removes one trailing break at most; the length test keeps the index from going negative.
    if (text.Length() > 1 && text.At(text.Length() - 2) == u'\r')
        text.Chop(2);
    return text.Take();
}

QString TzpDataChunk::GetSelectedText() const
{
    QString text;
    for (const TzpChunkElement *e = First; e; e = e->Next)
        if (e->Kind == zpElementChar && e->Selected)
            text += e->Char;
    return text;
}

uint32_t TzpDataChunk::GetTextFingerprint() const
{
    QByteArray ids;
    for (const TzpChunkElement *e = First; e; e = e->Next) {
        if (e->Kind != zpElementChar)
            continue;
        // The element ids are hashed, not the character codes. Splitting each id lowest byte first
        // makes the result independent of the machine's byte order: 258 gives the bytes 2, 1, 0,
        // 0.
        const uint32_t id = uint32_t(e->Id);
        for (int shift = 0; shift < 32; shift += 8)
            ids.append(char((id >> shift) & 0xFF));
    }
    return StringCrc32(ids);
}

std::unique_ptr<TzpHtmlTag> TzpDataChunk::CopyElementTag(const TzpChunkElement *tagElement)
{
    return tagElement && tagElement->Tag ? tagElement->Tag->CreateCopy() : nullptr;
}

// Takes the first opening tag of the id and the first closing tag after it, without counting
// nested tags. On failure closing is null, but opening may still be set.
bool TzpDataChunk::findTagPair(uint8_t tagId, TzpChunkElement *&opening,
                               TzpChunkElement *&closing) const
{
    opening = FindTag(tagId, zpTagOpening, nullptr, true);
    // The test of Next is needed because FindTag takes a null start as the beginning of the
    // document.
    closing = opening && opening->Next ? FindTag(tagId, zpTagClosing, opening->Next, true) : nullptr;
    return closing != nullptr;
}

// Succeeds only if nothing but characters lies between the tags; even a caret or marker there
// makes it fail with an empty text. An empty pair succeeds, so the result tells the two cases
// apart.
bool TzpDataChunk::GetTagText(uint8_t tagId, QString &text) const
{
    text.clear();
    TzpChunkElement *opening, *closing;
    if (!findTagPair(tagId, opening, closing))
        return false;
    for (const TzpChunkElement *e = opening->Next; e != closing; e = e->Next) {
        if (e->Kind != zpElementChar) {
            text.clear();
            return false;
        }
        text += e->Char;
    }
    return true;
}

bool TzpDataChunk::SetTagText(uint8_t tagId, const QString &text)
{
    TzpChunkElement *opening, *closing;
    if (!findTagPair(tagId, opening, closing))
        return false;
    // In an empty pair the range would run backwards, from the closing tag to the opening one.
    if (opening->Next != closing)
        DeleteRange(opening->Next, closing->Prev);
    InsertText(text, opening, true);
    return true;
}

bool TzpDataChunk::HasTagPair(uint8_t tagId) const
{
    TzpChunkElement *opening, *closing;
    return findTagPair(tagId, opening, closing);
}

bool TzpDataChunk::DeleteTagAndContent(uint8_t tagId)
{
    TzpChunkElement *opening, *closing;
    if (!findTagPair(tagId, opening, closing))
        return false;
    DeleteRange(opening, closing);
    return true;
}

void TzpDataChunk::InsertTagWithText(const TzpHtmlTagCallbacks &callbacks, uint8_t tagId,
                                     const QString &text, TzpChunkElement *target, bool after)
{
    InsertTagPairWithText(TzpHtmlTag::CreateFromTagId(callbacks, zpTagOpening, tagId),
                          TzpHtmlTag::CreateFromTagId(callbacks, zpTagClosing, tagId), text,
                          target, after);
}

// Only the opening tag is placed by target and after; each later element goes behind the one
// before it, which keeps the text in order. With an empty text the closing tag directly follows
// the opening one.
void TzpDataChunk::InsertTagPairWithText(std::unique_ptr<TzpHtmlTag> opening,
                                         std::unique_ptr<TzpHtmlTag> closing, const QString &text,
                                         TzpChunkElement *target, bool after)
{
    TzpChunkElement *open = InsertTag(std::move(opening), target, after);
    TzpChunkElement *last = open;
    for (QChar c : text)
        last = InsertChar(c, last, true);
    InsertTag(std::move(closing), last, true);
}
