/*
 * Converts between HTML text and the clipboard's byte-offset format, and cuts plain text into
 * paragraphs. Building puts a fixed-width header before the UTF-8 HTML and then overwrites its
 * placeholders in place, so the offsets, which count from the first header byte, stay valid.
 * Extraction reads the header lines back and slices the same bytes. The paragraph splitter shares
 * no state with either.
 */
#include "htmldoc/zpClipboard.h"

#include "htmldoc/zpGlobals.h"
#include "htmldoc/zpStrings.h"

namespace {

// The runs of ones and twos are placeholders that BuildHtmlFormatText searches for. They must stay
// distinct and nine characters wide, or replacing them would shift the HTML behind them.
const char kHeader[] = "Version:1.0\r\n"
                       "StartHTML:000000000\r\n"
                       "EndHTML:000000000\r\n"
                       "StartFragment:111111111\r\n"
                       "EndFragment:222222222\r\n"
                       "StartSelection:000000000\r\n"
                       "EndSelection:000000000\r\n"
                       "SourceURL:\r\n";

// The UTF-8 length of the first count characters; a count that would split a surrogate pair
// takes the whole pair when rounding up, none of it when rounding down.
qsizetype utf8Length(const QString &text, qsizetype count, bool roundUp)
{
    if (count > 0 && count < text.size() && text[count - 1].isHighSurrogate() &&
        text[count].isLowSurrogate())
        count += roundUp ? 1 : -1;
    // Positions count UTF-16 units while the header needs bytes, so the prefix is converted and
    // measured: "é" is one unit but two bytes.
    return QStringView(text).left(count).toUtf8().size();
}

void putOffset(QByteArray &text, const char *placeholder, qsizetype value)
{
    // Zero padding to nine digits keeps the header length unchanged: 166 becomes "000000166".
    const QByteArray digits = QByteArray::number(qlonglong(value)).rightJustified(9, '0');
    // The first match is the header's own placeholder, even if the HTML contains the same digits.
    const qsizetype at = text.indexOf(placeholder);
    text.replace(at, 9, digits);
}

} // namespace

QByteArray BuildHtmlFormatText(const QString &html, int fragmentStart, int fragmentEnd)
{
    // An empty fragment passes with fragmentEnd one below fragmentStart, so 1 and 0 are valid even
    // for empty HTML.
    if (fragmentStart < 1 || fragmentEnd < fragmentStart - 1 || fragmentEnd > html.size())
        throw EzpHtmlEditException(
            QStringLiteral("BuildHtmlFormatText: fragment %1..%2 outside the HTML text!")
                .arg(fragmentStart)
                .arg(fragmentEnd));
    QByteArray text(kHeader);
    const qsizetype headerLength = text.size();
    text += html.toUtf8();
    text += "\r\n";
    // The start rounds down and the end rounds up, so a fragment touching half a surrogate pair
    // includes the whole pair. With the 163-byte header and "<b>é</b>", fragment 4..4 gives start
    // 166 and end 168, the end being exclusive.
    const qsizetype start = headerLength + utf8Length(html, fragmentStart - 1, false);
    const qsizetype end = headerLength + utf8Length(html, fragmentEnd, true);
    putOffset(text, "111111111", start);
    putOffset(text, "222222222", end);
    return text;
}

QByteArray ExtractHtmlFragment(const QByteArray &clipboardText)
{
    bool haveStart = false;
    bool haveEnd = false;
    int32_t start = 0;
    int32_t end = 0;
    const qsizetype n = clipboardText.size();
    qsizetype pos = 0;
    while (pos < n && !(haveStart && haveEnd)) {
        qsizetype lineEnd = pos;
        while (lineEnd < n && clipboardText[lineEnd] != '\r' && clipboardText[lineEnd] != '\n')
            ++lineEnd;
        // Latin-1 maps each byte to one character, so any header bytes can be converted.
        const QString line = QString::fromLatin1(clipboardText.mid(pos, lineEnd - pos));
        pos = lineEnd;
        if (pos < n && clipboardText[pos] == '\r')
            ++pos;
        if (pos < n && clipboardText[pos] == '\n')
            ++pos;
        const int colon = line.indexOf(u':');
        // A line without a colon ends the header, which keeps the scan from running on through
        // such content.
        if (colon < 0)
            break;
        const QString name = TrimSpaces(line.left(colon));
        const QString value = TrimSpaces(line.mid(colon + 1));
        int32_t number = 0;
        if (name.compare(QLatin1String("StartFragment"), Qt::CaseInsensitive) == 0) {
            // A value that is no number leaves its flag unset, so a later line of the same name
            // can still supply it.
            if (TryStrToIntValue(value, number)) {
                start = number;
                haveStart = true;
            }
        } else if (name.compare(QLatin1String("EndFragment"), Qt::CaseInsensitive) == 0) {
            if (TryStrToIntValue(value, number)) {
                end = number;
                haveEnd = true;
            }
        }
    }
    // Offsets come from another program: they are used only when they lie within the text.
    if (!haveStart || !haveEnd || start < 0 || end < start || end > n)
        return QByteArray();
    return clipboardText.mid(start, end - start);
}

std::unique_ptr<TStringList> SplitPlainTextIntoParagraphs(const QString &text)
{
    auto result = std::make_unique<TStringList>();
    QString line;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t') {
            // Only the first blank of a run is kept, and none at the start of a line.
            if (!line.isEmpty() && !IsSpaceOrTab(line.back()))
                line += c;
        } else if (c == u'\n') {
            // carriage returns end the lines
        } else if (c == u'\r') {
            TrimTrailingBlanks(line);
            if (!line.isEmpty())
                result->Add(line + u'\r');
            line.clear();
            // In "a\r\n\r\nb" the return after "a" sees another two places on and adds the empty
            // paragraph, giving "a\r", "\r", "b".
            if (i + 2 < n && text[i + 2] == u'\r')
                result->Add(QStringLiteral("\r"));
        } else {
            line += c;
        }
    }
    // The last line has no return to close it, so it is added here without one.
    TrimTrailingBlanks(line);
    if (!line.isEmpty())
        result->Add(line);
    return result;
}
