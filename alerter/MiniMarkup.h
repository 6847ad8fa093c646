#pragma once
// The small markup of alert texts. Exactly four constructs are markup: <b>…</b>, <br>, &nbsp; and
// <IND x="n"> (tag names in any letter case). Every other character, tag or entity is shown as the
// literal text it is: a datagram comes from outside and must never turn into links, pictures or
// rich text. The text is laid out and painted by our own code, not by a rich-text engine.
// Bidirectional control characters (U+202E and its kind) are dropped, so that a text cannot
// reorder what the reader sees.

#include <QList>
#include <QString>

class QFont;
class QPainter;
class QRect;

namespace plat {

struct MarkupRun {
    enum class Kind { Text, Break, Indent };
    Kind kind = Kind::Text;
    QString text;    // Text: the characters to show; &nbsp; has become U+00A0
    bool bold = false;
    int indent = 0;  // Indent: pixels from the left edge of the text area

    bool operator==(const MarkupRun &) const = default;
};

// The explicit direction marks, embeddings, overrides and isolates of Unicode.
bool IsBidiControl(QChar c);

// Splits markup into runs. Neighbouring characters of the same weight share one Text run.
QList<MarkupRun> ParseMiniMarkup(const QString &markup);

struct PlacedWord {
    QString text;
    bool bold = false;
    int x = 0;     // pixels from the left edge of the text area
    int line = 0;  // 0-based line number
};

struct MarkupLayout {
    QList<PlacedWord> words;
    int lines = 1;
};

// Places the runs in lines of the given width: ordinary white space collapses to one space and is
// where lines may wrap; a word wider than the whole line is cut where it has to be.
MarkupLayout LayoutMiniMarkup(const QList<MarkupRun> &runs, const QFont &font, int width);

// Lays the markup out in the area and paints it, clipped to the area.
void PaintMiniMarkup(QPainter &painter, const QRect &area, const QString &markup, const QFont &font);
// Paints a layout made for the area's width (LayoutMiniMarkup), clipped to the area.
void PaintMarkupLayout(QPainter &painter, const QRect &area, const MarkupLayout &layout, const QFont &font);

} // namespace plat
