#pragma once
// Lays out the HTML text the editor saves: each block tag on a line of its own, block content
// indented by nesting depth, a blank line after each top-level block, long lines wrapped at
// spaces. Only line breaks and spaces change: breaks and indentation are added, spaces at the
// start of a line are dropped, and a space on a line that is already too long becomes a break.
// Line breaks written are CR LF.
#include <QString>
#include <cstdint>

class TzpHtmlBeautifier {
public:
    TzpHtmlBeautifier(int32_t indentationSize, int32_t lineLength);
    QString Beautify(const QString &html);

private:
    void append(QChar c);
    void append(const QString &text);
    void newLine();
    void writeIndentation();
    bool lineIsEmpty() const { return !m_lineHasContent; }
    qsizetype lineLength() const { return m_output.size() - m_lineStart; }

    int32_t m_indentationSize;
    int32_t m_lineLength;
    QString m_output;
    int32_t m_level = 0;
    qsizetype m_lineStart = 0;     // where the current line begins: after the last CR LF
    bool m_lineHasContent = false; // the current line holds something but blanks
};

QString BeautifyHtml(const QString &html, int32_t indentationSize, int32_t lineLength);
