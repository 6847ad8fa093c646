// Formats that wait at the caret: an empty element pair holds the caret, so the next typed
// text goes inside it. The clean-up of the caret's block keeps such a pair (the caret stands
// between its tags); moving the caret away drops it (DropPendingFormats).
#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStyleSheets.h"
#include "htmledit/zpEditorQueries.h"
#include "htmledit/zpListKeys.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpSpans.h"

namespace {

using E = TzpDataChunk;

QString spanTagText(const QString &style)
{
    return QStringLiteral("<span style=\"%1\">").arg(style);
}

// The bits of styles add up: 1 bold, 2 italic, 4 underline, so 5 gives bold and underlined.
// GetFontStyleState reports its result in the same bits. The extra declarations come last and
// bring no leading semicolon of their own.
QString fontStyle(const QString &family, int sizePt, TColor color, int styles, const QString &extra)
{
    QString style = QStringLiteral("font-family:%1;font-size:%2pt;color:%3")
                        .arg(family)
                        .arg(sizePt)
                        .arg(ColorToCssColor(color));
    if (styles & 1)
        style += QStringLiteral(";font-weight:bold");
    if (styles & 2)
        style += QStringLiteral(";font-style:italic");
    if (styles & 4)
        style += QStringLiteral(";text-decoration:underline");
    if (!extra.isEmpty())
        style += u';' + extra;
    return style;
}

// Either colour may be zpColorNone and is then left out. With both left out the result is empty,
// which the callers take as nothing to apply.
QString colorStyle(TColor text, TColor background)
{
    QStringList parts;
    if (text != zpColorNone)
        parts << QStringLiteral("color:") + ColorToCssColor(text);
    if (background != zpColorNone)
        parts << QStringLiteral("background-color:") + ColorToCssColor(background);
    return parts.join(u';');
}

} // namespace

// Each round removes the pair directly around the caret, so nested pairs go from the inside out:
// with <b><i>|</i></b> the i pair goes first, which makes the b tags the caret's neighbours for
// the next round.
void DropPendingFormats(TzpDataChunk &chunk, int32_t keepElementId)
{
    for (int guard = 0; guard < 100 && chunk.IsCaretInEmptyInlinePair(); ++guard) {
        TzpChunkElement *caret = chunk.FindCaret();
        TzpChunkElement *opening = caret->Prev;
        TzpChunkElement *closing = caret->Next;
        // A match on either tag's id ends the whole loop, so the pairs outside the kept one stay
        // as well.
        if (opening->Id == keepElementId || closing->Id == keepElementId ||
            chunk.FindMatchingTag(opening, closing) != closing)
            return;
        chunk.DeleteElement(opening, true);
        chunk.DeleteElement(closing, true);
    }
}

// Removes the empty inline pairs that stand directly before the element, walking left one pair per
// round; the element itself stays, so its Prev leads to the next candidate. A pair that holds
// another pair ends the walk, because the tag before its closing tag is then a closing tag too.
void DropEmptyPairsBefore(TzpDataChunk &chunk, TzpChunkElement *element)
{
    for (int guard = 0; element && guard < 100; ++guard) {
        TzpChunkElement *closing = element->Prev;
        TzpChunkElement *opening = closing ? closing->Prev : nullptr;
        if (!E::IsInlineOpenTag(opening) || E::TagKindOf(closing) != zpTagClosing ||
            chunk.FindMatchingTag(opening, closing) != closing)
            return;
        chunk.DeleteElement(opening, true);
        chunk.DeleteElement(closing, true);
    }
}

