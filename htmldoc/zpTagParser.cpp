/*
 * Reads one markup tag into a name, a kind and attributes, and writes it back as text.
 * ParseTagText cuts out the body, takes the name and hands the rest to readAttributes, which gets
 * values from readValue and passes each pair to SetAttribute. TzpMarkupTag keeps the pairs in two
 * parallel lists, so an index must mean the same attribute in both. The kind is 0 for an opening
 * tag, 1 for a closing one and 2 for an empty one ending in "/". SetTagKind, SetTagName and
 * SetAttribute report at once, so during a parse an OnChange handler sees a half-read tag.
 */
#include "htmldoc/zpTagParser.h"

#include "htmldoc/zpStrings.h"

bool IsMarkupWhitespace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

namespace {

// The text between the first "<" and the first ">" after it; false when either is missing.
bool tagBodyOf(QStringView text, QStringView &body)
{
    const qsizetype open = text.indexOf(u'<');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open + 1);
    if (close < 0) {
        body = QStringView();
        return false;
    }
    body = text.mid(open + 1, close - open - 1);
    return true;
}

void skipWhitespace(QStringView text, int &pos)
{
    while (pos < text.size() && IsMarkupWhitespace(text[pos]))
        ++pos;
}

bool isBlankOrSlash(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'/';
}

} // namespace

bool ExtractTagBody(const QString &text, QString &body)
{
    QStringView view;
    const bool found = tagBodyOf(text, view);
    // The view points into text, so the body is copied out; without a complete tag it comes back
    // empty.
    body = view.toString();
    return found;
}

// ---- TzpMarkupTagParser ----

TzpMarkupTagParser::TzpMarkupTagParser(bool caseSensitive, bool emptyValueDeletes,
                                       bool quotedValuesOnly)
    : m_emptyValueDeletes(emptyValueDeletes), m_foldCase(!caseSensitive),
      m_quotedValuesOnly(quotedValuesOnly)
{
}

void TzpMarkupTagParser::SetTagName(const QString &name)
{
    m_name = foldName(name);
    NameChanged(m_name);
    Changed();
}

void TzpMarkupTagParser::SetTagKind(uint8_t kind)
{
    m_kind = kind;
    KindChanged(kind);
    Changed();
}

void TzpMarkupTagParser::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TzpMarkupTagParser::SetAttribute(const QString &, const QString &) {}

void TzpMarkupTagParser::ParseTagText(const QString &text)
{
    // Kind and name are reset without notification. Text holding no complete tag therefore leaves
    // an unnamed tag of kind 0, which appendTagText writes as nothing.
    m_kind = 0;
    m_name.clear();
    // The tag is read in place: only names and values are copied out.
    QStringView body;
    if (!tagBodyOf(text, body))
        return;
    int pos = 0;
    skipWhitespace(body, pos);
    const int start = pos;
    // A slash ends the name unless it comes first: "/b" is read whole and marks a closing tag,
    // while "br/" gives "br" and leaves "/" for readAttributes, which sets kind 2.
    while (pos < body.size() && !IsMarkupWhitespace(body[pos]) &&
           !(body[pos] == u'/' && pos > start))
        ++pos;
    QStringView name = body.mid(start, pos - start);
    if (name.isEmpty())
        return;
    if (name.startsWith(u'/')) {
        SetTagKind(1);
        name = name.mid(1);
    }
    // The name must be set before the attributes are read, because readAttributes tests m_name for
    // a leading "!".
    SetTagName(name.toString());
    readAttributes(body.mid(pos));
}

void TzpMarkupTagParser::readAttributes(QStringView text)
{
    int pos = 0;
    for (;;) {
        skipWhitespace(text, pos);
        if (pos >= text.size())
            return;
        const int nameStart = pos;
        while (pos < text.size() && !IsMarkupWhitespace(text[pos]) && text[pos] != u'=')
            ++pos;
        QStringView name = text.mid(nameStart, pos - nameStart);
        if (name == u"/") {
            SetTagKind(2);
            return;
        }
        // The search for "=" uses its own position, so "width = 5" is read as a pair, while pos
        // stays at the end of the name in case no value follows.
        int valuePos = pos;
        skipWhitespace(text, valuePos);
        if (valuePos < text.size() && text[valuePos] == u'=') {
            ++valuePos;
            QString value;
            if (!readValue(text, valuePos, value))
                return; // an unreadable value ends attribute reading
            SetAttribute(foldName(name.toString()), value);
            pos = valuePos;
            continue;
        }
        // A minimized attribute ("nowrap", "checked") stands for itself as its value, the
        // written-out form; reading goes on with the attributes after it. Comments and
        // declarations ("<!-- ... -->", "<!DOCTYPE ...>") hold no attributes.
        if (m_name.startsWith(u'!') || name.contains(u'"') || name.contains(u'\''))
            return;
        // In " clear/" the slash at 6 was read as part of the name. Chopping it and moving pos
        // from 7 back to 6 lets the next round read "/" alone and set kind 2.
        if (name.size() > 1 && name.endsWith(u'/') && text.mid(pos).trimmed().isEmpty()) {
            name.chop(1);
            pos -= 1; // leave the "/" that closes an empty tag
        }
        const QString folded = foldName(name.toString());
        SetAttribute(folded, folded);
    }
}

