/*
 * Makes one pass over the HTML, copying tags whole and text character by character, with breaks
 * and indentation added around block tags. All output goes through append, which tracks where the
 * current line starts and whether it holds content; indenting, dropping spaces and wrapping rest
 * on these and the nesting level. Beautify resets this state first, so one object can lay out
 * several texts in turn.
 */
#include "htmldoc/zpHtmlBeautifier.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpTagParser.h"

namespace {

bool isBlockName(const QString &name)
{
    const uint8_t id = TagNameToId(name);
    return id >= zpTag::H1 && id <= zpTag::Th; // h1-h6, p, div, blockquote, ul, ol, li, table, tr, td, th
}

} // namespace

TzpHtmlBeautifier::TzpHtmlBeautifier(int32_t indentationSize, int32_t lineLength)
    : m_indentationSize(indentationSize), m_lineLength(lineLength)
{
}

void TzpHtmlBeautifier::append(QChar c)
{
    m_output += c;
    // Only the full CR LF pair ends a line: the CR counts as content for a moment, and the LF
    // after it clears that again.
    if (c == u'\n' && m_output.size() >= 2 && m_output[m_output.size() - 2] == u'\r') {
        m_lineStart = m_output.size();
        m_lineHasContent = false;
    } else if (c != u' ') {
        m_lineHasContent = true;
    }
}

void TzpHtmlBeautifier::append(const QString &text)
{
    for (QChar c : text)
        append(c);
}

void TzpHtmlBeautifier::newLine()
{
    append(u'\r');
    append(u'\n');
}

void TzpHtmlBeautifier::writeIndentation()
{
    const qsizetype indentation = qsizetype(m_level) * m_indentationSize;
    // A line with content is ended first. On a blank line the spaces already there count: at level
    // 2 and size 4, a line of 4 blanks gets 4 more.
    if (!lineIsEmpty())
        newLine();
    while (lineLength() < indentation)
        append(u' ');
}

QString TzpHtmlBeautifier::Beautify(const QString &html)
{
    m_output.clear();
    m_output.reserve(html.size() + html.size() / 4);
    m_level = 0;
    m_lineStart = 0;
    m_lineHasContent = false;
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = html[i];
        if (c == u'<') {
            const qsizetype close = html.indexOf(u'>', i + 1);
            if (close < 0) {
                append(html.mid(i));
                break;
            }
            const QString tagText = html.mid(i, close - i + 1);
            const TzpMarkupTag tag(tagText);
            const bool block = isBlockName(tag.GetTagName());
            if (block && tag.GetTagKind() == zpTagOpening) {
                writeIndentation();
                append(tagText);
                newLine();
                ++m_level;
            } else if (block && tag.GetTagKind() == zpTagClosing) {
                // The level drops before indenting, so the closing tag lines up with its opening
                // tag.
                --m_level;
                writeIndentation();
                append(tagText);
                if (m_level == 0) {
                    newLine();
                    newLine();
                }
            } else {
                if (lineIsEmpty())
                    writeIndentation();
                append(tagText);
            }
            i = close;
        } else if (c == u' ') {
            if (lineIsEmpty())
                continue;
            if (lineLength() > m_lineLength)
                newLine();
            else
                append(c);
        } else {
            if (lineIsEmpty())
                writeIndentation();
            append(c);
        }
    }
    return std::move(m_output);
}

QString BeautifyHtml(const QString &html, int32_t indentationSize, int32_t lineLength)
{
    return TzpHtmlBeautifier(indentationSize, lineLength).Beautify(html);
}
