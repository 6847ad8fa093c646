// The caret: where it goes when a block or document is entered, moves by character and by
// word, steps over custom tags, objects and links, and stays inside a block that holds text.
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

void TzpDataChunk::SetCaret(TzpChunkElement *target, bool after)
{
    TzpChunkElement *caret = FindCaret();
    if (caret == target)
        return;
    if (caret)
        UnlinkElement(caret);
    else
        caret = NewCaretElement();
    InsertElement(caret, target, after);
}

void TzpDataChunk::EnsureCaretInTextBlock(const TzpHtmlTagCallbacks &callbacks)
{
    TzpChunkElement *caret = FindCaret();
    if (!caret || IsInTextBlock(caret))
        return;
    TzpChunkElement *next = caret->Next ? FindTextBlockTag(caret->Next, true) : nullptr;
    TzpChunkElement *previous = caret->Prev ? FindTextBlockTag(caret->Prev, false) : nullptr;
    if (next) {
        SetCaret(next, true);
    } else if (previous) {
        SetCaret(previous, false);
    } else {
        InsertTag(TzpHtmlTag::CreateFromTagId(callbacks, zpTagOpening, zpTag::P), caret, false);
        InsertTag(TzpHtmlTag::CreateFromTagId(callbacks, zpTagClosing, zpTag::P), caret, true);
    }
}