// On success pos is left where the caller reads on. A "/" that closes the tag is not consumed,
// since readAttributes must still see it to set kind 2.
bool TzpMarkupTagParser::readValue(QStringView text, int &pos, QString &value) const
{
    const int n = int(text.size());
    if (m_quotedValuesOnly) {
        skipWhitespace(text, pos);
        if (pos >= n || !IsQuoteChar(text[pos]))
            return false;
        const QChar quote = text[pos++];
        // Blanks after the opening quote are dropped, those before the closing quote are kept.
        skipWhitespace(text, pos);
        const int close = int(text.indexOf(quote, pos));
        if (close < 0)
            return false;
        value = text.mid(pos, close - pos).toString();
        pos = close + 1;
        return true;
    }
    skipWhitespace(text, pos);
    if (pos >= n) {
        value.clear();
        return true;
    }
    const QChar first = text[pos];
    if (first == u'/') {
        value.clear();
        return true;
    }
    if (IsQuoteChar(first)) {
        const int start = pos + 1;
        const int close = int(text.indexOf(first, start));
        if (close >= 0) {
            value = text.mid(start, close - start).toString();
            pos = close + 1;
            return true;
        }
        // Without a closing quote the value runs to the last slash, or to the end when no slash
        // follows the quote. For t="ab/ the start is 3 and the end 5, which gives ab and leaves
        // the slash.
        const int slash = int(text.lastIndexOf(u'/'));
        const int end = slash >= start ? slash : n;
        value = text.mid(start, end - start).toString();
        pos = end;
        return true;
    }
    // Unquoted: up to a quote, to the next attribute's name, or to the end of the text.
    const int start = pos;
    int stop = start;
    while (stop < n && text[stop] != u'=' && !IsQuoteChar(text[stop]))
        ++stop;
    int end;
    if (stop < n && IsQuoteChar(text[stop])) {
        end = stop;
        pos = stop + 1;
    } else if (stop < n) {
        // The scan stopped at the next attribute's "=", so step back over blanks and then over
        // that name. In w=10 h=20 stop is 6 and j ends at 4, giving 10. With no blank between, as
        // in a=b=c, j falls below start and a is not stored.
        int j = stop - 1;
        while (j >= start && IsMarkupWhitespace(text[j]))
            --j;
        while (j >= start && !IsMarkupWhitespace(text[j]))
            --j;
        if (j < start)
            return false;
        end = j;
        pos = j;
    } else {
        end = n;
        // In w=10 / the end moves back from 6 to 4, so the value is 10 and the slash is read next.
        while (end > start && isBlankOrSlash(text[end - 1]))
            --end;
        pos = end;
    }
    value = text.mid(start, end - start).toString();
    TrimTrailingBlanks(value);
    return true;
}

// ---- TzpMarkupTag ----

TzpMarkupTag::TzpMarkupTag(const QString &tagText, bool caseSensitive, bool emptyValueDeletes,
                           bool quotedValuesOnly)
    : TzpMarkupTagParser(caseSensitive, emptyValueDeletes, quotedValuesOnly)
{
    // Parsing starts here because a virtual call made in the base constructor would not yet reach
    // this class's SetAttribute.
    if (!tagText.isEmpty())
        SetTagText(tagText);
}

void TzpMarkupTag::SetTagText(const QString &text)
{
    m_attrNames.clear();
    m_attrValues.clear();
    ParseTagText(text);
    // Reports the change even when ParseTagText returned early without calling a setter.
    Changed();
}

int TzpMarkupTag::indexOfAttribute(const QString &foldedName) const
{
    return m_attrNames.indexOf(foldedName);
}

