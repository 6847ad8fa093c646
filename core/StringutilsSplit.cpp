// Splitting, number checks, CSV fields and the mailbox splitter of TStringutils.
#include "core/Stringutils.h"

#include <limits>

// Scans once and treats delimiters as a set of single characters, not as one separator text. "a, b
// ,c " split at "," gives "a", " b " and "c". With keepEmptyPieces "a,,b" gives an empty middle
// piece, but "a," still gives just "a".
TStringList TStringutils::SplitString(const QString &text, const QString &delimiters, bool lineBreaksToSpaces,
                                      bool keepEmptyPieces)
{
    TStringList out;
    const QString s = lineBreaksToSpaces ? LineBreaksToSpaces(text) : text;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!delimiters.contains(s[i]))
            continue;
        const QString piece = s.mid(start, i - start);
        if (keepEmptyPieces || !piece.isEmpty())
            out.Add(piece);
        start = i + 1;
    }
    const QString last = s.mid(start).trimmed();
    if (!last.isEmpty())
        out.Add(last);
    return out;
}

// Keeps empty pieces, the last one too, so the result has one entry more than there are
// separators: "a;,b" gives "a", "" and "b", and an empty text gives one empty entry.
TStringList TStringutils::SplitOnCommaOrSemicolon(const QString &text)
{
    TStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u',' || text[i] == u';') {
            out.Add(text.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    out.Add(text.mid(start).trimmed());
    return out;
}

bool TStringutils::HasRepeatedWord(const QString &text)
{
    TStringList words = SplitString(text, QStringLiteral(" "), true, true);
    // Sorting puts equal words side by side, so comparing neighbours is enough: "The cat the"
    // becomes cat, The, the.
    words.Sort(); // without regard to case
    for (int i = 1; i < words.Count(); ++i)
        if (words.CompareStrings(words[i - 1], words[i]) == 0)
            return true;
    return false;
}

// Checks characters, not the form of the number: "1-2" and "-" pass, which is why StrToIntDef
// parses the text again.
bool TStringutils::IsNumber(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (!(c >= u'0' && c <= u'9') && c != u'-')
            return false;
    return true;
}

// Accepts ASCII letters alone; an inner blank, an accented letter or an empty text gives false.
bool TStringutils::IsLettersOnly(const QString &text)
{
    const QString s = text.trimmed().toLower();
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'a' || c > u'z')
            return false;
    return true;
}

bool TStringutils::IsAlphaNumeric(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

int TStringutils::StrToIntDef(const QString &text, int defaultValue)
{
    // Trims before checking, so "12 " passes here and is turned down by the digit loop below.
    if (!IsNumber(text))
        return defaultValue;
    // The decimal conversion skips leading blanks but nothing after the digits.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    // A lone "-" ends here.
    if (i == text.size())
        return defaultValue;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return defaultValue;
        value = value * 10 + (c.unicode() - u'0');
        // Stopping just past 2147483648 keeps the next multiplication by ten well inside 64 bits.
        // The extra 1 lets the digits of -2147483648 through; the same digits without a sign fail
        // the range check after the loop.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return defaultValue;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return defaultValue;
    return int(value);
}

QString TStringutils::IntToStrSafe(int value) { return QString::number(value); }

QString TStringutils::BoolToText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

void TStringutils::ParseCsvFields(const QString &text, TTextFieldList &list)
{
    // The lines hold bare pointers to the fields, so they go before the fields are destroyed.
    list.Clear();
    list.m_fields.clear();
    // A NUL ends the record, as it ends the C text the record was read from.
    const qsizetype n = text.indexOf(QChar(0)) >= 0 ? text.indexOf(QChar(0)) : text.size();
    auto isSkippable = [&](qsizetype k) { return k < n && text[k].unicode() >= 1 && text[k].unicode() <= 32; };
    auto addField = [&](const QString &value) {
        auto field = std::make_unique<TTextField>();
        field->Text = value;
        // The pointer stays valid after the move and when the vector grows, because the field
        // itself lives on the heap.
        list.AddObject(QString(), field.get());
        list.m_fields.push_back(std::move(field));
    };
    qsizetype i = 0;
    while (isSkippable(i))
        ++i;
    while (i < n) {
        QString value;
        // Inside quotes, commas and blanks belong to the value and a doubled quote stands for one:
        // "a ""b"", c" in quotes gives a "b", c. Without a closing quote the value runs to the end
        // of the record.
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
        } else {
            while (i < n && text[i].unicode() > 32 && text[i] != u',')
                value += text[i++];
        }
        addField(value);
        while (isSkippable(i))
            ++i;
        if (i < n && text[i] == u',') {
            ++i;
            // A comma as the very last character still announces a field, so "a," gives "a" and an
            // empty one.
            if (i == n)
                addField(QString());
            while (isSkippable(i))
                ++i;
        }
    }
}

TStringList TStringutils::SplitMailbox(const QString &fileName)
{
    TStringList lines;
    lines.LoadFromFile(fileName);
    TStringList out;
    QString message;
    for (const QString &line : lines) {
        // Only a separator line, one that begins with "From ", starts a message; a "From " inside a
        // body line (quoted text, a header value) does not.
        if (line.startsWith(QLatin1String("From "))) {
            // Nothing has been gathered at the first separator, so no empty message is added.
            // Lines ahead of it would form a message of their own.
            if (!message.isEmpty())
                out.Add(message + QStringLiteral("\r\n"));
            message.clear();
        } else {
            message += line + QStringLiteral("\r\n");
        }
    }
    // No separator follows the last message, so it is added here, with the same extra CR LF as the
    // others.
    if (!message.isEmpty())
        out.Add(message + QStringLiteral("\r\n"));
    return out;
}