// False means the message is not for this handler. True means it was taken, also when no caret
// could be placed or the text gave no tag pair and the chunk got no new tags.
bool HandleFormatEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message)
{
    TzpHTMLEditBase *editor = node.Editor();
    if (!editor || message.Id != zpEdit::InsertTagPair)
        return false;
    if (!chunk.HasCaret())
        chunk.PlaceCaretAtStart();
    if (chunk.HasCaret())
        chunk.EnsureCaretInTextBlock(editor->StyleCallbacks);
    // Looked up only after the two steps above, since they may place the caret or change where it
    // stands.
    TzpChunkElement *caret = chunk.FindCaret();
    if (!caret)
        return true;
    std::unique_ptr<TzpHtmlTag> opening, closing;
    E::MakeTagPairFromText(editor->StyleCallbacks, message.Text1, opening, closing);
    if (!opening || !closing)
        return true;
    // The last argument picks the side of the caret: the opening tag goes before it and the
    // closing tag after it, which leaves the caret inside the empty pair, as in <b>|</b>.
    chunk.InsertTag(std::move(opening), caret, false);
    chunk.InsertTag(std::move(closing), caret, true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The editor's operations

void TzpHTMLEditBase::InsertTagPairAtCaret(const QString &tagText)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || !CaretTextNode())
        return;
    // The snapshot comes before the selection is cleared and the document edited, so that it holds
    // the state from before the command.
    TakeSnapshot();
    if (HasSelection())
        ClearSelection();
    TzpMessage edit(zpRouteDirect, zpEdit::InsertTagPair, nullptr);
    edit.Text1 = tagText;
    EditDocument(edit, false);
}

// With a selection, the element is wrapped around it or taken off, depending on whether its name
// is among the spans around the selection. With only a caret, the span around it is removed, or an
// empty pair is inserted for the text typed next. The helpers called here can take the document
// lock again, as InsertTagPairAtCaret does, so the lock has to allow nesting.
void TzpHTMLEditBase::ToggleInlineTag(const QString &name)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || !zpEditorQueries::HasBlockAroundCursor(*this))
        return;
    const QString tagText = QStringLiteral("<%1>").arg(name);
    if (HasSelection()) {
        if (!zpEditorQueries::SpansAroundSelection(*this).contains(name)) {
            WrapSelection(tagText);
            return;
        }
        // Every form of the element comes off, also one with a class or a style.
        const QStringList texts = zpEditorQueries::SelectedTagTexts(*this, name);
        for (const QString &text : texts)
            RemoveTagFromSelection(text);
        // When no tag texts were found although the name was reported, the plain form without
        // attributes is still tried.
        if (texts.isEmpty())
            RemoveTagFromSelection(tagText);
        return;
    }
    TzpBlock *block = GetBlockAroundCursor();
    TzpSpansAroundCursorList *spans = block ? block->GetSpansAroundCursor() : nullptr;
    const int index = spans ? spans->IndexOfName(name) : -1;
    if (index >= 0)
        RemoveSpanAroundCursor(index, true, false);
    else
        InsertTagPairAtCaret(tagText);
}

void TzpHTMLEditBase::ApplyFontToSelection(const QString &family, int sizePt, TColor color,
                                           int styles, const QString &extra)
{
    WrapSelection(spanTagText(fontStyle(family, sizePt, color, styles, extra)));
}

void TzpHTMLEditBase::ApplyFontAtCaret(const QString &family, int sizePt, TColor color, int styles,
                                       const QString &extra)
{
    InsertTagPairAtCaret(spanTagText(fontStyle(family, sizePt, color, styles, extra)));
}

void TzpHTMLEditBase::ApplyColorsToSelection(TColor text, TColor background)
{
    const QString style = colorStyle(text, background);
    if (!style.isEmpty())
        WrapSelection(spanTagText(style));
}

void TzpHTMLEditBase::ApplyColorsAtCaret(TColor text, TColor background)
{
    const QString style = colorStyle(text, background);
    if (!style.isEmpty())
        InsertTagPairAtCaret(spanTagText(style));
}

// Looks for the elements b, i and u by name and returns 1, 2 and 4 added up: a caret inside both b
// and u gives 5. Formatting that comes from a span's style, as ApplyFontToSelection makes it, is
// not looked at here.
int TzpHTMLEditBase::GetFontStyleState()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow)
        return 0;
    const QStringList spans = HasSelection() ? zpEditorQueries::SpansAroundSelection(*this)
                                             : zpEditorQueries::SpansAroundCursor(*this);
    return (spans.contains(QStringLiteral("b")) ? 1 : 0) | (spans.contains(QStringLiteral("i")) ? 2 : 0) |
           (spans.contains(QStringLiteral("u")) ? 4 : 0);
}
