#pragma once
// What the editor actions ask of the control and the span operation they need that the
// control does not offer itself. Read from the layout (the caret's block and its lines), so the
// idle-time updates of the actions stay cheap.
#include <QString>
#include <QStringList>
#include <cstdint>

class TzpHTMLEditBase;
struct TzpChunkElement;

namespace zpEditorQueries {
// There is a block around the caret (a paragraph, heading, list item, cell...).
bool HasBlockAroundCursor(TzpHTMLEditBase &edit);
// The alignment of the caret's block (1 left, 2 center, 3 right, 4 justify; 0 none).
int32_t CaretBlockAlignment(TzpHTMLEditBase &edit);
// Names of the inline elements open at the caret, innermost last.
QStringList SpansAroundCursor(TzpHTMLEditBase &edit);
// Names of the inline elements around any selected character.
QStringList SpansAroundSelection(TzpHTMLEditBase &edit);
// The texts of the elements of the name around selected characters ("<b>", "<b class=...>").
QStringList SelectedTagTexts(TzpHTMLEditBase &edit, const QString &name);
// Takes the innermost element of the tag's name that encloses the caret off its content; the
// caret keeps its place. False when none encloses it.
bool RemoveTagAroundCursor(TzpHTMLEditBase &edit, const QString &tagText);
// The opening tag of the link whose text lies under a document point; none when no link
// character is there.
TzpChunkElement *LinkAt(TzpHTMLEditBase &edit, int32_t ax, int32_t ay);
} // namespace zpEditorQueries