void TzpMarkupTag::SetAttribute(const QString &name, const QString &value)
{
    const QString folded = foldName(name);
    const int i = indexOfAttribute(folded);
    // When empty values delete, alt="" stores nothing and also drops an earlier alt. A repeated
    // name keeps its first position and takes the last value.
    if (!value.isEmpty() || !EmptyValueDeletes()) {
        if (i >= 0) {
            m_attrValues[i] = value;
        } else {
            m_attrNames.append(folded);
            m_attrValues.append(value);
        }
        AttributeChanged(folded, value);
    } else if (i >= 0) {
        m_attrNames.removeAt(i);
        m_attrValues.removeAt(i);
        AttributeRemoved(folded);
    }
    Changed();
}

QString TzpMarkupTag::GetAttribute(const QString &name) const
{
    const QString folded = foldName(name);
    // The hook runs before the lookup, so the index is still right if the hook changes the
    // attributes.
    BeforeAttributeRead(folded);
    const int i = indexOfAttribute(folded);
    return i >= 0 ? m_attrValues[i] : QString();
}

bool TzpMarkupTag::HasAttribute(const QString &name) const
{
    return indexOfAttribute(foldName(name)) >= 0;
}

bool TzpMarkupTag::GetIntegerAttribute(const QString &name, int32_t &value) const
{
    int32_t v = 0;
    if (HasAttribute(name) && TryStrToIntValue(GetAttribute(name), v)) {
        value = v;
        return true;
    }
    // -1 can also be a parsed number, so only the result tells failure apart.
    value = -1;
    return false;
}

void TzpMarkupTag::RemoveAttribute(const QString &name)
{
    const int i = indexOfAttribute(foldName(name));
    if (i >= 0) {
        m_attrNames.removeAt(i);
        m_attrValues.removeAt(i);
    }
    AttributeRemoved(name);
}

void TzpMarkupTag::ClearAttributes()
{
    // The loop walks m_attrNames itself, so AttributeRemoved must not add or remove attributes
    // here.
    for (const QString &name : std::as_const(m_attrNames))
        AttributeRemoved(name);
    m_attrNames.clear();
    m_attrValues.clear();
}

QString TzpMarkupTag::GetAttributeNameAt(int index) const
{
    return index >= 0 && index < m_attrNames.size() ? m_attrNames[index] : QString();
}

QString TzpMarkupTag::GetAttributeValueAt(int index) const
{
    if (index < 0 || index >= m_attrValues.size())
        return QString();
    BeforeAttributeRead(m_attrNames[index]);
    return m_attrValues[index];
}

void TzpMarkupTag::SetAttributeValueAt(int index, const QString &value)
{
    if (index < 0 || index >= m_attrValues.size())
        return;
    // An empty value is stored here even when empty values delete, so indexes do not shift.
    m_attrValues[index] = value;
    AttributeChanged(m_attrNames[index], value);
}

QString TzpMarkupTag::GetTagText() const
{
    QString text;
    appendTagText(text);
    if (!text.isEmpty() && OnRender)
        OnRender(this, text);
    return text;
}

void TzpMarkupTag::AppendTagText(QString &out) const
{
    // With a handler the tag is built in its own string, so OnRender gets this tag alone and not
    // what out already holds.
    if (OnRender)
        out += GetTagText();
    else
        appendTagText(out);
}

void TzpMarkupTag::appendTagText(QString &text) const
{
    if (GetTagName().isEmpty())
        return;
    text += GetTagKind() == 1 ? QLatin1String("</") : QLatin1String("<");
    text += GetTagName();
    for (int i = 0; i < m_attrNames.size(); ++i) {
        const QString &value = m_attrValues[i];
        text += u' ';
        text += m_attrNames[i];
        // The quote is chosen so the value cannot end early: double by default, single if the
        // value holds a double one. With both, as in 5" x 6', the double quotes become &quot;
        // inside double quotes.
        if (!value.contains(u'"')) {
            text += QLatin1String("=\"");
            text += value;
            text += u'"';
        } else if (!value.contains(u'\'')) {
            text += QLatin1String("='");
            text += value;
            text += u'\'';
        } else {
            QString escaped = value;
            escaped.replace(u'"', QLatin1String("&quot;"));
            text += QLatin1String("=\"");
            text += escaped;
            text += u'"';
        }
    }
    text += GetTagKind() == 2 ? QLatin1String(" />") : QLatin1String(">");
}

void TzpMarkupTag::SetInnerText(const QString &text)
{
    m_innerText = text;
    Changed();
}

// ---- TzpMarkupTagList ----

int TzpMarkupTagList::Add(std::unique_ptr<TzpMarkupTag> tag)
{
    // The list takes ownership of the tag and returns its index.
    m_tags.push_back(std::move(tag));
    return int(m_tags.size()) - 1;
}
