/*
 * Text helpers for reading and writing HTML: entities, blanks, searching, numbers, lists and CSS
 * url values, plus a ring buffer of recent characters and a token parser. Entity decoding and
 * encoding and the no-break space all go through the one shared table from HtmlCodeTable. The
 * search functions count positions from 1 and give -1 for no match, and CopyRange takes positions
 * of the same kind, whereas the loops inside use QString's indexes from 0. Helpers such as
 * ReplaceAll and TakeIntegerToken change the text passed to them.
 */
#include "htmldoc/zpStrings.h"

#include "htmldoc/zpLookupLists.h"

#include <algorithm>

namespace {

// The no-break space is not among these, so NormalizeWhitespace keeps it as an ordinary character.
bool isMarkupSpace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// A decoded reference as text: one character, two for code points beyond U+FFFF; empty for a
// number that is no character.
QString codeToText(int32_t code)
{
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString();
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

} // namespace

// Works in one pass and does not read its own output again, so "&amp;lt;" becomes "&lt;" and not
// "<". An ampersand that starts no known reference is copied alone and the scan goes on right
// after it, so in "a & b &amp;" the second one is still decoded.
QString DecodeEntities(const QString &text)
{
    const TzpHtmlCodeTable &table = HtmlCodeTable();
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'&') {
            const int semi = text.indexOf(u';', i + 1);
            if (semi > 0) {
                int32_t code = -1;
                if (table.DecodeEntity(text.mid(i, semi - i + 1), code)) {
                    const QString decoded = codeToText(code);
                    // A reference to a number that is no character, such as "&#xD800;", stays in
                    // the text as it was written.
                    if (!decoded.isEmpty()) {
                        out += decoded;
                        i = semi + 1;
                        continue;
                    }
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The table decides which characters are encoded; numeric changes just the form, so a listed "&"
// becomes "&#38;" instead of "&amp;". Characters without an entry pass through unchanged, whatever
// their code.
QString EncodeEntities(const QString &text, bool numeric)
{
    const TzpHtmlCodeTable &table = HtmlCodeTable();
    QString out;
    out.reserve(text.size());
    QString entity;
    for (QChar c : text) {
        if (table.CharToEntity(c.unicode(), entity)) {
            if (numeric)
                out += QStringLiteral("&#%1;").arg(int(c.unicode()));
            else
                out += entity;
        } else {
            out += c;
        }
    }
    return out;
}

QString Utf8ToLatin1(const QByteArray &bytes, QChar replacement)
{
    QString out;
    const int n = bytes.size();
    for (int i = 0; i < n;) {
        const uint8_t lead = uint8_t(bytes[i]);
        if (lead < 0x80) {
            out += QChar(lead);
            i += 1;
        } else if (lead <= 0xC3) {
            const uint8_t next = i + 1 < n ? uint8_t(bytes[i + 1]) : 0;
            // The cast keeps the low two bits of the lead byte as the top bits of the result: for
            // C3 A9, C3 shifted by 6 leaves C0, and C0 | 29 is E9, "é".
            out += QChar(char16_t(uint8_t(lead << 6) | (next & 0x3F)));
            i += 2;
        } else {
            // Leads from C4 up stand for characters beyond U+00FF, so the whole sequence, its
            // length read from the lead, becomes one replacement.
            const int length = lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : lead <= 0xF7 ? 4 : lead <= 0xFB ? 5 : 6;
            // A sequence of three or more bytes cut off by the end of the input ends the
            // conversion without a replacement.
            if (length > 2 && i + length > n)
                break;
            out += replacement;
            i += length;
        }
    }
    return out;
}

bool IsSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A run of blanks is remembered and written as one space when the next other character arrives.
// That drops the runs at both ends: " a \n b " becomes "a b".
QString NormalizeWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (QChar c : text) {
        if (isMarkupSpace(c)) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out += u' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

// Trims U+0020 and nothing else, so tabs and line breaks at the ends stay.
QString TrimSpaces(const QString &text)
{
    int first = 0;
    int last = text.size() - 1;
    while (first <= last && text[first] == u' ')
        ++first;
    while (last >= first && text[last] == u' ')
        --last;
    return text.mid(first, last - first + 1);
}

void TrimLeadingBlanks(QString &text)
{
    int i = 0;
    while (i < text.size() && IsSpaceOrTab(text[i]))
        ++i;
    text.remove(0, i);
}

void TrimTrailingBlanks(QString &text)
{
    int i = text.size();
    while (i > 0 && IsSpaceOrTab(text[i - 1]))
        --i;
    text.truncate(i);
}

// Keeps the first character of each run as it is, so a tab followed by spaces stays a tab.
QString CollapseBlankRuns(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (IsSpaceOrTab(text[i]) && i > 0 && IsSpaceOrTab(text[i - 1]))
            continue;
        out += text[i];
    }
    return out;
}

// Each space followed by another becomes a no-break space, so the last of a run stays ordinary:
// three spaces give two no-break spaces and a space.
void SpacePairsToNbsp(QString &text)
{
    const QChar nbsp = HtmlCodeTable().GetNbspChar();
    for (int i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u' ' && text[i + 1] == u' ')
            text[i] = nbsp;
}

void ReplaceTabs(QString &text, QChar c, int count)
{
    // A count below 1 leaves the tabs in place; it does not delete them.
    if (count < 1)
        return;
    text.replace(u'\t', QString(count, c));
}

QString SpaceString(int n)
{
    return n < 1 ? QString() : QString(n, u' ');
}

// Returns the position of the first character from start on that is no space, counted from 1: 3
// for "  a" from 1. Gives -1 when just spaces are left or start lies past the end.
int SkipSpacesFrom(const QString &text, int start)
{
    for (int i = std::max(start, 1); i <= text.size(); ++i)
        if (text[i - 1] != u' ')
            return i;
    return -1;
}

QString CharToStr(QChar c)
{
    return QString(c);
}

bool IsQuoteChar(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool IsWordDelimiter(QChar c)
{
    static const QString delimiters = QStringLiteral("()[]\",;.:-_!?#");
    return delimiters.contains(c);
}

// Sorts characters into blanks (0), punctuation (1) and the rest (2). The apostrophe is no
// delimiter, so "don't" is all class 2; line breaks and no-break spaces fall into class 2 as well.
int CharClass(QChar c)
{
    if (IsSpaceOrTab(c))
        return 0;
    if (IsWordDelimiter(c))
        return 1;
    return 2;
}

bool FindCharForward(const QString &text, QChar c, int start, int &position)
{
    for (int i = std::max(start, 1); i <= text.size(); ++i)
        if (text[i - 1] == c) {
            position = i;
            return true;
        }
    position = -1;
    return false;
}

// Both limits are inclusive and are cut to the text, so a start beyond the end begins at the last
// character.
bool FindCharBackward(const QString &text, QChar c, int lowest, int start, int &position)
{
    for (int i = std::min(start, int(text.size())); i >= std::max(lowest, 1); --i)
        if (text[i - 1] == c) {
            position = i;
            return true;
        }
    position = -1;
    return false;
}

int LastPos(const QString &text, const QString &sub)
{
    if (sub.isEmpty() || sub.size() > text.size())
        return -1;
    const int i = text.lastIndexOf(sub);
    return i < 0 ? -1 : i + 1;
}

bool PosFrom(const QString &text, const QString &sub, int start, int &position)
{
    // An empty sub counts as not found, because indexOf would report a match for it.
    const int i = sub.isEmpty() ? -1 : text.indexOf(sub, std::max(start, 1) - 1);
    position = i < 0 ? -1 : i + 1;
    return i >= 0;
}

// The backward search also returns a position counted from the front: for "  ab " and a set of one
// space, forward gives 3 and backward 4.
int FindFirstCharNotIn(const QString &text, const QString &set, bool forward)
{
    if (forward) {
        for (int i = 0; i < text.size(); ++i)
            if (!set.contains(text[i]))
                return i + 1;
    } else {
        for (int i = text.size() - 1; i >= 0; --i)
            if (!set.contains(text[i]))
                return i + 1;
    }
    return -1;
}

// Both ends are included and cut to the text: 2 to 3 of "abcd" is "bc".
QString CopyRange(const QString &text, int from, int to)
{
    from = std::max(from, 1);
    to = std::min(to, int(text.size()));
    if (to < from)
        return QString();
    return text.mid(from - 1, to - from + 1);
}

QString TextBetweenChars(const QString &text, QChar opening, QChar closing)
{
    const int open = text.indexOf(opening);
    const int close = text.indexOf(closing);
    // Both searches take the first match in the whole text, so a missing closing character, one
    // before the opening one, or one right after it gives an empty result.
    if (open < 0 || close < open + 2)
        return QString();
    return text.mid(open + 1, close - open - 1);
}

void DeleteFirstChar(QString &text)
{
    text.remove(0, 1);
}

void DeleteAll(QString &text, const QString &sub)
{
    if (sub.isEmpty())
        return;
    // Removing a match can join its neighbours into a new one, so this repeats until none is left:
    // taking "ab" from "aabb" leaves "ab", then nothing.
    while (text.contains(sub))
        text.remove(sub);
}

void ReplaceAll(QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return;
    for (int i = 0; i < text.size();) {
        if (QStringView(text).mid(i).startsWith(oldText)) {
            text.replace(i, oldText.size(), newText);
            // Steps over the inserted text, so a newText that contains oldText is not replaced
            // again and the loop ends.
            i += newText.size();
        } else {
            ++i;
        }
    }
}

QString ZeroPad(const QString &text, int length)
{
    return text.size() >= length ? text : QString(length - text.size(), u'0') + text;
}

void AppendSemicolonList(QString &text, const QString &part)
{
    if (text.isEmpty())
        text = part;
    else
        text += u';' + part;
}

// Reads up to the first character that is no hex digit, so "1Fh" gives 31 and "0x10" gives 0. The
// 16-bit value keeps the last four digits: "12345" gives 0x2345.
int HexToInt(const QString &text)
{
    const QString t = TrimSpaces(text);
    uint16_t value = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            break;
        value = uint16_t(value * 16 + digit);
    }
    return value;
}

QString ByteToHex(uint8_t value)
{
    static const char digits[] = "0123456789abcdef";
    return QString(QChar(digits[value >> 4])) + QChar(digits[value & 15]);
}

// Accepts leading spaces, a sign and a hex prefix ($, x or 0x), then digits up to the very end; a
// trailing space makes it fail. On failure value is left untouched.
bool TryStrToIntValue(const QString &text, int32_t &value)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (hex && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        // Checking after each digit keeps the 64-bit magnitude from wrapping. Decimal allows
        // 0x80000000 here for the sake of -2147483648; without the minus sign it is refused below.
        if (magnitude > (hex ? 0xFFFFFFFFull : 0x80000000ull))
            return false;
    }
    if (hex) {
        // Hexadecimal takes all 32 bits, as in the number syntax of the class library.
        const uint32_t bits = uint32_t(magnitude);
        // All 32 bits are taken as they are, so "$FFFFFFFF" gives -1.
        value = int32_t(negative ? 0u - bits : bits);
        return true;
    }
    if (!negative && magnitude > 0x7FFFFFFFull)
        return false;
    value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    return true;
}

// Cuts the number before the first comma off the text: "12, 7" gives 12 and leaves " 7", and
// without a comma the text ends up empty. On failure the text is unchanged and value is 0.
bool TakeIntegerToken(QString &text, int32_t &value)
{
    const int comma = text.indexOf(u',');
    QString part;
    QString rest;
    if (comma >= 1) {
        part = TrimSpaces(text.left(comma));
        rest = text.mid(comma + 1);
    } else {
        part = TrimSpaces(text);
    }
    int32_t v = 0;
    if (!TryStrToIntValue(part, v)) {
        value = 0;
        return false;
    }
    value = v;
    text = rest;
    return true;
}

TStringArray SplitAndTrim(const QString &text, QChar separator)
{
    TStringArray parts;
    // split would give one empty part for an empty text; here the result has no parts. Empty parts
    // between separators are kept.
    if (text.isEmpty())
        return parts;
    for (const QString &p : text.split(separator))
        parts.append(TrimSpaces(p));
    return parts;
}

QString StringsToCrLfText(const TStringList &lines)
{
    QString out;
    for (const QString &line : lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

std::unique_ptr<TStringList> CrLfTextToStrings(const QString &text)
{
    auto list = std::make_unique<TStringList>();
    QStringList parts = text.split(QLatin1String("\r\n"));
    // StringsToCrLfText ends every line with a break, so splitting leaves one empty piece at the
    // end; dropping it restores the same lines. An empty text gives an empty list.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (const QString &p : parts)
        list->Add(p);
    return list;
}

// Accepts the double-quoted form, with spaces allowed around each piece: URL( " a.png " ) gives
// "a.png". Unquoted and single-quoted addresses give an empty string.
QString ExtractCssUrl(const QString &value)
{
    const QString v = TrimSpaces(value);
    if (!v.startsWith(QLatin1String("url"), Qt::CaseInsensitive))
        return QString();
    const QString rest = TrimSpaces(v.mid(3));
    if (rest.size() <= 4 || !rest.startsWith(u'(') || !rest.endsWith(u')'))
        return QString();
    const QString inner = TrimSpaces(rest.mid(1, rest.size() - 2));
    // The length check keeps a lone quote from serving as both the opening and the closing one.
    if (inner.size() < 2 || !inner.startsWith(u'"') || !inner.endsWith(u'"'))
        return QString();
    return TrimSpaces(inner.mid(1, inner.size() - 2));
}

// ---- TzpStringRingBuffer ----

TzpStringRingBuffer::TzpStringRingBuffer(int capacity) : m_capacity(std::clamp(capacity, 1, 255)) {}

void TzpStringRingBuffer::Add(QChar c)
{
    if (m_count < m_capacity) {
        m_buffer[(m_oldest + m_count) % m_capacity] = c;
        ++m_count;
    } else {
        // When full, the oldest character's place takes the new one and the start moves on: with
        // capacity 3, "abcd" is stored as d, b, c with the oldest at 1, and GetText reads "bcd".
        m_buffer[m_oldest] = c;
        m_oldest = (m_oldest + 1) % m_capacity;
    }
}

QString TzpStringRingBuffer::GetText() const
{
    QString out;
    out.reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        out += m_buffer[(m_oldest + i) % m_capacity];
    return out;
}

// ---- TzpTokenParser ----

bool TzpTokenParser::NextToken(QChar delimiter, QString &token)
{
    // m_position counts from 1 and is kept between calls. Delimiters are skipped first, so runs of
    // them make no empty tokens: "a,,b" gives "a", "b", then false with an empty token.
    const int n = m_text.size();
    while (m_position <= n && m_text[m_position - 1] == delimiter)
        ++m_position;
    const int start = m_position;
    while (m_position <= n && m_text[m_position - 1] != delimiter)
        ++m_position;
    token = m_text.mid(start - 1, m_position - start);
    return !token.isEmpty();
}
