/*
 * Turns alert markup into painted words in three steps: parsing into runs, placing the words of
 * the runs on lines, and drawing them. The parser rejects nothing, because what it does not
 * recognise becomes text. A layout holds positions measured for one font and width, so painting
 * needs the same font and an area of that width; a caller may then keep the layout and paint it
 * repeatedly. PaintMiniMarkup does all three steps at once and keeps nothing.
 */
#include "alerter/MiniMarkup.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <QRegularExpression>

#include <algorithm>

namespace plat {

namespace {

constexpr QChar kNbsp(0x00A0);
constexpr int kMaxIndent = 9999;
constexpr qsizetype kMaxTagLength = 32;

void AppendText(QList<MarkupRun> &runs, QStringView text, bool bold)
{
    // The parser hands over one UTF-16 unit at a time, so testing a single unit catches each
    // control. Dropping it here also lets the text on both sides stay in one run.
    if (text.size() == 1 && IsBidiControl(text[0]))
        return;
    if (!runs.isEmpty() && runs.last().kind == MarkupRun::Kind::Text && runs.last().bold == bold) {
        runs.last().text += text;
        return;
    }
    MarkupRun run;
    run.text = text.toString();
    run.bold = bold;
    runs.append(run);
}

// The characters of one piece of a word, measured one by one: a surrogate pair stays together.
qsizetype CharLength(const QString &text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// Collapsible white space; U+00A0 is not, so that &nbsp; keeps its width and never wraps.
bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

bool IsBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

QList<MarkupRun> ParseMiniMarkup(const QString &markup)
{
    // The value may be quoted (group 1) or bare (group 2). A quote on one side only, or five
    // digits, fails the match, and the tag is shown as text.
    static const QRegularExpression indTag(
        QString::fromLatin1(R"re(^<ind\s+x\s*=\s*(?:"(\d{1,4})"|(\d{1,4}))\s*>$)re"),
        QRegularExpression::CaseInsensitiveOption);

    QList<MarkupRun> runs;
    bool bold = false;
    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar c = markup[i];
        if (c == u'<') {
            // Known tags are short: look no further, so a text full of '<' stays cheap.
            const qsizetype end = QStringView(markup).mid(i, kMaxTagLength).indexOf(u'>');
            const qsizetype close = end < 0 ? -1 : i + end;
            if (close > i) {
                const QString tag = markup.mid(i, close - i + 1);
                const QString lower = tag.toLower();
                bool known = true;
                if (lower == u"<b>") {
                    bold = true;
                } else if (lower == u"</b>") {
                    bold = false;
                } else if (lower == u"<br>" || lower == u"<br/>" || lower == u"<br />") {
                    runs.append(MarkupRun{MarkupRun::Kind::Break, {}, false, 0});
                } else if (const auto m = indTag.match(tag); m.hasMatch()) {
                    const QString digits = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
                    runs.append(MarkupRun{MarkupRun::Kind::Indent, {}, false,
                                          std::min(digits.toInt(), kMaxIndent)});
                } else {
                    // Only the '<' of an unknown tag is used up as text; scanning resumes at the
                    // next character, so a known tag right behind a stray '<' is still found.
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        } else if (c == u'&' && QStringView(markup).mid(i, 6).compare(u"&nbsp;", Qt::CaseInsensitive) == 0) {
            AppendText(runs, QStringView(&kNbsp, 1), bold);
            i += 6;
            continue;
        }
        AppendText(runs, QStringView(markup).mid(i, 1), bold);
        ++i;
    }
    return runs;
}

MarkupLayout LayoutMiniMarkup(const QList<MarkupRun> &runs, const QFont &font, int width)
{
    QFont boldFont(font);
    boldFont.setBold(true);
    const QFontMetrics plain(font);
    const QFontMetrics strong(boldFont);
    const QFontMetricsF plainF(font);
    const QFontMetricsF strongF(boldFont);
    width = std::max(width, 1);

    MarkupLayout layout;
    int x = 0;
    int line = 0;
    // Set by white space and used up by the next word, whose weight decides the width of the
    // space. It survives a change of run, so a plain and a bold word touch unless white space
    // stood between them.
    bool pendingSpace = false;

    auto place = [&](const QString &word, bool bold) {
        const QFontMetrics &fm = bold ? strong : plain;
        int space = (pendingSpace && x > 0) ? fm.horizontalAdvance(u' ') : 0;
        pendingSpace = false;
        int advance = fm.horizontalAdvance(word);
        // At width 100 with x 70, a space of 4 and a word of 30 reach 104, so the word starts the
        // next line without its space. At x 0 nothing wraps, which avoids an empty line before a
        // word that is too wide anyway.
        if (x > 0 && x + space + advance > width) {
            ++line;
            x = 0;
            space = 0;
        }
        if (x == 0 && advance > width && word.size() > 1) {
            // A word wider than a whole line is cut into pieces that fit (at least one character
            // each), measuring each character once.
            const QFontMetricsF &fmF = bold ? strongF : plainF;
            qsizetype start = 0;
            qreal pieceWidth = 0;
            // With width 50 and characters 20 wide, "abcde" becomes "ab", "cd" and "e" on three
            // lines, and the next word continues behind the "e". The test i > start guarantees
            // progress even when one character is wider than the line.
            for (qsizetype i = 0; i < word.size();) {
                const qsizetype n = CharLength(word, i);
                const qreal w = fmF.horizontalAdvance(word.mid(i, n));
                if (i > start && pieceWidth + w > width) {
                    layout.words.append(PlacedWord{word.mid(start, i - start), bold, 0, line});
                    ++line;
                    start = i;
                    pieceWidth = 0;
                }
                pieceWidth += w;
                i += n;
            }
            layout.words.append(PlacedWord{word.mid(start), bold, 0, line});
            x = fm.horizontalAdvance(layout.words.last().text);
            return;
        }
        layout.words.append(PlacedWord{word, bold, x + space, line});
        x += space + advance;
    };

    for (const MarkupRun &run : runs) {
        switch (run.kind) {
        case MarkupRun::Kind::Break:
            ++line;
            x = 0;
            pendingSpace = false;
            break;
        case MarkupRun::Kind::Indent:
            // An indent beyond the edge stops at width, so a following word with any advance wraps
            // to the next line: at width 200, an indent of 300 gives x 200.
            x = std::clamp(run.indent, 0, width);
            pendingSpace = false;
            break;
        case MarkupRun::Kind::Text: {
            qsizetype i = 0;
            const QString &t = run.text;
            while (i < t.size()) {
                if (IsSpace(t[i])) {
                    while (i < t.size() && IsSpace(t[i]))
                        ++i;
                    pendingSpace = true;
                    continue;
                }
                qsizetype end = i;
                while (end < t.size() && !IsSpace(t[end]))
                    ++end;
                place(t.mid(i, end - i), run.bold);
                i = end;
            }
            break;
        }
        }
    }
    layout.lines = line + 1;
    return layout;
}

void PaintMiniMarkup(QPainter &painter, const QRect &area, const QString &markup, const QFont &font)
{
    PaintMarkupLayout(painter, area, LayoutMiniMarkup(ParseMiniMarkup(markup), font, area.width()), font);
}

void PaintMarkupLayout(QPainter &painter, const QRect &area, const MarkupLayout &layout, const QFont &font)
{
    QFont boldFont(font);
    boldFont.setBold(true);
    const QFontMetrics plain(font);
    const QFontMetrics strong(boldFont);
    // Both weights share one line height and one ascent, so plain and bold words on a line sit on
    // the same baseline.
    const int lineHeight = std::max(plain.lineSpacing(), strong.lineSpacing());
    const int ascent = std::max(plain.ascent(), strong.ascent());

    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    for (const PlacedWord &word : layout.words) {
        const int top = area.top() + word.line * lineHeight;
        // Layout appends words with line numbers that do not decrease, so all later words lie
        // below the area too.
        if (top > area.bottom())
            break;
        painter.setFont(word.bold ? boldFont : font);
        // Words are placed left to right; right-to-left letters within a word keep their order.
        painter.drawText(QPoint(area.left() + word.x, top + ascent), word.text);
    }
    painter.restore();
}

} // namespace plat
