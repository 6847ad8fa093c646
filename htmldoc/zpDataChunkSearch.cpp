// Searches over the document content: tags, matching tags, enclosing blocks and predicates over
// ranges. All are linear walks of the list.
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

namespace {
inline TzpChunkElement *step(const TzpChunkElement *e, bool forward)
{
    return forward ? e->Next : e->Prev;
}
} // namespace

TzpChunkElement *TzpDataChunk::FindCaret() const
{
    return FindElementOfKind(zpElementCaret, nullptr, true);
}

TzpChunkElement *TzpDataChunk::FindMarker(int32_t markerId) const
{
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (e->Kind == zpElementMarker && e->MarkerId == markerId)
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindTag(uint8_t tagId, uint8_t tagKind, TzpChunkElement *start,
                                       bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (IsTagOfIdAndKind(e, tagId, tagKind))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindTagAnyKind(uint8_t tagId, TzpChunkElement *start,
                                              bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (TagIdOf(e) == tagId)
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindMatchingTag(TzpChunkElement *tag, TzpChunkElement *limit) const
{
    bool passedCaret = false;
    return FindMatchingTagPassingCaret(tag, limit, passedCaret);
}

TzpChunkElement *TzpDataChunk::FindMatchingTagPassingCaret(TzpChunkElement *tag,
                                                           TzpChunkElement *limit,
                                                           bool &passedCaret) const
{
    passedCaret = false;
    const uint8_t kind = TagKindOf(tag);
    if (kind != zpTagOpening && kind != zpTagClosing)
        return nullptr;
    const bool forward = kind == zpTagOpening;
    const uint8_t id = TagIdOf(tag);
    int depth = 0;
    for (TzpChunkElement *e = step(tag, forward); e; e = step(e, forward)) {
        if (e->Kind == zpElementCaret)
            passedCaret = true;
        if (TagIdOf(e) == id) {
            const uint8_t k = TagKindOf(e);
            // Forwards an opening tag nests deeper; backwards a closing or empty one does.
            const bool sameWay = forward ? k == zpTagOpening : k != zpTagOpening;
            if (sameWay) {
                ++depth;
            } else if (depth == 0) {
                return e;
            } else {
                --depth;
            }
        }
        if (e == limit)
            return nullptr;
    }
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindEnclosingBlock(TzpChunkElement *element) const
{
    int count = 0;
    for (TzpChunkElement *e = element; e; e = e->Prev) {
        if (IsBlockCloseTag(e)) {
            --count;
        } else if (IsBlockOpenTag(e)) {
            if (count == 0)
                return e;
            ++count;
        }
    }
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindEnclosingBlockEnd(TzpChunkElement *element) const
{
    TzpChunkElement *open = FindEnclosingBlock(element);
    return open ? FindMatchingTag(open, nullptr) : nullptr;
}

bool TzpDataChunk::FindInlinePair(TzpInlinePairCheck check, void *context,
                                  TzpChunkElement *&opening, TzpChunkElement *&closing) const
{
    for (TzpChunkElement *e = First; e; e = e->Next) {
        if (!IsInlineOpenTag(e))
            continue;
        TzpChunkElement *match = FindMatchingTag(e, nullptr);
        if (match && check(context, e, match)) {
            opening = e;
            closing = match;
            return true;
        }
    }
    opening = closing = nullptr;
    return false;
}

TzpChunkElement *TzpDataChunk::FindBlockTag(TzpChunkElement *start, bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (IsBlockTag(e))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindBlockOpenTag(TzpChunkElement *start, bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (IsBlockOpenTag(e))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindTextBlockTag(TzpChunkElement *start, bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (IsBlockTag(e) && IsTextBlockId(TagIdOf(e)))
            return e;
    return nullptr;
}

bool TzpDataChunk::IsInTextBlock(TzpChunkElement *element) const
{
    TzpChunkElement *block = FindEnclosingBlock(element);
    return block && IsTextBlockId(TagIdOf(block));
}

TzpChunkElement *TzpDataChunk::GetAdjacentChar(TzpChunkElement *element, bool backwards,
                                               bool skipBlanks) const
{
    if (!element)
        return nullptr;
    for (TzpChunkElement *e = step(element, !backwards); e; e = step(e, !backwards))
        if (e->Kind == zpElementChar && !(skipBlanks && IsSpaceOrTab(e)))
            return e;
    return nullptr;
}
